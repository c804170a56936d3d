// PROBIT's numerical routines on their own: the t approximation, the guarded response
// functions, the likelihood's gradient and the observed information against differences of
// the likelihood, the logit closed form, and the covariance sweep with its stop.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "hostlib/memory/memory.h"
#include "probit/probit.h"

namespace {

TEST(ProbitRoutines, TcritMatchesTheTableAndStudentsT) {
  struct Case { real64 df, want, tol; };
  const Case cases[] = {
      {0.5, 0.0, 0},          {1, 12.7062, 0},       {2.9, 4.3027, 0},   {3, 3.1824, 0},
      {4, 2.7764, 0},         {5, 2.570582, 1e-4},   {10, 2.228139, 1e-4},
      {30, 2.042272, 1e-4},   {1000, 1.962339, 1e-4},
  };
  for (const Case& c : cases) EXPECT_NEAR(TCRIT(c.df), c.want, c.tol + 1e-12) << c.df;
}

TEST(ProbitRoutines, ResponseFunctionsAreGuarded) {
  struct Case { bool logit; real64 eta, F, f; };
  const Case cases[] = {
      {true, 710, 1, 0},   {true, -709, 0, 0},   {true, 0, 0.5, 0.25},
      {false, 40, 1, 0},   {false, 0, 0.5, 1 / std::sqrt(2 * M_PI)},
      {false, -1.959963985, 0.025, 0.0584450698},
  };
  for (const Case& c : cases) {
    real64 F = -1, f = -1;
    if (c.logit) LOGITF(c.eta, F, f);
    else PROBTF(c.eta, F, f);
    EXPECT_NEAR(F, c.F, 1e-9) << c.eta;
    EXPECT_NEAR(f, c.f, 1e-8) << c.eta;
  }
}

// A small design: two level intercepts and one covariate, five cases.
struct Model {
  static constexpr int32 m = 5, k = 3, R = 5;
  std::vector<real64> design = {1, 1, 1, 0, 0,  0, 0, 0, 1, 1,  -0.3, 0.1, 0.5, 0.2, 0.9};
  std::vector<real64> n = {20, 25, 30, 20, 40}, r = {3, 9, 21, 5, 33};
  std::vector<real64> work = std::vector<real64>(3 * m);
  real64 objf(const std::vector<real64>& X, bool logit, bool rate) {
    real64 f = 0;
    std::vector<real64> g(k + 1);
    PBLIKE(R, m, k, design.data(), n.data(), r.data(), logit, rate, X.data(), f, g.data(),
           work.data());
    return f;
  }
  std::vector<real64> grad(const std::vector<real64>& X, bool logit, bool rate) {
    real64 f = 0;
    std::vector<real64> g(k + 1);
    PBLIKE(R, m, k, design.data(), n.data(), r.data(), logit, rate, X.data(), f, g.data(),
           work.data());
    return g;
  }
};

TEST(ProbitRoutines, GradientAndInformationAgreeWithDifferences) {
  Model md;
  const std::vector<real64> X0 = {-0.4, -1.1, 1.7, 0.12};
  for (const bool logit : {false, true}) {
    for (const bool rate : {false, true}) {
      SCOPED_TRACE((logit ? "logit" : "probit") + std::string(rate ? " rate" : ""));
      const int32 K = md.k + (rate ? 1 : 0);
      const std::vector<real64> g = md.grad(X0, logit, rate);
      // Information = Hessian of the negative log-likelihood, here by differences of the
      // gradient; the gradient by differences of the objective.
      std::vector<real64> H(K * K);
      const real64 h = 1e-5;
      for (int32 j = 0; j < K; ++j) {
        std::vector<real64> up = X0, down = X0;
        up[j] += h;
        down[j] -= h;
        const real64 fd = (md.objf(up, logit, rate) - md.objf(down, logit, rate)) / (2 * h);
        EXPECT_NEAR(g[j], fd, 1e-6 * (1 + std::fabs(fd)));
        const std::vector<real64> gu = md.grad(up, logit, rate), gd = md.grad(down, logit, rate);
        for (int32 i = 0; i < K; ++i) H[i * K + j] = (gu[i] - gd[i]) / (2 * h);
      }
      if (!rate) {
        EXPECT_EQ(g[md.k], 0.0);
      }
      std::vector<real64> F(md.m), f(md.m), P(md.m), F2(md.m), packed(K * (K + 1) / 2);
      PBCASE(md.R, md.m, md.k, md.design.data(), logit, X0.data(), F.data(), f.data(), P.data());
      PBDDEN(md.R, md.m, md.k, md.design.data(), logit, X0.data(), F.data(), f.data(), F2.data());
      PBINFM(md.R, md.m, md.k, md.design.data(), md.n.data(), md.r.data(), rate, X0.data(),
             F.data(), f.data(), P.data(), F2.data(), packed.data());
      for (int32 s = 1; s <= K; ++s)
        for (int32 t = 1; t <= s; ++t)
          EXPECT_NEAR(pbv(packed.data(), s, t), H[(s - 1) * K + t - 1],
                      1e-5 * (1 + std::fabs(H[(s - 1) * K + t - 1])))
              << s << "," << t;
    }
  }
}

TEST(ProbitRoutines, LogitInformationWithoutRateIsTheWeightedCrossProduct) {
  Model md;
  const std::vector<real64> X = {0.3, -0.8, 2.2, 0.0};
  std::vector<real64> F(md.m), f(md.m), P(md.m), F2(md.m), packed(6);
  PBCASE(md.R, md.m, md.k, md.design.data(), 1, X.data(), F.data(), f.data(), P.data());
  PBDDEN(md.R, md.m, md.k, md.design.data(), 1, X.data(), F.data(), f.data(), F2.data());
  PBINFM(md.R, md.m, md.k, md.design.data(), md.n.data(), md.r.data(), 0, X.data(), F.data(),
         f.data(), P.data(), F2.data(), packed.data());
  for (int32 s = 1; s <= 3; ++s)
    for (int32 t = 1; t <= s; ++t) {
      real64 want = 0;
      for (int32 i = 0; i < md.m; ++i) {
        const real64 eta = X[0] * md.design[i] + X[1] * md.design[5 + i] + X[2] * md.design[10 + i];
        const real64 p = 1 / (1 + std::exp(-eta));
        want += md.n[i] * p * (1 - p) * md.design[(s - 1) * 5 + i] * md.design[(t - 1) * 5 + i];
      }
      EXPECT_NEAR(pbv(packed.data(), s, t), want, 1e-10 * (1 + want));
    }
}

TEST(ProbitRoutines, ImpossibleCasesCostTheLikelihoodAFixedPenalty) {
  // One case: eta far below 0 gives P = 0 with responses, far above P = 1 with survivors.
  struct Case { real64 x, r; real64 want; };
  const Case cases[] = {{-800, 3, 1e20}, {-800, 0, 0.0}, {800, 5, 1e20}, {800, 10, 0.0}};
  for (const Case& c : cases) {
    const real64 design[1] = {c.x}, n[1] = {10}, r[1] = {c.r}, X[2] = {1.0, 0.0};
    real64 objf = -1, g[2] = {-1, -1}, work[3];
    PBLIKE(1, 1, 1, design, n, r, 1, 0, X, objf, g, work);
    EXPECT_EQ(objf, c.want) << c.x << " " << c.r;
    EXPECT_EQ(g[0], 0.0);   // no gradient where P is 0 or 1
  }
}

class ProbitSweep : public ::testing::Test {
 protected:
  void* W = nullptr;
  void SetUp() override {
    ASSERT_TRUE(host::work_init(int64_t{1} << 20));
    W = host::work_base();
    host::work_call_begin();
  }
  void TearDown() override {
    EXPECT_EQ(host::work_call_end(), 0);   // the list and the saved diagonal went back
    host::work_init(int64_t{256} << 20);
  }
};

TEST_F(ProbitSweep, CovarianceIsTheInverseOrTheSweepStops) {
  // [[4, 2], [2, 3]] has the inverse [[3, -2], [-2, 4]] / 8.
  std::vector<real64> packed = {4, 2, 3};
  int32 status = -1;
  PBCOVM(status, packed.data(), 0, 2, W);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(packed[0], 3.0 / 8, 1e-15);
  EXPECT_NEAR(packed[1], -2.0 / 8, 1e-15);
  EXPECT_NEAR(packed[2], 4.0 / 8, 1e-15);
  // The rate row makes it order 3; its pivot depends on the first two: the sweep stops.
  std::vector<real64> singular = {1, 1, 2, 2, 3, 5};
  PBCOVM(status, singular.data(), 1, 2, W);
  EXPECT_EQ(status, 2);
}

}  // namespace

// The print line's number field takes a short road: every field it writes must be the one
// the host encoder writes, whatever the sign, width, decimals and decimal character, at
// halves (to even), below the zero threshold and at the edges of its range.
TEST(ProbitRoutines, NumberFieldsMatchTheHostEncoder) {
  std::vector<real64> values = {0,      -0.0,   7,      -12,     20,        123456789,
                                -999999999, 1e9, 3.5,  -0.25,   1e-9,      -1e-9,
                                0.125,  0.375,  2.5,    -2.5,    1.5,       0.0625,
                                -0.005, 0.995,  9.9995, 999999.9999995, 1.0 / 3, -2.0 / 3,
                                0.15,   0.45,   1e-5,   5e-7,    -4.5e-6,   999999999.5};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<real64> unit(-1, 1);
  for (int32 i = 0; i < 1000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 11 - 2));
  const char saved = CMNLOC.DECCHR;
  PBTBLK.PBENCT = 1e-8;
  for (const char dec : {'.', ','}) {
    CMNLOC.DECCHR = dec;
    for (const real64 x : values)
      for (const int32 decimals : {0, 1, 2, 3, 5, 6})
        for (const int32 width : {2, 5, 11, 16}) {
          std::memset(PBTBLK.PBLINE, 'x', sizeof PBTBLK.PBLINE);
          PBTBLK.PBPPOS = 0;
          pbputr(x, width, decimals);
          char want[64];
          std::memset(want, 'x', sizeof want);
          ENCDCC(x, want, 1, width, decimals, 1e-8);
          EXPECT_EQ(std::string(PBTBLK.PBLINE, width), std::string(want, width))
              << x << " " << width << "." << decimals << " " << dec;
          EXPECT_EQ(PBTBLK.PBPPOS, width);
        }
  }
  CMNLOC.DECCHR = saved;
}
