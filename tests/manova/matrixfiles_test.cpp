// MANOVA's matrix-format files through kora: what MATRIX OUT writes, the same tests read back
// with MATRIX IN, a file of the matrix language's MSAVE, and every numbered message that a
// malformed, incomplete or wrongly shaped input or a bad MATRIX subcommand can reach.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::numbers;
using koratest::Result;
using koratest::run;

// Two split groups, a 3 by 2 design with unequal cells (one cell empty in the second group's
// first diet, none in the first), a covariate and a large common offset in FEED.
const char* kPigs =
    "DATA LIST FREE / G DIET SEX START GAIN FEED.\n"
    "BEGIN DATA\n"
    "1 1 1 20.1 9.2 1031.0  1 1 1 21.4 9.9 1032.5  1 1 1 19.0 8.7 1030.2  1 1 2 22.3 8.8 1030.9\n"
    "1 1 2 20.8 8.1 1029.4  1 2 1 19.7 10.6 1033.1 1 2 1 21.9 11.4 1034.8 1 2 1 20.4 10.9 1033.6\n"
    "1 2 1 22.6 11.8 1035.2 1 2 2 21.1 10.0 1032.0 1 2 2 19.5 9.4 1031.1  1 2 2 20.0 9.6 1031.7\n"
    "1 3 1 20.9 12.1 1036.0 1 3 1 21.7 12.6 1036.9 1 3 2 19.8 11.0 1034.2 1 3 2 22.0 11.9 1035.5\n"
    "1 3 2 21.2 11.4 1034.9 1 3 2 20.3 11.1 1034.4\n"
    "2 1 1 20.5 9.0 1030.0  2 1 1 21.0 9.5 1032.0  2 1 1 19.5 8.9 1031.2  2 2 1 19.0 10.1 1033.0\n"
    "2 2 1 21.5 11.0 1034.0 2 2 2 20.4 10.4 1033.3 2 2 2 22.1 10.2 1032.5 2 3 1 21.1 12.0 1035.0\n"
    "2 3 1 20.2 12.2 1036.1 2 3 2 21.0 11.3 1034.4 2 3 2 19.9 11.6 1035.0 2 3 2 20.7 11.0 1034.0\n"
    "END DATA.\n"
    "SPLIT FILE BY G.\n";

const char* kAnalysis =
    "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START\n"
    "  /PRINT=PARAMETERS(ESTIM) SIGNIF(UNIV)\n"
    "  /DESIGN=DIET SEX DIET BY SEX\n"
    "  /DESIGN=DIET SEX.\n";

// A scratch folder the commands write into by absolute path.
struct Folder {
  std::string path;
  Folder() {
    char dir[] = "/tmp/kora_mtx_XXXXXX";
    if (::mkdtemp(dir)) path = dir;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The listing from the first design on, without page headers and the split groups' cell
// reports: what the tests print.
std::vector<std::string> tests_part(const Result& r) {
  std::vector<std::string> kept;
  bool in_design = false;
  for (const std::string& line : r.lines) {
    if (line.find("-- Design") != std::string::npos) in_design = true;
    if (line.find("Split file:") != std::string::npos) in_design = false;
    if (!in_design || line.find("Page ") != std::string::npos ||
        line.find("bytes of memory") != std::string::npos)
      continue;
    kept.push_back(line);
  }
  return kept;
}

TEST(ManovaMatrixFiles, TestsFromTheWrittenFileAgreeWithTheCasesToEveryPrintedDigit) {
  Folder folder;
  const std::string file = folder.path + "/pigs.sav";
  std::string out = kAnalysis;
  out.insert(out.find("  /DESIGN"), "  /MATRIX=OUT('" + file + "')\n");
  const Result raw = run(std::string(kPigs) + out);
  ASSERT_EQ(raw.status, 0) << raw.out;
  std::string in = kAnalysis;
  in.insert(in.find("  /DESIGN"), "  /MATRIX=IN('" + file + "')\n");
  // The variables are named in the active file; its one case is not read.
  const Result matrix =
      run("DATA LIST FREE / G DIET SEX START GAIN FEED.\nBEGIN DATA\n9 9 9 9 9 9\nEND DATA.\n" + in);
  ASSERT_EQ(matrix.status, 0) << matrix.out;
  const std::vector<std::string> a = tests_part(raw), b = tests_part(matrix);
  ASSERT_GT(a.size(), 100u) << raw.out;
  EXPECT_EQ(a, b) << raw.out << "\n=====\n" << matrix.out;
  EXPECT_EQ(matrix.count("Split file: G = "), 2) << matrix.out;
  EXPECT_EQ(raw.count("-- Design   2"), matrix.count("-- Design   2")) << matrix.out;
}

// Split a CSV line of numbers and quoted words.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) f.push_back(cell);
  if (!line.empty() && line.back() == ',') f.push_back("");
  return f;
}

TEST(ManovaMatrixFiles, WrittenRowsHoldTheCellCountsMeansAndPooledStatistics) {
  Folder folder;
  const std::string csv = folder.path + "/m.csv";
  const Result r = run(
      "DATA LIST FREE / DIET SEX START GAIN FEED.\nBEGIN DATA\n"
      "1 1 20.1 9.2 31.0   1 1 21.4 9.9 32.5   1 1 19.0 8.7 30.2   1 2 22.3 8.8 30.9\n"
      "1 2 20.8 8.1 29.4   2 1 19.7 10.6 33.1  2 1 21.9 11.4 34.8  2 1 20.4 10.9 33.6\n"
      "END DATA.\n"
      "MANOVA GAIN FEED BY DIET(1,2) SEX(1,2) WITH START /MATRIX=OUT(*) /DESIGN.\n"
      "SAVE OUTFILE='" + csv + "'.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream in(csv);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(fields(line));
  }
  ASSERT_EQ(rows.size(), 1u + 1 + 3 * 2 + 1 + 3) << r.out;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"ROWTYPE_", "DIET", "SEX", "VARNAME_", "GAIN",
                                                "FEED", "START"}));
  // Values computed apart (numpy): counts and means per cell; the pooled within-cells
  // standard deviations on 8 - 3 degrees of freedom and correlations.
  struct Want {
    const char* type;
    const char* diet;
    const char* sex;
    const char* var;
    double v[3];
  };
  const Want want[] = {
      {"\"N\"", "", "", "\"\"", {8, 8, 8}},
      {"\"MEAN\"", "1", "1", "\"\"", {9.26666666666667, 31.2333333333333, 20.1666666666667}},
      {"\"N\"", "1", "1", "\"\"", {3, 3, 3}},
      {"\"MEAN\"", "1", "2", "\"\"", {8.45, 30.15, 21.55}},
      {"\"N\"", "1", "2", "\"\"", {2, 2, 2}},
      {"\"MEAN\"", "2", "1", "\"\"", {10.9666666666667, 33.8333333333333, 20.6666666666667}},
      {"\"N\"", "2", "1", "\"\"", {3, 3, 3}},
      {"\"STDDEV\"", "", "", "\"\"", {0.50957499, 1.03714351, 1.14353254}},
      {"\"CORR\"", "", "", "\"GAIN\"", {1, 0.99589584, 0.98790334}},
      {"\"CORR\"", "", "", "\"FEED\"", {0.99589584, 1, 0.99015687}},
      {"\"CORR\"", "", "", "\"START\"", {0.98790334, 0.99015687, 1}},
  };
  for (size_t k = 0; k < std::size(want); ++k) {
    const std::vector<std::string>& row = rows[k + 1];
    ASSERT_EQ(row.size(), 7u) << k;
    EXPECT_EQ(row[0], want[k].type) << k;
    EXPECT_EQ(row[1], want[k].diet) << k;
    EXPECT_EQ(row[2], want[k].sex) << k;
    EXPECT_EQ(row[3], want[k].var) << k;
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(std::stod(row[4 + j]), want[k].v[j], 5e-9) << k;
  }
}

// One factor of two levels: counts 4 and 6, means 1.5 and 3, pooled SD 1.2. Between the
// levels SS = 4 * 6 / 10 * 1.5^2 = 5.4 on 1 df, within 1.44 * 8 = 11.52 on 8: F = 3.75.
TEST(ManovaMatrixFiles, AFileOfTheMatrixLanguageIsRead) {
  Folder folder;
  const std::string file = folder.path + "/msave.sav";
  const Result r = run(
      "DATA LIST FREE / Y A.\nBEGIN DATA\n1 1\nEND DATA.\n"
      "MATRIX.\n"
      "MSAVE {4} /TYPE=N /OUTFILE='" + file + "' /VARIABLES=Y /FACTOR={1} /FNAMES=A.\n"
      "MSAVE {6} /TYPE=N /FACTOR={2}.\n"
      "MSAVE {1.5} /TYPE=MEAN /FACTOR={1}.\n"
      "MSAVE {3} /TYPE=MEAN /FACTOR={2}.\n"
      "MSAVE {1.2} /TYPE=STDDEV.\n"
      "MSAVE {1} /TYPE=CORR.\n"
      "END MATRIX.\n"
      "MANOVA Y BY A(1,2) /MATRIX=IN('" + file + "') /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("10 cases accepted.")) << r.out;
  EXPECT_TRUE(r.has(" WITHIN CELLS              11.52       8      1.44")) << r.out;
  EXPECT_TRUE(r.has(" A                          5.40       1      5.40      3.75")) << r.out;
}

// A matrix-format active file of one factor A (1, 2) and two variables, as rows of text.
std::string matrix_input(const std::string& rows, const std::string& layout =
                             "ROWTYPE_ (A8) A (F8.0) VARNAME_ (A8) Y1 (F8.2) Y2 (F8.2)") {
  return "DATA LIST FREE / " + layout + ".\nBEGIN DATA\n" + rows + "END DATA.\n";
}

const char* kGood =
    "N 1 '' 4 4\nN 2 '' 6 6\nMEAN 1 '' 1.5 2\nMEAN 2 '' 3 2.5\nSTDDEV . '' 1.2 0.8\n"
    "CORR . Y1 1 0.3\nCORR . Y2 0.3 1\n";

struct Bad {
  const char* what;
  std::string input;
  const char* command;
  int message;
  int status;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(ManovaMatrixFiles, EveryMessageOfABadInputOrSubcommand) {
  const std::string good = matrix_input(kGood);
  const char* in = "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) /DESIGN.\n";
  const Bad cases[] = {
      {"two N rows for a cell", matrix_input(std::string(kGood) + "N 2 '' 6 6\n"), in, 12247, 0},
      {"unequal counts in an N row", matrix_input(replaced(kGood, "N 2 '' 6 6", "N 2 '' 6 7")),
       in, 12248, 0},
      {"a cell without N", matrix_input(replaced(kGood, "N 2 '' 6 6\n", "")), in, 12235, 1},
      {"a mean missing", matrix_input(replaced(kGood, "MEAN 2 '' 3 2.5", "MEAN 2 '' 3 .")), in,
       12236, 1},
      {"no STDDEV", matrix_input(replaced(kGood, "STDDEV . '' 1.2 0.8\n", "")), in, 12237, 1},
      {"a negative STDDEV", matrix_input(replaced(kGood, "1.2 0.8", "1.2 -0.8")), in, 12285, 1},
      {"a correlation above 1", matrix_input(replaced(kGood, "Y2 0.3 1", "Y2 1.3 1")), in, 12234,
       1},
      {"a diagonal that is not 1", matrix_input(replaced(kGood, "Y2 0.3 1", "Y2 0.3 0.98")), in,
       12234, 1},
      {"a correlation missing", matrix_input(replaced(kGood, "Y2 0.3 1", "Y2 . 1")), in, 12238, 1},
      {"CORR rows cut short", matrix_input(replaced(kGood, "CORR . Y2 0.3 1\n", "")), in, 12300,
       1},
      {"CORR rows broken by another row",
       matrix_input(replaced(kGood, "CORR . Y2 0.3 1\n", "MEAN 1 '' 1 1\nCORR . Y2 0.3 1\n")),
       in, 12300, 1},
      {"a count of zero", matrix_input(replaced(kGood, "N 1 '' 4 4", "N 1 '' 0 0")), in, 12232,
       1},
      {"no ROWTYPE_", matrix_input(kGood, "RTYPE (A8) A (F8.0) VARNAME_ (A8) Y1 (F8.2) Y2 (F8.2)"),
       in, 12227, 1},
      {"no VARNAME_", matrix_input(kGood, "ROWTYPE_ (A8) A (F8.0) VNAME (A8) Y1 (F8.2) Y2 (F8.2)"),
       in, 12242, 1},
      {"a factor too many",
       matrix_input("N 1 1 '' 4 4\n", "ROWTYPE_ (A8) A B (F8.0) VARNAME_ (A8) Y1 Y2 (F8.2)"), in,
       12243, 1},
      {"a variable too many",
       matrix_input("N 1 '' 4 4 4\n", "ROWTYPE_ (A8) A (F8.0) VARNAME_ (A8) Y1 Y2 Y3 (F8.2)"), in,
       12244, 1},
      {"a numeric ROWTYPE_",
       matrix_input("1 1 2 4 4\n", "ROWTYPE_ (F8.0) A (F8.0) VARNAME_ (F8.0) Y1 (F8.2) Y2 (F8.2)"),
       in, 12228, 1},
      {"no records", matrix_input(""), in, 12217, 1},
      {"a named file that is not there", good,
       "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN('no-such-file.sav') /DESIGN.\n", 200, 1},
      // the MATRIX subcommand
      {"MATRIX alone", good, "MANOVA Y1 Y2 BY A(1,2) /MATRIX /DESIGN.\n", 12240, 1},
      {"neither IN nor OUT", good, "MANOVA Y1 Y2 BY A(1,2) /MATRIX=FROM(*) /DESIGN.\n", 12218, 1},
      {"IN without a file", good, "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN /DESIGN.\n", 12220, 1},
      {"IN()", good, "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN() /DESIGN.\n", 12220, 1},
      {"OUT without a file", good, "MANOVA Y1 Y2 BY A(1,2) /MATRIX=OUT /DESIGN.\n", 12224, 1},
      {"IN twice", good, "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) IN(*) /DESIGN.\n", 12219, 0},
      {"OUT twice", good,
       "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) OUT('x.sav') OUT('y.sav') /DESIGN.\n", 12223, 0},
      {"both on the active file", good, "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) OUT(*) /DESIGN.\n",
       12239, 1},
      {"a file reference that is no name", good,
       "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(12) /DESIGN.\n", 205, 1},
      {"MISSING with matrix input", good,
       "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) /MISSING=INCLUDE /DESIGN.\n", 12246, 0},
  };
  for (const Bad& c : cases) {
    const Result r = run(c.input + c.command + "LIST.\n");
    const std::vector<int> got = numbers(r.out);
    EXPECT_NE(std::find(got.begin(), got.end(), c.message), got.end()) << c.what << "\n" << r.out;
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    // A failure stops the command cleanly: no analysis, and the next command still runs.
    if (c.status != 0) {
      EXPECT_FALSE(r.has("Tests of Significance")) << c.what << "\n" << r.out;
    }
    EXPECT_TRUE(r.has("VARNAME_") || r.has("Z")) << c.what << "\n" << r.out;
    EXPECT_FALSE(r.has("internal")) << c.what << "\n" << r.out;
  }
}

TEST(ManovaMatrixFiles, TheCountsOfAWrongLayoutAreNoted) {
  // B is a variable of the file, but not between ROWTYPE_ and VARNAME_.
  const Result r =
      run(matrix_input("N 1 '' 4 4 1\n", "ROWTYPE_ (A8) A (F8.0) VARNAME_ (A8) Y1 Y2 B (F8.2)") +
          "MANOVA Y1 Y2 BY A(1,2) B(1,2) /MATRIX=IN(*) /DESIGN.\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(r.has(" Number of factor variables = 2")) << r.out;
  EXPECT_TRUE(r.has(" Number of matrix cell id variables = 1")) << r.out;
}

// A saved file cut short is refused by the host with a message of its own, not read as far
// as it goes.
TEST(ManovaMatrixFiles, ATruncatedFileIsRefused) {
  Folder folder;
  const std::string file = folder.path + "/cut.sav";
  const Result w = run(matrix_input(kGood) + "SAVE OUTFILE='" + file + "'.\n");
  ASSERT_EQ(w.status, 0) << w.out;
  const auto size = std::filesystem::file_size(file);
  std::filesystem::resize_file(file, size - 20);
  const Result r = run("DATA LIST FREE / Y1 Y2 A.\nBEGIN DATA\n1 1 1\nEND DATA.\n"
                       "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN('" + file + "') /DESIGN.\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_FALSE(numbers(r.out).empty()) << r.out;
  EXPECT_FALSE(r.has("Tests of Significance")) << r.out;
}

// Under matrix input there are no cases to plot or test: what asks for them is dropped
// whether it comes before MATRIX or after it, and the listing is that of the command without it.
TEST(ManovaMatrixFiles, WhatNeedsTheCasesIsDroppedWhicheverComesFirst) {
  const std::string data = matrix_input(kGood);
  const Result plain = run(data + "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) /DESIGN.\n");
  ASSERT_EQ(plain.status, 0) << plain.out;
  // PLOT=ALL keeps the error correlation plot and the predicted means of PMEANS.
  const char* asks[] = {"/PLOT=CELLPLOTS NORMAL BOXPLOTS", "/PRINT=HOMOGENEITY(BARTLETT)",
                        "/RESIDUALS=CASEWISE", "/PLOT=ALL"};
  for (const char* ask : asks) {
    std::string listing[2];
    for (bool before : {true, false}) {
      SCOPED_TRACE(std::string(ask) + (before ? " before MATRIX" : " after MATRIX"));
      const std::string sub = std::string(" ") + ask + " ";
      const std::string command = "MANOVA Y1 Y2 BY A(1,2)" + (before ? sub : std::string(" ")) +
                                  "/MATRIX=IN(*)" + (before ? std::string(" ") : sub) +
                                  "/DESIGN.\n";
      const Result r = run(data + command);
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_FALSE(r.has("Means VS Variances")) << r.out;
      EXPECT_FALSE(r.has("Normal Plots")) << r.out;
      EXPECT_FALSE(r.has("Box-Plots")) << r.out;
      EXPECT_FALSE(r.has("Homogeneity")) << r.out;
      if (std::string(ask) != "/PLOT=ALL") {
        EXPECT_EQ(r.out, plain.out);
      }
      listing[before] = std::regex_replace(r.out, std::regex("column [0-9]+"), "column");
    }
    EXPECT_EQ(listing[0], listing[1]) << ask;
  }
}

// Split groups of the active file read as matrix input: each group's heading once, before the
// group's own output.
TEST(ManovaMatrixFiles, EachSplitGroupIsHeadedBeforeItsOutput) {
  const std::string rows =
      "1 N 1 '' 4 4\n1 N 2 '' 6 6\n1 MEAN 1 '' 1.5 2\n1 MEAN 2 '' 3 2.5\n"
      "1 STDDEV . '' 1.2 0.8\n1 CORR . Y1 1 0.3\n1 CORR . Y2 0.3 1\n"
      "2 N 1 '' 5 5\n2 N 2 '' 6 6\n2 MEAN 1 '' 2.5 2\n2 MEAN 2 '' 3 3.5\n"
      "2 STDDEV . '' 1.1 0.9\n2 CORR . Y1 1 0.2\n2 CORR . Y2 0.2 1\n";
  const Result r =
      run(matrix_input(rows, "G ROWTYPE_ (A8) A (F8.0) VARNAME_ (A8) Y1 (F8.2) Y2 (F8.2)") +
          "SPLIT FILE BY G.\nMANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Split file: G = 1"), 1) << r.out;
  EXPECT_EQ(r.count("Split file: G = 2"), 1) << r.out;
  const size_t first = r.out.find("Split file: G = 1"), second = r.out.find("Split file: G = 2");
  const size_t counted1 = r.out.find("10 cases accepted"), counted2 = r.out.find("11 cases accepted");
  ASSERT_NE(counted1, std::string::npos) << r.out;
  ASSERT_NE(counted2, std::string::npos) << r.out;
  EXPECT_LT(first, counted1) << r.out;
  EXPECT_LT(counted1, second) << r.out;
  EXPECT_NE(r.out.find("EFFECT .. A", counted1), std::string::npos);
  EXPECT_LT(r.out.find("EFFECT .. A", counted1), second) << r.out;
  EXPECT_LT(second, counted2) << r.out;
}

// A command stopped by a malformed matrix input gives every block of the work area back: the
// work area can then be set up again.
TEST(ManovaMatrixFiles, AStoppedInputLeavesNoBlockBehind) {
  const Result r = run(
      matrix_input(replaced(kGood, "CORR . Y2 0.3 1\n", "MEAN 1 '' 1 1\nCORR . Y2 0.3 1\n")) +
      "MANOVA Y1 Y2 BY A(1,2) /MATRIX=IN(*) /DESIGN.\nSET WORKSPACE=4096.\n");
  EXPECT_EQ(numbers(r.out), (std::vector<int>{12126, 12300})) << r.out;
}

}  // namespace
