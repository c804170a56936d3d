// MANOVA cell reports through kora: the cell means table, the univariate homogeneity tests and
// the cell matrices with Box's M, their numbers against values computed here from the data,
// and the cells and runs they leave out.
#include <gtest/gtest.h>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::numbers;
using koratest::Result;
using koratest::run;

// Three groups of four cases of two variables.
const double kY1[3][4] = {{1, 2, 3, 4}, {2, 6, 5, 3}, {7, 9, 8, 6}};
// Same shape as kY1: element [g][i] of both arrays belongs to one case, so values must be
// reordered in both together or the covariances change.
const double kY2[3][4] = {{2, 3, 5, 4}, {7, 6, 2, 3}, {8, 6, 9, 5}};

// Writes the twelve cases as inline data, one "Y1 Y2 G" line each, so that kora reads the very
// numbers the expected values are computed from.
std::string data_block() {
  std::string s = "DATA LIST FREE / Y1 Y2 G.\nBEGIN DATA\n";
  for (int g = 0; g < 3; ++g)
    for (int i = 0; i < 4; ++i) {
      char line[64];
      // Group codes start at 1 to match BY G(1,3); the first case becomes "1 2 1".
      std::snprintf(line, sizeof line, "%g %g %d\n", kY1[g][i], kY2[g][i], g + 1);
      s += line;
    }
  return s + "END DATA.\n";
}

// Requests every report at once, so several tests share this command. The rename test edits a copy
// by searching for "/PRINT", so that text has to stay in it.
const std::string kFull =
    data_block() +
    "MANOVA Y1 Y2 BY G(1,3) /PRINT CELLINFO(MEANS SSCP COV COR) "
    "HOMOGENEITY(BARTLETT COCHRAN BOXM) /DESIGN.\n";

struct Stats {
  double mean, var;
};
// Sample mean and variance with divisor n - 1, so n must be at least 2; a single value would give
// 0/0. For 1 2 3 4 the mean is 2.5, the sum of squares 5 and the variance 5/3.
Stats stats(const double* x, int n) {
  double m = 0, ss = 0;
  for (int i = 0; i < n; ++i) m += x[i];
  m /= n;
  for (int i = 0; i < n; ++i) ss += (x[i] - m) * (x[i] - m);
  return {m, ss / (n - 1)};
}
// Uses the same n - 1 divisor as stats, so that variances and covariances can be combined in one
// determinant.
double cov(const double* x, const double* y, int n) {
  const double mx = stats(x, n).mean, my = stats(y, n).mean;
  double s = 0;
  for (int i = 0; i < n; ++i) s += (x[i] - mx) * (y[i] - my);
  return s / (n - 1);
}
// A two-sided 95 percent interval leaves 2.5 percent in each tail, hence the 0.975 quantile.
double t975(double df) { return boost::math::quantile(boost::math::students_t(df), 0.975); }
// Upper tail probability of F. Taking the complement keeps precision for small tails, where 1 -
// cdf would cancel digits.
double upper_f(double x, double d1, double d2) {
  return boost::math::cdf(boost::math::complement(boost::math::fisher_f(d1, d2), x));
}

// The format must hold exactly one conversion, for a double. Its field width is part of the
// expected text, since the tests compare listing columns literally.
std::string fmt(const char* f, double x) {
  char b[64];
  std::snprintf(b, sizeof b, f, x);
  return b;
}
// Columns count from 1, so col 42 pads to 41 characters. A line that is already longer is returned
// unchanged, not cut.
std::string at(std::string line, size_t col) {   // pad to start the next text in col
  if (line.size() < col - 1) line.resize(col - 1, ' ');
  return line;
}

// Rebuilds each table line in full from the data, blanks included, so a shifted column fails as
// surely as a wrong number.
TEST(CellMeans, CellLinesAndEntireSampleAgreeWithTheData) {
  const Result r = run(kFull);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Cell Means and Standard Deviations"));
  EXPECT_TRUE(r.has("      FACTOR           CODE                  Mean  Std. Dev.          N"
                    "   95 percent Conf. Interval"));
  for (int v = 0; v < 2; ++v) {
    // The reference keeps the array type, so y[g] is the row of four values of group g + 1.
    const auto& y = v == 0 ? kY1 : kY2;
    EXPECT_TRUE(r.has(v == 0 ? " Variable .. Y1" : " Variable .. Y2"));
    std::vector<double> all;
    for (int g = 0; g < 3; ++g) {
      const Stats s = stats(y[g], 4);
      // Half-width is t times sd over the root of the count; 2.0 is the root of 4, and 3 the
      // degrees of freedom. For Y1 in group 1, sd is 1.291 and h about 2.054, giving 0.446 to
      // 4.554.
      const double sd = std::sqrt(s.var), h = t975(3) * sd / 2.0;
      const std::string line = "  G" + std::string(22, ' ') + std::to_string(g + 1) +
                               std::string(12, ' ') + fmt("%11.3f", s.mean) + fmt("%11.3f", sd) +
                               "          4" + fmt("%11.3f", s.mean - h) +
                               fmt("%11.3f", s.mean + h);
      EXPECT_TRUE(r.has(line)) << line << "\n" << r.out;
      all.insert(all.end(), y[g], y[g] + 4);
    }
    // The entire sample is treated as one group of 12 with 11 degrees of freedom, so differences
    // between the cell means widen its deviation; it is not a pooled within-cells value.
    const Stats s = stats(all.data(), 12);
    const double sd = std::sqrt(s.var), h = t975(11) * sd / std::sqrt(12.0);
    const std::string line = " For entire sample" + std::string(20, ' ') + fmt("%11.3f", s.mean) +
                             fmt("%11.3f", sd) + "         12" + fmt("%11.3f", s.mean - h) +
                             fmt("%11.3f", s.mean + h);
    EXPECT_TRUE(r.has(line)) << line << "\n" << r.out;
  }
}

TEST(CellMeans, NarrowPagesTwoFactorsNoFactorAndSelectedVariables) {
  // Below 102 columns there is no interval; the factor line of A comes only when A changes.
  const std::string two =
      "DATA LIST FREE / Y1 Y2 A B.\nBEGIN DATA\n"
      "1 2 1 1\n2 3 1 1\n3 5 1 2\n4 4 1 2\n6 6 2 1\n5 2 2 1\n3 3 2 2\n7 8 2 2\nEND DATA.\n"
      "SET WIDTH=80.\n"
      "MANOVA Y1 Y2 BY A(1,2) B(1,2) /PRINT CELLINFO(MEANS) /OMEANS VARIABLES(Y2) /DESIGN.\n";
  const Result r = run(two);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("95 percent"));
  EXPECT_FALSE(r.has("Variable .. Y1 "));
  // Each level of A has two cells of B below it, so a factor line repeated for every cell would be
  // counted twice. The newline in the pattern requires the line to end after the code.
  EXPECT_EQ(r.count("  A                      1\n"), 1) << r.out;
  EXPECT_EQ(r.count("  A                      2\n"), 1);
  // Y2 in cell (1, 1): 2 and 3.
  EXPECT_TRUE(r.has("   B                      1" + std::string(11, ' ') +
                    "      2.500      0.707          2\n"))
      << r.out;

  // Without BY only the entire sample is shown, under a heading without FACTOR and CODE.
  const Result d = run(data_block() + "MANOVA Y1 /PRINT CELLINFO(MEANS).\n");
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_TRUE(d.has("\n" + std::string(44, ' ') + " Mean  Std. Dev."));
  EXPECT_FALSE(d.has("FACTOR"));
  std::vector<double> all;
  for (int g = 0; g < 3; ++g) all.insert(all.end(), kY1[g], kY1[g] + 4);
  const Stats s = stats(all.data(), 12);
  // With no factor the three groups fall together into one sample of 12. The pattern stops at the
  // count, so what follows on that line is not compared.
  EXPECT_TRUE(d.has(" For entire sample" + std::string(20, ' ') + fmt("%11.3f", s.mean) +
                    fmt("%11.3f", std::sqrt(s.var)) + "         12"));
}

TEST(CellMeans, CountsBelowTwoShowNoInterval) {
  // Weight 0.4 rounds to a count of 0: no interval (no degrees of freedom), nothing added to
  // the sample count; the cell of two cases keeps its interval with t(0.975, 1).
  const Result r = run(
      "DATA LIST FREE / Y1 G W.\nBEGIN DATA\n1 1 0.4\n2 2 1\n3 2 1\n4 3 1\n6 3 1\n8 3 1\n"
      "END DATA.\nWEIGHT BY W.\nMANOVA Y1 BY G(1,3) /PRINT CELLINFO(MEANS) /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("  G                      1                  1.000      0.000          0\n"))
      << r.out;
  // Cell 2 holds 2 and 3: mean 2.5, variance 0.5, one degree of freedom. With t about 12.706 the
  // half-width is about 6.353, so the lower limit is negative.
  const double h = t975(1) * std::sqrt(0.5) / std::sqrt(2.0);
  EXPECT_TRUE(r.has("  G                      2                  2.500      0.707          2" +
                    fmt("%11.3f", 2.5 - h) + fmt("%11.3f", 2.5 + h)));
  // The mean still uses the fractional weight: 0.4 * 1 + 2 + 3 + 4 + 6 + 8 = 23.4 over a weight
  // sum of 5.4.
  EXPECT_TRUE(r.has(" For entire sample" + std::string(20, ' ') + fmt("%11.3f", 23.4 / 5.4)));
  for (const std::string& line : r.lines) {
    if (line.rfind(" For entire sample", 0) == 0) {
      // The label and padding take 38 characters and the mean and deviation 11 each, so the count
      // field starts at offset 60.
      EXPECT_EQ(line.substr(60, 11), "          5");
    }
  }
}

TEST(Homogeneity, CochranAndBartlettBoxAgreeWithTheData) {
  const Result r = run(kFull);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Univariate Homogeneity of Variance Tests"));
  for (int v = 0; v < 2; ++v) {
    const auto& y = v == 0 ? kY1 : kY2;
    double var[3], smax = 0, sum = 0, ss = 0, sumlog = 0;
    for (int g = 0; g < 3; ++g) {
      var[g] = stats(y[g], 4).var;
      smax = std::max(smax, var[g]);
      sum += var[g];
      // Each cell of four has 3 degrees of freedom, so 3 times its variance gives back its sum of
      // squares.
      ss += 3 * var[g];
      sumlog += 3 * std::log(var[g]);
    }
    const double C = smax / sum;
    // Cochran's C is turned into F = (k - 1)C / (1 - C) with 3 and 6 degrees of freedom, and the
    // tail is multiplied by the k = 3 cells that could have been the largest. That product can
    // exceed 1, hence the cap. For Y1 the variances are 5/3, 10/3 and 5/3, so C = 0.5 and F = 2.
    const double pc = std::min(1.0, 3 * upper_f(2 * C / (1 - C), 3, 6));
    const std::string cochran = at("       Cochrans C(3,3) = ", 42) + fmt("%16.5f", C) + ", P =" +
                                fmt("%6.3f", pc) + " (approx.)";
    EXPECT_TRUE(r.has(cochran)) << cochran << "\n" << r.out;
    // Box's F approximation of Bartlett's test, k = 3 cells of 4, D = 9.
    const double M = 9 * std::log(ss / 9) - sumlog;
    // The three reciprocals of 3 sum to 1; less 1/9 and divided by 3(k - 1) = 6, A is 4/27. Then
    // f2 = (k + 1) / A² = 182.25.
    const double A = (3.0 / 3 - 1.0 / 9) / 6;
    const double f2 = 4 / (A * A), b = f2 / (1 - A + 2 / f2);
    const double F = f2 * M / (2 * (b - M));
    // The heading shows f2 rounded to the nearest integer, here 182, while the probability is
    // taken with the unrounded 182.25.
    const std::string bartlett = at("       Bartlett-Box F(2," + std::to_string(int(f2 + 0.5)) +
                                        ") = ",
                                    42) +
                                 fmt("%16.5f", F) + ", P =" + fmt("%6.3f", upper_f(F, 2, f2));
    EXPECT_TRUE(r.has(bartlett)) << bartlett << "\n" << r.out;
  }
}

TEST(Homogeneity, OneCaseCellsAndCellsWithoutVariance) {
  const std::string data =
      "DATA LIST FREE / Y1 Y2 G.\nBEGIN DATA\n"
      "1 2 1\n2 2 1\n3 2 1\n4 2 2\n5 6 3\n7 5 3\n9 1 3\nEND DATA.\n"
      "MANOVA Y1 Y2 BY G(1,3) /PRINT HOMOGENEITY(COCHRAN) /DESIGN.\n";
  const Result r = run(data);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("       1 Cell contains only one observation, Barlett-Box test cannot be "
                    "performed."));
  EXPECT_TRUE(r.has("         This cell is omitted from the Cochran test."));
  EXPECT_FALSE(r.has("Bartlett-Box F("));
  // Y1: variances 1 and 4 over the two cells of three cases: C = 0.8, dfC = int(3 - 0.5) = 2.
  EXPECT_TRUE(r.has(at("       Cochrans C(2,2) = ", 42) + fmt("%16.5f", 0.8) + ", P =" +
                    fmt("%6.3f", std::min(1.0, 2 * upper_f(4.0, 2, 2)))))
      << r.out;

  // Equal counts, Y2 constant in one cell: the note replaces the Bartlett-Box line.
  const std::string zero =
      "DATA LIST FREE / Y1 Y2 G.\nBEGIN DATA\n"
      "1 2 1\n2 2 1\n3 2 1\n4 1 2\n6 3 2\n5 5 2\nEND DATA.\n"
      "MANOVA Y1 Y2 BY G(1,2) /PRINT HOMOGENEITY(BARTLETT) /DESIGN.\n";
  const Result z = run(zero);
  ASSERT_EQ(z.status, 0) << z.out;
  EXPECT_EQ(z.count("Bartlett-Box F(1,"), 1) << z.out;   // Y1 only
  EXPECT_TRUE(z.has("       1 Cell has zero variance, Bartlett-Box test cannot be done."));
}

TEST(CellMatrices, DeterminantsAndBoxsMAgreeWithTheData) {
  const Result r = run(kFull);
  ASSERT_EQ(r.status, 0) << r.out;
  // The whole list is compared, so an additional message fails the test just as a missing one
  // does.
  EXPECT_EQ(numbers(r.out), std::vector<int>{12126}) << r.out;
  // pooled holds the variance of Y1, the covariance and the variance of Y2, in that order. Plain
  // averages over the cells are enough because the cells have equal counts.
  double lg[3], pooled[3] = {0, 0, 0};
  for (int g = 0; g < 3; ++g) {
    const double a = stats(kY1[g], 4).var, d = stats(kY2[g], 4).var, b = cov(kY1[g], kY2[g], 4);
    pooled[0] += a / 3, pooled[1] += b / 3, pooled[2] += d / 3;
    // Cell 1 has variances 5/3 and 5/3 and covariance 4/3, so its determinant is 25/9 - 16/9 = 1
    // and its logarithm 0. The data must keep every determinant positive for the logarithms to
    // exist.
    const double det = a * d - b * b;
    lg[g] = std::log(det);
    EXPECT_TRUE(r.has(" Cell Number .. " + std::to_string(g + 1)));
    EXPECT_TRUE(r.has(" Determinant of Covariance matrix of dependent variables = " +
                      fmt("%16.5f", det)))
        << det;
    EXPECT_TRUE(r.has(at(" LOG(Determinant) = ", 60) + fmt("%16.5f", lg[g])));
    // Correlation below the diagonal, the standard deviation on it.
    EXPECT_TRUE(r.has(fmt("%8.5f", b / std::sqrt(a * d)) + fmt("%17.5f", std::sqrt(d)) + "\n"))
        << g << "\n" << r.out;
  }
  EXPECT_TRUE(r.has(" Sum of Squares and Cross-Products matrix"));
  EXPECT_TRUE(r.has(" Variance-Covariance matrix"));
  EXPECT_TRUE(r.has(" Correlation matrix with Standard Deviations on Diagonal"));
  EXPECT_TRUE(r.has(" Pooled within-cells Variance-Covariance matrix\n"));
  const double L = std::log(pooled[0] * pooled[2] - pooled[1] * pooled[1]);
  EXPECT_TRUE(r.has(at(" Determinant of pooled Covariance matrix of dependent vars. = ", 63) +
                    fmt("%15.5f", std::exp(L))));
  // The caption is the same as on the cell lines; the different column and field width tell the
  // pooled line apart from them.
  EXPECT_TRUE(r.has(at(" LOG(Determinant) = ", 63) + fmt("%15.5f", L)));

  // Box's M for p = 2, three cells of 4: n_c = 3, nu = 9.
  const double M = 9 * L - 3 * (lg[0] + lg[1] + lg[2]);
  // a1 and a2 are the correction terms of Box's approximations. With these counts a1 = 26/81 and
  // a2 = 26/243, so a2 exceeds a1² and the F formula below is the one for that case.
  const double a1 = 13.0 * (1.0 - 1.0 / 9) / 36, a2 = 4.0 * (1.0 / 3 - 1.0 / 81) / 12;
  const double f2 = 8 / (a2 - a1 * a1), F = M * (1 - a1 - 6 / f2) / 6;
  const double chi = (1 - a1) * M, x = chi / 2;
  const double pchi = std::exp(-x) * (1 + x + x * x / 2);   // chi-square upper tail, 6 df
  EXPECT_TRUE(r.has(" Multivariate test for Homogeneity of Dispersion matrices"));
  EXPECT_TRUE(r.has(at(" Boxs M = ", 31) + fmt("%12.5f", M) + "\n")) << r.out;
  // Here the degrees of freedom are truncated, unlike in the Bartlett-Box line: f2 is about
  // 2018.77 and prints as 2018. The probability uses the full value.
  EXPECT_TRUE(r.has(at(" F WITH (6," + std::to_string(int(f2)) + ") DF = ", 31) +
                    fmt("%12.5f", F) + ", P = " + fmt("%6.3f", upper_f(F, 6, f2)) +
                    " (Approx.)"));
  EXPECT_TRUE(r.has(at(" Chi-Square with 6 DF = ", 31) + fmt("%12.5f", chi) + ", P = " +
                    fmt("%6.3f", pchi) + " (Approx.)"));
}

TEST(CellReports, RenameKeepsTheNamesOfTheVariableList) {
  std::string cmd = kFull;
  // Replaces the six characters of "/PRINT" with the new subcommand followed by the same text,
  // which puts RENAME ahead of PRINT and leaves the rest alone.
  cmd.replace(cmd.find("/PRINT"), 6, "/RENAME=AA BB /PRINT");
  const Result r = run(cmd);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(" Variable .. Y1"), 2) << r.out;   // means table and homogeneity tests
  EXPECT_FALSE(r.has(" Variable .. AA"));
  EXPECT_TRUE(r.has("\n Y1                  1.66667\n"));   // covariance row of cell 1
  EXPECT_TRUE(r.has("\n AA  "));                             // the tests use the new names
}

TEST(CellMatrices, CellsAndRunsLeftOut) {
  struct Case {
    const char* data;   // Y1 Y2 G triples
    const char* request;  // after MANOVA
    // The complete expected sequence of message numbers, repeats and order included.
    std::vector<int> messages;
    std::vector<const char*> present, absent;
  };
  // Box's M needs at least two usable cells. The first entry has one left after the one-case cell
  // and gets the refusal; the second drops a singular cell, still has two, and gets the test. In
  // the third, cell 1 has Y2 = 2 * Y1 and cell 2 has two cases, too few for a nonsingular 2 by 2
  // matrix, so nothing remains to pool.
  const Case cases[] = {
      // A one-case cell: 12170, and one usable cell remains: no test.
      {"1 2 1\n2 3 1\n4 3 1\n5 5 2\n", "Y1 Y2 BY G(1,2) /PRINT CELLINFO(COV) HOMOGENEITY(BOXM)",
       {12126, 12170},
       {" Pooled within-cells Variance-Covariance matrix (non-singular cells)",
        "         1 cell with only one observation.\n",
        "         0 cells with singular Variance-Covariance matrix.\n",
        " Boxs M-test cannot be performed."},
       {" Boxs M = "}},
      // Proportional variables in cell 2: 12171, its determinant is not printed.
      {"1 2 1\n2 3 1\n4 3 1\n1 2 2\n2 4 2\n3 6 2\n5 5 3\n6 4 3\n7 9 3\n",
       "Y1 Y2 BY G(1,3) /PRINT HOMOGENEITY(BOXM)", {12126, 12171},
       {"         0 cells with only one observation.\n",
        "         1 cell with singular Variance-Covariance matrix.\n", " Boxs M = "},
       {}},
      // Every cell singular: 12171 twice and 12172.
      {"1 2 1\n2 4 1\n3 6 1\n1 1 2\n2 2 2\n", "Y1 Y2 BY G(1,2) /PRINT HOMOGENEITY(BOXM)",
       {12126, 12171, 12171, 12172}, {" Boxs M-test cannot be performed."}, {"Pooled"}},
      // One case per cell: no within-cells degrees of freedom, neither report.
      {"1 2 1\n2 3 2\n4 1 3\n", "Y1 Y2 BY G(1,3) /PRINT CELLINFO(COV) HOMOGENEITY(BOXM COCHRAN)",
       {12126, 12169}, {}, {"Cell Number ..", "Univariate Homogeneity", "Pooled"}},
      // SSCP alone still brings the determinants, but no test.
      {"1 2 1\n2 3 1\n4 3 1\n5 5 2\n7 5 2\n6 1 2\n", "Y1 Y2 BY G(1,2) /PRINT CELLINFO(SSCP)",
       {12126},
       {" Sum of Squares and Cross-Products matrix",
        " Determinant of Covariance matrix of dependent variables = ",
        " Determinant of pooled Covariance matrix of dependent vars. = "},
       {"Variance-Covariance matrix", "Boxs M"}},
      // One analysed variable: nothing at all.
      {"1 2 1\n2 3 1\n4 3 2\n5 5 2\n", "Y1 BY G(1,2) /PRINT CELLINFO(COV SSCP)", {12126}, {},
       {"Cell Number ..", "Pooled"}},
      // One dependent variable and a covariate: matrices without determinants.
      {"1 2 1\n2 3 1\n4 3 1\n5 5 2\n7 5 2\n6 1 2\n", "Y1 BY G(1,2) WITH Y2 /PRINT CELLINFO(COV)",
       {12126},
       {" Variance-Covariance matrix", " Pooled within-cells Variance-Covariance matrix\n"},
       {"Determinant"}},
  };
  for (const Case& c : cases) {
    const std::string cmd = std::string("DATA LIST FREE / Y1 Y2 G.\nBEGIN DATA\n") + c.data +
                            "END DATA.\nMANOVA " + c.request + " /DESIGN.\n";
    const Result r = run(cmd);
    // Leaving out a cell or a whole report is not an error, so the status is 0 throughout. A
    // failure here ends the test, and the later entries are not run.
    ASSERT_EQ(r.status, 0) << cmd << r.out;
    std::vector<int> found = numbers(r.out);
    EXPECT_EQ(found, c.messages) << cmd << r.out;
    for (const char* text : c.present) EXPECT_TRUE(r.has(text)) << cmd << text << "\n" << r.out;
    for (const char* text : c.absent) EXPECT_FALSE(r.has(text)) << cmd << text << "\n" << r.out;
  }
}

}  // namespace
