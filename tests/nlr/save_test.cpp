// SAVE, OUTFILE and FILE of NLR and CNLR: the new variables in the active file (LIST shows
// them), the file of estimates, and starting values read back from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kora_run.h"

namespace {

// Two groups of a straight line; the least-squares lines, by hand: group 1 slope 1.94,
// intercept 0.15, residual SS 0.082; group 2 (the case without Y left out) slope 0.95,
// intercept 0.1, residual SS 0.015.
const std::string kLines =
    "DATA LIST FREE / G X Y.\n"
    "BEGIN DATA\n"
    "1 1 2.1 1 2 3.9 1 3 6.2 1 4 7.8 2 1 1.0 2 2 2.1 2 3 2.9 2 4 .\n"
    "END DATA.\n"
    "SPLIT FILE BY G.\n"
    "MODEL PROGRAM A=1 B=0.\n"
    "COMPUTE PRED = A*X + B.\n";

std::vector<std::vector<std::string>> listed(const koratest::Result& r, const std::string& heading,
                                             int count) {
  std::vector<std::vector<std::string>> out;
  int at = -1;
  for (int i = 0; i < static_cast<int>(r.lines.size()); ++i)
    if (r.lines[i].find(heading) != std::string::npos) at = i;
  for (int i = at + 1; at >= 0 && i < static_cast<int>(r.lines.size()) && count > 0; ++i) {
    std::istringstream in(r.lines[i]);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.empty()) continue;
    out.push_back(fields);
    --count;
  }
  return out;
}

// The file's text with its CRLF line ends as plain newlines.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::string out;
  for (char c : text)
    if (c != '\r') out.push_back(c);
  return out;
}

TEST(NlrSave, NewVariablesHoldEachGroupsPredictionsResidualsAndDerivatives) {
  const koratest::Result r = koratest::run(kLines + "NLR Y /SAVE PRED RESID DERIVATIVES.\nLIST.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("The following new variables are being created:")) << r.out;
  const auto rows = listed(r, "PRED    RESID      D.A      D.B", 8);
  ASSERT_EQ(rows.size(), 8u) << r.out;
  const std::vector<std::vector<std::string>> want = {
      {"1.00", "1.00", "2.10", "2.09", "0.01", "1.00", "1.00"},
      {"1.00", "2.00", "3.90", "4.03", "-0.13", "2.00", "1.00"},
      {"1.00", "3.00", "6.20", "5.97", "0.23", "3.00", "1.00"},
      {"1.00", "4.00", "7.80", "7.91", "-0.11", "4.00", "1.00"},
      {"2.00", "1.00", "1.00", "1.05", "-0.05", "1.00", "1.00"},
      {"2.00", "2.00", "2.10", "2.00", "0.10", "2.00", "1.00"},
      {"2.00", "3.00", "2.90", "2.95", "-0.05", "3.00", "1.00"},
      {"2.00", "4.00", ".", "3.90", ".", "4.00", "1.00"},   // observed minus predicted needs Y
  };
  EXPECT_EQ(rows, want);
}

TEST(NlrSave, ResidualNameOfAnExistingVariableTakesAFreeOne) {
  const koratest::Result r = koratest::run(kLines + "NLR Y /SAVE RESIDUAL(X).\nLIST.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("  X_1")) << r.out;
  const auto rows = listed(r, "       G        X        Y      X_1", 1);
  ASSERT_EQ(rows.size(), 1u) << r.out;
  EXPECT_EQ(rows[0].back(), "0.01");
}

// A residual named like another new variable: the later of the two takes a free name, and
// both columns hold their own values (group 1's first case: 2.1 - 2.09 = 0.01, the derivative
// with respect to A is X, and the squared residual is below 0.005).
TEST(NlrSave, NewVariablesOfOneNameTakeFreeNames) {
  struct Case {
    const char* command;
    const char* heading;
    std::vector<std::string> first_row;
  };
  const Case cases[] = {
      {"NLR Y /SAVE PRED RESID(PRED).", "    PRED   PRED_1", {"2.09", "0.01"}},
      {"NLR Y /SAVE DERIVATIVES RESID(D.A).", "     D.A    D.A_1      D.B", {"0.01", "1.00", "1.00"}},
      {"CNLR Y /LOSS L /SAVE LOSS RESID(L).", "       L      L_1", {"0.01", "0.00"}},
  };
  for (const Case& c : cases) {
    const koratest::Result r =
        koratest::run(kLines + "COMPUTE L = (Y - PRED)**2.\n" + c.command + "\nLIST.\n");
    EXPECT_EQ(r.status, 0) << c.command << "\n" << r.out;
    EXPECT_TRUE(koratest::numbers(r.out).empty()) << c.command << "\n" << r.out;
    const auto rows = listed(r, c.heading, 1);
    ASSERT_EQ(rows.size(), 1u) << c.command << "\n" << r.out;
    const std::vector<std::string> tail(rows[0].end() - c.first_row.size(), rows[0].end());
    EXPECT_EQ(tail, c.first_row) << c.command;
  }
}

TEST(NlrSave, OutfileHoldsEstimatesAndFileReadsThemBack) {
  char dir[] = "/tmp/nlr_out_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/est.csv";
  const koratest::Result r = koratest::run(kLines + "NLR Y /OUTFILE '" + path + "'.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  std::istringstream text(file_text(path));
  std::string header, one, two;
  std::getline(text, header);
  std::getline(text, one);
  std::getline(text, two);
  EXPECT_EQ(header, "G,A,B,SSE,NCASES");
  auto values = [](const std::string& line) {
    std::vector<double> v;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) v.push_back(std::stod(cell));
    return v;
  };
  const std::vector<double> a = values(one), b = values(two);
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  const double want[2][5] = {{1, 1.94, 0.15, 0.082, 4}, {2, 0.95, 0.1, 0.015, 3}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(a[k], want[0][k], 1e-9) << k;
    EXPECT_NEAR(b[k], want[1][k], 1e-9) << k;
  }
  // Starting from the estimates, the first history line of each group shows them.
  const koratest::Result again = koratest::run(kLines + "NLR Y /FILE '" + path + "'.\n");
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(again.has("     1      8.20000E-02  1.94000000  1.5000E-01")) << again.out;
  EXPECT_TRUE(again.has("     1      1.50000E-02  9.5000E-01  1.0000E-01")) << again.out;
  std::remove(path.c_str());
  ::rmdir(dir);
}

// Most cases have weight 0, so some bootstrap samples draw no usable case. Such a sample
// has no estimates in the file, and the bootstrap table rests on the others alone: its
// standard error is the standard deviation of the fitted samples' estimates (worked out
// here from the file).
TEST(NlrSave, UnfittedBootstrapSamplesAreLeftOut) {
  char dir[] = "/tmp/nlr_boot_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/boot.csv";
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y W.\nBEGIN DATA\n"
      "0.5 3.9 0 1 3.1 0 1.5 2.5 0 2 1.9 0 2.5 1.6 0 3 1.2 0 3.5 1.0 1 4 0.8 1 4.5 0.6 1\n"
      "END DATA.\nWEIGHT BY W.\nMODEL PROGRAM A=5 B=0.5.\nCOMPUTE PRED = A*EXP(-B*X).\n"
      "SET SEED 1.\nCNLR Y /BOOTSTRAP 20 /OUTFILE '" + path + "'.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  std::istringstream text(file_text(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 22u) << r.out;
  std::vector<double> a;
  int unfitted = 0;
  for (size_t k = 2; k < lines.size(); ++k) {
    if (lines[k].rfind(",,", 0) == 0) {
      ++unfitted;
      continue;
    }
    a.push_back(std::stod(lines[k].substr(0, lines[k].find(','))));
  }
  ASSERT_GT(unfitted, 0) << "the seed no longer draws a sample without a usable case";
  EXPECT_TRUE(r.has(std::to_string(unfitted) + " bootstrap sample")) << r.out;
  EXPECT_TRUE(r.has("Bootstrap statistics based on " + std::to_string(a.size()) + " samples"))
      << r.out;
  double mean = 0, ss = 0;
  for (double v : a) mean += v / a.size();
  for (double v : a) ss += (v - mean) * (v - mean);
  const double se = std::sqrt(ss / (a.size() - 1));
  const std::regex row(R"(  A\s+\S+\s+(\S+)\s+\S+\s+\S+\s+\S+\s+\S+)");
  std::smatch m;
  bool found = false;
  for (const std::string& line : r.lines)
    if (std::regex_match(line, m, row)) {
      EXPECT_NEAR(std::stod(m[1]), se, 1e-6);
      found = true;
    }
  EXPECT_TRUE(found) << r.out;
  std::remove(path.c_str());
  ::rmdir(dir);
}

TEST(NlrSave, BootstrapOutfileHasASampleVariable) {
  char dir[] = "/tmp/nlr_boot_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/boot.csv";
  const koratest::Result r =
      koratest::run(kLines + "SET SEED 3.\nCNLR Y /BOOTSTRAP 4 /OUTFILE '" + path + "'.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  std::istringstream text(file_text(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 11u);   // the header, then 5 cases per group
  EXPECT_EQ(lines[0], "G,A,B,SSE,NCASES,SAMPLE");
  EXPECT_EQ(lines[1].substr(lines[1].rfind(',')), ",");    // the data case has no sample
  EXPECT_EQ(lines[5].substr(lines[5].rfind(',')), ",4");
  // The data case counts the stored cases; a sample the distinct cases it drew.
  EXPECT_NE(lines[6].find(",3,"), std::string::npos) << lines[6];
  std::remove(path.c_str());
  ::rmdir(dir);
}

// With LOSS, SAVE DERIVATIVES saves the derivatives of the loss (worked out by hand at the
// estimates for the last case, x = 1.9, y = 0.70).
TEST(NlrSave, LossDerivativesAreSavedForCnlr) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y.\nBEGIN DATA\n"
      "0.0 2.55 0.1 2.26 0.2 2.07 0.3 1.84 0.4 1.68 0.5 1.53 0.6 1.41 0.7 1.30 0.8 1.23 0.9 1.13\n"
      "1.0 1.05 1.1 1.00 1.2 0.94 1.3 0.88 1.4 0.84 1.5 0.81 1.6 0.76 1.7 0.74 1.8 0.71 1.9 0.70\n"
      "END DATA.\nMODEL PROGRAM A=1 B=1 C=0.7.\nCOMPUTE PRED = A*EXP(-B*X) + C.\n"
      "COMPUTE L = LN(1 + (Y - PRED)**2 / 0.01).\n"
      "CNLR Y /LOSS L /BOUNDS C >= 0.6 /SAVE PRED LOSS DERIVATIVES.\nLIST.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const auto rows = listed(r, "PRED        L      D.A      D.B      D.C", 20);
  ASSERT_EQ(rows.size(), 20u) << r.out;
  // X Y PRED L D.A D.B D.C: 0.7188, 0.0348, 0.2218, -0.8208, 3.6358
  EXPECT_EQ(rows[19], (std::vector<std::string>{"1.90", "0.70", "0.72", "0.03", "0.22", "-0.82", "3.64"}))
      << r.out;
}

struct Bad {
  const char* tail;
  int message;
};
const Bad kBad[] = {
    {"NLR Y /SAVE DERIVATIVES(X).", 16634},
    {"NLR Y /SAVE PRED(X).", 16635},
    {"NLR Y /SAVE RESID(R1 R2).", 16636},
    {"NLR Y /SAVE RESID(ALL).", 16637},
    {"NLR Y /SAVE RESIDUALS.", 16699},    // the keyword as written makes too long a name
    {"NLR Y /SAVE RESID(RESIDUALS).", 16637},
    {"NLR Y /FILE 'no-such-file.csv'.", 0},   // the host's number for a file it cannot open
};

TEST(NlrSave, SaveAndFileErrorsAreNumbered) {
  for (const Bad& b : kBad) {
    const koratest::Result r = koratest::run(kLines + b.tail + "\n");
    EXPECT_EQ(r.status, 1) << b.tail;
    const std::vector<int> got = koratest::numbers(r.out);
    ASSERT_FALSE(got.empty()) << b.tail << r.out;
    if (b.message) { EXPECT_EQ(got.front(), b.message) << b.tail << r.out; }
    EXPECT_FALSE(r.has("Run stopped")) << b.tail;
  }
  // A parameter named NCASES cannot go to the file beside the count of cases.
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2 2 4 3 6\nEND DATA.\n"
      "MODEL PROGRAM NCASES=1.\nCOMPUTE PRED = NCASES*X.\nNLR Y /OUTFILE 'never.csv'.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16643}) << r.out;
}

// A second FILE is refused; the first file and its table are given back.
TEST(NlrSave, FileGivenTwiceIsRefusedCleanly) {
  char dir[] = "/tmp/kora_nlrfile_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/start.csv";
  std::ofstream(path) << "A,B\n2,0.1\n";
  for (const char* command : {"NLR", "CNLR"}) {
    const koratest::Result r = koratest::run(kLines + command + " Y /FILE '" + path +
                                             "' /FILE '" + path + "'.\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{16695}) << r.out;
    EXPECT_FALSE(r.has("Run stopped")) << r.out;
  }
  std::remove(path.c_str());
  ::rmdir(dir);
}

}  // namespace
