// Discriminant analysis of an effect and canonical analysis against the covariates, checked
// against closed forms: with two groups the discriminant function is E^-1 d and its
// correlations with the dependents are the univariate t values over Hotelling's T; with one
// covariate the canonical variable of the dependents is the prediction of the covariate, whose
// correlation with a dependent is r(Y, X) / R.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

constexpr real64 kMiss = -DBL_MAX;

std::vector<std::string> lines_of(const std::string& all) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\n', at);
    out.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Index of the first line containing `text` at or after `from`; -1 when none.
int find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

// The numbers of the first row starting with `label` after the line holding `title`.
std::vector<double> row(const std::vector<std::string>& lines, const std::string& title,
                        const std::string& label) {
  const int t = find(lines, title);
  if (t < 0) return {};
  for (int i = t + 1; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(label, 0) == 0) {
      std::vector<double> out;
      const char* s = lines[i].c_str() + label.size();
      char* end = nullptr;
      for (double x = std::strtod(s, &end); end != s; x = std::strtod(s, &end)) {
        out.push_back(x);
        s = end;
      }
      return out;
    }
  return {};
}

class Discrim : public ::testing::Test {
 public:
  std::vector<real64> work = std::vector<real64>(4000, 0.0);
  real64* Wr = work.data();
  int32* Wi = reinterpret_cast<int32*>(work.data());
  int32 next = 1;
  std::FILE* file = nullptr;

  int32 take(int32 n) {
    const int32 loc = next;
    next += n;
    return loc;
  }
  real64* r(int32 loc) { return Wr + (loc - 1); }
  real64& el(int32 loc, int32 ld, int32 i, int32 j) { return Wr[loc - 1 + (i - 1) + (j - 1) * ld]; }

  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    kora::koracom_start();   // the blocks as the program starts them
    CMNGLB.SYSMVL = kMiss;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MnvCtl& c = MNVCTL;
    c.MISVAL = kMiss;
    c.LTRUE = 1;
    c.MATWID = -16;
    c.MATDEC = -5;
    c.MATLBW = 8;
    c.DSCFLG = 1;
  }
  void TearDown() override {
    host::listing_open(nullptr);
    std::fclose(file);
    host::page_settings(59, 132);
  }
  std::vector<std::string> listing() { return lines_of(file_text(file)); }

  // Arrays of n analysis variables, p dependent, for an effect of `cells` design columns.
  void arrays(int32 n, int32 p, int32 cells) {
    MnvCtl& c = MNVCTL;
    MnvWka& w = MNVWKA;
    c.NDEP = c.ANLNVR = n;
    c.NVARTE = p;
    c.NCOV = n - p;
    c.NCELLS = cells;
    w.ISSVEC = take(n * n);
    w.ISSMD3 = take(n * (n + 1));
    w.ISSMOD = take(n * (n + 1));
    w.ISSRES = take((n + 1) * 19);
    w.ISSEAD = take(n * n);
    w.ISSE2 = take(n * n);
    w.IESTIM = take(cells * n);
    w.ISTDEV = take(n);
    w.IEIGN2 = take(n);
    w.IWORK4 = take(n + 1);
    w.IWORK3 = take(n + 1);
    w.IWORK1 = take(n + 1);
    w.IWORK2 = take(n + 1);
    w.IEIGEN = take(n);
    w.IDEPNM = 2 * take(n) - 1;
    for (int32 i = 0; i < n; ++i) {
      std::string name = std::string(i < p ? "Y" : "X").append(std::to_string(i < p ? i + 1 : i - p + 1));
      name.resize(8, ' ');
      std::memcpy(reinterpret_cast<char*>(Wi + w.IDEPNM - 1) + 8 * i, name.data(), 8);
    }
  }

  void discan() {
    const MnvWka& w = MNVWKA;
    const MnvCtl& c = MNVCTL;
    const int32 L = std::max(c.NVARTE, MNVHDG.DFHYP);
    DISCAN(Wr, r(w.ISSVEC), r(w.ISSMD3), r(w.ISSRES), r(w.IESTIM), r(w.ISSEAD), c.NDEP, c.NCELLS,
           r(w.IWORK4), Wi, L);
  }
  void canreg() {
    const MnvWka& w = MNVWKA;
    const MnvCtl& c = MNVCTL;
    CANREG(r(w.ISSVEC), r(w.ISSMOD), r(w.ISSRES), r(w.ISSMD3), r(w.ISSE2), r(w.IWORK3), c.NDEP,
           c.NCELLS, r(w.IEIGN2), Wi, Wr);
  }
  void flags(bool raw, bool stan, bool est, bool cor) {
    MNVCTL.DSRAW = raw;
    MNVCTL.DSSTAN = stan;
    MNVCTL.DSESTM = est;
    MNVCTL.DSCOR = cor;
  }
};

// Two groups, two dependents: error SSCP E on 10 df, mean difference d.
struct TwoGroups {
  Eigen::Matrix2d E{{10.0, 4.0}, {4.0, 8.0}};
  Eigen::Vector2d d{3.0, -1.0};
  int32 dfe = 10;
  // The eigenvector of d d' relative to E with v'Ev = 1.
  Eigen::Vector2d v() const {
    const Eigen::Vector2d a = E.ldlt().solve(d);
    return a / std::sqrt(d.dot(a));
  }
  double T() const { return std::sqrt(d.dot(E.ldlt().solve(d))); }   // up to a constant
};

void two_groups(Discrim& t, const TwoGroups& g) {
  t.arrays(2, 2, 2);
  const MnvWka& w = MNVWKA;
  const Eigen::Vector2d v = g.v();
  for (int32 i = 1; i <= 2; ++i) {
    t.el(w.ISSVEC, 2, i, 1) = v(i - 1);
    t.el(w.ISSVEC, 2, i, 2) = 99.0;   // the second root is not shown
    t.r(w.ISTDEV)[i - 1] = std::sqrt(g.E(i - 1, i - 1) / g.dfe);
    for (int32 j = 1; j <= 2; ++j)
      t.el(w.ISSEAD, 2, i, j) = i >= j ? g.E(i - 1, j - 1) : -50.0;   // lower triangle only
  }
  MnvHdg& h = MNVHDG;
  h.ERRDFS = std::sqrt(static_cast<real64>(g.dfe));
  h.NSIGRT = h.NDISFN = 1;
  h.DFHYP = 1;
  h.HCFRST = 2;
}

TEST_F(Discrim, TwoGroupFunctionHasUnitWithinVarianceAndCorrelationsTOverT) {
  const TwoGroups g;
  two_groups(*this, g);
  const MnvWka& w = MNVWKA;
  const int32 L = 2;

  flags(true, false, false, false);
  discan();
  const Eigen::Vector2d a{el(w.ISSRES, L, 1, 1), el(w.ISSRES, L, 2, 1)};
  EXPECT_NEAR(a.dot(g.E / g.dfe * a), 1.0, 1e-12);   // the raw function in within-group units
  EXPECT_NEAR(a(0) / a(1), g.E.ldlt().solve(g.d)(0) / g.E.ldlt().solve(g.d)(1), 1e-12);

  flags(false, true, false, false);
  discan();
  for (int32 i = 1; i <= 2; ++i)
    EXPECT_NEAR(el(w.ISSRES, L, i, 1), a(i - 1) * std::sqrt(g.E(i - 1, i - 1) / g.dfe), 1e-12);

  flags(false, false, false, true);
  discan();
  for (int32 i = 1; i <= 2; ++i) {
    const double t = g.d(i - 1) / std::sqrt(g.E(i - 1, i - 1));   // univariate t, same constant
    EXPECT_NEAR(el(w.ISSRES, L, i, 1), t / g.T(), 1e-12);
  }
  const auto out = listing();
  const auto y1 = row(out, "Correlations between DEPENDENT and canonical variables", " Y1");
  ASSERT_EQ(y1.size(), 1u) << file_text(file);
  EXPECT_NEAR(y1[0], g.d(0) / std::sqrt(g.E(0, 0)) / g.T(), 0.5e-5);
}

// Which tables each DISCRIM keyword prints.
TEST_F(Discrim, EachKeywordPrintsItsOwnTables) {
  struct Case {
    bool raw, stan, est, cor;
    bool show_raw, show_stan, show_est, show_cor;
  };
  const Case cases[] = {
      {true, false, false, false, true, false, false, false},
      {false, true, false, false, false, true, false, false},
      {false, false, true, false, false, false, true, false},
      {false, false, false, true, false, false, false, true},
      {true, true, true, true, true, true, true, true},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    next = 1;
    const TwoGroups g;
    two_groups(*this, g);
    flags(k.raw, k.stan, k.est, k.cor);
    discan();
    const auto out = listing();
    const std::string all = file_text(file);
    EXPECT_EQ(find(out, "Raw discriminant function coefficients") >= 0, k.show_raw) << all;
    EXPECT_EQ(find(out, "Standardized discriminant function coefficients") >= 0, k.show_stan)
        << all;
    EXPECT_EQ(find(out, "Estimates of effects for canonical variables") >= 0, k.show_est) << all;
    EXPECT_EQ(find(out, "Correlations between DEPENDENT and canonical variables") >= 0,
              k.show_cor)
        << all;
    if (k.show_stan) {   // the standardized values whether or not the raw ones were printed
      const Eigen::Vector2d v = g.v();
      const auto y2 = row(out, "Standardized discriminant function coefficients", " Y2");
      ASSERT_EQ(y2.size(), 1u) << all;
      EXPECT_NEAR(y2[0], v(1) * std::sqrt(8.0), 0.5e-5);   // v sqrt(dfe) sqrt(E22 / dfe)
    }
  }
}

TEST_F(Discrim, NothingWithoutTheRequest) {
  const TwoGroups g;
  two_groups(*this, g);
  flags(true, true, true, true);
  MNVCTL.DSCFLG = 0;
  discan();
  canreg();
  EXPECT_EQ(file_text(file).find("canonical"), std::string::npos);
}

// An effect of 3 df from design column 5, two dependents and a covariate: the estimates rows are
// numbered 5, 6, 7 and take the covariate's share out of the parameters while the covariate
// is in the error term.
TEST_F(Discrim, EstimatesAreNumberedByDesignColumnAndAdjustedForTheCovariate) {
  for (int32 dropped = 0; dropped <= 1; ++dropped) {
    TearDown();
    SetUp();
    next = 1;
    arrays(3, 2, 8);
    const MnvWka& w = MNVWKA;
    MnvHdg& h = MNVHDG;
    MNVCTL.NCOVDR = dropped;
    h.HCFRST = 5;
    h.DFHYP = 3;
    h.NSIGRT = h.NDISFN = 2;
    h.ERRDFS = 2.0;   // 4 error df
    const double v[2][2] = {{0.5, -0.25}, {0.125, 1.0}};   // v[root][variable]
    const double b[2] = {2.0, -1.0};                        // dependents on the covariate
    for (int32 i = 1; i <= 2; ++i) {
      for (int32 u = 1; u <= 2; ++u) el(w.ISSVEC, 3, i, u) = v[u - 1][i - 1];
      el(w.ISSMD3, 3, i, 3) = b[i - 1];
    }
    const double est[3][3] = {{1, 2, 3}, {-1, 0, 2}, {4, 1, -2}};   // [row][variable]
    for (int32 k = 0; k < 3; ++k)
      for (int32 i = 1; i <= 3; ++i) el(w.IESTIM, 8, 5 + k, i) = est[k][i - 1];
    flags(false, false, true, false);
    discan();
    const auto out = listing();
    const std::string all = file_text(file);
    ASSERT_GE(find(out, "Canonical Variable"), 0) << all;
    ASSERT_GE(find(out, " Parameter"), 0) << all;
    for (int32 k = 0; k < 3; ++k) {
      const double y1 = est[k][0] - (dropped ? 0.0 : est[k][2] * b[0]);
      const double y2 = est[k][1] - (dropped ? 0.0 : est[k][2] * b[1]);
      const auto got = row(out, "Estimates of effects", "        " + std::to_string(5 + k));
      ASSERT_EQ(got.size(), 2u) << all;
      for (int32 u = 0; u < 2; ++u)
        EXPECT_NEAR(got[u], (y1 * v[u][0] + y2 * v[u][1]) * 2.0, 0.5e-5) << all;
    }
    EXPECT_TRUE(row(out, "Estimates of effects", "        8").empty()) << all;
    EXPECT_EQ(h.HCLAST, 7);
  }
}

// ROTATE: the rotated correlations keep each dependent's sum of squares, and V receives the
// orthogonal transformation.
TEST_F(Discrim, RotationKeepsEachDependentsSumOfSquares) {
  arrays(3, 3, 2);
  const MnvWka& w = MNVWKA;
  MnvHdg& h = MNVHDG;
  const Eigen::Matrix3d E{{12.0, 3.0, -2.0}, {3.0, 9.0, 1.0}, {-2.0, 1.0, 7.0}};
  const double V[3][2] = {{0.2, 0.1}, {-0.05, 0.25}, {0.15, -0.2}};
  for (int32 i = 1; i <= 3; ++i) {
    r(w.ISTDEV)[i - 1] = std::sqrt(E(i - 1, i - 1) / 6.0);
    r(w.IEIGEN)[i - 1] = 4.0 - i;
    for (int32 j = 1; j <= 3; ++j) el(w.ISSEAD, 3, i, j) = E(i - 1, j - 1);
    for (int32 u = 1; u <= 2; ++u) el(w.ISSVEC, 3, i, u) = V[i - 1][u - 1];
  }
  h.ERRDFS = std::sqrt(6.0);
  h.NSIGRT = h.NDISFN = 2;
  h.DFHYP = 2;
  h.HCFRST = 2;
  h.DSROT = 2;
  flags(false, false, false, true);
  discan();
  const auto out = listing();
  const std::string all = file_text(file);
  for (int32 i = 0; i < 3; ++i) {
    // Correlation of dependent i with function u: (E v_u)_i / sqrt(E_ii).
    double ss = 0.0;
    for (int32 u = 0; u < 2; ++u) {
      const double c = (E.row(i) * Eigen::Vector3d(V[0][u], V[1][u], V[2][u]))(0) /
                       std::sqrt(E(i, i));
      ss += c * c;
    }
    const auto got = row(out, "VARIMAX rotated correlations", " Y" + std::to_string(i + 1));
    ASSERT_EQ(got.size(), 2u) << all;
    EXPECT_NEAR(got[0] * got[0] + got[1] * got[1], ss, 2e-5) << all;
  }
  Eigen::Matrix2d T;
  for (int32 i = 1; i <= 2; ++i)
    for (int32 j = 1; j <= 2; ++j) T(i - 1, j - 1) = el(w.ISSVEC, 3, i, j);
  EXPECT_TRUE((T.transpose() * T).isApprox(Eigen::Matrix2d::Identity(), 1e-10)) << T;
  EXPECT_GE(find(out, "Transformation Matrix"), 0) << all;
}

// One covariate X and two dependents, unadjusted error SSCP S on 10 df, the regression of 1 df.
struct OneCovariate {
  Eigen::Matrix2d Syy{{20.0, 6.0}, {6.0, 10.0}};
  Eigen::Vector2d Syx{8.0, 3.0};
  double Sxx = 5.0;
  double r2() const { return Syx.dot(Syy.ldlt().solve(Syx)) / Sxx; }
};

void one_covariate(Discrim& t, const OneCovariate& o) {
  t.arrays(3, 2, 2);
  const MnvWka& w = MNVWKA;
  // V = Syy^-1 Syx normalised so that v'(H + E)v = v' Syy v = 1.
  Eigen::Vector2d v = o.Syy.ldlt().solve(o.Syx);
  v /= std::sqrt(v.dot(o.Syy * v));
  Eigen::Matrix3d S;
  S << o.Syy(0, 0), o.Syy(0, 1), o.Syx(0), o.Syy(1, 0), o.Syy(1, 1), o.Syx(1), o.Syx(0),
      o.Syx(1), o.Sxx;
  for (int32 i = 1; i <= 3; ++i)
    for (int32 j = 1; j <= 3; ++j) t.el(w.ISSE2, 3, i, j) = i <= j ? S(i - 1, j - 1) : -7.0;
  for (int32 i = 1; i <= 2; ++i) {
    t.el(w.ISSVEC, 3, i, 1) = v(i - 1);
    t.el(w.ISSMD3, 3, i, 3) = o.Syx(i - 1) / o.Sxx;
  }
  t.r(w.IEIGN2)[0] = o.r2();
  MnvHdg& h = MNVHDG;
  h.NSIGRT = h.NDISFN = 1;
  h.DFERR = 10;
  h.ERRDFR = 10.0;
  h.DFHYP = 1;
  h.REGEFF = 1;
}

TEST_F(Discrim, OneCovariateCanonicalAnalysisMatchesTheRegressionOfTheCovariate) {
  const OneCovariate o;
  one_covariate(*this, o);
  flags(true, true, false, true);
  canreg();
  const auto out = listing();
  const std::string all = file_text(file);
  const double R = std::sqrt(o.r2()), c = std::sqrt(11.0);
  // The dependents' canonical variable is the prediction of X: corr(Y, Xhat) = r(Y, X) / R.
  double share = 0.0;
  for (int32 i = 0; i < 2; ++i) {
    const double rho = o.Syx(i) / std::sqrt(o.Syy(i, i) * o.Sxx) / R;
    share += rho * rho;
    const auto got = row(out, "Correlations between DEPENDENT", " Y" + std::to_string(i + 1));
    ASSERT_EQ(got.size(), 1u) << all;
    EXPECT_NEAR(std::fabs(got[0]), std::fabs(rho), 0.5e-5) << all;
  }
  // The covariates' canonical variable is X itself in units of variance 1 on c^2 df.
  const auto raw = row(out, "Raw canonical coefficients for COVARIATES", " X1");
  ASSERT_EQ(raw.size(), 1u) << all;
  EXPECT_NEAR(std::fabs(raw[0]), c / std::sqrt(o.Sxx), 0.5e-5);
  const auto stan = row(out, "Standardized canonical coefficients for COVARIATES", " X1");
  ASSERT_EQ(stan.size(), 1u) << all;
  EXPECT_NEAR(std::fabs(stan[0]), 1.0, 0.5e-5);
  const auto cor = row(out, "Correlations between COVARIATES", " X1");
  ASSERT_EQ(cor.size(), 1u) << all;
  EXPECT_NEAR(std::fabs(cor[0]), 1.0, 0.5e-5);

  // Variance tables: one row, the cumulative columns equal to the plain ones.
  const double dep = 100.0 * share / 2.0;
  const auto vdep = row(out, "Variance in dependent variables", "        1");
  ASSERT_EQ(vdep.size(), 4u) << all;
  const double want_dep[4] = {dep, dep, dep * o.r2(), dep * o.r2()};
  for (int32 k = 0; k < 4; ++k) EXPECT_NEAR(vdep[k], want_dep[k], 0.5e-5) << all;
  const auto vcov = row(out, "Variance in covariates", "        1");
  ASSERT_EQ(vcov.size(), 4u) << all;
  const double want_cov[4] = {100.0 * o.r2(), 100.0 * o.r2(), 100.0, 100.0};
  for (int32 k = 0; k < 4; ++k) EXPECT_NEAR(vcov[k], want_cov[k], 0.5e-5) << all;
  EXPECT_GE(find(out, " CAN. VAR.       Pct Var DEP      Cum Pct DEP      Pct Var COV      Cum Pct COV"), 0)
      << all;
}

// Values that cannot be formed are missing, not numbers: the covariate side of a canonical
// variable without a positive squared correlation (and its variance row), and the correlations
// of a variable without error variance.
TEST_F(Discrim, UndefinedValuesAreMissing) {
  const OneCovariate o;
  one_covariate(*this, o);
  const MnvWka& w = MNVWKA;
  flags(true, true, false, true);
  r(w.IEIGN2)[0] = 0.0;
  canreg();
  for (int32 k = 1; k <= 4; ++k) EXPECT_EQ(el(w.ISSRES, 3, 1, k), kMiss) << k;   // variance row
  EXPECT_EQ(el(w.ISSMOD, 3, 1, 1), kMiss);                                       // correlation

  el(w.ISSE2, 3, 2, 2) = 0.0;   // Y2 without error variance
  r(w.IEIGN2)[0] = o.r2();
  canreg();
  const auto out = listing();
  const std::string all = file_text(file);
  const int t = find(out, "Correlations between DEPENDENT", find(out, "Variance in covariates"));
  ASSERT_GE(t, 0) << all;
  const int y2 = find(out, " Y2", t);
  ASSERT_GE(y2, 0) << all;
  EXPECT_EQ(out[y2].substr(3).find_first_of("0123456789"), std::string::npos) << out[y2];

  two_groups(*this, TwoGroups{});
  r(w.ISTDEV)[1] = 0.0;
  flags(false, false, false, true);
  discan();
  EXPECT_EQ(el(w.ISSRES, 2, 2, 1), kMiss);
  EXPECT_NE(el(w.ISSRES, 2, 1, 1), kMiss);
}

TEST_F(Discrim, CovariateRawCoefficientsScaleWithOneOverTheCanonicalCorrelation) {
  const OneCovariate o;
  one_covariate(*this, o);
  const MnvWka& w = MNVWKA;
  flags(true, false, false, false);
  canreg();
  const double full = el(w.ISSRES, 3, 1, 1);
  r(w.IEIGN2)[0] = o.r2() / 2.0;
  canreg();
  EXPECT_NEAR(el(w.ISSRES, 3, 1, 1), full * std::sqrt(2.0), 1e-12);
  // RAW alone prints both raw tables and nothing else.
  const auto out = listing();
  EXPECT_GE(find(out, "Raw canonical coefficients for DEPENDENT variables"), 0);
  EXPECT_GE(find(out, "Raw canonical coefficients for COVARIATES"), 0);
  EXPECT_EQ(find(out, "Standardized"), -1);
  EXPECT_EQ(find(out, "Correlations"), -1);
  EXPECT_EQ(find(out, "Variance in"), -1);
}

}  // namespace
