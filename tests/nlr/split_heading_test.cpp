// Each split group's report starts with its heading, apart from the lines before it.
#include <gtest/gtest.h>
#include <string>
#include "kora_run.h"

namespace {

// Runs one three-parameter growth curve through NLR and then CNLR, split by TREE. The searched
// texts hold two newlines in a row, so a heading without a blank line above it fails, both after
// the opening notes and after the first group's report.
TEST(NlrSplitHeading, StandsApartFromTheLinesBeforeIt) {
  const char* data =
      "DATA LIST FREE / TREE AGE CIRC.\nBEGIN DATA\n"
      "1 118 30\n1 484 58\n1 664 87\n1 1004 115\n1 1231 120\n1 1372 142\n1 1582 145\n"
      "2 118 33\n2 484 69\n2 664 111\n2 1004 156\n2 1231 172\n2 1372 203\n2 1582 203\n"
      "END DATA.\nSPLIT FILE BY TREE.\n"
      "MODEL PROGRAM A=150 B=700 C=350.\nCOMPUTE PRED = A / (1 + EXP(-(AGE - B) / C)).\n";
  for (const char* command : {"NLR CIRC.\n", "CNLR CIRC.\n"}) {
    const koratest::Result r = koratest::run(std::string(data) + command);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("numerically.\n\nSplit file: TREE = 1\n")) << command << r.out;
    EXPECT_TRUE(r.has("\n\nSplit file: TREE = 2\n")) << command << r.out;
  }
}

}  // namespace
