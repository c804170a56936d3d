// The sweep of a packed symmetric matrix against Eigen's inverse, in any pivot order, the
// tolerance of a dependent pivot, and the pivot list kept in the work area.
#include <vector>
#include <Eigen/Dense>
#include <gtest/gtest.h>
#include "host/koractl.h"
#include "hostlib/memory/memory.h"

namespace {

std::vector<real64> pack(const Eigen::MatrixXd& a) {
  std::vector<real64> p;
  for (int s = 0; s < a.rows(); ++s)
    for (int t = 0; t <= s; ++t) p.push_back(a(s, t));
  return p;
}

real64 el(const std::vector<real64>& p, int s, int t) {   // 1-based
  if (t > s) std::swap(s, t);
  return p[s * (s - 1) / 2 + t - 1];
}

class Sweep : public ::testing::Test {
 protected:
  void* W = nullptr;
  void SetUp() override {
    ASSERT_TRUE(host::work_init(int64_t{1} << 20));
    W = host::work_base();
    host::work_call_begin();
  }
  void TearDown() override {
    EXPECT_EQ(host::work_call_end(), 0);   // every list was given back
    host::work_init(int64_t{256} << 20);
  }
  int32& list(int32 handle) { return static_cast<int32*>(W)[handle - 1]; }
};

TEST_F(Sweep, FullSweepInAnyOrderGivesTheInverse) {
  Eigen::MatrixXd a(4, 4);
  a << 4, 1, 0.5, 2,  1, 3, 0.2, 0.1,  0.5, 0.2, 2, 0.3,  2, 0.1, 0.3, 5;
  const Eigen::MatrixXd inv = a.inverse();
  const std::vector<std::vector<int32>> orders = {{1, 2, 3, 4}, {3, 1, 4, 2}, {4, 3, 2, 1}};
  for (const auto& order : orders) {
    std::vector<real64> p = pack(a);
    const int32 K = 4, h = XSTNEW(W, 0, K);
    ASSERT_NE(h, 0);
    XSTCLR(list(h), K);
    for (int32 piv : order) LTRSWP(K, p.data(), piv, list(h));
    EXPECT_EQ(XSTSIZ(list(h)), 4);
    for (int s = 1; s <= 4; ++s)
      for (int t = 1; t <= s; ++t) EXPECT_NEAR(el(p, s, t), inv(s - 1, t - 1), 1e-13);
    XSTDSP(W, 0, h);
  }
}

TEST_F(Sweep, ToleranceFallsForADependentPivot) {
  // Column 3 = column 1 + column 2 of X, so X'X is singular on its third pivot.
  Eigen::MatrixXd x(5, 3);
  x << 1, 0, 1,  1, 1, 2,  1, 2, 3,  1, 3, 4,  1, 5, 6;
  const Eigen::MatrixXd a = x.transpose() * x;
  std::vector<real64> p = pack(a), saved = {a(0, 0), a(1, 1), a(2, 2)};
  const int32 K = 3, h = XSTNEW(W, 0, K);
  ASSERT_NE(h, 0);
  XSTCLR(list(h), K);
  real64 tol = 0;
  LTRTOL(p.data(), saved.data(), list(h), 1, tol);
  EXPECT_DOUBLE_EQ(tol, 1.0);                        // nothing swept yet
  LTRSWP(K, p.data(), 1, list(h));
  LTRTOL(p.data(), saved.data(), list(h), 2, tol);
  // Share of x2 left after x1: its centred sum of squares over its raw one, 14.8 / 39.
  EXPECT_NEAR(tol, 14.8 / 39.0, 1e-12);
  LTRSWP(K, p.data(), 2, list(h));
  LTRTOL(p.data(), saved.data(), list(h), 3, tol);
  EXPECT_LT(tol, 1e-12);
  LTRTOL(p.data(), saved.data(), list(h), 1, tol);
  EXPECT_EQ(tol, 0.0);                               // already swept
  EXPECT_EQ(XSTSIZ(list(h)), 2);
  XSTCLR(list(h), K);
  EXPECT_EQ(XSTSIZ(list(h)), 0);
  XSTDSP(W, 0, h);
}

TEST_F(Sweep, ListsThatCannotBeMade) {
  EXPECT_EQ(XSTNEW(W, 0, 0), 0);
  EXPECT_EQ(XSTNEW(W, 0, 1 << 30), 0);   // more than the work area holds
}

}  // namespace
