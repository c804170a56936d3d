// MATRIX programs through kora: the host hands the lines after MATRIX to the procedure up
// to END MATRIX (or FINISH, or the end of the file); bad statements are reported and skipped;
// the closing line is printed on every path and the commands after END MATRIX run.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "kora_run.h"

namespace {

using koratest::numbers;
using koratest::run;

constexpr const char* kData =
    "DATA LIST FREE / X.\nBEGIN DATA\n7 8\nEND DATA.\n";

TEST(MatrixProgram, ASyntaxErrorIsReportedAndItsStatementSkipped) {
  const auto r = run(
      "MATRIX.\n"
      "COMPUTE A = {1,2;3,4}.\n"
      "PRINT A+B C.\n"
      "COMPUTE X = A(1,2.\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(numbers(r.out), (std::vector<int>{12302, 12302})) << r.out;
  EXPECT_TRUE(r.has("The MATRIX statement skipped.")) << r.out;
  EXPECT_TRUE(r.has(" Token )            expected.")) << r.out;
  EXPECT_TRUE(r.has("Error in RIGHT HAND SIDE  of COMPUTE  command.")) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
  EXPECT_FALSE(r.has("Run MATRIX procedure:")) << r.out;   // a failed compile never runs
}

TEST(MatrixProgram, CommandsAfterEndMatrixRun) {
  const auto r = run(std::string("MATRIX.\nCOMPUTE A = 1.\nEND MATRIX.\n") + kData + "LIST.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("Run MATRIX procedure:")) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
  EXPECT_LT(r.out.find("END MATRIX"), r.out.find("7.00")) << r.out;   // LIST's values
}

TEST(MatrixProgram, FinishEndsTheProgramAndTheRun) {
  const auto r = run(std::string("MATRIX.\nCOMPUTE A = 1.\nFINISH.\n") + kData + "LIST.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
  EXPECT_FALSE(r.has("7.00")) << r.out;
}

TEST(MatrixProgram, TheEndOfTheFileEndsTheProgram) {
  const auto r = run("MATRIX.\nCOMPUTE A = {1,2}.\nPRINT A.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
}

TEST(MatrixProgram, ProgramsThatNeverCloseTheirStructuresAreRefused) {
  struct Case {
    const char* program;
    std::vector<int> messages;
  };
  const Case kCases[] = {
      {"MATRIX.\nLOOP I = 1 TO 3.\nPRINT I.\nEND MATRIX.\n", {12479}},
      {"MATRIX.\nDO IF 1.\nPRINT 1.\nEND MATRIX.\n", {12592}},
      {"MATRIX.\nBREAK.\nEND MATRIX.\n", {12319}},
      // END IF inside the LOOP is refused, and the LOOP is still open at the end.
      {"MATRIX.\nDO IF 1.\nLOOP.\nEND IF.\nEND MATRIX.\n", {12313, 12479}},
  };
  for (const Case& c : kCases) {
    const auto r = run(c.program);
    EXPECT_EQ(r.status, 1) << c.program << r.out;
    EXPECT_EQ(numbers(r.out), c.messages) << c.program << r.out;
    EXPECT_FALSE(r.has("Run MATRIX procedure:")) << c.program << r.out;
    EXPECT_TRUE(r.has("------ END MATRIX -----")) << c.program << r.out;
  }
}

TEST(MatrixProgram, ACheckCompilesWithoutRunning) {
  const auto clean = run("MATRIX.\nPRINT {1,2}.\nEND MATRIX.\n", "--check");
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_FALSE(clean.has("  1  2")) << clean.out;
  EXPECT_TRUE(clean.has("------ END MATRIX -----")) << clean.out;
  // A checked program with an error is no clean check.
  const auto bad = run("MATRIX.\nPRINT A+B C.\nEND MATRIX.\n", "--check");
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_EQ(numbers(bad.out), std::vector<int>{12302}) << bad.out;
}

TEST(MatrixProgram, StatementModeRunsEachStatementInTurn) {
  const auto r = run(
      "MATRIX.\n"
      "COMPUTE A = {1,2;3,4}.\n"
      "PRINT A /TITLE='first'.\n"
      "COMPUTE X = .\n"
      "LOOP I = 1 TO 2.\n"
      "PRINT I /TITLE='index'.\n"
      "END LOOP.\n"
      "PRINT A /TITLE='last'.\n"
      "END MATRIX.\n",
      "--statements");
  EXPECT_EQ(numbers(r.out), std::vector<int>{12302}) << r.out;
  // The statements before and after the bad one run, the loop body once per pass.
  EXPECT_LT(r.out.find("first"), r.out.find("Error 12302")) << r.out;
  EXPECT_EQ(r.count("index"), 2) << r.out;
  EXPECT_LT(r.out.find("Error 12302"), r.out.find("last")) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
}

TEST(MatrixProgram, AStatementModeFailureInsideALoopLeavesTheLoopIntact) {
  const auto r = run(
      "MATRIX.\n"
      "LOOP I = 1 TO 3.\n"
      "COMPUTE X = .\n"
      "PRINT I /TITLE='pass'.\n"
      "END LOOP.\n"
      "END MATRIX.\n",
      "--statements");
  EXPECT_EQ(numbers(r.out), std::vector<int>{12302}) << r.out;
  EXPECT_EQ(r.count("pass"), 3) << r.out;
  // A statement refused by its semantics inside the loop: the loop and its BREAK still run.
  const auto semantic = run(
      "MATRIX.\nLOOP I = 1 TO 2.\nCOMPUTE ABS = 1.\nDO IF I = 2.\nBREAK.\nEND IF.\n"
      "PRINT I /TITLE='pass'.\nEND LOOP.\nPRINT {9} /TITLE='after'.\nEND MATRIX.\n",
      "--statements");
  EXPECT_EQ(numbers(semantic.out), std::vector<int>{12305}) << semantic.out;
  EXPECT_EQ(semantic.count("pass"), 1) << semantic.out;
  EXPECT_TRUE(semantic.has("after")) << semantic.out;
}

// A LOOP, END LOOP IF or ELSE IF whose expression fails to compile is dropped whole: the
// structures around it go on as if it were not there, nothing of it runs.
TEST(MatrixProgram, AStatementModeLoopOrConditionThatFailsToCompileIsDroppedWhole) {
  struct Case {
    const char* program;
    std::vector<int> messages;
    int passes;   // lines titled 'pass'
  };
  const Case kCases[] = {
      // The inner LOOP reuses the outer index: the outer loop runs its three passes, and the
      // second END LOOP has no LOOP left to close.
      {"LOOP I = 1 TO 3.\nLOOP I = 1 TO 2.\nPRINT I /TITLE='pass'.\nEND LOOP.\nEND LOOP.\n",
       {12316, 12318}, 3},
      // A bad end value: no loop opens, the body runs once on its own.
      {"LOOP I = 1 TO CMIN(1, 2).\nPRINT {1} /TITLE='pass'.\nEND LOOP.\n", {12314, 12318}, 1},
      // A bad END LOOP IF leaves the loop open: it never closes, so it never runs.
      {"COMPUTE X = 1.\nLOOP I = 1 TO 3.\nCOMPUTE X = X + 1.\nEND LOOP IF CMIN(1, 2).\n"
       "PRINT X /TITLE='pass'.\n",
       {12314, 12479}, 0},
      // A bad ELSE IF changes no branch: what follows it belongs to the first branch, which
      // runs; the ELSE is still the other branch.
      {"DO IF 1.\nPRINT {1} /TITLE='pass'.\nELSE IF CMIN(1, 2).\nPRINT {2} /TITLE='pass'.\n"
       "ELSE.\nPRINT {3} /TITLE='wrong'.\nEND IF.\n",
       {12314}, 2},
  };
  for (const Case& c : kCases) {
    const std::string program = std::string("MATRIX.\n") + c.program + "END MATRIX.\n";
    const auto r = run(program, "--statements");
    EXPECT_EQ(r.status, 1) << program << r.out;
    EXPECT_EQ(numbers(r.out), c.messages) << program << r.out;
    EXPECT_FALSE(r.has("**ERROR**")) << program << r.out;
    EXPECT_EQ(r.count("pass"), c.passes) << program << r.out;
    EXPECT_FALSE(r.has("wrong")) << program << r.out;
    EXPECT_TRUE(r.has("------ END MATRIX -----")) << program << r.out;
  }
  // A run-time error after a dropped LOOP names its own line, not the LOOP's.
  const auto r = run("MATRIX.\nLOOP I = 1 TO CMIN(1, 2).\nPRINT UNDEF.\nEND MATRIX.\n",
                     "--statements");
  EXPECT_TRUE(r.has(">Error encountered in source line #     3")) << r.out;
}

// Structures nested deeper than a small work area holds: the first shortage ends the
// compile with its one message, in either mode, and nothing is run.
TEST(MatrixProgram, TheFirstTableShortageEndsTheCompile) {
  std::string loops = "SET WORKSPACE=64.\nMATRIX.\n", blocks = loops;
  for (int k = 0; k < 200; ++k) loops += "LOOP I" + std::to_string(k) + " = 1 TO 1.\n";
  for (int k = 0; k < 300; ++k) blocks += "DO IF 1.\n";
  loops += "PRINT {1} /TITLE='body'.\n";
  blocks += "PRINT {1} /TITLE='body'.\n";
  for (int k = 0; k < 200; ++k) loops += "END LOOP.\n";
  for (int k = 0; k < 300; ++k) blocks += "END IF.\n";
  const std::string kPrograms[] = {loops + "END MATRIX.\n", blocks + "END MATRIX.\n"};
  for (const std::string& program : kPrograms)
    for (const char* mode : {"", "--statements"}) {
      const auto r = run(program, mode);
      EXPECT_EQ(r.status, 1) << mode << r.out;
      EXPECT_EQ(numbers(r.out), std::vector<int>{12569}) << mode << r.out;
      EXPECT_FALSE(r.has("**ERROR**")) << mode << r.out;
      EXPECT_TRUE(r.has("Rest of MATRIX input skipped.")) << mode << r.out;
      EXPECT_FALSE(r.has("body")) << mode << r.out;
      EXPECT_TRUE(r.has("------ END MATRIX -----")) << mode << r.out;
    }
}

// An indented MATRIX command starts its program like any other; kora runs under a time
// limit, since a program that never starts would wait for ever.
TEST(MatrixProgram, AnIndentedMatrixCommandStartsItsProgram) {
  char dir[] = "/tmp/kora_indent_XXXXXX";
  ASSERT_TRUE(::mkdtemp(dir));
  const std::string path = std::string(dir) + "/run.cmd", listing = std::string(dir) + "/run.lst";
  std::ofstream(path) << " MATRIX.\nCOMPUTE A = {1, 2}.\nPRINT A /TITLE='shown'.\nEND MATRIX.\n";
  const std::string line = std::string("timeout 20 ") + KORA_BIN + " " + path + " > " + listing +
                           " 2>&1 < /dev/null";
  const int status = std::system(line.c_str());
  std::ifstream in(listing);
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_TRUE(out.find("shown") != std::string::npos) << out;
  EXPECT_TRUE(out.find("  1  2") != std::string::npos) << out;
}

TEST(MatrixProgram, StatementModeEndsAtFinish) {
  const auto r = run(std::string("MATRIX.\nPRINT {5}.\nFINISH.\n") + kData + "LIST.\n",
                     "--statements");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("------ END MATRIX -----")) << r.out;
  EXPECT_FALSE(r.has("7.00")) << r.out;
}

}  // namespace

namespace {

TEST(MatrixProgram, RunTimeErrorsNameTheirSourceLineInBothModes) {
  const std::string program =
      "MATRIX.\n"                 // line 1
      "COMPUTE A = {1,2}.\n"      // line 2
      "\n"
      "CALL ERROR(4).\n"          // line 4
      "END MATRIX.\n";
  for (const char* options : {"", "--statements"}) {
    const auto r = koratest::run(program, options);
    EXPECT_TRUE(r.has(">Error encountered in source line #     4")) << options << r.out;
    EXPECT_TRUE(r.has("Error code is    4")) << options << r.out;
  }
  const auto first = koratest::run("MATRIX.\nCALL ERROR(3).\nEND MATRIX.\n", "--statements");
  EXPECT_TRUE(first.has(">Error encountered in source line #     2")) << first.out;
  // A LOOP compiles to no instruction of its own: the line after it keeps its number.
  for (const char* options : {"", "--statements"}) {
    const auto loop = koratest::run(
        "MATRIX.\nLOOP.\n\nCALL ERROR(3).\nEND LOOP.\nEND MATRIX.\n", options);
    EXPECT_TRUE(loop.has(">Error encountered in source line #     4")) << options << loop.out;
  }
}

TEST(MatrixProgram, PrintTakesItsOwnTextAsTheDefaultTitle) {
  const std::string program =
      "MATRIX.\nCOMPUTE A = {1,2}.\nCOMPUTE B = A.\nPRINT A.\n\nPRINT (B).\n* a comment.\nPRINT {3,4}.\nEND MATRIX.\n";
  for (const char* options : {"", "--statements"}) {
    const auto r = koratest::run(program, options);
    // Each PRINT's title stands right before its values.
    const size_t a = r.out.find("\nA\n"), sum = r.out.find("\nB\n"), t = r.out.find("\n{3,4}\n");
    EXPECT_NE(a, std::string::npos) << options << r.out;
    EXPECT_NE(sum, std::string::npos) << options << r.out;
    EXPECT_NE(t, std::string::npos) << options << r.out;
    EXPECT_LT(a, sum) << options << r.out;
    EXPECT_LT(sum, t) << options << r.out;
  }
}

}  // namespace

namespace {

TEST(MatrixProgram, TextAfterTheMatrixCommandIsIgnored) {
  const std::string program = "MATRIX EXTRA.\nPRINT {1} /TITLE='one'.\nEND MATRIX.\n";
  const auto normal = koratest::run(program);
  EXPECT_EQ(koratest::numbers(normal.out), std::vector<int>{12545}) << normal.out;
  EXPECT_EQ(normal.status, 0) << normal.out;   // a note
  EXPECT_TRUE(normal.has("one")) << normal.out;
  const auto statements = koratest::run(program, "--statements");
  EXPECT_EQ(koratest::numbers(statements.out), std::vector<int>{12568}) << statements.out;
  EXPECT_TRUE(statements.has("one")) << statements.out;
}

}  // namespace

// A sign before a string constant is applied at run time, as to any operand, instead of
// failing the compiler; a plus sign leaves the text as it was.
TEST(MatrixProgram, ASignBeforeAStringConstantIsNoInternalFailure) {
  const koratest::Result r = koratest::run(
      "MATRIX.\nCOMPUTE X=-'abc'.\nCOMPUTE Y=+'abc'.\nPRINT Y /FORMAT=A8.\nEND MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Error 12301")) << r.out;
  EXPECT_TRUE(r.has("\n abc\n")) << r.out;
}
