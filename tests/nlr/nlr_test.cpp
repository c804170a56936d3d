// NLR from command files: weights, split-file groups and missing values against a fit
// computed apart (SciPy's least_squares, values held here); the derivative reports; the
// numbered messages of the command and of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kora_run.h"

namespace {

// Two split groups; in group 1 one case has weight 0 and one a missing X.
const std::string kGroups =
    "DATA LIST FREE / G X Y W.\n"
    "BEGIN DATA\n"
    "1 0.5 3.9 1  1 1 3.1 2  1 1.5 2.5 1  1 2 1.9 0  1 2.5 1.6 3  1 . 1.2 1  1 3.5 1.0 2  1 4 0.8 1\n"
    "2 0.5 5.2 2  2 1 3.9 1  2 1.5 2.8 1  2 2 2.2 1  2 2.5 1.5 2  2 3 1.2 0.5  2 3.5 0.8 1  2 4 0.7 1\n"
    "END DATA.\n"
    "SPLIT FILE BY G.\n"
    "WEIGHT BY W.\n"
    "MODEL PROGRAM A=5 B=0.5.\n"
    "COMPUTE PRED = A*EXP(-B*X).\n";

struct Row {
  double estimate, se;
};

std::vector<Row> rows(const koratest::Result& r, const std::string& name) {
  std::vector<Row> out;
  const std::regex row("  " + name + R"(\s+([-0-9.E+]+)\s+([-0-9.E+]+)\s+[-0-9.E+]+\s+[-0-9.E+]+)");
  std::smatch m;
  for (const std::string& line : r.lines)
    if (std::regex_match(line, m, row)) out.push_back({std::stod(m[1]), std::stod(m[2])});
  return out;
}

std::vector<std::string> matching(const koratest::Result& r, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  std::smatch m;
  for (const std::string& line : r.lines)
    if (std::regex_match(line, m, re)) out.push_back(m[1]);
  return out;
}

TEST(Nlr, WeightedSplitGroupsWithMissingValues) {
  const koratest::Result r = koratest::run(kGroups + "NLR Y.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<Row> a = rows(r, "A"), b = rows(r, "B");
  ASSERT_EQ(a.size(), 2u) << r.out;
  ASSERT_EQ(b.size(), 2u) << r.out;
  const double want[2][4] = {{4.874314435, 0.023123837, 0.448667735, 0.003092419},
                             {7.046630602, 0.087485998, 0.604013512, 0.010839183}};
  for (int g = 0; g < 2; ++g) {
    EXPECT_NEAR(a[g].estimate, want[g][0], 2e-8) << "group " << g + 1;
    EXPECT_NEAR(a[g].se, want[g][1], 2e-8) << "group " << g + 1;
    EXPECT_NEAR(b[g].estimate, want[g][2], 2e-9) << "group " << g + 1;
    EXPECT_NEAR(b[g].se, want[g][3], 2e-9) << "group " << g + 1;
  }
  // The weighted heading; degrees of freedom from the cases with a positive weight.
  EXPECT_EQ(r.count("DF    Weighted SS   Weighted MS"), 2) << r.out;
  EXPECT_EQ(matching(r, R"(  Residual\s+(\d+)\s+.*)"), (std::vector<std::string>{"4", "6"}));
  const std::vector<std::string> rss = matching(r, R"(  Residual\s+\d+\s+(\S+)\s+.*)");
  ASSERT_EQ(rss.size(), 2u);
  EXPECT_NEAR(std::stod(rss[0]), 0.001426246, 1e-9);
  EXPECT_NEAR(std::stod(rss[1]), 0.028976335, 1e-9);
  const std::vector<std::string> r2 = matching(r, R"(  R squared = 1 - Residual SS / Corrected SS =\s+(\S+))");
  EXPECT_EQ(r2, (std::vector<std::string>{"0.99986", "0.99887"}));
  // The case of weight 0 is stored but has no usable weight: a warning for group 1 only.
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16686}) << r.out;
  EXPECT_EQ(r.count("There are 7 cases."), 1) << r.out;
  EXPECT_EQ(r.count("There are 8 cases."), 1) << r.out;
}

TEST(Nlr, DerivativeReportsAndCheck) {
  // Right derivatives pass the check; a wrong one fails it and stops the run.
  const std::string base = kGroups + "DERIVATIVES.\nCOMPUTE D.A = EXP(-B*X).\n";
  const koratest::Result right = koratest::run(base + "COMPUTE D.B = -A*X*EXP(-B*X).\nNLR Y.\n");
  EXPECT_EQ(right.status, 0) << right.out;
  EXPECT_TRUE(right.has("All the derivatives will be calculated analytically.")) << right.out;
  const std::vector<Row> a = rows(right, "A");
  ASSERT_EQ(a.size(), 2u) << right.out;
  EXPECT_NEAR(a[0].estimate, 4.874314435, 2e-8);

  const koratest::Result partial = koratest::run(base + "NLR Y.\n");
  EXPECT_TRUE(partial.has("The derivatives with respect to the following parameters will be calculated"));
  EXPECT_TRUE(partial.has("numerically: B")) << partial.out;

  const koratest::Result wrong = koratest::run(base + "COMPUTE D.B = A*X*EXP(-B*X).\nNLR Y.\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(wrong.has("A difference has been found between the supplied derivatives and a")) << wrong.out;
  EXPECT_TRUE(wrong.has("Run stopped after 1 model evaluations and 1 derivative evaluations.")) << wrong.out;
  const std::vector<int> got = koratest::numbers(wrong.out);
  EXPECT_NE(std::find(got.begin(), got.end(), 16624), got.end()) << wrong.out;
  // D.B scores 0, D.A 1.
  EXPECT_FALSE(matching(wrong, R"(    D\.B\s+(0\.0000))").empty()) << wrong.out;
  EXPECT_FALSE(matching(wrong, R"(    D\.A\s+(1\.0000))").empty()) << wrong.out;
}

// Derivatives saved by one run are data in the next: without a DERIVATIVES program that
// computes them, the next fits take numerical derivatives and say so.
TEST(Nlr, SavedDerivativesAreNotTakenForAnalyticOnes) {
  const koratest::Result r =
      koratest::run(kGroups + "NLR Y /SAVE DERIVATIVES.\nNLR Y.\nCNLR Y.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("All the derivatives will be calculated numerically."), 3) << r.out;
  EXPECT_FALSE(r.has("analytically")) << r.out;
  const std::vector<Row> a = rows(r, "A");
  ASSERT_EQ(a.size(), 6u) << r.out;
  for (size_t k = 0; k < a.size(); k += 2) {
    EXPECT_NEAR(a[k].estimate, 4.874314435, 1e-6) << k;
    EXPECT_NEAR(a[k + 1].estimate, 7.046630602, 1e-6) << k;
  }
}

TEST(Nlr, SharedDerivativeVariableIsUsedForNone) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2.1 2 3.9 3 6.2 4 7.8\nEND DATA.\n"
      "MODEL PROGRAM ALPHA1=1 ALPHA12=0.\nCOMPUTE PRED = ALPHA1*X + ALPHA12.\n"
      "DERIVATIVES.\nCOMPUTE D.ALPHA1 = X.\nNLR Y.\n");
  EXPECT_TRUE(r.has("D.ALPHA1 might be the derivative with respect to ALPHA1 or ALPHA12.")) << r.out;
  EXPECT_TRUE(r.has("All the derivatives will be calculated numerically.")) << r.out;
  const std::vector<int> got = koratest::numbers(r.out);
  EXPECT_NE(std::find(got.begin(), got.end(), 16620), got.end()) << r.out;
  // A straight line: the least-squares line of these four points (slope 9.7 / 5, intercept
  // 5 - 1.94 * 2.5).
  const std::vector<Row> slope = rows(r, "ALPHA1"), cut = rows(r, "ALPHA12");
  ASSERT_EQ(slope.size(), 1u) << r.out;
  EXPECT_NEAR(slope[0].estimate, 1.94, 1e-8);
  EXPECT_NEAR(cut[0].estimate, 0.15, 1e-7);
}

// A model that overflows, divides by zero or cannot be evaluated never reaches the data as
// NaN: the cases drop out, and with none left the run says so; NLR and CNLR alike.
TEST(Nlr, ModelsWithoutValuesStopCleanly) {
  const std::string data = "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2 2 4 3 6 4 8\nEND DATA.\n";
  struct Case {
    const char* model;
    int message;
  };
  const Case cases[] = {
      {"MODEL PROGRAM A=1000.\nCOMPUTE PRED = EXP(A*X).\n", 16623},   // overflow everywhere
      {"MODEL PROGRAM A=0.\nCOMPUTE PRED = X / A.\n", 16623},          // division by zero
      {"MODEL PROGRAM A=-1.\nCOMPUTE PRED = LN(A) * X.\n", 16623},     // no logarithm
      // predictions that exist but whose squared residuals overflow
      {"MODEL PROGRAM A=1E300 B=1E300.\nCOMPUTE PRED = A*X + B.\n", 16694},
  };
  for (const Case& c : cases) {
    for (const char* command : {"NLR Y.\n", "CNLR Y.\n"}) {
      SCOPED_TRACE(command);
      const koratest::Result r = koratest::run(data + c.model + command);
      EXPECT_EQ(r.status, 1) << c.model;
      const std::vector<int> got = koratest::numbers(r.out);
      EXPECT_NE(std::find(got.begin(), got.end(), c.message), got.end()) << c.model << r.out;
      EXPECT_FALSE(r.has("nan")) << r.out;
      EXPECT_FALSE(r.has("Summary Statistics")) << c.model << r.out;
      // A pass without a usable case shows no sum of squares in the history (not a zero).
      EXPECT_FALSE(r.has("0.00000E+00")) << c.model << r.out;
    }
  }
}

// Two parameters the data cannot tell apart (only their product counts): the estimates are
// printed, their standard errors and correlations are not, and a warning says why.
TEST(Nlr, DependentParametersHaveNoStandardErrors) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2.1 2 3.9 3 6.2 4 7.8\nEND DATA.\n"
      "MODEL PROGRAM A=1 B=1.\nCOMPUTE PRED = A*B*X.\nNLR Y.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16693}) << r.out;
  EXPECT_TRUE(rows(r, "A").empty()) << r.out;   // no standard error, no bounds
  // The estimates rows, and no correlation matrix after the warning.
  EXPECT_FALSE(r.has("Correlation Matrix")) << r.out;
  const std::vector<std::string> a = matching(r, R"(  A\s+([-0-9.E+]+))");
  ASSERT_EQ(a.size(), 1u) << r.out;
  const std::vector<std::string> b = matching(r, R"(  B\s+([-0-9.E+]+))");
  ASSERT_EQ(b.size(), 1u) << r.out;
  EXPECT_NEAR(std::stod(a[0]) * std::stod(b[0]), 1.99, 1e-8);   // the slope through 0: 59.7/30
}

// A case whose prediction has no value is stored but not used: the degrees of freedom count
// the cases that were (here 4 of 5, so the residual has 2).
TEST(Nlr, DegreesOfFreedomCountOnlyUsableCases) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2.1 2 3.9 3 6.2 4 7.8 -1 5\nEND DATA.\n"
      "MODEL PROGRAM A=1 B=0.\nCOMPUTE PRED = A*X + B + 0*LN(X).\nNLR Y.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(matching(r, R"(  Residual\s+(\d+)\s+.*)"), std::vector<std::string>{"2"}) << r.out;
  EXPECT_EQ(matching(r, R"(  \(Corrected Total\)\s+(\d+)\s+.*)"), std::vector<std::string>{"3"});
  const std::vector<Row> a = rows(r, "A");
  ASSERT_EQ(a.size(), 1u) << r.out;
  EXPECT_NEAR(a[0].estimate, 1.94, 1e-8);
  // sigma = sqrt(0.082 / 2), se = sigma / sqrt(Sxx) with Sxx = 5; forward differences
  // leave about 1e-7 of relative noise in the derivatives.
  EXPECT_NEAR(a[0].se, std::sqrt(0.082 / 2) / std::sqrt(5.0), 1e-6 * a[0].se);
}

// Cases that do not fit the work area are read back from the work file in blocks at every
// pass; the fit is the same as with all of them in memory.
TEST(Nlr, CasesReadInBlocksGiveTheSameFit) {
  std::string data = "DATA LIST FREE / X Y.\nBEGIN DATA\n";
  for (int i = 0; i < 3000; ++i)
    data += std::to_string(i % 50) + " " +
            std::to_string(3 * std::exp(-0.05 * (i % 50)) + 0.01 * ((i * 7) % 11)) + "\n";
  data += "END DATA.\nMODEL PROGRAM A=2 B=0.1.\nCOMPUTE PRED = A*EXP(-B*X).\nNLR Y.\n";
  const koratest::Result whole = koratest::run(data);
  const koratest::Result blocks = koratest::run(data, "--workspace 16K");
  EXPECT_TRUE(whole.has("There are 3000 cases.  There is enough memory for them all.")) << whole.out;
  EXPECT_TRUE(blocks.has("There are 3000 cases.  There is enough memory for 667 of them.")) << blocks.out;
  EXPECT_TRUE(blocks.has("To avoid using disk storage, provide 55992 BYTES more memory next time."));
  const std::vector<Row> a = rows(whole, "A"), b = rows(blocks, "A");
  ASSERT_EQ(a.size(), 1u) << whole.out;
  ASSERT_EQ(b.size(), 1u) << blocks.out;
  EXPECT_EQ(a[0].estimate, b[0].estimate);
  EXPECT_EQ(a[0].se, b[0].se);
}

// No sanitizer report and no NaN in any listing of these tests.
::testing::AssertionResult clean(const koratest::Result& r) {
  if (r.has("Sanitizer") || r.has("runtime error") || r.has("nan"))
    return ::testing::AssertionFailure() << r.out;
  return ::testing::AssertionSuccess();
}

// Twelve parameters on an 80-column page: the correlation matrix in panels of 7 and 5 columns
// under one title; estimates and correlations of this linear model against NumPy's least
// squares on the same data (values held here).
TEST(Nlr, TwelveParametersOnANarrowPage) {
  std::string commands = "SET WIDTH 80.\nDATA LIST FREE / X1 TO X11 Y.\nBEGIN DATA\n";
  char cell[32];
  for (int i = 0; i < 30; ++i) {
    double y = 1 + 0.05 * std::cos(2.1 * i);
    for (int k = 0; k < 11; ++k) {
      const double x = std::sin(0.3 * i + 0.5 * k) + 0.5 * std::cos(0.77 * i * (k + 1));
      std::snprintf(cell, sizeof cell, "%.6f ", x);
      commands += cell;
      y += 0.1 * (k + 1) * x;
    }
    std::snprintf(cell, sizeof cell, "%.6f\n", y);
    commands += cell;
  }
  commands += "END DATA.\nMODEL PROGRAM";
  for (int k = 1; k <= 12; ++k) commands += " B" + std::to_string(k) + "=0";
  commands += ".\nCOMPUTE PRED = B1";
  for (int k = 1; k <= 11; ++k) commands += " + B" + std::to_string(k + 1) + "*X" + std::to_string(k);
  commands += ".\nNLR Y.\n";
  const koratest::Result r = koratest::run(commands);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Asymptotic Correlation Matrix of the Parameter Estimates"), 1) << r.out;
  EXPECT_TRUE(r.has("                  B1        B2        B3        B4        B5        B6        B7"));
  EXPECT_TRUE(r.has("                  B8        B9       B10       B11       B12")) << r.out;
  const std::vector<Row> b1 = rows(r, "B1"), b12 = rows(r, "B12");
  ASSERT_EQ(b1.size(), 1u) << r.out;
  ASSERT_EQ(b12.size(), 1u) << r.out;
  EXPECT_NEAR(b1[0].estimate, 1.000014218, 2e-8);
  EXPECT_NEAR(b12[0].estimate, 1.119615873, 2e-8);
  EXPECT_NEAR(b1[0].se, 0.008627426, 2e-8);
  EXPECT_NEAR(b12[0].se, 0.020352211, 2e-8);
  // Row B12 of the first panel: its correlations with B1 and B7.
  // (the estimates row comes first, then one row in each panel)
  const std::vector<std::string> row12 = matching(r, R"(  B12 +(-?[0-9.]+ .*))");
  ASSERT_EQ(row12.size(), 3u) << r.out;
  std::istringstream in(row12[1]);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 7u) << row12[1];
  EXPECT_NEAR(values[0], -0.0501, 1e-4);
  EXPECT_NEAR(values[6], 0.1897, 1e-4);
}

struct Bad {
  const char* command;
  int message;
};
const Bad kBad[] = {
    {"NLR 5 /PRED P.", 16602},
    {"NLR /PRED P.", 16610},   // slashes are passed over: PRED is read as the variable
    {"NLR Y /PRED P /PRED P.", 16604},
    {"NLR Y /FROB.", 16609},
    {"NLR Y /PRED NOSUCH.", 16610},
    {"NLR S /PRED P.", 16611},
    {"NLR Y /PRED P /CRITERIA ITER(5 6).", 16613},
    {"NLR Y /PRED P /CRITERIA ITER.", 16614},
    {"NLR Y /PRED P /CRITERIA FOO(1).", 16615},
    {"NLR Y /PRED P /CRITERIA ITER(0).", 16627},
    {"NLR Y /PRED P /CRITERIA ITER(2.5).", 16627},
    {"NLR Y /PRED P /CRITERIA CKDER(1.5).", 16627},
    {"NLR Y /PRED P /CRITERIA SSCON(-1).", 16627},
    {"NLR Y /PRED P /CRITERIA PCON(X).", 16627},
    {"NLR Y /PRED P /SAVE FOO.", 16631},
    {"NLR Y X /PRED P.", 16645},
    {"NLR Y.", 16607},   // the model computes P, and there is no variable PRED
};

TEST(Nlr, CommandErrorsAreNumbered) {
  const std::string data =
      "DATA LIST FREE / X Y (F8.2) S (A4).\nBEGIN DATA\n1 2 a 2 4 b 3 6 c\nEND DATA.\n"
      "MODEL PROGRAM A=1.\nCOMPUTE P = A*X.\n";
  for (const Bad& b : kBad) {
    const koratest::Result r = koratest::run(data + b.command + "\n");
    EXPECT_EQ(r.status, 1) << b.command;
    const std::vector<int> got = koratest::numbers(r.out);
    ASSERT_FALSE(got.empty()) << b.command;
    EXPECT_EQ(got.front(), b.message) << b.command << "\n" << r.out;
    EXPECT_FALSE(r.has("Run stopped")) << b.command;
    EXPECT_TRUE(clean(r));
  }
}

TEST(Nlr, RunErrorsAreNumbered) {
  struct Case {
    const char* commands;
    int message;
  };
  const Case cases[] = {
      // no model program at all
      {"DATA LIST FREE / X Y.\nBEGIN DATA\n1 2\nEND DATA.\nNLR Y /PRED X.\n", 16608},
      // fewer cases than parameters
      {"DATA LIST FREE / X Y.\nBEGIN DATA\n1 2\nEND DATA.\n"
       "MODEL PROGRAM A=1 B=1.\nCOMPUTE PRED = A + B*X.\nNLR Y.\n", 16649},
      // no case without missing values
      {"DATA LIST FREE / X Y.\nBEGIN DATA\n1 .\n2 .\nEND DATA.\n"
       "MODEL PROGRAM A=1.\nCOMPUTE PRED = A*X.\nNLR Y.\n", 16629},
      // every weight 0
      {"DATA LIST FREE / X Y W.\nBEGIN DATA\n1 2 0\n2 4 0\nEND DATA.\nWEIGHT BY W.\n"
       "MODEL PROGRAM A=1.\nCOMPUTE PRED = A*X.\nNLR Y.\n", 16623},
      // a model that reads no variable
      {"DATA LIST FREE / X Y.\nBEGIN DATA\n1 2\n2 3\nEND DATA.\n"
       "MODEL PROGRAM A=1.\nCOMPUTE PRED = 5.\nNLR Y.\n", 16684},
      // a constraint function without a value at the start
      {"DATA LIST FREE / X Y.\nBEGIN DATA\n1 2\n2 3\nEND DATA.\n"
       "MODEL PROGRAM A=-1.\nCOMPUTE PRED = A*X.\nCONSTRAINED FUNCTIONS.\n"
       "COMPUTE Q = LN(A).\nCNLR Y /BOUNDS Q <= 1.\n", 16625},
  };
  for (const Case& c : cases) {
    const koratest::Result r = koratest::run(c.commands);
    EXPECT_EQ(r.status, 1) << c.commands;
    const std::vector<int> got = koratest::numbers(r.out);
    EXPECT_NE(std::find(got.begin(), got.end(), c.message), got.end()) << c.commands << "\n" << r.out;
    EXPECT_FALSE(r.has("Error 10:")) << r.out;   // every block given back
    EXPECT_TRUE(clean(r));
  }
}

// WITH after the dependent variable is a warning: the run goes on.
TEST(Nlr, WithAfterTheDependentVariableIsAWarning) {
  const koratest::Result r = koratest::run(kGroups + "NLR Y WITH X.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<int> got = koratest::numbers(r.out);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), 16644);
  EXPECT_EQ(rows(r, "A").size(), 2u) << r.out;
}

// A starting value the FILE leaves empty (missing) is taken from the MODEL PROGRAM, so that
// every parameter starts defined: A from the program, B from the file.
TEST(Nlr, StartingValueMissingInTheFileComesFromTheModelProgram) {
  char dir[] = "/tmp/nlr_start_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/start.csv";
  std::ofstream(path) << "A,B\r\n,0.5\r\n";
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2 2 4 3 5\nEND DATA.\n"
      "MODEL PROGRAM A=3 B=0.\nCOMPUTE PRED = A*X + B.\nNLR Y /FILE '" + path + "'.\n");
  std::remove(path.c_str());
  ::rmdir(dir);
  EXPECT_EQ(r.status, 0) << r.out;
  // At A = 3, B = 0.5 the residuals are -1.5, -2.5 and -4.5.
  EXPECT_TRUE(r.has("     1      28.75000000  3.00000000  5.0000E-01")) << r.out;
  EXPECT_TRUE(clean(r));
}

TEST(Nlr, CheckOnlyRunParsesAndStops) {
  const koratest::Result r = koratest::run(kGroups + "NLR Y.\n", "--check");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Run stopped")) << r.out;
  EXPECT_FALSE(r.has("derivatives will be calculated")) << r.out;
}

}  // namespace

namespace {

// An exponential rise (the six cases of NIST's BoxBOD). From (1, 1) the first steps go where
// EXP overflows for every case; the certified solution (NIST) is reached all the same.
const std::string kRise =
    "DATA LIST FREE / Y X.\nBEGIN DATA\n109 1 149 2 149 3 191 5 213 7 224 10\nEND DATA.\n"
    "MODEL PROGRAM B1=1 B2=1.\nCOMPUTE PRED = B1*(1-EXP(-B2*X)).\n";
const std::string kRiseDerivatives =
    "DERIVATIVES.\nCOMPUTE D.B1 = 1-EXP(-B2*X).\nCOMPUTE D.B2 = B1*X*EXP(-B2*X).\n";

// A decay that, from (1, 10) and (0.01, 20), tries trial points where only the case at
// X = 0 keeps a value: its sum of squares alone is small, yet such a point is no
// improvement. The solution was computed apart (a Levenberg-Marquardt run in numpy, polished
// by Gauss-Newton steps).
const std::string kDecay =
    "DATA LIST FREE / X Y.\nBEGIN DATA\n"
    "0 5.1 1 3.6 2 2.8 3 2.0 4 1.5 5 1.1 6 0.8 7 0.62 8 0.44 9 0.35\nEND DATA.\n";

// The history line of a trial point where the model has no value: no sum of squares.
bool refusedTrial(const koratest::Result& r) {
  const std::regex blank(R"(\s+\d+\.\d+ {14,}\S.*)");
  for (const std::string& line : r.lines)
    if (std::regex_match(line, blank)) return true;
  return false;
}

}  // namespace

TEST(Nlr, TrialPointsWithoutValuesAreFailedSteps) {
  const std::string tight = " /CRITERIA SSCON(1E-15) PCON(1E-15) RCON(1E-15)";
  struct Case {
    std::string program, start;
    double b1, b2, se1, se2, rss;
  };
  const Case cases[] = {
      // certified: 213.80940889 (12.354515176), 0.54723748542 (0.10455993237), 1168.0088766
      {kRise + kRiseDerivatives, "", 213.80940889, 0.54723748542, 12.354515176, 0.10455993237,
       1168.0088766},
      {"MODEL PROGRAM B1=1 B2=10.\nCOMPUTE PRED = B1*EXP(-B2*X).\n", "", 5.04514686,
       0.305205454, 0.04492753, 0.00460584, 0.022430549482},
      {"MODEL PROGRAM B1=0.01 B2=20.\nCOMPUTE PRED = B1*EXP(-B2*X).\n", "", 5.04514686,
       0.305205454, 0.04492753, 0.00460584, 0.022430549482},
  };
  for (const Case& k : cases) {
    const bool rise = k.b1 > 100;
    const koratest::Result r = koratest::run((rise ? "" : kDecay) + k.program + "NLR Y" + tight + ".\n");
    SCOPED_TRACE(k.program);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(koratest::numbers(r.out).empty()) << r.out;
    EXPECT_TRUE(refusedTrial(r)) << r.out;
    const std::vector<Row> b1 = rows(r, "B1"), b2 = rows(r, "B2");
    ASSERT_EQ(b1.size(), 1u) << r.out;
    ASSERT_EQ(b2.size(), 1u) << r.out;
    EXPECT_NEAR(b1[0].estimate, k.b1, 1e-6 * k.b1);
    EXPECT_NEAR(b2[0].estimate, k.b2, 1e-6 * k.b2);
    EXPECT_NEAR(b1[0].se, k.se1, 1e-6 * k.se1);
    EXPECT_NEAR(b2[0].se, k.se2, 1e-6 * k.se2);
    // Every case is fitted at the estimates, and the degrees of freedom count them all.
    const std::vector<std::string> df = matching(r, R"(  Residual\s+(\d+)\s+.*)");
    EXPECT_EQ(df, std::vector<std::string>{rise ? "4" : "8"}) << r.out;
    const std::vector<std::string> ss = matching(r, R"(  Residual\s+\d+\s+(\S+)\s+.*)");
    ASSERT_EQ(ss.size(), 1u);
    EXPECT_NEAR(std::stod(ss[0]), k.rss, 1e-6 * k.rss);
  }
}

// The statistics of the dependent variable kept from pass to pass while every case has a
// prediction against those computed apart: with trial points where cases have no value, with
// a case that has one only once B2 is below 1 (at the start it has none), and with a case
// that never has one; the same with the cases read back in blocks, summed afresh each pass.
TEST(Nlr, KeptStatisticsOfTheDependentVariable) {
  const double xs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const double ys[] = {5.1, 3.6, 2.8, 2.0, 1.5, 1.1, 0.8, 0.62, 0.44, 0.35};
  for (const bool hole : {false, true}) {
    std::string data = "DATA LIST FREE / X Y Z.\nBEGIN DATA\n";
    std::vector<double> used;
    for (int i = 0; i < 3000; ++i) {
      const bool none = hole && i == 1500;
      const double y = std::round(1000 * (ys[i % 10] + 0.001 * (i % 7))) / 1000;
      char line[80];
      std::snprintf(line, sizeof line, "%g %.3f %d\n", none ? -1 : xs[i % 10], y, i == 500 ? 1 : 100);
      data += line;
      if (!none) used.push_back(y);
    }
    data += "END DATA.\nMODEL PROGRAM B1=1 B2=10.\n"
            "COMPUTE PRED = B1*EXP(-B2*X) + 0*LN(X + 0.5) + 0*LN(Z - B2).\nNLR Y.\n";
    double mean = 0, css = 0;
    for (double y : used) mean += y / used.size();
    for (double y : used) css += (y - mean) * (y - mean);
    SCOPED_TRACE(hole ? "with a case without a value" : "every case with a value");
    std::vector<double> fits;
    for (const char* options : {"", "--workspace 16K"}) {
      const koratest::Result r = koratest::run(data, options);
      ASSERT_EQ(r.status, 0) << r.out;
      EXPECT_TRUE(clean(r));
      EXPECT_TRUE(refusedTrial(r)) << r.out;
      EXPECT_EQ(r.has("enough memory for them all."), *options == 0) << r.out;
      const std::vector<std::string> ct = matching(r, R"(  \(Corrected Total\)\s+\d+\s+(\S+))");
      ASSERT_EQ(ct.size(), 1u) << r.out;
      EXPECT_NEAR(std::stod(ct[0]), css, 1e-5) << r.out;
      const std::vector<std::string> df = matching(r, R"(  \(Corrected Total\)\s+(\d+)\s+.*)");
      EXPECT_EQ(df, std::vector<std::string>{std::to_string(used.size() - 1)}) << r.out;
      const std::vector<Row> b2 = rows(r, "B2");
      ASSERT_EQ(b2.size(), 1u) << r.out;
      fits.push_back(b2[0].estimate);
    }
    EXPECT_NEAR(fits[0], fits[1], 1e-6 * std::fabs(fits[1]));
  }
}

// A run stopped by its iteration limit says so with a warning, which reaches stderr with -o.
TEST(Nlr, IterationLimitIsAWarning) {
  const std::string commands = kRise + kRiseDerivatives + "NLR Y /CRITERIA ITER(6).\n";
  const koratest::Result r = koratest::run(commands);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("The iterations limit has been reached.")) << r.out;
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16696}) << r.out;
  const koratest::Result quiet = koratest::run(commands, "-o listing.lst");
  EXPECT_FALSE(quiet.has("The iterations limit")) << quiet.out;   // the listing went to the file
  EXPECT_EQ(koratest::numbers(quiet.out), std::vector<int>{16696}) << quiet.out;
}
