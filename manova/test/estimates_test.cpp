// Critical values of the confidence intervals and the largest-root tail, against closed forms:
// t and F quantiles that have them (t on 2 df, F with 2 numerator df), Hotelling's T-squared
// multiplier where every multivariate criterion is exact (one parameter), and the critical
// values of the joint density of the roots integrated numerically for two and three roots.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include "host/koractl.h"
#include "manova/signif/signif.h"

namespace {

// F(2, n) quantile: P(F <= f) = 1 - (1 + 2f/n)^(-n/2).
double f2_quantile(double P, double n) { return n / 2.0 * (std::pow(1.0 - P, -2.0 / n) - 1.0); }
// t quantile on 2 df.
double t2_quantile(double q) { return (2.0 * q - 1.0) / std::sqrt(2.0 * q * (1.0 - q)); }

double crtval(double P, double k, double dfe, double p, bool indiv, bool multiv, int method) {
  real64 r = 0.0;
  const flag i = indiv ? 1 : 0, m = multiv ? 1 : 0;
  const int32 meth = method;
  CRTVAL(P, k, dfe, p, i, m, meth, r);
  return r;
}

TEST(CriticalValue, UnivariateClosedForms) {
  // Individual Scheffe is the two-sided t; table values of t(0.975).
  EXPECT_NEAR(crtval(0.95, 7, 10, 1, true, false, 1), 2.228138851986274, 1e-9);
  EXPECT_NEAR(crtval(0.95, 1, 5, 1, false, false, 1), 2.570581835636314, 1e-9);
  // Joint Scheffe over two parameters: sqrt(2 F(2, dfe)).
  for (double dfe : {4.0, 9.0, 30.0})
    EXPECT_NEAR(crtval(0.95, 2, dfe, 1, false, false, 1), std::sqrt(2.0 * f2_quantile(0.95, dfe)),
                1e-8);
  // Bonferroni over two parameters on 2 df: t at 1 - 0.05 / 4.
  EXPECT_NEAR(crtval(0.95, 2, 2, 1, false, false, 2), t2_quantile(1.0 - 0.05 / 4.0), 1e-8);
  // Individual Bonferroni is the t multiplier again.
  EXPECT_NEAR(crtval(0.90, 3, 2, 1, true, false, 2), t2_quantile(0.95), 1e-8);
  // Methods outside 1..6 act as the nearest end.
  EXPECT_NEAR(crtval(0.95, 2, 9, 1, false, false, 0), crtval(0.95, 2, 9, 1, false, false, 1), 1e-12);
}

TEST(CriticalValue, NoIntervalWithoutDegreesOfFreedom) {
  EXPECT_EQ(crtval(0.95, 1, 0, 1, true, false, 1), -1.0);
  EXPECT_EQ(crtval(0.95, 0, 10, 1, false, false, 1), -1.0);
  EXPECT_EQ(crtval(0.95, 1, -3, 2, true, true, 3), -1.0);
  EXPECT_EQ(crtval(1.0, 1, 10, 1, true, false, 1), -1.0);
}

// One parameter and two dependent variables: Roy, Wilks, Hotelling and Pillai are all exact
// and give the T-squared multiplier sqrt(2 dfe / (dfe - 1) F(2, dfe - 1)).
TEST(CriticalValue, MultivariateOneParameterIsHotellingTSquared) {
  for (double dfe : {3.0, 6.0, 20.0}) {
    const double expected = std::sqrt(2.0 * dfe / (dfe - 1.0) * f2_quantile(0.95, dfe - 1.0));
    for (int method : {1, 3, 4, 5, 6})
      EXPECT_NEAR(crtval(0.95, 1, dfe, 2, true, true, method), expected, 1e-4)
          << "dfe " << dfe << " method " << method;
  }
}

// With one dependent variable Roy's multiplier is the univariate Scheffe multiplier.
TEST(CriticalValue, RoyWithOneVariableIsScheffe) {
  for (double k : {1.0, 2.0, 4.0})
    EXPECT_NEAR(crtval(0.95, k, 12, 1, false, true, 3), crtval(0.95, k, 12, 1, false, false, 1),
                1e-4);
}

TEST(CriticalValue, MultivariateBonferroniDividesByEveryInterval) {
  // p = 2 variables, c = 1: alpha / 2 on 2 df.
  EXPECT_NEAR(crtval(0.95, 5, 2, 2, true, true, 2), t2_quantile(1.0 - 0.05 / 4.0), 1e-8);
}

TEST(LargestRoot, OneRootIsTheBetaTail) {
  // s = 1: P(theta > x) = 1 - I_x(m + 1, n + 1); closed forms for m = 0 or n = 0.
  for (double x : {0.1, 0.5, 0.8}) {
    EXPECT_NEAR(RTTAIL(x, 1, 0, 0), 1.0 - x, 1e-12);
    EXPECT_NEAR(RTTAIL(x, 1, 0, 2), std::pow(1.0 - x, 3.0), 1e-12);
    EXPECT_NEAR(RTTAIL(x, 1, 1, 0), 1.0 - x * x, 1e-12);
  }
  EXPECT_EQ(RTTAIL(0.0, 2, 0, 0), 1.0);
  EXPECT_EQ(RTTAIL(1.0, 2, 0, 0), 0.0);
  EXPECT_LT(RTTAIL(0.5, 0.5, 0, 0), 0.0);
}

// Composite Simpson rule of f over [a, b].
double simpson(const std::function<double(double)>& f, double a, double b, int n) {
  if (b <= a) return 0.0;
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
  return s * h / 3.0;
}

// Mass of the joint density of the ordered roots below x (unnormalised), proportional to
// prod theta^m (1 - theta)^n prod (theta_i - theta_j), for two and three roots.
double mass(int s, double x, double m, double n) {
  auto g = [&](double t) { return std::pow(t, m) * std::pow(1.0 - t, n); };
  if (s == 2)
    return simpson([&](double t1) {
      return simpson([&](double t2) { return g(t1) * g(t2) * (t1 - t2); }, 0.0, t1, 200);
    }, 0.0, x, 200);
  return simpson([&](double t1) {
    return simpson([&](double t2) {
      return simpson([&](double t3) {
        return g(t1) * g(t2) * g(t3) * (t1 - t2) * (t1 - t3) * (t2 - t3);
      }, 0.0, t2, 20);
    }, 0.0, t1, 20);
  }, 0.0, x, 20);
}

// The tail is an approximation that holds where the critical values lie: the upper tail.
// There its critical values must match those of the density.
TEST(LargestRoot, CriticalValuesAgreeWithTheJointDensity) {
  struct Case { int s; double m, n; };
  for (const Case& c : {Case{2, 0, 0}, Case{2, 0, 1}, Case{2, 1, 3}, Case{2, 0.5, 2},
                        Case{2, 0, 10}, Case{3, 0, 0}, Case{3, 1, 2}}) {
    const double total = mass(c.s, 1.0, c.m, c.n);
    for (double alpha : {0.05, 0.01}) {
      double lo = 0.0, hi = 1.0;
      for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2.0;
        (1.0 - mass(c.s, mid, c.m, c.n) / total > alpha ? lo : hi) = mid;
      }
      EXPECT_NEAR(RTCRIT(alpha, c.s, c.m, c.n), (lo + hi) / 2.0, 2e-3)
          << "s " << c.s << " m " << c.m << " n " << c.n << " alpha " << alpha;
    }
  }
  // Two roots with m = n = 0: P(largest <= x) = x^3 exactly.
  EXPECT_NEAR(RTCRIT(0.05, 2, 0, 0), std::cbrt(0.95), 1e-5);
}

TEST(LargestRoot, CriticalValueInvertsTheTail) {
  for (double alpha : {0.01, 0.05, 0.2}) {
    const double theta = RTCRIT(alpha, 2, 0.5, 4);
    ASSERT_GT(theta, 0.0);
    EXPECT_NEAR(RTTAIL(theta, 2, 0.5, 4), alpha, 1e-7);
  }
  // s = 1, m = n = 0: the root is uniform, so the critical value is 1 - alpha; at 0.95 it lies
  // beyond the last bisection point and must still be found.
  EXPECT_NEAR(RTCRIT(0.05, 1, 0, 0), 0.95, 1e-7);
  EXPECT_NEAR(RTCRIT(0.01, 1, 0, 0), 0.99, 1e-7);
  EXPECT_EQ(RTCRIT(0.0, 1, 0, 0), -1.0);
  EXPECT_EQ(RTCRIT(0.05, 0, 0, 0), -1.0);
  // Roy's multiplier there: sqrt(dfe theta / (1 - theta)) with p = 2, dfe = 3.
  EXPECT_NEAR(crtval(0.95, 1, 3, 2, true, true, 3), std::sqrt(3.0 * 0.95 / 0.05), 1e-4);
}

}  // namespace
