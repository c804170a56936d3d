// What the subcommands set, seen in the listing: the log base, the iteration limit, the
// reports chosen by PRINT, the factor range and user-missing values under MISSING.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "probit_listing.h"

namespace {

using probittest::numbers;

TEST(ProbitSettings, LogBaseOfTheDose) {
  // The first frequency row shows the first dose, 10.2, as the model uses it.
  struct Case { const char* log; double shown; };
  const Case cases[] = {
      {"", 1.0086},          // base 10 by default
      {"/LOG", 2.3224},      // natural
      {"/LOG 2", 3.3505},
      {"/LOG NONE", 10.2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.log);
    const auto r = probittest::run(std::string(probittest::kRotenone) +
                                 "PROBIT r OF n WITH dose " + k.log + " /PRINT FREQ.\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The offset 2 takes the whole line two below the heading, which is the first data row: the
    // dose on the model's scale, then the number of subjects, 50 for dose 10.2.
    const auto row = numbers(r, "Residual     Prob", 0, 2);
    ASSERT_GE(row.size(), 2u) << r.out;
    // The tolerance is half a unit in the second decimal: 1.0086 listed as 1.01 is off by 0.0014
    // and passes. The 1e-9 leaves room for binary rounding at the edge.
    EXPECT_NEAR(row[0], k.shown, 0.005 + 1e-9);
    EXPECT_EQ(row[1], 50.0);
  }
}

TEST(ProbitSettings, PrintChoosesTheReports) {
  struct Case {
    const char* print;
    bool freq, ci, rmp, parallel;
  };
  // A bare PRINT gives the same reports as no PRINT at all, and the parallelism test comes only
  // with PARALL or ALL. The words after NONE are there to show that they are passed over.
  const Case cases[] = {
      {"", true, true, true, false},
      {"/PRINT", true, true, true, false},
      {"/PRINT FREQ", true, false, false, false},
      {"/PRINT CI RMP", false, true, true, false},
      {"/PRINT PARALL", false, false, false, true},
      {"/PRINT ALL", true, true, true, true},
      {"/PRINT NONE WHATEVER FOLLOWS", false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.print);
    const auto r = probittest::run(std::string(probittest::kBudworm) +
                                 "PROBIT r OF n BY sex(1 2) WITH dose " + k.print + ".\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // An unknown PRINT keyword is otherwise reported as 13523, so an empty list shows that NONE
    // ends the reading of keywords.
    EXPECT_TRUE(koratest::numbers(r.out).empty()) << r.out;
    EXPECT_EQ(r.has("Observed and Expected Frequencies"), k.freq);
    EXPECT_EQ(r.has("Confidence Limits for Effective"), k.ci);
    EXPECT_EQ(r.has("Estimates of Relative Median Potency"), k.rmp);
    EXPECT_EQ(r.has("Parallelism Test"), k.parallel);
  }
  // Without a factor there is nothing to be parallel to.
  const auto r = probittest::run(std::string(probittest::kRotenone) +
                               "PROBIT r OF n WITH dose /PRINT PARALL.\n");
  EXPECT_FALSE(r.has("Parallelism Test"));
}

TEST(ProbitSettings, IterationLimitIsRoundedAndStopsTheFit) {
  const auto r = probittest::run(std::string(probittest::kRotenone) +
                               "PROBIT r OF n WITH dose /CRITERIA ITE(2.5) /PRINT NONE.\n");
  // The half goes up: 2.5 becomes 3, where rounding to even would give 2.
  EXPECT_TRUE(r.has("Number of iterations = 3")) << r.out;
  EXPECT_TRUE(r.has("Optimal solution not found."));
  // The whole list is compared, so the rounding itself must bring no message of its own; only the
  // fit that ran out of iterations is reported.
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{13527});
}

TEST(ProbitSettings, FactorRangeIsTruncated) {
  // The range 2.9 to 5.2 becomes 2 to 5. Only the case of group 6 falls outside; with the lower
  // bound left at 2.9 the three cases of group 2 would be rejected as well.
  const auto r = probittest::run(
      "DATA LIST FREE / g dose n r.\nBEGIN DATA\n"
      "2 1 20 2\n2 2 20 6\n2 4 20 11\n5 1 20 1\n5 2 20 4\n5 4 20 9\n6 1 20 3\n"
      "END DATA.\nPROBIT r OF n BY g(2.9 5.2) WITH dose /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("1 cases rejected because of out-of-range group values."));
  // Levels 3 and 4 have no cases but keep their rows with a count of 0. Level 2 is one line below
  // the heading and level 5 four, hence the offset level - 1.
  for (int level = 2; level <= 5; ++level) {
    const auto row = numbers(r, "Level  N of Cases", 0, level - 1);
    ASSERT_GE(row.size(), 2u) << r.out;
    EXPECT_EQ(row[0], level);
    EXPECT_EQ(row[1], level == 2 || level == 5 ? 3 : 0);
  }
}

TEST(ProbitSettings, MissingIncludeMakesUserMissingValuesValid) {
  // The value 9 declared missing is the response at dose 4, so exactly one of the five cases
  // changes sides between the two runs.
  const std::string data =
      "DATA LIST FREE / dose n r.\nBEGIN DATA\n"
      "1 20 2\n2 20 6\n4 20 9\n8 20 15\n16 20 19\nEND DATA.\nMISSING VALUES r (9).\n";
  const auto excluded = probittest::run(data + "PROBIT r OF n WITH dose /PRINT NONE.\n");
  EXPECT_TRUE(excluded.has("4 unweighted cases accepted.")) << excluded.out;
  EXPECT_TRUE(excluded.has("1 cases rejected because of missing data."));
  const auto included =
      probittest::run(data + "PROBIT r OF n WITH dose /MISSING INCLUDE /PRINT NONE.\n");
  EXPECT_TRUE(included.has("5 unweighted cases accepted.")) << included.out;
  EXPECT_TRUE(included.has("0 cases rejected because of missing data."));
}

// A check-only run reports what the command needs, as the full run does, and analyses
// nothing; a command in error reports only its error.
TEST(ProbitSettings, CheckOnlyRunReportsWhatItNeeds) {
  const std::string command = std::string(probittest::kRotenone) + "PROBIT r OF n WITH dose.\n";
  const auto full = probittest::run(command);
  const auto r = probittest::run(command, "--check");
  EXPECT_EQ(r.status, 0) << r.out;
  const size_t at = full.out.find("PROBIT needs ");
  ASSERT_NE(at, std::string::npos) << full.out;
  // The text is taken from the full run up to the end of its line, so the check-only run must
  // state the same need word for word, whatever the amount is.
  const std::string line = full.out.substr(at, full.out.find('\n', at) - at);
  EXPECT_TRUE(r.has(line)) << r.out;
  EXPECT_FALSE(r.has("DATA  Information"));
  EXPECT_FALSE(r.has("Parameter estimates"));
  const auto bad = probittest::run(std::string(probittest::kRotenone) +
                                   "PROBIT r OF n WITH dose /MODEL SIDEWAYS.\n", "--check");
  EXPECT_NE(bad.status, 0) << bad.out;
  EXPECT_FALSE(bad.has("needs")) << bad.out;
}

}  // namespace
