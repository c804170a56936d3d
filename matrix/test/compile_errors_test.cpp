// Compile errors: each bad statement reports its numbered message, is skipped, and the
// compile goes on; the program fails once at the end. No table block is left behind.
#include <gtest/gtest.h>
#include "compile_fixture.h"

namespace {

using mtctest::compile;

struct Case {
  const char* program;
  std::vector<int> messages;
};

const Case kErrors[] = {
    {"PRINT A+B.\n", {12302}},                         // the operand of PRINT takes no sum
    {"COMPUTE X = .\n", {12302}},                      // an expression is missing
    {"COMPUTE X = A(1,2.\n", {12302}},                 // a subscript list still open
    {"FROB X.\n", {12546}},
    {"SET MXLOOPS=5.\n", {12478}},
    {"COMPUTE X = ''.\n", {12548}},                     // an empty token
    {"COMPUTE X = A | B.\n", {12321}},                // no symbol of the language
    {"COMPUTE X = A ! B.\n", {12321}},
    {"COMPUTE X = 1 AND.\n", {12302}},
    {"COMPUTE X = Y = = 2.\n", {14330}},
    {"ELSE.\n", {12312}},
    {"END IF.\n", {12312}},
    {"LOOP.\nEND IF.\nEND LOOP.\n", {12313}},
    {"DO IF A.\nELSE.\nELSE IF B.\nEND IF.\n", {12489}},
    {"END LOOP.\n", {12318}},
    {"DO IF A.\nEND LOOP.\nEND IF.\n", {12318}},
    {"BREAK.\n", {12319}},
    {"LOOP I = 1 TO 10.\nLOOP I = 1 TO 5.\nEND LOOP.\nEND LOOP.\n", {12316}},
    {"LOOP ABS = 1 TO 2.\nEND LOOP.\n", {12317}},
    {"DO I = 1 TO 3.\n", {12357}},
    {"LOOP I = 1 TO 3.\nCOMPUTE A = I.\n", {12479}},  // the program ends inside a LOOP
    {"DO IF A.\nCOMPUTE B = 1.\n", {12592}},
    {"COMPUTE ABS = 1.\n", {12305}},
    {"COMPUTE A = ABS.\n", {12442}},
    {"COMPUTE A = SVD.\n", {12311}},
    {"COMPUTE A = SVD(B).\n", {12311}},
    {"COMPUTE A = ABS(B, C).\n", {12314}},
    {"COMPUTE A = IDENT(1,2,3).\n", {12314}},
    {"CALL ABS(B).\n", {12315}},
    {"CALL EIGEN(A, B).\n", {12314}},
    {"COMPUTE A = B(1,2,3).\n", {12310}},
    {"COMPUTE A(1,2,3) = 0.\n", {12304}},
    {"COMPUTE A = 1e999.\n", {12378}},                 // beyond the real range
    {"COMPUTE A = {1, 1.8E308}.\n", {12378}},
    {"COMPUTE A(1)) = 2.\n", {12308}},
    {"COMPUTE ABCDEFGHIJ = 2.\n", {12309}},
    {"RELEASE A, 3, B.\n", {12320}},
    {"GET X /FILE=INLINE.\n", {14329}},
    {"GET X /MISSING=MAYBE.\n", {12460}},
    {"GET X /SYSMIS=ACCEPT.\n", {12461}},
    {"MGET /TYPE=BOGUS.\n", {14302}},
    {"MSAVE M /OUTFILE=*.\n", {14301}},
    {"ENDX.\n", {12546}},
};

TEST(MatrixCompileErrors, EachBadStatementReportsItsMessage) {
  for (const Case& c : kErrors) {
    const auto r = compile(c.program);
    EXPECT_EQ(r.messages, c.messages) << c.program << r.listing;
    EXPECT_EQ(r.leaked, 0) << c.program;
  }
}

TEST(MatrixCompileErrors, TextConstantsOfSubcommands) {
  const auto r = compile("PRINT A /FORMAT='F8' /FORMAT='F9'.\n");
  EXPECT_EQ(r.messages, (std::vector<int>{12375})) << r.listing;
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(r.has("Subcommand - 'FORMAT  ' is duplicated, new value overrides previous"));
}

TEST(MatrixCompileErrors, WarningsLeaveTheCompileClean) {
  for (const char* program : {"COMPUTE A(1)) = 2.\n",
                              "COMPUTE ABCDEFGHIJ = 2.\n", "RELEASE A, 3, B.\n"}) {
    const auto r = compile(program);
    EXPECT_FALSE(r.failed) << program << r.listing;
  }
}

TEST(MatrixCompileErrors, SyntaxMessagesNameTheExpectedToken) {
  const auto open = compile("COMPUTE X = A(1,2.\n");
  EXPECT_TRUE(open.has(" Token )            expected.")) << open.listing;
  EXPECT_TRUE(open.has("Error in RIGHT HAND SIDE  of COMPUTE  command.")) << open.listing;
  // The error was met at the end of the statement: nothing is left to skip.
  EXPECT_FALSE(open.has("The MATRIX statement skipped.")) << open.listing;
  // Two terminals would have done at the plus sign: no token is named.
  const auto sum = compile("PRINT A+B.\n");
  EXPECT_FALSE(sum.has("Token")) << sum.listing;
  const auto keyword = compile("FROB X.\n");
  EXPECT_TRUE(keyword.has("Misspelled or incorrect keyword?")) << keyword.listing;
}

TEST(MatrixCompileErrors, CompilingGoesOnAfterAFailedStatement) {
  const auto r = compile("PRINT A+B C.\nCOMPUTE X = ) 1.\nCOMPUTE Y = 2.\n");
  EXPECT_EQ(r.messages, (std::vector<int>{12302, 12302}));
  int skipped = 0;
  for (size_t at = r.listing.find("The MATRIX statement skipped."); at != std::string::npos;
       at = r.listing.find("The MATRIX statement skipped.", at + 1))
    ++skipped;
  EXPECT_EQ(skipped, 2) << r.listing;
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(r.has("Run MATRIX procedure:"));
  // A semantic error skips its statement too; the next statement reports its own error.
  const auto two = compile("COMPUTE ABS = 1.\nBREAK.\nCOMPUTE Y = 2.\n");
  EXPECT_EQ(two.messages, (std::vector<int>{12305, 12319}));
  EXPECT_TRUE(two.failed);
}

TEST(MatrixCompileErrors, AFailedStatementKeepsTheStructuresOpenBeforeIt) {
  // The LOOP stays open across the bad statement inside it: END LOOP closes it cleanly.
  const auto r = compile("LOOP I = 1 TO 3.\nCOMPUTE X = .\nEND LOOP.\n");
  EXPECT_EQ(r.messages, (std::vector<int>{12302}));
  // A LOOP statement that fails after opening is forgotten, and with it its END LOOP.
  const auto bad = compile("DO IF A.\nLOOP I = 1 TO .\nEND IF.\n");
  EXPECT_EQ(bad.messages, (std::vector<int>{12302}));
}

TEST(MatrixCompileErrors, DeepNestingStopsAtTheParseStack) {
  std::string deep = "COMPUTE X = ";
  for (int i = 0; i < 60; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 60; ++i) deep += ")";
  const auto r = compile(deep + ".\n");
  EXPECT_EQ(r.messages, (std::vector<int>{12540})) << r.listing;
  EXPECT_EQ(r.leaked, 0);
}

}  // namespace

namespace {

TEST(MatrixCompileErrors, ARefusedDoLeavesTheEnclosingLoopAlone) {
  const auto r = mtctest::compile("LOOP.\nDO J = 1 TO 2.\nEND LOOP.\n");
  EXPECT_EQ(r.messages, std::vector<int>{12357}) << r.listing;
  // The LOOP has no index: its end emits no loop exit, whatever the refused DO named.
  for (const std::string& line : r.code) EXPECT_NE(line, "LOOPEXIT") << r.listing;
  EXPECT_EQ(r.leaked, 0);
}

}  // namespace
