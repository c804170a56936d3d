// The scale and the weighted statistics behind the exploratory plots, against scales and box
// statistics worked out by hand (with unit weights the quartiles are R's quantile type 2).
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

// The scale must reach the high end in n steps or fewer, so a generous n leaves room above the
// data: 0 to 100 with n = 41 gets step 5 and runs on to 205.
TEST(PlotScale, NiceStepsFromAMultipleOfTheStepCoverTheRange) {
  struct Case {
    real32 low, high;
    int32 n;
    // In each row last is first + n * step, not the first mark past the data: -0.5 + 5 * 0.05 =
    // -0.25.
    real32 first, step, last;
  };
  const Case cases[] = {
      {0.0f, 100.0f, 41, 0.0f, 5.0f, 205.0f},
      {0.13f, 0.87f, 10, 0.1f, 0.1f, 1.1f},
      {-7.0f, 3.0f, 10, -7.0f, 1.0f, 3.0f},
      {-0.5f, -0.25f, 5, -0.5f, 0.05f, -0.25f},
      {5.0f, 5.0f, 10, 4.5f, 0.1f, 5.5f},        // one value: a tenth of it either side
      {0.0f, 0.0f, 4, -1.0f, 0.5f, 1.0f},
      {1000001.0f, 1000004.0f, 41, 1000001.0f, 0.1f, 1000005.1f},
  };
  for (const Case& c : cases) {
    int32 n = c.n, status = -1;
    real32 first = 0, step = 0, last = 0;
    NELSCL(c.low, c.high, n, first, step, last, status);
    EXPECT_EQ(status, 0) << c.low << " " << c.high;
    // The tolerance is absolute for values up to 1 and relative above that, because real32 spacing
    // grows with size: 1e-6 for a first mark of 0.1, about 1 for 1000001.
    EXPECT_NEAR(first, c.first, 1e-6 * std::max(1.0f, std::fabs(c.first))) << c.low;
    EXPECT_NEAR(step, c.step, 1e-7 * std::max(1.0f, std::fabs(c.first))) << c.low;
    EXPECT_NEAR(last, c.last, 1e-6 * std::max(1.0f, std::fabs(c.last))) << c.low;
    // These two have no tolerance: a scale that misses an extreme value even by rounding would put
    // that point off the plot.
    EXPECT_LE(first, c.low);
    EXPECT_GE(last, c.high);
  }
}

TEST(PlotScale, NoScaleForBadEndsOrAStepBelowWhatARealCanShow) {
  const real32 nan = std::numeric_limits<real32>::quiet_NaN();
  struct Case {
    real32 low, high;
    int32 n, status;
  };
  // Status 1 is a count of 0; status 2 is reversed, NaN or infinite ends. In the last row the
  // reals near 2^24 lie 2 apart, so a step of about 2 / 40 = 0.05 would give marks that coincide.
  const Case cases[] = {{0, 1, 0, 1}, {2, 1, 10, 2}, {nan, 1, 10, 2}, {0, INFINITY, 10, 2},
                        {16777216.0f, 16777218.0f, 40, 3}};
  for (const Case& c : cases) {
    int32 n = c.n, status = 0;
    real32 first = 0, step = 0, last = 0;
    NELSCL(c.low, c.high, n, first, step, last, status);
    EXPECT_EQ(status, c.status) << c.low << " " << c.high << " " << c.n;
  }
}

TEST(WeightedMoments, FrequencyWeightsAndALargeOffset) {
  // The weighted offsets are 2*1 + 1*2 + 3*4 = 16, and 16 / 6 gives the 2.6667 above 1e9.
  const real64 v[] = {1e9 + 1, 1e9 + 2, 1e9 + 4}, w[] = {2, 1, 3};
  const real64 mean = WVMEAN(3, v, w, 6.0);
  EXPECT_NEAR(mean, 1000000002.6666666, 1e-6);
  int32 status = -1;
  // The squared deviations sum to 11.3333 and are divided by W - 1 = 5. Squares near 1e18 are
  // spaced 128 apart in a real64, so a formula that subtracts raw sums of squares would lose this
  // result.
  EXPECT_NEAR(WVVAR(3, 6, v, w, 6.0, mean, status), 2.2666666666666666, 1e-9);
  EXPECT_EQ(status, 0);
  const real64 one[] = {3}, half[] = {0.5};
  WVVAR(1, 1, one, half, 0.5, 3.0, status);
  EXPECT_EQ(status, 1);   // a total weight of 1 or less has no variance
  // A total weight of 0 gives a mean of 0 instead of a division by zero.
  EXPECT_EQ(WVMEAN(1, one, half, 0.0), 0.0);
}

TEST(BoxStatistics, WeightedQuartilesWithTiesFencesAndWhiskers) {
  struct Case {
    std::vector<real64> v, w;
    // low and high are the whisker ends, which are data values inside the fences, not the fences
    // themselves.
    real64 q1, med, q3, low, high;
  };
  const Case cases[] = {
      // Unit weights, even count: the averaged order statistics 1.5, 2.5, 3.5.
      {{1, 2, 3, 4}, {1, 1, 1, 1}, 1.5, 2.5, 3.5, 1, 4},
      // Weights 2, 2, 4 as the sample 5 5 6 6 9 9 9 9: exact ties at the quartile weights.
      {{5, 6, 9}, {2, 2, 4}, 5.5, 7.5, 9, 5, 9},
      // A weight of 0 carries no position: the median averages its neighbours 1 and 3.
      {{1, 2, 3}, {1, 0, 1}, 1, 2, 3, 1, 3},
      // W 5.5: Q1 at 1.375 -> 2, median at 2.75 -> 2, Q3 at 4.125 -> 4; fences -1 and 7,
      // outer fences -4 and 10; 10 lies beyond the whisker, which ends at 4.
      {{1, 2, 3, 4, 10}, {1, 2, 1, 1, 0.5}, 2, 2, 4, 1, 4},
  };
  for (const Case& c : cases) {
    real64 total = 0;
    for (real64 x : c.w) total += x;
    real64 r[12] = {};
    int32 status = -1;
    BOXCFS(static_cast<int32>(c.v.size()), c.v.data(), c.w.data(), total, r, status);
    ASSERT_EQ(status, 0);
    const real64 iqr = c.q3 - c.q1;
    EXPECT_DOUBLE_EQ(r[4], c.q1) << c.v.size();
    EXPECT_DOUBLE_EQ(r[3], c.med);
    EXPECT_DOUBLE_EQ(r[5], c.q3);
    // The fences below are built from this spread: 1.5 times it for slots 6 and 9, 3 times it for
    // slots 10 and 11.
    EXPECT_DOUBLE_EQ(r[2], iqr);
    EXPECT_DOUBLE_EQ(r[8], c.low);
    EXPECT_DOUBLE_EQ(r[7], c.high);
    EXPECT_DOUBLE_EQ(r[6], c.q1 - 1.5 * iqr);
    EXPECT_DOUBLE_EQ(r[9], c.q3 + 1.5 * iqr);
    EXPECT_DOUBLE_EQ(r[10], c.q3 + 3 * iqr);
    EXPECT_DOUBLE_EQ(r[11], c.q1 - 3 * iqr);
    // Slots 0 and 1 hold the extremes of the data, so in the last row slot 1 is 10 although the
    // whisker stops at 4.
    EXPECT_EQ(r[0], c.v.front());
    EXPECT_EQ(r[1], c.v.back());
  }
}

TEST(BoxStatistics, StatusOfUnusableInput) {
  const real64 nan = std::numeric_limits<real64>::quiet_NaN();
  struct Case {
    std::vector<real64> v, w;
    real64 total;
    int32 status;
  };
  // The fourth row has a positive total of 2 - 1 = 1, so its negative weight must be found by
  // looking at the weights singly. The last row is out of order: the values must arrive sorted.
  const Case cases[] = {{{}, {}, 1, 1},          {{1, 2}, {0, 0}, 0, 2},
                        {{1, nan}, {1, 1}, 2, 3}, {{1, 2}, {2, -1}, 1, 4},
                        {{2, 1}, {1, 1}, 2, 5}};
  for (const Case& c : cases) {
    real64 r[12];
    int32 status = 0;
    BOXCFS(static_cast<int32>(c.v.size()), c.v.data(), c.w.data(), c.total, r, status);
    EXPECT_EQ(status, c.status) << c.v.size();
  }
}

TEST(SortWithCompanions, EachValueKeepsItsWeightAndCaseNumber) {
  real64 v[] = {3, 1, 2, 1}, w[] = {30, 10, 20, 11}, n[] = {4, 2, 3, 1};
  SRTL1(4, v, w, n);
  // The two equal values keep their input order, so weight 10 with case 2 comes before weight 11
  // with case 1.
  const real64 wv[] = {1, 1, 2, 3}, ww[] = {10, 11, 20, 30}, wn[] = {2, 1, 3, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i], wv[i]);
    EXPECT_EQ(w[i], ww[i]);
    EXPECT_EQ(n[i], wn[i]);
  }
}

TEST(CaseLabel, WholeNumbersThatFitAndNothingElse) {
  struct Case {
    real64 value;
    int32 width;
    std::string text;
  };
  // Nine digits do not fit a width of 8, and the result is an empty label, not a shortened number
  // that would name another case.
  const Case cases[] = {{17, 8, "17"}, {12345678, 8, "12345678"}, {123456789, 8, ""},
                        {2.5, 8, ""}, {NAN, 8, ""}};
  for (const Case& c : cases) {
    char field[8];
    // A refused value must set the length to 0; a -1 left here would turn into a huge count in the
    // cast below.
    int32 length = -1;
    ENCDLC(c.value, field, c.width, length);
    EXPECT_EQ(std::string(field, static_cast<size_t>(length)), c.text) << c.value;
  }
}

}  // namespace
