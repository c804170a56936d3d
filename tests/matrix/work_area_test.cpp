// GET, MGET and MSAVE keep their cases and records within the work area: under a small
// SET WORKSPACE each meets its own shortage message and the run ends cleanly; with room
// enough the same statements run.
#include <gtest/gtest.h>
#include "kora_run.h"

namespace {

using koratest::numbers;
using koratest::run;

// A file of 6,000 cases and one of five records of 2,002 values (a factor group each),
// written with the default work area.
constexpr const char* kFiles =
    "MATRIX.\n"
    "COMPUTE D = MAKE(6000, 2, 1).\n"
    "SAVE D /OUTFILE='cases.sav'.\n"
    "COMPUTE M = MAKE(5, 2000, 1).\n"
    "COMPUTE F = {1; 2; 3; 4; 5}.\n"
    "MSAVE M /TYPE=MEAN /FACTOR=F /OUTFILE='means.sav'.\n"
    "END MATRIX.\n";

TEST(MatrixWorkArea, ShortagesGiveEachStatementsOwnMessage) {
  struct Case {
    const char* statements;
    int message;   // under 64 kilobytes
    const char* shown;   // with room enough
  };
  const Case kCases[] = {
      {"GET A /FILE='cases.sav'.\nPRINT NROW(A) /TITLE='rows'.\n", 12532, "6000"},
      {"MGET /FILE='means.sav'.\nPRINT NCOL(MNF5) /TITLE='rows'.\n", 14314, "2000"},
      // One record of 3,002 values.
      {"COMPUTE B = MAKE(1, 3000, 1).\nMSAVE B /TYPE=MEAN /OUTFILE='wide.sav'.\n"
       "PRINT NCOL(B) /TITLE='rows'.\n",
       14303, "3000"},
  };
  for (const Case& c : kCases) {
    const std::string program = std::string("MATRIX.\n") + c.statements + "END MATRIX.\n";
    const auto small = run(std::string(kFiles) + "SET WORKSPACE=64.\n" + program);
    EXPECT_EQ(small.status, 1) << c.statements << small.out;
    EXPECT_EQ(numbers(small.out), std::vector<int>{c.message}) << c.statements << small.out;
    EXPECT_FALSE(small.has("rows")) << c.statements << small.out;
    EXPECT_TRUE(small.has("------ END MATRIX -----")) << c.statements << small.out;
    const auto ample = run(std::string(kFiles) + "SET WORKSPACE=4096.\n" + program);
    EXPECT_EQ(ample.status, 0) << c.statements << ample.out;
    EXPECT_TRUE(ample.has(std::string("  ") + c.shown)) << c.statements << ample.out;
  }
}

}  // namespace
