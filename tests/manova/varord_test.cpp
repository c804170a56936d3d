// ANALYSIS through kora: each analysis tests the variables it names, with the covariates it
// names, and lists them first in the "Order of Variables for Analysis" table. The numbers are
// worked by hand from six cases in two groups: one-way sums of squares, and for the analysis of
// covariance the within-group and total regressions, with significances in closed form.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

const char kData[] =
    "DATA LIST FREE / A Y1 Y2 Y3.\n"
    "BEGIN DATA\n"
    "1 1 2 3\n"
    "1 2 4 5\n"
    "1 3 3 8\n"
    "2 4 6 6\n"
    "2 6 5 9\n"
    "2 5 8 12\n"
    "END DATA.\n";

// The same cases: group, then Y1, Y2, Y3.
const int kGroup[6] = {1, 1, 1, 2, 2, 2};
const double kY[3][6] = {{1, 2, 3, 4, 6, 5}, {2, 4, 3, 6, 5, 8}, {3, 5, 8, 6, 9, 12}};

// Sums of cross products of two variables within the groups and about the grand mean.
struct Products {
  double within = 0, total = 0;
};
Products products(const double* x, const double* y) {
  double mx[3] = {0, 0, 0}, my[3] = {0, 0, 0}, n[3] = {0, 0, 0}, gx = 0, gy = 0;
  for (int i = 0; i < 6; ++i) {
    mx[kGroup[i]] += x[i];
    my[kGroup[i]] += y[i];
    n[kGroup[i]] += 1;
    gx += x[i] / 6;
    gy += y[i] / 6;
  }
  for (int g = 1; g <= 2; ++g) {
    mx[g] /= n[g];
    my[g] /= n[g];
  }
  Products p;
  for (int i = 0; i < 6; ++i) {
    p.within += (x[i] - mx[kGroup[i]]) * (y[i] - my[kGroup[i]]);
    p.total += (x[i] - gx) * (y[i] - gy);
  }
  return p;
}

// P(F > f) for F(1, 4) and F(1, 3) through Student's t, and for F(2, 3).
double sig_1_4(double f) {
  const double s = std::sqrt(f / (f + 4));
  return 1 - s * (3 - s * s) / 2;
}
double sig_1_3(double f) {
  const double u = std::sqrt(f / 3);
  return 1 - 2 / M_PI * (std::atan(u) + u / (1 + u * u));
}
double sig_2_3(double f) { return std::pow(1 + 2 * f / 3, -1.5); }

std::string format(const char* f, double a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}

// A row of the univariate table: the label in 20 columns after one blank, then SS, DF, MS and,
// for a tested source, F and its significance.
std::string row(const std::string& label, double ss, int df, double ms, double f = NAN,
                double sig = NAN) {
  std::string s = " " + label + std::string(20 - label.size(), ' ');
  s += format("%11.2f", ss) + format(" %7.0f", df) + format(" %9.2f", ms);
  if (!std::isnan(f)) s += format(" %9.2f", f) + format(" %9.3f", sig);
  return s + "\n";
}

// The lines of the first order table from its title on, up to the rule under it.
std::vector<std::string> order_table(const Result& r, int which = 1) {
  std::vector<std::string> out;
  int seen = 0;
  for (const std::string& line : r.lines) {
    if (line == " Order of Variables for Analysis") ++seen;
    if (seen != which) continue;
    if (line.rfind(" - - - -", 0) == 0) break;
    out.push_back(line);
  }
  return out;
}

void expect_clean(const Result& r) {
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(koratest::numbers(r.out) == std::vector<int>{12126}) << r.out;
}

TEST(AnalysisOrder, OneNamedVariableIsTheOneAnalysed) {
  const Result r = run(std::string(kData) + "MANOVA Y1 Y2 Y3 BY A(1,2) /ANALYSIS=Y3 /DESIGN.\n");
  expect_clean(r);
  const std::vector<std::string> want = {
      " Order of Variables for Analysis", "", "   Variates     Covariates", "", "    Y3", "",
      "    1 Dependent Variable", "    0 Covariates", "",
  };
  EXPECT_EQ(order_table(r), want) << r.out;

  EXPECT_TRUE(r.has(" Tests of Significance for Y3 using UNIQUE sums of squares")) << r.out;
  EXPECT_FALSE(r.has("for Y1")) << r.out;
  EXPECT_FALSE(r.has("for Y2")) << r.out;
  const Products p = products(kY[2], kY[2]);
  const double within = p.within, effect = p.total - p.within;   // 92/3 and 121/6
  const double f = effect / (within / 4);
  EXPECT_TRUE(r.has(row("WITHIN CELLS", within, 4, within / 4) +
                    row("A", effect, 1, effect, f, sig_1_4(f))))
      << r.out;
  EXPECT_TRUE(r.has(" R-Squared =          " + format("%.3f", effect / p.total))) << r.out;
  EXPECT_TRUE(r.has(" Adjusted R-Squared = " +
                    format("%.3f", 1 - (within / 4) / (p.total / 5))))
      << r.out;
}

TEST(AnalysisOrder, ConditionalAnalysisTakesTheEarlierVariableAsCovariate) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 Y3 BY A(1,2) /ANALYSIS(CONDITIONAL)=Y3/Y1 /DESIGN.\n");
  expect_clean(r);
  const std::vector<std::string> want = {
      " Order of Variables for Analysis", "", "   Variates     Covariates", "",
      "    Y1            Y3", "", "    1 Dependent Variable", "    1 Covariate", "",
  };
  EXPECT_EQ(order_table(r, 2), want) << r.out;
  ASSERT_TRUE(r.has(" Tests of Significance for Y3 using UNIQUE sums of squares")) << r.out;
  ASSERT_TRUE(r.has(" Tests of Significance for Y1 using UNIQUE sums of squares")) << r.out;
  EXPECT_LT(r.out.find("for Y3 using"), r.out.find("for Y1 using"));

  // Y1 adjusted for Y3: the within-group regression is the regression row, and the effect is
  // what the total regression leaves over what the within-group regression leaves.
  const Products yy = products(kY[0], kY[0]), xx = products(kY[2], kY[2]),
                 xy = products(kY[0], kY[2]);
  const double regression = xy.within * xy.within / xx.within;
  const double error = yy.within - regression;
  const double effect = yy.total - xy.total * xy.total / xx.total - error;
  const double model = yy.total - error;
  const double ms = error / 3;
  EXPECT_TRUE(r.has(row("WITHIN CELLS", error, 3, ms) +
                    row("REGRESSION", regression, 1, regression, regression / ms,
                        sig_1_3(regression / ms)) +
                    row("A", effect, 1, effect, effect / ms, sig_1_3(effect / ms))))
      << r.out;
  EXPECT_TRUE(r.has(row("(Model)", model, 2, model / 2, model / 2 / ms, sig_2_3(model / 2 / ms))))
      << r.out;
  EXPECT_TRUE(r.has(" R-Squared =          " + format("%.3f", model / yy.total))) << r.out;
}

// One table per analysis, its variates and covariates in the order the analysis names them.
struct TableCase {
  const char* analysis;
  std::vector<std::vector<std::string>> rows;   // per analysis: its rows, then the counts
};

const TableCase kTables[] = {
    {"(Y3/Y2) WITH Y1",
     {{"    Y3            Y1", "", "    1 Dependent Variable", "    1 Covariate"},
      {"    Y2            Y1", "", "    1 Dependent Variable", "    1 Covariate"}}},
    {"Y3 Y2 WITH Y1",
     {{"    Y3            Y1", "    Y2", "", "    2 Dependent Variables", "    1 Covariate"}}},
    {"Y2 WITH Y3 Y1",
     {{"    Y2            Y3", "                  Y1", "", "    1 Dependent Variable",
       "    2 Covariates"}}},
};

TEST(AnalysisOrder, TablesListEachAnalysisInItsOrder) {
  for (const TableCase& c : kTables) {
    const Result r = run(std::string(kData) + "MANOVA Y1 Y2 Y3 BY A(1,2) /ANALYSIS=" +
                         c.analysis + " /DESIGN.\n");
    SCOPED_TRACE(c.analysis);
    expect_clean(r);
    for (size_t a = 0; a < c.rows.size(); ++a) {
      std::vector<std::string> want = {" Order of Variables for Analysis", "",
                                       "   Variates     Covariates", ""};
      want.insert(want.end(), c.rows[a].begin(), c.rows[a].end());
      want.push_back("");
      EXPECT_EQ(order_table(r, static_cast<int>(a) + 1), want) << r.out;
    }
    EXPECT_EQ(r.count(" Order of Variables for Analysis\n"), static_cast<int>(c.rows.size()));
  }
}

}  // namespace
