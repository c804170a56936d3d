// CSV files written by other tools: missing-value words, row-name columns, long names,
// quoted numbers, print formats as written, and messages that name the file and its line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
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

TEST(Csv, TrailingBlanksOfATextAddNothingToItsWidth) {
  // Strings are blank-padded: "ab  " is "ab", so the column is A2, and the CSV that SAVE writes
  // (without the blanks) reads back as the same variable.
  Workspace w;
  w.write("t.csv", "id,name\n1,\"ab  \"\n2,c\n");
  Result r = w.run("GET FILE='" + w.path("t.csv") + "'.\nSAVE OUTFILE='" + w.path("u.csv") +
                   "'.\nGET FILE='" + w.path("u.csv") + "'.\nLIST.\n");
  EXPECT_EQ(r.status, 0) << r.listing;
  size_t at = 0, count = 0;
  while ((at = r.listing.find("string variables: NAME (A2)", at)) != std::string::npos) ++count, ++at;
  EXPECT_EQ(count, 2u) << r.listing;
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

// The mean TESTPROC prints for a variable, NaN when the line is not there.
double printed_mean(const Result& r, const std::string& name, int valid, int missing) {
  const std::string head = name + std::string(8 - name.size(), ' ') + " valid " +
                           std::to_string(valid) + " missing " + std::to_string(missing) + " mean ";
  const int at = r.find(head);
  if (at < 0) return std::nan("");
  const std::string& line = r.lines[at];
  return std::stod(line.substr(line.find(head) + head.size()));
}

TEST(Csv, AFileReadInPiecesGivesEveryCaseOnce) {
  // About 9 MB, so that it is read in several pieces: CRLF line ends, empty lines, an empty
  // cell near the end. The sums are those of the numbers written.
  Workspace w;
  std::string csv = "X,Y\r\n";
  const int n = 700000;
  long long sx = 0;
  double sy = 0;   // quarters: every sum exact
  char text[32];
  for (int i = 0; i < n; ++i) {
    const int x = i % 1000, y = (i * 7) % 1000 - 500;
    if (i == n - 3) {
      csv += std::to_string(x) + ",\r\n";   // Y empty
      sx += x;
      continue;
    }
    const double v = y + 0.25;
    std::snprintf(text, sizeof text, "%.2f", v);
    csv += std::to_string(x) + "," + text + "\r\n";
    sx += x;
    sy += v;
    if (i % 100003 == 0) csv += "\r\n";   // empty records are passed over
  }
  ASSERT_GT(csv.size(), size_t{8} << 20);
  w.write("big.csv", csv);
  Result r = w.run("GET FILE='" + w.path("big.csv") + "'.\nTESTPROC X Y.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NEAR(printed_mean(r, "X", n, 0), static_cast<double>(sx) / n, 1e-6);
  EXPECT_NEAR(printed_mean(r, "Y", n - 1, 1), sy / (n - 1), 1e-6);
  EXPECT_EQ(r.messages(), std::vector<int>{222}) << r.errors;
  EXPECT_TRUE(r.has("1 cell of " + w.path("big.csv") + " became system-missing: Y: 1 empty"))
      << r.errors;
}

TEST(Csv, TheFirstFaultInTheFileIsReportedWhereverItLies) {
  // Quoted text with line ends in it makes the pieces start where records start. Two bad
  // records far apart: the first is reported, with its line and record numbers.
  Workspace w;
  std::string csv = "ID,NOTE\n";
  int line = 2, record = 1;   // the header is record 1 on line 1
  const int n = 400000, bad = 300000, worse = 350000;
  int badline = 0, badrecord = 0;
  for (int i = 0; i < n; ++i) {
    ++record;
    if (i == bad) {
      badline = line;
      badrecord = record;
      csv += std::to_string(i) + ",\"a\",3\n";   // three fields
      ++line;
      continue;
    }
    if (i == worse) {
      csv += std::to_string(i) + "\n";   // one field: comes later, not reported
      ++line;
      continue;
    }
    if (i % 3 == 0) {
      csv += std::to_string(i) + ",\"two\nlines, \"\"quoted\"\"\"\n";
      line += 2;
    } else {
      csv += std::to_string(i) + ",plain text\n";
      ++line;
    }
  }
  ASSERT_GT(csv.size(), size_t{8} << 20);
  w.write("bad.csv", csv);
  Result r = w.run("GET FILE='" + w.path("bad.csv") + "'.\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has(w.path("bad.csv") + ", line " + std::to_string(badline) + " (record " +
                    std::to_string(badrecord) + ") has more than 2 fields, the header 2"))
      << r.errors;
  EXPECT_EQ(r.messages(), (std::vector<int>{204, 4096})) << r.errors;
}

TEST(Csv, RecordNumbersCountCrLfOnceWhereverTheFileIsCut) {
  // Three bytes a record, so that the pieces and the stretches looked at in turn are cut
  // between \r and \n somewhere: a record counted twice would move the numbers.
  Workspace w;
  const int n = 3000000, bad = 2900000;
  std::string csv = "X\r\n";
  for (int i = 0; i < n; ++i) csv += i == bad ? "1,2\r\n" : "1\r\n";
  w.write("short.csv", csv);
  Result r = w.run("GET FILE='" + w.path("short.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_TRUE(r.has(w.path("short.csv") + ", line " + std::to_string(bad + 2) + " (record " +
                    std::to_string(bad + 2) + ") has more than 1 fields, the header 1"))
      << r.errors;
}

TEST(Csv, ANulByteAnywhereMakesItNotATextFile) {
  // Past the first 4 MB as at the start: the same error, never a string holding the byte.
  Workspace w;
  for (size_t rows : {size_t{2}, size_t{600000}}) {
    std::string csv = "A,B\n";
    for (size_t i = 0; i < rows; ++i) csv += "12345,abc\n";
    csv += std::string("1,x") + '\0' + "y\n";
    w.write("nul.csv", csv);
    Result r = w.run("GET FILE='" + w.path("nul.csv") + "'.\n");
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.status, 1) << rows;
    EXPECT_TRUE(r.has(w.path("nul.csv") + ": not a text file")) << rows << "\n" << r.listing;
  }
}

TEST(Csv, TextThatIsNotUtf8AndUtf16Files) {
  Workspace w;
  // Latin-1, as a spreadsheet saves it: read as it stands, one note naming the first line.
  w.write("latin1.csv", "city,n\nBern,1\n\"Z\xFCrich\",2\nGen\xE8ve,3\n");
  Result r = w.run("GET FILE='" + w.path("latin1.csv") + "'.\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(r.messages(), (std::vector<int>{223, 224})) << r.listing;
  EXPECT_TRUE(r.has(w.path("latin1.csv") + ", line 3 holds bytes that are not UTF-8")) << r.listing;
  // UTF-8 text gets no such note.
  w.write("utf8.csv", "city,n\n\"Z\xC3\xBCrich\",2\n");
  r = w.run("GET FILE='" + w.path("utf8.csv") + "'.\n");
  EXPECT_EQ(r.messages(), std::vector<int>{223}) << r.listing;
  // UTF-16, with and without its byte-order mark: an error that says so.
  const std::string text = "a,b\n1,2\n";
  std::string le = "\xFF\xFE", bare;
  for (char c : text) {
    le += std::string(1, c) + '\0';
    bare += std::string(1, c) + '\0';
  }
  for (const std::string& file : {le, bare}) {
    w.write("wide.csv", file);
    r = w.run("GET FILE='" + w.path("wide.csv") + "'.\n");
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has(w.path("wide.csv") + ": the text is UTF-16; save the file as UTF-8 text"))
        << r.listing;
  }
}

}  // namespace
}  // namespace cmdtest
