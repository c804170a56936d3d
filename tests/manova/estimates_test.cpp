// Parameter estimates and the covariate regression table through kora, against least squares
// computed here from the data (deviation contrasts plus the covariate), closed-form critical
// values, and the layout lines of the tables.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using Matrix = std::vector<std::vector<double>>;

// Three groups, one covariate.
struct Case { int g; double y, y2, x; };
const std::vector<Case> DATA = {{1, 3, 2, 1},  {1, 5, 3, 2}, {1, 4, 6, 4}, {2, 7, 5, 3}, {2, 8, 4, 5},
                                {2, 10, 9, 6}, {3, 6, 1, 2}, {3, 5, 4, 1}, {3, 9, 3, 5}};

std::string commands(const std::string& manova) {
  std::ostringstream s;
  s << "DATA LIST FREE / G Y Y2 X.\nBEGIN DATA\n";
  for (const Case& c : DATA) s << c.g << ' ' << c.y << ' ' << c.y2 << ' ' << c.x << '\n';
  s << "END DATA\n" << manova << '\n';
  return s.str();
}

Matrix inverse(Matrix a) {
  const size_t n = a.size();
  Matrix r(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) r[i][i] = 1.0;
  for (size_t c = 0; c < n; ++c) {
    size_t piv = c;
    for (size_t i = c + 1; i < n; ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[piv][c])) piv = i;
    std::swap(a[c], a[piv]);
    std::swap(r[c], r[piv]);
    const double d = a[c][c];
    for (size_t j = 0; j < n; ++j) {
      a[c][j] /= d;
      r[c][j] /= d;
    }
    for (size_t i = 0; i < n; ++i) {
      if (i == c) continue;
      const double f = a[i][c];
      for (size_t j = 0; j < n; ++j) {
        a[i][j] -= f * a[c][j];
        r[i][j] -= f * r[c][j];
      }
    }
  }
  return r;
}

// Least squares of y on [1, deviation contrasts of G, X]: coefficients, standard errors and
// the error degrees of freedom.
struct Fit { std::vector<double> b, se; double df; };
Fit fit(bool second) {
  Matrix X;
  std::vector<double> y;
  for (const Case& c : DATA) {
    X.push_back({1.0, c.g == 1 ? 1.0 : c.g == 3 ? -1.0 : 0.0, c.g == 2 ? 1.0 : c.g == 3 ? -1.0 : 0.0,
                 c.x});
    y.push_back(second ? c.y2 : c.y);
  }
  const size_t k = 4, n = y.size();
  Matrix xtx(k, std::vector<double>(k, 0.0));
  std::vector<double> xty(k, 0.0);
  for (size_t r = 0; r < n; ++r)
    for (size_t i = 0; i < k; ++i) {
      xty[i] += X[r][i] * y[r];
      for (size_t j = 0; j < k; ++j) xtx[i][j] += X[r][i] * X[r][j];
    }
  const Matrix inv = inverse(xtx);
  Fit f{std::vector<double>(k, 0.0), std::vector<double>(k, 0.0), double(n - k)};
  for (size_t i = 0; i < k; ++i)
    for (size_t j = 0; j < k; ++j) f.b[i] += inv[i][j] * xty[j];
  double sse = 0.0;
  for (size_t r = 0; r < n; ++r) {
    double e = y[r];
    for (size_t i = 0; i < k; ++i) e -= X[r][i] * f.b[i];
    sse += e * e;
  }
  for (size_t i = 0; i < k; ++i) f.se[i] = std::sqrt(sse / f.df * inv[i][i]);
  return f;
}

double total_sd(double Case::*v) {
  double s = 0.0, ss = 0.0;
  for (const Case& c : DATA) s += c.*v;
  const double m = s / DATA.size();
  for (const Case& c : DATA) ss += (c.*v - m) * (c.*v - m);
  return std::sqrt(ss / (DATA.size() - 1));
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// The printed number agrees with x to its last printed digit.
::testing::AssertionResult agrees(const std::string& printed, double x) {
  const double v = std::strtod(printed.c_str(), nullptr);
  const size_t e = printed.find_first_of("Ee");
  const std::string mant = printed.substr(0, e);
  const size_t point = mant.find('.');
  const int places = point == std::string::npos ? 0 : int(mant.size() - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(printed.c_str() + e + 1);
  const double tol = 0.51 * std::pow(10.0, exponent - places) + 1e-12;
  if (std::fabs(v - x) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << printed << " against " << x << " (tolerance " << tol << ")";
}

// The words of the first line at or after `from` whose first word is `key`, after the first
// line containing `after`.
std::vector<std::string> row(const Result& r, const std::string& after, const std::string& key,
                             size_t* at = nullptr) {
  size_t i = 0;
  while (i < r.lines.size() && r.lines[i].find(after) == std::string::npos) ++i;
  for (; i < r.lines.size(); ++i) {
    const auto w = words(r.lines[i]);
    if (!w.empty() && w[0] == key) {
      if (at) *at = i;
      return w;
    }
  }
  return {};
}

constexpr double T975_5 = 2.570581835636314;   // t(0.975; 5)
constexpr double T950_5 = 2.015048372669157;   // t(0.95; 5)

TEST(Estimates, OneWayWithCovariateAgreesWithLeastSquares) {
  const Result r = koratest::run(commands(
      "MANOVA Y BY G(1,3) WITH X /PRINT=PARAMETERS(ESTIM EFSIZE NEGSUM) /POWER /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Estimates for Y adjusted for 1 covariate")) << r.out;
  EXPECT_TRUE(r.has(" --- Individual univariate 0.9500 confidence intervals"));
  EXPECT_TRUE(r.has(" --- two-tailed observed power taken at 0.0500 level"));
  EXPECT_TRUE(r.has("  Parameter       Coeff.    Std. Err.      t-Value       Sig. t   Lower -95%"
                    "    CL- Upper      ETA Sq.     Noncent.        Power"))
      << r.out;
  const Fit f = fit(false);
  ASSERT_EQ(f.df, 5.0);
  for (int c : {2, 3}) {
    const auto w = row(r, "Estimates for Y", std::to_string(c));
    ASSERT_EQ(w.size(), 10u) << r.out;
    const double b = f.b[c - 1], se = f.se[c - 1], t = b / se;
    EXPECT_TRUE(agrees(w[1], b));
    EXPECT_TRUE(agrees(w[2], se));
    EXPECT_TRUE(agrees(w[3], t));
    EXPECT_TRUE(agrees(w[5], b - T975_5 * se));
    EXPECT_TRUE(agrees(w[6], b + T975_5 * se));
    EXPECT_TRUE(agrees(w[7], t * t / (5.0 + t * t)));
    EXPECT_TRUE(agrees(w[8], t * t));
  }
  // The third group's deviation is minus the sum of the other two.
  const auto neg = row(r, "Estimates for Y", "NEGSUM");
  ASSERT_EQ(neg.size(), 10u);
  EXPECT_TRUE(agrees(neg[1], -(f.b[1] + f.b[2])));
  EXPECT_EQ(neg[2], ".");

  // The covariate: B, Beta on the total standard deviations, its t and limits on 5 df.
  EXPECT_TRUE(r.has(" Regression analysis for WITHIN CELLS error term"));
  EXPECT_TRUE(r.has(" --- Individual Univariate 0.9500 confidence intervals"));
  EXPECT_TRUE(r.has(" Dependent variable .. Y"));
  const auto x = row(r, "Regression analysis for", "X");
  ASSERT_EQ(x.size(), 9u) << r.out;
  const double b = f.b[3], se = f.se[3];
  EXPECT_TRUE(agrees(x[1], b));
  EXPECT_TRUE(agrees(x[2], b * total_sd(&Case::x) / total_sd(&Case::y)));
  EXPECT_TRUE(agrees(x[3], se));
  EXPECT_TRUE(agrees(x[4], b / se));
  EXPECT_TRUE(agrees(x[6], b - T975_5 * se));
  EXPECT_TRUE(agrees(x[7], b + T975_5 * se));
  EXPECT_TRUE(agrees(x[8], (b / se) * (b / se)));
  // The covariate's t test is the REGRESSION F test: the same significance and power.
  const auto reg = row(r, "Tests of Significance", "REGRESSION");
  ASSERT_GE(reg.size(), 6u);
  EXPECT_EQ(std::strtod(x[5].c_str(), nullptr), std::strtod(reg[5].c_str(), nullptr));
  size_t at = 0;
  row(r, "COVARIATE           Power", "X", &at);
  ASSERT_GT(at, 0u) << r.out;
  const auto pw = words(r.lines[at]);
  const auto regpow = row(r, "Observed Power", "Regression");
  ASSERT_EQ(regpow.size(), 3u);
  EXPECT_NEAR(std::strtod(pw[1].c_str(), nullptr), std::strtod(regpow[2].c_str(), nullptr), 5e-4);
}

TEST(Estimates, JointScheffeIntervalsAtNinetyPercent) {
  const Result r = koratest::run(commands(
      "MANOVA Y BY G(1,3) WITH X /CINTERVAL=JOINT(.90) MULTIVARIATE(ROY) /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  // One dependent variable: Roy gives way to Scheffe, and the intervals are univariate.
  EXPECT_TRUE(r.has(" --- Joint univariate 0.9000 SCHEFFE confidence intervals")) << r.out;
  EXPECT_TRUE(r.has(" --- Joint Univariate 0.9000 SCHEFFE confidence intervals"));
  EXPECT_TRUE(r.has("Lower -90%"));
  EXPECT_FALSE(r.has("Noncent."));
  const Fit f = fit(false);
  // Two parameters of G: sqrt(2 F(0.90; 2, 5)), F(2, n) in closed form.
  const double mult = std::sqrt(2.0 * 2.5 * (std::pow(0.1, -2.0 / 5.0) - 1.0));
  for (int c : {2, 3}) {
    const auto w = row(r, "Estimates for Y", std::to_string(c));
    ASSERT_EQ(w.size(), 7u) << r.out;
    EXPECT_TRUE(agrees(w[5], f.b[c - 1] - mult * f.se[c - 1]));
    EXPECT_TRUE(agrees(w[6], f.b[c - 1] + mult * f.se[c - 1]));
  }
  // One covariate covered jointly: sqrt(F(0.90; 1, 5)) = t(0.95; 5).
  const auto x = row(r, "Regression analysis for", "X");
  ASSERT_EQ(x.size(), 8u) << r.out;
  EXPECT_TRUE(agrees(x[6], f.b[3] - T950_5 * f.se[3]));
  EXPECT_TRUE(agrees(x[7], f.b[3] + T950_5 * f.se[3]));
}

TEST(Estimates, TwoDependentVariablesEachGetTheirTables) {
  const Result r = koratest::run(commands(
      "MANOVA Y Y2 BY G(1,3) WITH X /PRINT=PARAMETERS(ESTIM) /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Estimates for Y adjusted for 1 covariate")) << r.out;
  EXPECT_TRUE(r.has(" Estimates for Y2 adjusted for 1 covariate"));
  EXPECT_EQ(r.count(" Regression analysis for WITHIN CELLS error term"), 1);
  for (bool second : {false, true}) {
    const Fit f = fit(second);
    const std::string name = second ? "Y2" : "Y";
    const auto est = row(r, " Estimates for " + name + " adjusted", "3");
    ASSERT_EQ(est.size(), 7u) << r.out;
    EXPECT_TRUE(agrees(est[1], f.b[2]));
    EXPECT_TRUE(agrees(est[2], f.se[2]));
    EXPECT_TRUE(agrees(est[5], f.b[2] - T975_5 * f.se[2]));
    const auto x = row(r, " Dependent variable .. " + name, "X");
    ASSERT_EQ(x.size(), 8u) << r.out;
    EXPECT_TRUE(agrees(x[1], f.b[3]));
    EXPECT_TRUE(agrees(x[3], f.se[3]));
    EXPECT_TRUE(agrees(x[7], f.b[3] + T975_5 * f.se[3]));
  }
}

TEST(Estimates, NothingWithoutCovariatesOrRequest) {
  const Result r = koratest::run(commands("MANOVA Y BY G(1,3) /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Regression analysis for"));
  EXPECT_FALSE(r.has("Estimates for"));
}

TEST(Estimates, BriefOutputPutsTheCovariateTableAfterTheEffects) {
  const Result r = koratest::run(commands(
      "MANOVA Y Y2 BY G(1,3) WITH X /PRINT=SIGNIF(BRIEF) /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(" Regression analysis for WITHIN CELLS error term"), 1) << r.out;
  size_t effect = 0, table = 0;
  row(r, "Source of Variation", "G", &effect);
  row(r, "Regression analysis for", "X", &table);
  EXPECT_GT(effect, 0u);
  EXPECT_GT(table, effect);
}

TEST(Estimates, EffectSizeAndPowerColumnsOfTheCovariateTable) {
  const Result r = koratest::run(commands(
      "MANOVA Y BY G(1,3) WITH X /PRINT=SIGNIF(EFSIZE) /POWER=T(.10) F(.05) /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" --- two-tailed observed power taken at 0.0500 level")) << r.out;
  size_t at = 0;
  row(r, "Regression analysis for", "X", &at);
  ASSERT_GT(at, 0u) << r.out;
  // Ten columns over two blocks: eta squared in the eighth, then noncentrality and power.
  const auto first = words(r.lines[at]);
  ASSERT_EQ(first.size(), 9u) << r.out;
  const Fit f = fit(false);
  const double t = f.b[3] / f.se[3];
  EXPECT_TRUE(agrees(first[8], t * t / (5.0 + t * t)));
  size_t next = 0;
  row(r, "COVARIATE        Noncent.", "X", &next);
  ASSERT_GT(next, at);
  const auto second = words(r.lines[next]);
  ASSERT_EQ(second.size(), 3u) << r.out;
  EXPECT_TRUE(agrees(second[1], t * t));
  EXPECT_TRUE(r.has("  Noncent.          Power")) << r.out;
}

// RESIDUAL error term of a main-effects design with one case per cell: 9 cells less 5 design
// columns less the covariate leave 3 degrees of freedom for the interval multiplier.
TEST(Estimates, ResidualErrorTermLeavesOutTheCovariate) {
  const Result r = koratest::run(
      "DATA LIST FREE / A B Y X.\nBEGIN DATA\n1 1 3 1\n1 2 5 2\n1 3 4 4\n2 1 7 3\n2 2 8 5\n"
      "2 3 10 6\n3 1 6 2\n3 2 5 1\n3 3 9 5\nEND DATA\n"
      "MANOVA Y BY A(1,3) B(1,3) WITH X /ERROR=RESIDUAL /PRINT=PARAMETERS(ESTIM) /DESIGN=A B.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  constexpr double T975_3 = 3.182446305284263;
  for (const char* key : {"2", "5"}) {
    const auto w = row(r, "Estimates for Y", key);
    ASSERT_EQ(w.size(), 7u) << r.out;
    const double coef = std::strtod(w[1].c_str(), nullptr), se = std::strtod(w[2].c_str(), nullptr);
    EXPECT_NEAR((std::strtod(w[6].c_str(), nullptr) - coef) / se, T975_3, 2e-4) << r.out;
  }
  const auto x = row(r, "Regression analysis for RESIDUAL", "X");
  ASSERT_EQ(x.size(), 8u) << r.out;
  const double b = std::strtod(x[1].c_str(), nullptr), se = std::strtod(x[3].c_str(), nullptr);
  EXPECT_NEAR((std::strtod(x[7].c_str(), nullptr) - b) / se, T975_3, 2e-4);
}

// One dependent variable with effects tested against two error terms: a block per term, each
// on its own degrees of freedom (WITHIN CELLS 12 - 6 - 1 = 5, RESIDUAL 6 - 4 - 1 = 1).
TEST(Estimates, OneBlockPerErrorTermOfAUnivariateAnalysis) {
  const Result r = koratest::run(
      "DATA LIST FREE / A B Y X.\nBEGIN DATA\n1 1 3 1\n1 1 4 2\n1 2 5 2\n1 2 7 4\n2 1 7 3\n"
      "2 1 6 3\n2 2 8 5\n2 2 11 6\n3 1 6 2\n3 1 5 3\n3 2 5 1\n3 2 9 5\nEND DATA\n"
      "MANOVA Y BY A(1,3) B(1,2) WITH X /PRINT=PARAMETERS(ESTIM)\n"
      " /DESIGN=A VS WITHIN B VS RESIDUAL.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(" Regression analysis for WITHIN CELLS error term"), 1) << r.out;
  EXPECT_EQ(r.count(" Regression analysis for RESIDUAL error term"), 1);
  const auto within = row(r, "Regression analysis for WITHIN CELLS", "X");
  const auto residual = row(r, "Regression analysis for RESIDUAL", "X");
  ASSERT_EQ(within.size(), 8u) << r.out;
  ASSERT_EQ(residual.size(), 8u) << r.out;
  const auto multiplier = [](const std::vector<std::string>& w) {
    return (std::strtod(w[7].c_str(), nullptr) - std::strtod(w[1].c_str(), nullptr)) /
           std::strtod(w[3].c_str(), nullptr);
  };
  EXPECT_NEAR(multiplier(within), T975_5, 2e-4);
  EXPECT_NEAR(multiplier(residual), 12.706204736174707, 2e-3);   // t(0.975; 1)
  // The within-cells coefficient: pooled within-cell cross products of Y and X over those of X.
  EXPECT_TRUE(agrees(within[1], 1.0));
  // The effect tested against RESIDUAL takes its interval on 1 degree of freedom as well.
  const auto b = row(r, "Estimates for Y", "4");
  ASSERT_EQ(b.size(), 7u) << r.out;
  EXPECT_NEAR((std::strtod(b[6].c_str(), nullptr) - std::strtod(b[1].c_str(), nullptr)) /
                  std::strtod(b[2].c_str(), nullptr),
              12.706204736174707, 2e-3);
}

// A within-subjects design with averaged tests: the estimates of the TIME analysis (two
// transformed variables, 6 error degrees of freedom) take joint multivariate intervals over
// those two variables: for one parameter Pillai's multiplier is the T-squared one,
// sqrt(2 * 6 / 5 * F(0.95; 2, 5)).
TEST(Estimates, MultivariateIntervalsAfterTheAveragedTests) {
  const Result r = koratest::run(
      "DATA LIST FREE / G T1 T2 T3.\nBEGIN DATA\n1 3 5 6\n1 4 6 8\n1 2 5 7\n1 5 7 9\n2 6 7 7\n"
      "2 5 8 9\n2 7 9 12\n2 6 6 8\nEND DATA\n"
      "MANOVA T1 T2 T3 BY G(1,2) /WSFACTORS=TIME(3) /PRINT=PARAMETERS(ESTIM) SIGNIF(AVERF)\n"
      " /CINTERVAL=JOINT(.95) MULTIVARIATE(PILLAI) /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" --- Joint multivariate 0.9500 PILLAI confidence intervals")) << r.out;
  const double mult = std::sqrt(2.0 * 6.0 / 5.0 * 2.5 * (std::pow(0.05, -2.0 / 5.0) - 1.0));
  for (const char* key : {"1", "2"}) {
    const auto w = row(r, " Estimates for T2", key);
    ASSERT_EQ(w.size(), 7u) << r.out;
    const double coef = std::strtod(w[1].c_str(), nullptr), se = std::strtod(w[2].c_str(), nullptr);
    EXPECT_NEAR((std::strtod(w[6].c_str(), nullptr) - coef) / se, mult, 2e-4) << r.out;
  }
  // The between-subjects estimates show G, never the constant of a within-subjects design.
  size_t at = 0;
  row(r, " Estimates for T1", "G", &at);
  ASSERT_GT(at, 0u) << r.out;
  for (size_t i = at; i < r.lines.size() && r.lines[i].find("- - -") == std::string::npos; ++i)
    EXPECT_EQ(r.lines[i].find("CONSTANT"), std::string::npos) << r.lines[i];
}

// Two dependent variables, three unequal groups and a covariate: 20 error degrees of freedom
// for the two parameters of G, where the multivariate multipliers part ways.
const char* kTwoVariables =
    "DATA LIST FREE / G Y Y2 X.\nBEGIN DATA\n"
    "1 4.7 3.1 5.0  1 4.6 5.9 5.6  1 1.7 2.9 4.5  1 3.1 1.2 3.2  1 4.0 3.2 4.1  1 3.6 3.2 3.0\n"
    "1 3.0 2.8 5.1  2 6.9 4.4 7.7  2 4.5 1.3 4.0  2 4.6 2.0 3.8  2 7.6 5.0 6.0  2 5.5 1.7 5.7\n"
    "2 6.1 2.7 5.2  2 5.9 1.3 3.1  2 5.4 2.2 4.9  3 4.6 2.5 6.4  3 2.8 0.9 2.3  3 3.6 2.3 4.1\n"
    "3 0.9 1.1 1.2  3 2.8 2.7 2.4  3 3.5 0.2 1.3  3 2.2 1.1 4.5  3 3.6 2.6 2.5  3 4.4 1.3 5.5\n"
    "END DATA\n";

// (upper limit - coefficient) / standard error of a row, and the same from the lower limit.
std::pair<double, double> multipliers(const std::vector<std::string>& w, size_t coef, size_t se,
                                      size_t lower) {
  const double b = std::strtod(w[coef].c_str(), nullptr), e = std::strtod(w[se].c_str(), nullptr);
  return {(std::strtod(w[lower + 1].c_str(), nullptr) - b) / e,
          (b - std::strtod(w[lower].c_str(), nullptr)) / e};
}

// Joint multivariate intervals over the two parameters of G, for both variables, and over the
// one covariate. Values from scipy:
// - WILKS: Rao's F with t = 2, F(0.95; 4, 38) gives the critical lambda L, multiplier
//   sqrt(20 (1 - L) / L) = 3.54222;
// - PILLAI: the critical trace V from F(0.95; 4, 40), V = 2x / (1 + x) with x = F 4 / 40, is a
//   bound on the largest root: sqrt(20 V / (1 - V)) = 3.75469;
// - one covariate: every method is Hotelling's T-squared, sqrt(2 20 / 19 F(0.95; 2, 19)) =
//   2.72296.
TEST(Estimates, JointMultivariateMultipliers) {
  struct Case { const char* method; double estimates; };
  for (const Case& c : {Case{"WILKS", 3.54222}, Case{"PILLAI", 3.75469}}) {
    SCOPED_TRACE(c.method);
    const Result r = koratest::run(std::string(kTwoVariables) +
                                   "MANOVA Y Y2 BY G(1,3) WITH X /PRINT=PARAMETERS(ESTIM)"
                                   " /CINTERVAL=JOINT(.95) MULTIVARIATE(" + c.method +
                                   ") /DESIGN.\n");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* variable : {" Estimates for Y ", " Estimates for Y2 "})
      for (const char* key : {"2", "3"}) {
        const auto w = row(r, variable, key);
        ASSERT_EQ(w.size(), 7u) << variable << key << "\n" << r.out;
        const auto [up, down] = multipliers(w, 1, 2, 5);
        EXPECT_NEAR(up, c.estimates, 5e-4) << variable << key;
        EXPECT_NEAR(down, c.estimates, 5e-4) << variable << key;
      }
    for (const char* variable : {"Dependent variable .. Y", "Dependent variable .. Y2"}) {
      const auto w = row(r, variable, "X");
      ASSERT_EQ(w.size(), 8u) << variable << "\n" << r.out;
      const auto [up, down] = multipliers(w, 1, 3, 6);
      EXPECT_NEAR(up, 2.72296, 5e-4) << variable;
      EXPECT_NEAR(down, 2.72296, 5e-4) << variable;
    }
  }
}

// Roy's exact multiplier lies between the univariate joint Scheffe one of a single variable,
// sqrt(2 F(0.95; 2, 20)) = 2.64304, and Pillai's bound; every one covers its level, so none may
// fall below Scheffe's.
TEST(Estimates, PillaiBoundIsWiderThanRoy) {
  auto multiplier = [](const char* method) {
    const Result r = koratest::run(std::string(kTwoVariables) +
                                   "MANOVA Y Y2 BY G(1,3) WITH X /PRINT=PARAMETERS(ESTIM)"
                                   " /CINTERVAL=JOINT(.95) MULTIVARIATE(" + method +
                                   ") /DESIGN.\n");
    const auto w = row(r, " Estimates for Y ", "2");
    EXPECT_EQ(w.size(), 7u) << r.out;
    return w.size() == 7u ? multipliers(w, 1, 2, 5).first : 0.0;
  };
  const double roy = multiplier("ROY"), pillai = multiplier("PILLAI");
  EXPECT_GT(roy, 2.64304);
  EXPECT_GT(pillai, roy);
}

// Five error degrees of freedom: the critical trace from F(0.95; 4, 10) is 1.164, past 1, so
// Pillai's bound is infinite: no limits, and a note says why.
TEST(Estimates, PillaiBoundPastOneGivesNoLimits) {
  const Result r = koratest::run(commands(
      "MANOVA Y Y2 BY G(1,3) WITH X /PRINT=PARAMETERS(ESTIM)"
      " /CINTERVAL=JOINT(.95) MULTIVARIATE(PILLAI) /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("Note 12226:")) << r.out;
  for (const char* key : {"2", "3"}) {
    const auto w = row(r, " Estimates for Y ", key);
    ASSERT_EQ(w.size(), 7u) << r.out;
    EXPECT_EQ(w[5], ".");
    EXPECT_EQ(w[6], ".");
  }
}

// A level below ten percent keeps two digits in the label.
TEST(Estimates, LowLevelKeepsTwoDigitsInTheLabel) {
  const Result r = koratest::run(commands(
      "MANOVA Y BY G(1,3) WITH X /CINTERVAL=INDIVIDUAL(.05) /PRINT=PARAMETERS(ESTIM) /DESIGN."));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" --- Individual univariate 0.0500 confidence intervals")) << r.out;
  EXPECT_EQ(r.count("Lower -05%"), 2);
}

}  // namespace
