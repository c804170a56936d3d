// The DTRED2 / DTQLRV pair: a matrix with known eigenpairs, the lower-triangle and leading-
// dimension conventions, the aliased call, descending order and the sign rule.
#include <cmath>
#include <vector>
#include <Eigen/Dense>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

using Eigen::MatrixXd;

struct Eig {
  std::vector<real64> d, z;
  int32 ierr = -99;
};

// Runs the pair on the n by n matrix a stored with leading dimension nm.
Eig solve(const std::vector<real64>& a, int32 nm, int32 n) {
  Eig r;
  r.d.assign(n, 0.0);
  r.z.assign(static_cast<size_t>(nm) * n, -7.0);
  std::vector<real64> e(n, 0.0);
  DTRED2(nm, n, a.data(), r.d.data(), e.data(), r.z.data());
  DTQLRV(nm, n, r.d.data(), e.data(), r.z.data(), r.ierr);
  return r;
}

TEST(EigenTest, KnownEigenpairsDescendingWithFixedSigns) {
  // Tridiagonal (1, 2, 1): eigenvalues 2 + sqrt 2, 2, 2 - sqrt 2.
  const real64 s = std::sqrt(2.0);
  const std::vector<real64> a = {2, 1, 0, 1, 2, 1, 0, 1, 2};
  const Eig r = solve(a, 3, 3);
  ASSERT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.d[0], 2 + s, 1e-14);
  EXPECT_NEAR(r.d[1], 2, 1e-14);
  EXPECT_NEAR(r.d[2], 2 - s, 1e-14);
  // Largest component positive; (1, 0, -1) ties in magnitude and the first one wins.
  const real64 want[3][3] = {{0.5, s / 2, 0.5}, {1 / s, 0, -1 / s}, {-0.5, s / 2, -0.5}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.z[i + 3 * k], want[k][i], 1e-14) << k << "," << i;
}

TEST(EigenTest, OnlyTheLowerTriangleIsRead) {
  const std::vector<real64> a = {4, 1, 2, 999, 3, 0.5, -999, 123, 5};   // upper triangle junk
  const Eig r = solve(a, 3, 3);
  ASSERT_EQ(r.ierr, 0);
  MatrixXd s(3, 3);
  s << 4, 1, 2, 1, 3, 0.5, 2, 0.5, 5;
  Eigen::SelfAdjointEigenSolver<MatrixXd> ref(s);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.d[k], ref.eigenvalues()(2 - k), 1e-13);
}

TEST(EigenTest, LeadingDimensionAndAliasedMatrix) {
  // A random symmetric 5 by 5 in a 7-row array, solved in place (A and Z the same array).
  const int32 nm = 7, n = 5;
  MatrixXd m = MatrixXd::Random(n, n);
  m = (m + m.transpose()).eval();
  std::vector<real64> a(nm * n, 42.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a[i + nm * j] = m(i, j);
  std::vector<real64> d(n), e(n);
  int32 ierr = -1;
  DTRED2(nm, n, a.data(), d.data(), e.data(), a.data());
  DTQLRV(nm, n, d.data(), e.data(), a.data(), ierr);
  ASSERT_EQ(ierr, 0);
  MatrixXd v(n, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) v(i, j) = a[i + nm * j];
  for (int j = 0; j < n; ++j)
    for (int i = n; i < nm; ++i) EXPECT_EQ(a[i + nm * j], 42.0);   // padding rows untouched
  EXPECT_LT((v.transpose() * v - MatrixXd::Identity(n, n)).norm(), 1e-13);
  const Eigen::Map<Eigen::VectorXd> lambda(d.data(), n);
  EXPECT_LT((m * v - v * lambda.asDiagonal()).norm(), 1e-12 * m.norm());
  for (int k = 1; k < n; ++k) EXPECT_GE(d[k - 1], d[k]);
  for (int k = 0; k < n; ++k) {
    Eigen::Index big;
    v.col(k).cwiseAbs().maxCoeff(&big);
    EXPECT_GT(v(big, k), 0.0) << k;
  }
}

TEST(EigenTest, TridiagonalAloneWithIdentityZ) {
  // D = (2, 2, 2), E(2 .. 3) = 1: the matrix of the first test, without DTRED2.
  std::vector<real64> d = {2, 2, 2}, e = {0, 1, 1}, z = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int32 ierr = -1;
  DTQLRV(3, 3, d.data(), e.data(), z.data(), ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_NEAR(d[0], 2 + std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(d[2], 2 - std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(z[3], 1 / std::sqrt(2.0), 1e-14);
}

TEST(EigenTest, OneByOneAndFailures) {
  const Eig one = solve({-3.5}, 1, 1);
  EXPECT_EQ(one.ierr, 0);
  EXPECT_EQ(one.d[0], -3.5);
  EXPECT_EQ(one.z[0], 1.0);

  const Eig bad = solve({1, std::nan(""), std::nan(""), 2}, 2, 2);
  EXPECT_NE(bad.ierr, 0);

  std::vector<real64> d(3), e(3), z(9);
  int32 ierr = 0;
  DTQLRV(2, 3, d.data(), e.data(), z.data(), ierr);   // order beyond the leading dimension
  EXPECT_NE(ierr, 0);
}

}  // namespace
