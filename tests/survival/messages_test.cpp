// Every numbered SURVIVAL message a user can reach, each by a small command: errors stop the
// command (exit status 1), warnings and notes let it run on (exit status 0).
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "kora_run.h"

namespace {

// Eight cases: T the time, S the status (1 an event), G and H two groupings, T2 always missing,
// NM a string variable.
const char* const kData =
    "DATA LIST FREE / t s g h w t2 (F8.0) nm (A8).\nBEGIN DATA\n"
    "1 1 1 1 1 . a\n2 0 1 2 1 . b\n3 1 2 1 1 . c\n4 1 2 2 1 . d\n"
    "5 0 1 1 1 . e\n6 1 2 2 1 . f\n7 1 1 1 1 . g\n8 1 2 2 1 . h\n"
    "END DATA.\nSET CHARTS=OFF.\n";

const std::string kBase = "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1)";

struct Case {
  std::string command;
  int message;
  int status;   // exit status of kora
};

std::vector<Case> cases() {
  const std::string b = kBase;
  return {
      {b + " /FROB.", 13101, 1},                               // not a subcommand
      {"SURVIVAL INTERVALS=THRU 8 BY 2 /TABLES=t BY g(1,2) /STATUS=s(1).", 13105, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=(1).", 13199, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=nosuch(1).", 13111, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=g(1).", 13112, 1},
      {"SURVIVAL TABLES=t BY t(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13113, 1},
      {"SURVIVAL TABLES=t BY g(1,2) BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13114, 1},
      {"SURVIVAL TABLES=t t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13115, 0},
      {"SURVIVAL TABLES=t BY g g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13116, 0},
      {"SURVIVAL TABLES=t BY g(1,2) BY h h(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13117, 0},
      {"SURVIVAL TABLES=t BY g(LO,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13121, 1},
      {"SURVIVAL TABLES=t BY g(1,HI) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13121, 1},
      {"SURVIVAL TABLES=t BY g(1,5000000) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13121, 1},
      {"SURVIVAL TABLES=t BY g(1 2 3) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13126, 1},
      {"SURVIVAL TABLES=t BY g(2,1) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13127, 1},
      {"SURVIVAL TABLES=t BY g /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13131, 1},
      {"SURVIVAL TABLES=t BY g(1,2) BY h(1,2) BY w(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13132, 1},
      {"SURVIVAL TABLES=t BY g(1,2).", 13133, 1},
      {"SURVIVAL TABLES=t BY g(1,2) * /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13134, 1},
      {"SURVIVAL TABLES=t BY nosuch(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13135, 1},
      {"SURVIVAL TABLES=nosuch /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13136, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=8 BY 2 /STATUS=s(1).", 13137, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU x BY 2 /STATUS=s(1).", 13138, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 2 /STATUS=s(1).", 13139, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 0 BY 2 /STATUS=s(1).", 13140, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=5.", 13199, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s 1.", 13142, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1) t.", 13143, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1) FOR g.", 13144, 1},
      {b + " /PLOTS (FROB).", 13145, 1},
      {b + " /PLOTS (LOGSURV) *.", 13146, 1},
      {"SURVIVAL TABLES=t /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /PLOTS=t BY g.", 13147, 1},
      {b + " /PLOTS=g.", 13148, 1},
      {b + " /COMPARE=t BY g BY h.", 13149, 1},
      {b + " /COMPARE=g.", 13150, 1},
      {b + " /COMPARE=t BY t.", 13151, 1},
      {b + " /MISSING=FROB.", 13152, 1},
      {b + " /PRINT=TABLE.", 13153, 1},
      {b + " /CALCULATE=TABLE.", 13154, 1},
      {b + " /WRITE=TABLE.", 13155, 1},
      {b + " /MISSING=INCLUDE INCLUDE.", 13156, 0},
      {b + " /MISSING=INCLUDE /MISSING=LISTWISE.", 13157, 0},
      {b + " /PRINT=TABLES /PRINT=TABLES.", 13158, 0},
      {b + " /COMPARE /CALCULATE=PAIRWISE /CALCULATE=PAIRWISE.", 13159, 0},
      {b + " /WRITE=NONE /WRITE=NONE.", 13160, 0},
      {b + " /PRINT=NOTABLE NOTABLE /PLOTS (SURVIVAL).", 13161, 0},
      {b + " /COMPARE /CALCULATE=PAIRWISE PAIRWISE.", 13162, 0},
      {b + " /WRITE=NONE /PRINT=NOTABLE /WRITE=NONE /PLOTS (SURVIVAL).", 13160, 0},
      {b + " /CALCULATE=COMPARE /WRITE=TABLES.", 13164, 0},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /PRINT=NOTABLE.", 13191, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /STATUS=s(1).", 13196, 1},
      {"SURVIVAL.", 13196, 1},
      {b + " /PLOTS *.", 13198, 1},
      {b + " /MISSING=INCLUDE *.", 13199, 1},
      {b + " /COMPARE=ALL t.", 13175, 1},
      {"SURVIVAL TABLES=nm /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13180, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2.", 13182, 1},
      {"SURVIVAL TABLES=t /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /COMPARE.", 13190, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 1 BY 1 THRU 2 BY 1 THRU 3 BY 1 THRU 4 BY 1"
       " THRU 5 BY 1 THRU 6 BY 1 THRU 7 BY 1 THRU 8 BY 1 THRU 9 BY 1 THRU 10 BY 1 THRU 11 BY 1"
       " THRU 12 BY 1 THRU 13 BY 1 THRU 14 BY 1 THRU 15 BY 1 THRU 16 BY 1 THRU 17 BY 1"
       " THRU 18 BY 1 THRU 19 BY 1 THRU 20 BY 1 THRU 21 BY 1 /STATUS=s(1).", 13187, 1},
      {"SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 10 BY 2 THRU 5 BY 1 /STATUS=s(1).", 13188, 1},
      {"SURVIVAL TABLES=t t2 BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1).", 13168, 0},
      {"SET WORKSPACE=64.\nSURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 100000 BY 1 /STATUS=s(1).", 13184, 1},
      // More cells than can be counted: 60000 first-order by 60000 second-order value slots.
      {"SURVIVAL TABLES=t BY g(1,30000) h(1,30000) BY w(1,30000) t2(1,30000) /INTERVALS=THRU 8 BY 2"
       " /STATUS=s(1).", 13184, 1},
  };
}

TEST(SurvivalMessages, EveryMessageIsReachedByACommand) {
  // WRITE goes to a file of this test's own.
  const std::string results = "/tmp/kora_survival_messages_" + std::to_string(::getpid()) + ".txt";
  for (const Case& c : cases()) {
    const auto r = koratest::run(std::string(kData) + "SET RESULTS='" + results + "'.\n" + c.command + "\n");
    const auto found = koratest::numbers(r.out);
    EXPECT_NE(std::find(found.begin(), found.end(), c.message), found.end())
        << c.command << "\n" << r.out;
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_FALSE(r.has("did not give back")) << c.command;   // no work-area block leaked
    EXPECT_FALSE(r.has("Error 10:")) << c.command;
  }
  std::remove(results.c_str());
}

// Messages that need data of their own: weights, negative times, an empty subfile.
TEST(SurvivalMessages, DataPassNotesAndWarnings) {
  struct DataCase {
    const char* data;
    int message;
  };
  const DataCase rows[] = {
      {"1 1 1 1.5\n2 1 1 1\n3 0 2 1\n4 1 2 1\n", 13165},   // a weight that is not whole
      {"1 1 1 -2\n2 1 1 1\n3 0 2 1\n4 1 2 1\n", 13170},    // a negative weight
      {"-1 1 1 1\n2 1 1 1\n3 0 2 1\n4 1 2 1\n", 13166},    // a negative time
      {"1 1 1 0.5\n2 1 1 0.5\n", 13169},                   // no case enters the analysis
      {"", 13169},                                           // a file without cases
      {"1 0 1 1\n2 2 1 1\n3 0 2 1\n4 3 2 1\n", 13172},   // no case has the event code 1
  };
  for (const DataCase& d : rows) {
    const auto r = koratest::run(std::string("DATA LIST FREE / t s g w.\nBEGIN DATA\n") + d.data +
                                 "END DATA.\nWEIGHT BY w.\n"
                                 "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 4 BY 1 /STATUS=s(1).\n");
    const auto found = koratest::numbers(r.out);
    EXPECT_NE(std::find(found.begin(), found.end(), d.message), found.end()) << d.data << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    // Cases with the event code, or none with a time at all, give no warning about the code.
    if (d.message != 13172) {
      EXPECT_FALSE(r.has("Warning 13172")) << d.data << r.out;
    }
  }
}

// Exact comparisons in a small work area: CONDITIONAL turns approximate, EXACT stops.
TEST(SurvivalMessages, ObservationsThatDoNotFit) {
  std::ostringstream data;
  data << "DATA LIST FREE / t s g.\nBEGIN DATA\n";
  for (int i = 1; i <= 4000; ++i) data << (i % 50) + 1 << ' ' << (i % 7 != 0) << ' ' << 1 + i % 2 << '\n';
  data << "END DATA.\nSET WORKSPACE=64.\n";
  const std::string command = "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 50 BY 10 /STATUS=s(1) /COMPARE";
  const auto conditional = koratest::run(data.str() + command + " /CALCULATE=CONDITIONAL.\n");
  EXPECT_EQ(conditional.status, 0) << conditional.out;
  EXPECT_TRUE(conditional.has("Note 13167")) << conditional.out;
  EXPECT_TRUE(conditional.has("Approximate comparison of survival")) << conditional.out;
  const auto exact = koratest::run(data.str() + command + ".\n");
  EXPECT_EQ(exact.status, 1) << exact.out;
  EXPECT_TRUE(exact.has("Error 13184")) << exact.out;
  EXPECT_FALSE(exact.has("did not give back"));
}

// Before any data the missing active file is the one message: the variables it would have
// held are not reported one by one.
TEST(SurvivalMessages, NoActiveFileIsTheOnlyMessage) {
  const char* commands[] = {
      "SURVIVAL TABLES=t /INTERVALS=THRU 6 BY 1 /STATUS=s(1).\n",
      "SURVIVAL TABLES=t BY g(1,2) /STATUS=s(1) /INTERVALS=THRU 6 BY 1.\n",
      "SURVIVAL TABLES=t.\n",
  };
  for (const char* command : commands) {
    const auto r = koratest::run(command);
    EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{4096}) << command << r.out;
    EXPECT_EQ(r.status, 1) << command << r.out;
    EXPECT_FALSE(r.has("did not give back")) << command;
  }
}

}  // namespace
