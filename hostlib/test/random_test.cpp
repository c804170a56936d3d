// URAND: a repeatable sequence on [0, 1), restarted by the seed; its argument is not a seed.
#include <vector>
#include <gtest/gtest.h>
#include "host/koractl.h"
#include "hostlib/numerics/random.h"

namespace {

std::vector<real64> draws(int n, int32 k) {
  std::vector<real64> v;
  for (int i = 0; i < n; ++i) v.push_back(URAND(k));
  return v;
}

TEST(RandomTest, SeedRestartsTheSequence) {
  host::urand_seed(host::kDefaultSeed);
  const auto first = draws(20, 1);
  host::urand_seed(host::kDefaultSeed);
  EXPECT_EQ(draws(20, 999), first);   // the element number does not steer the generator
  host::urand_seed(12345);
  EXPECT_NE(draws(20, 1), first);
}

TEST(RandomTest, ValuesLieInTheUnitIntervalAndSpreadEvenly) {
  host::urand_seed(7);
  const int n = 100000, cells = 10;
  std::vector<int> counts(cells, 0);
  real64 sum = 0;
  for (int i = 0; i < n; ++i) {
    const real64 u = URAND(0);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
    ++counts[static_cast<int>(u * cells)];   // a draw index stays in range
  }
  EXPECT_NEAR(sum / n, 0.5, 0.005);
  // Chi-square with 9 df: 27.88 is its 0.999 quantile.
  real64 chi = 0;
  for (int c : counts) chi += (c - n / cells) * (c - n / cells) / (n / real64(cells));
  EXPECT_LT(chi, 27.88);
}

}  // namespace
