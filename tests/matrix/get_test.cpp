// GET through kora: cases of the active file into matrices, the variable list with TO ranges,
// the MISSING and SYSMIS rules, NAMES, subscripted targets, and the errors of the statement.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <cstdio>
#include <iomanip>
#include <iterator>
#include <limits>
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
    // A GET that fails after keeping some cases gives their room back.
    EXPECT_FALSE(r.has("did not give back every block")) << r.out;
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

namespace {

// 3,001 cases with missing values scattered through them: V1 is user-missing (-9) in every
// 11th case, V2 has no value in every 7th and V4 in every 5th; S is a string. The cases of
// group G = 1 are the first 1,400. What GET should keep and the column sums are worked out
// here from the same rules, apart from kora.
struct Scattered {
  static constexpr int kCases = 3001;
  static double v1(int i) { return i % 11 == 0 ? -9 : i; }
  static bool v2_none(int i) { return i % 7 == 0; }
  static double v2(int i) { return 1.0e6 + 0.5 * i; }
  static double v3(int i) { return i % 13; }
  static bool v4_none(int i) { return i % 5 == 0; }
  static double v4(int i) { return -i; }
  static int group(int i) { return i <= 1400 ? 1 : 2; }

  static std::string commands() {
    std::ostringstream out;
    out << "DATA LIST FREE / G V1 V2 V3 V4 (F12.1) S (A8).\nBEGIN DATA\n";
    out << std::fixed << std::setprecision(1);
    for (int i = 1; i <= kCases; ++i) {
      out << group(i) << ' ' << v1(i) << ' ';
      if (v2_none(i)) out << ". ";
      else out << v2(i) << ' ';
      out << v3(i) << ' ';
      if (v4_none(i)) out << ". ";
      else out << v4(i) << ' ';
      out << "s" << i % 17 << '\n';
    }
    out << "END DATA.\nMISSING VALUES V1 (-9).\n";
    return out.str();
  }
};

struct Expected {
  int rows = 0;
  std::vector<double> sums;
};

std::string title_of(size_t k) {
  std::string title = "C";
  title += std::to_string(k);
  return title;
}

}  // namespace

// Cases dropped or changed anywhere in a long file land in the right rows, by the inline
// tests (no selected variable with user-missing values) and the host's alike, for the whole
// file and for each split group's run.
TEST(MatrixGet, ScatteredMissingValuesInAManyCaseFile) {
  using S = Scattered;
  struct Case {
    const char* statement;
    // What case i keeps (false: dropped), given the columns it adds to the sums.
    bool (*keep)(int i, std::vector<double>& row);
  };
  const Case cases[] = {
      {"GET X /VARIABLES=V2 TO V4 /MISSING=OMIT",
       [](int i, std::vector<double>& row) {
         row = {S::v2(i), S::v3(i), S::v4(i)};
         return !S::v2_none(i) && !S::v4_none(i);
       }},
      {"GET X /VARIABLES=V4, V2 /MISSING=-1",
       [](int i, std::vector<double>& row) {
         row = {S::v4_none(i) ? -1 : S::v4(i), S::v2_none(i) ? -1 : S::v2(i)};
         return true;
       }},
      {"GET X /VARIABLES=V3, V1 /MISSING=OMIT",
       [](int i, std::vector<double>& row) {
         row = {S::v3(i), S::v1(i)};
         return i % 11 != 0;
       }},
      {"GET X /VARIABLES=V1 TO V3 /MISSING=ACCEPT /SYSMIS=OMIT",
       [](int i, std::vector<double>& row) {
         row = {S::v1(i), S::v2(i), S::v3(i)};
         return !S::v2_none(i);
       }},
      {"GET X /VARIABLES=V1 TO V4 /MISSING=ACCEPT /SYSMIS=-2",
       [](int i, std::vector<double>& row) {
         row = {S::v1(i), S::v2_none(i) ? -2 : S::v2(i), S::v3(i), S::v4_none(i) ? -2 : S::v4(i)};
         return true;
       }},
      {"GET X /VARIABLES=V2, V1 /MISSING=5",
       [](int i, std::vector<double>& row) {
         row = {S::v2_none(i) ? 5 : S::v2(i), i % 11 == 0 ? 5 : S::v1(i)};
         return true;
       }},
      // A string is never missing without user-missing values of its own.
      {"GET X /VARIABLES=S, V4 /MISSING=OMIT",
       [](int i, std::vector<double>& row) {
         row = {0, S::v4(i)};
         return !S::v4_none(i);
       }},
  };
  auto expected = [&](const Case& c, int group) {
    Expected e;
    for (int i = 1; i <= S::kCases; ++i) {
      std::vector<double> row;
      if (group != 0 && S::group(i) != group) continue;
      if (!c.keep(i, row)) continue;
      ++e.rows;
      if (e.sums.empty()) e.sums.assign(row.size(), 0.0);
      for (size_t k = 0; k < row.size(); ++k) e.sums[k] += row[k];
    }
    return e;
  };
  std::string program = "MATRIX.\n";
  for (size_t k = 0; k < std::size(cases); ++k) {
    program += std::string(cases[k].statement) + ".\n";
    // A string column sums to nothing that means anything: only the numbers after it.
    const bool text = std::string(cases[k].statement).find("=S,") != std::string::npos;
    program += "PRINT {NROW(X), CSUM(X(:, " + std::string(text ? "2" : "1") + ":NCOL(X)))} "
               "/FORMAT=F14.1 /TITLE=\"" + title_of(k) + "\".\n";
  }
  program += "END MATRIX.\n";
  for (const int split : {0, 1}) {
    const koratest::Result r =
        koratest::run(S::commands() + (split ? "SPLIT FILE BY G.\n" : "") + program);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const int group : split ? std::vector<int>{1, 2} : std::vector<int>{0}) {
      // Each group's listing begins at its heading.
      koratest::Result part = r;
      if (group != 0) {
        const std::string heading = "Split file: G = " + std::to_string(group);
        size_t from = 0;
        while (from < r.lines.size() && r.lines[from] != heading) ++from;
        part.lines.assign(r.lines.begin() + static_cast<long>(std::min(from, r.lines.size())),
                          r.lines.end());
      }
      for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(std::string(cases[k].statement) + ", group " + std::to_string(group));
        Expected e = expected(cases[k], group);
        if (std::string(cases[k].statement).find("=S,") != std::string::npos)
          e.sums.erase(e.sums.begin());
        std::vector<double> want = {static_cast<double>(e.rows)};
        want.insert(want.end(), e.sums.begin(), e.sums.end());
        EXPECT_EQ(printed(part, title_of(k)), want);
      }
    }
  }
}

// Under a small work area GET of the active file meets its shortage when the kept cases
// outgrow their room and the program ends cleanly; with room enough the same GET runs.
TEST(MatrixGet, ActiveFileCasesNeedTheirRoomInTheWorkArea) {
  const std::string data =
      "MATRIX.\nCOMPUTE D = MAKE(6000, 3, 1).\nCOMPUTE D(2500, 2) = -9.\n"
      "SAVE D /OUTFILE='cases.sav'.\nEND MATRIX.\nGET FILE='cases.sav'.\n"
      "MISSING VALUES COL2 (-9).\n";
  const std::string program =
      "MATRIX.\nGET A /MISSING=OMIT.\nPRINT {NROW(A), CSUM(A)} /TITLE=\"KEPT\".\nEND MATRIX.\n";
  const koratest::Result small = koratest::run(data + "SET WORKSPACE=64.\n" + program);
  EXPECT_EQ(small.status, 1) << small.out;
  EXPECT_EQ(koratest::numbers(small.out), std::vector<int>{12532}) << small.out;
  EXPECT_FALSE(small.has("KEPT")) << small.out;
  EXPECT_TRUE(small.has("------ END MATRIX -----")) << small.out;
  const koratest::Result ample = koratest::run(data + "SET WORKSPACE=4096.\n" + program);
  EXPECT_EQ(ample.status, 0) << ample.out;
  EXPECT_EQ(printed(ample, "KEPT"), (std::vector<double>{5999, 5999, 5999, 5999})) << ample.out;
}

// The saved file `file` with the 8 bytes of its value 1.2345678901234567 changed to `value`
// and the trailer's two check sums made again.
void plant(const std::string& file, double value) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const double finite = 1.2345678901234567;
  const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&finite), 8));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8, reinterpret_cast<const char*>(&value), 8);
  ASSERT_GE(bytes.size(), 24u);
  uint64_t a = 0, b = 0;
  for (size_t k = 0; k + 8 <= bytes.size() - 24; k += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + k, 8);
    a += w;
    b += a;
  }
  std::memcpy(bytes.data() + bytes.size() - 16, &a, 8);
  std::memcpy(bytes.data() + bytes.size() - 8, &b, 8);
  std::ofstream(file, std::ios::binary) << bytes;
}

// A saved file holding an infinity (written with a finite value, then that value's bytes
// changed): GET refuses it, and the target keeps its old value. The infinity, of either sign,
// stands in the first pair of numbers, the second, or after them.
TEST(MatrixGet, AnInfinityInASavedFileIsNotRead) {
  for (const double infinite : {HUGE_VAL, -HUGE_VAL}) {
    for (const char* row : {"{1, 1.2345678901234567}", "{1, 2, 1.2345678901234567}",
                            "{1.2345678901234567, 2, 3}", "{1, 2, 3, 1.2345678901234567}"}) {
      SCOPED_TRACE(std::string(row) + (infinite > 0 ? " +" : " -"));
      char dir[] = "/tmp/kora_get_XXXXXX";
      ASSERT_NE(::mkdtemp(dir), nullptr);
      const std::string file = std::string(dir) + "/i.sav";
      koratest::Result r = koratest::run("MATRIX.\nSAVE " + std::string(row) + " /OUTFILE='" +
                                         file + "'.\nEND MATRIX.\n");
      ASSERT_EQ(r.status, 0) << r.out;
      plant(file, infinite);
      r = koratest::run("MATRIX.\nCOMPUTE X = {7}.\nGET X /FILE='" + file +
                        "'.\nEND MATRIX.\nMATRIX.\nGET Y /FILE='" + file + "' /MISSING=0.\n"
                        "PRINT Y.\nEND MATRIX.\n");
      std::remove(file.c_str());
      ::rmdir(dir);
      EXPECT_EQ(koratest::numbers(r.out), (std::vector<int>{14364, 14364})) << r.out;
      EXPECT_FALSE(r.has("***")) << r.out;
    }
  }
}

// A NaN in a saved file is a missing value: its case is left out, the others are read. With
// user-missing values the host judges each case; an infinity beside a user-missing value
// of another case is still refused.
TEST(MatrixGet, ANaNInASavedFileIsMissingAnInfinityIsNot) {
  char dir[] = "/tmp/kora_get_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/n.sav";
  const std::string data =
      "DATA LIST FREE / A B C.\nBEGIN DATA\n1 2 3\n-9 5 6\n7 8 1.2345678901234567\n"
      "4 5 6\nEND DATA.\n";
  auto run = [&](const std::string& missing, double value) {
    koratest::Result r = koratest::run(data + missing + "SAVE OUTFILE='" + file + "'.\n");
    EXPECT_EQ(r.status, 0) << r.out;
    plant(file, value);
    return koratest::run("MATRIX.\nGET X /FILE='" + file + "' /MISSING=OMIT.\nPRINT X.\n"
                         "END MATRIX.\n");
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  koratest::Result r = run("", nan);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(printed(r, "X"), (std::vector<double>{1, 2, 3, -9, 5, 6, 4, 5, 6})) << r.out;
  r = run("MISSING VALUES A (-9).\n", nan);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(printed(r, "X"), (std::vector<double>{1, 2, 3, 4, 5, 6})) << r.out;
  for (const double infinite : {HUGE_VAL, -HUGE_VAL}) {
    r = run("MISSING VALUES A (-9).\n", infinite);
    EXPECT_EQ(koratest::numbers(r.out), (std::vector<int>{14364})) << r.out;
    EXPECT_FALSE(r.has("***")) << r.out;
  }
  std::remove(file.c_str());
  ::rmdir(dir);
}

// String variables read by ALL keep their 8 characters (PRINT /FORMAT=A8 shows them), and a
// warning names them; the numbers beside them are read as they are.
TEST(MatrixGet, StringVariablesAreNamedInAWarning) {
  char dir[] = "/tmp/kora_get_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/s.csv";
  std::ofstream(file) << "Len,Species,Kind,Width\r\n2.5,setosa,a,1\r\n3.5,virginica,b,2\r\n";
  const koratest::Result r = koratest::run("GET FILE='" + file + "'.\nMATRIX.\n"
                                           "GET X /VARIABLES=ALL.\n"
                                           "PRINT X(:, 2) /FORMAT=A8.\n"
                                           "PRINT CSUM(X(:, {1, 4})).\n"
                                           "GET Y /VARIABLES=LEN, WIDTH.\n"
                                           "END MATRIX.\n");
  std::remove(file.c_str());
  ::rmdir(dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(koratest::numbers(r.out), (std::vector<int>{223, 14366})) << r.out;
  EXPECT_TRUE(r.has("String variables read as 8 characters: SPECIES KIND")) << r.out;
  EXPECT_TRUE(r.has("setosa")) << r.out;
  EXPECT_TRUE(r.has("virginic")) << r.out;
  EXPECT_EQ(printed(r, "CSUM(X(:,{1,4}))"), (std::vector<double>{6, 3})) << r.out;
}
