// CNLR against constrained problems solved apart (SciPy's SLSQP with tight tolerances, the
// values held here): simple bounds, a linear and a nonlinear constraint, a loss function;
// and bootstrap runs that repeat under the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kora_run.h"

namespace {

const std::string kData =
    "DATA LIST FREE / X Y.\n"
    "BEGIN DATA\n"
    "0.0 2.55 0.1 2.26 0.2 2.07 0.3 1.84 0.4 1.68 0.5 1.53 0.6 1.41 0.7 1.30 0.8 1.23 0.9 1.13\n"
    "1.0 1.05 1.1 1.00 1.2 0.94 1.3 0.88 1.4 0.84 1.5 0.81 1.6 0.76 1.7 0.74 1.8 0.71 1.9 0.70\n"
    "END DATA.\n";

const std::string kModel =
    "MODEL PROGRAM A=1 B=1 C=0.\n"
    "COMPUTE PRED = A*EXP(-B*X) + C.\n"
    "CONSTRAINED FUNCTIONS.\n"
    "COMPUTE Q = A*B.\n";

// The estimates printed in a table whose rows start with the parameter name.
std::vector<double> estimates(const koratest::Result& r, const char* names = "ABC") {
  std::vector<double> out;
  for (const char* p = names; *p; ++p) {
    const std::regex row(std::string("  ") + *p + R"(\s+([-0-9.E+]+)\s+[-0-9.E+]+\s+[-0-9.E+]+\s+.*)");
    std::smatch m;
    for (const std::string& line : r.lines)
      if (std::regex_match(line, m, row)) {
        out.push_back(std::stod(m[1]));
        break;
      }
  }
  return out;
}

struct Constrained {
  const char* bounds;
  double a, b, c, sse;
};
const Constrained kProblems[] = {
    // the bound on C and the linear constraint hold with equality
    {"C >= 0.6; A + C <= 2.38; Q <= 2.6", 1.7800000000, 1.3409777429, 0.6, 0.06788153098},
    // the bound and the nonlinear constraint hold with equality
    {"C >= 0.6; A + C <= 2.4; Q <= 2.3", 1.7944980112, 1.2816954857, 0.6, 0.07343294478},
    // written the other way round, with constants on both sides
    {"0.6 <= C; 2*A + 2*C - 1 <= 3.76; 2.6 >= Q", 1.7800000000, 1.3409777429, 0.6, 0.06788153098},
};

TEST(Cnlr, ConstrainedLeastSquaresAgreeWithAnIndependentSolution) {
  for (const Constrained& p : kProblems) {
    const koratest::Result r = koratest::run(kData + kModel + "CNLR Y /BOUNDS " + p.bounds + ".\n");
    SCOPED_TRACE(p.bounds);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("Optimal solution found.")) << r.out;
    const std::vector<double> e = estimates(r);
    ASSERT_EQ(e.size(), 3u) << r.out;
    EXPECT_NEAR(e[0], p.a, 1e-6);
    EXPECT_NEAR(e[1], p.b, 1e-6);
    EXPECT_NEAR(e[2], p.c, 1e-6);
    std::smatch m;
    const std::regex residual(R"(  Residual\s+17\s+(\S+)\s+\S+)");
    bool found = false;
    for (const std::string& line : r.lines)
      if (std::regex_match(line, m, residual)) {
        EXPECT_NEAR(std::stod(m[1]), p.sse, 1e-7);
        found = true;
      }
    EXPECT_TRUE(found) << r.out;
  }
}

// A Cauchy loss: the objective is the sum of the loss values, and no least-squares summary
// is printed.
const std::string kLoss = "COMPUTE L = LN(1 + (Y - PRED)**2 / 0.01).\n";

TEST(Cnlr, LossFunctionIsMinimisedUnderItsBound) {
  const koratest::Result r = koratest::run(
      kData + "MODEL PROGRAM A=1 B=1 C=0.7.\nCOMPUTE PRED = A*EXP(-B*X) + C.\n" + kLoss +
      "CNLR Y /LOSS L /BOUNDS C >= 0.6 /BOOTSTRAP 20.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Summary Statistics")) << r.out;
  EXPECT_TRUE(r.has("Bootstrap statistics based on 20 samples")) << r.out;
  const std::regex value(R"(  Loss function value:\s+(\S+))");
  std::smatch m;
  bool found = false;
  for (const std::string& line : r.lines)
    if (std::regex_match(line, m, value)) {
      EXPECT_NEAR(std::stod(m[1]), 0.4467718849, 1e-7);
      found = true;
    }
  EXPECT_TRUE(found) << r.out;
  const std::vector<double> e = estimates(r);
  ASSERT_EQ(e.size(), 3u) << r.out;
  EXPECT_NEAR(e[0], 1.9475440765, 1e-6);
  EXPECT_NEAR(e[1], 1.4719411844, 1e-6);
  EXPECT_NEAR(e[2], 0.6, 1e-6);
}

// Without bootstrap samples the loss and the estimates still reach the listing (the values
// are those of the test above, solved apart).
TEST(Cnlr, LossFunctionWithoutBootstrapPrintsTheEstimates) {
  const koratest::Result r = koratest::run(
      kData + "MODEL PROGRAM A=1 B=1 C=0.7.\nCOMPUTE PRED = A*EXP(-B*X) + C.\n" + kLoss +
      "CNLR Y /LOSS L /BOUNDS C >= 0.6.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Summary Statistics")) << r.out;
  EXPECT_FALSE(r.has("Bootstrap")) << r.out;
  std::smatch m;
  const std::regex value(R"(  Loss function value:\s+(\S+))");
  std::vector<double> loss;
  for (const std::string& line : r.lines)
    if (std::regex_match(line, m, value)) loss.push_back(std::stod(m[1]));
  ASSERT_EQ(loss.size(), 1u) << r.out;
  EXPECT_NEAR(loss[0], 0.4467718849, 1e-7);
  const struct { const char* name; double value; } want[] = {
      {"A", 1.9475440765}, {"B", 1.4719411844}, {"C", 0.6}};
  for (const auto& w : want) {
    const std::regex row(std::string("  ") + w.name + R"(\s+(\S+))");
    std::vector<double> got;
    for (const std::string& line : r.lines)
      if (std::regex_match(line, m, row)) got.push_back(std::stod(m[1]));
    ASSERT_EQ(got.size(), 1u) << w.name << "\n" << r.out;
    EXPECT_NEAR(got[0], w.value, 1e-6) << w.name;
  }
}

// With a loss function the DERIVATIVES program (still defined after an earlier NLR) gives
// derivatives of the prediction, not of the loss: every derivative is numerical, none is
// checked, and the fit is the least-squares line (closed form) with the check on and off.
TEST(Cnlr, LossFunctionTakesEveryDerivativeNumerically) {
  const double x[] = {1, 2, 3, 4, 5}, y[] = {3.1, 4.9, 7.2, 8.8, 11.1};
  double mx = 0, my = 0;
  for (int i = 0; i < 5; ++i) { mx += x[i] / 5; my += y[i] / 5; }
  double sxy = 0, sxx = 0;
  for (int i = 0; i < 5; ++i) { sxy += (x[i] - mx) * (y[i] - my); sxx += (x[i] - mx) * (x[i] - mx); }
  const double b = sxy / sxx, a = my - b * mx;
  double rss = 0;
  for (int i = 0; i < 5; ++i) rss += (y[i] - a - b * x[i]) * (y[i] - a - b * x[i]);
  const std::string model =
      "DATA LIST FREE / X Y.\nBEGIN DATA\n1 3.1  2 4.9  3 7.2  4 8.8  5 11.1\nEND DATA.\n"
      "MODEL PROGRAM A=1 B=2.\nCOMPUTE PRED = A + B*X.\nCOMPUTE LOSSV = (Y - PRED)**2.\n"
      "DERIVATIVES.\nCOMPUTE D.A = 1.\nCOMPUTE D.B = X.\n";
  for (const char* tail : {"", " /CRITERIA CKDER(0)"}) {
    const koratest::Result r = koratest::run(model + "CNLR Y /LOSS LOSSV" + tail + ".\n");
    SCOPED_TRACE(tail);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("All the derivatives will be calculated numerically.")) << r.out;
    EXPECT_FALSE(r.has("A difference has been found")) << r.out;
    EXPECT_TRUE(koratest::numbers(r.out).empty()) << r.out;
    EXPECT_TRUE(r.has("Optimal solution found.")) << r.out;
    std::smatch m;
    const std::regex row(R"(  ([AB])\s+([-0-9.E+]+))");
    std::vector<double> e;
    for (const std::string& line : r.lines)
      if (std::regex_match(line, m, row)) e.push_back(std::stod(m[2]));
    ASSERT_EQ(e.size(), 2u) << r.out;
    EXPECT_NEAR(e[0], a, 1e-6);
    EXPECT_NEAR(e[1], b, 1e-6);
    const std::regex value(R"(  Loss function value:\s+(\S+))");
    std::vector<double> loss;
    for (const std::string& line : r.lines)
      if (std::regex_match(line, m, value)) loss.push_back(std::stod(m[1]));
    ASSERT_EQ(loss.size(), 1u) << r.out;
    EXPECT_NEAR(loss[0], rss, 1e-7);
  }
}

// DIFINTER takes the values of a derivative level; it does not become a step of whole units
// in the optimiser's differences, so the solution stays the same.
TEST(Cnlr, DifinterDoesNotWidenTheDifferences) {
  const koratest::Result r = koratest::run(
      kData + "MODEL PROGRAM A=1 B=1 C=0.7.\nCOMPUTE PRED = A*EXP(-B*X) + C.\n" + kLoss +
      "CNLR Y /LOSS L /BOUNDS C >= 0.6 /CRITERIA DIFINTER(3) /BOOTSTRAP 2.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<double> e = estimates(r);
  ASSERT_EQ(e.size(), 3u) << r.out;
  EXPECT_NEAR(e[0], 1.9475440765, 1e-6);
  EXPECT_NEAR(e[1], 1.4719411844, 1e-6);
}

// The bootstrap table, from its title to the end of the listing.
std::string bootstrap_table(const koratest::Result& r) {
  const size_t at = r.out.find("Bootstrap statistics");
  return at == std::string::npos ? std::string() : r.out.substr(at);
}

TEST(Cnlr, BootstrapRepeatsUnderTheSameSeedAndChangesWithAnother) {
  const std::string run = kModel + "CNLR Y /BOUNDS C >= 0.6 /BOOTSTRAP 12.\n";
  const koratest::Result first = koratest::run(kData + "SET SEED 4711.\n" + run);
  const koratest::Result again = koratest::run(kData + "SET SEED 4711.\n" + run);
  const koratest::Result other = koratest::run(kData + "SET SEED 12.\n" + run);
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string table = bootstrap_table(first);
  ASSERT_FALSE(table.empty()) << first.out;
  EXPECT_EQ(bootstrap_table(again), table);
  EXPECT_NE(bootstrap_table(other), table);
  // The estimate column holds the data estimates, not the means of the samples.
  const std::regex row(R"(  A\s+(\S+)\s+(\S+)\s+\S+\s+\S+\s+(\S+)\s+(\S+))");
  std::smatch m;
  bool found = false;
  for (const std::string& line : first.lines)
    if (std::regex_match(line, m, row)) {
      EXPECT_NEAR(std::stod(m[1]), 1.9475570652, 1e-6);   // least squares with C >= 0.6
      found = true;
      break;
    }
  EXPECT_TRUE(found) << first.out;
}

// A work area too small for the optimiser's arrays: the shortage is reported and every block
// obtained is given back.
TEST(Cnlr, ShortWorkAreaIsReported) {
  const koratest::Result r = koratest::run(
      kData + "MODEL PROGRAM A=1 B=1 C=0.7.\nCOMPUTE PRED = A*EXP(-B*X) + C.\n" + kLoss +
          "CNLR Y /LOSS L /BOUNDS C >= 0.6 /BOOTSTRAP 20.\n",
      "--workspace 1K");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16619}) << r.out;
}

// Split groups with weights and a missing value: where the bound does not bind, CNLR reaches
// the weighted least-squares fit computed apart (SciPy, as in the NLR tests); where it
// binds, the parameter sits on it.
TEST(Cnlr, WeightedSplitGroupsWithABound) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / G X Y W.\nBEGIN DATA\n"
      "1 0.5 3.9 1  1 1 3.1 2  1 1.5 2.5 1  1 2 1.9 0  1 2.5 1.6 3  1 . 1.2 1  1 3.5 1.0 2  1 4 0.8 1\n"
      "2 0.5 5.2 2  2 1 3.9 1  2 1.5 2.8 1  2 2 2.2 1  2 2.5 1.5 2  2 3 1.2 0.5  2 3.5 0.8 1  2 4 0.7 1\n"
      "END DATA.\nSPLIT FILE BY G.\nWEIGHT BY W.\n"
      "MODEL PROGRAM A=5 B=0.5.\nCOMPUTE PRED = A*EXP(-B*X).\nCNLR Y /BOUNDS A <= 6.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<double> a, b;
  const std::regex row(R"(  ([AB])\s+([-0-9.E+]+)\s+[-0-9.E+]+\s+[-0-9.E+]+\s+[-0-9.E+]+)");
  std::smatch m;
  for (const std::string& line : r.lines)
    if (std::regex_match(line, m, row)) (m[1] == "A" ? a : b).push_back(std::stod(m[2]));
  ASSERT_EQ(a.size(), 2u) << r.out;
  ASSERT_EQ(b.size(), 2u) << r.out;
  EXPECT_NEAR(a[0], 4.874314435, 1e-6);
  EXPECT_NEAR(b[0], 0.448667735, 1e-7);
  EXPECT_NEAR(a[1], 6.0, 1e-9);   // unconstrained the group would go to 7.05
}

// Linear constraints that no point satisfies: the optimiser says so, whichever way the search
// ends.
TEST(Cnlr, InconsistentLinearConstraintsAreReported) {
  const char* const kInconsistent[] = {"A + C >= 10; A + C <= 5", "A - A >= 1"};
  for (const char* bounds : kInconsistent) {
    const koratest::Result r = koratest::run(kData + kModel + "CNLR Y /BOUNDS " + bounds + ".\n");
    EXPECT_TRUE(r.has("No point satisfies the linear constraints.")) << bounds << "\n" << r.out;
    EXPECT_FALSE(r.has("Too many major iterations.")) << bounds;
    // Not a solution: a warning says so.
    EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16698}) << bounds << "\n" << r.out;
  }
}

struct Bad {
  const char* subcommands;
  int message;
};
const Bad kBad[] = {
    {"/BOUNDS C >= 0.6 /BOUNDS A <= 3", 16673},
    {"/BOUNDS 0 <= A >= 1", 16659},
    {"/BOUNDS NOSUCH <= 1", 16660},
    {"/BOUNDS ) A <= 1", 16661},
    {"/BOUNDS A <= 1 2", 16663},
    {"/BOUNDS 3 * 2 <= A", 16665},
    {"/BOUNDS 3 <= 1", 16664},
    {"/BOUNDS A 3 <= 1", 16662},
    {"/BOUNDS 2 A <= 1", 16661},
    {"/BOUNDS A", 16670},
    {"/BOUNDS 2 * Q <= 1", 16671},
    {"/BOUNDS 2 <= A <= 1", 16676},
    // Bounds on one parameter from separate constraints that cannot both hold.
    {"/BOUNDS A >= 10; A <= 5", 16676},
    {"/BOUNDS C = 0.7; C >= 0.8", 16676},
    {"/BOOTSTRAP 1.5", 16681},
    {"/LOSS Q /LOSS Q", 16672},
    {"/SAVE LOSS", 16682},
    {"/SAVE LOSS(X)", 16674},
    {"/CRITERIA CDINTERV(0)", 16650},
    {"/CRITERIA DIFINTER(4)", 16651},
    {"/CRITERIA FPRECISI(1)", 16652},
    {"/CRITERIA ITER(-1)", 16653},
    {"/CRITERIA MITER(0)", 16654},
    {"/CRITERIA PRINTLEV(0.5)", 16655},
    {"/CRITERIA MPRINTLE(-2)", 16656},
    {"/CRITERIA OPTOLERA(2)", 16657},
    {"/CRITERIA VERIFY(4)", 16658},
    {"/CRITERIA ITER(A)", 16612},
};

TEST(Cnlr, CommandErrorsAreNumberedAndStopTheRun) {
  for (const Bad& b : kBad) {
    const koratest::Result r = koratest::run(kData + kModel + "CNLR Y " + b.subcommands + ".\n");
    EXPECT_EQ(r.status, 1) << b.subcommands;
    const std::vector<int> got = koratest::numbers(r.out);
    ASSERT_FALSE(got.empty()) << b.subcommands << "\n" << r.out;
    EXPECT_EQ(got.front(), b.message) << b.subcommands << "\n" << r.out;
    EXPECT_FALSE(r.has("Run stopped")) << b.subcommands;
  }
}

// Points where the model has no value are failed steps. The exponential rise of NIST's
// BoxBOD from (1, 1): the first steps reach rates where EXP overflows for every case; the
// certified solution (NIST) is reached all the same, with and without the derivatives.
// B1*SQRT(X - B2) from (10, -5) and (0.1, 0.9) tries points where the cases below B2 have
// no value (all of them, or some: their sum of squares alone is small, yet such a point is
// no improvement). The decay from (1, 10) tries points where only the case at X = 0 keeps a
// value. Their solutions were computed apart (Levenberg-Marquardt in numpy). With a limit
// of 5 major iterations the decay stops short on its plateau, and says so.
TEST(Cnlr, PointsWithoutValuesShortenTheStep) {
  const std::string rise =
      "DATA LIST FREE / Y X.\nBEGIN DATA\n109 1 149 2 149 3 191 5 213 7 224 10\nEND DATA.\n"
      "MODEL PROGRAM B1=1 B2=1.\nCOMPUTE PRED = B1*(1-EXP(-B2*X)).\n";
  const std::string derivatives =
      "DERIVATIVES.\nCOMPUTE D.B1 = 1-EXP(-B2*X).\nCOMPUTE D.B2 = B1*X*EXP(-B2*X).\n";
  const std::string decay =
      "DATA LIST FREE / X Y.\nBEGIN DATA\n"
      "0 5.1 1 3.6 2 2.8 3 2.0 4 1.5 5 1.1 6 0.8 7 0.62 8 0.44 9 0.35\nEND DATA.\n"
      "MODEL PROGRAM B1=1 B2=10.\nCOMPUTE PRED = B1*EXP(-B2*X).\n";
  const std::string root =
      "DATA LIST FREE / X Y.\nBEGIN DATA\n"
      "1 2.1 2 3.6 3 4.4 4 5.3 5 6.0 6 6.6 7 7.2 8 7.7 9 8.1 10 8.6\nEND DATA.\n";
  const std::string sqrt = "COMPUTE PRED = B1*SQRT(X-B2).\nCNLR Y.\n";
  struct Case {
    std::string commands;
    double b1, b2;
  };
  const Case cases[] = {
      {rise + derivatives + "CNLR Y.\n", 213.80940889, 0.54723748542},
      {rise + "CNLR Y.\n", 213.80940889, 0.54723748542},
      {decay + "CNLR Y /CRITERIA ITER(500).\n", 5.04514686, 0.305205454},
      {root + "MODEL PROGRAM B1=10 B2=-5.\n" + sqrt, 2.78660113, 0.41246759},
      {root + "MODEL PROGRAM B1=0.1 B2=0.9.\n" + sqrt, 2.78660113, 0.41246759},
  };
  for (const Case& k : cases) {
    const koratest::Result r = koratest::run(k.commands);
    SCOPED_TRACE(k.commands);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("Optimal solution found.")) << r.out;
    EXPECT_TRUE(koratest::numbers(r.out).empty()) << r.out;
    const std::regex row1(R"(  B1\s+([-0-9.E+]+)\s+\S+\s+\S+\s+\S+)");
    const std::regex row2(R"(  B2\s+([-0-9.E+]+)\s+\S+\s+\S+\s+\S+)");
    std::smatch m;
    std::vector<double> b1, b2;
    for (const std::string& line : r.lines) {
      if (std::regex_match(line, m, row1)) b1.push_back(std::stod(m[1]));
      if (std::regex_match(line, m, row2)) b2.push_back(std::stod(m[1]));
    }
    ASSERT_EQ(b1.size(), 1u) << r.out;
    ASSERT_EQ(b2.size(), 1u) << r.out;
    EXPECT_NEAR(b1[0], k.b1, 1e-6 * k.b1);
    EXPECT_NEAR(b2[0], k.b2, 1e-6 * k.b2);
    EXPECT_TRUE(r.has("  Residual                " + std::string(k.b1 > 100 ? "4" : "8"))) << r.out;
    EXPECT_FALSE(r.has("16686")) << r.out;   // every case is fitted at the estimates
  }
  const koratest::Result r = koratest::run(decay + "CNLR Y /CRITERIA ITER(5).\n", "-o listing.lst");
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16697}) << r.out;
}

// A bootstrap of a well-posed exponential rise, started far from the solution: every sample
// is fitted, and the standard errors agree within 10 % with those of 20,000 resamples fitted
// apart (numpy: 2.39420 and 0.0187644; each resample a Levenberg-Marquardt fit).
TEST(Cnlr, BootstrapFitsEverySample) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y.\nBEGIN DATA\n"
      "0.5 40.3 0.83 64.7 1.16 79.1 1.48 90.1 1.81 107.8 2.14 115.7 2.47 134.7 2.79 153.7\n"
      "3.12 146.9 3.45 152.7 3.78 167.4 4.1 171.3 4.43 173.6 4.76 169.1 5.09 179.5 5.41 188\n"
      "5.74 174.1 6.07 183.3 6.4 173.6 6.72 180 7.05 176.9 7.38 190.9 7.71 183.6 8.03 196.8\n"
      "8.36 196.6 8.69 194.5 9.02 176.4 9.34 192.7 9.67 197 10 198.7\nEND DATA.\n"
      "MODEL PROGRAM B1=1 B2=1.\nCOMPUTE PRED = B1*(1-EXP(-B2*X)).\n"
      "CNLR Y /BOOTSTRAP 400.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(koratest::numbers(r.out).empty()) << r.out;
  EXPECT_TRUE(r.has("Bootstrap statistics based on 400 samples")) << r.out;
  EXPECT_FALSE(r.has("could not be fitted")) << r.out;
  const double apart[2] = {2.39420, 0.0187644};
  const double estimate[2] = {194.2054342, 0.46627407};   // the same fit apart
  for (int k = 0; k < 2; ++k) {
    const std::regex row("  B" + std::to_string(k + 1) + R"(\s+(\S+)\s+(\S+)\s+\S+\s+\S+\s+\S+\s+\S+)");
    std::smatch m;
    int found = 0;
    for (const std::string& line : r.lines)
      if (std::regex_match(line, m, row)) {
        EXPECT_NEAR(std::stod(m[1]), estimate[k], 1e-6 * estimate[k]);
        EXPECT_NEAR(std::stod(m[2]), apart[k], 0.1 * apart[k]) << "B" << k + 1;
        ++found;
      }
    EXPECT_EQ(found, 1) << r.out;
  }
}

}  // namespace

// A rate that the fit takes through 0 (started at 0.1, fitted at -0.0053): the steps pass 0
// instead of crawling towards it, and the fit ends well inside the default iteration limit,
// with a bound on the other parameter too. Least squares solved apart (SciPy's
// Levenberg-Marquardt): 4.99793209, -0.0053166, residual SS 24.8555154.
TEST(Cnlr, ARateThatCrossesZeroIsFitted) {
  const std::string data =
      "DATA LIST FREE / Y X.\nBEGIN DATA\n"
      "3.1 0.5 4.2 1.5 5.0 2.5 6.3 3.0 2.2 4.5 7.5 5.5 4.4 6.0 5.9 1.0 6.6 2.0 3.9 7.0\n"
      "END DATA.\nMODEL PROGRAM B0=1 B1=0.1.\nCOMPUTE PRED = B0 * EXP(B1 * X).\n";
  for (const char* extra : {"", " /BOUNDS B0 >= 0"}) {
    const koratest::Result r = koratest::run(data + "CNLR Y" + extra + ".\n");
    SCOPED_TRACE(extra);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("Optimal solution found.")) << r.out;
    EXPECT_TRUE(koratest::numbers(r.out).empty()) << r.out;
    const std::regex row(R"(  (B[01])\s+([-0-9.E+]+)\s+\S+\s+\S+\s+\S+)");
    std::vector<double> got;
    std::smatch m;
    for (const std::string& line : r.lines)
      if (std::regex_match(line, m, row)) got.push_back(std::stod(m[2]));
    ASSERT_EQ(got.size(), 2u) << r.out;
    EXPECT_NEAR(got[0], 4.99793209, 1e-6 * 4.99793209);
    EXPECT_NEAR(got[1], -0.0053166, 1e-5 * 0.0053166);
    EXPECT_TRUE(r.has("  Residual                8       24.85552")) << r.out;
  }
}

// Messages NLR and CNLR share name the command that raised them.
TEST(Cnlr, SharedMessagesNameTheCommandThatRuns) {
  const std::string data =
      "DATA LIST FREE / X Y W.\nBEGIN DATA\n1 2.1 1  2 3.9 0  3 6.2 1  4 7.8 1\nEND DATA.\n";
  const std::string growth = "MODEL PROGRAM A=1 B=0.1.\nCOMPUTE PRED = A*EXP(B*X).\n";
  struct Case {
    const char* program;
    const char* tail;
    int message;
  };
  const Case cases[] = {
      {"MODEL PROGRAM A=1 B=1.\nCOMPUTE PRED = A*B*X.\n", "", 16693},
      {"MODEL PROGRAM A=1.\nCOMPUTE PRED = A*X.\n", " X", 16645},
      {"MODEL PROGRAM A=1000.\nCOMPUTE PRED = EXP(A*X).\n", "", 16623},
      {"MODEL PROGRAM A=1 B=0.1.\nCOMPUTE PRED = A*EXP(B*X).\n"
       "DERIVATIVES.\nCOMPUTE D.A = EXP(B*X).\nCOMPUTE D.B = X.\n", "", 16624},
      {"WEIGHT BY W.\n", "", 16686},
  };
  for (const Case& c : cases)
    for (const char* command : {"CNLR", "NLR"}) {
      const std::string program = c.message == 16686 ? growth + c.program : c.program;
      std::ostringstream text, line;
      text << data << program << command << " Y" << c.tail << ".\n";
      line << " " << c.message << ": " << command << ": ";
      const koratest::Result r = koratest::run(text.str());
      SCOPED_TRACE(line.str());
      EXPECT_TRUE(r.has(line.str())) << r.out;
    }
}

// A least-absolute-deviations fit of the Puromycin data, by state: the loss has kinks, the
// search stalls short of the minimum a simplex search reaches (SciPy's Nelder-Mead: 86.00384
// treated, 74.15940 untreated), and the warning says the loss may not be smooth instead of
// only pointing at the iteration limit. No run claims an optimum it does not have.
TEST(Cnlr, NonSmoothLossIsNotTakenForConvergence) {
  const std::string data =
      "DATA LIST FREE / STATE CONC RATE.\nBEGIN DATA\n"
      "1 0.02 76 1 0.02 47 1 0.06 97 1 0.06 107 1 0.11 123 1 0.11 139 1 0.22 159 1 0.22 152\n"
      "1 0.56 191 1 0.56 201 1 1.10 207 1 1.10 200\n"
      "2 0.02 67 2 0.02 51 2 0.06 84 2 0.06 86 2 0.11 98 2 0.11 115 2 0.22 131 2 0.22 124\n"
      "2 0.56 144 2 0.56 158 2 1.10 160\nEND DATA.\nSPLIT FILE BY STATE.\n"
      "MODEL PROGRAM VM=200 K=0.1.\nCOMPUTE PRED = VM*CONC/(K+CONC).\n"
      "COMPUTE LOSS = ABS(RATE - PRED).\n";
  const double best[2] = {86.00383982, 74.15939901};
  for (const char* tail : {"", " /CRITERIA ITER(1000)"}) {
    const koratest::Result r = koratest::run(data + "CNLR RATE /LOSS LOSS" + tail + ".\n");
    SCOPED_TRACE(tail);
    EXPECT_EQ(r.status, 0) << r.out;
    // Each group's lines, from its split-file heading on.
    std::vector<std::vector<std::string>> groups;
    for (const std::string& line : r.lines) {
      if (line.find("Split file: STATE =") != std::string::npos) groups.emplace_back();
      else if (!groups.empty()) groups.back().push_back(line);
    }
    ASSERT_EQ(groups.size(), 2u) << r.out;
    const std::regex value(R"(  Loss function value:\s+(\S+))");
    for (int g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      bool optimal = false, warned = false;
      double loss = -1;
      std::smatch m;
      for (const std::string& line : groups[g]) {
        optimal = optimal || line.find("Optimal solution found") != std::string::npos;
        warned = warned || ((line.find("Warning 16697:") == 0 || line.find("Warning 16698:") == 0) &&
                            line.find("not smooth") != std::string::npos);
        if (std::regex_match(line, m, value)) loss = std::stod(m[1]);
      }
      ASSERT_GT(loss, 0) << r.out;
      EXPECT_GE(loss, best[g] - 1e-4) << r.out;
      EXPECT_NE(optimal, warned) << r.out;
      if (optimal) {
        EXPECT_NEAR(loss, best[g], 1e-3 * best[g]) << r.out;
      }
    }
  }
}
