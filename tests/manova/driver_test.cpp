// The MANOVA run driver through kora: the end-of-run memory note, the check-only road, the
// design-dependent memory probe, groups and designs, and the clean-up on every road.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

// Twelve cases, weights summing to 17; A = 2 with B = 2 is an empty cell; Y1 = -9 once.
const char* kData =
    "DATA LIST FREE / A B W Y1 Y2 X.\n"
    "BEGIN DATA\n"
    "1 1 1 3.1 4.0 1.2\n1 1 2 2.9 4.4 1.0\n1 2 1 4.0 5.1 1.9\n1 2 1 4.4 5.0 2.2\n"
    "1 2 3 3.8 4.7 1.7\n2 1 1 5.2 6.1 2.5\n2 1 2 4.9 6.6 2.0\n3 1 1 6.8 8.0 3.3\n"
    "3 1 1 7.2 8.3 3.9\n3 1 2 -9 7.7 3.0\n3 2 1 7.9 9.1 4.2\n3 2 1 8.3 9.0 4.4\n"
    "END DATA.\n";

const std::regex kMemoryNote("^[0-9]+ bytes of memory are needed for MANOVA execution\\.$");

int memory_notes(const Result& r) {
  int n = 0;
  for (const std::string& l : r.lines) n += std::regex_match(l, kMemoryNote) ? 1 : 0;
  return n;
}

// Nothing the run obtained from the work area is left behind (the host reports message 10).
void expect_clean(const Result& r) {
  EXPECT_FALSE(r.has(" 10: ")) << r.out;
  EXPECT_FALSE(r.has("**ERROR**")) << r.out;
}

TEST(Driver, EveryRoadEndsWithTheMemoryNote) {
  struct Case { const char* commands; const char* accepted; };
  const Case cases[] = {
      {"MANOVA Y1 BY A(1,3) /DESIGN.", "12 cases accepted."},
      {"MANOVA Y1 Y2 BY A(1,3) B(1,2) /DESIGN=A B.", "12 cases accepted."},
      {"MANOVA Y1 Y2 BY A(1,3) B(1,2) WITH X /DESIGN.", "12 cases accepted."},
      {"WEIGHT BY W.\nMANOVA Y1 Y2 BY A(1,3) B(1,2) /DESIGN.", "17 cases accepted."},
      {"MISSING VALUES Y1 (-9).\nMANOVA Y1 Y2 BY A(1,3) B(1,2) /DESIGN.", "11 cases accepted."},
      {"MANOVA Y1 Y2 X /WSFACTORS=T(3) /DESIGN.", "12 cases accepted."},
      {"MANOVA Y1 Y2 X BY A(1,3) /WSFACTORS=T(3) /WSDESIGN=T /DESIGN=A.", "12 cases accepted."},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string(kData) + c.commands + "\n");
    EXPECT_EQ(r.status, 0) << c.commands << "\n" << r.out;
    EXPECT_TRUE(r.has("A n a l y s i s   o f   V a r i a n c e")) << r.out;
    EXPECT_TRUE(r.has(c.accepted)) << r.out;
    EXPECT_EQ(memory_notes(r), 1) << r.out;
    for (int number : koratest::numbers(r.out)) EXPECT_EQ(number, 12126) << r.out;  // notes only
    expect_clean(r);
  }
}

TEST(Driver, CheckOnlyReportsThePlanAndStops) {
  const Result r = run(std::string(kData) + "MANOVA Y1 Y2 BY A(1,3) B(1,2) /DESIGN.\n", "--check");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("MANOVA problem requires ")) << r.out;
  EXPECT_TRUE(r.has(" bytes of memory for basic processing")) << r.out;
  EXPECT_EQ(memory_notes(r), 0) << r.out;
  EXPECT_FALSE(r.has("A n a l y s i s")) << r.out;   // no data pass, no report
  expect_clean(r);
}

// Four factors of five levels: the full factorial has 625 columns, so the probe after the data
// pass asks for 625 * 625 reals (3125000 bytes), about twice what the plan itself needs.
const char* kWide =
    "DATA LIST FREE / A B C D Y.\nBEGIN DATA\n"
    "1 1 1 1 1.5\n2 2 2 2 2.5\n3 3 3 3 2.0\n4 4 4 4 3.0\n5 5 5 5 4.0\nEND DATA.\n"
    "MANOVA Y BY A(1,5) B(1,5) C(1,5) D(1,5) /DESIGN.\n";

int32_t note_bytes(const Result& r) {
  for (const std::string& l : r.lines)
    if (std::regex_match(l, kMemoryNote)) return std::stoi(l);
  return -1;
}

TEST(Driver, MemoryShortagesStopTheRunCleanly) {
  struct Case { const char* workspace; int message; const char* line; };
  const Case cases[] = {
      // The plan fits, the design probe of the group does not: the probe's bytes are given.
      {"2600K", 12196, ">Additional 3125000 bytes of memory are needed."},
      // The probe fits, but not every array of the group and the design.
      {"3600K", 12017, nullptr},
  };
  for (const Case& c : cases) {
    const Result r = run(kWide, std::string("--workspace ") + c.workspace);
    EXPECT_EQ(r.status, 1) << c.workspace << "\n" << r.out;
    EXPECT_EQ(r.count("Error " + std::to_string(c.message)), 1) << r.out;
    if (c.line) { EXPECT_TRUE(r.has(c.line)) << r.out; }
    EXPECT_EQ(memory_notes(r), 0) << r.out;
    expect_clean(r);
  }
}

TEST(Driver, MemoryNoteIsWhatTheRunNeeds) {
  const Result full = run(kWide);
  ASSERT_EQ(full.status, 0) << full.out;
  const int32_t bytes = note_bytes(full);
  ASSERT_GT(bytes, 3125000);
  // With room for the host's own blocks the run goes through and needs the same again;
  // with less than the note says, some array cannot be had.
  const Result enough = run(kWide, "--workspace " + std::to_string(bytes + 65536));
  EXPECT_EQ(enough.status, 0) << enough.out;
  EXPECT_EQ(note_bytes(enough), bytes);
  const Result less = run(kWide, "--workspace " + std::to_string(bytes - 8192));
  EXPECT_EQ(less.status, 1) << less.out;
  EXPECT_EQ(less.count("Error 12017"), 1) << less.out;
  expect_clean(less);
}

TEST(Driver, ActiveFileWithoutCasesEndsWithoutAnalysis) {
  const Result r = run("DATA LIST FREE / A Y.\nBEGIN DATA\nEND DATA.\n"
                       "MANOVA Y BY A(1,2) /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(memory_notes(r), 1) << r.out;
  EXPECT_FALSE(r.has("-- Design")) << r.out;
  expect_clean(r);
}

TEST(Driver, EveryGroupRunsEveryDesign) {
  std::string data = "DATA LIST FREE / G A Y.\nBEGIN DATA\n";
  for (int g = 1; g <= 3; ++g)
    for (int a = 1; a <= 2; ++a)
      for (int k = 0; k < 3; ++k)
        data += std::to_string(g) + " " + std::to_string(a) + " " +
                std::to_string(g + a + 0.25 * k * (a + 1)) + "\n";
  data += "END DATA.\nSPLIT FILE BY G.\n";
  const Result r = run(data + "MANOVA Y BY A(1,2) /DESIGN=A /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Split file: G = "), 3) << r.out;
  EXPECT_EQ(r.count("6 cases accepted."), 3) << r.out;        // one cell report per group
  EXPECT_EQ(r.count("2 designs will be processed."), 3) << r.out;
  EXPECT_EQ(memory_notes(r), 1) << r.out;
  expect_clean(r);
}

// The cell scratch file is written only for requests that read the cases back; each of them,
// alone and in every split-file group, finds the cases there, and a run without one needs none.
TEST(Driver, RequestsThatReadTheCasesBackFindThem) {
  struct Case {
    const char* what;
    const char* manova;
  };
  const Case cases[] = {
      {"a continuous item in the design", "MANOVA Y X BY A(1,2) /ANALYSIS=Y /DESIGN=X A.\n"},
      {"normal plots", "MANOVA Y BY A(1,2) /PLOT=NORMAL /DESIGN.\n"},
      {"box plots", "MANOVA Y BY A(1,2) /PLOT=BOXPLOTS /DESIGN.\n"},
      {"a plot the driver reads the cases for", "MANOVA Y BY A(1,2) /PLOT=CHI /DESIGN.\n"},
      {"casewise residuals", "MANOVA Y BY A(1,2) /RESIDUALS=CASEWISE /DESIGN.\n"},
      {"residual plots", "MANOVA Y BY A(1,2) /PLOT=RESIDUALS /DESIGN.\n"},
      {"no request that reads them", "MANOVA Y BY A(1,2) /PLOT=CELLPLOTS /DESIGN.\n"},
  };
  std::string data = "DATA LIST FREE / G A X Y.\nBEGIN DATA\n";
  for (int g = 1; g <= 2; ++g)
    for (int a = 1; a <= 2; ++a)
      for (int k = 0; k < 4; ++k)
        data += std::to_string(g) + " " + std::to_string(a) + " " + std::to_string(k) + " " +
                std::to_string(g + a + 0.5 * k + 0.125 * k * k) + "\n";
  data += "END DATA.\nSPLIT FILE BY G.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(data + c.manova);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(r.has("Error 200")) << r.out;
    EXPECT_EQ(r.count("8 cases accepted."), 2) << r.out;
    EXPECT_EQ(r.count("Tests of Significance for Y using"), 2) << r.out;   // one a group
    expect_clean(r);
  }
}

}  // namespace
