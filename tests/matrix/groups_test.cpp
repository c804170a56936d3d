// A MATRIX program over a split file: one run per split-file group, under the group's heading,
// each GET of the active file seeing that group's cases only.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

// Three groups of 2, 4 and 1 cases; a large offset in group 1 and a missing Y in group 2.
const char* kData =
    "DATA LIST FREE / G X Y.\n"
    "BEGIN DATA\n"
    "1 1000.5 2\n"
    "1 1001.25 3\n"
    "2 5 -1\n"
    "2 6 4\n"
    "2 7 8\n"
    "2 8 .\n"
    "3 100 200\n"
    "END DATA.\n";

const char* kLeak = "did not give back every block";

// The lines from a heading up to the next split-group heading.
std::vector<std::string> section(const koratest::Result& r, const std::string& heading) {
  std::vector<std::string> lines;
  size_t k = 0;
  while (k < r.lines.size() && r.lines[k] != heading) ++k;
  for (++k; k < r.lines.size() && r.lines[k].rfind("Split file:", 0) != 0; ++k)
    lines.push_back(r.lines[k]);
  return lines;
}

// The numbers printed under a title within some lines.
std::vector<double> printed(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<double> values;
  size_t k = 0;
  while (k < lines.size() && lines[k] != title) ++k;
  for (++k; k < lines.size(); ++k) {
    std::istringstream in(lines[k]);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    if (row.empty()) break;
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

const char* kProgram =
    "MATRIX.\n"
    "GET M /VARIABLES=X Y /MISSING=OMIT.\n"
    "PRINT CSUM(M) /TITLE=\"SUMS\".\n"
    "PRINT NROW(M) /TITLE=\"COUNT\".\n"
    "GET A /VARIABLES=X /MISSING=0.\n"
    "PRINT {NROW(A), CSUM(A)} /TITLE=\"AGAIN\".\n"
    "END MATRIX.\n";

TEST(MatrixGroups, EachGroupRunsOnItsOwnCases) {
  const koratest::Result r =
      koratest::run(std::string(kData) + "SPLIT FILE BY G.\n" + kProgram);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Split file: G = "), 3) << r.out;
  EXPECT_FALSE(r.has("Error")) << r.out;
  EXPECT_FALSE(r.has("runs once over the cases")) << r.out;
  // Sums and counts worked out by hand; the second GET reads the whole group again, the case
  // with a missing Y included.
  struct Group {
    const char* heading;
    std::vector<double> sums, count, again;
  };
  for (const Group& g : {Group{"Split file: G = 1", {2001.75, 5}, {2}, {2, 2001.75}},
                         Group{"Split file: G = 2", {18, 11}, {3}, {4, 26}},
                         Group{"Split file: G = 3", {100, 200}, {1}, {1, 100}}}) {
    const std::vector<std::string> lines = section(r, g.heading);
    EXPECT_EQ(printed(lines, "SUMS"), g.sums) << g.heading << "\n" << r.out;
    EXPECT_EQ(printed(lines, "COUNT"), g.count) << g.heading << "\n" << r.out;
    EXPECT_EQ(printed(lines, "AGAIN"), g.again) << g.heading << "\n" << r.out;
  }
  EXPECT_FALSE(r.has(kLeak)) << r.out;
}

TEST(MatrixGroups, WithoutSplitFileOneRunOverEveryCase) {
  const koratest::Result r = koratest::run(std::string(kData) + kProgram);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Split file:")) << r.out;
  EXPECT_EQ(r.count("SUMS"), 1) << r.out;
  // 1000.5 + 1001.25 + 5 + 6 + 7 + 100 and 2 + 3 - 1 + 4 + 8 + 200, the case with a missing Y
  // left out; then all seven X values.
  EXPECT_EQ(printed(r.lines, "SUMS"), (std::vector<double>{2119.75, 216})) << r.out;
  EXPECT_EQ(printed(r.lines, "COUNT"), (std::vector<double>{6})) << r.out;
  EXPECT_EQ(printed(r.lines, "AGAIN"), (std::vector<double>{7, 2127.75})) << r.out;
}

// A program that reads no cases still runs once per group, like every procedure under SPLIT
// FILE, and the groups' headings still say which run is which.
TEST(MatrixGroups, AProgramWithoutGetRunsOncePerGroup) {
  const koratest::Result r = koratest::run(std::string(kData) +
                                           "SPLIT FILE BY G.\nMATRIX.\n"
                                           "PRINT {1, 2} /TITLE=\"K\".\nEND MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* heading : {"Split file: G = 1", "Split file: G = 2", "Split file: G = 3"})
    EXPECT_EQ(printed(section(r, heading), "K"), (std::vector<double>{1, 2})) << heading;
  EXPECT_EQ(r.count("Split file: G = "), 3) << r.out;
  EXPECT_FALSE(r.has(kLeak)) << r.out;
}

// An error in one group ends the program there: the groups before it keep their results and
// the later ones do not run.
TEST(MatrixGroups, AnErrorInOneGroupEndsTheProgram) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / G X Y.\nBEGIN DATA\n"
      "1 1 2\n1 3 5\n"      // X'X = {10,17;17,29}, determinant 1
      "2 1 2\n2 2 4\n"      // Y = 2X: X'X is singular
      "3 1 0\n3 0 1\n"
      "END DATA.\nSPLIT FILE BY G.\nMATRIX.\n"
      "GET M /VARIABLES=X Y.\n"
      "COMPUTE I=INV(T(M)*M).\n"
      "PRINT I.\nEND MATRIX.\n");
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(printed(section(r, "Split file: G = 1"), "I"),
            (std::vector<double>{29, -17, -17, 10}))
      << r.out;
  const std::vector<std::string> second = section(r, "Split file: G = 2");
  std::string text;
  for (const std::string& line : second) text += line + "\n";
  EXPECT_NE(text.find("Error 12417"), std::string::npos) << r.out;
  EXPECT_NE(text.find("--Error ends execution--"), std::string::npos) << r.out;
  EXPECT_FALSE(r.has("Split file: G = 3")) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
  EXPECT_FALSE(r.has(kLeak)) << r.out;
}

}  // namespace

namespace {

// MGET of a split matrix-format active file: each run makes the vector from its own group's
// record, not the one an earlier group's run left behind.
TEST(MatrixGroups, MgetReadsTheGroupsOwnRecords) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / G ROWTYPE_ (A8) VARNAME_ (A8) A B.\nBEGIN DATA\n"
      "1 MEAN \"\" 1 2\n1 N \"\" 3 3\n2 MEAN \"\" 5 6\n2 N \"\" 4 4\nEND DATA.\n"
      "SPLIT FILE BY G.\nMATRIX.\nMGET /FILE=* /TYPE=MEAN.\nPRINT MNS1.\nEND MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Warning 14321")) << r.out;
  EXPECT_EQ(printed(section(r, "Split file: G = 1"), "MNS1"), (std::vector<double>{1, 2}));
  EXPECT_EQ(printed(section(r, "Split file: G = 2"), "MNS1"), (std::vector<double>{5, 6}));
  EXPECT_FALSE(r.has(kLeak)) << r.out;
}

// A matrix computed in one group's run is not there in the next: the run starts afresh.
TEST(MatrixGroups, EachRunStartsWithoutTheLastRunsMatrices) {
  const koratest::Result r = koratest::run(std::string(kData) +
                                           "SPLIT FILE BY G.\nMATRIX.\n"
                                           "GET M /VARIABLES=X.\n"
                                           "DO IF NROW(M) = 2.\nCOMPUTE K = {7}.\nEND IF.\n"
                                           "PRINT K.\nEND MATRIX.\n");
  // Only group 1 (two cases) makes K; group 2 finds it undefined and the error ends the run.
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(printed(section(r, "Split file: G = 1"), "K"), (std::vector<double>{7})) << r.out;
  std::string second;
  for (const std::string& line : section(r, "Split file: G = 2")) second += line + "\n";
  EXPECT_NE(second.find("'K       ' is undefined"), std::string::npos) << r.out;
  EXPECT_FALSE(r.has("Split file: G = 3")) << r.out;
  EXPECT_FALSE(r.has(kLeak)) << r.out;
}

// Transformations pending at MATRIX are applied first, and the runs per group still follow.
TEST(MatrixGroups, PendingTransformationsThenOneRunPerGroup) {
  const koratest::Result r = koratest::run(
      std::string(kData) + "SPLIT FILE BY G.\nCOMPUTE Z = X * 10 - Y.\n"
      "MATRIX.\nGET M /VARIABLES=Z /MISSING=OMIT.\nPRINT CSUM(M) /FORMAT=F10.2 /TITLE=\"S\".\nEND MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // 10005 - 2 + 10012.5 - 3; 50 + 1 + 60 - 4 + 70 - 8 (Z missing where Y is); 1000 - 200.
  struct Group {
    const char* heading;
    double sum;
  };
  for (const Group& g : {Group{"Split file: G = 1", 20012.5}, Group{"Split file: G = 2", 169},
                         Group{"Split file: G = 3", 800}})
    EXPECT_EQ(printed(section(r, g.heading), "S"), (std::vector<double>{g.sum})) << r.out;
}

// A split file without cases runs the program once, and its GET says there are none.
TEST(MatrixGroups, ASplitFileWithoutCasesRunsOnce) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / G X.\nBEGIN DATA\nEND DATA.\nSPLIT FILE BY G.\n"
      "MATRIX.\nGET M /VARIABLES=X.\nEND MATRIX.\n");
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Error 12572"), 1) << r.out;
  EXPECT_FALSE(r.has("Split file:")) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
  EXPECT_FALSE(r.has(kLeak)) << r.out;
}

}  // namespace
