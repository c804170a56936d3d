// CSV files written by other tools: missing-value words, row-name columns, long names,
// quoted numbers, print formats as written, and messages that name the file and its line.
#include "harness.h"

namespace cmdtest {
namespace {

TEST(Csv, MissingWordsKeepAColumnNumericAndAreCounted) {
  Workspace w;
  w.write("na.csv",
          "x,y,name\n"
          "1.5,NA,ann\n"
          "nan,2,NA\n"
          "-Inf,3,bob\n"
          "1e999,Inf,\n"
          "2.5,4,NaN\n");
  Result r = w.run("GET FILE='" + w.path("na.csv") + "'.\n"
                   "TESTPROC X Y.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // X: 1.5 and 2.5 valid; NaN, -Inf and 1e999 missing. Y: 2, 3, 4 valid.
  EXPECT_TRUE(r.has("valid 2 missing 3 mean       2.000000")) << r.listing;
  EXPECT_TRUE(r.has("valid 3 missing 2 mean       3.000000")) << r.listing;
  // One note for the file, by column; NAME really holds text and stays a string.
  EXPECT_EQ(r.messages(), (std::vector<int>{222, 223})) << r.listing;
  EXPECT_TRUE(r.has("5 cells of")) << r.listing;
  EXPECT_TRUE(r.has("X: 1 NA or NaN, 1 infinite, 1 beyond the range of numbers; Y: 1 NA or NaN, 1 infinite"))
      << r.listing;
  EXPECT_TRUE(r.has("string variables: NAME (A3)")) << r.listing;
}

TEST(Csv, RowNamesLongNamesAndQuotedNumbers) {
  Workspace w;
  // The layout R's write.csv gives: row names under an empty header cell, quoted strings.
  w.write("iris.csv",
          "\"\",\"Sepal.Length\",\"Sepal.Width\",\"Sepal.Length.2\",\"Species\",\"code\"\n"
          "\"1\",\"5.1\",3.5,1,\"setosa\",\"007\"\n"
          "\"2\",\"4.9\",3,2,\"versicolor\",\"012\"\n");
  Result r = w.run("GET FILE='" + w.path("iris.csv") + "'.\n"
                   "TESTPROC SEPAL.LE.\n"
                   "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(r.messages(), (std::vector<int>{220, 221, 223})) << r.listing;
  EXPECT_TRUE(r.has("characters: Sepal.Length -> SEPAL.LE, Sepal.Width -> SEPAL.WI, "
                    "Sepal.Length.2 -> SEPAL.L1"))
      << r.listing;
  // The quoted numbers of SEPAL.LE are numbers: (5.1 + 4.9) / 2; the codes stay text.
  EXPECT_TRUE(r.has("valid 2 missing 0 mean       5.000000")) << r.listing;
  EXPECT_TRUE(r.has("string variables: SPECIES (A10), CODE (A3)")) << r.listing;
  EXPECT_TRUE(r.has("007")) << r.listing;
}

TEST(Csv, ListShowsValuesAsWrittenWithinTheirColumns) {
  Workspace w;
  w.write("small.csv", "tiny,huge,mixed\n0.001234,-1E100,12\n0.5,2,-3.25\n");
  Result r = w.run("GET FILE='" + w.path("small.csv") + "'.\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  const int head = r.find("TINY");
  ASSERT_GE(head, 0) << r.listing;
  const std::string& heading = r.lines[head];
  const std::string& first = r.lines[head + 2];
  EXPECT_NE(first.find("0.001234"), std::string::npos) << r.listing;   // six decimals as written
  EXPECT_NE(r.lines[head + 3].find("-3.25"), std::string::npos) << r.listing;
  // Every value ends where its column's name ends: nothing runs over into the next column.
  for (int k = head + 2; k <= head + 3; ++k) {
    const std::string& row = r.lines[k];
    ASSERT_LE(row.size(), heading.size()) << r.listing;
    for (const char* name : {"TINY", "HUGE", "MIXED"}) {
      const size_t end = heading.find(name) + std::string(name).size();
      EXPECT_TRUE(end == row.size() || row[end] == ' ') << name << "\n" << r.listing;
      EXPECT_NE(row[end - 1], ' ') << name << "\n" << r.listing;
    }
  }
  EXPECT_NE(first.find("-1.0000E+100"), std::string::npos) << r.listing;   // the E kept
}

TEST(Csv, MessagesNameTheFileAndThePhysicalLine) {
  Workspace w;
  // Record 2 spans lines 3 and 4 (a quoted newline); the bad record starts on line 5.
  w.write("bad.csv", "A,B\n1,2\n\"two\nlines\",3\n4,5,6\n");
  Result r = w.run("GET FILE='" + w.path("bad.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has(w.path("bad.csv") + ", line 5 (record 4) has more than 2 fields, the header 2"))
      << r.listing;

  w.write("bad.txt", "1 2\n3 x\n");
  r = w.run("DATA LIST FREE FILE='" + w.path("bad.txt") + "' / A B.\n");
  EXPECT_TRUE(r.has(w.path("bad.txt") + ", line 2: B = \"x\"")) << r.listing;
}

TEST(Csv, DataListReadsMissingWordsAsMissing) {
  Workspace w;
  w.write("d.txt", "\xEF\xBB\xBF" "1,NA\n2,-inf\n3,4\n");
  Result r = w.run("DATA LIST LIST FILE='" + w.path("d.txt") + "' / A B.\nTESTPROC B.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.has("valid 1 missing 2 mean       4.000000")) << r.listing;
  EXPECT_EQ(r.messages(), std::vector<int>{222}) << r.listing;
}

TEST(Csv, ANameThatCannotBeUsedSaysWhatTheRuleIs) {
  Workspace w;
  Result r = w.run("DATA LIST FREE / Sepal.Length.\nBEGIN DATA\n1\nEND DATA\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.messages(), std::vector<int>{106}) << r.listing;
  EXPECT_TRUE(r.has("a name has 1 to 8 characters, begins with a letter")) << r.listing;
}

}  // namespace
}  // namespace cmdtest
