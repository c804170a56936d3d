// The host seen from a procedure: the stacked tokens, the line buffer at its edges, work-area
// blocks obtained and released, ERROR and the error flag, leaks, and calls left untidy.
#include "harness.h"

namespace cmdtest {
namespace {

constexpr const char* kData =
    "DATA LIST FREE / X Y.\n"
    "BEGIN DATA\n"
    "1 2 3 4\n"
    "END DATA\n";

class TestProc : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  }
  Workspace w;
};

TEST_F(TestProc, ReadsEveryTokenWithClassCodeAndIndex) {
  Result r = w.run(std::string(kData) + "TESTPROC VARIABLES=X /TOKENS /ERROR=33 /MEMORY=0.\n");
  ASSERT_TRUE(Clean(r));
  const int first = r.find("Token 2 ");
  ASSERT_GE(first, 0) << r.listing;
  const std::vector<std::string> expected = {
      "Token 2 class 2 code 0 text VARIABLES", "Token 3 class 5 code 3 text =",
      "Token 4 class 2 code 0 text X",         "Token 5 class 5 code 11 text /",
      "Token 6 class 2 code 0 text TOKENS",    "Token 7 class 5 code 11 text /",
      "Token 8 class 2 code 0 text ERROR",     "Token 9 class 5 code 3 text =",
      "Token 10 class 3 code 0 text 33",       "Token 11 class 5 code 11 text /",
      "Token 12 class 2 code 0 text MEMORY",   "Token 13 class 5 code 3 text =",
      "Token 14 class 3 code 0 text 0",        "Token 15 class 1 code 0",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.lines[first + i], expected[i]);
}

TEST_F(TestProc, LineBufferEdgeCases) {
  Result r = w.run(std::string(kData) + "TESTPROC /LINEBUF.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const int first = r.find("0123456789");
  ASSERT_GE(first, 0) << r.listing;
  std::string full;
  for (int i = 0; i < 13; ++i) full += "0123456789";
  full += "01";   // fourteen appends of ten characters: the last is cut to two
  EXPECT_EQ(r.lines[first], full);
  EXPECT_EQ(r.lines[first + 1], "full 132");   // a further append left it unchanged
  // -12 in its shortest form, in a field of 5, and in a field of 80 cut to 50 characters.
  EXPECT_EQ(r.lines[first + 2], "int |-12|  -12|" + std::string(47, ' ') + "-12|");
  // "*-" five times; counts 0 and -3 add nothing; a count past the room fills to capacity 20.
  EXPECT_EQ(r.lines[first + 3], "fill *-*-* =========");
  EXPECT_EQ(r.lines[first + 4], "num ABCDEF");   // 12 characters asked, 6 fit
  EXPECT_EQ(r.lines[first + 5], "real   3.142");
  EXPECT_EQ(r.lines[first + 6], "");              // an empty buffer shows an empty line
}

TEST_F(TestProc, MemoryIsObtainedFilledAndGivenBack) {
  Result r = w.run(std::string(kData) + "TESTPROC /MEMORY=100.\nTESTPROC /MEMORY=100.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // 1 + 2 + ... + 100 = 5050 in 100 real64 of 8 bytes; nothing reported as leaked.
  const int first = r.find("Memory: 100 values, 800 bytes, sum    5050.000000");
  ASSERT_GE(first, 0) << r.listing;
  EXPECT_EQ(r.lines[first + 1], "Memory: released");
  EXPECT_GE(r.find("Memory: 100 values", first + 1), 0);
  EXPECT_TRUE(r.messages().empty()) << r.listing;
}

TEST_F(TestProc, AnErrorIsPrintedWithItsNumberAndFailsTheRun) {
  Result r = w.run(std::string(kData) + "TESTPROC X /ERROR=701.\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages(), std::vector<int>{701});
  const int error = r.find("Error 701:");
  EXPECT_GT(error, r.find("Group 1 cases 2"));       // reported after the procedure's output
  EXPECT_GT(r.find("    3.00     4.00"), error);    // and the run went on
}

TEST_F(TestProc, ALeakIsReportedAndReclaimed) {
  // Two blocks of 48,000 bytes fit a 64 KiB work area only one at a time.
  Result r = w.run(std::string(kData) + "TESTPROC /LEAK.\nTESTPROC /MEMORY=6000 /LEAK.\n"
                   "TESTPROC /MEMORY=6000.\n",
                   {"--workspace", "64K"});
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages(), (std::vector<int>{10, 10}));
  EXPECT_TRUE(r.has("Leak: the block is kept")) << r.listing;
  // The leaked block came back to the work area: the next call has its room.
  const int last = r.find("Memory: 6000 values, 48000 bytes", r.find("Memory: 6000 values") + 1);
  ASSERT_GE(last, 0) << r.listing;
  EXPECT_EQ(r.lines[last + 1], "Memory: released");
}

TEST_F(TestProc, APassAndTokenStackLeftOpenAreClosedByTheHost) {
  Result r = w.run(std::string(kData) + "TESTPROC X Y /NOFREE.\nTESTPROC Y /TOKENS.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.messages().empty()) << r.listing;
  EXPECT_TRUE(r.has("Token 3 class 5 code 11 text /")) << r.listing;
  // Second call: a fresh pass over both cases.
  const int second = r.find("Group 1 cases 2", r.find("Group 1 cases 2") + 1);
  ASSERT_GE(second, 0) << r.listing;
  EXPECT_NE(r.lines[second + 1].find("Y        valid 2 missing 0 mean       3.000000"), std::string::npos);
}

TEST_F(TestProc, SetWorkspaceResizesTheWorkArea) {
  // 10,000 real64 are 80,000 bytes: too many for 64 KiB, room enough in 1 MiB.
  Result r = w.run(std::string(kData) +
                   "SET WORKSPACE=64 SEED=12345.\nTESTPROC /MEMORY=10000.\n"
                   "SET WORKSPACE=1024.\nTESTPROC /MEMORY=10000.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages(), std::vector<int>{12});
  EXPECT_GT(r.find("Memory: 10000 values, 80000 bytes"), r.find("Error 12:")) << r.listing;
}

TEST_F(TestProc, CheckOnlyRunsNothing) {
  Result r = w.run(std::string(kData) + "TESTPROC X /MEMORY=10 /ERROR=701.\n", {"--check"});
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.has("TESTPROC: command checked, nothing run"));
  EXPECT_FALSE(r.has("Memory:"));
  EXPECT_FALSE(r.has("Group 1"));
}

TEST_F(TestProc, ParseErrorsStopTheCommand) {
  Result r = w.run(std::string(kData) + "TESTPROC X /FROB.\nTESTPROC NOPE.\nTESTPROC X /MEMORY=-1.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages(), (std::vector<int>{5, 701, 5}));
  EXPECT_FALSE(r.has("Group 1"));
}

TEST(ProcedureMessages, NameTheVariableAndTheCommandLine) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  Result r = w.run("TESTPROC X.\n"
                   "DATA LIST FREE / X (F8.2) S (A4).\nBEGIN DATA\n1 a\nEND DATA\n"
                   "TESTPROC X\n  S.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.messages(), (std::vector<int>{4096, 705})) << r.listing;
  const int none = r.find("Error 4096:");
  ASSERT_GE(none, 0);
  EXPECT_NE(r.lines[none + 1].find("in TESTPROC at line 1"), std::string::npos) << r.listing;
  const int string = r.find("Error 705:");
  ASSERT_GE(string, 0);
  EXPECT_NE(r.lines[string].find("variable S"), std::string::npos) << r.listing;
  EXPECT_NE(r.lines[string + 1].find("in TESTPROC at line 7"), std::string::npos) << r.listing;
}

TEST(ProcedureFiles, SavedFileAndNewVariableThroughTheFileRoutines) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  Result r = w.run("DATA LIST FREE / X Y.\nBEGIN DATA\n1 2\n3 .\n5 6\nEND DATA\n"
                   "TESTPROC X Y /SAVE='" + w.path("cases.csv") + "' /TWICE.\n"
                   "LIST.\n"
                   "TESTPROC X /SAVE=5.\n");
  ASSERT_TRUE(Clean(r));
  // The cases as written one value at a time, cut into cases by the file's dictionary.
  EXPECT_EQ(w.read("cases.csv"), "X,Y\r\n1,2\r\n3,\r\n5,6\r\n");
  EXPECT_TRUE(r.has("Saved: CASES")) << r.listing;
  // The joined variable holds what the procedure put into each case: twice X.
  const int head = r.find("       X        Y    TWICE");
  ASSERT_GE(head, 0) << r.listing;
  EXPECT_EQ(r.lines[head + 2], "    1.00     2.00     2.00");
  EXPECT_EQ(r.lines[head + 3], "    3.00        .     6.00");
  EXPECT_EQ(r.lines[head + 4], "    5.00     6.00    10.00");
  // A number is no file specification: the procedure reports the host's number.
  EXPECT_EQ(r.messages(), std::vector<int>{205}) << r.listing;
}

struct LoaderCase {
  const char* name;
  const char* library;   // KORA_TESTPROC, relative to the kora binary's directory
  int message;
};
const LoaderCase kLoader[] = {
    {"no such library", "libnothere.so", 8},
    {"library without the entry", "libkoracom.so", 9},
};

TEST(Loader, LibrariesAndEntriesThatCannotBeFoundAreReported) {
  const std::string bin = std::string(KORA_BIN).substr(0, std::string(KORA_BIN).rfind('/'));
  for (const LoaderCase& c : kLoader) {
    Workspace w;
    w.env("KORA_TESTPROC", (bin + "/" + c.library).c_str());
    Result r = w.run(std::string(kData) + "TESTPROC X.\nTESTPROC X.\nLIST.\n");
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.messages(), (std::vector<int>{c.message, c.message})) << c.name << "\n" << r.listing;
    EXPECT_TRUE(r.has("    3.00     4.00")) << c.name;
  }
}

TEST(Loader, WithoutTheTestLibraryTestprocIsNoCommand) {
  Workspace w;
  w.env("KORA_TESTPROC", nullptr);
  Result r = w.run(std::string(kData) + "TESTPROC X.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages(), std::vector<int>{1});
}

}  // namespace
}  // namespace cmdtest
