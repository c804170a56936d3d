// MANOVA's data pass and design estimation through kora: the case summary of each group,
// rejected and zero-weight cases, empty levels and groups, the no-variance warning, and the
// redundancy report of designs with empty cells or repeated effects.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

// Nothing was left in the work area and no consistency check failed.
void expect_clean(const Result& r) {
  EXPECT_FALSE(r.has(" 10: ")) << r.out;
  EXPECT_FALSE(r.has("**ERROR**")) << r.out;
  EXPECT_FALSE(r.has("12301")) << r.out;
}

// A (1..2) by B (1..3): cell (2,3) is empty; one case has B out of range, one a missing Y1,
// one weight 0 in the otherwise empty cell (2,3).
const char* kData =
    "DATA LIST FREE / A B W Y1 Y2.\n"
    "BEGIN DATA\n"
    "1 1 1 3 1  1 2 2 5 2  1 3 1 4 4  2 1 1 6 5  2 2 1 1 0  1 1 1 2 6\n"
    "2 1 0.5 8 1  1 2 1 7 2  2 2 1 3 3  1 3 1 5 5  2 4 1 1 1  1 1 1 . 2\n"
    "2 3 0 4 4\n"
    "END DATA.\n"
    "WEIGHT BY W.\n";

TEST(DataPass, CaseSummaryCountsTheGroup) {
  const Result r = run(std::string(kData) + "MANOVA Y1 Y2 BY A(1,2) B(1,3) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // Weights 1+2+1+1+1+1+0.5+1+1+1 = 10.5 are used as 11 cases.
  EXPECT_TRUE(r.has("\n        11 cases accepted.\n")) << r.out;
  EXPECT_TRUE(r.has("\n         1 case rejected because of out-of-range factor values.\n"));
  EXPECT_TRUE(r.has("\n         1 case rejected because of missing data.\n"));
  // The weight-0 case in cell (2,3) makes no cell of its own.
  EXPECT_TRUE(r.has("\n         5 non-empty cells.\n")) << r.out;
  EXPECT_TRUE(r.has("\n         1 design will be processed.\n"));
  expect_clean(r);
}

TEST(DataPass, PluralsFollowTheCounts) {
  const Result r = run(
      "DATA LIST FREE / A Y.\nBEGIN DATA\n1 2  2 3  1 4  2 5\nEND DATA.\n"
      "MANOVA Y BY A(1,2) /DESIGN /DESIGN=A /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("\n         4 cases accepted.\n")) << r.out;
  EXPECT_TRUE(r.has("\n         0 cases rejected because of out-of-range factor values.\n"));
  EXPECT_TRUE(r.has("\n         0 cases rejected because of missing data.\n"));
  EXPECT_TRUE(r.has("\n         2 non-empty cells.\n"));
  EXPECT_TRUE(r.has("\n         3 designs will be processed.\n")) << r.out;
  expect_clean(r);
}

TEST(DataPass, EachSplitGroupHasItsOwnCells) {
  const Result r = run(
      "DATA LIST FREE / S A Y.\nBEGIN DATA\n"
      "1 1 3  1 1 4  1 2 6  1 2 7  2 1 1  2 2 5  2 2 9  2 3 8\nEND DATA.\n"
      "SPLIT FILE BY S.\nMANOVA Y BY A(1,2) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("\n         4 cases accepted.\n")) << r.out;
  EXPECT_TRUE(r.has("\n         3 cases accepted.\n")) << r.out;
  EXPECT_EQ(r.count(" case rejected because of out-of-range factor values."), 1) << r.out;
  EXPECT_EQ(r.count("\n         2 non-empty cells.\n"), 2);
  expect_clean(r);
}

TEST(DataPass, GroupsThatCannotBeAnalysedStopWithTheirMessage) {
  struct Case {
    const char* what;
    const char* data;
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"no accepted case", "1 .  2 .  1 .", "MANOVA Y BY A(1,2) /DESIGN.", "Error 12168"},
      {"every case out of range", "3 1  4 2", "MANOVA Y BY A(1,2) /DESIGN.", "Error 12168"},
      {"level 3 never met", "1 1  2 2  1 3", "MANOVA Y BY A(1,3) /DESIGN.", "Error 12190"},
      {"level 2 met only with weight 0", "1 1  2 0  1 3  1 2", "MANOVA Y BY A(1,2) /DESIGN.",
       "Error 12190"},
  };
  for (const Case& c : cases) {
    const std::string weight = std::string(c.what).find("weight") != std::string::npos
                                   ? "WEIGHT BY Y.\n"
                                   : "";
    const Result r = run(std::string("DATA LIST FREE / A Y.\nBEGIN DATA\n") + c.data +
                         "\nEND DATA.\n" + weight + c.command + "\n");
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_TRUE(r.has(c.message)) << c.what << "\n" << r.out;
    EXPECT_FALSE(r.has("bytes of memory are needed for MANOVA execution")) << c.what;
    expect_clean(r);
  }
}

// A split group whose cases all fall out is passed over with a warning, wherever it stands;
// the other groups are analysed. Group 1: cell means 1.5 and 4, within SS 2.5, A SS 6.25;
// group 3: means 3 and 7.5, within SS 6.5, A SS 20.25.
TEST(DataPass, AnEmptySplitGroupIsPassedOver) {
  const char* g1 = "1 1 1  1 2 1  1 3 2  1 5 2\n";
  const char* g3 = "3 2 1  3 4 1  3 6 2  3 9 2\n";
  const char* empty = "2 . 1  2 7 3\n";   // a missing value and a level out of range
  const std::string orders[] = {std::string(empty) + g1 + g3, std::string(g1) + empty + g3,
                                std::string(g1) + g3 + empty};
  for (const std::string& data : orders) {
    const Result r = run("DATA LIST FREE / G Y A.\nBEGIN DATA\n" + data +
                         "END DATA.\nSPLIT FILE BY G.\nMANOVA Y BY A(1,2) /DESIGN /DESIGN=A.\n");
    SCOPED_TRACE(data);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.count("Warning 12168"), 1) << r.out;
    EXPECT_FALSE(r.has("Error 12168")) << r.out;
    EXPECT_EQ(r.count(" WITHIN CELLS               2.50       2      1.25"), 1) << r.out;
    EXPECT_EQ(r.count(" WITHIN+RESIDUAL            2.50       2      1.25"), 1) << r.out;
    EXPECT_EQ(r.count(" A                          6.25       1      6.25"), 2) << r.out;
    EXPECT_EQ(r.count(" WITHIN CELLS               6.50       2      3.25"), 1) << r.out;
    EXPECT_EQ(r.count(" WITHIN+RESIDUAL            6.50       2      3.25"), 1) << r.out;
    EXPECT_EQ(r.count(" A                         20.25       1     20.25"), 2) << r.out;
    EXPECT_TRUE(r.has("bytes of memory are needed for MANOVA execution")) << r.out;
    expect_clean(r);
  }
}

// Keeping cases of weight 0 out of the cells empties a level met only by them: the message
// says so, and lists the level.
TEST(DataPass, ALevelOfWeightZeroIsExplained) {
  const Result r = run(
      "DATA LIST FREE / A Y.\nBEGIN DATA\n1 1  2 0  1 3  1 2  2 0\nEND DATA.\nWEIGHT BY Y.\n"
      "MANOVA Y BY A(1,2) /DESIGN.\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(r.has("Error 12190: A level of a factor has no accepted case. A case of weight 0 "
                    "enters no cell"))
      << r.out;
  EXPECT_TRUE(r.has("\nA               2\n")) << r.out;
  expect_clean(r);
}

TEST(DataPass, EmptyLevelsAreListed) {
  const Result r = run(
      "DATA LIST FREE / A B Y.\nBEGIN DATA\n1 1 2  1 3 4  3 1 5  3 3 6\nEND DATA.\n"
      "MANOVA Y BY A(1,3) B(1,3) /DESIGN.\n");
  EXPECT_TRUE(r.has("MISSING CATEGORIES")) << r.out;
  EXPECT_TRUE(r.has("\nA               2\n")) << r.out;
  EXPECT_TRUE(r.has("\nB               2\n")) << r.out;
  EXPECT_EQ(r.count("Error 12190"), 1);
  expect_clean(r);
}

TEST(DataPass, VariablesWithoutVarianceAreBoxed) {
  const Result r = run(
      "DATA LIST FREE / A Y Z.\nBEGIN DATA\n1 2 5  2 3 5  1 4 5  2 6 5\nEND DATA.\n"
      "MANOVA Y Z BY A(1,2) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("*   W A R N I N G   * These variables have NO variance ...")) << r.out;
  EXPECT_TRUE(r.has(" *                   *   Z ")) << r.out;
  EXPECT_FALSE(r.has("*   Y ")) << r.out;
  expect_clean(r);
}

TEST(DataPass, EachGroupStartsItsTotalsAfresh) {
  // Y varies in the first group and is constant in the second: only the second is boxed.
  const Result r = run(
      "DATA LIST FREE / S A Y Z.\nBEGIN DATA\n"
      "1 1 2 1  1 2 3 2  1 1 4 3  1 2 6 4  2 1 5 1  2 2 5 2  2 1 5 3  2 2 5 5\nEND DATA.\n"
      "SPLIT FILE BY S.\nMANOVA Y Z BY A(1,2) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("These variables have NO variance"), 1) << r.out;
  const size_t second = r.out.find("S = 2");
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_GT(r.out.find("These variables have NO variance"), second) << r.out;
  expect_clean(r);
}

TEST(Design, EmptyCellMakesTheInteractionRedundant) {
  const Result r = run(std::string(kData) + "MANOVA Y1 Y2 BY A(1,2) B(1,3) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Redundancies in Design Matrix\n    Column     Effect\n")) << r.out;
  EXPECT_TRUE(r.has("\n         6    A BY B\n")) << r.out;
  EXPECT_EQ(r.count("    A BY B\n"), 1);
  // UNIQUE sums of squares are the default, so the warning box follows.
  EXPECT_TRUE(r.has("* UNIQUE sums-of-squares are obtained assuming    *")) << r.out;
  expect_clean(r);
}

TEST(Design, RedundantEffectsAreNamedOnceWithSameForTheirLaterColumns) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 BY A(1,2) B(1,3) /DESIGN=B A B.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // Columns 1 constant, 2-3 B, 4 A, 5-6 B again.
  EXPECT_TRUE(r.has("\n         5    B\n         6     (SAME)\n")) << r.out;
  expect_clean(r);
}

TEST(Design, FullRankDesignsPrintNoRedundancies) {
  const char* designs[] = {"/DESIGN", "/DESIGN=A B", "/DESIGN=A WITHIN B B",
                           "/DESIGN=MWITHIN B(3) A BY B", "/DESIGN=CONSPLUS A",
                           "/DESIGN=B WITHIN A"};
  for (const char* d : designs) {
    const Result r = run(
        "DATA LIST FREE / A B Y.\nBEGIN DATA\n"
        "1 1 3  1 2 5  1 3 4  2 1 6  2 2 1  1 1 2  2 1 8  1 2 7  2 2 3  1 3 5  2 3 1  2 3 4\n"
        "END DATA.\nMANOVA Y BY A(1,2) B(1,3) " + std::string(d) + ".\n");
    EXPECT_EQ(r.status, 0) << d << "\n" << r.out;
    EXPECT_FALSE(r.has("Redundancies")) << d << "\n" << r.out;
    EXPECT_TRUE(r.has("bytes of memory are needed for MANOVA execution")) << d;
    expect_clean(r);
  }
}

TEST(Design, WithinSubjectsAndCovariatesRunToTheTests) {
  const char* commands[] = {
      "MANOVA T1 T2 T3 BY G(1,2) /WSFACTORS=TIME(3) /DESIGN.",
      "MANOVA T1 T2 BY G(1,2) WITH T3 /DESIGN.",
      "MANOVA T1 T2 T3 /WSFACTORS=TIME(3) /DESIGN.",
  };
  for (const char* c : commands) {
    const Result r = run(
        "DATA LIST FREE / G T1 T2 T3.\nBEGIN DATA\n"
        "1 3 4 6  1 2 5 7  1 4 4 8  2 5 6 9  2 6 8 9  2 4 7 10\nEND DATA.\n" +
        std::string(c) + "\n");
    EXPECT_EQ(r.status, 0) << c << "\n" << r.out;
    EXPECT_TRUE(r.has("\n         6 cases accepted.\n")) << c << "\n" << r.out;
    expect_clean(r);
  }
}

}  // namespace
