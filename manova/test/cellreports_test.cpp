// The computing routines of the cell reports: packed triangles, the packed Cholesky determinant,
// Box's M and the univariate homogeneity statistics, against Eigen, Boost and hand calculations.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <boost/math/distributions/fisher_f.hpp>
#include <algorithm>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/blocks.h"
#include "manova/casepass/casepass.h"

namespace {

using Matrix = Eigen::MatrixXd;

// Upper triangle column by column: (j, i), j <= i, at j + i(i - 1)/2.
std::vector<real64> packed(const Matrix& a) {
  std::vector<real64> p;
  for (int i = 0; i < a.cols(); ++i)
    for (int j = 0; j <= i; ++j) p.push_back(a(j, i));
  return p;
}

real64 upper_f(real64 x, real64 d1, real64 d2) {
  return boost::math::cdf(boost::math::complement(boost::math::fisher_f(d1, d2), x));
}

TEST(CellMatrixKernels, PackedTriangleExpandsSymmetrically) {
  const std::vector<real64> p = {1, 2, 3, 4, 5, 6};   // (1,1) (1,2) (2,2) (1,3) (2,3) (3,3)
  std::vector<real64> a(9, -1.0);
  TRIFUL(p.data(), a.data(), 3);
  EXPECT_EQ(a, (std::vector<real64>{1, 2, 4, 2, 3, 5, 4, 5, 6}));
  std::vector<real64> untouched(4, -1.0);
  TRIFUL(p.data(), untouched.data(), 0);
  EXPECT_EQ(untouched, std::vector<real64>(4, -1.0));
}

TEST(CellMatrixKernels, CholeskyGivesTheScaledDeterminantAndTheFactor) {
  Matrix a(3, 3);
  a << 4, 2, 0.6, 2, 10, 3, 0.6, 3, 200;
  std::vector<real64> p = packed(a);
  real64 d = 0.0;
  int32 e = 99, status = 99;
  CHOLDT(p.data(), 3, d, e, 1e-8, status);
  EXPECT_EQ(status, 0);
  EXPECT_GE(std::fabs(d), 0.0625);
  EXPECT_LT(std::fabs(d), 1.0);
  EXPECT_NEAR(d * std::ldexp(1.0, e), a.determinant(), 1e-9 * a.determinant());
  Matrix u = Matrix::Zero(3, 3);
  for (int i = 0, t = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) u(j, i) = p[t++];
  EXPECT_LT((u.transpose() * u - a).norm(), 1e-12);
}

TEST(CellMatrixKernels, CholeskyScalesTinyAndHugeDeterminants) {
  for (real64 scale : {1e-100, 1e100}) {
    std::vector<real64> p = {scale, 0.0, 4 * scale};   // diag(s, 4s): determinant 4 s^2
    real64 d = 0.0;
    int32 e = 0, status = 99;
    CHOLDT(p.data(), 2, d, e, 1e-8, status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(d, 0.0625);
    EXPECT_LT(d, 1.0);
    EXPECT_NEAR(std::log(d) + e * std::log(2.0), std::log(4.0) + 2 * std::log(scale), 1e-10);
  }
}

TEST(CellMatrixKernels, CholeskyStatusForSingularAndNearSingularMatrices) {
  struct Case {
    std::vector<real64> p;   // packed 2 x 2
    int32 n;
    int32 status;
  };
  const Case cases[] = {
      {{1, 2, 4}, 2, -1},              // proportional columns: pivot 0
      {{1, 2, 3}, 2, -1},              // indefinite: pivot negative
      {{1, 1, 1 + 1e-10}, 2, 1},       // second pivot positive but within the tolerance
      {{1, 0, 1}, 0, -1},              // no matrix
      {{HUGE_VAL, 0, 1}, 2, -1},       // an overflowed diagonal: no endless scaling
      {{1, 0, HUGE_VAL}, 2, -1},
  };
  for (const Case& c : cases) {
    std::vector<real64> p = c.p;
    real64 d = 0.0;
    int32 e = 0, status = 99;
    CHOLDT(p.data(), c.n, d, e, 1e-8, status);
    EXPECT_EQ(status, c.status) << c.p[2];
  }
}

// The textbook Box's M of cell covariance matrices with counts N.
struct BoxRef {
  real64 M, chi, F, f2;
};
BoxRef box_reference(const std::vector<Matrix>& s, const std::vector<real64>& N) {
  const int p = static_cast<int>(s[0].rows()), m = static_cast<int>(s.size());
  Matrix pooled = Matrix::Zero(p, p);
  real64 nu = 0.0, sumlog = 0.0, s1 = 0.0, s2 = 0.0;
  for (int c = 0; c < m; ++c) {
    pooled += (N[c] - 1) * s[c];
    nu += N[c] - 1;
    sumlog += (N[c] - 1) * std::log(s[c].determinant());
    s1 += 1 / (N[c] - 1);
    s2 += 1 / ((N[c] - 1) * (N[c] - 1));
  }
  pooled /= nu;
  const real64 M = nu * std::log(pooled.determinant()) - sumlog;
  const real64 c1 = (2.0 * p * p + 3 * p - 1) / (6.0 * (p + 1) * (m - 1)) * (s1 - 1 / nu);
  const real64 c2 = (p - 1.0) * (p + 2) / (6.0 * (m - 1)) * (s2 - 1 / (nu * nu));
  const real64 df1 = p * (p + 1) * (m - 1) / 2.0;
  const real64 df2 = (df1 + 2) / (c2 - c1 * c1);
  const real64 b = df1 / (1 - c1 - df1 / df2);
  return {M, (1 - c1) * M, M / b, df2};
}

TEST(CellMatrixKernels, BoxsMAgreesWithTheTextbookForm) {
  std::vector<Matrix> s(3, Matrix(2, 2));
  s[0] << 5.0 / 3, 4.0 / 3, 4.0 / 3, 5.0 / 3;
  s[1] << 10.0 / 3, -1, -1, 17.0 / 3;
  s[2] << 5.0 / 3, 2.0 / 3, 2.0 / 3, 10.0 / 3;
  // A fourth cell without a determinant is left out.
  const std::vector<real64> N = {4, 4, 4, 7};
  const real64 missing = -1.0e300;
  std::vector<real64> lg = {std::log(s[0].determinant()), std::log(s[1].determinant()),
                            std::log(s[2].determinant()), missing};
  const real64 L = std::log((631.0 / 81.0));   // |pooled| = |(20 3; 3 32)/9|
  real64 M, F, df2, chi;
  int32 df1;
  BOXMT(2, 4, N.data(), lg.data(), L, M, F, df1, df2, chi, missing);
  const BoxRef ref = box_reference(s, {4, 4, 4});
  EXPECT_NEAR(M, ref.M, 1e-10);
  EXPECT_NEAR(M, 4.9289205504156, 1e-10);   // by hand
  EXPECT_NEAR(chi, ref.chi, 1e-10);
  EXPECT_NEAR(F, ref.F, 1e-10);
  EXPECT_NEAR(df2, ref.f2, 1e-6);
  EXPECT_EQ(df1, 6);
}

TEST(CellMatrixKernels, EqualCovarianceMatricesGiveZeroM) {
  const std::vector<real64> N = {6, 6, 6};
  const real64 lg = std::log(2.5);
  const std::vector<real64> lgdet(3, lg);
  real64 M, F, df2, chi;
  int32 df1;
  BOXMT(3, 3, N.data(), lgdet.data(), lg, M, F, df1, df2, chi, -1.0e300);
  EXPECT_NEAR(M, 0.0, 1e-12);
  EXPECT_NEAR(chi, 0.0, 1e-12);
  EXPECT_EQ(df1, 12);
}

class HomogeneityStatistics : public ::testing::Test {
 protected:
  void SetUp() override { MNVCTL.DZERO = 1e-8; }
};

TEST_F(HomogeneityStatistics, EqualVariancesInBalancedCells) {
  // Three cells of 9 cases with variance 4: C = 1/3, dfC = 8, M = 0 and F = 0.
  const std::vector<real64> n(3, 9.0), sd(3, 2.0);
  const UnivariateHomogeneity h = HOMSTA(n.data(), sd.data(), 3, 24, 96.0);
  EXPECT_EQ(h.k, 3);
  EXPECT_EQ(h.nlow, 0);
  EXPECT_EQ(h.dfc, 8);
  EXPECT_NEAR(h.cochran, 1.0 / 3.0, 1e-15);
  // P = min(1, 3 P(F(8, 16) > 2 (1/3) / (2/3))).
  EXPECT_NEAR(h.pcochran, std::min(1.0, 3 * upper_f(1.0, 8, 16)), 1e-6);
  EXPECT_NEAR(h.bartlett, 0.0, 1e-12);
  EXPECT_NEAR(h.pbartlett, 1.0, 1e-6);
}

TEST_F(HomogeneityStatistics, TwoCellsByHand) {
  // Counts 5 and 5, variances 1 and 4: SSw = 20, D = 8, M = 8 ln 2.5 - 4 ln 4,
  // A = (1/4 + 1/4 - 1/8) / 3 = 1/8, f2 = 3 / A^2 = 192, d = 1 - A + 2/f2.
  const std::vector<real64> n = {5, 5}, sd = {1, 2};
  const UnivariateHomogeneity h = HOMSTA(n.data(), sd.data(), 2, 8, 20.0);
  const real64 M = 8 * std::log(2.5) - 4 * std::log(4.0);
  const real64 d = 1 - 0.125 + 2.0 / 192;
  const real64 F = 192 * M / (192 / d - M);
  EXPECT_NEAR(h.f2, 192.0, 1e-9);
  EXPECT_EQ(h.f1, 1);
  EXPECT_NEAR(h.bartlett, F, 1e-12);
  EXPECT_NEAR(h.bartlett, 1.593721, 1e-6);
  EXPECT_NEAR(h.pbartlett, upper_f(F, 1, 192), 1e-6);
  EXPECT_NEAR(h.cochran, 0.8, 1e-15);
  EXPECT_EQ(h.dfc, 4);
  EXPECT_NEAR(h.pcochran, std::min(1.0, 2 * upper_f(4.0, 4, 4)), 1e-6);
}

TEST_F(HomogeneityStatistics, CellsLeftOut) {
  struct Case {
    std::vector<real64> n, sd;
    int32 nlow, k, nzero;
    real64 cochran;
    real64 pcochran;   // negative: not checked
  };
  const Case cases[] = {
      // A one-case cell is left out: k = 2, dfC = int(10/2 - 0.5) = 4.
      {{5, 1, 5}, {1, 0, 2}, 1, 2, 0, 0.8, -1},
      // A cell without variance counts among the k but not in the sums.
      {{4, 4, 4}, {1, 0, 1}, 0, 3, 1, 0.5, -1},
      // Only one cell with variance: C = 1 and its probability stays 0.
      {{4, 4, 4}, {0, 3, 0}, 0, 3, 2, 1.0, 0.0},
      // One usable cell: nothing is computed.
      {{1, 6}, {0, 2}, 1, 1, 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const real64 ss = 100.0;
    const UnivariateHomogeneity h =
        HOMSTA(c.n.data(), c.sd.data(), static_cast<int32>(c.n.size()), 9, ss);
    EXPECT_EQ(h.nlow, c.nlow);
    EXPECT_EQ(h.k, c.k);
    EXPECT_EQ(h.nzero, c.nzero);
    EXPECT_NEAR(h.cochran, c.cochran, 1e-15);
    if (c.pcochran >= 0) {
      EXPECT_EQ(h.pcochran, c.pcochran);
    }
  }
}

}  // namespace
