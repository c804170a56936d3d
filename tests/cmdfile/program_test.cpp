// The kora program as a shell user meets it: GNU options, messages on standard error when
// the listing goes to a file, a listing that cannot be written, and the stop key.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include "harness.h"

namespace cmdtest {
namespace {

constexpr const char* kData =
    "DATA LIST FREE / X.\n"
    "BEGIN DATA\n"
    "1 2 3\n"
    "END DATA\n";

TEST(Program, ErrorsAndWarningsAlsoGoToStandardErrorWithTheirLine) {
  Workspace w;
  Result r = w.run(std::string(kData) + "LIST X\nLIST.\nFROBNICATE.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("kora: Warning 15:"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("kora: Error 1: Unrecognized command name: FROBNICATE (in FROBNICATE at line 7)"),
            std::string::npos)
      << r.errors;
  EXPECT_TRUE(r.has("Error 1:")) << r.listing;   // the listing keeps them too
}

TEST(Program, OptionsFollowTheGnuConventions) {
  struct Case { std::vector<std::string> args; const char* listing; };
  Workspace w;
  w.write("a.cmd", std::string(kData) + "LIST.\n");
  w.write("-dash.cmd", std::string(kData) + "LIST.\n");
  const Case cases[] = {
      {{"-o" + w.path("l1.txt"), w.path("a.cmd")}, "l1.txt"},
      {{"--output=" + w.path("l2.txt"), "--workspace=1M", w.path("a.cmd")}, "l2.txt"},
      {{"-o", w.path("l3.txt"), "--", "-dash.cmd"}, "l3.txt"},
      {{w.path("a.cmd"), "-o", w.path("l4.txt")}, "l4.txt"},   // options after the file too
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (args.back() == "-dash.cmd") args.back() = w.path("-dash.cmd");
    Result r = w.invoke(args);
    EXPECT_EQ(r.status, 0) << c.listing << "\n" << r.errors;
    EXPECT_NE(w.read(c.listing).find("3.00"), std::string::npos) << c.listing;
  }
  Result v = w.invoke({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_NE(v.listing.find("kora 1."), std::string::npos) << v.listing;
  Result h = w.invoke({"--help"});
  EXPECT_NE(h.listing.find("130"), std::string::npos) << h.listing;   // what Ctrl-C does
  Result bad = w.invoke({"--workspace"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.errors.find("--workspace needs a value"), std::string::npos) << bad.errors;
}

TEST(Program, AListingThatCannotBeWrittenFailsTheRun) {
  Workspace w;
  w.write("a.cmd", std::string(kData) + "LIST.\n");
  Result r = w.invoke({"-o", "/dev/full", w.path("a.cmd")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("cannot write the listing"), std::string::npos) << r.errors;
  // Standard output on a full device: the shell's redirection.
  const std::string line = std::string(KORA_BIN) + " '" + w.path("a.cmd") + "' > /dev/full 2> '" +
                           w.path("err.txt") + "'";
  const int status = std::system(line.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(w.read("err.txt").find("cannot write the listing"), std::string::npos);
}

TEST(Program, TheStopKeyEndsTheCommandAndTheRun) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  Result r = w.run(std::string(kData) + "TESTPROC X /INTERRUPT.\nLIST.\n");
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 130) << r.listing;
  EXPECT_EQ(r.messages(), std::vector<int>{11}) << r.listing;
  EXPECT_FALSE(r.has("3.00")) << r.listing;            // LIST did not run
  EXPECT_FALSE(r.has("Group 1")) << r.listing;         // nor the rest of the procedure
}

TEST(Program, TheStopKeyEndsAHostCommandToo) {
  // GET reads from a pipe: once kora has opened it, the stop key arrives while GET runs.
  Workspace w;
  const std::string fifo = w.path("cases.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  w.write("a.cmd", "GET FILE='" + fifo + "'.\nLIST.\n");
  const std::string listing = w.path("listing.txt");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 2);
    ::execl(KORA_BIN, KORA_BIN, "-o", listing.c_str(), w.path("a.cmd").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const int fd = ::open(fifo.c_str(), O_WRONLY);   // returns once kora has opened it
  ASSERT_GE(fd, 0);
  const std::string head = "A,B\n1,2\n";
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  ::kill(pid, SIGINT);
  int status = 0;
  // The pipe stays open: only the stop key can end GET.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(fd);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string text = w.read("listing.txt");
  EXPECT_NE(text.find("Error 11:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Error 4096:"), std::string::npos) << text;   // LIST never ran
}

TEST(Program, AProcedureNotBuiltSaysSo) {
  const std::string bin = std::string(KORA_BIN).substr(0, std::string(KORA_BIN).rfind('/'));
  Workspace w;
  w.env("KORA_TESTPROC", (bin + "/libkoracom.so").c_str());   // a library without the entry
  Result r = w.run(std::string(kData) + "TESTPROC X.\n");
  EXPECT_TRUE(r.has("Error 9: The procedure is not available in this build: TESTPROC")) << r.listing;
  EXPECT_FALSE(r.has("TSTPRC")) << r.listing;                 // no internal symbol names
}

}  // namespace
}  // namespace cmdtest
