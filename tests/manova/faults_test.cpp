// Faults found by trying MANOVA as a new user would and by feeding it bad data, each through
// kora: the messages a refused command gives, output that is read but not produced, and data
// that once wrote outside the work area, looped, or printed impossible values.
#include <gtest/gtest.h>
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

TEST(NotProduced, RequestsForOutputNotBuiltYetAreNamed) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y1 Y2 WITH X /PMEANS /RESIDUALS /PLOT=NORMAL /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("Warning 12178: PMEANS")) << r.out;
  EXPECT_TRUE(r.has("Warning 12180: RESIDUALS")) << r.out;
  EXPECT_TRUE(r.has("Warning 12199: PLOT")) << r.out;
  EXPECT_TRUE(r.has("not produced")) << r.out;
}

}  // namespace
