// Sorting carries weights with their values; ranks agree with midranks of the expanded sample.
#include <cmath>
#include <vector>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

// A comparison with NaN is false both ways, so a plain less-than gives no consistent order; the
// sort has to place NaN explicitly.
TEST(SortingTest, SortPutsNaNLast) {
  real32 v[] = {3.0f, std::nanf(""), 1.0f, -2.0f, 2.0f};
  SRTR(v, 5);
  EXPECT_EQ(v[0], -2.0f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(v[3], 3.0f);
  EXPECT_TRUE(std::isnan(v[4]));
  real32 one[] = {5.0f};
  // With a count of 0 the array must stay as it is.
  SRTR(one, 0);
  EXPECT_EQ(one[0], 5.0f);
}

TEST(SortingTest, SortCarriesEachWeightWithItsValue) {
  real32 v[] = {3, 1, 2, 1, 2};
  real32 w[] = {30, 10, 20, 11, 21};
  SRTR1(5, v, w);
  const real32 wantv[] = {1, 1, 2, 2, 3};
  const real32 wantw[] = {10, 11, 20, 21, 30};   // equal values keep their order
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v[i], wantv[i]) << i;
    EXPECT_EQ(w[i], wantw[i]) << i;
  }
}

// Midranks of a sample in which distinct value k occurs counts[k] times.
std::vector<real64> midranks(const std::vector<int>& counts) {
  std::vector<real64> ranks;
  int position = 0;
  for (int c : counts) {
    real64 sum = 0;
    // The c tied cases hold ranks position + 1 to position + c. Counts 2, 1, 3 give 1.5, 3 and (4
    // + 5 + 6) / 3 = 5.
    for (int i = 1; i <= c; ++i) sum += position + i;
    // For an absent value this is the same formula, position + (c + 1) / 2, at c = 0, without
    // dividing by zero.
    ranks.push_back(c > 0 ? sum / c : position + 0.5);
    position += c;
  }
  return ranks;
}

TEST(SortingTest, RankRuleThreeIsTheMeanRank) {
  const std::vector<std::vector<int>> samples = {{1, 2, 1}, {2, 1, 3}, {5}, {1, 1, 1, 4}};
  for (const auto& counts : samples) {
    std::vector<real64> w(counts.begin(), counts.end()), ranks(counts.size());
    int32 status = -1;
    ORDRNK(static_cast<int32>(w.size()), w.data(), 3, ranks.data(), status);
    EXPECT_EQ(status, 0);
    const auto want = midranks(counts);
    for (size_t k = 0; k < w.size(); ++k) EXPECT_DOUBLE_EQ(ranks[k], want[k]) << k;
  }
  // Fractional, zero and negative weights are ranked like any others.
  const real64 w[] = {0.5, 0.0, -1.0, 2.0};
  real64 ranks[4];
  int32 status = -1;
  ORDRNK(4, w, 3, ranks, status);
  EXPECT_EQ(status, 0);
  // Each rank is the weight before it plus (w + 1) / 2. The last entry has 0.5 + 0 - 1 = -0.5
  // before it, and -0.5 + 1.5 = 1.
  EXPECT_DOUBLE_EQ(ranks[0], 0.75);
  EXPECT_DOUBLE_EQ(ranks[1], 1.0);
  EXPECT_DOUBLE_EQ(ranks[2], 0.5);
  EXPECT_DOUBLE_EQ(ranks[3], 1.0);
}

TEST(SortingTest, RankFailures) {
  const real64 w[] = {1.0, std::nan("")};
  real64 ranks[2] = {7, 7};
  int32 status = 0;
  ORDRNK(0, w, 3, ranks, status);
  EXPECT_NE(status, 0);
  // The single weight is valid here, so it is rule 1 that is refused.
  ORDRNK(1, w, 1, ranks, status);
  EXPECT_NE(status, 0);
  // A count of 2 brings in the NaN weight, which the calls above do not reach.
  ORDRNK(2, w, 3, ranks, status);
  EXPECT_NE(status, 0);
}

}  // namespace
