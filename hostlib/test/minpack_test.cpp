// The least-squares kernels checked by what they must satisfy: R'R = (AP)'(AP) for the QR
// factor, the regularised normal equations and the step bound for LMPAR, T T^-1 = I; and URAND
// repeating under a seed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/koractl.h"
#include "host/ctl/minpack.h"
#include "hostlib/numerics/random.h"

namespace {

// Column-major n by n.
using Matrix = std::vector<real64>;
real64 at(const Matrix& a, int n, int i, int j) { return a[j * n + i]; }

// An ill-scaled 4 by 4 matrix whose columns need reordering.
const int kN = 4;
const Matrix kA = {1, 2, 0, 1,    50, -3, 7, 2,    0.5, 0.25, 0.125, 4,    3, 1, -2, 10};

TEST(Qrfac, FactorReproducesTheProductOfThePivotedColumns) {
  Matrix a = kA;
  std::vector<int32> ipvt(kN);
  std::vector<real64> rdiag(kN), acnorm(kN), wa(kN);
  const flag pivot = 1;
  QRFAC(kN, kN, a.data(), kN, pivot, ipvt.data(), kN, rdiag.data(), acnorm.data(), wa.data());
  // R: strict upper triangle of a, diagonal rdiag.
  auto r = [&](int i, int j) { return i == j ? rdiag[i] : (i < j ? at(a, kN, i, j) : 0.0); };
  for (int i = 0; i < kN; ++i)
    for (int j = 0; j < kN; ++j) {
      real64 rr = 0, aa = 0;
      for (int k = 0; k < kN; ++k) rr += r(k, i) * r(k, j);
      for (int k = 0; k < kN; ++k) aa += at(kA, kN, k, ipvt[i] - 1) * at(kA, kN, k, ipvt[j] - 1);
      EXPECT_NEAR(rr, aa, 1e-10 * std::max(1.0, std::fabs(aa))) << i << "," << j;
    }
  EXPECT_EQ(ipvt[0], 2);   // the column of largest norm comes first
  for (int j = 1; j < kN; ++j) EXPECT_LE(std::fabs(rdiag[j]), std::fabs(rdiag[j - 1]) + 1e-12);
  EXPECT_NEAR(acnorm[1], std::sqrt(2500.0 + 9 + 49 + 4), 1e-12);
}

// Upper-triangular R with the identity order; (R'R + par D'D) x = R' qtb must hold.
void check_lmpar(real64 delta, bool bound_active) {
  const Matrix r0 = {4, 0, 0,   1, 3, 0,   -2, 0.5, 2};
  const std::vector<int32> ipvt = {1, 2, 3};
  const std::vector<real64> diag = {1, 2, 0.5}, qtb = {1, -2, 3};
  Matrix r = r0;
  std::vector<real64> x(3), sdiag(3), wa1(3), wa2(3);
  real64 par = 0;
  LMPAR(3, r.data(), 3, ipvt.data(), diag.data(), qtb.data(), delta, par, x.data(),
        sdiag.data(), wa1.data(), wa2.data());
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) EXPECT_EQ(at(r, 3, i, j), at(r0, 3, i, j));   // R kept
  real64 dx = 0;
  for (int i = 0; i < 3; ++i) dx += diag[i] * diag[i] * x[i] * x[i];
  dx = std::sqrt(dx);
  if (bound_active) {
    EXPECT_GT(par, 0);
    EXPECT_NEAR(dx, delta, 0.1 * delta);
  } else {
    EXPECT_EQ(par, 0);
  }
  for (int i = 0; i < 3; ++i) {
    real64 lhs = par * diag[i] * diag[i] * x[i], rhs = 0;
    for (int j = 0; j < 3; ++j) {
      real64 rtr = 0;
      for (int k = 0; k < 3; ++k) rtr += at(r0, 3, k, i) * at(r0, 3, k, j);
      lhs += rtr * x[j];
      rhs += at(r0, 3, j, i) * qtb[j];
    }
    EXPECT_NEAR(lhs, rhs, 1e-9) << i;
  }
}

TEST(Lmpar, GaussNewtonStepInsideTheBound) { check_lmpar(100.0, false); }
TEST(Lmpar, BoundedStepOnTheTrustRegion) { check_lmpar(0.2, true); }

TEST(Ytrdg, InvertsAnUpperTriangleAndReportsAZeroPivot) {
  Matrix t = {2, 0, 0,   1, -4, 0,   3, 5, 0.5};
  const Matrix t0 = t;
  real64 det[2];
  int32 info = -1;
  YTRDG(t.data(), 3, 3, det, 11, info);
  EXPECT_EQ(info, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      real64 s = 0;
      for (int k = 0; k < 3; ++k) s += (i <= k ? at(t0, 3, i, k) : 0) * (k <= j ? at(t, 3, k, j) : 0);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
  Matrix s = {2, 0, 0,   1, 0, 0,   3, 5, 1};
  YTRDG(s.data(), 3, 3, det, 11, info);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(s[3], 1);   // left as it was
}

TEST(Grilm, OrdersTheSampleRecordsByAColumn) {
  // Four records of two values; record 1 (the data solution) is not ordered.
  const std::vector<real64> B = {0, -9,   1, 5,   2, -1,   3, 5,   4, 0};
  std::vector<int32> index(4);
  GRILM(B.data(), 4, 2, 2, index.data());
  EXPECT_EQ(index, (std::vector<int32>{2, 4, 1, 3}));   // ties keep their order
}

TEST(Urand, RepeatsUnderTheSameSeed) {
  auto draw = [] {
    std::vector<real64> v;
    for (int32 k = 1; k <= 5; ++k) v.push_back(URAND(k));
    return v;
  };
  host::urand_seed(20261229);
  const auto first = draw();
  host::urand_seed(20261229);
  EXPECT_EQ(draw(), first);
  host::urand_seed(7);
  EXPECT_NE(draw(), first);
  for (real64 u : first) {
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

}  // namespace
