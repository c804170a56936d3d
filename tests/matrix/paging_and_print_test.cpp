// MATRIX programs run by kora: paging under a small work area, the loop limit, PRINT's
// default titles and DISPLAY.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

// Doubling X seven times makes it 1 x 1024; Y, Z and W are built from it, so that a small
// work area must page records out while the constructor pins its operands.
const char* kPaging = R"(MATRIX.
COMPUTE X={1,2,3,4,5,6,7,8}.
LOOP K=1 TO 7.
COMPUTE X={X,X}.
END LOOP.
COMPUTE Y={X;X}.
COMPUTE Z={Y;X}.
COMPUTE W={Z(3,:);Y(1,:)}.
COMPUTE X(1,1000)=99.
COMPUTE S={X(1,1000), X(1,999), Y(2,17), Z(3,1024), W(1,5), W(2,8)}.
PRINT S.
DISPLAY STATUS.
END MATRIX.
)";

std::string line_after(const koratest::Result& r, const std::string& title) {
  for (size_t i = 0; i + 1 < r.lines.size(); ++i)
    if (r.lines[i] == title) return r.lines[i + 1];
  return std::string();
}

// The loop adds 1, 2 and 3 to A(1,1); CALL ERROR then stops the program with its code.
TEST(MatrixRun, ALoopUpdatesAnElementAndCallErrorStopsTheProgram) {
  const koratest::Result r = koratest::run(R"(MATRIX.
COMPUTE A={1,2;3,4}.
LOOP I=1 TO 3.
COMPUTE A(1,1)=A(1,1)+I.
END LOOP.
PRINT A.
CALL ERROR(7).
PRINT I.
END MATRIX.
)");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(line_after(r, "A"), "  7  2");
  EXPECT_TRUE(r.has(">Error encountered in source line #     7\n")) << r.out;   // CALL ERROR
  EXPECT_TRUE(r.has("Error 12358")) << r.out;
  EXPECT_TRUE(r.has("\nError code is    7\n")) << r.out;
  EXPECT_TRUE(r.has("--Error ends execution--")) << r.out;
  EXPECT_FALSE(r.has("\nI\n")) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
}

// "*" with a 1 x 1 operand on either side is the elementwise product, otherwise the matrix
// product.
TEST(MatrixRun, AProductWithAScalarIsElementwise) {
  const koratest::Result r = koratest::run(R"(MATRIX.
COMPUTE M={1,2,3,4;5,6,7,8;9,10,11,12}.
COMPUTE P=2*M.
COMPUTE Q=M*{10}.
COMPUTE R=M*{1;1;1;1}.
PRINT {P(3,4),Q(2,1),R(1),R(3)}.
END MATRIX.
)");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(line_after(r, "{P(3,4),Q(2,1),R(1),R(3)}"), "  24  50  10  42");
}

TEST(MatrixRun, ASmallWorkAreaPagesAndGivesTheSameResults) {
  const koratest::Result large = koratest::run(kPaging);
  const koratest::Result small = koratest::run(std::string("SET WORKSPACE=88.\n") + kPaging);
  ASSERT_EQ(large.status, 0) << large.out;
  ASSERT_EQ(small.status, 0) << small.out;
  // X(1,999) is 7 and X(1,1000) was set to 99; row 2 of Y is X; Z's third row is X.
  EXPECT_EQ(line_after(large, "S"), "  99   7   1   8   5   8");
  EXPECT_EQ(line_after(small, "S"), line_after(large, "S"));
  EXPECT_TRUE(large.has("Secondary storage        0")) << large.out;
  EXPECT_FALSE(small.has("Secondary storage        0")) << small.out;
}

TEST(MatrixRun, TooSmallAWorkAreaIsReportedNotMisread) {
  const koratest::Result r = koratest::run(std::string("SET WORKSPACE=66.\n") + kPaging);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has("Number of locations requested = ")) << r.out;
  EXPECT_TRUE(r.has("Error 12477")) << r.out;
  EXPECT_FALSE(r.has("\nS\n")) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
}

TEST(MatrixRun, TheLoopLimitStopsALoopThatRepeatsTooOften) {
  const koratest::Result r = koratest::run(R"(SET MXLOOPS=2.
MATRIX.
LOOP I=1 TO 2.
END LOOP.
PRINT I.
LOOP J=1 TO 3.
END LOOP.
PRINT J.
END MATRIX.
)");
  EXPECT_EQ(line_after(r, "I"), "  3");
  EXPECT_TRUE(r.has(">Error encountered in source line #     7\n")) << r.out;
  EXPECT_TRUE(r.has("Error 12525")) << r.out;
  EXPECT_TRUE(r.has("Current value of MXLOOP is 2\n")) << r.out;
  EXPECT_TRUE(r.has("Name of the loop control variable is  J")) << r.out;
  EXPECT_FALSE(r.has("\nJ\n")) << r.out;
}

TEST(MatrixRun, PrintTitlesTheMatrixWithItsNameOrItsExpression) {
  const koratest::Result r = koratest::run(R"(MATRIX.
COMPUTE B={1,2;3,4}.
PRINT B.
PRINT {5,6}.
PRINT (B(2,:)).
PRINT B /TITLE="Bee".
END MATRIX.
)");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(line_after(r, "B"), "  1  2");
  EXPECT_EQ(line_after(r, "{5,6}"), "  5  6");
  EXPECT_EQ(line_after(r, "B(2,:)"), "  3  4");
  EXPECT_EQ(line_after(r, "Bee"), "  1  2");
}

TEST(MatrixRun, DisplayListsTheDefinedMatrices) {
  const koratest::Result r = koratest::run(R"(MATRIX.
COMPUTE A={1,2,3;4,5,6}.
COMPUTE C={A;A}.
RELEASE A.
DISPLAY DICTIONARY.
END MATRIX.
)");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("Variables ---   Name             #Rows   #Columns\n")) << r.out;
  EXPECT_TRUE(r.has("\n                C                    4          3\n")) << r.out;
  EXPECT_FALSE(r.has("\n                A      ")) << r.out;
}

}  // namespace

namespace {

// One statement at a time: a LOOP or DO IF runs when it is closed, and an error ends only
// its own statement.
TEST(MatrixRun, StatementModeRunsClosedStructuresAndGoesOnAfterAnError) {
  const koratest::Result r = koratest::run(R"(MATRIX.
COMPUTE A={1,2;3,4}.
LOOP I=1 TO 3.
COMPUTE A(1,1)=A(1,1)+I.
END LOOP.
COMPUTE B=A(3,1).
DO IF A(1,1) > 5.
COMPUTE C={1}.
ELSE.
COMPUTE C={2}.
END IF.
PRINT {A(1,1),I,C}.
DISPLAY STATUS.
END MATRIX.
)",
                                           "--statements");
  EXPECT_EQ(line_after(r, "{A(1,1),I,C}"), "  7  4  1") << r.out;
  EXPECT_TRUE(r.has(">Error encountered in source line #     6\n")) << r.out;
  EXPECT_TRUE(r.has("Error 12354")) << r.out;
  EXPECT_FALSE(r.has("--Error ends execution--")) << r.out;
  EXPECT_TRUE(r.has("\nSymbol table ")) << r.out;
  EXPECT_TRUE(r.has("\nSemantic stack ")) << r.out;
}

}  // namespace

namespace {

// A split file whose groups are not run one at a time: the listing says, once, that the
// program sees the cases of every group, in both modes; without a split file it says nothing.
// A split file runs the program once per group; a statement runs once, so its GET of the
// split active file is refused; without SPLIT FILE one run sees every case.
TEST(MatrixRun, ASplitFileRunsTheProgramPerGroupButNotAStatement) {
  const std::string data =
      "DATA LIST FREE / G X.\nBEGIN DATA\n1 10\n1 11\n2 20\nEND DATA.\n";
  const std::string program =
      "MATRIX.\nGET A /VARIABLES=X /MISSING=OMIT.\nCOMPUTE S=CSUM(A).\nPRINT S.\nEND MATRIX.\n";
  struct Case {
    const char* name;
    bool split;
    const char* options;
    std::vector<std::string> sums;   // the line under each S, in order
    bool refused;
  };
  for (const Case& c : {Case{"split", true, "", {"  21", "  20"}, false},
                        Case{"split, statements", true, "--statements", {}, true},
                        Case{"no split", false, "", {"  41"}, false}}) {
    const koratest::Result r =
        koratest::run(data + (c.split ? "SPLIT FILE BY G.\n" : "") + program, c.options);
    std::vector<std::string> sums;
    for (size_t k = 0; k + 1 < r.lines.size(); ++k)
      if (r.lines[k] == "S") sums.push_back(r.lines[k + 1]);
    EXPECT_EQ(sums, c.sums) << c.name << "\n" << r.out;
    EXPECT_EQ(r.has("Error 14324"), c.refused) << c.name << "\n" << r.out;
    EXPECT_EQ(r.status == 0, !c.refused) << c.name << "\n" << r.out;
    EXPECT_FALSE(r.has("runs once over the cases")) << c.name << "\n" << r.out;
  }
}

}  // namespace

namespace {

// Only parentheses that enclose the whole expression come off its title: the first "(" must
// be closed by the last ")".
TEST(MatrixRun, ATitleLosesOnlyParenthesesThatEncloseTheWholeExpression) {
  struct Case {
    const char* expression;
    const char* title;
    const char* row;
  };
  const Case cases[] = {
      {"(B+1)", "B+1", "  2  3"},
      {"({1,2}+1)(2)", "({1,2}+1)(2)", "  3"},
      {"(B)(2)", "(B)(2)", "  2"},
      {"((B)*2)", "(B)*2", "  2  4"},
  };
  for (const Case& c : cases) {
    const koratest::Result r = koratest::run(std::string("MATRIX.\nCOMPUTE B={1,2}.\nPRINT ") +
                                             c.expression + ".\nEND MATRIX.\n");
    EXPECT_EQ(r.status, 0) << c.expression << "\n" << r.out;
    EXPECT_EQ(line_after(r, c.title), c.row) << c.expression << "\n" << r.out;
  }
}

}  // namespace

namespace {

// Widths and decimals past any field do not wrap around: the widest field is 40 columns, and
// decimals that do not fit give stars.
TEST(MatrixRun, FormatNumbersBeyondAnyFieldAreHeldAtTheirLimits) {
  struct Case {
    const char* format;
    std::string row;
  };
  const std::string wide = std::string(39, ' ');
  const Case cases[] = {
      {"F99999999999", wide + "1" + wide + "2" + wide + "3"},
      {"F8.99999999999", " ******** ******** ********"},
  };
  for (const Case& c : cases) {
    const koratest::Result r = koratest::run(std::string("MATRIX.\nPRINT {1,2,3} /FORMAT=") +
                                             c.format + ".\nEND MATRIX.\n");
    EXPECT_EQ(r.status, 0) << c.format << "\n" << r.out;
    EXPECT_EQ(line_after(r, "{1,2,3}"), c.row) << c.format << "\n" << r.out;
    EXPECT_FALSE(r.has("runtime error")) << c.format << "\n" << r.out;
  }
}

}  // namespace
