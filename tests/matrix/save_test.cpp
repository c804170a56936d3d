// SAVE through kora: new saved data files with default, VARIABLES and NAMES names, appended
// cases, STRINGS, a new active file that LIST shows, the exact round trip through GET, and
// the errors of the statement.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

// Each test that writes files makes its own Folder, so one test's saved cases can't be appended to
// another's. The object must outlive the checks, since its destructor deletes what was saved.
struct Folder {
  std::string path;
  Folder() {
    char dir[] = "/tmp/kora_save_XXXXXX";
    // mkdtemp writes the generated name over the X's in dir, so dir has to be a writable array and
    // holds the real path afterwards.
    path = ::mkdtemp(dir) ? dir : "/tmp";
  }
  ~Folder() {
    // rmdir removes only an empty directory, so a test that saves under a further name must add it
    // to this list. Names that were not written just make remove fail, which is ignored.
    for (const char* name : {"a.csv", "b.csv", "c.csv"}) std::remove((path + "/" + name).c_str());
    ::rmdir(path.c_str());
  }
  // The quotes are part of the result, ready to paste after OUTFILE= or FILE=; lines() takes the
  // bare name instead.
  std::string file(const char* name) const { return "'" + path + "/" + name + "'"; }
  // A file that can't be opened gives an empty vector, so a comparison with expected lines fails
  // rather than throws.
  std::vector<std::string> lines(const char* name) const {
    std::ifstream in(path + "/" + name);
    std::vector<std::string> all;
    // Saved data files end their records with CR LF.
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      all.push_back(l);
    }
    return all;
  }
};

// Collects the numbers below the first line equal to title, row after row, up to a line that
// doesn't start with a number. Without the title the result is empty.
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

}  // namespace

TEST(MatrixSave, NewFilesAndAppendedCases) {
  Folder d;
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE A = {1, 2; 3, 4; 5, 6}.\n"
      "SAVE A /OUTFILE=" + d.file("a.csv") + ".\n"
      "SAVE {7, 8} /OUTFILE=" + d.file("a.csv") + ".\n"
      "SAVE A /OUTFILE=" + d.file("b.csv") + " /VARIABLES=X1 TO X2.\n"
      "SAVE {1, 2, 3} /OUTFILE=" + d.file("c.csv") + " /NAMES={\"A\", \"B\"}.\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(d.lines("a.csv"), (std::vector<std::string>{"COL1,COL2", "1,2", "3,4", "5,6", "7,8"}));
  EXPECT_EQ(d.lines("b.csv"), (std::vector<std::string>{"X1,X2", "1,2", "3,4", "5,6"}));
  // Two names for three columns: the third is COL3.
  EXPECT_EQ(d.lines("c.csv"), (std::vector<std::string>{"A,B,COL3", "1,2,3"}));
}

// 1/3 has no finite decimal form and 1E300 and -2.5E-300 strain the exponent, so digits lost in
// the text file would make some element differ and ALL give 0.
TEST(MatrixSave, RoundTripThroughGetIsExact) {
  Folder d;
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE A = {1/3, -2.5E-300, 123456789.123; 1E300, 0, -7}.\n"
      "SAVE A /OUTFILE=" + d.file("a.csv") + ".\n"
      "END MATRIX.\n"
      "MATRIX.\n"
      "GET B /FILE=" + d.file("a.csv") + ".\n"
      "COMPUTE A = {1/3, -2.5E-300, 123456789.123; 1E300, 0, -7}.\n"
      "PRINT ALL(A = B).\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(printed(r, "ALL(A=B)"), (std::vector<double>{1}));
}

// The heading P Q comes from the first SAVE and the row 5.00 6.00 from the second, which names no
// variables: both reach the same active file.
TEST(MatrixSave, NewActiveFile) {
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "SAVE {1, 2; 3, 4} /OUTFILE=* /VARIABLES=P, Q.\n"
      "SAVE {5, 6} /OUTFILE=*.\n"
      "END MATRIX.\n"
      "LIST.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("       P        Q")) << r.out;
  EXPECT_TRUE(r.has("    5.00     6.00")) << r.out;
}

TEST(MatrixSave, Errors) {
  Folder d;
  struct Case {
    std::string statements;
    int message;
  };
  // The first case needs two statements: three columns create the file, then two columns don't fit
  // it.
  const Case cases[] = {
      {"SAVE {1, 2, 3} /OUTFILE=" + d.file("a.csv") + ".\nSAVE {1, 2} /OUTFILE=" +
           d.file("a.csv") + ".\n", 12562},
      {"SAVE {1, 2} /OUTFILE=" + d.file("b.csv") + " /VARIABLES=A, A.\n", 12528},
      {"SAVE {1, 2} /OUTFILE=" + d.file("b.csv") + " /VARIABLES=X3 TO X1.\n", 12530},
      {"SAVE {1, 2} /OUTFILE=" + d.file("b.csv") + " /VARIABLES=A, B /STRINGS=C.\n", 12563},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    const koratest::Result r = koratest::run("MATRIX.\n" + c.statements + "END MATRIX.\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("Error " + std::to_string(c.message) + ":")) << r.out;
  }
  // Giving both VARIABLES and NAMES is only a warning: the file is still written, with A,B from
  // VARIABLES as its header.
  const koratest::Result s = koratest::run(
      "MATRIX.\nSAVE {1, 2} /OUTFILE=" + d.file("c.csv") +
      " /VARIABLES=A, B /NAMES={\"X\", \"Y\"}.\nEND MATRIX.\n");
  EXPECT_TRUE(s.has("Warning 12560:")) << s.out;
  EXPECT_EQ(d.lines("c.csv"), (std::vector<std::string>{"A,B", "1,2"}));
}
