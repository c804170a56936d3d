// Transformations and design prints through kora: the printed transformation matrices of
// TRANSFORM and WSFACTORS, the statistics the tests then work on (hand-computed sums of
// squares of the transformed variables), the failures of SPECIAL matrices, and PRINT DESIGN.
#include <gtest/gtest.h>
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

// The first listing line that begins with the text.
std::string line_of(const Result& r, const std::string& start) {
  for (const auto& l : r.lines)
    if (l.compare(0, start.size(), start) == 0) return l;
  return std::string();
}

// Two groups of three cases: A = 1 has (1 2 4) (2 3 5) (3 3 7), A = 2 (2 5 6) (1 4 4) (3 6 9).
const char* kData =
    "DATA LIST FREE / A Y1 Y2 Y3.\n"
    "BEGIN DATA\n"
    "1 1 2 4  1 2 3 5  1 3 3 7  2 2 5 6  2 1 4 4  2 3 6 9\n"
    "END DATA.\n";

TEST(TransformRun, OrthonormalPolynomialsAndTheTestsOfTheNewVariables) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 Y3 BY A(1,2) /TRANSFORM(Y1 Y2 Y3)=ORTHONORM POLYNOMIAL\n"
                       "  /PRINT=TRANSFORM /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // Columns 1/sqrt(3) (1 1 1), 1/sqrt(2) (-1 0 1), 1/sqrt(6) (1 -2 1).
  EXPECT_TRUE(r.has(" Orthonormalized Transformation Matrix (Transposed)\n")) << r.out;
  EXPECT_TRUE(r.has("\n                          T1               T2               T3\n"));
  EXPECT_TRUE(r.has("\n Y1                  0.57735         -0.70711          0.40825\n"));
  EXPECT_TRUE(r.has("\n Y2                  0.57735          0.00000         -0.81650\n"));
  EXPECT_TRUE(r.has("\n Y3                  0.57735          0.70711          0.40825\n"));
  // T1 = (Y1 + Y2 + Y3) / sqrt(3): group means 10 and 40/3 over sqrt(3), so the hypothesis SS
  // is (3 * 3 / 6) (10/3)^2 / 3 = 50/9 and the error SS (18 + 366/9) / 3 = 176/9.
  const std::string t1 = line_of(r, " T1 ");
  EXPECT_NE(t1.find(" 5.55556 "), std::string::npos) << r.out;
  EXPECT_NE(t1.find(" 19.55556 "), std::string::npos) << t1;
  // T3 = (Y1 - 2 Y2 + Y3) / sqrt(6): cases 1 1 4 and -2 -3 0, hypothesis SS 1.5 (11/3)^2 / 6
  // = 121/36, error SS (6 + 42/9) / 6 = 16/9.
  const std::string t3 = line_of(r, " T3 ");
  EXPECT_NE(t3.find(" 3.36111 "), std::string::npos) << r.out;
  EXPECT_NE(t3.find(" 1.77778 "), std::string::npos) << t3;
  expect_clean(r);
}

TEST(TransformRun, EachTransformStartsFromTheDataAgain) {
  // Y in two groups (1 2 3) and (2 4 9): within SS 28, between 13.5, total 41.5. The second
  // design's 3 Y has nine times those, not 36 times as a transformation of 2 Y would.
  const Result r = run(
      "DATA LIST FREE / A Y.\nBEGIN DATA\n1 1  1 2  1 3  2 2  2 4  2 9\nEND DATA.\n"
      "MANOVA Y BY A(1,2) /TRANSFORM(Y)=SPECIAL(2) /DESIGN /TRANSFORM(Y)=SPECIAL(3) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const size_t second = r.out.find("Design   2");
  ASSERT_NE(second, std::string::npos) << r.out;
  const std::string first = r.out.substr(0, second), last = r.out.substr(second);
  EXPECT_NE(first.find(" WITHIN CELLS             112.00 "), std::string::npos) << first;
  EXPECT_NE(first.find(" (Total)                  166.00 "), std::string::npos) << first;
  EXPECT_NE(last.find(" WITHIN CELLS             252.00 "), std::string::npos) << last;
  EXPECT_NE(last.find(" A                        121.50 "), std::string::npos) << last;
  EXPECT_NE(last.find(" (Total)                  373.50 "), std::string::npos) << last;
  expect_clean(r);
}

TEST(TransformRun, RepeatedMeasuresUseTheOrthonormalWithinDesign) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 Y3 BY A(1,2) /WSFACTORS=T(3)\n"
                       "  /PRINT=TRANSFORM DESIGN(OVERALL) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // The within-subjects design matrix before orthonormalising: the constant and the
  // POLYNOMIAL basis of T, rows the levels of T.
  EXPECT_TRUE(r.has(" Within-Subjects Design Matrix (Reduced Model)\n  1-T\n")) << r.out;
  EXPECT_TRUE(r.has("\n    1        1.00000  -0.70711   0.40825\n"));
  EXPECT_TRUE(r.has("\n    2        1.00000   0.00000  -0.81650\n"));
  EXPECT_TRUE(r.has("\n    3        1.00000   0.70711   0.40825\n"));
  EXPECT_TRUE(r.has(" Correspondence between Effects and Columns of WITHIN-Subjects DESIGN 1\n"));
  EXPECT_TRUE(r.has("\n      2        3     T\n"));
  // The transformation: the constant column orthonormalised to 1/sqrt(3).
  EXPECT_TRUE(r.has(" Orthonormalized Transformation Matrix (Transposed)\n"));
  EXPECT_TRUE(r.has("            0.57735          0.00000         -0.81650\n")) << r.out;
  expect_clean(r);
}

TEST(TransformRun, CovariatesAreLeftOutOfThePrintWithANote) {
  const Result r = run(
      "DATA LIST FREE / A Y1 Y2 Y3 X.\nBEGIN DATA\n"
      "1 1 2 4 1  1 2 3 5 2  1 3 3 7 2  2 2 5 6 3  2 1 4 4 1  2 3 6 9 4  1 2 2 2 2  2 4 4 1 1\n"
      "END DATA.\n"
      "MANOVA Y1 Y2 Y3 BY A(1,2) WITH (X) /WSFACTORS=T(3) /PRINT=TRANSFORM /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("\n                          T1               T2               T3\n")) << r.out;
  EXPECT_FALSE(r.has(" T4 "));
  EXPECT_TRUE(r.has("Note 12289:"));
  expect_clean(r);
}

TEST(TransformRun, SpecialMatricesThatCannotServeStopTheCommand) {
  struct Case {
    const char* transform;
    const char* shown;   // the message number or the printed error line
  };
  const Case cases[] = {
      {"TRANSFORM(Y1 Y2)=SPECIAL(1 1 1 1)", "Error 12265:"},
      {"TRANSFORM(Y1 Y2)=BASIS SPECIAL(1 1 1 1)", "Error 12265:"},   // the same error either way
      {"TRANSFORM(Y1 Y2)=BASIS SPECIAL(1 -1 1 1)",
       " First row of special contrast matrix for Transformation matrix sums to zero.\n"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string(kData) + "MANOVA Y1 Y2 BY A(1,2) /" + c.transform +
                         " /PRINT=TRANSFORM /DESIGN.\n");
    EXPECT_EQ(r.status, 1) << c.transform << "\n" << r.out;
    EXPECT_TRUE(r.has(c.shown)) << c.transform << "\n" << r.out;
    EXPECT_TRUE(r.has(" The analysis is terminated.") || r.has("12265")) << r.out;
    EXPECT_FALSE(r.has("is SINGULAR.")) << c.transform;   // an unnumbered line in its place
    EXPECT_FALSE(r.has("Transformation Matrix")) << c.transform;
    EXPECT_FALSE(r.has("EFFECT ..")) << c.transform;
    expect_clean(r);
  }
}

TEST(DesignPrints, EffectsColumnsAndTheMatrixOfABetweenDesign) {
  const Result r = run(
      "DATA LIST FREE / A B Y.\nBEGIN DATA\n"
      "1 1 3  1 2 4  1 3 2  2 1 5  2 2 7  2 3 6  1 1 4  2 3 8\n"
      "END DATA.\n"
      "MANOVA Y BY A(1,2) B(1,3) /PRINT=DESIGN(OVERALL) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Correspondence between Effects and Columns of BETWEEN-Subjects DESIGN 1\n"))
      << r.out;
  EXPECT_TRUE(r.has("\n      1        1     CONSTANT\n"));
  EXPECT_TRUE(r.has("\n      2        2     A\n"));
  EXPECT_TRUE(r.has("\n      3        4     B\n"));
  EXPECT_TRUE(r.has("\n      5        6     A BY B\n"));
  EXPECT_TRUE(r.has(" Between-Subjects Design Matrix (Reduced Model)\n  1-A  2-B\n"));
  // DEVIATION bases: A (1, -1); B (1 0), (0 1), (-1 -1); A BY B their products.
  const char* rows[] = {
      "\n    1   1        1.00000   1.00000   1.00000   0.00000   1.00000   0.00000\n",
      "\n    1   3        1.00000   1.00000  -1.00000  -1.00000  -1.00000  -1.00000\n",
      "\n    2   2        1.00000  -1.00000   0.00000   1.00000   0.00000  -1.00000\n",
      "\n    2   3        1.00000  -1.00000  -1.00000  -1.00000   1.00000   1.00000\n",
  };
  for (const char* row : rows) EXPECT_TRUE(r.has(row)) << row << r.out;
  expect_clean(r);
}

}  // namespace
