// The kora command line: options, input from a file or standard input, the listing file,
// FINISH, and the exit status.
#include <cstdlib>
#include "harness.h"

namespace cmdtest {
namespace {

// One case whose value prints as "    1.50" in the default eight-column format; the tests below
// search for that text to tell that LIST ran.
constexpr const char* kSmall =
    "DATA LIST FREE / X.\n"
    "BEGIN DATA\n"
    "1.5\n"
    "END DATA\n"
    "LIST.\n";

TEST(CommandLine, HelpExitsCleanly) {
  Workspace w;
  Result r = w.invoke({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("Usage: kora")) << r.listing;
}

struct Invocation {
  const char* name;
  std::vector<std::string> args;   // "@" stands for the workspace directory
};
const Invocation kBadInvocations[] = {
    {"unknown option", {"--frobnicate"}},
    {"-o without a file", {"-o"}},
    {"bad work-area size", {"--workspace", "12Q"}},
    {"work area too small to set up", {"--workspace", "16", "@/a.cmd"}},
    {"command file missing", {"@/none.cmd"}},
    {"command file is a directory", {"@"}},
    {"two command files", {"@/a.cmd", "@/a.cmd"}},
    {"listing cannot be written", {"-o", "@/no/such/listing.txt", "@/a.cmd"}},
};

TEST(CommandLine, BadInvocationsExitWithTwo) {
  for (const Invocation& c : kBadInvocations) {
    Workspace w;
    // Written for every row, so that the rows naming a.cmd fail for the reason under test and not
    // because the file is absent; none.cmd is left out on purpose.
    w.write("a.cmd", kSmall);
    std::vector<std::string> args;
    for (std::string a : c.args) {
      // The loop variable is a copy, so the table keeps its "@"; only the first "@" of an argument
      // is replaced.
      if (const size_t at = a.find('@'); at != std::string::npos) a.replace(at, 1, w.dir());
      args.push_back(a);
    }
    Result r = w.invoke(args);
    EXPECT_EQ(r.status, 2) << c.name << "\n" << r.errors;
    EXPECT_EQ(r.signal, 0) << c.name;
    EXPECT_NE(r.errors.find("kora: "), std::string::npos) << c.name;
  }
}

TEST(CommandLine, ReadsStandardInputAndListsToStandardOutput) {
  Workspace w;
  Result r = w.invoke({}, kSmall);
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("    1.50")) << r.listing;
}

TEST(CommandLine, ListingGoesToTheNamedFile) {
  Workspace w;
  Result r = w.run(kSmall);
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("    1.50")) << r.listing;
  // run() sends the listing to a file of its own, so nothing may reach standard output as well.
  EXPECT_EQ(w.read("stdout.txt"), "");
}

TEST(CommandLine, FinishEndsTheRunAndNotesWhatFollows) {
  Workspace w;
  Result r = w.run(std::string(kSmall) + "FINISH.\nFROBNICATE.\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;   // a note does not fail the run
  // Message 14 stands alone: had FROBNICATE been taken as a command, it would have brought a
  // message of its own.
  EXPECT_EQ(r.messages(), std::vector<int>{14});
  // find() gives a line index, so the second search starts on the line below the first match.
  EXPECT_EQ(r.find("    1.50", r.find("    1.50") + 1), -1);   // the second LIST never ran
}

TEST(CommandLine, AFailedCommandMakesTheStatusOneAndTheRunGoesOn) {
  Workspace w;
  // The leading LIST has no active file yet and draws 4096; the commands of kSmall after it must
  // still run and print the value.
  Result r = w.run("LIST.\n" + std::string(kSmall));
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages(), std::vector<int>{4096});
  EXPECT_TRUE(r.has("    1.50")) << r.listing;
}

TEST(CommandLine, CommentsAndContinuationLinesAreRead) {
  Workspace w;
  // If the apostrophe in the comment opened a string, the commands after it would be swallowed.
  // LIST and its VARIABLES stand on separate lines, so losing the second line would list X too.
  Result r = w.run(
      "* A comment, with 'an unclosed quote.\n"
      "COMMENT another one.\n"
      "DATA LIST FREE\n"
      "   / X Y.\n"
      "BEGIN DATA\n"
      "1 2\n"
      "END DATA\n"
      "LIST\n"
      "  VARIABLES=Y.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.has("       Y")) << r.listing;
  EXPECT_FALSE(r.has("       X")) << r.listing;
}

}  // namespace
}  // namespace cmdtest

// A file in the procedure's place that carries no version record is refused, not called.
TEST(CommandLine, ALibraryWithoutItsVersionRecordIsRefused) {
  if (!cmdtest::have_testproc()) GTEST_SKIP() << "test procedure library not built";
  cmdtest::Workspace ws;
  // The single quotes keep a path with blanks in one piece for the shell.
  const std::string copy = "cp '" + std::string(KORA_TESTPROC) + "' '" + ws.path("libkoraman.so") + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  ws.env("KORA_LIBDIR", ws.dir().c_str());
  const cmdtest::Result r = ws.run("DATA LIST FREE / Y.\nBEGIN DATA\n1\nEND DATA.\nMANOVA Y.\nLIST.\n");
  EXPECT_TRUE(cmdtest::Clean(r));
  EXPECT_EQ(r.status, 1);
  // Only the refusal is reported: LIST after MANOVA adds no 4096, so the active file outlived the
  // refused call.
  EXPECT_EQ(r.messages(), std::vector<int>{8});
  EXPECT_TRUE(r.has("version record"));
}
