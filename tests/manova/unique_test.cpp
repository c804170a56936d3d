// UNIQUE and SEQUENTIAL sums of squares of unbalanced designs through kora, against type III
// and type I values computed apart (least squares with sum-to-zero coding, each effect's sums
// of squares the drop in fit when it leaves the model; multivariate criteria from the roots of
// E^-1 H), held here to the printed digits: two- and three-factor designs with and without
// covariates and interactions, effects in either order, and repeated measures with unequal groups.
#include <gtest/gtest.h>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

const char kFeeding[] =
    "DATA LIST FREE / DIET SEX START GAIN FEED.\n"
    "BEGIN DATA\n"
    "1 1 20.1 9.2 31.0   1 1 21.4 9.9 32.5   1 1 19.0 8.7 30.2   1 2 22.3 8.8 30.9\n"
    "1 2 20.8 8.1 29.4   2 1 19.7 10.6 33.1  2 1 21.9 11.4 34.8  2 1 20.4 10.9 33.6\n"
    "2 1 22.6 11.8 35.2  2 2 21.1 10.0 32.0  2 2 19.5 9.4 31.1   2 2 20.0 9.6 31.7\n"
    "3 1 20.9 12.1 36.0  3 1 21.7 12.6 36.9  3 2 19.8 11.0 34.2  3 2 22.0 11.9 35.5\n"
    "3 2 21.2 11.4 34.9  3 2 20.3 11.1 34.4\n"
    "END DATA.\n";

// Two by two by three, cell sizes 1 to 4, with a covariate X.
const char kThreeFactor[] =
    "DATA LIST FREE / A B C X Y.\n"
    "BEGIN DATA\n"
    "1 1 1 50.0 17.3  1 1 1 48.6 16.0  1 1 2 47.7 16.6  1 1 2 50.3 19.2  1 1 2 47.5 16.9\n"
    "1 1 3 52.4 19.2  1 2 1 50.5 15.3  1 2 1 49.9 16.9  1 2 1 43.3 15.1  1 2 1 40.5 14.0\n"
    "1 2 2 40.8 15.8  1 2 2 43.7 16.6  1 2 3 50.8 17.7  1 2 3 37.4 16.0  1 2 3 49.8 17.9\n"
    "2 1 1 42.3 18.5  2 1 1 45.1 18.4  2 1 1 55.3 19.4  2 1 2 49.8 21.4  2 1 3 47.1 20.9\n"
    "2 1 3 50.6 21.4  2 2 1 43.9 19.1  2 2 1 56.8 18.7  2 2 1 54.3 20.1  2 2 1 46.8 21.3\n"
    "2 2 2 53.8 19.6  2 2 2 50.4 21.0  2 2 3 49.1 21.8  2 2 3 49.7 21.8  2 2 3 57.2 21.2\n"
    "END DATA.\n";

// Three groups of 2, 3 and 5 subjects, three trials each.
const char kRepeated[] =
    "DATA LIST FREE / G Y1 Y2 Y3.\n"
    "BEGIN DATA\n"
    "1 12 15 19  1 10 14 15\n"
    "2 11 13 18  2 14 15 21  2 9 13 16\n"
    "3 13 14 16  3 15 17 18  3 10 12 16  3 12 16 17  3 14 15 20\n"
    "END DATA.\n";

struct Row {
  const char* label;
  const char* ss;
  int df;
  const char* ms;
  const char* f;     // null for the error row
  const char* sig;
};

// A row of the univariate table: the label in 20 columns after one blank, then the values in
// 11, 7, 9, 9 and 9 columns.
std::string line(const Row& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " %-20s%11s %7d %9s", r.label, r.ss, r.df, r.ms);
  std::string s = buf;
  if (r.f) {
    std::snprintf(buf, sizeof buf, " %9s %9s", r.f, r.sig);
    s += buf;
  }
  return s + "\n";
}

struct Table {
  const char* name;
  const char* data;
  const char* command;
  const char* heading;
  std::vector<Row> rows;
};

// Three groups with a concomitant X that the design takes as a continuous item.
const char kConcomitant[] =
    "DATA LIST FREE / A X Y.\n"
    "BEGIN DATA\n"
    "1 2.0 5.1  1 3.5 6.0  1 4.1 7.2  1 5.0 7.1\n"
    "2 1.0 3.9  2 2.2 4.8  2 6.3 8.9\n"
    "3 3.3 7.7  3 4.4 8.1  3 5.9 9.6  3 7.0 10.4  3 2.5 6.2\n"
    "END DATA.\n";

const char kUnique[] = "using UNIQUE sums of squares";
const char kSequential[] = "using SEQUENTIAL Sums of Squares";

const Table kTables[] = {
    {"interaction design, unique", kFeeding,
     "MANOVA GAIN BY DIET(1,3) SEX(1,2) /DESIGN=DIET SEX DIET BY SEX.\n", kUnique,
     {{"WITHIN+RESIDUAL", "2.62", 12, "0.22", nullptr, nullptr},
      {"DIET", "22.61", 2, "11.31", "51.77", "0.000"},
      {"SEX", "5.10", 1, "5.10", "23.36", "0.000"},
      {"DIET BY SEX", "0.38", 2, "0.19", "0.88", "0.441"}}},
    {"interaction design, sequential", kFeeding,
     "MANOVA GAIN BY DIET(1,3) SEX(1,2) /METHOD=SSTYPE(SEQUENTIAL)\n"
     " /DESIGN=DIET SEX DIET BY SEX.\n",
     kSequential,
     {{"WITHIN+RESIDUAL", "2.62", 12, "0.22", nullptr, nullptr},
      {"DIET", "20.56", 2, "10.28", "47.07", "0.000"},
      {"SEX", "5.65", 1, "5.65", "25.87", "0.000"},
      {"DIET BY SEX", "0.38", 2, "0.19", "0.88", "0.441"}}},
    // Unique sums of squares do not depend on the order of the effects.
    {"main effects, unique", kFeeding, "MANOVA GAIN BY DIET(1,3) SEX(1,2) /DESIGN=DIET SEX.\n",
     kUnique,
     {{"WITHIN+RESIDUAL", "3.00", 14, "0.21", nullptr, nullptr},
      {"DIET", "24.28", 2, "12.14", "56.57", "0.000"},
      {"SEX", "5.65", 1, "5.65", "26.33", "0.000"}}},
    {"main effects reordered, unique", kFeeding,
     "MANOVA GAIN BY DIET(1,3) SEX(1,2) /DESIGN=SEX DIET.\n", kUnique,
     {{"WITHIN+RESIDUAL", "3.00", 14, "0.21", nullptr, nullptr},
      {"DIET", "24.28", 2, "12.14", "56.57", "0.000"},
      {"SEX", "5.65", 1, "5.65", "26.33", "0.000"}}},
    {"main effects reordered, sequential", kFeeding,
     "MANOVA GAIN BY DIET(1,3) SEX(1,2) /METHOD=SSTYPE(SEQUENTIAL) /DESIGN=SEX DIET.\n",
     kSequential,
     {{"SEX", "1.93", 1, "1.93", "9.01", "0.010"},
      {"DIET", "24.28", 2, "12.14", "56.57", "0.000"}}},
    {"three factors with a covariate, unique", kThreeFactor,
     "MANOVA Y BY A(1,2) B(1,2) C(1,3) WITH X /DESIGN=A B C A BY B A BY C.\n", kUnique,
     {{"WITHIN+RESIDUAL", "17.74", 21, "0.84", nullptr, nullptr},
      {"A", "63.80", 1, "63.80", "75.51", "0.000"},
      {"B", "1.35", 1, "1.35", "1.60", "0.220"},
      {"C", "20.62", 2, "10.31", "12.20", "0.000"},
      {"A BY B", "2.59", 1, "2.59", "3.07", "0.094"},
      {"A BY C", "0.02", 2, "0.01", "0.01", "0.987"}}},
    {"three factors, unique", kThreeFactor,
     "MANOVA Y BY A(1,2) B(1,2) C(1,3) /DESIGN=A B C A BY B A BY C.\n", kUnique,
     {{"WITHIN+RESIDUAL", "20.11", 22, "0.91", nullptr, nullptr},
      {"A", "78.81", 1, "78.81", "86.24", "0.000"},
      {"B", "1.90", 1, "1.90", "2.08", "0.163"},
      {"C", "22.47", 2, "11.23", "12.29", "0.000"},
      {"A BY B", "6.41", 1, "6.41", "7.02", "0.015"},
      {"A BY C", "0.23", 2, "0.12", "0.13", "0.882"}}},
    {"three factors, sequential", kThreeFactor,
     "MANOVA Y BY A(1,2) B(1,2) C(1,3) /METHOD=SSTYPE(SEQUENTIAL)\n"
     " /DESIGN=A B C A BY B A BY C.\n",
     kSequential,
     {{"WITHIN+RESIDUAL", "20.11", 22, "0.91", nullptr, nullptr},
      {"A", "97.56", 1, "97.56", "106.76", "0.000"},
      {"B", "1.39", 1, "1.39", "1.52", "0.231"},
      {"C", "22.80", 2, "11.40", "12.47", "0.000"},
      {"A BY B", "6.25", 1, "6.25", "6.83", "0.016"},
      {"A BY C", "0.23", 2, "0.12", "0.13", "0.882"}}},
    // The design's rows come from the cases one at a time, read back from the scratch file.
    {"a continuous item in the design, unique", kConcomitant,
     "MANOVA Y X BY A(1,3) /ANALYSIS=Y /DESIGN=X A.\n", kUnique,
     {{"WITHIN+RESIDUAL", "0.96", 8, "0.12", nullptr, nullptr},
      {"X", "27.08", 1, "27.08", "226.71", "0.000"},
      {"A", "3.77", 2, "1.89", "15.80", "0.002"}}},
    {"repeated measures, unequal groups, unique", kRepeated,
     "MANOVA Y1 Y2 Y3 BY G(1,3) /WSFACTORS=TIME(3) /PRINT=SIGNIF(AVERAGED) /DESIGN.\n",
     kUnique,
     {{"WITHIN CELLS", "14.91", 14, "1.07", nullptr, nullptr},
      {"TIME", "150.49", 2, "75.24", "70.65", "0.000"},
      {"G BY TIME", "7.89", 4, "1.97", "1.85", "0.175"}}},
    {"repeated measures, unequal groups, sequential", kRepeated,
     "MANOVA Y1 Y2 Y3 BY G(1,3) /WSFACTORS=TIME(3) /PRINT=SIGNIF(AVERAGED)\n"
     " /METHOD=SSTYPE(SEQUENTIAL) /DESIGN.\n",
     kSequential,
     {{"TIME", "157.87", 2, "78.93", "74.11", "0.000"},
      {"G BY TIME", "7.89", 4, "1.97", "1.85", "0.175"}}},
};

TEST(UniqueSums, UnivariateTablesMatchTypeThreeAndTypeOneValues) {
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.name);
    const Result r = run(std::string(t.data) + t.command);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(t.heading)) << r.out;
    for (const Row& row : t.rows) EXPECT_TRUE(r.has(line(row))) << line(row) << r.out;
  }
}

// The value printed after `label` on the first line that starts with it after `from`.
std::string token_after(const std::string& out, const std::string& from, const std::string& label) {
  size_t at = out.find(from);
  if (at == std::string::npos) return "";
  at = out.find("\n " + label, at);
  if (at == std::string::npos) return "";
  std::istringstream in(out.substr(at + 2 + label.size(), 200));
  std::string value;
  in >> value;
  return value;
}

struct Criteria {
  const char* effect;
  const char* pillai;
  const char* hotelling;
  const char* wilks;
  const char* roy;
};

TEST(UniqueSums, MultivariateCriteriaOfUnbalancedDesigns) {
  struct Case {
    const char* name;
    std::string commands;
    std::vector<Criteria> effects;
  };
  const Case cases[] = {
      {"two dependent variables and a covariate",
       std::string(kFeeding) +
           "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START /DESIGN=DIET SEX DIET BY SEX.\n",
       {{"DIET", "1.62150", "299.63652", "0.00125", "0.99666"},
        {"SEX", "0.98610", "70.94514", "0.01390", "0.98610"},
        {"DIET BY SEX", "0.79121", "3.12042", "0.23607", "0.75508"}}},
      {"repeated measures, unweighted within-subjects effect",
       std::string(kRepeated) + "MANOVA Y1 Y2 Y3 BY G(1,3) /WSFACTORS=TIME(3) /DESIGN.\n",
       {{"TIME", "0.96977", "32.08274", "0.03023", "0.96977"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.commands);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const Criteria& e : c.effects) {
      const std::string from = std::string("EFFECT .. ") + e.effect + "\n";
      EXPECT_EQ(token_after(r.out, from, "Pillais"), e.pillai) << e.effect << r.out;
      EXPECT_EQ(token_after(r.out, from, "Hotellings"), e.hotelling) << e.effect;
      EXPECT_EQ(token_after(r.out, from, "Wilks"), e.wilks) << e.effect;
      EXPECT_EQ(token_after(r.out, from, "Roys"), e.roy) << e.effect;
    }
  }
}

TEST(UniqueSums, CovariateDesignUnivariateTestsAreUnique) {
  const Result r = run(std::string(kFeeding) +
                       "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START\n"
                       " /DESIGN=DIET SEX DIET BY SEX.\n");
  const std::string from = "EFFECT .. DIET (Cont.)\n";
  EXPECT_EQ(token_after(r.out, from, "GAIN"), "21.22791") << r.out;
  EXPECT_EQ(token_after(r.out, from, "FEED"), "56.67513") << r.out;
}

TEST(UniqueSums, ParameterEstimatesOfAThreeFactorCovarianceDesign) {
  const Result r = run(std::string(kThreeFactor) +
                       "MANOVA Y BY A(1,2) B(1,2) C(1,3) WITH X /PRINT=PARAMETERS(ESTIM)\n"
                       " /DESIGN=A B C A BY B A BY C.\n");
  // Least-squares coefficients of the deviation-coded columns 2 to 8, adjusted for X.
  const double want[] = {-1.6271585318, 0.22398465458, -1.0181777527, 0.065868866628,
                         0.34171088635, 0.0091718131966, -0.042031915842};
  for (int k = 0; k < 7; ++k) {
    char label[32];
    std::snprintf(label, sizeof label, "\n%9d ", k + 2);
    const size_t at = r.out.find(label);
    ASSERT_NE(at, std::string::npos) << label << r.out;
    EXPECT_NEAR(std::strtod(r.out.c_str() + at + 11, nullptr), want[k], 1e-10) << k + 2;
  }
}

// The first `rows` lines after `title` that hold exactly `labels` + `cols` numbers, the values
// with decimals (a "." is a blank entry), each without its leading labels.
std::vector<std::vector<double>> table_after(const std::string& out, const std::string& title,
                                             int rows, int labels, int cols) {
  std::vector<std::vector<double>> found;
  const size_t at = out.find(title);
  if (at == std::string::npos) return found;
  std::istringstream in(out.substr(at));
  for (std::string text; static_cast<int>(found.size()) < rows && std::getline(in, text);) {
    std::istringstream words(text);
    std::vector<double> values;
    bool numeric = true;
    for (std::string w; words >> w;) {
      char* end = nullptr;
      const double x = w == "." ? NAN : std::strtod(w.c_str(), &end);
      if (w != "." && (end == w.c_str() || *end != '\0')) numeric = false;
      // Values carry decimals; the numbers of a heading line do not.
      if (static_cast<int>(values.size()) >= labels && w.find('.') == std::string::npos)
        numeric = false;
      values.push_back(x);
    }
    if (numeric && static_cast<int>(values.size()) == labels + cols)
      found.emplace_back(values.begin() + labels, values.end());
  }
  return found;
}

// The solution matrix, bias indices, optimal contrasts and collinearity table of the 3 by 2
// design, against values computed apart: the weighted design of the cell means factored by
// QR (positive diagonal), the basis W X R^-1 with each effect's columns taken from the factor
// of the design with that effect last, and the Belsley-Kuh-Welsch diagnostics of the
// unit-scaled weighted design. A basis column's sign is not fixed by the method.
TEST(UniqueSums, SolutionBiasOptimalAndCollinearityTables) {
  const Result r = run(std::string(kFeeding) +
                       "MANOVA GAIN BY DIET(1,3) SEX(1,2)\n"
                       " /PRINT=DESIGN(SOLUTION BIAS COLLINEARITY) PARAMETERS(OPTIMAL)\n"
                       " /DESIGN=DIET SEX DIET BY SEX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const double solution[6][6] = {
      {0.67937, 0.77825, -0.50529, 0.67937, 0.77825, -0.50529},
      {0.67937, 0.77825, -0.50529, -0.67937, -0.77825, 0.50529},
      {0.67937, 0.03384, 1.01058, 0.67937, 0.03384, 1.01058},
      {0.67937, 0.03384, 1.01058, -0.67937, -0.03384, -1.01058},
      {0.67937, -0.81208, -0.50529, 0.67937, -0.81208, -0.50529},
      {0.67937, -0.81208, -0.50529, -0.67937, 0.81208, 0.50529}};
  const auto s = table_after(r.out, "Solution Matrix for Between-Subjects Design", 6, 2, 6);
  ASSERT_EQ(s.size(), 6u) << r.out;
  for (int j = 0; j < 6; ++j) {
    const double sign = s[0][j] * solution[0][j] < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i][j], sign * solution[i][j], 5e-6) << i << j;
  }
  const double bias[4][4] = {{18.0, 0.11111, 0.0, 1.0},
                             {NAN, 23.88889, 1.00952, 0.67619},
                             {NAN, NAN, 16.99048, 0.15341},
                             {NAN, NAN, NAN, 22.17040}};
  const auto b = table_after(r.out, "Bias Indices for SEQUENTIAL Ordering", 4, 1, 4);
  ASSERT_EQ(b.size(), 4u) << r.out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (std::isnan(bias[i][j]))
        EXPECT_TRUE(std::isnan(b[i][j])) << i << j;
      else
        EXPECT_NEAR(b[i][j], bias[i][j], 5e-6) << i << j;
    }
  const double optimal[6][4] = {{28.73462, -3.76726, 1.53462, -0.40404},
                                {28.73462, -3.76726, -1.53462, 0.40404},
                                {28.73462, -0.02466, 1.53462, 0.60852},
                                {28.73462, -0.02466, -1.53462, -0.60852},
                                {28.73462, 3.79193, 1.53462, -0.20448},
                                {28.73462, 3.79193, -1.53462, 0.20448}};
  const auto o = table_after(r.out, "Optimal Contrast Coefficients for Variable .. GAIN", 6, 1, 4);
  ASSERT_EQ(o.size(), 6u) << r.out;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(o[i][j], optimal[i][j], 5e-6) << i << j;
  const double collinearity[6][8] = {
      {1.362, 1.000, 0.027, 0.090, 0.080, 0.027, 0.090, 0.080},
      {1.200, 1.135, 0.097, 0.072, 0.098, 0.097, 0.072, 0.098},
      {0.959, 1.421, 0.429, 0.003, 0.052, 0.429, 0.003, 0.052},
      {0.912, 1.494, 0.353, 0.135, 0.018, 0.353, 0.135, 0.018},
      {0.749, 1.819, 0.049, 0.239, 0.352, 0.049, 0.239, 0.352},
      {0.628, 2.170, 0.044, 0.461, 0.400, 0.044, 0.461, 0.400}};
  const auto c = table_after(r.out, "Collinearity Diagnostics using Singular Value", 6, 1, 8);
  ASSERT_EQ(c.size(), 6u) << r.out;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 8; ++j) EXPECT_NEAR(c[i][j], collinearity[i][j], 5e-4) << i << j;
}

// A factor named twice makes its second columns copies of the first: their singular values are
// negligible, print as 0 with a blank condition index, and every design column's proportions
// still add up to 1 over the roots.
TEST(UniqueSums, CollinearityOfARepeatedFactor) {
  const Result r = run(
      "DATA LIST FREE / A Y.\nBEGIN DATA\n1 2  1 3  2 5  2 6  3 8  3 9  3 7\nEND DATA.\n"
      "MANOVA Y BY A(1,3) /PRINT=DESIGN(COLLINEARITY) /DESIGN=A A.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string title = "Collinearity Diagnostics using Singular Value";
  const auto at = r.out.find(title);
  ASSERT_NE(at, std::string::npos);
  const std::string table = r.out.substr(at, r.out.find(" - - -", at) - at);
  // The two negligible roots, last: singular value 0.000 and a blank condition index.
  int blanks = 0;
  for (size_t p = table.find("0.000          ."); p != std::string::npos;
       p = table.find("0.000          .", p + 1))
    ++blanks;
  EXPECT_EQ(blanks, 2) << table;
  std::vector<double> sums(5, 0.0);
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() != 8 || w[0].find('.') != std::string::npos) continue;
    for (int j = 0; j < 5; ++j) sums[j] += std::strtod(w[3 + j].c_str(), nullptr);
  }
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(sums[j], 1.0, 2.5e-3) << "column " << j + 1;
}

}  // namespace

// A 9 by 5 design of 1 to 3 cases a cell, two variables on large offsets: 45 design columns and
// cells, more than the factorisation takes in one batch or block, so its batches, blocks and
// stretches meet their ends. Sums of squares, estimates and standard errors against exact
// rational least squares with sum-to-zero coding computed apart.
TEST(UniqueSums, ManyCellsMatchExactLeastSquares) {
  std::string data = "DATA LIST FREE / A B Y1 Y2.\nBEGIN DATA\n";
  for (int a = 1; a <= 9; ++a)
    for (int b = 1; b <= 5; ++b)
      for (int k = 0; k < 1 + (a * 7 + b * 3) % 3; ++k) {
        char line[64];
        const int y1 = 10000 + (a * 37 + b * 11 + k * 7) % 23 + 5 * a;
        const int y2 = 5000 + (a * 13 + b * 29 + k * 5) % 19 - 3 * b;
        std::snprintf(line, sizeof line, "%d %d %d.%d %d.%d\n", a, b, y1 / 10, y1 % 10, y2 / 10,
                      y2 % 10);
        data += line;
      }
  const Result r = run(data + "END DATA.\n"
                              "MANOVA Y1 Y2 BY A(1,9) B(1,5) /PRINT=PARAMETERS(ESTIM) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  struct Effect {
    const char* name;
    const char* y1;
    const char* y2;
  };
  const Effect effects[] = {{"A", "168.61800", "0.76822"},
                            {"B", "0.43834", "13.04984"},
                            {"A BY B", "11.87311", "5.45511"}};
  for (const Effect& e : effects) {
    const std::string from = std::string("EFFECT .. ") + e.name + " (Cont.)\n";
    EXPECT_EQ(token_after(r.out, from, "Y1"), e.y1) << e.name << r.out;
    EXPECT_EQ(token_after(r.out, from, "Y2"), e.y2) << e.name;
  }
  struct Parameter {
    const char* table;
    int number;
    double coefficient, error;
  };
  const Parameter parameters[] = {
      {"Estimates for Y1", 2, -2.1907407407, 0.23111},
      {"Estimates for Y1", 9, 1.6459259259, 0.19559},
      {"Estimates for Y1", 13, 0.0862962963, 0.17821},
      {"Estimates for Y1", 45, -0.3662962963, 0.39118},
      {"Estimates for Y2", 10, 0.6688888889, 0.14967},
      {"Estimates for Y2", 14, -0.1688888889, 0.38821},
      {"Estimates for Y2", 45, 0.3729629630, 0.32854}};
  for (const Parameter& p : parameters) {
    char label[32];
    std::snprintf(label, sizeof label, "\n%9d ", p.number);
    const size_t at = r.out.find(label, r.out.find(p.table));
    ASSERT_NE(at, std::string::npos) << p.table << label << r.out;
    char* end = nullptr;
    EXPECT_NEAR(std::strtod(r.out.c_str() + at + 11, &end), p.coefficient, 1e-10) << p.number;
    EXPECT_NEAR(std::strtod(end, nullptr), p.error, 5e-6) << p.number;
  }
}
