// Statements compile to the instruction lists their semantics fix: operands before the
// operator that consumes them, constants folded by the sign, jumps patched to their targets.
#include <gtest/gtest.h>
#include "compile_fixture.h"

namespace {

using mtctest::compile;
using Code = std::vector<std::string>;

struct Case {
  const char* program;
  Code code;
};

// Variables take OD numbers in the order their names first appear.
const Case kStatements[] = {
    {"COMPUTE A = B+2*C.\n",
     {"VAR 2", "CON 2", "VAR 3", "OP 7/2", "OP 10/2", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = -3.\n", {"CON -3", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = -2.5.\nCOMPUTE B = -(2).\n",
     {"CON -2.5", "VAR 1", "OP 1/0", "CON -2", "VAR 2", "OP 1/0"}},
    {"COMPUTE A = -X.\n", {"VAR 2", "OP 13/1", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = ABS(X).\n", {"VAR 2", "OP 27/1", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = X(2,3).\n", {"CON 2", "CON 3", "VAR 2", "SUB 2 fetch", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = X(:,2).\n", {"EMPTY", "CON 2", "VAR 2", "SUB 2 fetch", "VAR 1", "OP 1/0"}},
    // The subscripts are bound before the target, the value after it.
    {"COMPUTE X(I,J) = E.\n", {"VAR 4", "VAR 1", "VAR 2", "VAR 3", "SUB 2 store", "OP 1/0"}},
    {"COMPUTE A = {1,X;3,4}.\n",
     {"CON 1", "VAR 2", "ROW 1", "CON 3", "CON 4", "ROW 2", "CONS 6", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = {1,2;3}.\n",
     {"CON 1", "CON 2", "ROW 1", "CON 3", "ROW 2", "CONS 5", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = B`.\n", {"VAR 2", "OP 4/1", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = T(B).\n", {"VAR 2", "OP 4/1", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = 1:5:2.\n", {"CON 1", "CON 5", "CON 2", "OP 3/3", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = B &* C &/ D.\n",
     {"VAR 2", "VAR 3", "OP 8/2", "VAR 4", "OP 9/2", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = B ** 2 &** C.\n",
     {"VAR 2", "CON 2", "OP 5/2", "VAR 3", "OP 6/2", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = B LT C AND NOT D OR E XOR F.\n",
     {"VAR 2", "VAR 3", "OP 14/2", "VAR 4", "OP 20/1", "OP 21/2", "VAR 5", "OP 22/2",
      "VAR 6", "OP 25/2", "VAR 1", "OP 1/0"}},
    // Every spelling of "not equal" is one operator: ~= takes the word of <>.
    {"COMPUTE A = B ~= C.\n", {"VAR 2", "VAR 3", "OP 19/2", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = B <> C.\nCOMPUTE A = B ^= C.\nCOMPUTE A = B = C.\n",
     {"VAR 2", "VAR 3", "OP 19/2", "VAR 1", "OP 1/0", "VAR 2", "VAR 3", "OP 131/2", "VAR 1",
      "OP 1/0", "VAR 2", "VAR 3", "OP 18/2", "VAR 1", "OP 1/0"}},
    {"COMPUTE A = IDENT(3).\nCOMPUTE A = IDENT(3,4).\nCOMPUTE A = BLOCK(B,C,D).\n",
     {"CON 3", "OP 50/1", "VAR 1", "OP 1/0", "CON 3", "CON 4", "OP 50/2", "VAR 1", "OP 1/0",
      "VAR 2", "VAR 3", "VAR 4", "OP 32/3", "VAR 1", "OP 1/0"}},
    {"CALL ERROR(7).\n", {"HALT 7"}},
    {"CALL SETDIAG(A, V).\n", {"VAR 1", "VAR 2", "OP 72/2"}},
    {"RELEASE A, B.\n", {"VAR 1", "OP 81/1", "POP", "VAR 2", "OP 81/1", "POP"}},
    {"DISPLAY.\nDISPLAY DICTIONARY.\nDISPLAY STATUS/DICTIONARY.\n",
     {"OP 84/0", "OP 85/0", "OP 85/0", "OP 84/0", "OP 85/0"}},
    {"PRINT A.\nPRINT.\n", {"VAR 1", "OP 103/1", "OP 103/0"}},
    {"PRINT A /SPACE=NEWPAGE.\n", {"CON -1", "OP 102/1", "VAR 1", "OP 103/1"}},
    {"PRINT A /RNAMES=R /CNAMES=C.\n",
     {"VAR 2", "OP 100/1", "VAR 3", "OP 99/1", "VAR 1", "OP 103/1"}},
};

TEST(MatrixCodegen, StatementsCompileToTheirInstructionLists) {
  for (const Case& c : kStatements) {
    const auto r = compile(c.program);
    EXPECT_FALSE(r.failed) << c.program << r.listing;
    EXPECT_EQ(r.code, c.code) << c.program << r.listing;
    EXPECT_EQ(r.leaked, 0) << c.program;
  }
}

const Case kControl[] = {
    // DO IF P1 ... ELSE IF P2 ... ELSE ... END IF: false-jumps to the next branch, the ends of
    // the branches to the instruction after END IF.
    {"DO IF P.\nCOMPUTE A = 1.\nELSE IF Q.\nCOMPUTE A = 2.\nELSE.\nCOMPUTE A = 3.\nEND IF.\n",
     {"VAR 1", "JMPF 7", "CON 1", "VAR 2", "OP 1/0", "JMP 16", "VAR 3", "JMPF 13", "CON 2",
      "VAR 2", "OP 1/0", "JMP 16", "CON 3", "VAR 2", "OP 1/0"}},
    // Without ELSE the last false-jump lands after END IF too.
    {"DO IF P.\nCOMPUTE A = 1.\nEND IF.\n", {"VAR 1", "JMPF 6", "CON 1", "VAR 2", "OP 1/0"}},
    {"IF (P) COMPUTE A = 1.\n", {"VAR 1", "JMPF 6", "CON 1", "VAR 2", "OP 1/0"}},
    {"IF (P)) COMPUTE A = 1.\n", {"VAR 1", "JMPF 6", "CON 1", "VAR 2", "OP 1/0"}},
    // LOOP I = A TO B BY C (the index is bound after its first value): the values in the
    // order written, the loop test is the target of
    // END LOOP, the exit lands on the loop-exit instruction.
    {"LOOP I = A TO B BY C.\nCOMPUTE S = S + I.\nEND LOOP.\n",
     {"VAR 1", "VAR 3", "VAR 4", "VAR 2", "LOOPINI 0 0", "LOOPTST 13", "VAR 5", "VAR 2",
      "OP 10/2", "VAR 5", "OP 1/0", "JMP 6", "LOOPEXIT"}},
    {"LOOP I = 1 BY 2 TO 9.\nEND LOOP.\n",
     {"CON 1", "CON 2", "CON 9", "VAR 1", "LOOPINI 0 1", "LOOPTST 8", "JMP 6", "LOOPEXIT"}},
    {"LOOP I = 1 TO 9.\nEND LOOP.\n",
     {"CON 1", "CON 9", "VAR 1", "LOOPINI 1 0", "LOOPTST 7", "JMP 5", "LOOPEXIT"}},
    // No index: END LOOP jumps back to the body's first instruction; only BREAK or END LOOP
    // IF leave.
    {"LOOP.\nCOMPUTE A = 1.\nEND LOOP IF A > 0.\n",
     {"CON 1", "VAR 1", "OP 1/0", "VAR 1", "CON 0", "OP 16/2", "JMPF 1"}},
    {"LOOP IF P.\nBREAK.\nBREAK.\nEND LOOP.\n",
     {"VAR 1", "JMPF 6", "JMP 6", "JMP 6", "JMP 1"}},
    // BREAK inside a DO IF leaves the innermost LOOP.
    {"LOOP I = 1 TO 3.\nDO IF I = 2.\nBREAK.\nEND IF.\nEND LOOP.\n",
     {"CON 1", "CON 3", "VAR 1", "LOOPINI 1 0", "LOOPTST 12", "VAR 1", "CON 2", "OP 18/2",
      "JMPF 11", "JMP 12", "JMP 5", "LOOPEXIT"}},
};

TEST(MatrixCodegen, ControlStructuresCompileToPatchedJumps) {
  for (const Case& c : kControl) {
    const auto r = compile(c.program);
    EXPECT_FALSE(r.failed) << c.program << r.listing;
    EXPECT_EQ(r.code, c.code) << c.program << r.listing;
  }
}

TEST(MatrixCodegen, InstructionStackGrowsAndKeepsItsContents) {
  // 200 assignments of three instructions each: past the first 560 entries.
  std::string program;
  for (int i = 0; i < 200; ++i) program += "COMPUTE A = " + std::to_string(i + 1) + ".\n";
  const auto r = compile(program);
  ASSERT_EQ(r.code.size(), 600u);
  EXPECT_EQ(r.code[0], "CON 1");
  EXPECT_EQ(r.code[597], "CON 200");
  EXPECT_EQ(r.code[599], "OP 1/0");
  EXPECT_EQ(r.leaked, 0);
}

}  // namespace

namespace {

TEST(MatrixCodegen, ConstantsThatNoLongerFitAreBuiltAtRunTime) {
  // 3,300 constant 2 x 2 matrices need more than the scratch file's 12,800 locations.
  std::string program;
  for (int i = 0; i < 3300; ++i) program += "COMPUTE A = {1,2;3,4}.\n";
  const auto r = mtctest::compile(program);
  EXPECT_FALSE(r.failed) << r.listing.substr(0, 2000);
  EXPECT_TRUE(r.messages.empty());
  ASSERT_GE(r.code.size(), 9u);
  EXPECT_EQ(r.code.front(), "CMX 2x2");
  const std::vector<std::string> last(r.code.end() - 9, r.code.end());
  EXPECT_EQ(last, (std::vector<std::string>{"CON 1", "CON 2", "ROW 1", "CON 3", "CON 4", "ROW 2",
                                            "CONS 6", "VAR 1", "OP 1/0"}));
}

}  // namespace
