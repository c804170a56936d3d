// MANOVA's multivariate tests through kora, every printed digit against values worked out here
// from the data: a one-way example with three groups (Wilks' lambda 239/6215), two groups
// (all criteria Hotelling's T-squared with one exact F), a covariate (determinants of the
// adjusted SSCP matrices), the single-df split of an effect, the brief form, and power.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

// The numbers of the first line that starts with `label` after a line holding `heading`.
std::vector<double> row(const Result& r, const std::string& heading, const std::string& label) {
  bool seen = false;
  for (const std::string& l : r.lines) {
    if (!seen) {
      seen = l.find(heading) != std::string::npos;
      continue;
    }
    if (l.rfind(label, 0) != 0) continue;
    std::istringstream in(l.substr(label.size()));
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
  }
  return {};
}

// Each printed value agrees with the expected one to the last digit printed.
void expect_row(const std::vector<double>& got, const std::vector<double>& want,
                const std::vector<int>& decimals, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 0.5 * std::pow(10.0, -decimals[i]) + 1e-12) << what << " " << i;
}

// P(F > f) for an even numerator df.
double ftail_even(double f, int d1, double d2) {
  const double x = d2 / (d2 + d1 * f);
  double term = 1.0, sum = 1.0;
  for (int k = 1; k < d1 / 2; ++k) {
    term *= (d2 / 2 + k - 1) / k * (1.0 - x);
    sum += term;
  }
  return std::pow(x, d2 / 2) * sum;
}

// P(|T| > t) on nu df by the classical finite series in theta = atan(t / sqrt(nu)); the tail of
// F on (1, nu) at f is this at t = sqrt(f).
double ttail2(double tv, int nu) {
  const double th = std::atan(tv / std::sqrt(nu)), c = std::cos(th), s = std::sin(th);
  double a;
  if (nu % 2 == 1) {
    double term = c, sum = nu > 1 ? c : 0.0;
    for (int k = 3; k <= nu - 2; k += 2) {
      term *= (k - 1.0) / k * c * c;
      sum += term;
    }
    a = 2 / M_PI * (th + s * sum);
  } else {
    double term = 1.0, sum = 1.0;
    for (int k = 2; k <= nu - 2; k += 2) {
      term *= (k - 1.0) / k * c * c;
      sum += term;
    }
    a = s * sum;
  }
  return 1.0 - a;
}
double ftail_1(double f, int nu) { return ttail2(std::sqrt(f), nu); }

// Power at 5 % of the F test on (2, d2), d2 even: a Poisson mixture of binomial tails.
double power_2(double ncp, int d2) {
  const double crit = d2 / 2.0 * (std::pow(0.05, -2.0 / d2) - 1.0);
  const double x = 2 * crit / (2 * crit + d2);
  double power = 0.0;
  for (int j = 0; j < 400; ++j) {
    const double pois = std::exp(-ncp / 2 + j * std::log(ncp / 2) - std::lgamma(j + 1.0));
    double below = 0.0;   // I_x(1 + j, d2 / 2)
    const int n = j + d2 / 2;
    for (int k = 1 + j; k <= n; ++k)
      below += std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                        k * std::log(x) + (n - k) * std::log1p(-x));
    power += pois * (1.0 - below);
  }
  return power;
}

// Sums of squares and cross products about the means of the cases in `rows` (one vector each).
using Rows = std::vector<std::vector<double>>;
std::vector<double> sscp(const Rows& rows) {
  const size_t n = rows.size(), k = rows[0].size();
  std::vector<double> mean(k, 0.0), s(k * k, 0.0);
  for (const auto& r : rows)
    for (size_t i = 0; i < k; ++i) mean[i] += r[i] / n;
  for (const auto& r : rows)
    for (size_t i = 0; i < k; ++i)
      for (size_t j = 0; j < k; ++j) s[i + j * k] += (r[i] - mean[i]) * (r[j] - mean[j]);
  return s;
}
std::vector<double> add(std::vector<double> a, const std::vector<double>& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}

void expect_clean(const Result& r) {
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has(" 10: ")) << r.out;
  EXPECT_FALSE(r.has("**ERROR**")) << r.out;
  EXPECT_FALSE(std::regex_search(r.out, std::regex("(Error|Warning) [0-9]+:"))) << r.out;
}

const char* kThreeGroups =
    "DATA LIST FREE / G Y1 Y2 X.\n"
    "BEGIN DATA\n"
    "1 9 3 1  1 6 2 2  1 9 7 3  2 0 4 1  2 2 0 2  3 3 8 3  3 1 9 1  3 2 7 2\n"
    "END DATA.\n";

const std::vector<int> kCriteria = {5, 5, 2, 2, 3};

TEST(MultivariateTests, ThreeGroupsGiveTheWorkedCriteria) {
  const Result r = run(std::string(kThreeGroups) +
                       "MANOVA Y1 Y2 BY G(1,3) /PRINT=SIGNIF(MULTIV UNIV EIGEN DIMENR STEPDOWN)"
                       " /DESIGN.\n");
  expect_clean(r);
  // Between groups B = [78 -12; -12 48], within W = [10 1; 1 24] on 5 df.
  const double wilks = 239.0 / 6215, pillai = 9576.0 / 6215, hotelling = 2376.0 / 239;
  const double product = 3600.0 / 239;
  const double l1 = (hotelling + std::sqrt(hotelling * hotelling - 4 * product)) / 2;
  const double l2 = product / l1;
  const double fp = 10 * pillai / ((2 - pillai) * 4), fh = 6 * hotelling / 8;
  const double fw = (1 - std::sqrt(wilks)) / std::sqrt(wilks) * 2;
  const std::string title = "Multivariate Tests of Significance (S = 2, M = -1/2, N = 1 )";
  ASSERT_TRUE(r.has(title)) << r.out;
  expect_row(row(r, title, " Pillais"), {pillai, fp, 4, 10, ftail_even(fp, 4, 10)}, kCriteria, "P");
  expect_row(row(r, title, " Hotellings"), {hotelling, fh, 4, 6, ftail_even(fh, 4, 6)}, kCriteria,
             "H");
  expect_row(row(r, title, " Wilks"), {wilks, fw, 4, 8, ftail_even(fw, 4, 8)}, kCriteria, "W");
  expect_row(row(r, title, " Roys"), {l1 / (1 + l1)}, {5}, "R");
  EXPECT_TRUE(r.has(" Note.. F statistic for WILKS' Lambda is exact.")) << r.out;

  expect_row(row(r, "Eigenvalues and Canonical Correlations", "        1"),
             {l1, 100 * l1 / hotelling, 100 * l1 / hotelling, std::sqrt(l1 / (1 + l1))},
             {5, 5, 5, 5}, "eigen");
  expect_row(row(r, "Dimension Reduction Analysis", " 2 TO 2"),
             {1 / (1 + l2), 5 * l2, 1, 5, ftail_1(5 * l2, 5)}, kCriteria, "dimension");
  expect_row(row(r, "Univariate F-tests with (2,5) D. F.", " Y1"),
             {78, 10, 39, 2, 19.5, std::pow(5.0 / (5 + 39), 2.5)}, {5, 5, 5, 5, 5, 3}, "Y1");
  // Stepdown: Y2 after Y1, error SS 24 - 1/10 on 4 df, H + E pivot 72 - 121/88.
  const double u2 = 23.9, w2 = 72 - 121.0 / 88, f2 = ((w2 - u2) / 2) / (u2 / 4);
  expect_row(row(r, "Roy-Bargman Stepdown F - tests", " Y2"),
             {(w2 - u2) / 2, u2 / 4, f2, 2, 4, std::pow(4.0 / (4 + 2 * f2), 2.0)},
             {5, 5, 5, 0, 0, 3}, "stepdown");
  EXPECT_FALSE(r.has("Regression")) << r.out;   // no covariates, no regression block
}

TEST(MultivariateTests, AveragedTestPoolsTheVariables) {
  const Result r = run(std::string(kThreeGroups) +
                       "MANOVA Y1 Y2 BY G(1,3) /PRINT=SIGNIF(AVERF) /DESIGN.\n");
  expect_clean(r);
  // Hypothesis SS 78 + 48 on 2 * 2 df, error SS 10 + 24 on 2 * 5 df.
  const std::string title = "Averaged F-test with (4,10) D. F.";
  ASSERT_TRUE(r.has(title)) << r.out;
  const double f = (126.0 / 4) / (34.0 / 10);
  expect_row(row(r, title, " 1 to 2"), {126, 34, 31.5, 3.4, f, ftail_even(f, 4, 10)},
             {5, 5, 5, 5, 5, 3}, "averaged");
}

TEST(MultivariateTests, TwoGroupsReduceToHotellingsTSquared) {
  const Result r = run(
      "DATA LIST FREE / G Y1 Y2.\nBEGIN DATA\n"
      "1 2 3  1 4 5  1 6 4  2 5 7  2 7 8  2 8 6  2 6 9\nEND DATA.\n"
      "MANOVA Y1 Y2 BY G(1,2) /PRINT=SIGNIF(MULTIV EFSIZE) /POWER=F(.05) EXACT /DESIGN.\n");
  expect_clean(r);
  const Rows g1 = {{2, 3}, {4, 5}, {6, 4}}, g2 = {{5, 7}, {7, 8}, {8, 6}, {6, 9}};
  const std::vector<double> w = add(sscp(g1), sscp(g2));
  const double d1 = (2 + 4 + 6) / 3.0 - (5 + 7 + 8 + 6) / 4.0;
  const double d2 = (3 + 5 + 4) / 3.0 - (7 + 8 + 6 + 9) / 4.0;
  const double det = w[0] * w[3] - w[1] * w[2];
  const double quad = (w[3] * d1 * d1 - 2 * w[1] * d1 * d2 + w[0] * d2 * d2) / det;   // d'W^-1 d
  const double lambda = 3.0 * 4 / 7 * quad;   // T-squared / (n - 2)
  const double tsq = lambda * 5, f = tsq * (7 - 2 - 1) / (2.0 * 5);
  const double sig = ftail_even(f, 2, 4);
  const std::string title = "Multivariate Tests of Significance (S = 1, M = 0, N = 1 )";
  ASSERT_TRUE(r.has(title)) << r.out;
  ASSERT_TRUE(r.has("   Exact F")) << r.out;
  expect_row(row(r, title, " Pillais"), {lambda / (1 + lambda), f, 2, 4, sig}, kCriteria, "P");
  expect_row(row(r, title, " Hotellings"), {lambda, f, 2, 4, sig}, kCriteria, "H");
  expect_row(row(r, title, " Wilks"), {1 / (1 + lambda), f, 2, 4, sig}, kCriteria, "W");
  EXPECT_TRUE(r.has(" Note.. F statistics are exact.")) << r.out;
  // One row for all criteria: effect size V, noncentrality T (n - p - 1), exact power.
  const std::string power = "Multivariate Effect Size and Observed Power at";
  ASSERT_TRUE(r.has(power)) << r.out;
  expect_row(row(r, power, "  (All)"),
             {lambda / (1 + lambda), lambda * 4, power_2(lambda * 4, 4)}, {5, 5, 2}, "power");
}

TEST(MultivariateTests, ACovariateIsTestedAndAdjustsTheEffect) {
  const Result r = run(std::string(kThreeGroups) + "MANOVA Y1 Y2 BY G(1,3) WITH X /DESIGN.\n");
  expect_clean(r);
  const Rows g1 = {{9, 3, 1}, {6, 2, 2}, {9, 7, 3}}, g2 = {{0, 4, 1}, {2, 0, 2}},
             g3 = {{3, 8, 3}, {1, 9, 1}, {2, 7, 2}};
  Rows all = g1;
  all.insert(all.end(), g2.begin(), g2.end());
  all.insert(all.end(), g3.begin(), g3.end());
  const std::vector<double> e = add(add(sscp(g1), sscp(g2)), sscp(g3)), t = sscp(all);
  // The dependent block of a 3 x 3 SSCP adjusted for the covariate (third variable).
  auto adjusted = [](const std::vector<double>& s, int i, int j) {
    return s[i + 3 * j] - s[i + 6] * s[j + 6] / s[8];
  };
  auto det2 = [&](const std::vector<double>& s) {
    return adjusted(s, 0, 0) * adjusted(s, 1, 1) - adjusted(s, 0, 1) * adjusted(s, 1, 0);
  };
  const double eyy = e[0] * e[4] - e[1] * e[3];
  // Regression on X: one root, exact F on (2, dfe - p + 1) = (2, 3), dfe = 8 - 3 - 1.
  const double wreg = det2(e) / eyy, freg = (1 - wreg) / wreg * 3 / 2;
  const std::string reg = "EFFECT .. WITHIN CELLS Regression";
  ASSERT_TRUE(r.has(reg)) << r.out;
  expect_row(row(r, reg, " Wilks"), {wreg, freg, 2, 3, std::pow(3 / (3 + 2 * freg), 1.5)},
             kCriteria, "regression");
  // Univariate regression of Y1 on X within cells: (Sxy^2 / Sxx) / (adjusted SS / 4).
  const double h1 = e[6] * e[6] / e[8], a1 = adjusted(e, 0, 0);
  expect_row(row(r, "Univariate F-tests with (1,4) D. F.", " Y1"),
             {h1, a1, h1, a1 / 4, h1 / (a1 / 4), ftail_1(h1 / (a1 / 4), 4)}, {5, 5, 5, 5, 5, 3},
             "Y1 regression");
  // The effect G: Wilks = |E adjusted| / |T adjusted|, t = 2, F on (4, 6).
  const double wg = det2(e) / det2(t), fg = (1 - std::sqrt(wg)) / std::sqrt(wg) * 6 / 4;
  expect_row(row(r, "EFFECT .. G", " Wilks"), {wg, fg, 4, 6, ftail_even(fg, 4, 6)}, kCriteria, "G");
  const double hg = adjusted(t, 0, 0) - adjusted(e, 0, 0);
  expect_row(row(r, "Univariate F-tests with (2,4) D. F.", " Y1"),
             {hg, a1, hg / 2, a1 / 4, (hg / 2) / (a1 / 4), ftail_even((hg / 2) / (a1 / 4), 2, 4)},
             {5, 5, 5, 5, 5, 3}, "Y1 effect");
  // The regression block comes before the effect.
  EXPECT_LT(r.out.find(reg), r.out.find("EFFECT .. G\n")) << r.out;
}

TEST(MultivariateTests, BriefFormGivesOneLinePerSourceUnderItsHeading) {
  const Result r = run(std::string(kThreeGroups) +
                       "MANOVA Y1 Y2 BY G(1,3) WITH X /PRINT=SIGNIF(BRIEF) /DESIGN.\n");
  expect_clean(r);
  const Result full = run(std::string(kThreeGroups) + "MANOVA Y1 Y2 BY G(1,3) WITH X /DESIGN.\n");
  const std::string head = " Source of Variation                         Wilks Lambda       Mult. F";
  ASSERT_TRUE(r.has(head)) << r.out;
  EXPECT_TRUE(r.has(" Tests using UNIQUE sums of squares and WITHIN CELLS error term")) << r.out;
  EXPECT_FALSE(r.has("Multivariate Tests of Significance (S =")) << r.out;
  // The same Wilks line as the full form, in the brief columns.
  const std::vector<double> g = row(r, "Source of Variation", " G  ");
  expect_row(g, row(full, "EFFECT .. G", " Wilks"), kCriteria, "brief G");
  expect_row(row(r, "Source of Variation", " WITHIN CELLS Regression"),
             row(full, "EFFECT .. WITHIN CELLS Regression", " Wilks"), kCriteria, "brief reg");
}

TEST(MultivariateTests, NoRootSignificantAtTheDiscrimAlphaGivesTheNote) {
  // The regression on X has one root at significance .709, above the default alpha .25; the
  // first root of G is significant at .023.
  const Result r =
      run(std::string(kThreeGroups) + "MANOVA Y1 Y2 BY G(1,3) WITH X /DISCRIM=RAW /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Note 12188:"), 1) << r.out;
  EXPECT_LT(r.out.find("Note 12188:"), r.out.find("EFFECT .. G\n")) << r.out;
}

TEST(MultivariateTests, SingleDfParametersSplitTheEffect) {
  const Result r = run(std::string(kThreeGroups) +
                       "MANOVA Y1 Y2 BY G(1,3) /PRINT=SIGNIF(MULTIV UNIV SINGLEDF) /DESIGN.\n");
  expect_clean(r);
  const std::string first = "EFFECT .. 1ST Parameter of G", second = "EFFECT .. 2ND Parameter of G";
  ASSERT_TRUE(r.has(first)) << r.out;
  ASSERT_TRUE(r.has(second)) << r.out;
  EXPECT_LT(r.out.find(first), r.out.find(second));
  // Each parameter has one root: exact F; the two hypothesis SS of a variable add up to the
  // effect's (orthogonal estimates), 78 for Y1 and 48 for Y2.
  const std::vector<double> a = row(r, first, " Y1"), b = row(r, second, " Y1");
  const std::vector<double> c = row(r, first, " Y2"), d = row(r, second, " Y2");
  ASSERT_FALSE(a.empty() || b.empty() || c.empty() || d.empty()) << r.out;
  EXPECT_NEAR(a[0] + b[0], 78.0, 2e-5);
  EXPECT_NEAR(c[0] + d[0], 48.0, 2e-5);
  EXPECT_NEAR(a[1], 10.0, 1e-9);   // the error SS stays the within-cells SS
  EXPECT_GE(r.count("   Exact F"), 2) << r.out;
}

TEST(MultivariateTests, EffectsComeLastToFirstAndBrieflyFirstToLast) {
  const std::string data =
      "DATA LIST FREE / A B Y1 Y2.\nBEGIN DATA\n"
      "1 1 3 5  1 1 4 4  1 2 6 7  1 2 5 9  2 1 7 3  2 1 8 4  2 2 2 8  2 2 3 6\nEND DATA.\n";
  const Result full = run(data + "MANOVA Y1 Y2 BY A(1,2) B(1,2) /DESIGN.\n");
  expect_clean(full);
  const size_t ab = full.out.find("EFFECT .. A BY B"), b = full.out.find("EFFECT .. B\n"),
               a = full.out.find("EFFECT .. A\n");
  ASSERT_NE(ab, std::string::npos) << full.out;
  ASSERT_NE(b, std::string::npos) << full.out;
  ASSERT_NE(a, std::string::npos) << full.out;
  EXPECT_LT(ab, b);
  EXPECT_LT(b, a);
  const Result brief = run(data + "MANOVA Y1 Y2 BY A(1,2) B(1,2) /PRINT=SIGNIF(BRIEF) /DESIGN.\n");
  expect_clean(brief);
  const size_t ba = brief.out.find("\n A  "), bb = brief.out.find("\n B  "),
               bab = brief.out.find("\n A BY B  ");
  ASSERT_NE(bab, std::string::npos) << brief.out;
  EXPECT_LT(ba, bb);
  EXPECT_LT(bb, bab);
}

}  // namespace
