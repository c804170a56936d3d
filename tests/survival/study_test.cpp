// SURVIVAL on a generated study of 600 cases (three groups, case weights, user-missing times,
// censoring by status code): life tables, medians and Gehan comparisons against values computed
// apart from the textbook formulas (reference_values.py in this folder), to every printed digit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kora_run.h"

namespace {

// The study: the same formula as reference_values.py; a time of 99 is user-missing.
std::string study_data() {
  std::ostringstream out;
  out << "DATA LIST FREE / time status group wt.\nBEGIN DATA\n";
  for (int i = 1; i <= 600; ++i) {
    // The product stays in integers, at most 600 * 7919, and only the remainder is divided, so a
    // time has one decimal. 613 is prime and i stays below it, so no remainder repeats or is zero:
    // the valid times are distinct and run from 0.1 to 61.2. For i = 1 the remainder is 563,
    // giving 56.3.
    const double time = i % 29 == 0 ? 99 : ((i * 7919) % 613) / 10.0;
    // The test for 5 comes first, so i = 115, a multiple of both 5 and 23, gets 0. The commands
    // count only code 1 as an event, which makes 0 and 9 both censored.
    const int status = i % 5 == 0 ? 0 : (i % 23 == 0 ? 9 : 1);
    // Groups rotate 2, 3, 1 with i, and every fourth case has weight 3, so the weights of all 600
    // cases add up to 450 + 3 * 150 = 900.
    out << time << ' ' << status << ' ' << 1 + i % 3 << ' ' << (i % 4 == 0 ? 3 : 1) << '\n';
  }
  // Twenty cases have the time 99, five of them with weight 3. They take 30 from the total weight
  // of 900, and the 870 left are the 292, 289 and 289 that enter the three tables.
  out << "END DATA.\nMISSING VALUES time (99).\nWEIGHT BY wt.\n";
  return out.str();
}

const char* const kRows[] = {
    // group 1
    "   0.0   292.0    10.0   287.0    43.0  0.1498  0.8502  0.8502  0.0150  0.0162  0.0211  0.0021  0.0025",
    "  10.0   239.0    13.0   232.5    36.0  0.1548  0.8452  0.7185  0.0132  0.0168  0.0269  0.0020  0.0028",
    "  20.0   190.0    11.0   184.5    36.0  0.1951  0.8049  0.5783  0.0140  0.0216  0.0301  0.0022  0.0036",
    "  30.0   143.0    12.0   137.0    31.0  0.2263  0.7737  0.4475  0.0131  0.0255  0.0312  0.0022  0.0045",
    "  40.0   100.0     9.0    95.5    38.0  0.3979  0.6021  0.2694  0.0178  0.0497  0.0292  0.0026  0.0078",
    "  50.0+   53.0    15.0    45.5    38.0  0.8352  0.1648  0.0444     **      **   0.0156     **      **",
    // group 2
    "   0.0   289.0    12.0   283.0    33.0  0.1166  0.8834  0.8834  0.0117  0.0124  0.0191  0.0019  0.0022",
    "  10.0   244.0     9.0   239.5    36.0  0.1503  0.8497  0.7506  0.0133  0.0163  0.0261  0.0021  0.0027",
    "  20.0   199.0    11.0   193.5    38.0  0.1964  0.8036  0.6032  0.0147  0.0218  0.0300  0.0022  0.0035",
    "  30.0   150.0     9.0   145.5    39.0  0.2680  0.7320  0.4415  0.0162  0.0310  0.0312  0.0024  0.0049",
    "  40.0   102.0     8.0    98.0    41.0  0.4184  0.5816  0.2568  0.0185  0.0529  0.0285  0.0026  0.0080",
    "  50.0+   53.0    16.0    45.0    37.0  0.8222  0.1778  0.0457     **      **   0.0155     **      **",
    // group 3
    "   0.0   289.0    13.0   282.5    32.0  0.1133  0.8867  0.8867  0.0113  0.0120  0.0189  0.0019  0.0021",
    "  10.0   244.0     9.0   239.5    38.0  0.1587  0.8413  0.7460  0.0141  0.0172  0.0263  0.0021  0.0028",
    "  20.0   197.0    12.0   191.0    39.0  0.2042  0.7958  0.5937  0.0152  0.0227  0.0302  0.0022  0.0036",
    "  30.0   146.0    11.0   140.5    34.0  0.2420  0.7580  0.4500  0.0144  0.0275  0.0314  0.0023  0.0047",
    "  40.0   101.0    13.0    94.5    35.0  0.3704  0.6296  0.2834  0.0167  0.0455  0.0298  0.0025  0.0075",
    "  50.0+   53.0    12.0    47.0    41.0  0.8723  0.1277  0.0362     **      **   0.0143     **      **",
};

// Lines of the listing in order: each expected line must follow the one before.
void expect_in_order(const koratest::Result& r, const std::vector<std::string>& want) {
  // The offset is local, so each call searches from the top of the listing again.
  size_t at = 0;
  for (const std::string& line : want) {
    // This is a substring search, so other output may stand between two expected texts, and a text
    // without its newline may match part of a line.
    const size_t found = r.out.find(line, at);
    // A fatal assertion needs a function returning void. It leaves only this helper: the calling
    // test goes on with its next statement.
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": [" << line << "]\n" << r.out;
    // Moving past the whole match means that a text expected twice must be printed twice.
    at = found + line.size();
  }
}

TEST(SurvivalStudy, LifeTablesAgreeWithTheActuarialFormulas) {
  // THRU 50 BY 10 gives five closed intervals and the open one from 50, which makes the six rows
  // per group.
  const auto r = koratest::run(study_data() +
                               "SURVIVAL TABLES=time BY group(1,3) /INTERVALS=THRU 50 BY 10 "
                               "/STATUS=status(1).\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> want;
  for (int g = 0; g < 3; ++g) {
    want.push_back("for  GROUP                                              =       " + std::to_string(g + 1));
    // The index runs from 0 to 17, so a change in the number of intervals must change both this 6
    // and the table of rows.
    for (int k = 0; k < 6; ++k) want.push_back(kRows[6 * g + k]);
    // Expecting the note after each group's rows ties it to that group, since the next heading is
    // only searched for beyond it.
    want.push_back(" **     These calculations for the last interval are meaningless.");
  }
  expect_in_order(r, want);
  // The median is interpolated in the interval where the cumulative proportion passes one half.
  // Group 1 falls from 0.5783 at 30 to 0.4475 at 40, so it is 30 + 10 * 0.0783 / 0.1308 = 35.99.
  expect_in_order(r, {" The median survival time for these data is  35.99\n",
                      " The median survival time for these data is  36.38\n",
                      " The median survival time for these data is  36.52\n"});
  // Observations are counted without weights and include the cases with a missing time, so this is
  // 600 and neither 900 nor 870.
  EXPECT_TRUE(r.has("This subfile contains:     600 observations")) << r.out;
  EXPECT_EQ(r.count("This subfile contains:"), 1);
}

TEST(SurvivalStudy, GehanExactOverallAndPairwise) {
  const auto r = koratest::run(study_data() +
                               "SURVIVAL TABLES=time BY group(1,3) /INTERVALS=THRU 50 BY 10 "
                               "/STATUS=status(1) /PRINT=NOTABLE /COMPARE /CALCULATE=COMPARE PAIRWISE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has(" Life Table"));
  // Total N is a sum of weights, and the mean scores times N cancel over the groups. Pairwise
  // scores are worked out afresh within the two groups, so a group's pairwise means add up to its
  // overall mean: -7.6404 - 7.9486 = -15.5890 for group 1.
  expect_in_order(r, {
      " Comparison of survival experience using the Wilcoxon (Gehan) statistic",
      "  Overall comparison    statistic        0.558  D.F.     2   Prob.  0.7567",
      "  Group  label                Total N   Uncen     Cen  Pct Cen  Mean Score",
      "      1                           292     222      70    23.97    -15.5890",
      "      2                           289     224      65    22.49      6.0934",
      "      3                           289     219      70    24.22      9.6574",
      "  Pairwise comparison   statistic        0.390  D.F.     1   Prob.  0.5323",
      "      1                           292     222      70    23.97     -7.6404",
      "      2                           289     224      65    22.49      7.7197",
      "  Pairwise comparison   statistic        0.428  D.F.     1   Prob.  0.5131",
      "      1                           292     222      70    23.97     -7.9486",
      "      3                           289     219      70    24.22      8.0311",
      "  Pairwise comparison   statistic        0.018  D.F.     1   Prob.  0.8936",
      "      2                           289     224      65    22.49     -1.6263",
      "      3                           289     219      70    24.22      1.6263",
  });
}

TEST(SurvivalStudy, ApproximateComparisonFromTheIntervalCounts) {
  const auto r = koratest::run(study_data() +
                               "SURVIVAL TABLES=time BY group(1,3) /INTERVALS=THRU 50 BY 10 "
                               "/STATUS=status(1) /PRINT=NOTABLE /COMPARE /CALCULATE=APPROXIMATE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The counts and censored percentages equal those of the exact comparison; only the scores, and
  // with them the statistic, change when cases are compared by interval.
  expect_in_order(r, {
      " Approximate comparison of survival experience using the Wilcoxon (Gehan) stat.",
      "  Overall comparison    statistic        0.454  D.F.     2   Prob.  0.7968",
      "      1                           292     222      70    23.97    -14.1336",
      "      2                           289     224      65    22.49      4.6298",
      "      3                           289     219      70    24.22      9.6505",
  });
  EXPECT_FALSE(r.has("Pairwise"));
}

// Gehan's remission times: 6-MP against placebo, 21 patients each. W = 271 (Gehan's own value);
// the statistic 13.011 comes from the pairwise scores computed apart.
TEST(SurvivalStudy, RemissionTimesOfTwoTreatments) {
  // Several cases share a line, which the FREE format allows. A time on a boundary belongs to the
  // interval it starts: the two placebo relapses at 5 count in 5 to 10.
  const std::string data =
      "DATA LIST FREE / weeks relapse drug.\nBEGIN DATA\n"
      "6 1 1 6 1 1 6 1 1 6 0 1 7 1 1 9 0 1 10 1 1 10 0 1 11 0 1 13 1 1 16 1 1 17 0 1 19 0 1\n"
      "20 0 1 22 1 1 23 1 1 25 0 1 32 0 1 32 0 1 34 0 1 35 0 1\n"
      "1 1 2 1 1 2 2 1 2 2 1 2 3 1 2 4 1 2 4 1 2 5 1 2 5 1 2 8 1 2 8 1 2 8 1 2 8 1 2\n"
      "11 1 2 11 1 2 12 1 2 12 1 2 15 1 2 17 1 2 22 1 2 23 1 2\n"
      "END DATA.\nVALUE LABELS drug 1 '6-MP' 2 'Placebo'.\n"
      "SURVIVAL TABLES=weeks BY drug(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=relapse(1)\n"
      "  /COMPARE /CALCULATE=PAIRWISE.\n";
  const auto r = koratest::run(data);
  ASSERT_EQ(r.status, 0) << r.out;
  // W is the mean score times the group size, 12.9048 * 21 = 271, and the other group has the same
  // sum with the opposite sign.
  expect_in_order(r, {
      "  Overall comparison    statistic       13.011  D.F.     1   Prob.  0.0003",
      "      1  6-MP                      21       9      12    57.14     12.9048",
      "      2  Placebo                   21      21       0     0.00    -12.9048",
  });
  // Two groups: no pairwise section even when it is asked for.
  EXPECT_FALSE(r.has("Pairwise comparison"));
  // Placebo: every patient relapses by week 25; 6-MP's median lies in the interval 20 to 25.
  expect_in_order(r, {" The median survival time for these data is  23.56\n",
                      " The median survival time for these data is   7.92\n"});
  // From the interval counts: events tied within their interval, withdrawals after them.
  std::string approximate = data;
  // 19 is the length of the text replaced. If the command above is reworded so that the search
  // fails, replace throws std::out_of_range and the test fails here.
  approximate.replace(approximate.find("/CALCULATE=PAIRWISE"), 19, "/CALCULATE=APPROXIMATE");
  const auto a = koratest::run(approximate);
  ASSERT_EQ(a.status, 0) << a.out;
  expect_in_order(a, {
      "  Overall comparison    statistic       14.917  D.F.     1   Prob.  0.0001",
      "      1  6-MP                      21       9      12    57.14     13.8571",
      "      2  Placebo                   21      21       0     0.00    -13.8571",
  });
}

// The worked example: scores -3, -1, 1, 3; STAT = 3 * (4/2 + 4/2) / 20 = 0.6 with 1 D.F.
TEST(SurvivalStudy, GehanWorkedExample) {
  // A score is the number of cases known to be outlived minus the number known to live longer.
  // Group 1, at times 1 and 3, scores -3 and 1; group 2, at 2 and 4, scores -1 and 3. The sums -2
  // and 2 give the squares 4, and 20 is 9 + 1 + 1 + 9.
  const auto r = koratest::run(
      "DATA LIST FREE / t s g.\nBEGIN DATA\n1 1 1\n3 1 1\n2 1 2\n4 0 2\nEND DATA.\n"
      "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 4 BY 1 /STATUS=s(1) /PRINT=NOTABLE\n"
      " /COMPARE /CALCULATE=COMPARE PAIRWISE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  expect_in_order(r, {
      "  Overall comparison    statistic        0.600  D.F.     1   Prob.  0.4386",
      "      1                             2       2       0     0.00     -1.0000",
      "      2                             2       1       1    50.00      1.0000",
  });
}

}  // namespace

namespace {

// Comparisons within each value of a second-order variable: H = 1 holds the worked example
// (0.600), H = 2 an event and a censored time at one moment (scores -1 and +1: 1.000).
TEST(SurvivalStudy, ComparisonsWithinSecondOrderValues) {
  const std::string data =
      "DATA LIST FREE / t s g h.\nBEGIN DATA\n1 1 1 1\n3 1 1 1\n2 1 2 1\n4 0 2 1\n1 1 1 2\n1 0 2 2\n"
      "END DATA.\n";
  // Both methods must give the same figures here: with intervals of width 1 each distinct time has
  // its own interval, and a withdrawal ranks after an event in the same one.
  for (const char* how : {"EXACT", "APPROXIMATE"}) {
    const auto r = koratest::run(data +
                                 "SURVIVAL TABLES=t BY g(1,2) BY h(1,2) /INTERVALS=THRU 5 BY 1 /STATUS=s(1)"
                                 " /PRINT=NOTABLE /COMPARE /CALCULATE=" + how + ".\n");
    ASSERT_EQ(r.status, 0) << how << r.out;
    const std::string heading = std::string(17, ' ') + "for  H" + std::string(7 + 2 + 40, ' ') + " =       ";
    // Each statistic is searched for after its own heading, so results printed under the wrong
    // value of H would fail. For H = 2 the statistic is 1 * (1/1 + 1/1) / 2 = 1.
    expect_in_order(r, {heading + "1",
                        "  Overall comparison    statistic        0.600  D.F.     1   Prob.  0.4386",
                        heading + "2",
                        "  Overall comparison    statistic        1.000  D.F.     1   Prob.  0.3173"});
  }
}

}  // namespace
