// Every writer against what its output names: a symbolic link has its target written and stays
// a link, a FIFO takes the bytes and stays a FIFO, a regular file keeps its permission bits, a
// command that fails leaves the file as it was, and no output replaces a file the run reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cmdfile/harness.h"

namespace {

using cmdtest::Result;
using cmdtest::Workspace;

std::string with_file(std::string text, const std::string& path) {
  for (size_t at = text.find("{F}"); at != std::string::npos; at = text.find("{F}", at))
    text.replace(at, 3, path);
  return text;
}

const std::string kPairs = "DATA LIST FREE / A Y.\nBEGIN DATA\n1 2.5 1 3.1 2 4.0 2 5.2 1 2.9 2 4.4\nEND DATA.\n";

struct Writer {
  const char* name;
  const char* file;       // the output's name in the workspace
  std::string commands;   // {F} stands for the output's path
  bool listing = false;   // the output is the listing (-o)
};

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"SAVE", "out.sav", kPairs + "SAVE OUTFILE='{F}'.\n"},
      {"SAVE as CSV", "out.csv", kPairs + "SAVE OUTFILE='{F}'.\n"},
      {"matrix SAVE", "out.sav", "MATRIX.\nSAVE {1, 2; 3, 4} /OUTFILE='{F}'.\nEND MATRIX.\n"},
      {"matrix MSAVE", "out.sav",
       "MATRIX.\nMSAVE {1, 2} /TYPE=MEAN /OUTFILE='{F}' /VARIABLES=P, Q.\nEND MATRIX.\n"},
      {"matrix WRITE", "out.txt", "MATRIX.\nWRITE {1, 2} /OUTFILE='{F}' /FIELD=1 TO 20.\nEND MATRIX.\n"},
      {"NLR OUTFILE", "out.sav",
       "DATA LIST FREE / X Y.\nBEGIN DATA\n1 2.1 2 3.9 3 6.2 4 7.8\nEND DATA.\n"
       "MODEL PROGRAM A=1 B=0.\nCOMPUTE PRED = A*X + B.\nNLR Y /OUTFILE '{F}'.\n"},
      {"MANOVA MATRIX=OUT", "out.sav", kPairs + "MANOVA Y BY A(1,2) /MATRIX=OUT('{F}') /DESIGN.\n"},
      {"SURVIVAL WRITE=TABLES", "out.txt",
       "DATA LIST FREE / T S G.\nBEGIN DATA\n1 1 1 3 1 1 2 0 2 4 1 2\nEND DATA.\nSET RESULTS='{F}'.\n"
       "SURVIVAL TABLES=T BY G(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=S(1) /WRITE=TABLES.\n"},
      {"the listing", "out.lst", kPairs + "LIST.\n", true},
  };
  return all;
}

Result run_writer(const Workspace& w, const Writer& c) {
  const std::string path = w.path(c.file);
  if (!c.listing) return w.run(with_file(c.commands, path));
  w.write("commands.cmd", c.commands);
  return w.invoke({"-o", path, w.path("commands.cmd")});
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

mode_t lmode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(Writers, ALinkHasItsTargetWrittenAndStaysALink) {
  for (const Writer& c : writers()) {
    Workspace w;
    w.write("target", "old\n");
    ASSERT_EQ(::chmod(w.path("target").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("target", w.path(c.file).c_str()), 0);
    const Result r = run_writer(w, c);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.listing << r.errors;
    EXPECT_TRUE(S_ISLNK(lmode_of(w.path(c.file)))) << c.name;
    char link[64] = {};
    EXPECT_EQ(::readlink(w.path(c.file).c_str(), link, sizeof link - 1), 6) << c.name;
    EXPECT_STREQ(link, "target") << c.name;
    const std::string now = w.read("target");
    EXPECT_TRUE(S_ISREG(lmode_of(w.path("target")))) << c.name;
    EXPECT_NE(now, "old\n") << c.name;
    EXPECT_GT(now.size(), 4u) << c.name;
    EXPECT_EQ(mode_of(w.path("target")) & 07777, 0640u) << c.name;
  }
}

TEST(Writers, ARegularFileKeepsItsPermissionBits) {
  for (const Writer& c : writers()) {
    Workspace w;
    w.write(c.file, "old\n");
    ASSERT_EQ(::chmod(w.path(c.file).c_str(), 0640), 0);
    const Result r = run_writer(w, c);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.listing << r.errors;
    EXPECT_TRUE(S_ISREG(lmode_of(w.path(c.file)))) << c.name;
    EXPECT_EQ(mode_of(w.path(c.file)) & 07777, 0640u) << c.name;
    EXPECT_NE(w.read(c.file), "old\n") << c.name;
  }
}

// A reader of the FIFO, open before kora starts so that kora's open does not wait, reading
// until kora has ended; a FIFO kora replaced leaves it with nothing, never waiting forever.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
    thread_ = std::thread([this] {
      for (bool last = false; fd_ >= 0;) {
        last = stop_.load();
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) got_.append(chunk, static_cast<size_t>(n));
        if (last) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~FifoReader() {
    if (thread_.joinable()) finish();
  }
  std::string finish() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return got_;
  }

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::string got_;
  std::thread thread_;
};

TEST(Writers, AFifoTakesTheBytesAndStaysAFifo) {
  for (const Writer& c : writers()) {
    Workspace w;
    const std::string path = w.path(c.file);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FifoReader reader(path);
    const Result r = run_writer(w, c);
    const std::string got = reader.finish();
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.listing << r.errors;
    EXPECT_TRUE(S_ISFIFO(lmode_of(path))) << c.name;
    EXPECT_GT(got.size(), 4u) << c.name;
    if (std::string(c.file) == "out.sav") {
      EXPECT_EQ(got.substr(0, 7), "KORASAV") << c.name;
    }
  }
}

// A command that fails after it has opened its output leaves the file byte for byte.
TEST(Writers, ACommandThatFailsLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    std::string commands;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"MANOVA with an empty level",
       "DATA LIST FREE / A Y.\nBEGIN DATA\n1 2 2 3 1 4\nEND DATA.\n"
       "MANOVA Y BY A(1,3) /MATRIX=OUT('{F}') /DESIGN.\n",
       "Error 12190"},
      {"MANOVA failing in the second split group",
       "DATA LIST FREE / G A Y.\nBEGIN DATA\n1 1 2 1 2 3 1 1 4 1 2 5 2 1 2 2 1 3\nEND DATA.\n"
       "SPLIT FILE BY G.\nMANOVA Y BY A(1,2) /MATRIX=OUT('{F}') /DESIGN.\n",
       "Error 12190"},
      {"matrix SAVE then a failing statement",
       "MATRIX.\nSAVE {1, 2} /OUTFILE='{F}'.\nCOMPUTE X = NOSUCH(3).\nEND MATRIX.\n", "Error"},
  };
  for (const Case& c : cases) {
    Workspace w;
    const std::string old = std::string("KORASAV") + '\0' + "whatever was here\n";
    w.write("cells.sav", old);
    const Result r = w.run(with_file(c.commands, w.path("cells.sav")));
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.listing;
    EXPECT_TRUE(r.has(c.message)) << c.what << "\n" << r.listing;
    EXPECT_EQ(w.read("cells.sav"), old) << c.what;
    EXPECT_TRUE(S_ISREG(lmode_of(w.path("cells.sav")))) << c.what;
  }
}

// An output that is the command file, or the listing named as data, is refused and the file
// stays as it was.
TEST(Writers, AFileTheRunReadsIsNeverReplaced) {
  struct Case {
    const char* what;
    std::string commands;     // the command file; {F} is its own path, {D} the data file
    bool listing_is_command;  // -o names the command file
    bool listing_is_data;     // -o names the data file
    int message;
  };
  const std::string survival =
      "DATA LIST FREE / T S.\nBEGIN DATA\n1 1 2 1 3 0 4 1\nEND DATA.\nSET RESULTS='{F}'.\n"
      "SURVIVAL TABLES=T /INTERVALS=THRU 6 BY 2 /STATUS=S(1) /WRITE=TABLES.\n";
  const std::vector<Case> cases = {
      {"SAVE OUTFILE the command file", kPairs + "SAVE OUTFILE='{F}'.\n", false, false, 245},
      {"SURVIVAL's tables into the command file", survival, false, false, 245},
      {"matrix WRITE into the command file",
       "MATRIX.\nWRITE {1, 2} /OUTFILE='{F}' /FIELD=1 TO 20.\nEND MATRIX.\n", false, false, 245},
      {"the listing is the command file", kPairs + "LIST.\n", true, false, 245},
      {"GET FILE the listing", "GET FILE='{D}'.\nLIST.\n", false, true, 246},
  };
  for (const Case& c : cases) {
    Workspace w;
    const std::string cmd = w.path("run.cmd"), data = w.path("d.csv");
    std::string text = with_file(c.commands, cmd);
    for (size_t at = text.find("{D}"); at != std::string::npos; at = text.find("{D}", at))
      text.replace(at, 3, data);
    w.write("run.cmd", text);
    w.write("d.csv", "X,Y\n1,2\n3,4\n");
    const std::string listing = c.listing_is_command ? cmd : c.listing_is_data ? data : w.path("l.txt");
    const Result r = w.invoke({"-o", listing, cmd});
    const std::string said = r.errors + (c.listing_is_command || c.listing_is_data ? "" : w.read("l.txt"));
    EXPECT_NE(r.status, 0) << c.what << "\n" << said;
    EXPECT_NE(said.find("Error " + std::to_string(c.message) + ":"), std::string::npos)
        << c.what << "\n" << said;
    EXPECT_EQ(w.read("run.cmd"), text) << c.what;
    EXPECT_EQ(w.read("d.csv"), "X,Y\n1,2\n3,4\n") << c.what;
  }
}

// A listing that is a FIFO has no folder of its own for the charts: they go where they go with
// the listing on standard output, into the folder kora runs in, named after the command file,
// and nothing is made beside the FIFO (a listing on a device would put them in /dev).
TEST(Writers, ChartsOfAListingOnAFifoGoWhereStandardOutputsGo) {
  Workspace w;
  ASSERT_EQ(::mkdir(w.path("runs").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(w.path("pipes").c_str(), 0700), 0);
  const std::string fifo = w.path("pipes/listing");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  w.write("study.cmd",
          "DATA LIST FREE / T S.\nBEGIN DATA\n1 1 2 1 3 0 4 1 5 1\nEND DATA.\n"
          "SURVIVAL TABLES=T /INTERVALS=THRU 6 BY 2 /STATUS=S(1) /PLOTS(SURVIVAL)=T.\n");
  FifoReader reader(fifo);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {   // kora in the folder "runs", its listing on the FIFO
    if (::chdir(w.path("runs").c_str()) != 0) ::_exit(127);
    const int null = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
    ::execl(KORA_BIN, KORA_BIN, "-o", fifo.c_str(), w.path("study.cmd").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string listing = reader.finish();
  ASSERT_TRUE(WIFEXITED(status)) << listing;
  EXPECT_EQ(WEXITSTATUS(status), 0) << listing;
  EXPECT_NE(listing.find("Chart written to"), std::string::npos) << listing;
  EXPECT_TRUE(S_ISREG(mode_of(w.path("runs/study-chart-001.svg")))) << listing;
  EXPECT_TRUE(S_ISFIFO(lmode_of(fifo)));
  EXPECT_EQ(mode_of(w.path("pipes/listing-chart-001.svg")), 0u) << listing;
}

}  // namespace
