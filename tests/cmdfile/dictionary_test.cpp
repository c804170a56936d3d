// MISSING VALUES, VARIABLE LABELS, VALUE LABELS, WEIGHT and SPLIT FILE, seen through the
// test procedure's counts and weighted means (expected values worked out by hand).
#include "harness.h"

namespace cmdtest {
namespace {

// The values sum to 23, so with none missing the mean is 23 / 7 = 3.285714. Leaving any out
// changes the count as well as the mean.
constexpr const char* kSeven =
    "DATA LIST FREE / X.\n"
    "BEGIN DATA\n"
    "1 2 3 4 5 9 -1\n"
    "END DATA\n";

struct MissingCase {
  const char* values;      // the missing values given
  const char* option;      // TESTPROC subcommand
  const char* expected;    // the variable's line
};
// The rows mix single values, ranges open at either end and a range with a value beside it:
// (LOWEST THRU 0, 9) drops -1 by the range and 9 by the value. () declares none, and INCLUDE in
// the last row makes the declared 9 count as valid.
const MissingCase kMissing[] = {
    {"(9)", "", "valid 6 missing 1 mean       2.333333"},                // 14 / 6
    {"(9, -1)", "", "valid 5 missing 2 mean       3.000000"},            // 15 / 5
    {"(1 2 3)", "", "valid 4 missing 3 mean       4.250000"},            // 17 / 4
    {"(LO THRU 1)", "", "valid 5 missing 2 mean       4.600000"},        // 23 / 5
    {"(4 THRU HIGHEST)", "", "valid 4 missing 3 mean       1.250000"},   // 5 / 4
    {"(LOWEST THRU 0, 9)", "", "valid 5 missing 2 mean       3.000000"}, // 15 / 5
    {"()", "", "valid 7 missing 0 mean       3.285714"},                 // 23 / 7
    {"(9)", "/MISSING=INCLUDE", "valid 7 missing 0 mean       3.285714"},
};

TEST(MissingValues, DiscreteValuesAndRangesAreHonoured) {
  // TESTPROC comes from a library that may not have been built; the skip returns from the test
  // before kora is started.
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  for (const MissingCase& c : kMissing) {
    Workspace w;
    // X is given three times in one command and only the last list may hold. If the 1 also stayed
    // missing, the first row would give 13 / 5 = 2.6 instead of 14 / 6.
    Result r = w.run(std::string(kSeven) + "MISSING VALUES X (1) X (9) / X " + c.values + ".\n" +
                     "TESTPROC X " + c.option + ".\n");
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.status, 0) << c.values << "\n" << r.listing;
    EXPECT_TRUE(r.has(std::string("  X        ") + c.expected)) << c.values << "\n" << r.listing;
  }
}

// Each procedure judges by the missing values of its moment: given, changed and cleared
// between procedures of one run, and a new active file with none of the old ones.
TEST(MissingValues, EachProcedureSeesTheMissingValuesGivenBeforeIt) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  // The (9) given just before the second DATA LIST must go with the old file: were it kept, the
  // new X would have one valid case with mean 2 instead of two with mean 5.5.
  Result r = w.run(std::string(kSeven) +
                   "TESTPROC X.\n"
                   "MISSING VALUES X (9).\n"
                   "TESTPROC X.\n"
                   "MISSING VALUES X (LO THRU 1).\n"
                   "TESTPROC X.\n"
                   "MISSING VALUES X ().\n"
                   "TESTPROC X.\n"
                   "MISSING VALUES X (9).\n"
                   "DATA LIST FREE / X G.\n"
                   "BEGIN DATA\n"
                   "9 1 2 1\n"
                   "END DATA\n"
                   "TESTPROC X.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const char* expected[] = {
      "valid 7 missing 0 mean       3.285714",   // 23 / 7
      "valid 6 missing 1 mean       2.333333",   // 14 / 6
      "valid 5 missing 2 mean       4.600000",   // 23 / 5: 1 and -1 out
      "valid 7 missing 0 mean       3.285714",
      "valid 2 missing 0 mean       5.500000",   // the new file's 9 and 2
  };
  int at = 0;
  for (const char* line : expected) {
    at = r.find(std::string("  X        ") + line, at);
    ASSERT_GE(at, 0) << line << "\n" << r.listing;
    // Step past the line just matched, so that one listing line cannot serve two expectations and
    // the lines must come in the order of the procedures. The first and fourth texts are the same.
    ++at;
  }
}

TEST(MissingValues, SystemMissingCountsAsMissingEvenWithInclude) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  // The lone period is read as system-missing. INCLUDE brings back the declared 4 but not that
  // case, giving (2 + 4) / 2 = 3; without INCLUDE only the 2 would be valid.
  Result r = w.run("DATA LIST LIST / X.\nBEGIN DATA\n2\n.\n4\nEND DATA\n"
                   "MISSING VALUES X (4).\n"
                   "TESTPROC X /MISSING=INCLUDE.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_TRUE(r.has("valid 2 missing 1 mean       3.000000")) << r.listing;
}

TEST(Labels, VariableAndValueLabelsReachTheProcedure) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  // Each value of G has one case, so the split makes two groups, each showing its own value label.
  // The comma inside the quoted label of X must not end it.
  Result r = w.run(
      "DATA LIST FREE / G X.\n"
      "BEGIN DATA\n"
      "1 10 2 20\n"
      "END DATA\n"
      "VARIABLE LABELS X 'Height, in cm' / G 'Group'.\n"
      "VALUE LABELS G 1 'first' 2 'second' / X 10 'ten'.\n"
      "SPLIT FILE BY G.\n"
      "TESTPROC X /SPLITS.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.has("  Split G=      1.000000 (first)")) << r.listing;
  EXPECT_TRUE(r.has("  Split G=      2.000000 (second)")) << r.listing;
  EXPECT_TRUE(r.has("mean      10.000000 (Height, in cm)")) << r.listing;
}

TEST(Weight, CasesCountByTheirWeightUntilWeightOff) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  Result r = w.run(
      "DATA LIST LIST / X W.\n"
      "BEGIN DATA\n"
      "1 1\n"
      "2 3\n"
      "6 0.5\n"
      "END DATA\n"
      "WEIGHT BY W.\n"
      "TESTPROC X.\n"
      "WEIGHT OFF.\n"
      "TESTPROC X.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // Weighted: (1 + 6 + 3) / 4.5; unweighted: 9 / 3.
  const int weighted = r.find("Group 1 cases 3 weight       4.500000");
  // The number of cases stays 3 in both procedures and only the sum of weights differs, 1 + 3 +
  // 0.5 = 4.5 against 3. Stopping here also keeps a -1 from being used to index the lines.
  ASSERT_GE(weighted, 0) << r.listing;
  EXPECT_NE(r.lines[weighted + 1].find("mean       2.222222"), std::string::npos) << r.listing;
  const int plain = r.find("Group 1 cases 3 weight       3.000000", weighted + 1);
  ASSERT_GE(plain, 0) << r.listing;
  EXPECT_NE(r.lines[plain + 1].find("mean       3.000000"), std::string::npos) << r.listing;
}

TEST(SplitFile, GroupsAreRunsOfConsecutiveCasesInFileOrder) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  // A group starts wherever G or S changes: the pairs run 2a 2a 1a 1b 2b. G = 2 comes back in the
  // last case, but with another S, so no pair repeats.
  Result r = w.run(
      "DATA LIST FREE / G (F2.0) S (A2) X.\n"
      "BEGIN DATA\n"
      "2 a 1  2 a 3  1 a 5  1 b 7  2 b 9\n"
      "END DATA\n"
      "SPLIT FILE BY G S.\n"
      "TESTPROC X /SPLITS.\n"
      "SPLIT FILE OFF.\n"
      "TESTPROC X.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // Each row holds parts of three lines that follow one another: the group's heading, its split
  // values and its mean.
  const char* groups[][3] = {
      {"Group 1 cases 2", "G=      2.000000 S=a", "mean       2.000000"},
      {"Group 2 cases 1", "G=      1.000000 S=a", "mean       5.000000"},
      {"Group 3 cases 1", "G=      1.000000 S=b", "mean       7.000000"},
      {"Group 4 cases 1", "G=      2.000000 S=b", "mean       9.000000"},
  };
  int at = 0;
  for (const auto& g : groups) {
    at = r.find(g[0], at);
    ASSERT_GE(at, 0) << g[0] << "\n" << r.listing;
    EXPECT_NE(r.lines[at + 1].find(g[1]), std::string::npos) << r.lines[at + 1];
    EXPECT_NE(r.lines[at + 2].find(g[2]), std::string::npos) << r.lines[at + 2];
  }
  EXPECT_FALSE(r.has("Group 5"));
  // Without split variables every case is in one group.
  const int whole = r.find("Group 1 cases 5", at);
  ASSERT_GE(whole, 0) << r.listing;
  // No split line comes between here, so the mean is one line below the heading, not two: (1 + 3 +
  // 5 + 7 + 9) / 5 = 5.
  EXPECT_NE(r.lines[whole + 1].find("mean       5.000000"), std::string::npos);
}

TEST(SplitFile, GroupsThatComeBackAreReportedOnce) {
  if (!have_testproc()) GTEST_SKIP() << "test procedure not built";
  Workspace w;
  // G runs 1 1 2 1 2: groups 3 and 4 repeat the values of groups 1 and 2.
  Result r = w.run("DATA LIST FREE / G X.\nBEGIN DATA\n1 1  1 2  2 3  1 4  2 5\nEND DATA\n"
                   "SPLIT FILE BY G.\nTESTPROC X.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // Cases 4 and 5 both start a group whose value was seen before, yet message 308 may come only
  // once, for the first of them.
  EXPECT_EQ(r.messages(), std::vector<int>{308}) << r.listing;
  EXPECT_TRUE(r.has("case 4 starts a second group")) << r.listing;
  // kora has no command that sorts: the data are sorted before they are read
  EXPECT_TRUE(r.has("Sort the data by them before kora reads it")) << r.listing;
  EXPECT_FALSE(r.has("Sort the file")) << r.listing;
  EXPECT_TRUE(r.has("Group 4 cases 1")) << r.listing;   // still analysed as the data run

  // G runs 1 1 2, so no value comes back and neither of the two procedures may give a message.
  Result sorted = w.run("DATA LIST FREE / G X.\nBEGIN DATA\n1 1  1 2  2 3\nEND DATA\n"
                        "SPLIT FILE BY G.\nTESTPROC X.\nTESTPROC X.\n");
  EXPECT_TRUE(sorted.messages().empty()) << sorted.listing;
}

}  // namespace
}  // namespace cmdtest
