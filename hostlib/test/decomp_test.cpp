// The Givens factorisation against Eigen's QR of the weighted design, driven the way the
// MANOVA QR estimation drives it: rows in, MNVGRS, redundancy test with unit rows, MNVGRS
// again, back substitution.
#include <cmath>
#include <vector>
#include <Eigen/Dense>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

inline long at(long i, long j) { return i - 1 + j * (j - 1) / 2; }   // packed (i, j), 1-based

struct Fit {
  std::vector<real64> T, Z, B;
  std::vector<int32> retained;   // 1-based retained columns
};

// Feeds the rows of X (weights w, right-hand sides Y) and follows the estimation's steps.
Fit estimate(const MatrixXd& X, const VectorXd& w, const MatrixXd& Y, real64 eps = 1e-8) {
  const int32 p = static_cast<int32>(X.cols()), q = static_cast<int32>(Y.cols());
  Fit f;
  std::vector<real64> d(p, 0.0), x(p), y(q);
  f.T.assign(p * (p + 1) / 2, 0.0);
  f.Z.assign(p * q, 0.0);
  for (int32 j = 1; j <= p; ++j) f.T[at(j, j)] = 1.0;
  for (Eigen::Index r = 0; r < X.rows(); ++r) {
    for (int32 j = 0; j < p; ++j) x[j] = X(r, j);
    for (int32 k = 0; k < q; ++k) y[k] = Y(r, k);
    const real64 wr = w(r);
    MNVGVI(p, wr, x.data(), y.data(), q, d.data(), f.T.data(), f.Z.data());
  }
  MNVGRS(p, q, d.data(), f.T.data(), f.Z.data());
  for (auto& v : d) v = 1.0;
  std::fill(y.begin(), y.end(), 0.0);
  for (int32 j = 1; j <= p; ++j) {
    const real64 s = DOTP(0.0, &f.T[at(1, j)], 1, j, &f.T[at(1, j)], 1);
    const real64 t = f.T[at(j, j)];
    if (s * eps >= t * t) {
      std::fill(x.begin(), x.end(), 0.0);
      x[j - 1] = 1.0;
      MNVGVI(p, 1.0, x.data(), y.data(), q, d.data(), f.T.data(), f.Z.data());
      for (int32 i = 1; i <= j; ++i) f.T[at(i, j)] = 0.0;
      d[j - 1] = 0.0;
    } else {
      f.retained.push_back(j);
    }
  }
  if (static_cast<int32>(f.retained.size()) != p) MNVGRS(p, q, d.data(), f.T.data(), f.Z.data());
  f.B.assign(p * q, 0.0);
  for (int32 k = 0; k < q; ++k) {
    for (int32 j = p; j >= 1; --j) {
      const real64 t = f.T[at(j, j)];
      if (t == 0.0) continue;
      real64 s = f.Z[j - 1 + k * p];
      for (int32 m = j + 1; m <= p; ++m) s -= f.B[m - 1 + k * p] * f.T[at(j, m)];
      f.B[j - 1 + k * p] = s / t;
    }
  }
  return f;
}

// Weighted least squares on the chosen columns, by Eigen's Householder QR.
MatrixXd wls(const MatrixXd& X, const VectorXd& w, const MatrixXd& Y, const std::vector<int32>& cols) {
  MatrixXd Xs(X.rows(), cols.size());
  for (size_t c = 0; c < cols.size(); ++c) Xs.col(c) = X.col(cols[c] - 1);
  const VectorXd s = w.cwiseSqrt();
  return (s.asDiagonal() * Xs).householderQr().solve(s.asDiagonal() * Y);
}

MatrixXd unpack(const std::vector<real64>& T, int32 p) {
  MatrixXd R = MatrixXd::Zero(p, p);
  for (int32 j = 1; j <= p; ++j)
    for (int32 i = 1; i <= j; ++i) R(i - 1, j - 1) = T[at(i, j)];
  return R;
}

// A small weighted problem: 6 rows, 3 columns (intercept, x, x^2), two right-hand sides.
struct Problem {
  MatrixXd X{6, 3}, Y{6, 2};
  VectorXd w{6};
  Problem() {
    for (int r = 0; r < 6; ++r) {
      const real64 v = r - 2.0;
      X.row(r) << 1.0, v, v * v;
      Y.row(r) << 3.0 + 0.5 * v - 0.25 * v * v + 0.1 * std::sin(r), std::cos(r);
    }
    w << 2.0, 1.0, 3.5, 0.5, 1.0, 4.0;
  }
};

TEST(DecompTest, FullRankMatchesWeightedLeastSquares) {
  Problem pr;
  const Fit f = estimate(pr.X, pr.w, pr.Y);
  ASSERT_EQ(f.retained, (std::vector<int32>{1, 2, 3}));
  const MatrixXd want = wls(pr.X, pr.w, pr.Y, f.retained);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(f.B[j + k * 3], want(j, k), 1e-12) << j << "," << k;

  // T is the factor of the weighted design: R'R = X'WX, and Z = R B.
  const MatrixXd R = unpack(f.T, 3);
  const MatrixXd XtWX = pr.X.transpose() * pr.w.asDiagonal() * pr.X;
  EXPECT_LT((R.transpose() * R - XtWX).norm(), 1e-12 * XtWX.norm());
  const Eigen::Map<const MatrixXd> Z(f.Z.data(), 3, 2);
  EXPECT_LT((R * want - Z).norm(), 1e-12 * Z.norm());

  // T(j, j)^2 is the weighted part of column j not explained by the columns before it.
  for (int j = 1; j < 3; ++j) {
    const VectorXd s = pr.w.cwiseSqrt();
    const MatrixXd A = s.asDiagonal() * pr.X.leftCols(j);
    const VectorXd c = s.asDiagonal() * pr.X.col(j);
    const VectorXd resid = c - A * A.householderQr().solve(c);
    EXPECT_NEAR(R(j, j) * R(j, j), resid.squaredNorm(), 1e-12 * c.squaredNorm()) << j;
  }
}

TEST(DecompTest, RowsFeedInAnyOrder) {
  Problem pr;
  const Fit f = estimate(pr.X, pr.w, pr.Y);
  const int order[] = {5, 3, 0, 4, 1, 2};
  MatrixXd X(6, 3), Y(6, 2);
  VectorXd w(6);
  for (int r = 0; r < 6; ++r) {
    X.row(r) = pr.X.row(order[r]);
    Y.row(r) = pr.Y.row(order[r]);
    w(r) = pr.w(order[r]);
  }
  const Fit g = estimate(X, w, Y);
  for (size_t i = 0; i < f.B.size(); ++i) EXPECT_NEAR(f.B[i], g.B[i], 1e-12) << i;
}

// Redundant columns: each is dropped in column order, its estimate is 0, and the others are
// the least-squares estimates of the retained columns alone.
TEST(DecompTest, RedundantColumnsAreDropped) {
  Problem pr;
  // Columns of the design as combinations of the base columns c1, c2, c3 (0 = zero column).
  MatrixXd X5(6, 5), Xnear(6, 5), Xdup(6, 4), Xzero(6, 4);
  X5 << pr.X.col(0), 2.0 * pr.X.col(0), pr.X.col(1), pr.X.col(0) + pr.X.col(1), pr.X.col(2);
  Xnear = X5;
  Xnear.col(1) += 1e-7 * pr.X.col(1);   // redundant within the tolerance, not exactly
  Xdup << pr.X.col(0), pr.X.col(1), pr.X.col(1), pr.X.col(2);
  Xzero << pr.X.col(0), MatrixXd::Zero(6, 1), pr.X.col(1), pr.X.col(2);
  const std::vector<std::pair<MatrixXd, std::vector<int32>>> cases = {
      {X5, {1, 3, 5}},      // two redundancies, one after the other
      {Xnear, {1, 3, 5}},   // the later test must still see the ordinary factor
      {Xdup, {1, 2, 4}},    // the first of two identical columns stays
      {Xzero, {1, 3, 4}},   // a column of zeros
  };
  for (const auto& [X, retained] : cases) {
    const Fit f = estimate(X, pr.w, pr.Y);
    EXPECT_EQ(f.retained, retained);
    const int p = static_cast<int>(X.cols());
    const MatrixXd want = wls(X, pr.w, pr.Y, retained);
    for (int k = 0; k < 2; ++k) {
      size_t r = 0;
      for (int j = 1; j <= p; ++j) {
        const bool kept = r < retained.size() && retained[r] == j;
        const real64 expect = kept ? want(r++, k) : 0.0;
        EXPECT_NEAR(f.B[j - 1 + k * p], expect, 1e-8) << "column " << j << " rhs " << k;
      }
    }
  }
}

TEST(DecompTest, CoefficientsOfAColumnOnEarlierOnes) {
  Problem pr;
  // Column 4 = 2 c1 - 3 c2 + 0.5 c3, at the moment the redundancy test reaches it.
  MatrixXd X(6, 4);
  X << pr.X, 2.0 * pr.X.col(0) - 3.0 * pr.X.col(1) + 0.5 * pr.X.col(2);
  const int32 p = 4, q = 1;
  std::vector<real64> d(p, 0.0), T(p * (p + 1) / 2, 0.0), Z(p, 0.0), x(p), y(1);
  for (int32 j = 1; j <= p; ++j) T[at(j, j)] = 1.0;
  for (int r = 0; r < 6; ++r) {
    for (int j = 0; j < p; ++j) x[j] = X(r, j);
    y[0] = 0.0;
    const real64 wr = pr.w(r);
    MNVGVI(p, wr, x.data(), y.data(), q, d.data(), T.data(), Z.data());
  }
  MNVGRS(p, q, d.data(), T.data(), Z.data());
  std::vector<real64> c(p, 99.0);
  MNVFCC(T.data(), c.data(), 4, p);
  EXPECT_NEAR(c[0], 2.0, 1e-10);
  EXPECT_NEAR(c[1], -3.0, 1e-10);
  EXPECT_NEAR(c[2], 0.5, 1e-10);
  EXPECT_EQ(c[3], 99.0);   // only x(1 .. j-1) is written
}

// After MNVGRS (d = 1) a further row keeps d = 1 and T the ordinary factor of the larger
// problem, so that the redundancy test can read column lengths straight from T.
TEST(DecompTest, RowAddedAfterScalingKeepsTheOrdinaryFactor) {
  Problem pr;
  const int32 p = 3, q = 2;
  std::vector<real64> d(p, 0.0), T(p * (p + 1) / 2, 0.0), Z(p * q, 0.0), x(p), y(q);
  for (int32 j = 1; j <= p; ++j) T[at(j, j)] = 1.0;
  for (int r = 0; r < 5; ++r) {   // all rows but the last
    for (int j = 0; j < p; ++j) x[j] = pr.X(r, j);
    for (int k = 0; k < q; ++k) y[k] = pr.Y(r, k);
    const real64 wr = pr.w(r);
    MNVGVI(p, wr, x.data(), y.data(), q, d.data(), T.data(), Z.data());
  }
  MNVGRS(p, q, d.data(), T.data(), Z.data());
  for (int j = 0; j < p; ++j) x[j] = pr.X(5, j);
  for (int k = 0; k < q; ++k) y[k] = pr.Y(5, k);
  const real64 wr = pr.w(5);
  MNVGVI(p, wr, x.data(), y.data(), q, d.data(), T.data(), Z.data());
  EXPECT_EQ(d, (std::vector<real64>{1, 1, 1}));
  const MatrixXd R = unpack(T, p);
  const MatrixXd XtWX = pr.X.transpose() * pr.w.asDiagonal() * pr.X;
  EXPECT_LT((R.transpose() * R - XtWX).norm(), 1e-12 * XtWX.norm());
  const Eigen::Map<const MatrixXd> Zm(Z.data(), p, q);
  const MatrixXd XtWY = pr.X.transpose() * pr.w.asDiagonal() * pr.Y;
  EXPECT_LT((R.transpose() * Zm - XtWY).norm(), 1e-12 * XtWY.norm());
}

TEST(DecompTest, ZeroWeightRowChangesNothing) {
  const int32 p = 2, q = 1;
  std::vector<real64> d = {0, 0}, T = {1, 0, 1}, Z = {0, 0};
  real64 x[] = {1, 2}, y[] = {3};
  MNVGVI(p, 0.0, x, y, q, d.data(), T.data(), Z.data());
  EXPECT_EQ(d, (std::vector<real64>{0, 0}));
  EXPECT_EQ(T, (std::vector<real64>{1, 0, 1}));
  EXPECT_EQ(Z, (std::vector<real64>{0, 0}));
}

}  // namespace
