// SURVIVAL commands at the edges of their subcommands: interval limits moved, ranges of one
// value, STATUS for some variables, plot types, repeated keyword subcommands, page layouts,
// split files, check-only runs and switches that must not outlive their command.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>
#include <string>

#include "kora_run.h"

namespace {

const char* const kData =
    "DATA LIST FREE / t u s g.\nBEGIN DATA\n"
    "1 2 1 0\n2 3 0 0\n3 1 1 1\n4 6 1 1\n5 2 0 0\n6 8 1 1\n7 7 1 0\n8 . 1 1\n"
    "END DATA.\nSET CHARTS=OFF.\n";

koratest::Result run(const std::string& command, const std::string& before = "") {
  return koratest::run(std::string(kData) + before + command + "\n");
}

TEST(SurvivalCommand, IntervalLimitsAreMovedToWholeWidths) {
  const std::string data = "DATA LIST FREE / t s.\nBEGIN DATA\n1 1\n5 1\n10.5 1\n11 0\n13 1\nEND DATA.\n";
  const auto r = koratest::run(data + "SURVIVAL TABLES=t /INTERVALS=THRU 10 BY 3 /STATUS=s(1).\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("  Interval upper limit     10.00 changed to     12.00")) << r.out;
  // Four intervals of 3, then the open one from 12.
  EXPECT_TRUE(r.has("\n   9.0     3.0 ")) << r.out;
  EXPECT_TRUE(r.has("\n  12.0+    1.0 ")) << r.out;
  const auto second = koratest::run(data + "SURVIVAL TABLES=t /INTERVALS=THRU 10 BY 2 THRU 10 BY 1 /STATUS=s(1).\n");
  EXPECT_TRUE(second.has("changed to     11.00")) << second.out;
  EXPECT_TRUE(second.has("\n  10.0     3.0 ")) << second.out;   // one interval of 1
  EXPECT_TRUE(second.has("\n  11.0+    2.0 ")) << second.out;   // 11 itself starts the open row
}

// A time equal to an interval limit as written starts that interval, whatever the decimal
// width: 0.3 / 0.1 is 2.9999999999999996 in binary, 0.6 / 0.2 and 0.7 / 0.1 too.
TEST(SurvivalCommand, ATimeOnALimitStartsTheIntervalThere) {
  struct Case {
    const char* intervals;
    const char* time;
    const char* row;   // the start of the row that must hold the one event, as printed
  };
  const Case cases[] = {
      {"THRU 1 BY 0.1", "0.3", "   0.3     1.0"},
      {"THRU 1 BY 0.1", "0.7", "   0.7     1.0"},
      {"THRU 2 BY 0.2", "0.6", "   0.6     1.0"},
      {"THRU 0.5 BY 0.05", "0.15", "  0.15     1.0"},
      {"THRU 1 BY 0.1 THRU 2 BY 0.2", "1.6", "   1.6     1.0"},   // in the second pair
      {"THRU 1 BY 0.1", "0.29999", "   0.2     1.0"},             // just below a limit stays below
      {"THRU 0.25 BY 0.1", "0.3", "   0.3+    1.0"},   // the limit moved to 0.3 starts the open row
  };
  for (const Case& c : cases) {
    const auto r = koratest::run(std::string("DATA LIST FREE / t s.\nBEGIN DATA\n") + c.time +
                                 " 1\nEND DATA.\nSURVIVAL TABLES=t /INTERVALS=" + c.intervals +
                                 " /STATUS=s(1).\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Entering 1, withdrawn 0, exposed 1, one terminal event: in this row and no other.
    EXPECT_TRUE(r.has(std::string("\n").append(c.row).append("     0.0     1.0     1.0  1.0000")))
        << c.intervals << " " << c.time << "\n" << r.out;
    EXPECT_EQ(r.count("     1.0  1.0000  0.0000  0.0000"), 1) << r.out;
  }
}

TEST(SurvivalCommand, ARangeOfOneValueEvenZero) {
  const auto r = run("SURVIVAL TABLES=t BY g(0) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(" Life Table"), 1);
  EXPECT_TRUE(r.has("=       0")) << r.out;
  // Four cases have G = 0: the first interval is entered by four.
  EXPECT_TRUE(r.has("\n   0.0     4.0 ")) << r.out;
}

TEST(SurvivalCommand, StatusForSomeSurvivalVariables) {
  // U's events are those with S = 0; T's those with S = 1.
  const auto r = run("SURVIVAL TABLES=t u /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /STATUS=s(0) FOR u.");
  ASSERT_EQ(r.status, 0) << r.out;
  // T: events at 1, 3 in the first two intervals: 1 event in row 1 (time 1).
  EXPECT_TRUE(r.has("\n   0.0     8.0     0.0     8.0     1.0 ")) << r.out;
  // U: 7 valid times; events (S = 0) at 3 and 2: two in row 2 (times 2 to 4), none in row 1.
  EXPECT_TRUE(r.has("\n   0.0     7.0     1.0     6.5     0.0 ")) << r.out;
}

TEST(SurvivalCommand, PlotTypes) {
  struct Case { const char* plots; int count; };
  const Case cases[] = {{"/PLOTS LOGSURV", 4}, {"/PLOTS (LOGSURV)", 1}, {"/PLOTS (SURVIVAL HAZARD)", 2},
                        {"/PLOTS", 4}, {"/PLOTS (DENSITY) = t", 1}};
  for (const Case& c : cases) {
    const auto r = run(std::string("SURVIVAL TABLES=t /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /PRINT=NOTABLE ") +
                       c.plots + ".");
    ASSERT_EQ(r.status, 0) << c.plots << r.out;
    EXPECT_EQ(r.count(" function\n"), c.count) << c.plots << r.out;
  }
}

TEST(SurvivalCommand, RepeatedMissingKeepsItsLastKeyword) {
  // LISTWISE is dropped by the repeated MISSING: U's missing time costs T nothing.
  const auto r = run("SURVIVAL TABLES=t u /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /MISSING=LISTWISE "
                     "/MISSING=INCLUDE GROUPWISE.");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("Warning 13157"));
  EXPECT_TRUE(r.has("\n   0.0     8.0 ")) << r.out;
  const auto listwise = run("SURVIVAL TABLES=t u /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /MISSING=LISTWISE.");
  EXPECT_FALSE(listwise.has("\n   0.0     8.0 ")) << listwise.out;
  EXPECT_TRUE(listwise.has("\n   0.0     7.0 ")) << listwise.out;
}

TEST(SurvivalCommand, SubcommandRightAfterARange) {
  const auto r = run("SURVIVAL TABLES=t BY g(0,1) INTERVALS=THRU 8 BY 2 /STATUS=s(1).");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(" Life Table"), 2);
}

TEST(SurvivalCommand, PageWidthChoosesTheLayouts) {
  const std::string command = "SURVIVAL TABLES=t BY g(0,1) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).";
  const auto narrow = run(command, "SET WIDTH=103.\n");
  ASSERT_EQ(narrow.status, 0) << narrow.out;
  EXPECT_TRUE(narrow.has(" Intrvl  Cumul   Proba-  SE of")) << narrow.out;   // the second block
  EXPECT_TRUE(narrow.has("\n                 for  G\n")) << narrow.out;        // heading breaks
  const auto wide = run(command, "SET WIDTH=104.\n");
  EXPECT_FALSE(wide.has(" Intrvl  Cumul   Proba-  SE of"));
  EXPECT_TRUE(wide.has("Cumul   Proba-  SE of\n"));
  EXPECT_TRUE(wide.has("\n                 for  G\n"));   // still the narrow heading below 105
  const auto full = run(command, "SET WIDTH=132.\n");
  EXPECT_TRUE(full.has("=       0")) << full.out;
  EXPECT_FALSE(full.has("\n                 for  G\n"));
}

TEST(SurvivalCommand, SplitFilesGiveOneSetOfTablesEach) {
  const auto r = run("SURVIVAL TABLES=t /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", "SPLIT FILE BY g.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("This subfile contains:"), 6) << r.out;   // G runs 0 0 | 1 1 | 0 | 1 | 0 | 1
  EXPECT_EQ(r.count(" Life Table"), r.count("This subfile contains:"));
}

TEST(SurvivalCommand, CheckOnlyRunsNothing) {
  const auto r = koratest::run(std::string(kData) +
                                   "SURVIVAL TABLES=t /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /WRITE.\n",
                               "--check");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("SURVIVAL analysis requires 520 bytes of memory for requested")) << r.out;
  EXPECT_FALSE(r.has("Life Table"));
  EXPECT_FALSE(r.has("Survival Life Table Output File"));
  EXPECT_FALSE(r.has("did not give back"));
}

TEST(SurvivalCommand, SwitchesEndWithTheirCommand) {
  // PRINT NOTABLE and PAIRWISE of the first command do not carry into the second.
  const auto r = run("SURVIVAL TABLES=t BY g(0,1) /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /PRINT=NOTABLE "
                     "/PLOTS (SURVIVAL).\n"
                     "SURVIVAL TABLES=t BY g(0,1) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(" Life Table"), 2) << r.out;
}

TEST(SurvivalCommand, NegativeTimesAreNotedOnce) {
  const auto r = koratest::run(
      "DATA LIST FREE / t s.\nBEGIN DATA\n-1 1\n-2 1\n3 1\n4 0\nEND DATA.\n"
      "SURVIVAL TABLES=t /INTERVALS=THRU 4 BY 1 /STATUS=s(1).\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Note 13166"), 1) << r.out;
  EXPECT_TRUE(r.has("\n   0.0     2.0 ")) << r.out;   // the negative times are left out
}

}  // namespace

namespace {

// A command that fails after the results file and the charting were opened closes them: the
// next command writes its tables as usual. The case values are left as they were read.
TEST(SurvivalCommand, AFailedRunLeavesNothingOpenOrChanged) {
  char tmpl[] = "/tmp/kora_survival_reopen_XXXXXX";
  const int fd = ::mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string path = tmpl;
  const auto r = koratest::run(
      std::string(kData) + "SET RESULTS='" + path + "' WORKSPACE=64.\n" +
      "SURVIVAL TABLES=t /INTERVALS=THRU 100000 BY 1 /STATUS=s(1) /WRITE.\n"
      "SET WORKSPACE=4096.\n"
      "SURVIVAL TABLES=t /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /WRITE.\n"
      "LIST t s.\n");
  EXPECT_EQ(r.status, 1) << r.out;   // the first command failed
  EXPECT_TRUE(r.has("Error 13184")) << r.out;
  EXPECT_TRUE(r.has("        11 Survival Life Table Output File")) << r.out;   // 5 rows in use
  std::ifstream in(path);
  int records = 0;
  for (std::string line; std::getline(in, line);) ++records;
  EXPECT_EQ(records, 11);
  // Censored times are not negated and nothing is marked missing in the active file.
  EXPECT_FALSE(r.has("-2.00")) << r.out;
  EXPECT_FALSE(r.has("E+36")) << r.out;
  std::remove(path.c_str());
}

}  // namespace

namespace {

// A table longer than the page goes on after a new page under its heading again.
TEST(SurvivalCommand, ALongTableRepeatsItsHeadingOnTheNextPage) {
  std::string data = "DATA LIST FREE / t s.\nBEGIN DATA\n";
  for (int i = 0; i < 60; ++i) data += std::to_string(i * 0.7) + " 1\n";
  const auto r = koratest::run(data + "END DATA.\nSET LENGTH=30.\n"
                               "SURVIVAL TABLES=t /INTERVALS=THRU 40 BY 1 /STATUS=s(1).\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const int headings = r.count("Intrvl  Entrng  Wdrawn  Exposd");
  EXPECT_GE(headings, 2) << r.out;
  // Every row is printed once: 40 intervals and the open one.
  EXPECT_EQ(r.count("\n  39.0 "), 1);
  EXPECT_EQ(r.count("\n  40.0+"), 1);
  // The page that the table breaks onto holds at most its 30 lines, the blank line and the
  // banner that start it included (counted here as the banner and the blank before the next).
  int since = -1, most = 0;
  for (const std::string& line : r.lines) {
    if (line.find("Page ") != std::string::npos) since = 0;
    if (since >= 0) most = std::max(most, ++since);
  }
  EXPECT_GT(most, 0) << r.out;
  EXPECT_LE(most, 30) << r.out;
}

}  // namespace

namespace {

// Comparisons that cannot be made say so in the listing, and the rest of the command runs.
TEST(SurvivalCommand, ComparisonsThatCannotBeMade) {
  struct Case {
    const char* data;
    const char* tables;
    const char* text;
  };
  const Case cases[] = {
      {"1 1 1\n2 1 1\n3 0 1\n", "g(1)", "*** Only one category in any first by on the compare card."},
      {"1 1 1\n", "g(1,2)", "All comparisons omitted because there is at most one valid observation"},
      {"1 1 1\n2 1 1\n3 0 1\n", "g(1,2)",
       "Comparisons not possible because at most one group had valid observations"},
      {"1 0 1\n2 0 2\n3 0 1\n", "g(1,2)",   // every time censored: no score varies
       "Comparisons not possible because at most one group had valid observations"},
  };
  for (const Case& c : cases) {
    const auto r = koratest::run(std::string("DATA LIST FREE / t s g.\nBEGIN DATA\n") + c.data +
                                 "END DATA.\nSURVIVAL TABLES=t BY " + c.tables +
                                 " /INTERVALS=THRU 4 BY 1 /STATUS=s(1) /COMPARE.\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(c.text)) << c.text << "\n" << r.out;
    EXPECT_FALSE(r.has("Overall comparison")) << r.out;
    EXPECT_TRUE(r.has(" Life Table")) << r.out;
  }
}

}  // namespace

namespace {

// With the usual work area the count of observations has eight digits: it must stay apart
// from the text before it, as a smaller count is.
TEST(SurvivalCommand, MemoryReportKeepsTheCountApart) {
  for (const char* options : {"", "--workspace 200K"}) {
    SCOPED_TRACE(options);
    const auto r = koratest::run(std::string(kData) +
                                     "SURVIVAL TABLES=t BY g(0,1) /INTERVALS=THRU 8 BY 2 /STATUS=s(1)"
                                     " /COMPARE=t BY g.\n",
                                 options);
    ASSERT_EQ(r.status, 0) << r.out;
    const size_t at = r.out.find("exact comparisons of");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out[at + 20], ' ') << r.out.substr(at, 50);
  }
}

}  // namespace

namespace {

// Start times take the decimals their limits need: a quarter-year interval does not print as
// 0.2 and 0.8, and widths of a tenth keep the usual single decimal.
TEST(SurvivalCommand, StartTimesShowTheirLimits) {
  struct Case {
    const char* intervals;
    std::vector<std::string> starts;
  };
  const Case cases[] = {
      {"THRU 1 BY 0.25", {"\n  0.00 ", "\n  0.25 ", "\n  0.50 ", "\n  0.75 ", "\n  1.00+"}},
      {"THRU 0.3 BY 0.1", {"\n   0.0 ", "\n   0.1 ", "\n   0.2 ", "\n   0.3+"}},
      {"THRU 0.1 BY 0.05", {"\n  0.00 ", "\n  0.05 ", "\n  0.10+"}},
  };
  const std::string data = "DATA LIST FREE / t s.\nBEGIN DATA\n0.01 1\n0.04 0\n0.07 1\n0.12 1\n"
                           "0.2 1\n0.33 0\n0.4 1\n0.6 1\n0.8 1\n1.2 1\n1.5 0\nEND DATA.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intervals);
    const auto r = koratest::run(data + "SURVIVAL TABLES=t /INTERVALS=" + c.intervals +
                                 " /STATUS=s(1).\n");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const std::string& start : c.starts) EXPECT_EQ(r.count(start), 1) << start << r.out;
  }
}

}  // namespace

namespace {

// The observation count of a subfile says how many observations entered no table. Counted by
// hand: a missing or out-of-range control value, a missing time and a missing status each
// keep one observation out; a case with the two times of which one is missing still counts.
struct LeftOut {
  const char* command;
  const char* says;
};
const LeftOut kLeftOut[] = {
    {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=s(1).",
     "This subfile contains:      10 observations\n  of which       4 are left out for a missing or out-of-range value\n"},
    {"SURVIVAL TABLES=t u BY g(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=s(1).",
     "This subfile contains:      10 observations\n  of which       3 are left out for a missing or out-of-range value\n"},
    {"SURVIVAL TABLES=t u BY g(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=s(1) /MISSING=LISTWISE.",
     "This subfile contains:      10 observations\n  of which       4 are left out for a missing or out-of-range value\n"},
    {"SURVIVAL TABLES=u BY g(1,9) /INTERVALS=THRU 30 BY 5 /STATUS=s(1).",
     "This subfile contains:      10 observations\n  of which       2 are left out for a missing or out-of-range value\n"},
};

TEST(SurvivalCommand, TheObservationCountSaysHowManyWereLeftOut) {
  const std::string data =
      "DATA LIST FREE / t u s g.\nBEGIN DATA\n"
      "2 2 1 1\n5 5 1 1\n9 9 0 1\n14 14 1 .\n21 21 1 1\n3 3 1 2\n8 8 1 2\n12 12 0 9\n. 4 1 2\n6 6 . 2\n"
      "END DATA.\n";
  for (const LeftOut& c : kLeftOut) {
    const auto r = koratest::run(data + c.command + "\n");
    ASSERT_EQ(r.status, 0) << c.command << "\n" << r.out;
    EXPECT_TRUE(r.has(c.says)) << c.command << "\n" << r.out;
  }
  const auto all = koratest::run(data + "SURVIVAL TABLES=u /INTERVALS=THRU 30 BY 5 /STATUS=s(1).\n");
  // only the observation without a status
  EXPECT_TRUE(all.has("This subfile contains:      10 observations\n  of which       1 is left out")) << all.out;
  const auto clean = koratest::run(
      "DATA LIST FREE / t s.\nBEGIN DATA\n1 1\n2 0\nEND DATA.\nSURVIVAL TABLES=t /INTERVALS=THRU 4 BY 1 /STATUS=s(1).\n");
  EXPECT_TRUE(clean.has("This subfile contains:       2 observations\n")) << clean.out;
  EXPECT_FALSE(clean.has("left out")) << clean.out;
}

}  // namespace

namespace {

// Whatever the page length, a life table's title and column heading stand on the page of its
// first row: no page ends with a heading alone.
TEST(SurvivalCommand, NoPageEndsWithATableHeadingAlone) {
  std::string data = "DATA LIST FREE / t s g h.\nBEGIN DATA\n";
  for (int i = 0; i < 40; ++i)
    data += std::to_string(1 + i * 7 % 29) + " " + std::to_string(i % 3 != 0) + " " +
            std::to_string(1 + i % 2) + " " + std::to_string(1 + i / 20) + "\n";
  data += "END DATA.\n";
  static const std::regex kRow("^ +[0-9]+\\.[0-9]+\\+? +[0-9]+\\.[0-9]");
  for (int length = 30; length <= 70; ++length) {
    const auto r = koratest::run(data + "SET LENGTH=" + std::to_string(length) +
                                 ".\nSURVIVAL TABLES=t BY g(1,2) BY h(1,2) /INTERVALS=THRU 30 BY 3"
                                 " /STATUS=s(1).\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Pages begin with the banner line that ends in "Page n".
    std::vector<std::vector<std::string>> pages(1);
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("SURVIVAL ", 0) == 0 && line.find("Page ") != std::string::npos) pages.emplace_back();
      pages.back().push_back(line);
    }
    for (const auto& page : pages) {
      bool heading = false;   // a title or column heading waits for its first row
      for (const std::string& line : page) {
        if (line == " Life Table" || line.rfind("------  ------", 0) == 0) heading = true;
        else if (std::regex_search(line, kRow)) heading = false;
      }
      EXPECT_FALSE(heading) << "SET LENGTH=" << length << "\n" << r.out;
      if (heading) break;
    }
  }
}

// Weighted counts of a hundred thousand or more fill their eight characters: each still
// stands apart from the field before it. Entering, withdrawn, exposed (entering less half
// the withdrawn) and terminal events are sums of the weights.
TEST(SurvivalCommand, LargeCountsKeepABlankBeforeEachField) {
  const auto r = koratest::run(
      "DATA LIST FREE / t s w.\nBEGIN DATA\n"
      "2 0 300000  3 1 200000  4 1 150000  5 0 100000  6 1 90000\nEND DATA.\n"
      "WEIGHT BY w.\nSET CHARTS=OFF.\n"
      "SURVIVAL TABLES=t /INTERVALS=THRU 6 BY 1 /STATUS=s(1).\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("\n   2.0  840000  300000  690000     0.0  0.0000  1.0000")) << r.out;
  EXPECT_TRUE(r.has("\n   3.0  540000     0.0  540000  200000  0.3704  0.6296")) << r.out;
  EXPECT_TRUE(r.has("\n   5.0  190000  100000  140000     0.0  0.0000")) << r.out;
  EXPECT_TRUE(r.has("\n   6.0+  90000     0.0 90000.0 90000.0  1.0000")) << r.out;
}

// A STATUS variable that holds text stops the command: the run's status says it failed.
TEST(SurvivalCommand, AStringStatusVariableFailsTheCommand) {
  const auto r = koratest::run(
      "DATA LIST FREE / t (F8.0) kind (A8).\nBEGIN DATA\n1 a  2 b  3 a\nEND DATA.\n"
      "SET CHARTS=OFF.\nSURVIVAL TABLES=t /INTERVALS=THRU 3 BY 1 /STATUS=kind(1).\n");
  EXPECT_TRUE(r.has("KIND     is an alphanumeric variable.")) << r.out;
  EXPECT_FALSE(r.has("Life Table")) << r.out;
  EXPECT_EQ(r.status, 1) << r.out;
}

}  // namespace
