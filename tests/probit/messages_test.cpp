// Every numbered message a PROBIT user can reach, one small command file each, and the data
// that cannot be fitted: all responses 0 or all equal to n, one dose, doses of 0 or below
// under the log transform, a covariate that does not vary, more responses than subjects.
#include <algorithm>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "probit_listing.h"

namespace {

// Two groups of three doses.
const char* kData =
    "DATA LIST FREE / g dose n r w.\n"
    "BEGIN DATA\n"
    "1 1 20 2 1\n1 2 20 6 1\n1 4 20 11 1\n2 1 20 1 1\n2 2 20 4 1\n2 4 20 9 1\n"
    "END DATA.\n";

struct Case {
  const char* commands;   // after the data
  int message;
  int status;             // exit status of kora
  const char* data = nullptr;   // other data than kData
  const char* options = "";
};

const char* kOneCase = "DATA LIST FREE / dose n r.\nBEGIN DATA\n1 20 2\nEND DATA.\n";
const char* kEqualRates =
    "DATA LIST FREE / dose n r.\nBEGIN DATA\n1 20 5\n2 40 10\n4 20 5\nEND DATA.\n";
const char* kHugeCounts =
    "DATA LIST FREE / dose n r.\nBEGIN DATA\n1 1E308 1E307\n2 1E308 5E307\n4 1E308 9E307\n"
    "END DATA.\n";
const char* kText =
    "DATA LIST FREE / dose n r (A4).\nBEGIN DATA\n1 20 a\n2 20 b\n4 20 c\nEND DATA.\n";

// 501 levels of two doses each: more intercepts than a joint fit is tried with.
const std::string kManyLevels = [] {
  std::string d = "DATA LIST FREE / g dose n r.\nBEGIN DATA\n";
  for (int g = 1; g <= 501; ++g)
    d += std::to_string(g) + " 1 20 " + std::to_string(3 + g % 5) + "\n" + std::to_string(g) +
         " 4 20 " + std::to_string(12 + g % 4) + "\n";
  return d + "END DATA.\n";
}();

const Case kCases[] = {
    {"PROBIT r OF n WITH dose.", 13502, 1, nullptr, "--workspace 1200"},
    {"PROBIT r OF n WITH dose.", 13503, 1, kOneCase},
    {"PROBIT.", 13504, 1},                                        // nothing at all
    {"PROBIT r n WITH dose.", 13504, 1},                          // no OF
    {"PROBIT r OF r WITH dose.", 13504, 1},                       // total is the response
    {"PROBIT r OF n BY g(1 2).", 13504, 1},                       // no WITH
    {"PROBIT r OF n WITH dose /LOG /LOG.", 13505, 1},
    {"PROBIT r OF n WITH dose /FROB.", 13506, 1},
    {"PROBIT r OF n WITH dose /NATRESP X.", 13507, 1},
    {"PROBIT r OF n WITH dose /CRITERIA ITE(X).", 13507, 1},
    {"PROBIT r OF n WITH dose /LOG 0.", 13508, 1},
    {"PROBIT r OF n WITH dose /LOG 1.", 13508, 1},                 // no logarithms to base 1
    {"PROBIT r OF n WITH dose /MODEL PROBIT X.", 13509, 1},
    {"PROBIT r OF n WITH dose BY g(1 2) w.", 13509, 1},
    {"PROBIT r OF n WITH dose /CRITERIA FOO(1).", 13510, 1},
    {"PROBIT r OF n WITH dose /CRITERIA ITE(.", 13510, 1},
    {"PROBIT r OF n BY g WITH dose.", 13511, 1},
    {"PROBIT r OF n BY g(1) WITH dose.", 13512, 1},
    {"PROBIT r OF n BY g(3 1) WITH dose.", 13513, 1},             // low above high
    {"PROBIT r OF n BY g(LO 2) WITH dose.", 13514, 1},
    {"PROBIT r OF n BY g(1 HI) WITH dose.", 13515, 1},
    {"PROBIT r OF n BY g(1 1) WITH dose.", 13516, 1},
    {"PROBIT r OF n BY g(1.2 1.9) WITH dose.", 13516, 1},         // one level after truncation
    {"PROBIT r OF n WITH dose /CRITERIA ITE 5.", 13517, 1},
    {"PROBIT r OF n WITH dose /CRITERIA ITE(5 6).", 13518, 1},
    {"PROBIT r OF n WITH dose /MODEL FOO.", 13519, 1},
    {"PROBIT r OF n WITH dose /NATRESP 0.6 /PRINT NONE.", 13520, 0},   // nothing above the rate
    {"PROBIT r OF n WITH dose /NATRESP 1.", 13521, 1},
    {"PROBIT r OF n WITH dose /LOG FOO.", 13522, 1},
    {"PROBIT r OF n WITH dose /PRINT FOO.", 13523, 1},
    {"PROBIT r OF n WITH dose /MISSING FOO.", 13524, 1},
    {"WEIGHT BY w.\nPROBIT r OF n WITH dose /PRINT NONE.", 13525, 0},
    {"PROBIT r OF n WITH dose /CRITERIA ITE(2.5) P(1.2) /PRINT NONE.", 13526, 0},
    {"PROBIT r OF n WITH dose /CRITERIA ITE(1) /PRINT NONE.", 13527, 0},
    {"PROBIT r OF n BY g(1 2) WITH g /PRINT NONE.", 13528, 0},     // constant in each level
    {"PROBIT r OF n WITH dose.", 13529, 0, kEqualRates},
    {"PROBIT r OF n BY g(1 2) WITH dose /LOG NONE.", 13530, 0},
    {"PROBIT r OF n WITH dose /PRINT NONE.", 13531, 0, kHugeCounts},   // no finite likelihood
    {"PROBIT r OF n WITH dose dose /PRINT NONE.", 13532, 0},       // collinear covariates
    {"PROBIT r OF n BY g(1 501) WITH dose /PRINT NONE.", 13533, 1, kManyLevels.c_str()},
    {"PROBIT rr OF n WITH dose.", 701, 1},
    {"PROBIT 3 OF n WITH dose.", 702, 1},
    {"PROBIT r OF n WITH dose.", 705, 1, kText},
    {"PROBIT responses OF n WITH dose.", 708, 1},
};

TEST(ProbitMessages, EveryReachableMessage) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.commands);
    const auto r = probittest::run(std::string(k.data ? k.data : kData) + k.commands + "\n",
                                 k.options);
    const std::vector<int> found = koratest::numbers(r.out);
    EXPECT_NE(std::find(found.begin(), found.end(), k.message), found.end()) << r.out;
    EXPECT_EQ(r.status, k.status) << r.out;
    EXPECT_FALSE(r.has("nternal")) << r.out;   // no leak or consistency report
  }
}

TEST(ProbitMessages, ParseGoesOnAfterAnErrorAndReportsEach) {
  const auto r = probittest::run(std::string(kData) +
                               "PROBIT r OF q WITH dose /MODEL FOO /PRINT BAR.\n");
  const std::vector<int> found = koratest::numbers(r.out);
  EXPECT_EQ(found, (std::vector<int>{701, 13519, 13523}));
  EXPECT_FALSE(r.has("DATA  Information"));
}

TEST(ProbitMessages, DataThatCannotBeFitted) {
  struct Data {
    const char* what;
    const char* rows;
    int message;       // 0: fitted
    const char* line;  // a data-report line that must appear
  };
  const Data cases[] = {
      {"all responses 0", "1 20 0\n2 20 0\n4 20 0\n", 13529, "3 unweighted cases accepted."},
      {"all responses n", "1 20 20\n2 20 20\n4 20 20\n", 13529, "3 unweighted cases accepted."},
      {"one dose", "2 20 3\n2 20 5\n2 20 9\n", 13528, "3 unweighted cases accepted."},
      {"zero and negative doses under LOG", "0 20 3\n-1 20 5\n2 20 9\n4 20 12\n8 20 18\n", 0,
       "1 cases rejected because LOG-transform can't be done."},
      {"too few cases for the parameters", "0 20 3\n2 20 9\n4 20 12\n", 0,
       "*** Not enough cases accepted in this subfile. Processing skipped."},
      {"more responses than subjects", "1 20 2\n2 20 25\n2 20 6\n4 20 11\n8 20 15\n", 0,
       "1 cases rejected because no. responses is greater than no. subjects."},
      {"missing, zero and negative counts", "1 20 2\n2 . 6\n2 0 0\n4 20 -1\n4 20 11\n8 20 15\n",
       0, "3 cases rejected because of missing data."},
  };
  for (const Data& d : cases) {
    SCOPED_TRACE(d.what);
    const auto r = probittest::run(std::string("DATA LIST FREE / dose n r.\nBEGIN DATA\n") +
                                 d.rows + "END DATA.\nPROBIT r OF n WITH dose.\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(d.line)) << r.out;
    const std::vector<int> found = koratest::numbers(r.out);
    if (d.message) EXPECT_EQ(found, std::vector<int>{d.message}) << r.out;
    else EXPECT_TRUE(found.empty()) << r.out;
    EXPECT_FALSE(r.has("nternal")) << r.out;
  }
}

TEST(ProbitMessages, TheControlCaseIsCountedButNotFittedUnderLog) {
  // Dose 0 is the control group: out of the fit on log doses, in it with LOG NONE.
  const std::string data = "DATA LIST FREE / dose n r.\nBEGIN DATA\n0 20 1\n1 20 4\n2 20 9\n"
                           "4 20 15\nEND DATA.\n";
  const auto logged = probittest::run(data + "PROBIT r OF n WITH dose /PRINT NONE.\n");
  EXPECT_TRUE(logged.has("3 unweighted cases accepted.")) << logged.out;
  EXPECT_TRUE(logged.has("1 case is in the control group."));
  const auto plain = probittest::run(data + "PROBIT r OF n WITH dose /LOG NONE /PRINT NONE.\n");
  EXPECT_TRUE(plain.has("4 unweighted cases accepted.")) << plain.out;
  EXPECT_TRUE(plain.has("1 case is in the control group."));
}

}  // namespace
