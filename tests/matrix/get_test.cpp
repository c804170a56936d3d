// GET through kora: cases of the active file into matrices, the variable list with TO ranges,
// the MISSING and SYSMIS rules, NAMES, subscripted targets, and the errors of the statement.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

const char* kData =
    "DATA LIST FREE / A B C.\n"
    "BEGIN DATA\n"
    "1 2 3\n"
    "4 5 6\n"
    "7 8 9\n"
    "-9 1 1\n"
    "3 . 2\n"
    "END DATA.\n"
    "MISSING VALUES A (-9).\n";

std::vector<double> printed(const koratest::Result& r, const std::string& title) {
  std::vector<double> values;
  size_t k = 0;
  while (k < r.lines.size() && r.lines[k] != title) ++k;
  for (++k; k < r.lines.size(); ++k) {
    std::istringstream in(r.lines[k]);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    if (row.empty()) break;
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

koratest::Result run(const std::string& body) {
  return koratest::run(std::string(kData) + "MATRIX.\n" + body + "END MATRIX.\n");
}

}  // namespace

TEST(MatrixGet, MissingValueRules) {
  const koratest::Result r = run(
      "GET X /VARIABLES=A TO C /MISSING=OMIT.\n"
      "PRINT X.\n"
      "GET Y /VARIABLES=C, A /MISSING=0.\n"
      "PRINT Y.\n"
      "GET Z /MISSING=ACCEPT /SYSMIS=-1.\n"
      "PRINT Z.\n"
      "GET V /MISSING=ACCEPT /SYSMIS=OMIT /NAMES=N.\n"
      "PRINT NROW(V).\n"
      "PRINT NCOL(N).\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // Cases with a user-missing A (-9) or a system-missing B are dropped.
  EXPECT_EQ(printed(r, "X"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Every missing value, user or system, becomes 0; the columns follow the list.
  EXPECT_EQ(printed(r, "Y"), (std::vector<double>{3, 1, 6, 4, 9, 7, 1, 0, 2, 3}));
  // ACCEPT keeps the user-missing -9; SYSMIS replaces the system-missing B.
  EXPECT_EQ(printed(r, "Z"),
            (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, -9, 1, 1, 3, -1, 2}));
  EXPECT_EQ(printed(r, "NROW(V)"), (std::vector<double>{4}));
  EXPECT_EQ(printed(r, "NCOL(N)"), (std::vector<double>{3}));
}

TEST(MatrixGet, SubscriptedTarget) {
  const koratest::Result r = run(
      "COMPUTE M = MAKE(4, 3, 0).\n"
      "GET M(:, 2) /VARIABLES=B /MISSING=OMIT.\n"
      "PRINT M.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // Only the selected variable counts: the fourth case (A user-missing) is kept, the fifth
  // (B system-missing) dropped.
  EXPECT_EQ(printed(r, "M"), (std::vector<double>{0, 2, 0, 0, 5, 0, 0, 8, 0, 0, 1, 0}));
}

TEST(MatrixGet, Errors) {
  struct Case {
    const char* statement;
    int message;
  };
  const Case cases[] = {
      {"GET X /VARIABLES=C TO A /MISSING=OMIT", 12538},
      {"GET X /VARIABLES=A, A /MISSING=OMIT", 12536},
      {"GET X /VARIABLES=A, Q /MISSING=OMIT", 12537},
      {"GET X", 12555},
      {"GET X /MISSING=ACCEPT", 12556},
      {"GET X /VARIABLES=A /MISSING=-5 /NAMES=X", 12573},
      {"COMPUTE X = MAKE(2, 2, 0).\nGET X(:, 1) /VARIABLES=A /MISSING=OMIT", 12469},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const koratest::Result r = run(std::string(c.statement) + ".\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("Error " + std::to_string(c.message) + ":")) << r.out;
  }
  const koratest::Result w = run("GET X /VARIABLES=A /MISSING=OMIT /SYSMIS=0.\n");
  EXPECT_TRUE(w.has("Warning 12463:")) << w.out;
  const koratest::Result q = run("GET X /VARIABLES=A, Q /MISSING=OMIT.\n");
  EXPECT_TRUE(q.has("The variable name Q        not found in the dictionary")) << q.out;
}

TEST(MatrixGet, SavedDataFile) {
  char dir[] = "/tmp/kora_get_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/s.csv";
  const koratest::Result r = koratest::run(std::string(kData) + "SAVE OUTFILE='" + file + "'.\n" +
                                           "MATRIX.\nGET X /FILE='" + file +
                                           "' /VARIABLES=B, C /MISSING=OMIT.\nPRINT X.\n"
                                           "END MATRIX.\n");
  std::remove(file.c_str());
  ::rmdir(dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(printed(r, "X"), (std::vector<double>{2, 3, 5, 6, 8, 9, 1, 1}));
}

// A saved file's cases are judged by its own dictionary: the active file's A has -9 as a
// missing value, the file's first column has none, so only its empty cell is missing.
TEST(MatrixGet, ASavedFilesOwnMissingValuesJudgeItsCases) {
  char dir[] = "/tmp/kora_get_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string whole = std::string(dir) + "/whole.csv", gap = std::string(dir) + "/gap.csv";
  if (FILE* f = std::fopen(whole.c_str(), "w")) {
    std::fputs("P,Q\n-9,1\n2,5\n3,4\n", f);
    std::fclose(f);
  }
  if (FILE* f = std::fopen(gap.c_str(), "w")) {
    std::fputs("P,Q\n-9,1\n2,\n3,4\n", f);
    std::fclose(f);
  }
  const struct {
    std::string statement;
    std::vector<double> values;
  } cases[] = {
      {"GET X /FILE='" + whole + "'", {-9, 1, 2, 5, 3, 4}},
      {"GET X /FILE='" + gap + "' /MISSING=0", {-9, 1, 2, 0, 3, 4}},
      {"GET X /FILE='" + gap + "' /MISSING=OMIT", {-9, 1, 3, 4}},
  };
  for (const auto& c : cases) {
    const koratest::Result r = run(c.statement + ".\nPRINT X.\n");
    EXPECT_EQ(r.status, 0) << c.statement << "\n" << r.out;
    EXPECT_FALSE(r.has("12555")) << c.statement << "\n" << r.out;
    EXPECT_EQ(printed(r, "X"), c.values) << c.statement << "\n" << r.out;
  }
  std::remove(whole.c_str());
  std::remove(gap.c_str());
  ::rmdir(dir);
}

// A program that is not run per split group sees the cases of every group.
// Under SPLIT FILE each run's GET sees its own group: the first A holds group 1 only.
TEST(MatrixGet, OneSplitGroupPerRun) {
  const koratest::Result r = koratest::run(
      "DATA LIST FREE / G X.\nBEGIN DATA\n1 10\n1 11\n2 20\n2 21\n2 22\nEND DATA.\n"
      "SPLIT FILE BY G.\nMATRIX.\nGET A /VARIABLES=X /MISSING=OMIT.\nPRINT A.\nEND MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(printed(r, "A"), (std::vector<double>{10, 11}));
  EXPECT_EQ(r.count("Split file: G = "), 2) << r.out;
}
