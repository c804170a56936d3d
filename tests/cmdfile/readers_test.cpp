// GET FILE and MATRIX GET from pipes, from saved files holding values that are not numbers,
// and CSV files written for other tools: their names, their limits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>
#include "harness.h"

namespace cmdtest {
namespace {

// Writes `text` into the FIFO at `path` from a thread of its own; with `endless`, the text
// over and over until the reader goes away.
class FifoWriter {
 public:
  FifoWriter(const std::string& path, std::string text, bool endless = false) {
    std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    thread_ = std::thread([path, text = std::move(text), endless] {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      do {
        for (size_t at = 0; at < text.size();) {
          const ssize_t put = ::write(fd, text.data() + at, text.size() - at);
          if (put < 0 && errno == EINTR) continue;
          if (put <= 0) {
            ::close(fd);
            return;
          }
          at += static_cast<size_t>(put);
        }
      } while (endless);
      ::close(fd);
    });
  }
  ~FifoWriter() { thread_.join(); }

 private:
  std::thread thread_;
};

// kora on `commands` with `feed` on its standard input through a pipe.
Result run_fed(const Workspace& w, const std::string& commands, const std::string& feed) {
  w.write("commands.cmd", commands);
  const std::string line = std::string(KORA_BIN) + " -o '" + w.path("listing.txt") + "' '" +
                           w.path("commands.cmd") + "' 2>'" + w.path("stderr.txt") + "'";
  std::signal(SIGPIPE, SIG_IGN);
  FILE* p = ::popen(line.c_str(), "w");
  Result r;
  if (p == nullptr) return r;
  std::fwrite(feed.data(), 1, feed.size(), p);
  const int status = ::pclose(p);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.listing = w.read("listing.txt");
  r.errors = w.read("stderr.txt");
  return r;
}

const char* kCsv = "alpha,beta\n1,10\n2,20\n4,40\n";

TEST(Readers, ACsvFromStandardInputKeepsItsHeader) {
  Workspace w;
  const Result r = run_fed(w, "GET FILE='/dev/stdin'.\nLIST.\n", kCsv);
  EXPECT_EQ(r.status, 0) << r.listing << r.errors;
  EXPECT_NE(r.listing.find("ALPHA BETA"), std::string::npos) << r.listing;
  EXPECT_NE(r.listing.find("    4   40"), std::string::npos) << r.listing;
  EXPECT_EQ(r.listing.find("Error"), std::string::npos) << r.listing;
}

// A CSV file and a saved data file through a FIFO, to GET FILE and to MATRIX GET.
TEST(Readers, AFifoGivesEveryByteToGetAndMatrixGet) {
  Workspace w;
  w.write("a.csv", kCsv);
  const Result made =
      w.run("GET FILE='" + w.path("a.csv") + "'.\nSAVE OUTFILE='" + w.path("a.sav") + "'.\n");
  ASSERT_EQ(made.status, 0) << made.listing;
  const std::string saved = w.read("a.sav");
  struct Case {
    const char* what;
    std::string bytes, commands;
    std::string shows;
  };
  const std::string fifo = w.path("in.fifo");
  const std::vector<Case> cases = {
      {"CSV to GET FILE", kCsv, "GET FILE='" + fifo + "'.\nLIST.\n", "    4   40"},
      {"saved to GET FILE", saved, "GET FILE='" + fifo + "'.\nLIST.\n", "    4   40"},
      {"CSV to MATRIX GET", kCsv,
       "DATA LIST FREE / q.\nBEGIN DATA\n1\nEND DATA.\nMATRIX.\nGET X /FILE='" + fifo +
           "'.\nCOMPUTE S = CSUM(X).\nPRINT S.\nEND MATRIX.\n",
       "7  70"},
      {"saved to MATRIX GET", saved,
       "DATA LIST FREE / q.\nBEGIN DATA\n1\nEND DATA.\nMATRIX.\nGET X /FILE='" + fifo +
           "'.\nCOMPUTE S = CSUM(X).\nPRINT S.\nEND MATRIX.\n",
       "7  70"},
  };
  for (const Case& c : cases) {
    ::unlink(fifo.c_str());
    Result r;
    {
      FifoWriter writer(fifo, c.bytes);
      r = w.run(c.commands);
    }
    ASSERT_TRUE(Clean(r)) << c.what;
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.listing;
    EXPECT_TRUE(r.has(c.shows)) << c.what << "\n" << r.listing;
    if (std::string(c.what).find("GET FILE") != std::string::npos) {
      EXPECT_TRUE(r.has("ALPHA BETA")) << c.what << "\n" << r.listing;
    }
  }
}

TEST(Readers, AnEndlessLineOnAFifoIsRefusedWithItsLimit) {
  Workspace w;
  const std::string fifo = w.path("endless.fifo");
  Result r;
  {
    FifoWriter writer(fifo, std::string(1 << 16, 'x'), true);
    r = w.run("GET FILE='" + fifo + "'.\nLIST.\n");
  }
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_EQ(r.messages(), (std::vector<int>{216, 4096})) << r.listing;
  EXPECT_TRUE(r.has(fifo + ": a line longer than 16 MiB")) << r.listing;
}

// A saved data file written apart from the program, with its check sums, holding `values`
// for numeric A and B and the text of string S (A8), one case after another.
std::string saved_file(const std::vector<double>& values, double missing_of_a) {
  std::string dict;
  auto u32 = [&](uint32_t v) { dict.append(reinterpret_cast<const char*>(&v), 4); };
  auto f64 = [&](double v) { dict.append(reinterpret_cast<const char*>(&v), 8); };
  auto text = [&](const std::string& t) {
    u32(static_cast<uint32_t>(t.size()));
    dict += t;
  };
  text("");
  text("01 Jan 25");
  text("00:00:00");
  u32(3);
  u32(0xFFFFFFFFu);   // no weight
  for (const char* name : {"A       ", "B       ", "S       "}) {
    const bool string = name[0] == 'S';
    dict.append(name, 8);
    text("");
    u32(string ? 8 : 0);
    for (int pass = 0; pass < 2; ++pass) {
      u32(8);
      u32(string ? 0 : 2);
      dict += '\0';
    }
    text("");
    u32(0);   // value labels
    const bool miss = name[0] == 'A';
    u32(miss ? 1 : 0);
    f64(miss ? missing_of_a : 0);
    f64(0);
    f64(0);
    dict += '\0';
    f64(0);
    f64(0);
  }
  std::string b("KORASAV\0", 8);
  auto put32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto put64 = [&](uint64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); };
  put32(1);
  put32(0);
  put64(dict.size());
  b += dict;
  b.resize((b.size() + 7) / 8 * 8, '\0');
  put64(values.size() / 3);
  for (double v : values) b.append(reinterpret_cast<const char*>(&v), 8);
  uint64_t a = 0, s = 0;
  for (size_t k = 0; k < b.size(); k += 8) {
    uint64_t word;
    std::memcpy(&word, b.data() + k, 8);
    a += word;
    s += a;
  }
  put64(values.size() / 3);
  put64(a);
  put64(s);
  return b;
}

double text8(const char* t) {
  double v;
  std::memcpy(&v, t, 8);
  return v;
}

TEST(Readers, ValuesOfASavedFileThatAreNotNumbersBecomeMissingAndAreCounted) {
  Workspace w;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A string whose bytes have the exponent of a NaN stays as it is.
  const char odd[8] = {'a', 'b', 'c', 'd', 'e', 'f', '\xF8', '\x7F'};
  w.write("odd.sav", saved_file({1, inf, text8("one     "),
                                 nan, 2, text8(odd),
                                 3, -inf, text8("three   "),
                                 5, 4, text8("four    ")}, 99));
  Result r = w.run("GET FILE='" + w.path("odd.sav") + "'.\n"
                   "TESTPROC A B.\n"
                   "MATRIX.\nGET X /FILE='" + w.path("odd.sav") + "' /VARIABLES=A, B /MISSING=0.\n"
                   "COMPUTE TOT = CSUM(X).\nPRINT TOT.\nEND MATRIX.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1) << r.listing;
  // A: 1, 3, 5 valid (mean 3); B: 2 and 4 (mean 3).
  EXPECT_TRUE(r.has("valid 3 missing 1 mean       3.000000")) << r.listing;
  EXPECT_TRUE(r.has("valid 2 missing 2 mean       3.000000")) << r.listing;
  // GET FILE makes them missing; MATRIX GET refuses the matrix.
  EXPECT_EQ(r.messages(), (std::vector<int>{218, 14364})) << r.listing;
  EXPECT_TRUE(r.has("3 values of " + w.path("odd.sav") + ", infinite or NaN: A 1, B 2"))
      << r.listing;
  // A missing value that is no number makes the dictionary not valid.
  w.write("badmiss.sav", saved_file({1, 2, text8("one     ")}, nan));
  Result m = w.run("GET FILE='" + w.path("badmiss.sav") + "'.\n");
  EXPECT_EQ(m.status, 1) << m.listing;
  EXPECT_EQ(m.messages(), (std::vector<int>{213})) << m.listing;
}

// The values are looked at two by two: an infinity first of a pair is found as well, and a
// string last of an odd count with the bits of a NaN stays as it is.
TEST(Readers, AnInfinityFirstOfAPairBecomesMissing) {
  Workspace w;
  const double inf = std::numeric_limits<double>::infinity();
  const char odd[8] = {'a', 'b', 'c', 'd', 'e', 'f', '\xF8', '\x7F'};
  w.write("pairs.sav", saved_file({inf, 2, text8("one     "),
                                   4, 5, text8("two     "),
                                   -inf, 7, text8(odd)}, 99));
  Result r = w.run("GET FILE='" + w.path("pairs.sav") + "'.\nTESTPROC A B.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_TRUE(r.has("valid 1 missing 2 mean       4.000000")) << r.listing;
  EXPECT_TRUE(r.has("valid 3 missing 0 mean       4.666667")) << r.listing;
  EXPECT_EQ(r.messages(), (std::vector<int>{218})) << r.listing;
  EXPECT_TRUE(r.has("2 values of " + w.path("pairs.sav") + ", infinite or NaN: A 2"))
      << r.listing;
}

TEST(Readers, ACsvWrittenForOtherToolsKeepsTheNamesItWasReadWith) {
  Workspace w;
  // Names made to fit are written as they were read; a name only put in upper case is the
  // variable's own.
  const std::string header = "body_weight_grams,days.since.hatch,Sex,\"a, b\",id\r\n";
  w.write("in.csv", header + "12.5,3,1,7,1\r\n");
  Result r = w.run("GET FILE='" + w.path("in.csv") + "'.\n"
                   "COMPUTE total = id + 1.\n"
                   "SAVE OUTFILE='" + w.path("out.csv") + "'.\n"
                   "SAVE OUTFILE='" + w.path("out.sav") + "'.\n"
                   "GET FILE='" + w.path("out.sav") + "'.\n"
                   "SAVE OUTFILE='" + w.path("again.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const std::string expected =
      "body_weight_grams,days.since.hatch,SEX,\"a, b\",ID,TOTAL\r\n12.5,3,1,7,1,2\r\n";
  EXPECT_EQ(w.read("out.csv"), expected);
  EXPECT_EQ(w.read("again.csv"), expected);
}

TEST(Readers, MoreColumnsThanACsvHoldsAreRefusedBothWays) {
  Workspace w;
  // Row labels and 32767 columns read; one variable more cannot be written back.
  std::string most, row = "r1";
  for (int k = 1; k <= 32767; ++k) {
    most += ",v" + std::to_string(k);
    row += ",1";
  }
  w.write("most.csv", most + "\n" + row + "\n");
  w.write("wide.csv", "v0" + most + "\n");
  w.write("old.csv", "what was there");
  Result r = w.run("GET FILE='" + w.path("most.csv") + "'.\n"
                   "COMPUTE extra = 1.\n"
                   "SAVE OUTFILE='" + w.path("old.csv") + "'.\n"
                   "GET FILE='" + w.path("wide.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_EQ(w.read("old.csv"), "what was there");
  EXPECT_TRUE(r.has("Error 215: A CSV file holds at most 32767 columns")) << r.listing;
  std::vector<int> m = r.messages();
  m.erase(std::remove_if(m.begin(), m.end(), [](int n) { return n >= 220 && n <= 224; }), m.end());
  EXPECT_EQ(m, (std::vector<int>{215, 215})) << r.listing;
}

TEST(Readers, ASemicolonSeparatedFileIsCalledACsvFile) {
  Workspace w;
  w.write("semi.csv", "a;b\n1;2\n");
  Result r = w.run("GET FILE='" + w.path("semi.csv") + "'.\n");
  EXPECT_EQ(r.messages(), (std::vector<int>{212})) << r.listing;
  EXPECT_TRUE(r.has("the fields of a CSV file are separated by commas")) << r.listing;
  EXPECT_FALSE(r.has("saved data file")) << r.listing;
}

// A name read with a semicolon in it (beside a column of row labels) is written quoted, so that
// the copy, one column under that name, reads back and is not taken for a semicolon-separated
// file; a header cell quoted so is a name, not a refusal.
TEST(Readers, ANameHoldingASemicolonReadsBackFromItsCopy) {
  Workspace w;
  w.write("in.csv", ",5;2\nr1,7\n");
  Result r = w.run("GET FILE='" + w.path("in.csv") + "'.\n"
                   "SAVE OUTFILE='" + w.path("copy.csv") + "'.\n"
                   "GET FILE='" + w.path("copy.csv") + "'.\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(w.read("copy.csv"), "\"5;2\"\r\n7\r\n");
  const std::vector<int> said = r.messages();
  EXPECT_EQ(std::count(said.begin(), said.end(), 212), 0) << r.listing;
}

// A first name read byte for byte whose bytes would begin the copy as a byte-order mark (FF FE
// reads as UTF-16, EF BB BF is passed over) is written quoted: the copy reads back with it.
TEST(Readers, AFirstNameThatLooksLikeAByteOrderMarkReadsBackFromItsCopy) {
  for (const std::string& name : {std::string("\"\"\xff\xfe\xff"), std::string("\xef\xbb\xbf\xef\xbb\xbfx")}) {
    Workspace w;
    w.write("in.csv", name + ",b\n1,2\n");
    Result r = w.run("GET FILE='" + w.path("in.csv") + "'.\n"
                     "SAVE OUTFILE='" + w.path("copy.csv") + "'.\n"
                     "SAVE OUTFILE='" + w.path("first.sav") + "'.\n"
                     "GET FILE='" + w.path("copy.csv") + "'.\n"
                     "SAVE OUTFILE='" + w.path("again.csv") + "'.\n");
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(w.read("copy.csv").substr(0, 1), "\"");
    EXPECT_EQ(w.read("again.csv"), w.read("copy.csv"));
  }
}

}  // namespace
}  // namespace cmdtest
