// The matrix kernels of the tests (Cholesky with its pivot scale, triangular solves, block
// traces), the sphericity epsilons and observed power, against Eigen, hand calculations and
// closed forms.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cfloat>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "app/startup.h"

namespace {

using Matrix = Eigen::MatrixXd;

Matrix spd(int n) {
  Matrix a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = 1.0 / (1 + i + j) + (i == j ? n : 0.0);
  return a;
}

// Reference scales that never reject a healthy pivot.
std::vector<real64> ones(int n) { return std::vector<real64>(n, 1.0); }

TEST(Cholesky, LowerAndUpperFactorsReproduceTheMatrix) {
  const int n = 4;
  const Matrix a = spd(n);
  for (flag upper : {flag{0}, flag{1}}) {
    Matrix f = a;
    // Only the triangle named is read: spoil the other one.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        if (upper ? i > j : i < j) f(i, j) = 99.0;
    int32 nrej = -1;
    CHOLRF(f.data(), n, n, upper, 1e-8, nrej, ones(n).data());
    EXPECT_EQ(nrej, 0);
    Matrix t = upper ? Matrix(f.triangularView<Eigen::Upper>())
                     : Matrix(f.triangularView<Eigen::Lower>());
    const Matrix back = upper ? Matrix(t.transpose() * t) : Matrix(t * t.transpose());
    EXPECT_LT((back - a).cwiseAbs().maxCoeff(), 1e-13) << int(upper);
  }
}

TEST(Cholesky, RepeatedColumnIsRejectedWithAZeroColumn) {
  // Variables 1 and 3 are the same.
  Matrix a(3, 3);
  a << 4, 2, 4,
       2, 5, 2,
       4, 2, 4;
  int32 nrej = 0;
  CHOLRF(a.data(), 3, 3, 0, 1e-8, nrej, ones(3).data());
  EXPECT_EQ(nrej, 1);
  EXPECT_EQ(a(2, 2), 0.0);
  EXPECT_DOUBLE_EQ(a(0, 0), 2.0);
  EXPECT_DOUBLE_EQ(a(1, 0), 1.0);
  EXPECT_DOUBLE_EQ(a(1, 1), 2.0);
}

TEST(Cholesky, ZeroScaleRejectsAndAModelWithoutConstantKeepsAConstant) {
  const real64 zero[1] = {0.0};
  int32 nrej = 0;
  real64 a[1] = {0.0};   // no variation at all
  CHOLRF(a, 1, 1, 1, 1e-8, nrej, zero);
  EXPECT_EQ(nrej, 1);
  // Without the constant in the model a constant variable keeps its sum of squares.
  a[0] = 12.0;
  CHOLRF(a, 1, 1, 1, 1e-8, nrej, zero);
  EXPECT_EQ(nrej, 0);
  EXPECT_DOUBLE_EQ(a[0], std::sqrt(12.0));
}

// A covariate of mean 50 and within-cell sum of squares 450 among 5000 cases: independent of
// everything, it must be kept. A scale of (mean * cases)^2 would reject it (1E-8 * 6.25E10
// is above 450); its total about the mean cannot.
TEST(Cholesky, LargeFilesKeepAnIndependentCovariate) {
  real64 a[1] = {450.0};
  const real64 total[1] = {470.0};
  int32 nrej = -1;
  CHOLRF(a, 1, 1, 1, 1e-8, nrej, total);
  EXPECT_EQ(nrej, 0);
  EXPECT_DOUBLE_EQ(a[0], std::sqrt(450.0));
}

// Rounding noise left where a variable is explained exactly is rejected against the
// variable's total, though it is large beside nothing else.
TEST(Cholesky, NoiseBesideTheTotalIsRejected) {
  real64 a[1] = {1e-13};
  const real64 total[1] = {250.0};
  int32 nrej = 0;
  CHOLRF(a, 1, 1, 0, 1e-8, nrej, total);
  EXPECT_EQ(nrej, 1);
  EXPECT_EQ(a[0], 0.0);
}

TEST(TriangularSolves, FourModesAgainstEigen) {
  const int n = 3, m = 2, ld = 4;
  Matrix T = Matrix::Zero(ld, ld);
  T.topLeftCorner(n, n) << 2, 1, -1,
                           3, 4, 0.5,
                           -2, 1, 5;   // lower part is L, upper part is U (shared diagonal)
  const Matrix U = Matrix(T.topLeftCorner(n, n).triangularView<Eigen::Upper>());
  const Matrix L = Matrix(T.topLeftCorner(n, n).triangularView<Eigen::Lower>());
  Matrix rows(m, n), cols(n, m);
  rows << 1, 2, 3, -1, 0.5, 4;
  cols << 1, -2, 0.5, 3, 2, 1;
  struct Case { int32 mode; Matrix expected; bool byRows; };
  const Case cases[] = {
      {1, (U.inverse() * rows.transpose()).transpose(), true},
      {2, U.inverse() * cols, false},
      {3, rows * U.inverse(), true},
      {4, L.inverse() * cols, false},
  };
  for (const Case& c : cases) {
    Matrix B = Matrix::Zero(ld, ld);
    if (c.byRows)
      B.topLeftCorner(m, n) = rows;
    else
      B.topLeftCorner(n, m) = cols;
    std::vector<real64> w(n);
    TRIINV(T.data(), B.data(), ld, n, m, c.mode, w.data());
    const Matrix got = c.byRows ? Matrix(B.topLeftCorner(m, n)) : Matrix(B.topLeftCorner(n, m));
    EXPECT_LT((got - c.expected).cwiseAbs().maxCoeff(), 1e-13) << "mode " << c.mode;
    EXPECT_DOUBLE_EQ(w[1], 0.25);
  }
}

TEST(TriangularSolves, NegligibleDiagonalGivesZeroComponent) {
  Matrix T(2, 2);
  T << 2, 1,
       0, 1e-17;
  Matrix B(2, 1);
  B << 4, 3;
  std::vector<real64> w(2);
  TRIINV(T.data(), B.data(), 2, 2, 1, 2, w.data());
  EXPECT_EQ(w[1], 0.0);
  EXPECT_EQ(B(1, 0), 0.0);
  EXPECT_DOUBLE_EQ(B(0, 0), 2.0);
  // Nothing to solve changes nothing.
  B << 4, 3;
  TRIINV(T.data(), B.data(), 2, 2, 0, 2, w.data());
  EXPECT_EQ(B(0, 0), 4.0);
}

TEST(BlockTraces, BlocksBecomeTheirTraces) {
  // 4 x 4 of 2 x 2 blocks.
  Matrix M(4, 4);
  M << 1, 2, 3, 4,
       2, 5, 6, 7,
       3, 6, 8, 9,
       4, 7, 9, 10;
  AVGBLK(M.data(), 4, 4, 2);
  EXPECT_EQ(M(0, 0), 1 + 5);
  EXPECT_EQ(M(1, 0), 3 + 7);
  EXPECT_EQ(M(0, 1), 3 + 7);
  EXPECT_EQ(M(1, 1), 8 + 10);
  // Order 1 blocks leave the matrix as it was; 5 rows in 2 blocks ignore the last.
  Matrix S = spd(3), keep = S;
  AVGBLK(S.data(), 3, 3, 3);
  EXPECT_EQ(S, keep);
  Matrix F = spd(5);
  const real64 t11 = F(0, 0) + F(1, 1), t21 = F(2, 0) + F(3, 1), t22 = F(2, 2) + F(3, 3);
  AVGBLK(F.data(), 5, 5, 2);
  EXPECT_DOUBLE_EQ(F(0, 0), t11);
  EXPECT_DOUBLE_EQ(F(1, 0), t21);
  EXPECT_DOUBLE_EQ(F(1, 1), t22);
  real64 t = -1;
  DIAGSM(F.data(), 5, 0, t);
  EXPECT_EQ(t, 0.0);
}

class Epsilons : public ::testing::Test {
 protected:
  void SetUp() override {
    kora::koracom_start();   // the blocks as the program starts them
  }
};

TEST_F(Epsilons, HandWorkedDiagonalMatrix) {
  // S = diag(1, 1, 10): tr 12, sum of squares 102, GG = 144 / 306 = 8/17.
  // HF with N = 10 and g = 2: (10 * 3 * 8/17 - 2) / (3 * (8 - 24/17)) = 206 / 336.
  Matrix S = Matrix::Zero(4, 4);
  S(0, 0) = 1, S(1, 1) = 1, S(2, 2) = 10;
  S(0, 2) = 77;   // above the diagonal: not read
  real64 gg, hf, lb;
  SPHEPS(S.data(), 4, 3, 10, 2, gg, hf, lb);
  EXPECT_NEAR(gg, 8.0 / 17.0, 1e-15);
  EXPECT_NEAR(hf, 206.0 / 336.0, 1e-15);
  EXPECT_NEAR(lb, 1.0 / 3.0, 1e-15);
}

TEST_F(Epsilons, CompoundSymmetryIsSphericalAndHuynhFeldtIsCapped) {
  Matrix S(2, 2);
  S << 3, 0,
       0, 3;
  real64 gg, hf, lb;
  SPHEPS(S.data(), 2, 2, 12, 3, gg, hf, lb);
  EXPECT_DOUBLE_EQ(gg, 1.0);
  EXPECT_EQ(hf, 1.0);
  EXPECT_EQ(lb, 0.5);
}

TEST_F(Epsilons, ZeroMatrixLeavesThemMissing) {
  Matrix S = Matrix::Zero(3, 3);
  real64 gg, hf, lb;
  SPHEPS(S.data(), 3, 3, 10, 2, gg, hf, lb);
  EXPECT_EQ(gg, -DBL_MAX);
  EXPECT_EQ(hf, -DBL_MAX);
  EXPECT_NEAR(lb, 1.0 / 3.0, 1e-15);
}

// P(F' <= x) for noncentral F with an even numerator df, by the Poisson mixture of central
// F distributions whose regularised beta has an integer parameter (a finite sum).
real64 noncentral_f_cdf(real64 x, int df1, real64 df2, real64 ncp) {
  const real64 y = df1 * x / (df1 * x + df2);
  const real64 b = df2 / 2;
  real64 total = 0;
  for (int j = 0; j < 400; ++j) {
    const int a = df1 / 2 + j;   // I_y(a, b) = 1 - (1-y)^b sum_{k<a} G(b+k)/(G(b) k!) y^k
    real64 s = 0;
    for (int k = 0; k < a; ++k)
      s += std::exp(std::lgamma(b + k) - std::lgamma(b) - std::lgamma(k + 1.0) + k * std::log(y));
    const real64 ib = 1 - std::pow(1 - y, b) * s;
    const real64 w = std::exp(-ncp / 2 + j * std::log(ncp / 2) - std::lgamma(j + 1.0));
    total += (ncp > 0 || j == 0 ? w : 0.0) * ib;
  }
  return total;
}

TEST(ObservedPower, ExactAndApproximateChoices) {
  // Central F(2, 10): P(F <= x) = 1 - (1 + x/5)^-5.
  const real64 x = 4.102821015130399;
  const real64 central = 1 - std::pow(1 + x / 5, -5);
  EXPECT_NEAR(FSIGNF(x, 2.0, 10.0, 0.0, 0, 0), central, 1e-9);
  EXPECT_NEAR(FSIGNF(x, 2.0, 10.0, 0.0, 1, 0), central, 1e-9);
  const struct { int df1; real64 df2, ncp; } cases[] = {{2, 10, 5.0}, {4, 20, 4.72}, {6, 30, 12}};
  for (const auto& c : cases) {
    const real64 exact = noncentral_f_cdf(x, c.df1, c.df2, c.ncp);
    EXPECT_NEAR(FSIGNF(x, c.df1, c.df2, c.ncp, 0, 0), exact, 1e-8) << c.df1;
    // Two moments of the noncentral chi-square: close, not equal.
    EXPECT_NEAR(FSIGNF(x, c.df1, c.df2, c.ncp, 1, 0), exact, 0.02) << c.df1;
  }
}

}  // namespace
