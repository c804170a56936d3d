// Distribution functions against closed forms (F with 2 numerator or denominator df, t with
// 1 and 2 df, chi-square with 1, 2 and 4 df), published quantiles, and a Poisson mixture of
// incomplete beta functions for the noncentral F.
#include <cfloat>
#include <cmath>
#include <boost/math/special_functions/beta.hpp>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

const real64 kPi = std::acos(-1.0);
const real64 kNaN = std::nan("");

// Upper tail of F(2, v) and of F(d, 2).
real64 f2tail(real64 x, real64 v) { return std::pow(1.0 + 2.0 * x / v, -v / 2.0); }
real64 ftail_d2(real64 x, real64 d) { return 1.0 - std::pow(d * x / (d * x + 2.0), d / 2.0); }

TEST(DistributionsTest, FUpperTail) {
  struct Case { real64 f; int32 df1; real64 df2; real64 want; };
  const Case cases[] = {
      {4.10, 2, 10, f2tail(4.10, 10)},     // about 0.0500
      {4.102821, 2, 10, 0.05},
      {0.5, 2, 3.5, f2tail(0.5, 3.5)},     // a non-integer denominator df
      {3.0, 5, 2, ftail_d2(3.0, 5)},
      {0.0, 3, 7, 1.0},
      {-1.0, 3, 7, 1.0},
      {HUGE_VAL, 3, 7, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SIGF(c.f, c.df1, c.df2), c.want, 2e-7) << c.f << " " << c.df1 << " " << c.df2;
    EXPECT_NEAR(DSIGFR(c.f, c.df1, c.df2), c.want, c.f == 4.102821 ? 1e-7 : 1e-13);
  }
  EXPECT_NEAR(DSIGFR(1.7, 2.0, 7.25), f2tail(1.7, 7.25), 1e-13);
  EXPECT_NEAR(DSIGFR(0.8, 3.5, 2.0), ftail_d2(0.8, 3.5), 1e-13);
  // The real32 result is the double rounded once.
  EXPECT_EQ(SIGF(1.7, 2, 7.25), static_cast<real32>(f2tail(1.7, 7.25)));
}

TEST(DistributionsTest, TTwoTailed) {
  struct Case { real64 t, df, want; };
  const Case cases[] = {
      {1.0, 1, 0.5},                                       // Cauchy: 1 - 2 atan(t) / pi
      {-3.0, 1, 1.0 - 2.0 * std::atan(3.0) / kPi},
      {2.5, 2, 1.0 - 2.5 / std::sqrt(2.0 + 6.25)},         // 1 - t / sqrt(2 + t^2)
      {2.228139, 10, 0.05},
      {0.0, 7, 1.0},
      {1.959964, HUGE_VAL, 0.05},                          // infinite df: the normal
  };
  for (const Case& c : cases) EXPECT_NEAR(SIGT(c.t, c.df), c.want, 2e-7) << c.t << " " << c.df;
}

TEST(DistributionsTest, ChiSquare) {
  struct Case { real64 x; int32 df; real64 upper; };
  const Case cases[] = {
      {3.841459, 1, 0.05},
      {2.0, 1, std::erfc(1.0)},                       // erfc(sqrt(x / 2))
      {5.0, 2, std::exp(-2.5)},
      {3.0, 4, std::exp(-1.5) * 2.5},                 // e^(-x/2) (1 + x/2)
      {0.0, 3, 1.0},
      {-2.0, 3, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SIGCHI(c.x, c.df), c.upper, 2e-7) << c.x << " " << c.df;
    EXPECT_NEAR(PRBCHI(c.x, c.df), 1.0 - c.upper, c.x == 3.841459 ? 1e-7 : 1e-14);
  }
  EXPECT_NEAR(PRBCHI(5.0, 2.0), 1.0 - std::exp(-2.5), 1e-15);
}

TEST(DistributionsTest, Normal) {
  EXPECT_EQ(PRBNRM(0.0), 0.5);
  EXPECT_NEAR(PRBNRM(-1.0), 0.158655253931457, 1e-15);
  EXPECT_NEAR(CDFNRM(1.959963984540054), 0.975, 1e-15);
  // The lower tail keeps its relative accuracy: Phi(-10) = 7.619853024160527E-24.
  EXPECT_NEAR(PRBNRM(-10.0) / 7.619853024160527e-24, 1.0, 1e-12);
  EXPECT_EQ(PRBNRM(-HUGE_VAL), 0.0);
  EXPECT_EQ(CDFNRM(HUGE_VAL), 1.0);

  struct Case { real64 p; real32 z; };
  const Case cases[] = {
      {0.975, 1.959964f}, {0.5, 0.0f}, {0.158655253931457, -1.0f}, {1e-10, -6.361341f},
  };
  for (const Case& c : cases) EXPECT_NEAR(CNPER(c.p), c.z, 2e-6) << c.p;
  EXPECT_EQ(CNPER(0.0), -FLT_MAX);
  EXPECT_EQ(CNPER(-0.5), -FLT_MAX);
  EXPECT_EQ(CNPER(1.0), FLT_MAX);
  EXPECT_EQ(CNPER(kNaN), -FLT_MAX);
}

TEST(DistributionsTest, FDistributionFunction) {
  int32 status = -1;
  EXPECT_NEAR(CDFF(4.10, 2, 10, status), 1.0 - f2tail(4.10, 10), 1e-14);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CDFF(-3.0, 2, 10, status), 0.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CDFF(1.0, 2, 0, status), 2.0);
  EXPECT_NE(status, 0);
  EXPECT_EQ(CDFF(kNaN, 2, 5, status), 2.0);
  EXPECT_NE(status, 0);
}

TEST(DistributionsTest, Quantiles) {
  // t for P two-sided: tan(pi P / 2) with 1 df, P sqrt(2 / (1 - P^2)) with 2 df.
  struct TCase { real64 p, df, t; };
  const TCase tcases[] = {
      {0.95, 10, 2.228139},
      {0.95, 1, std::tan(kPi * 0.95 / 2.0)},
      {0.5, 1, 1.0},
      {0.9, 2, 0.9 * std::sqrt(2.0 / (1.0 - 0.81))},
  };
  for (const TCase& c : tcases) {
    EXPECT_NEAR(DTINVR(c.p, c.df), c.t, c.t * 1e-6) << c.p << " " << c.df;
  }
  // A real df: the two-tailed p of t is I_{v / (v + t^2)}(v / 2, 1 / 2).
  const real64 t = DTINVR(0.99, 2.5);
  EXPECT_NEAR(boost::math::ibeta(1.25, 0.5, 2.5 / (2.5 + t * t)), 0.01, 1e-12);
  EXPECT_NEAR(DTPER(10.0), 2.228139, 1e-6);
  EXPECT_NEAR(DTPER(1.0), std::tan(kPi * 0.475), 1e-9);
  EXPECT_NEAR(DTINVR(0.95, HUGE_VAL), 1.959964, 1e-6);

  // F(P; 2, v) = (v / 2) ((1 - P)^(-2 / v) - 1).
  struct FCase { real64 p, df1, df2, f; };
  const FCase fcases[] = {
      {0.95, 2, 10, 4.102821},
      {0.95, 2, 10, 5.0 * (std::pow(0.05, -0.2) - 1.0)},
      {0.99, 2, 7.5, 3.75 * (std::pow(0.01, -2.0 / 7.5) - 1.0)},
      {0.95, 1, 10, 2.228139 * 2.228139},   // F(1, v) is t squared
  };
  for (const FCase& c : fcases)
    EXPECT_NEAR(DFINVR(c.p, c.df1, c.df2), c.f, c.f * 2e-7) << c.p << " " << c.df1 << " " << c.df2;
}

// P(F' <= x) = sum_j Poisson(j; ncp / 2) I_y(df1 / 2 + j, df2 / 2), y = df1 x / (df1 x + df2).
real64 ncf_series(real64 x, real64 df1, real64 df2, real64 ncp) {
  const real64 y = df1 * x / (df1 * x + df2), h = ncp / 2.0;
  real64 sum = 0.0;
  for (int j = 0; j < 400; ++j) {
    const real64 pois = std::exp(-h + j * std::log(h) - std::lgamma(j + 1.0));
    sum += pois * boost::math::ibeta(df1 / 2.0 + j, df2 / 2.0, y);
  }
  return sum;
}

TEST(DistributionsTest, NoncentralF) {
  struct Case { real64 x, df1, df2, ncp; };
  const Case cases[] = {
      {4.102821, 2, 10, 5.0}, {3.0, 3, 20, 10.0}, {1.5, 1, 8.5, 2.25}, {2.5, 4, 30, 0.5},
  };
  for (const Case& c : cases) {
    const real64 want = ncf_series(c.x, c.df1, c.df2, c.ncp);
    EXPECT_NEAR(DSGFNE(c.x, c.df1, c.df2, c.ncp, 0), want, 1e-10) << c.x << " " << c.ncp;
    // The two-moment approximation is close, not exact.
    EXPECT_NEAR(DSGFNA(c.x, c.df1, c.df2, c.ncp), want, 0.02) << c.x << " " << c.ncp;
  }
  // ncp = 0 is the central F, for both routines.
  for (real64 x : {0.5, 4.10, 9.0}) {
    EXPECT_NEAR(DSGFNE(x, 2, 10, 0.0, 0), 1.0 - f2tail(x, 10), 1e-14);
    EXPECT_NEAR(DSGFNA(x, 2, 10, 0.0), 1.0 - f2tail(x, 10), 1e-14);
  }
  EXPECT_EQ(DSGFNE(0.0, 2, 10, 3.0, 0), 0.0);
  EXPECT_EQ(DSGFNA(-1.0, 2, 10, 3.0), 0.0);
}

TEST(DistributionsTest, BetaAndLogGamma) {
  struct Case { real64 x, a, b, want; };
  const Case cases[] = {
      {0.3, 1, 1, 0.3},
      {0.3, 2.5, 1, std::pow(0.3, 2.5)},              // x^a
      {0.3, 1, 4, 1.0 - std::pow(0.7, 4)},            // 1 - (1 - x)^b
      {0.5, 3.7, 3.7, 0.5},                           // symmetry
      {0.0, 2, 3, 0.0},
      {1.0, 2, 3, 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(CDBETA(c.x, c.a, c.b), c.want, 1e-14) << c.x;

  EXPECT_NEAR(DLGAMA(5.0), std::log(24.0), 1e-14);
  EXPECT_NEAR(DLGAMA(0.5), 0.5 * std::log(kPi), 1e-14);
  EXPECT_NEAR(DLGAMA(-0.5), std::log(2.0 * std::sqrt(kPi)), 1e-14);   // ln |Gamma|
  EXPECT_NEAR(DLGAMA(1e6), 1e6 * std::log(1e6) - 1e6 - 0.5 * std::log(1e6) +
                               0.5 * std::log(2 * kPi) + 1.0 / 12e6, 1e-6);
  for (real64 pole : {0.0, -1.0, -7.0}) EXPECT_EQ(DLGAMA(pole), DBL_MAX) << pole;
  EXPECT_EQ(DLGAMA(kNaN), DBL_MAX);
}

// Arguments no routine can evaluate give the documented failure value and never throw.
TEST(DistributionsTest, BadArgumentsGiveTheFailureValue) {
  CMNGLB.SYSMVL = -DBL_MAX;
  const real64 inf = HUGE_VAL;
  EXPECT_EQ(SIGF(2.0, 0, 10), 2.0f);
  EXPECT_EQ(SIGF(2.0, 2, -1), 2.0f);
  EXPECT_EQ(SIGF(kNaN, 2, 10), 2.0f);
  EXPECT_EQ(DSIGFR(2.0, 2, kNaN), 2.0);
  EXPECT_EQ(SIGT(1.0, 0), 2.0f);
  EXPECT_EQ(SIGT(kNaN, 5), 2.0f);
  EXPECT_EQ(SIGCHI(1.0, 0), 2.0f);
  EXPECT_EQ(PRBCHI(1.0, -1), 2.0);
  EXPECT_EQ(PRBCHI(kNaN, 3), 2.0);
  EXPECT_EQ(PRBNRM(kNaN), 2.0);
  EXPECT_EQ(DTINVR(1.0, 5), -1.0);
  EXPECT_EQ(DTINVR(-0.1, 5), -1.0);
  EXPECT_EQ(DTINVR(0.95, 0), -1.0);
  EXPECT_EQ(DTINVR(0.95, kNaN), -1.0);
  EXPECT_EQ(DTPER(0.0), -DBL_MAX);
  EXPECT_EQ(DTPER(-1.0), -DBL_MAX);
  EXPECT_EQ(DFINVR(1.0, 2, 10), -1.0);
  EXPECT_EQ(DFINVR(0.0, 2, 10), -1.0);
  EXPECT_EQ(DFINVR(0.95, 2, 0), -1.0);
  EXPECT_EQ(DFINVR(kNaN, 2, 10), -1.0);
  EXPECT_EQ(DSGFNE(2.0, 2, 10, -1.0, 0), -1.0);
  EXPECT_EQ(DSGFNE(2.0, 0, 10, 1.0, 0), -1.0);
  EXPECT_EQ(DSGFNE(2.0, 2, 10, inf, 0), -1.0);
  EXPECT_EQ(DSGFNA(2.0, 2, 0, 1.0), -1.0);
  EXPECT_EQ(DSGFNA(kNaN, 2, 10, 1.0), -1.0);
  EXPECT_EQ(CDBETA(0.5, 0, 1), -1.0);
  EXPECT_EQ(CDBETA(0.5, 1, -2), -1.0);
  EXPECT_EQ(CDBETA(kNaN, 1, 1), -1.0);
}

TEST(DistributionsTest, PowerWithStatus) {
  const real64 m1 = -11.0, m2 = -22.0;   // told apart to show which one comes back
  struct Case { real64 base, exponent; int32 status; real64 result; };
  const Case cases[] = {
      {2, 10, 0, 1024},
      {-2, 3, 0, -8},
      {-8, 1.0 / 3.0, 1, m1},     // negative base, fractional exponent
      {0, -1, 2, m1},
      {0, 0, 0, 1},
      {0, 2.5, 0, 0},
      {4, -0.5, 0, 0.5},
      {10, 400, 5, m2},           // overflow
      {-10, 401, 5, m2},
      {std::exp(1.0), -1000, 0, 0},   // underflow is 0, not a failure
      {kNaN, 2, 5, m2},
      {2, kNaN, 5, m2},
      {HUGE_VAL, 1, 5, m2},
  };
  for (const Case& c : cases) {
    real64 result = 123.0;
    int32 status = 99;
    YPOWER(c.base, c.exponent, result, status, m1, m2);
    EXPECT_EQ(status, c.status) << c.base << " ** " << c.exponent;
    EXPECT_EQ(result, c.result) << c.base << " ** " << c.exponent;
  }
}

}  // namespace
