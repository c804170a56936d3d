// DISCRIM through kora, every printed digit against values worked out here from the data: two
// groups (the discriminant function is W^-1 d, its correlations with the dependents the
// univariate t values over Hotelling's T) and one covariate (the dependents' canonical variable
// predicts the covariate: corr(Y, Xhat) = r(Y, X) / R, the covariate's own coefficients
// sqrt(df) / sqrt(Sxx) and 1). The sign of a canonical variable is free, so values are compared
// up to one sign per function.
#include <gtest/gtest.h>
#include <cmath>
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

// One value of a one-column table, to the five decimals printed; `sign` carries the function's
// sign from the first value compared (0 while unknown).
void expect_value(const Result& r, const std::string& heading, const std::string& label,
                  double want, double& sign) {
  const std::vector<double> got = row(r, heading, label);
  ASSERT_EQ(got.size(), 1u) << heading << " " << label << "\n" << r.out;
  if (sign == 0.0) sign = (got[0] < 0) == (want < 0) ? 1.0 : -1.0;
  EXPECT_NEAR(got[0], sign * want, 0.5e-5 + 1e-12) << heading << " " << label;
}

// Only the note on the default error term.
void expect_clean(const Result& r) {
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{12126}) << r.out;
}

constexpr char kTwoGroups[] =
    "DATA LIST FREE / G Y1 Y2.\nBEGIN DATA\n"
    "1 2 3  1 4 5  1 6 4  2 5 7  2 7 8  2 8 6  2 6 9\nEND DATA.\n";

TEST(Discriminant, TwoGroupsGiveTheFunctionOfHotellingsT) {
  const Result r = run(std::string(kTwoGroups) + "MANOVA Y1 Y2 BY G(1,2) /DISCRIM=ALL /DESIGN.\n");
  expect_clean(r);
  // Within groups W = diag(13, 7) on 5 df; means (4, 4) and (6.5, 7.5).
  const double w[2] = {13.0, 7.0}, d[2] = {4.0 - 6.5, 4.0 - 7.5}, dfe = 5.0;
  const double T = std::sqrt(d[0] * d[0] / w[0] + d[1] * d[1] / w[1]);
  double sign = 0.0;
  for (int i = 0; i < 2; ++i) {
    const std::string y = " Y" + std::to_string(i + 1);
    const double raw = d[i] / w[i] / T * std::sqrt(dfe);   // a'(W / dfe)a = 1
    expect_value(r, "Raw discriminant function coefficients", y, raw, sign);
    expect_value(r, "Standardized discriminant function coefficients", y,
                 raw * std::sqrt(w[i] / dfe), sign);
    expect_value(r, "Correlations between DEPENDENT and canonical variables", y,
                 d[i] / std::sqrt(w[i]) / T, sign);
  }
  // The deviation parameter of group 1, (mean1 - mean2) / 2, on the raw function.
  const double est = (d[0] / 2 * d[0] / w[0] + d[1] / 2 * d[1] / w[1]) / T * std::sqrt(dfe);
  expect_value(r, "Estimates of effects for canonical variables", "        2", est, sign);
  EXPECT_TRUE(r.has("  Parameter                1")) << r.out;
  EXPECT_TRUE(r.has("           Canonical Variable")) << r.out;
  EXPECT_TRUE(r.has(" Variable                  1")) << r.out;
  EXPECT_TRUE(r.has("           Function No.")) << r.out;
}

TEST(Discriminant, EachKeywordPrintsOnlyItsTables) {
  struct Case {
    const char* keywords;
    bool raw, stan, est, cor;
  };
  const Case cases[] = {
      {"RAW", true, false, false, false},
      {"STAN", false, true, false, false},
      {"ESTIM", false, false, true, false},
      {"COR", false, false, false, true},
  };
  for (const Case& k : cases) {
    const Result r = run(std::string(kTwoGroups) + "MANOVA Y1 Y2 BY G(1,2) /DISCRIM=" +
                         k.keywords + " /DESIGN.\n");
    expect_clean(r);
    EXPECT_EQ(r.has("Raw discriminant function coefficients"), k.raw) << k.keywords;
    EXPECT_EQ(r.has("Standardized discriminant function coefficients"), k.stan) << k.keywords;
    EXPECT_EQ(r.has("Estimates of effects for canonical variables"), k.est) << k.keywords;
    EXPECT_EQ(r.has("Correlations between DEPENDENT and canonical variables"), k.cor)
        << k.keywords;
  }
  // Without the subcommand nothing of it prints.
  const Result none = run(std::string(kTwoGroups) + "MANOVA Y1 Y2 BY G(1,2) /DESIGN.\n");
  expect_clean(none);
  EXPECT_FALSE(none.has("canonical")) << none.out;
  EXPECT_FALSE(none.has("discriminant")) << none.out;
}

// Three groups, two functions shown: the rotation keeps each dependent's sum of squared
// correlations, and its transformation matrix is orthogonal.
TEST(Discriminant, RotatedCorrelationsKeepEachDependentsSumOfSquares) {
  const Result r = run(
      "DATA LIST FREE / G Y1 Y2.\nBEGIN DATA\n"
      "1 9 3  1 6 2  1 9 7  2 0 4  2 2 0  3 3 8  3 1 9  3 2 7\nEND DATA.\n"
      "MANOVA Y1 Y2 BY G(1,3) /DISCRIM=COR ROTATE(VARIMAX) ALPHA(.99) /DESIGN.\n");
  expect_clean(r);
  for (const char* y : {" Y1", " Y2"}) {
    const std::vector<double> before =
        row(r, "Correlations between DEPENDENT and canonical variables", y);
    const std::vector<double> after =
        row(r, "VARIMAX rotated correlations between canonical and DEPENDENT variables", y);
    ASSERT_EQ(before.size(), 2u) << r.out;
    ASSERT_EQ(after.size(), 2u) << r.out;
    EXPECT_NEAR(after[0] * after[0] + after[1] * after[1],
                before[0] * before[0] + before[1] * before[1], 4e-5)
        << y;
  }
  const std::vector<double> t1 = row(r, "Transformation Matrix", "        1"),
                            t2 = row(r, "Transformation Matrix", "        2");
  ASSERT_EQ(t1.size(), 2u) << r.out;
  ASSERT_EQ(t2.size(), 2u) << r.out;
  EXPECT_NEAR(t1[0] * t1[0] + t2[0] * t2[0], 1.0, 2e-5);
  EXPECT_NEAR(t1[0] * t1[1] + t2[0] * t2[1], 0.0, 2e-5);
  // NOROTATE: the correlations alone.
  const Result plain = run(
      "DATA LIST FREE / G Y1 Y2.\nBEGIN DATA\n"
      "1 9 3  1 6 2  1 9 7  2 0 4  2 2 0  3 3 8  3 1 9  3 2 7\nEND DATA.\n"
      "MANOVA Y1 Y2 BY G(1,3) /DISCRIM=COR ROTATE(NOROTATE) ALPHA(.99) /DESIGN.\n");
  expect_clean(plain);
  EXPECT_TRUE(plain.has("Correlations between DEPENDENT and canonical variables")) << plain.out;
  EXPECT_FALSE(plain.has("rotated")) << plain.out;
}

TEST(Discriminant, OneCovariateCanonicalAnalysis) {
  const Result r = run(
      "DATA LIST FREE / G Y1 Y2 X.\nBEGIN DATA\n"
      "1 2 3 1  1 4 5 3  1 6 4 2  1 3 3 2  2 5 7 4  2 7 8 2  2 8 6 5  2 6 9 1\nEND DATA.\n"
      "MANOVA Y1 Y2 BY G(1,2) WITH X /DISCRIM=ALL ALPHA(.99) /DESIGN.\n");
  expect_clean(r);
  // Within-cells SSCP of (Y1, Y2, X) on 6 df; the regression takes one: c = sqrt(5 + 1).
  const double s11 = 13.75, s12 = 0.75, s22 = 7.75, s1x = 4.0, s2x = -5.0, sxx = 12.0;
  const double det = s11 * s22 - s12 * s12;
  const double q = (s22 * s1x * s1x - 2 * s12 * s1x * s2x + s11 * s2x * s2x) / det;
  const double r2 = q / sxx, R = std::sqrt(r2), c = std::sqrt(6.0);
  EXPECT_NEAR(row(r, "EFFECT .. WITHIN CELLS Regression", " Pillais")[0], r2, 0.5e-5);

  double sign = 0.0;
  const double rho1 = s1x / std::sqrt(s11 * sxx) / R, rho2 = s2x / std::sqrt(s22 * sxx) / R;
  expect_value(r, "Correlations between DEPENDENT and canonical variables", " Y1", rho1, sign);
  expect_value(r, "Correlations between DEPENDENT and canonical variables", " Y2", rho2, sign);
  // The dependents' function is W^-1 s_yx scaled to variance 1 on c^2 df.
  const double v1 = (s22 * s1x - s12 * s2x) / det / std::sqrt(q),
               v2 = (s11 * s2x - s12 * s1x) / det / std::sqrt(q);
  expect_value(r, "Raw canonical coefficients for DEPENDENT variables", " Y1", v1 * c, sign);
  expect_value(r, "Raw canonical coefficients for DEPENDENT variables", " Y2", v2 * c, sign);
  expect_value(r, "Standardized canonical coefficients for DEPENDENT variables", " Y1",
               v1 * std::sqrt(s11), sign);
  expect_value(r, "Raw canonical coefficients for COVARIATES", " X", c / std::sqrt(sxx), sign);
  expect_value(r, "Standardized canonical coefficients for COVARIATES", " X", 1.0, sign);
  expect_value(r, "Correlations between COVARIATES and canonical variables", " X", 1.0, sign);

  const double dep = 100.0 * (rho1 * rho1 + rho2 * rho2) / 2;
  const std::vector<double> vdep =
      row(r, "Variance in dependent variables explained by canonical variables", "        1");
  const std::vector<double> vcov =
      row(r, "Variance in covariates explained by canonical variables", "        1");
  const std::vector<double> want_dep = {dep, dep, dep * r2, dep * r2},
                            want_cov = {100 * r2, 100 * r2, 100, 100};
  ASSERT_EQ(vdep.size(), 4u) << r.out;
  ASSERT_EQ(vcov.size(), 4u) << r.out;
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(vdep[k], want_dep[k], 0.5e-5) << k;
    EXPECT_NEAR(vcov[k], want_cov[k], 0.5e-5) << k;
  }
  EXPECT_TRUE(
      r.has(" CAN. VAR.       Pct Var DEP      Cum Pct DEP      Pct Var COV      Cum Pct COV"))
      << r.out;
}

// With three covariates and two canonical variables the rotation covers the covariates'
// correlations under their own names. Two factors turn by one angle: the varimax angle is found
// here by a search over the quarter turn, then the factors are signed and ordered as printed.
TEST(Discriminant, CanonicalRotationCoversTheCovariates) {
  const Result r = run(
      "DATA LIST FREE / G Y1 Y2 X1 X2 X3.\nBEGIN DATA\n"
      "1 2 3 1 4 2  1 4 5 3 3 5  1 6 4 2 6 1  1 3 3 2 2 2  1 5 6 4 5 3  1 7 5 3 7 6\n"
      "2 5 7 4 3 4  2 7 8 2 5 2  2 8 6 5 6 7  2 6 9 1 4 3  2 9 8 6 8 5  2 4 6 3 2 4\n"
      "END DATA.\n"
      "MANOVA Y1 Y2 BY G(1,2) WITH X1 X2 X3 /DISCRIM=COR ROTATE(VARIMAX) ALPHA(.99)"
      " /DESIGN.\n");
  expect_clean(r);
  const std::string plain = "Correlations between COVARIATES and canonical variables";
  const std::string rotated = "VARIMAX rotated correlations between canonical variables and COVARIATES";
  const char* names[3] = {" X1", " X2", " X3"};
  double L[3][2];
  for (int i = 0; i < 3; ++i) {
    const std::vector<double> v = row(r, plain, names[i]);
    ASSERT_EQ(v.size(), 2u) << r.out;
    L[i][0] = v[0];
    L[i][1] = v[1];
  }
  auto criterion = [&](double phi) {
    double c = 0;
    for (int j = 0; j < 2; ++j) {
      double q = 0, w = 0;
      for (int i = 0; i < 3; ++i) {
        const double x = j == 0 ? L[i][0] * std::cos(phi) + L[i][1] * std::sin(phi)
                                : L[i][1] * std::cos(phi) - L[i][0] * std::sin(phi);
        q += x * x;
        w += x * x * x * x;
      }
      c += 3 * w - q * q;
    }
    return c;
  };
  double best = 0;
  for (int k = 0; k < 200000; ++k) {
    const double phi = -M_PI / 4 + M_PI / 2 * k / 200000.0;
    if (criterion(phi) > criterion(best)) best = phi;
  }
  double R[3][2];
  for (int i = 0; i < 3; ++i) {
    R[i][0] = L[i][0] * std::cos(best) + L[i][1] * std::sin(best);
    R[i][1] = L[i][1] * std::cos(best) - L[i][0] * std::sin(best);
  }
  double sum[2] = {0, 0}, ss[2] = {0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) sum[j] += R[i][j];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      if (sum[j] < 0) R[i][j] = -R[i][j];
      ss[j] += R[i][j] * R[i][j];
    }
  const int first = ss[0] >= ss[1] ? 0 : 1;
  for (int i = 0; i < 3; ++i) {
    const std::vector<double> v = row(r, rotated, names[i]);
    ASSERT_EQ(v.size(), 2u) << r.out;
    EXPECT_NEAR(v[0], R[i][first], 1e-4) << names[i];
    EXPECT_NEAR(v[1], R[i][1 - first], 1e-4) << names[i];
  }
  EXPECT_FALSE(r.has("rotated correlations between canonical and DEPENDENT")) << r.out;
}

}  // namespace
