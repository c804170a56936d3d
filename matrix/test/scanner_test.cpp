// The scanner's classification seen through what compiles: keywords against names, integers
// against reals, the end of the program text, and the equals sign after a subcommand.
#include <gtest/gtest.h>
#include "compile_fixture.h"

namespace {

using mtctest::compile;

struct Case {
  const char* program;
  std::vector<int> messages;
};

const Case kTokens[] = {
    {"COMPUTE ANDY = NOTE + XORA.\n", {}},            // longer words are names
    {"COMPUTE A = B AND C.\n", {}},
    {"COMPUTE OR = 1.\n", {14330}},                   // OR is always the operator
    {"PRINT A /SPACE=3.0.\n", {}},                    // a whole number within the int range
    {"PRINT A /SPACE=3.5.\n", {12302}},               // a real where an integer must stand
    {"PRINT A /SPACE=1E20.\n", {12302}},
    {"PRINT A /SPACE 2.\n", {}},
    {"PRINT A = B.\n", {14330}},                      // "=" after no subcommand reaches the parser
    {"ENDMATRIX.\nCOMPUTE X = .\n", {12546, 12302}},  // END and MATRIX written together
    {"COMPUTE A = 1.\nEND   MATRIX.\nCOMPUTE X = .\n", {}},   // the text after it is not read
    {"COMPUTE A = 1.\n+ END MATRIX.\nCOMPUTE X = .\n", {}},
    {"COMPUTE A = 1.\nFINISH.\nCOMPUTE X = .\n", {}},
    {"COMPUTE A = 1.\nEND.\nCOMPUTE X = .\n", {}},    // END alone ends the program
    {"\n\n", {}},                                      // empty lines only
    {"COMPUTE A = 1.\nCOMPUTE B = 2.\nMATRIX.\n", {12553}},
    {"COMPUTE A = 1.\nEND DATA.\n", {12302}},
};

TEST(MatrixScanner, ClassifiesTokensAndFindsTheEndOfTheProgram) {
  for (const Case& c : kTokens) {
    const auto r = compile(c.program);
    EXPECT_EQ(r.messages, c.messages) << c.program << r.listing;
    EXPECT_EQ(r.leaked, 0) << c.program;
  }
}

TEST(MatrixScanner, TheSpaceValueIsCompiledAsAnInteger) {
  const auto r = compile("PRINT A /SPACE=3.0.\n");
  EXPECT_EQ(r.code, (std::vector<std::string>{"CON 3", "OP 102/1", "VAR 1", "OP 103/1"}));
}

TEST(MatrixScanner, AnEmptyProgramRunsNothing) {
  const auto r = compile("END MATRIX.\n");
  EXPECT_TRUE(r.code.empty());
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(r.has("Run MATRIX procedure:"));
}

TEST(MatrixScanner, PrintKeepsTheSourceTextOfItsOperand) {
  const auto r = compile("PRINT (A+B) /SPACE=2.\nPRINT (A AND B).\nPRINT X.\nPRINT X`.\n");
  ASSERT_EQ(r.texts.size(), 4u) << r.listing;
  EXPECT_EQ(r.texts[0].second, "(A+B)");     // without the subcommand
  EXPECT_EQ(r.texts[1].second, "(A AND B)");  // operator words keep a blank on each side
  EXPECT_EQ(r.texts[2].second, "X");          // one token is kept too
  EXPECT_EQ(r.texts[3].second, "X`");
  // Each text carries the line of its PRINT (the program starts on line 2).
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.texts[k].first, k + 2);
}

TEST(MatrixScanner, ALongOperandIsClippedAtEightyCharacters) {
  std::string sum = "(A1";
  for (int i = 2; i <= 40; ++i) sum += "+A" + std::to_string(i);
  const auto r = compile("PRINT " + sum + ").\n");
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].second, sum.substr(0, 80));
}

}  // namespace
