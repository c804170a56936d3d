// MSAVE and MGET through kora: the matrix-format file's layout, the mending of values by row
// type, appended records and the layout check, split and factor groups, and the round trip
// into generated names with their report.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

// Gives a test its own folder for one file, m.csv, and removes both when the test ends. If mkdtemp
// fails, path falls back to /tmp itself.
struct Folder {
  std::string path;
  Folder() {
    // Has to be a writable array: mkdtemp replaces the X's in place, so afterwards dir holds the
    // name of the folder made.
    char dir[] = "/tmp/kora_mfile_XXXXXX";
    path = ::mkdtemp(dir) ? dir : "/tmp";
  }
  ~Folder() {
    // The file goes first, since rmdir removes only an empty folder.
    std::remove((path + "/m.csv").c_str());
    ::rmdir(path.c_str());
  }
  // The path comes back inside single quotes, ready to be joined into a command after /OUTFILE= or
  // /FILE=.
  std::string file() const { return "'" + path + "/m.csv'"; }
  std::vector<std::string> lines() const {
    // A file that does not exist yields no lines rather than a failure; MsaveLayoutChecks relies
    // on this to see that nothing was written.
    std::ifstream in(path + "/m.csv");
    std::vector<std::string> all;
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      all.push_back(l);
    }
    return all;
  }
};

// Matches the title against a whole line, then flattens the rows below it, so a 2 by 2 matrix 2
// 0.5 / 0.5 3 comes back as {2, 0.5, 0.5, 3}. Reading stops at the first line that does not start
// with a number. A title that is not found gives an empty vector.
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

TEST(MatrixFiles, MsaveLayoutAndMending) {
  Folder d;
  // The second and third MSAVE name no file; their records follow the first one's in m.csv.
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE R = {1, 0.5, 0.2; 0.4, 0.98, 1.4; 0.2, 1.4, 1}.\n"
      "MSAVE R /TYPE=CORR /OUTFILE=" + d.file() + " /VARIABLES=A, B, C.\n"
      "MSAVE {1, 2, 3} /TYPE=MEAN.\n"
      "MSAVE {1, -2, 3} /TYPE=STDDEV.\n"
      "PRINT R.\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // In row B, 0.4 gives way to the 0.5 above the diagonal, the diagonal 0.98 becomes 1 and the
  // correlation 1.4 is cut to 1; the standard deviation -2 becomes 0. CORR takes one record per
  // row, named in VARNAME_, while a vector takes one record with an empty name.
  const std::vector<std::string> want = {
      "ROWTYPE_,VARNAME_,A,B,C",  "\"CORR\",\"A\",1,0.5,0.2", "\"CORR\",\"B\",0.5,1,1",
      "\"CORR\",\"C\",0.2,1,1",   "\"MEAN\",\"\",1,2,3",      "\"STDDEV\",\"\",1,0,3"};
  EXPECT_EQ(d.lines(), want);
  for (int n : {14346, 14347, 14348, 14349}) EXPECT_TRUE(r.has("Warning " + std::to_string(n) + ":")) << n;
  // The matrix variable keeps the mended values.
  EXPECT_EQ(printed(r, "R"), (std::vector<double>{1, 0.5, 0.2, 0.5, 1, 1, 0.2, 1, 1}));
}

TEST(MatrixFiles, MsaveLayoutChecks) {
  Folder d;
  struct Case {
    const char* second;
    int message;
  };
  // Against a first MSAVE of three columns and no SPLIT, one case changes the column count and the
  // other adds a SPLIT value.
  const Case cases[] = {
      {"MSAVE {1, 2, 3, 4} /TYPE=MEAN.\n", 14307},
      {"MSAVE {1, 2, 3} /TYPE=MEAN /SPLIT=1.\n", 14308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    const koratest::Result r = koratest::run("MATRIX.\nMSAVE {1, 2, 3} /TYPE=N /OUTFILE=" +
                                             d.file() + ".\n" + c.second + "END MATRIX.\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("Error " + std::to_string(c.message) + ":")) << r.out;
    // The program failed: the file it named is left as it was (here, not made at all).
    EXPECT_TRUE(d.lines().empty()) << "a failed program wrote its file";
  }
}

TEST(MatrixFiles, RoundTripWithSplitAndFactorGroups) {
  Folder d;
  // The digits in the generated names are positions, not the stored values: FACTOR 7 is F1 and 8
  // is F2, so {3, 4} under G = 1 would be MNF2S1. That name is defined beforehand to provoke the
  // clash.
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE G = {1}.\n"
      "MSAVE {1, 2} /TYPE=MEAN /OUTFILE=" + d.file() + " /SPLIT=G /FACTOR={7}.\n"
      "MSAVE {2, 0.5; 0.5, 3} /TYPE=COV /FACTOR={7}.\n"
      "MSAVE {3, 4} /TYPE=MEAN /FACTOR={8}.\n"
      "COMPUTE G = {2}.\n"
      "MSAVE {5, 6} /TYPE=MEAN /SPLIT=G /FACTOR={7}.\n"
      "END MATRIX.\n"
      "MATRIX.\n"
      "COMPUTE MNF2S1 = -1.\n"
      "MGET /FILE=" + d.file() + ".\n"
      "DISPLAY DICTIONARY.\n"
      "END MATRIX.\n"
      "MATRIX.\n"
      "MGET /FILE=" + d.file() + " /TYPE=COV.\n"
      "PRINT CVF1S1.\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("MGET created vector MNF1S1.")) << r.out;
  EXPECT_TRUE(r.has("MGET created vector MNF1S2.")) << r.out;
  EXPECT_TRUE(r.has("MGET created matrix CVF1S1.")) << r.out;
  EXPECT_TRUE(r.has("The matrix has 2 rows and 2 columns.")) << r.out;
  EXPECT_TRUE(r.has("Cell number = 1.      Split file number = 2.")) << r.out;
  // An existing matrix keeps its value.
  EXPECT_TRUE(r.has("The following name belongs to a defined matrix Variable: MNF2S1")) << r.out;
  EXPECT_TRUE(r.has("Warning 14321:")) << r.out;
  // Only the PRINT heading equals this title; the MGET report merely contains the name.
  EXPECT_EQ(printed(r, "CVF1S1"), (std::vector<double>{2, 0.5, 0.5, 3}));
}

TEST(MatrixFiles, IncompleteBlock) {
  Folder d;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the run reads it. Three columns call for three CORR rows, but only A and B are
  // there.
  std::ofstream(d.path + "/m.csv") << "ROWTYPE_,VARNAME_,A,B,C\r\n"
                                      "CORR,A,1,0.5,0.2\r\n"
                                      "CORR,B,0.5,1,0.3\r\n"
                                      "MEAN,,4,5,6\r\n";
  const koratest::Result r = koratest::run("MATRIX.\nMGET /FILE=" + d.file() +
                                           ".\nPRINT MN.\nPRINT NROW(CR).\nEND MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("Warning 14322:")) << r.out;
  // The MEAN record that ended the block still makes MN.
  EXPECT_EQ(printed(r, "MN"), (std::vector<double>{4, 5, 6}));
  // CR still gets three rows, although two were read.
  EXPECT_EQ(printed(r, "NROW(CR)"), (std::vector<double>{3}));
}

namespace {

// SPLIT and FACTOR values of several elements may come from expressions as from matrices.
TEST(MatrixFiles, SplitAndFactorValuesFromExpressions) {
  Folder d;
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE G = {4, 5}.\n"
      "MSAVE {1, 2} /TYPE=MEAN /OUTFILE=" + d.file() + " /SPLIT=(G * 2 + 1) /FACTOR=({1, 2} + 10).\n"
      "MSAVE {3, 4} /TYPE=MEAN /SPLIT=(G * 2 + 1) /FACTOR=({3, 4} + 10).\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // G * 2 + 1 is {9, 11}, and the factors are {11, 12} and then {13, 14}. Each element gets its
  // own column, split values before ROWTYPE_ and factor values after it.
  EXPECT_EQ(d.lines(), (std::vector<std::string>{"SPL1,SPL2,ROWTYPE_,FAC1,FAC2,VARNAME_,COL1,COL2",
                                                 "9,11,\"MEAN\",11,12,\"\",1,2",
                                                 "9,11,\"MEAN\",13,14,\"\",3,4"}));
}

}  // namespace
