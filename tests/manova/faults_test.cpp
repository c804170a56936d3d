// Faults found by trying MANOVA as a new user would and by feeding it bad data, each through
// kora: the messages a refused command gives, output that is read but not produced, and data
// that once wrote outside the work area, looped, or printed impossible values.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::numbers;
using koratest::Result;
using koratest::run;

const char kData[] =
    "DATA LIST FREE / Y1 Y2 X.\nBEGIN DATA\n"
    "1 2 3  2 3 4  3 5 4  4 4 6  5 6 5\nEND DATA.\n";

struct Refusal {
  const char* command;
  int message;
  const char* text;      // what the message must say
  const char* not_text;  // what it must not
};

TEST(Refusals, MessagesSayWhatIsWrongAndNoNoteFollows) {
  const Refusal cases[] = {
      // A covariate two analyses share overflows the analysis list; nothing is named twice.
      {"MANOVA Y1 Y2 WITH X /ANALYSIS=(Y1 WITH X/Y2 WITH X) /DESIGN.\n", 12177,
       "can stand in one analysis only", "named twice"},
      {"MANOVA Y1 Y2 WITH X /FROB /DESIGN.\n", 12241, "not a subcommand", "SAVE"},
      {"MANOVA Y1 Y2 WITH X /SAVE /DESIGN.\n", 12241, "not a subcommand", "SAVE is"},
      // A failed subcommand leaves the later ones to be read in full: no 12241 at "X".
      {"MANOVA Y1 BY Y2(1,6) X(1,6) /CONTRAST(Y2)=FROB /OMEANS=TABLES(Y2 X) /DESIGN.\n",
       12021, "CONTRAST", "12241"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.command);
    const Result r = run(std::string(kData) + c.command);
    EXPECT_EQ(r.status, 1) << r.out;
    // The note on the default error term is for commands that run.
    EXPECT_EQ(numbers(r.out), std::vector<int>{c.message}) << r.out;
    EXPECT_TRUE(r.has(c.text)) << r.out;
    EXPECT_FALSE(r.has(c.not_text)) << r.out;
  }
}

TEST(NotProduced, PredictedMeansResidualsAndTheirPlotsAreProduced) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 WITH X /PMEANS /RESIDUALS /PLOT=RESIDUALS /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // Predicted means, the casewise residuals and their plots are produced, and nothing says
  // that they are not.
  EXPECT_TRUE(r.has("Adjusted and Estimated Means")) << r.out;
  EXPECT_TRUE(r.has("Observed and Predicted Values for Each Case")) << r.out;
  EXPECT_TRUE(r.has("Case Number VS. Std. Residuals for Y2")) << r.out;
  for (const char* warning : {"Warning 12178", "Warning 12180", "Warning 12199"})
    EXPECT_FALSE(r.has(warning)) << r.out;
  EXPECT_FALSE(r.has("not produced")) << r.out;
}

// Values above about 1.4E154 overflow their squares: a clear stop, never an endless loop in
// the factorisation of a cell's covariance matrix.
TEST(BadData, OverflowingCrossProductsStopWithAMessage) {
  const Result r = run(
      "DATA LIST FREE / G Y1 Y2.\nBEGIN DATA\n"
      "1 2E154 3  1 3E154 1  1 1E154 2  2 5 6  2 6 5  2 8 7\nEND DATA.\n"
      "MANOVA Y1 Y2 BY G(1,2) /PRINT=HOMOGENEITY(BOXM) CELLINFO(COV) /DESIGN.\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(r.has("Error 12200")) << r.out;
  EXPECT_FALSE(r.has("inf")) << r.out;
}

// One dependent variable with a covariate over two split groups: Box's M gives way to
// Bartlett's test in every group, so no group asks for cell matrices the memory plan did not
// provide (the second group once wrote through location 0: caught by the sanitizer build).
TEST(BadData, BoxsMGivesWayInEverySplitGroup) {
  const Result r = run(
      "DATA LIST FREE / S G Y X.\nBEGIN DATA\n"
      "1 1 2 3  1 1 3 4  1 1 4 4  1 2 5 6  1 2 6 5  1 2 8 7\n"
      "2 1 1 2  2 1 3 3  2 1 2 5  2 2 6 6  2 2 7 5  2 2 9 8\nEND DATA.\n"
      "SPLIT FILE BY S.\n"
      "MANOVA Y BY G(1,2) WITH X /PRINT=HOMOGENEITY(BOXM) CELLINFO(MEANS) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Note 12249"), 1) << r.out;
  EXPECT_EQ(r.count("Bartlett-Box F"), 2) << r.out;
  EXPECT_FALSE(r.has("Boxs M")) << r.out;
  // Both groups' tables name their effects.
  EXPECT_EQ(r.count("\n G                    "), 2) << r.out;
  EXPECT_EQ(r.count("\n REGRESSION           "), 2) << r.out;
}

// The number printed after `label`.
double value_after(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  return at == std::string::npos ? NAN : std::strtod(out.c_str() + at + label.size(), nullptr);
}

// Three non-empty cells of a 2 x 2 x 2 design: the Huynh-Feldt epsilon counts the three
// groups that hold cases, (N p e - 2) / (p (N - g - p e)) with N = 7, g = 3, p = 2 and e the
// Greenhouse-Geisser epsilon; with the eight cells of the full factorial it came out negative.
TEST(BadData, HuynhFeldtEpsilonCountsTheCellsWithCases) {
  struct Case {
    const char* data;
    double gg;   // Greenhouse-Geisser epsilon of the data, as printed
  };
  const Case cases[] = {
      {"1 1 1 10 12 15  1 1 1 11 14 14  1 1 1 9 13 16  1 2 2 12 12 18  1 2 2 10 15 17\n"
       "2 1 2 11 16 15  2 1 2 12 13 19\n", 0.73316},
      {"1 1 1 10 12 35  1 1 1 11 12 14  1 1 1 9 12 26  1 2 2 12 13 8  1 2 2 10 12 27\n"
       "2 1 2 11 12 5  2 1 2 12 13 29\n", 0.50183},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("DATA LIST FREE / A B C Y1 Y2 Y3.\nBEGIN DATA\n") +
                         c.data + "END DATA.\n" +
                         "MANOVA Y1 Y2 Y3 BY A(1,2) B(1,2) C(1,2) /WSFACTORS=T(3)\n"
                         " /PRINT=SIGNIF(AVERAGED HF GG) /DESIGN=A B.\n");
    EXPECT_EQ(r.status, 0) << r.out;
    const double gg = value_after(r.out, "Greenhouse-Geisser Epsilon =");
    EXPECT_NEAR(gg, c.gg, 5e-6) << r.out;
    const double n = 7, g = 3, p = 2;
    const double hf = std::min(1.0, (n * p * gg - 2) / (p * (n - g - p * gg)));
    EXPECT_NEAR(value_after(r.out, "Huynh-Feldt Epsilon ="), hf, 2e-5) << r.out;
    EXPECT_GE(hf, 0.5);
    EXPECT_FALSE(r.has("(Huynh-Feldt)                 -")) << r.out;
  }
}

// A Mauchly W far below 1E-05 shows its value: W = |S| / (tr S / p)^p of the two orthonormal
// contrasts' within-cells matrix is 3.1119E-08 here (computed apart).
TEST(BadData, SmallMauchlyWShowsItsValue) {
  const Result r = run(
      "DATA LIST FREE / G Y1 Y2 Y3.\nBEGIN DATA\n"
      "1 10 12 14.001  1 11 15 19  1 9 13 16.999  1 12 13 14.001\n"
      "2 10 16 22  2 13 14 15.001  2 12 17 21.999  2 11 12 13\nEND DATA.\n"
      "MANOVA Y1 Y2 Y3 BY G(1,2) /WSFACTORS=T(3) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Mauchly sphericity test, W =  3.1119E-08\n")) << r.out;
}

// The variable-order list of a repeated-measures analysis names the transformed variables it
// says are in the variates column: T1 for the between-subjects analysis, T2 and T3 for the
// within-subjects effect, not the measured RT1 to RT3.
TEST(Listing, TransformedVariablesGoByTheirNewNames) {
  const Result r = run(
      "DATA LIST FREE / S RT1 RT2 RT3.\nBEGIN DATA\n"
      "1 512 488 471  1 498 480 466  1 530 502 490  2 509 470 438  2 495 461 430\n"
      "2 526 480 451\nEND DATA.\n"
      "MANOVA RT1 RT2 RT3 BY S(1,2) /WSFACTORS=T(3) /PRINT=TRANSFORM /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("   Variates     Covariates\n\n    T1\n")) << r.out;
  EXPECT_TRUE(r.has("\n    T2\n    T3\n")) << r.out;
  EXPECT_FALSE(r.has("\n    RT1\n")) << r.out;
}

}  // namespace
