// DATA LIST (inline and from a file, FREE and LIST, formats, TO) and LIST's columns.
#include "harness.h"

namespace cmdtest {
namespace {

// The lines after the line that contains `heading`, as many as asked for.
std::vector<std::string> after(const Result& r, const std::string& heading, int count) {
  std::vector<std::string> out;
  const int at = r.find(heading);
  for (int i = at + 1; at >= 0 && i < static_cast<int>(r.lines.size()) && count > 0; ++i) {
    if (r.lines[i].empty()) continue;
    out.push_back(r.lines[i]);
    --count;
  }
  return out;
}

TEST(DataList, FreeReadsAcrossLinesWithFormatsAndRanges) {
  Workspace w;
  Result r = w.run(
      "DATA LIST FREE / ID (F3.0) X1 TO X3 (F6.2) NAME (A5).\n"
      "BEGIN DATA\n"
      "1 1.5 2.25\n"
      "3 Ann\n"
      "2, ,4 5 bob\n"
      "END DATA\n"
      "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // X1..X3 take the format of their group; an empty field between commas is missing.
  const int head = r.find("NAME");
  ASSERT_GE(head, 0) << r.listing;
  EXPECT_EQ(r.lines[head], " ID     X1     X2     X3 NAME");
  EXPECT_EQ(after(r, "NAME", 2),
            (std::vector<std::string>{"  1   1.50   2.25   3.00 Ann", "  2      .   4.00   5.00 bob"}));
}

TEST(DataList, ListModeTakesOneCasePerLine) {
  Workspace w;
  Result r = w.run(
      "DATA LIST LIST / A B.\n"
      "BEGIN DATA\n"
      "1,2\n"
      "\n"
      ".,4\n"
      "END DATA\n"
      "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(after(r, "       A        B", 2),
            (std::vector<std::string>{"    1.00     2.00", "       .     4.00"}));
}

TEST(DataList, ReadsAFileAndReplacesTheActiveFile) {
  Workspace w;
  w.write("cases.txt", "10 20\r\n30 40\r\n");
  Result r = w.run(
      "DATA LIST FREE / OLD.\n"
      "BEGIN DATA\n"
      "1\n"
      "END DATA\n"
      "DATA LIST FILE='" + w.path("cases.txt") + "' LIST / P Q (F4.0).\n"
      "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_FALSE(r.has("OLD"));
  EXPECT_EQ(after(r, "   P    Q", 2), (std::vector<std::string>{"  10   20", "  30   40"}));
}

TEST(DataList, LongStringIsCutWithAWarning) {
  Workspace w;
  Result r = w.run(
      "DATA LIST FREE / S (A3) N.\n"
      "BEGIN DATA\n"
      "Annabel 1 'a b' 2\n"
      "END DATA\n"
      "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;   // a warning does not fail the command
  EXPECT_EQ(r.messages(), std::vector<int>{107});
  EXPECT_EQ(after(r, "S          N", 2), (std::vector<std::string>{"Ann     1.00", "a b     2.00"}));
}

TEST(List, SelectsVariablesAndCases) {
  Workspace w;
  Result r = w.run(
      "DATA LIST FREE / A B C.\n"
      "BEGIN DATA\n"
      "1 2 3 4 5 6 7 8 9 10 11 12\n"
      "END DATA\n"
      "LIST VARIABLES=C A /CASES=FROM 2 TO 3.\n"
      "LIST B TO C /CASES=FROM 4.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(after(r, "       C        A", 3),
            (std::vector<std::string>{"    6.00     4.00", "    9.00     7.00", "       B        C"}));
  EXPECT_EQ(after(r, "       B        C", 2), (std::vector<std::string>{"   11.00    12.00"}));
}

TEST(List, WideCasesWrapAtThePageWidth) {
  Workspace w;
  Result r = w.run(
      "SET WIDTH=40.\n"
      "DATA LIST FREE / V1 TO V6 (F8.0).\n"
      "BEGIN DATA\n"
      "1 2 3 4 5 6\n"
      "END DATA\n"
      "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // Four 8-character columns and their blanks fill 35 columns; the rest goes on a second line.
  const int head = r.find("V1");
  ASSERT_GE(head, 0);
  EXPECT_EQ(r.lines[head], "      V1       V2       V3       V4");
  EXPECT_EQ(r.lines[head + 1], "          V5       V6");
  EXPECT_EQ(r.lines[head + 3], "       1        2        3        4");
  EXPECT_EQ(r.lines[head + 4], "           5        6");
}

TEST(List, ANewPageRepeatsTheHeading) {
  // Page length 12: the blank line and banner, then the heading's 3 lines and 7 cases.
  std::string data;
  for (int i = 1; i <= 20; ++i) data += std::to_string(i) + "\n";
  Workspace w;
  Result r = w.run("SET LENGTH 12.\nDATA LIST FREE / CASE (F3.0).\nBEGIN DATA\n" + data +
                   "END DATA\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  int headings = 0;
  for (const std::string& line : r.lines) headings += line == "CASE";
  EXPECT_EQ(headings, 3) << r.listing;
  const int page2 = r.find("Page 2");
  const int page3 = r.find("Page 3");
  ASSERT_GE(page2, 0) << r.listing;
  ASSERT_GT(page3, page2) << r.listing;
  EXPECT_LT(r.find("  7"), page2);
  EXPECT_GT(r.find("  8"), page2);
  EXPECT_LT(r.find(" 14"), page3);
  EXPECT_GT(r.find(" 15"), page3);
}

TEST(List, NumbersTooWideForTheFormatLoseDecimalsFirst) {
  Workspace w;
  Result r = w.run(
      "DATA LIST FREE / X (F6.2).\n"
      "BEGIN DATA\n"
      "12345.678 -0.5 1E20\n"
      "END DATA\n"
      "LIST.\n");
  ASSERT_TRUE(Clean(r));
  // The host's encoder keeps every value within the format's six columns: a large value
  // gives up decimals, then takes the exponent form.
  EXPECT_EQ(after(r, "     X", 3), (std::vector<std::string>{" 12346", " -0.50", " 1E+20"}));
}

}  // namespace
}  // namespace cmdtest
