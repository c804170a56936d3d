// PROBIT fits against values computed apart: the certified rotenone fits, and maximum
// likelihood by Newton's method on the log-likelihood (observed information from its exact
// gradient, Pearson's sum, Fieller's limits of the dose ratio, the chi-square difference of
// the separate fits) for a factor, a natural response rate estimated or fixed, and a forced
// heterogeneity factor. Every printed digit must agree: the tolerance is half a unit of the
// last digit printed.
#include <cmath>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "probit_listing.h"

namespace {

using probittest::numbers;

// Locates one number in a PROBIT listing and states what it must be. Each test runs a whole
// command text, requires status 0 and passes a table of these to check, which finds the line by
// key, nth and offset and then picks the number by index. With offset 0 the numbers counted are
// those after the key, so the 2 in "1 VS.  2" is index 0 and the potency is index 1.
struct Value {
  const char* key;   // text of the line
  int nth;           // which line holding the key
  int offset;        // lines further on (the whole line is read then)
  int index;         // which number of the line
  double want;
  int decimals;      // printed decimals
};

// Compares each listed number with its expected value. The trace names the key, nth, offset and
// index, since a failure here would otherwise point to the same line for every table entry.
void check(const koratest::Result& r, const std::vector<Value>& values) {
  for (const Value& v : values) {
    SCOPED_TRACE(std::string(v.key) + " #" + std::to_string(v.nth) + "+" +
                 std::to_string(v.offset) + " [" + std::to_string(v.index) + "]");
    const std::vector<double> got = numbers(r, v.key, v.nth, v.offset);
    // Guards the indexing below when the line is not found or is too short. A fatal failure
    // returns from this function alone: the remaining values are skipped, but the calling test
    // goes on.
    ASSERT_GT(static_cast<int>(got.size()), v.index);
    // With 5 decimals the tolerance is 0.000005, and with 0 decimals it is 0.5, which still tells
    // whole degrees of freedom apart. The added 1e-9 absorbs binary rounding when a value lies
    // right on the half unit.
    EXPECT_NEAR(got[v.index], v.want, 0.5 * std::pow(10.0, -v.decimals) + 1e-9);
  }
}

// The listing shows variable names in capitals although the commands write dose. The long run of
// blanks matches the coefficient row but not the matrix row, so nth counts models here; the
// shorter " DOSE     " used below matches both rows, which is why it needs nth 1 and 3.
constexpr const char* kSlope = "DOSE              ";
// This is a heading: the first intercept stands two lines below it and a second factor level's
// three lines below, hence offsets 2 and 3.
constexpr const char* kIntercept = "Intercept/S.E.";
// The same text ends the parallelism test's line, so a factor run has both. Pearson's line comes
// first and is nth 0; index 0 is the statistic, 1 the degrees of freedom and 2 the probability.
constexpr const char* kPearson = "Chi Square =";

TEST(ProbitFit, RotenoneCertifiedEstimatesBothModels) {
  // The tests that read the log10 columns of the limits and potencies set this width; those that
  // leave it out read only the doses or ratios and their limits.
  const auto r = probittest::run(std::string("SET WIDTH 132.\n") + probittest::kRotenone +
                               "PROBIT r OF n WITH dose /MODEL BOTH.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The dose for a response of 0.50 follows from the coefficients: for logit, 4.886912 / 7.146178
  // = 0.683850 is its log10 (index 3), and 10 to that power is 4.828918 (index 0).
  check(r, {
               // logit first
               {kSlope, 0, 0, 0, 7.146178, 5},
               {kSlope, 0, 0, 1, 0.892753, 5},
               {kIntercept, 0, 2, 0, -4.886912, 5},
               {kIntercept, 0, 2, 1, 0.642927, 5},
               {kPearson, 0, 0, 0, 1.421795, 3},
               {kPearson, 0, 0, 1, 3, 0},
               {kPearson, 0, 0, 2, 0.700434, 3},
               {"^  0.50  ", 0, 0, 0, 4.828918, 5},
               {"^  0.50  ", 0, 0, 3, 0.683850, 5},
               // then probit
               {kSlope, 1, 0, 0, 4.213197, 5},
               {kSlope, 1, 0, 1, 0.478303, 5},
               {kIntercept, 1, 2, 0, -2.887463, 5},
               {kIntercept, 1, 2, 1, 0.350134, 5},
               {kPearson, 1, 0, 0, 1.728875, 3},
               {kPearson, 1, 0, 2, 0.630533, 3},
               {"^  0.50  ", 1, 0, 0, 4.845492, 5},
               {"^  0.50  ", 1, 0, 3, 0.685338, 5},
               // Fieller limits without heterogeneity (t = 1.96)
               {"^  0.50  ", 1, 0, 1, 4.363420167, 5},
               {"^  0.50  ", 1, 0, 2, 5.354236641, 5},
               {"^  0.01  ", 1, 0, 1, 0.916562364, 5},
               {"^  0.01  ", 1, 0, 2, 1.756001303, 5},
           });
  // Both probabilities, 0.700 and 0.631, are above 0.15, so no factor enters the limits and the
  // normal 1.96 is used.
  EXPECT_TRUE(r.has("is NOT significant, no heterogeneity"));
}

TEST(ProbitFit, FactorLevelsParallelismLimitsAndPotency) {
  struct Case {
    const char* model;
    std::vector<Value> values;
  };
  // The levels share one slope and have an intercept each. For probit, level 1 gives 1.406685 /
  // 2.100949 = 0.669547 and level 2 gives 2.060330 / 2.100949 = 0.980666 as log10 of the 0.50
  // dose. Their difference, -0.311119, is the log10 of the potency 0.488519. The parallelism test
  // has 1 degree of freedom, for the one extra slope that separate fits of two levels take.
  const Case cases[] = {
      {"PROBIT",
       {
           {kSlope, 0, 0, 0, 2.1009494221, 5},
           {kSlope, 0, 0, 1, 0.2346750514, 5},
           {kIntercept, 0, 2, 0, -1.4066851317, 5},
           {kIntercept, 0, 2, 1, 0.2146585754, 5},
           {kIntercept, 0, 3, 0, -2.0603303752, 5},
           {kIntercept, 0, 3, 1, 0.253425175, 5},
           {kPearson, 0, 0, 0, 4.524737, 3},
           {kPearson, 0, 0, 1, 9, 0},
           {kPearson, 0, 0, 2, 0.873618, 3},
           {"Parallelism Test Chi Square =", 0, 0, 0, 1.842027, 3},
           {"Parallelism Test Chi Square =", 0, 0, 1, 1, 0},
           {"Parallelism Test Chi Square =", 0, 0, 2, 0.174714, 3},
           // level 1 (first table), level 2 (second table)
           {"^  0.50  ", 0, 0, 0, 4.672478982, 5},
           {"^  0.50  ", 0, 0, 1, 3.423521417, 5},
           {"^  0.50  ", 0, 0, 2, 6.341240121, 5},
           {"^  0.50  ", 0, 0, 3, 0.6695473565, 5},
           {"^  0.50  ", 0, 0, 4, 0.5344730491, 5},
           {"^  0.50  ", 0, 0, 5, 0.8021741987, 5},
           {"^  0.01  ", 1, 0, 0, 0.747106036, 5},
           {"^  0.01  ", 1, 0, 1, 0.354701557, 5},
           {"^  0.01  ", 1, 0, 2, 1.238847783, 5},
           {"^  0.01  ", 1, 0, 4, -0.4501369049, 5},
           {"^  0.01  ", 1, 0, 5, 0.0930179478, 5},
           // potency of level 1 relative to level 2: ED50(1) / ED50(2)
           {"^  1 VS.", 0, 0, 1, 0.4885185045, 4},
           {"^  1 VS.", 0, 0, 2, 0.312204568, 5},
           {"^  1 VS.", 0, 0, 3, 0.746911103, 5},
           {"^  1 VS.", 0, 0, 4, -0.3111189811, 5},
           {"^  1 VS.", 0, 0, 5, -0.5055607469, 5},
           {"^  1 VS.", 0, 0, 6, -0.1267310847, 5},
       }},
      {"LOGIT",
       {
           {kSlope, 0, 0, 0, 3.5352422856, 5},
           {kSlope, 0, 0, 1, 0.4354299951, 5},
           {kIntercept, 0, 2, 0, -2.3724119441, 5},
           {kIntercept, 0, 3, 1, 0.4685203792, 5},
           {kPearson, 0, 0, 0, 5.306017, 3},
           {"Parallelism Test Chi Square =", 0, 0, 0, 1.801323, 3},
           {"Parallelism Test Chi Square =", 0, 0, 2, 0.179553, 3},
           {"^  0.90  ", 0, 0, 0, 19.615302292, 5},
           {"^  0.90  ", 0, 0, 1, 13.289961793, 5},
           {"^  0.90  ", 0, 0, 2, 34.352862589, 5},
           {"^  1 VS.", 0, 0, 1, 0.4882441849, 4},
           {"^  1 VS.", 0, 0, 2, 0.306930024, 5},
           {"^  1 VS.", 0, 0, 3, 0.758357634, 5},
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.model);
    const auto r = probittest::run(std::string("SET WIDTH 132.\n") + probittest::kBudworm +
                                 "PROBIT r OF n BY sex(1 2) WITH dose /MODEL " + k.model +
                                 " /PRINT ALL.\n");
    ASSERT_EQ(r.status, 0) << r.out;
    check(r, k.values);
    // Two levels make a single pair, so the comparison must appear exactly once.
    EXPECT_EQ(r.count("  1 VS.  2"), 1);
  }
}

TEST(ProbitFit, FactorBeforeOrAfterWithGivesTheSameFit) {
  const std::string after = std::string(probittest::kBudworm) +
                            "PROBIT r OF n WITH dose BY sex(1 2) /PRINT NONE.\n";
  const std::string before = std::string(probittest::kBudworm) +
                             "PROBIT r OF n BY sex(1 2) WITH dose /PRINT NONE.\n";
  const auto a = probittest::run(after), b = probittest::run(before);
  ASSERT_EQ(a.status, 0) << a.out;
  // Exact equality suits these numbers because both sides are read from printed text.
  EXPECT_EQ(numbers(a, kSlope), numbers(b, kSlope));
  EXPECT_EQ(numbers(a, kIntercept, 0, 3), numbers(b, kIntercept, 0, 3));
  // Two empty lists would compare equal above, so this also proves that the slope line was found
  // and holds the right value.
  check(a, {{kSlope, 0, 0, 0, 2.1009494221, 5}});
}

TEST(ProbitFit, NaturalResponseRateEstimatedFromTheControlGroup) {
  const auto r = probittest::run(std::string(probittest::kControl) +
                               "PROBIT r OF n WITH dose /NATRESP /MODEL BOTH /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const char* rate = "Natural Response Rate =";
  // The matrix rows can be checked against the standard errors: 1.179137 squared is 1.390363 on
  // the diagonal. Above it stands the correlation 0.722954, below it the covariance 0.722954 *
  // 1.179137 * 0.081111 = 0.069144.
  check(r, {
               {kSlope, 0, 0, 0, 4.6017210026, 5},
               {kSlope, 0, 0, 1, 1.1791367419, 5},
               {kIntercept, 0, 2, 0, -3.2972724328, 5},
               {kIntercept, 0, 2, 1, 1.1385647966, 5},
               {rate, 0, 0, 0, 0.125216918, 6},
               {rate, 0, 0, 1, 0.0811113709, 5},
               {kPearson, 0, 0, 0, 0.130508, 3},
               {kPearson, 0, 0, 1, 2, 0},          // one df goes to the rate
               {" DOSE     ", 1, 0, 0, 1.3903634562, 5},
               {" DOSE     ", 1, 0, 1, 0.7229538187, 5},
               {" NAT RESP   ", 0, 0, 0, 0.0691443136, 5},
               {" NAT RESP   ", 0, 0, 1, 0.0065790545, 5},
               {kSlope, 1, 0, 0, 2.7600298125, 5},
               {kSlope, 1, 0, 1, 0.6504511679, 5},
               {kIntercept, 1, 2, 0, -1.994408676, 5},
               {kIntercept, 1, 2, 1, 0.643308831, 5},
               {rate, 1, 0, 0, 0.1341927774, 6},
               {rate, 1, 0, 1, 0.0778606455, 5},
               {kPearson, 1, 0, 0, 0.052160, 3},
               {" DOSE     ", 3, 0, 0, 0.4230867219, 5},
               {" DOSE     ", 3, 0, 1, 0.7118496806, 5},
               {" NAT RESP   ", 1, 0, 1, 0.0060622801, 5},
           });
  // The control group alone gives 4 / 40 = 0.1, yet the logit estimate is 0.125217, because the
  // rate is fitted jointly with the slope and intercept.
  EXPECT_TRUE(r.has("The number of  subjects in the CONTROL group    40.0"));
  EXPECT_TRUE(r.has("The number of responses in the CONTROL group     4.0"));
}

TEST(ProbitFit, NaturalResponseRateHeldAtTheGivenValue) {
  const auto r = probittest::run(std::string(probittest::kControl) +
                               "PROBIT r OF n WITH dose /NATRESP 0.1 /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // A given rate is not estimated, so it costs no degree of freedom: 3 remain here against 2 when
  // the rate is fitted.
  check(r, {
               {kSlope, 0, 0, 0, 2.553997485, 5},
               {kSlope, 0, 0, 1, 0.4031750666, 5},
               {kIntercept, 0, 2, 0, -1.7684262994, 5},
               {kIntercept, 0, 2, 1, 0.3261492002, 5},
               {kPearson, 0, 0, 0, 0.223106, 3},
               {kPearson, 0, 0, 1, 3, 0},
           });
  EXPECT_FALSE(r.has("Natural Response Rate ="));
  EXPECT_TRUE(r.has("Natural Response rate held at  0.100000")) << r.out;   // the fixed rate shows
  EXPECT_FALSE(r.has("Covariance(below)"));   // one slope and no rate: no matrix
}

TEST(ProbitFit, HeterogeneityFactorWidensTheLimits) {
  // P(1) makes every fit heterogeneous: t = TCRIT(3) = 3.1824 and the factor chi-square / 3.
  const auto r = probittest::run(std::string(probittest::kRotenone) +
                               "PROBIT r OF n WITH dose /CRITERIA P(1) /PRINT CI.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The factor is 1.728875 / 3 = 0.576292, and its square root times 3.1824 is 2.416. That exceeds
  // 1.96, so the 0.50 limits widen from 4.36342 and 5.35424 to 4.24739 and 5.48522. The estimated
  // doses themselves do not move.
  check(r, {
               {"^  0.01  ", 0, 0, 0, 1.3588779023, 5},
               {"^  0.01  ", 0, 0, 1, 0.809037999, 5},
               {"^  0.01  ", 0, 0, 2, 1.841660169, 5},
               {"^  0.50  ", 0, 0, 1, 4.247393193, 5},
               {"^  0.50  ", 0, 0, 2, 5.485222116, 5},
               {"^  0.99  ", 0, 0, 0, 17.278072315, 5},
               {"^  0.99  ", 0, 0, 1, 12.993087297, 5},
               {"^  0.99  ", 0, 0, 2, 28.037713798, 5},
           });
  EXPECT_TRUE(r.has("is significant, a heterogeneity"));
  EXPECT_FALSE(r.has("Observed and Expected Frequencies"));   // PRINT CI alone
}

TEST(ProbitFit, HeterogeneityFactorInThePotencyLimits) {
  // Budworm probit fit: chi-square 4.5247 on 9 df, so t = TCRIT(9) and the factor 0.50275.
  const auto r = probittest::run(std::string(probittest::kBudworm) +
                                 "PROBIT r OF n BY sex(1 2) WITH dose /CRITERIA P(1) /PRINT CI RMP.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Here the limits become narrower than without the factor: its square root, 0.70905, times t =
  // 2.2622 is 1.604, below 1.96. The potency stays 0.488519 while its limits go from 0.312205 and
  // 0.746911 to 0.340292 and 0.690696.
  check(r, {
               {"^  1 VS.", 0, 0, 1, 0.4885185045, 4},
               {"^  1 VS.", 0, 0, 2, 0.3402924177, 5},
               {"^  1 VS.", 0, 0, 3, 0.6906957184, 5},
               {"^  0.50  ", 1, 0, 0, 9.564589548, 5},   // level 2
               {"^  0.50  ", 1, 0, 1, 7.498926379, 5},
               {"^  0.50  ", 1, 0, 2, 12.340828459, 5},
           });
}

}  // namespace

namespace {

TEST(ProbitFit, TwoCovariatesWithTheirCovarianceAndCorrelation) {
  const auto r = probittest::run(
      "DATA LIST FREE / dose n r x2.\nBEGIN DATA\n"
      "1 20 2 0.3\n2 20 6 0.9\n4 20 11 0.2\n8 20 15 1.5\n16 20 19 0.7\nEND DATA.\n"
      "PROBIT r OF n WITH dose x2 /LOG NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Five groups less two slopes and an intercept leave 2 degrees of freedom. The caret keys reach
  // the matrix rows at nth 0, without counting the coefficient rows.
  check(r, {
               {"DOSE              ", 0, 0, 0, 0.18114556, 5},
               {"DOSE              ", 0, 0, 1, 0.04102754, 5},
               {"X2                ", 0, 0, 0, 0.08865464, 5},
               {"X2                ", 0, 0, 1, 0.31846332, 5},
               {kPearson, 0, 0, 0, 4.039498, 3},
               {kPearson, 0, 0, 1, 2, 0},
               {"^ DOSE     ", 0, 0, 0, 0.0016832593, 5},    // covariance below,
               {"^ DOSE     ", 0, 0, 1, -0.4371828839, 5},    // correlation above
               {"^ X2       ", 0, 0, 0, -0.00571213, 5},
               {"^ X2       ", 0, 0, 1, 0.1014188884, 5},
           });
  // P = 0.133 is below 0.15: the factor is used.
  EXPECT_TRUE(r.has("is significant, a heterogeneity"));
  // Two covariates: no limits or potencies, which need exactly one.
  EXPECT_FALSE(r.has("Confidence Limits for Effective"));
  EXPECT_FALSE(r.has("VS. PROBIT"));
}

}  // namespace
