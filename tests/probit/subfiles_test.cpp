// Split files and factor levels: each subfile is read into rows of its own levels, the gaps of
// empty levels are closed and an empty level gets no intercept, so every subfile's fit equals
// the certified or independently computed fit of its own cases.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "probit_listing.h"

namespace {

using probittest::numbers;

TEST(ProbitSubfiles, EachSubfileIsFittedOnItsOwnRows) {
  // Site 1: the budworm data as levels 1 and 3 of g(1 3), cases interleaved, one case out of
  // range. Site 2: the rotenone data, all at level 2.
  const auto r = probittest::run(
      "DATA LIST FREE / site g dose n r.\n"
      "BEGIN DATA\n"
      "1 1 1 20 1\n1 3 1 20 0\n1 1 2 20 4\n1 3 2 20 2\n1 4 2 20 7\n1 1 4 20 9\n1 3 4 20 6\n"
      "1 1 8 20 13\n1 3 8 20 10\n1 1 16 20 18\n1 3 16 20 12\n1 1 32 20 20\n1 3 32 20 16\n"
      "2 2 10.2 50 44\n2 2 7.7 49 42\n2 2 5.1 46 24\n2 2 3.8 48 16\n2 2 2.6 50 6\n"
      "END DATA.\n"
      "SPLIT FILE BY site.\n"
      "PROBIT r OF n BY g(1 3) WITH dose /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("12 unweighted cases accepted."));
  EXPECT_TRUE(r.has("1 cases rejected because of out-of-range group values."));
  EXPECT_TRUE(r.has("5 unweighted cases accepted."));
  // Site 1 against the budworm fit: the slope, then the intercepts of levels 1 and 3.
  const auto slope1 = numbers(r, "DOSE              ", 0);
  ASSERT_GE(slope1.size(), 2u);
  EXPECT_NEAR(slope1[0], 2.1009494221, 5e-6);
  EXPECT_NEAR(slope1[1], 0.2346750514, 5e-6);
  const auto a1 = numbers(r, "Intercept/S.E.", 0, 2), a3 = numbers(r, "Intercept/S.E.", 0, 3);
  ASSERT_GE(a1.size(), 2u);
  ASSERT_GE(a3.size(), 2u);
  EXPECT_NEAR(a1[0], -1.4066851317, 5e-6);
  EXPECT_NEAR(a3[0], -2.0603303752, 5e-6);
  EXPECT_NEAR(a3[1], 0.253425175, 5e-6);
  // Site 2 against the certified rotenone probit fit, one intercept for its one level.
  const auto slope2 = numbers(r, "DOSE              ", 1);
  ASSERT_GE(slope2.size(), 2u);
  EXPECT_NEAR(slope2[0], 4.213197, 6e-6);
  EXPECT_NEAR(slope2[1], 0.478303, 6e-6);
  const auto a2 = numbers(r, "Intercept/S.E.", 1, 2);
  ASSERT_GE(a2.size(), 2u);
  EXPECT_NEAR(a2[0], -2.887463, 6e-6);
  EXPECT_TRUE(numbers(r, "Intercept/S.E.", 1, 3).empty());   // no line for empty levels
  // The group report lists every level with its count in this subfile.
  const auto level2 = numbers(r, "Level  N of Cases", 1, 2);
  ASSERT_GE(level2.size(), 2u);
  EXPECT_EQ(level2[0], 2);
  EXPECT_EQ(level2[1], 5);
}

TEST(ProbitSubfiles, TooFewCasesSkipOneSubfileOnly) {
  const auto r = probittest::run(std::string("DATA LIST FREE / site dose n r.\nBEGIN DATA\n") +
                               "1 1 20 2\n1 2 20 7\n"
                               "2 10.2 50 44\n2 7.7 49 42\n2 5.1 46 24\n2 3.8 48 16\n2 2.6 50 6\n"
                               "END DATA.\nSPLIT FILE BY site.\n"
                               "PROBIT r OF n WITH dose /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("*** Not enough cases accepted in this subfile. Processing skipped."), 1);
  const auto slope = numbers(r, "DOSE              ");
  ASSERT_GE(slope.size(), 1u);
  EXPECT_NEAR(slope[0], 4.213197, 6e-6);
}

}  // namespace

namespace {

TEST(ProbitSubfiles, EmptyLevelsCostNoDegreesOfFreedom) {
  // Levels 1 and 3 of g(1 3) hold two cases each: three parameters, one df left, as with the
  // same cases coded as levels 1 and 2 of g(1 2).
  const std::string data = "DATA LIST FREE / g h dose n r.\nBEGIN DATA\n"
                           "1 1 1 20 3\n1 1 4 20 12\n3 2 1 20 1\n3 2 4 20 9\nEND DATA.\n";
  const auto gaps = probittest::run(data + "PROBIT r OF n BY g(1 3) WITH dose /PRINT NONE.\n");
  const auto dense = probittest::run(data + "PROBIT r OF n BY h(1 2) WITH dose /PRINT NONE.\n");
  ASSERT_EQ(gaps.status, 0) << gaps.out;
  EXPECT_FALSE(gaps.has("Not enough cases")) << gaps.out;
  const auto slope = probittest::numbers(gaps, "DOSE              ");
  ASSERT_GE(slope.size(), 2u);
  EXPECT_NEAR(slope[0], 2.29722666, 5e-6);   // maximum likelihood computed apart
  EXPECT_NEAR(slope[1], 0.56928954, 5e-6);
  EXPECT_EQ(slope, probittest::numbers(dense, "DOSE              "));
  EXPECT_EQ(probittest::numbers(gaps, "Chi Square ="), probittest::numbers(dense, "Chi Square ="));
  EXPECT_EQ(probittest::numbers(gaps, "Chi Square =")[1], 1.0);
}

}  // namespace

namespace {

TEST(ProbitSubfiles, ASubfileWithoutAcceptedCasesEndsTheRun) {
  const auto r = probittest::run(
      "DATA LIST FREE / site dose n r.\nBEGIN DATA\n"
      "1 1 . 2\n1 2 0 7\n1 4 20 -1\n"
      "2 10.2 50 44\n2 7.7 49 42\n2 5.1 46 24\n2 3.8 48 16\n2 2.6 50 6\n"
      "END DATA.\nSPLIT FILE BY site.\nPROBIT r OF n WITH dose /PRINT NONE.\n");
  EXPECT_TRUE(r.has("0 unweighted cases accepted.")) << r.out;
  EXPECT_TRUE(r.has("3 cases rejected because of missing data."));
  EXPECT_TRUE(r.has("*** Not enough cases accepted in this subfile. Processing skipped."));
  EXPECT_FALSE(r.has("5 unweighted cases accepted."));   // the next subfile is not read
  EXPECT_FALSE(r.has("Parameter Estimates"));
  EXPECT_FALSE(r.has("nternal"));
}

}  // namespace

namespace {

// Every subfile's report begins under the name of its split group, in the file's order, so
// results cannot be taken for another group's.
TEST(ProbitSubfiles, EachReportIsHeadedByItsSplitGroup) {
  const auto r = probittest::run(
      "DATA LIST FREE / site dose n r.\nBEGIN DATA\n"
      "3 1 20 2\n3 2 20 6\n3 4 20 11\n3 8 20 17\n"
      "5 1 20 1\n5 2 20 3\n5 4 20 9\n5 8 20 14\n"
      "7 1 20 4\n7 2 20 8\n7 4 20 13\n7 8 20 19\nEND DATA.\n"
      "SPLIT FILE BY site.\nPROBIT r OF n WITH dose /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> heads;
  std::string last;
  for (const std::string& line : r.lines) {
    if (line.rfind("Split file:", 0) == 0) last = line;
    if (line.find("DATA  Information") != std::string::npos) heads.push_back(last);
  }
  EXPECT_EQ(heads, (std::vector<std::string>{"Split file: SITE = 3", "Split file: SITE = 5",
                                             "Split file: SITE = 7"}))
      << r.out;
}

}  // namespace
