// The univariate analysis-of-variance table through kora: the NIST one-way reference sets
// (certified sums of squares, mean squares, F, R-squared and residual standard deviation,
// with significances and power evaluated here from finite series), and hand-worked two-factor
// and covariance designs: error terms in code order, numbered error terms, single-df rows,
// the regression row, R-squared, effect sizes and the too-few-degrees-of-freedom warning.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

void expect_clean(const Result& r) {
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has(" 10: ")) << r.out;
  EXPECT_FALSE(r.has("12301")) << r.out;
}

std::string format(const char* f, double a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}

// A row of the table: label in 20 columns after one blank, then the values in 11, 7, 9, 9,
// 9 columns with 2, 0, 2, 2 and 3 decimals, one blank between them.
std::string row(const std::string& label, double ss, int df, double ms, double f = NAN,
                double sig = NAN) {
  std::string s = " " + label + std::string(label.size() < 20 ? 20 - label.size() : 0, ' ');
  s += format("%11.2f", ss) + format(" %7.0f", df) + format(" %9.2f", ms);
  if (!std::isnan(f)) s += format(" %9.2f", f) + format(" %9.3f", sig);
  return s + "\n";
}

// The regularised incomplete beta I_x(a, b) by its continued fraction (modified Lentz),
// taken on the side of x where it converges fast.
double ibeta(double x, double a, double b) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (x > (a + 1) / (a + b + 2)) return 1.0 - ibeta(1.0 - x, b, a);
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x)) / a;
  const double tiny = 1e-300;
  double f = 1, c = 1, d = 0;
  for (int i = 0; i <= 2000; ++i) {
    const int m = i / 2;
    double num;
    if (i == 0)
      num = 1;
    else if (i % 2 == 0)
      num = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
    else
      num = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
    d = 1 + num * d;
    d = std::fabs(d) < tiny ? tiny : d;
    c = 1 + num / c;
    c = std::fabs(c) < tiny ? tiny : c;
    d = 1 / d;
    f *= c * d;
    if (std::fabs(1 - c * d) < 1e-15) break;
  }
  return front * (f - 1);
}

// P(F > f) for F(d1, d2).
double upper_f(double f, double d1, double d2) {
  return ibeta(d2 / (d2 + d1 * f), d2 / 2, d1 / 2);
}

// F critical value with P(F > c) = alpha, by bisection.
double critical_f(double alpha, double d1, double d2) {
  double lo = 0, hi = 1e4;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (upper_f(mid, d1, d2) > alpha ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// Exact observed power 1 - P(F' <= c) for noncentral F (Poisson mixture of central F).
double power(double c, double d1, double d2, double ncp) {
  double below = 0;
  for (int j = 0; j < 2000; ++j) {
    const double w = std::exp(-ncp / 2 + j * std::log(ncp / 2) - std::lgamma(j + 1.0));
    const double x = (d1 + 2 * j) * (d1 * c / (d1 + 2 * j)) /
                     ((d1 + 2 * j) * (d1 * c / (d1 + 2 * j)) + d2);
    below += w * (1.0 - ibeta(1.0 - x, d2 / 2, d1 / 2 + j));
  }
  return 1.0 - below;
}

struct Certified {
  int dfb = 0, dfw = 0;
  double ssb = 0, msb = 0, f = 0, ssw = 0, msw = 0, r2 = 0, sd = 0;
  int groups = 0;
  std::string data;   // "group value" per line
};

// Reads a NIST StRD analysis-of-variance file: certified values from its header, the data
// after its last "Data:" line.
bool read_nist(const std::string& path, Certified& c) {
  std::ifstream in(path);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  size_t data = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    std::istringstream s(l);
    std::string w1, w2;
    s >> w1 >> w2;
    if (w1 == "Between" && c.dfb == 0) {
      std::istringstream t(l.substr(l.find(w2) + w2.size()));
      t >> c.dfb >> c.ssb >> c.msb >> c.f;
    } else if (w1 == "Within" && c.dfw == 0) {
      std::istringstream t(l.substr(l.find(w2) + w2.size()));
      t >> c.dfw >> c.ssw >> c.msw;
    } else if (l.find("Certified R-Squared") != std::string::npos) {
      c.r2 = std::stod(l.substr(l.find("R-Squared") + 9));
    } else if (l.find("Standard Deviation") != std::string::npos && l.find("Residual") == std::string::npos) {
      c.sd = std::stod(l.substr(l.find("Deviation") + 9));
    } else if (w1 == "Data:") {
      data = i + 1;
    }
  }
  for (size_t i = data; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    int g;
    double y;
    if (s >> g >> y) {
      c.data += lines[i] + "\n";
      c.groups = std::max(c.groups, g);
    }
  }
  return c.dfb > 0 && c.dfw > 0 && !c.data.empty();
}

const std::string kNist = std::string(KORA_SOURCE_DIR) + "/tests/data/nist-anova/";

class NistAnova : public ::testing::TestWithParam<const char*> {};

TEST_P(NistAnova, CertifiedValuesToEveryPrintedDigit) {
  Certified c;
  ASSERT_TRUE(read_nist(kNist + GetParam() + ".dat", c)) << kNist << GetParam();
  const Result r = run("DATA LIST FREE / G Y.\nBEGIN DATA\n" + c.data + "END DATA.\n" +
                       "MANOVA Y BY G(1," + std::to_string(c.groups) +
                       ") /PRINT=ERROR(STDDEV) /DESIGN.\n");
  expect_clean(r);
  const double sig = upper_f(c.f, c.dfb, c.dfw);
  EXPECT_TRUE(r.has(row("WITHIN CELLS", c.ssw, c.dfw, c.msw))) << r.out;
  EXPECT_TRUE(r.has(row("G", c.ssb, c.dfb, c.msb, c.f, sig))) << row("G", c.ssb, c.dfb, c.msb, c.f, sig);
  // No constant among the tested effects: the model is that of G.
  EXPECT_TRUE(r.has(row("(Model)", c.ssb, c.dfb, c.msb, c.f, sig))) << r.out;
  const double total = c.ssb + c.ssw;
  EXPECT_TRUE(r.has(row("(Total)", total, c.dfb + c.dfw, total / (c.dfb + c.dfw)))) << r.out;
  EXPECT_TRUE(r.has(" R-Squared =          " + format("%5.3f", c.r2) + "\n")) << r.out;
  const double adjusted = std::max(c.r2 - (1 - c.r2) * c.dfb / c.dfw, 0.0);
  EXPECT_TRUE(r.has(" Adjusted R-Squared = " + format("%5.3f", adjusted) + "\n")) << r.out;
  // The residual standard deviation under the one error term.
  EXPECT_TRUE(r.has("Standard deviations for dependent variable Y\n")) << r.out;
  EXPECT_TRUE(r.has(" WITHIN CELLS          " + format("%16.5f", c.sd) + "\n")) << r.out;
  EXPECT_TRUE(r.has(" Tests of Significance for Y using UNIQUE sums of squares\n"));
  EXPECT_TRUE(r.has(" Source of Variation          SS      DF        MS         F  Sig of F\n"));
}

INSTANTIATE_TEST_SUITE_P(Certified, NistAnova,
                         ::testing::Values("SiRstv", "SmLs01", "SmLs02", "SmLs03", "AtmWtAg"));

// Partial eta squared, noncentrality and exact observed power of the certified F tests.
TEST(EffectSize, NistPowerExact) {
  // The noncentrality column is 7 wide: SiRstv's fits it in fixed form.
  for (const char* name : {"SiRstv"}) {
    SCOPED_TRACE(name);
    Certified c;
    ASSERT_TRUE(read_nist(kNist + name + ".dat", c));
    const Result r = run("DATA LIST FREE / G Y.\nBEGIN DATA\n" + c.data + "END DATA.\n" +
                         "MANOVA Y BY G(1," + std::to_string(c.groups) +
                         ") /PRINT=SIGNIF(EFSIZE) /POWER=EXACT /DESIGN.\n");
    expect_clean(r);
    const double eta = c.ssb / (c.ssb + c.ssw);
    const double ncp = c.ssb / c.msw;
    const double pw = power(critical_f(0.05, c.dfb, c.dfw), c.dfb, c.dfw, ncp);
    EXPECT_TRUE(r.has(" Effect Size Measures and Observed Power at the")) << r.out;
    EXPECT_TRUE(r.has(" Source of Variation     ETA Sqd trality     Power\n")) << r.out;
    const std::string line = " G" + std::string(19, ' ') + format("%11.5f", eta) +
                             format(" %7.5f", ncp) + format(" %9.3f", pw) + "\n";
    EXPECT_TRUE(r.has(line)) << line << r.out;
    // No covariates: no regression row in either table.
    EXPECT_FALSE(r.has("Regression")) << r.out;
    EXPECT_FALSE(r.has("REGRESSION"));
  }
}

// A (1,2) by B (1,2), two cases a cell. Cell means 4, 7, 3, 10 about 6: SS(A) 2, SS(B) 50,
// SS(AB) 8; within-cells SS 8 on 4 df; total 68 on 7 df.
const char* kTwoWay =
    "DATA LIST FREE / A B Y.\nBEGIN DATA\n"
    "1 1 3  1 1 5  1 2 6  1 2 8  2 1 2  2 1 4  2 2 9  2 2 11\nEND DATA.\n";

TEST(TwoWay, FullFactorialWithItsModelAndRSquared) {
  const Result r = run(std::string(kTwoWay) + "MANOVA Y BY A(1,2) B(1,2) /ERROR=WITHIN /DESIGN.\n");
  expect_clean(r);
  EXPECT_TRUE(r.has(row("WITHIN CELLS", 8, 4, 2))) << r.out;
  EXPECT_TRUE(r.has(row("A", 2, 1, 2, 1, upper_f(1, 1, 4)))) << r.out;
  EXPECT_TRUE(r.has(row("B", 50, 1, 50, 25, upper_f(25, 1, 4))));
  EXPECT_TRUE(r.has(row("A BY B", 8, 1, 8, 4, upper_f(4, 1, 4))));
  EXPECT_TRUE(r.has(row("(Model)", 60, 3, 20, 10, upper_f(10, 3, 4)))) << r.out;
  EXPECT_TRUE(r.has(row("(Total)", 68, 7, 68.0 / 7)));
  EXPECT_TRUE(r.has(" R-Squared =          " + format("%5.3f", 60.0 / 68) + "\n"));
  const double r2 = 60.0 / 68;
  EXPECT_TRUE(r.has(" Adjusted R-Squared = " + format("%5.3f", r2 - (1 - r2) * 3 / 4) + "\n"));
}

// SEQUENTIAL sums of squares: the title, and eta and omega squared beside partial eta squared
// (total 68, error mean square 2): omega = (SS - 2 df) / (2 + 68).
TEST(TwoWay, SequentialEffectSizes) {
  const Result r = run(std::string(kTwoWay) +
                       "MANOVA Y BY A(1,2) B(1,2) /METHOD=SSTYPE(SEQUENTIAL)"
                       " /PRINT=SIGNIF(EFSIZE) /DESIGN.\n");
  expect_clean(r);
  EXPECT_TRUE(r.has(" Tests of Significance for Y using SEQUENTIAL Sums of Squares\n")) << r.out;
  EXPECT_TRUE(r.has(" Effect Size Measures\n"));
  EXPECT_TRUE(r.has("                         Partial             Omega\n")) << r.out;
  EXPECT_TRUE(r.has(" Source of Variation     ETA Sqd ETA Sqd   Squared\n"));
  const struct { const char* label; double ss; } rows[] = {{"A", 2}, {"B", 50}, {"A BY B", 8}};
  for (const auto& e : rows) {
    std::string line = std::string(" ") + e.label;
    line += std::string(21 - line.size(), ' ') + format("%11.5f", e.ss / (e.ss + 8)) +
            format(" %7.5f", e.ss / 68) + format(" %9.5f", (e.ss - 2) / 70) + "\n";
    EXPECT_TRUE(r.has(line)) << line << r.out;
  }
}

// An effect name longer than its column goes on in column 2 of the next line.
TEST(ThreeWay, LongEffectNameWraps) {
  std::string data;
  for (int i = 0; i < 16; ++i)
    data += std::to_string(1 + i / 8) + " " + std::to_string(1 + i / 4 % 2) + " " +
            std::to_string(1 + i / 2 % 2) + " " + std::to_string(i * i % 7) + "\n";
  const Result r = run("DATA LIST FREE / AAAAAAAA BBBBBBBB CCCCCCCC Y.\nBEGIN DATA\n" + data +
                       "END DATA.\nMANOVA Y BY AAAAAAAA(1,2) BBBBBBBB(1,2) CCCCCCCC(1,2)"
                       " /DESIGN.\n");
  expect_clean(r);
  const size_t wrap = r.out.find("\n  BY CCCCCCCC\n");
  ASSERT_NE(wrap, std::string::npos) << r.out;
  const size_t line = r.out.rfind('\n', wrap - 1) + 1;
  EXPECT_EQ(r.out.compare(line, 28, " AAAAAAAA BY BBBBBBBB       "), 0) << r.out;
  EXPECT_EQ(r.count("BY CCCCCCCC"), 3) << r.out;   // the two-way terms fit their column
}

// Error terms in ascending code order whatever the order of the effects, each with its own
// rows; the standard deviation under each.
TEST(TwoWay, ErrorTermsInCodeOrderWithTheirDeviations) {
  const Result r = run(std::string(kTwoWay) +
                       "MANOVA Y BY A(1,2) B(1,2) /PRINT=ERROR(STDDEV)"
                       " /DESIGN=B VS RESIDUAL A VS WITHIN.\n");
  expect_clean(r);
  const size_t within = r.out.find(row("WITHIN CELLS", 8, 4, 2));
  const size_t residual = r.out.find(row("RESIDUAL", 8, 1, 8));
  ASSERT_NE(within, std::string::npos) << r.out;
  ASSERT_NE(residual, std::string::npos) << r.out;
  EXPECT_LT(within, residual);
  EXPECT_TRUE(r.has(row("A", 2, 1, 2, 1, upper_f(1, 1, 4))));
  EXPECT_TRUE(r.has(row("B", 50, 1, 50, 6.25, upper_f(6.25, 1, 1)))) << r.out;
  // The effects of one term do not sum to the total: no model rows.
  EXPECT_FALSE(r.has("(Model)"));
  const size_t sdw = r.out.find(" WITHIN CELLS          " + format("%16.5f", std::sqrt(2.0)));
  const size_t sdr = r.out.find(" RESIDUAL              " + format("%16.5f", std::sqrt(8.0)));
  EXPECT_NE(sdw, std::string::npos) << r.out;
  EXPECT_NE(sdr, std::string::npos);
  EXPECT_LT(sdw, sdr);
}

// Error 1 defined by the interaction; the pooled term has no residual part left.
TEST(TwoWay, ResidualErrorTermGivesUpADegreeOfFreedomPerCovariate) {
  // One case per cell of a 3 x 3 design, main effects and a covariate: 9 cases less 6
  // parameters leave 3 residual degrees of freedom. SS by least squares of the full and the
  // reduced models: residual 0.7778, regression 6.4155, A 1.8899, B 0.1384.
  const Result r = run(
      "DATA LIST FREE / A B X Y.\nBEGIN DATA\n"
      "1 1 2.0 5.1 1 2 3.1 6.0 1 3 1.2 4.4 2 1 2.5 6.3 2 2 4.0 7.9 2 3 3.3 6.1\n"
      "3 1 1.1 5.0 3 2 2.2 6.6 3 3 4.4 8.7\nEND DATA.\n"
      "MANOVA Y BY A(1,3) B(1,3) WITH X /ERROR=R /DESIGN=A B.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" RESIDUAL                   0.78       3      0.26\n")) << r.out;
  EXPECT_TRUE(r.has(" REGRESSION                 6.42       1      6.42     24.74")) << r.out;
  EXPECT_TRUE(r.has(" A                          1.89       2      0.94      3.64")) << r.out;
  EXPECT_TRUE(r.has(" B                          0.14       2      0.07      0.27")) << r.out;
  EXPECT_TRUE(r.has(" (Total)                   15.24       8")) << r.out;
}

TEST(TwoWay, NumberedErrorTerm) {
  const Result r = run(std::string(kTwoWay) +
                       "MANOVA Y BY A(1,2) B(1,2) /DESIGN=A VS 1 B A BY B = 1.\n");
  expect_clean(r);
  EXPECT_TRUE(r.has(row("Error 1", 8, 1, 8))) << r.out;
  EXPECT_TRUE(r.has(row("A", 2, 1, 2, 0.25, upper_f(0.25, 1, 1)))) << r.out;
  EXPECT_TRUE(r.has(row("WITHIN+RESIDUAL", 8, 4, 2)));
  EXPECT_TRUE(r.has(row("B", 50, 1, 50, 25, upper_f(25, 1, 4))));
  // Error 1 comes after the pooled term.
  EXPECT_LT(r.out.find("WITHIN+RESIDUAL"), r.out.find("Error 1"));
}

// Predicted means and residuals need the default error terms: one note each per analysis,
// however many error terms run; none when no numbered error term is used.
TEST(TwoWay, NumberedErrorTermNotesMeansAndResidualsOnce) {
  const Result r = run(std::string(kTwoWay) +
                       "MANOVA Y BY A(1,2) B(1,2) /PMEANS /RESIDUALS=CASEWISE"
                       " /DESIGN=A VS 1 B A BY B = 1.\n"
                       "MANOVA Y BY A(1,2) B(1,2) /PMEANS /RESIDUALS=CASEWISE /DESIGN.\n");
  expect_clean(r);
  EXPECT_EQ(r.count("Note 12281:"), 1) << r.out;
  EXPECT_EQ(r.count("Note 12282:"), 1) << r.out;
  EXPECT_LT(r.out.find("Note 12281:"), r.out.find("Note 12282:"));
}

// Too few degrees of freedom: the saturated design leaves RESIDUAL with none. The warning
// box, then the rows without F.
TEST(TwoWay, TooFewDegreesOfFreedomWarnsAndGoesOn) {
  const Result r = run(std::string(kTwoWay) +
                       "MANOVA Y BY A(1,2) B(1,2) /DESIGN=A VS RESIDUAL B A BY B.\n");
  expect_clean(r);
  EXPECT_TRUE(r.has(" Too few degrees of freedom in RESIDUAL")) << r.out;
  EXPECT_TRUE(r.has(" error term for the following test(s) (DF = 0)."));
  EXPECT_TRUE(r.has(" RESIDUAL                   0.00       0         .\n")) << r.out;
  const std::string a = row("A", 2, 1, 2);
  EXPECT_TRUE(r.has(a.substr(0, a.size() - 1) + "         .         .\n")) << r.out;
}

// A (1,3), two cases a level: means 2, 4, 9 about 5. Deviation contrasts give the column
// (1, 0, -1) and (0, 1, -1); the second adjusted for the first is (-1/2, 1, -1/2).
// SS(1st) = n (2 - 9)^2 / 2 = 49; SS(2nd) = n (4 - (2+9)/2)^2 / (1/4 + 1 + 1/4) = 3.
TEST(OneWay, SingleDegreeOfFreedomRows) {
  const Result r = run(
      "DATA LIST FREE / A Y.\nBEGIN DATA\n1 1  1 3  2 3  2 5  3 8  3 10\nEND DATA.\n"
      "MANOVA Y BY A(1,3) /PRINT=SIGNIF(SINGLEDF) /DESIGN.\n");
  expect_clean(r);
  EXPECT_TRUE(r.has(row("A", 52, 2, 26, 13, upper_f(13, 2, 3)))) << r.out;
  EXPECT_TRUE(r.has(row("  1ST Parameter", 49, 1, 49, 24.5, upper_f(24.5, 1, 3)))) << r.out;
  EXPECT_TRUE(r.has(row("  2ND Parameter", 3, 1, 3, 1.5, upper_f(1.5, 1, 3)))) << r.out;
}

// One-way analysis of covariance, two groups of four, one covariate, by hand: the within
// regression gives the REGRESSION row, the adjusted error and the adjusted group effect.
TEST(Covariance, RegressionRowAndAdjustedTests) {
  const double x[8] = {1, 2, 3, 4, 2, 3, 5, 6};
  const double y[8] = {2, 3, 5, 5, 5, 6, 9, 9};
  std::string data;
  for (int i = 0; i < 8; ++i)
    data += std::to_string(i < 4 ? 1 : 2) + " " + format("%g", x[i]) + " " + format("%g", y[i]) + "\n";
  // Within-group and total sums of squares and products.
  double sxx = 0, sxy = 0, syy = 0, txx = 0, txy = 0, tyy = 0, mx = 0, my = 0;
  for (int g = 0; g < 2; ++g) {
    double gx = 0, gy = 0;
    for (int i = 4 * g; i < 4 * g + 4; ++i) gx += x[i] / 4, gy += y[i] / 4;
    for (int i = 4 * g; i < 4 * g + 4; ++i) {
      sxx += (x[i] - gx) * (x[i] - gx);
      sxy += (x[i] - gx) * (y[i] - gy);
      syy += (y[i] - gy) * (y[i] - gy);
    }
  }
  for (int i = 0; i < 8; ++i) mx += x[i] / 8, my += y[i] / 8;
  for (int i = 0; i < 8; ++i) {
    txx += (x[i] - mx) * (x[i] - mx);
    txy += (x[i] - mx) * (y[i] - my);
    tyy += (y[i] - my) * (y[i] - my);
  }
  const double reg = sxy * sxy / sxx, sse = syy - reg;
  const double effect = (tyy - txy * txy / txx) - sse;   // group adjusted for the covariate
  const double mse = sse / 5;
  const Result r = run("DATA LIST FREE / G X Y.\nBEGIN DATA\n" + data + "END DATA.\n" +
                       "MANOVA Y BY G(1,2) WITH X /PRINT=SIGNIF(EFSIZE) /DESIGN.\n");
  expect_clean(r);
  EXPECT_TRUE(r.has(row("WITHIN CELLS", sse, 5, mse))) << r.out;
  EXPECT_TRUE(r.has(row("REGRESSION", reg, 1, reg, reg / mse, upper_f(reg / mse, 1, 5)))) << r.out;
  EXPECT_TRUE(r.has(row("G", effect, 1, effect, effect / mse, upper_f(effect / mse, 1, 5))))
      << r.out;
  EXPECT_TRUE(r.has(" Tests of Significance for Y using UNIQUE sums of squares\n"));
  // Partial eta squared of the regression and of the group effect.
  const std::string reg_line = " Regression" + std::string(10, ' ') + format("%11.5f", reg / (reg + sse));
  EXPECT_TRUE(r.has(reg_line + "\n")) << reg_line << r.out;
  const std::string g_line = " G" + std::string(19, ' ') + format("%11.5f", effect / (effect + sse));
  EXPECT_TRUE(r.has(g_line + "\n")) << g_line;
}

}  // namespace
