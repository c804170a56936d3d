// Small kernels of the UNIQUE estimates and the collinearity table: the length of a pair
// without overflow, a column permutation in place, the row sort with its rule for ties, and
// the bias indices of a factor whose blocks are known.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/design/design.h"

namespace {

TEST(UniqueKernels, HypotOfAPair) {
  struct Case {
    real64 a, b, want;
  };
  const Case cases[] = {
      {3, 4, 5}, {-3, 4, 5}, {0, 0, 0}, {0, -2, 2}, {1e300, 1e300, std::sqrt(2.0) * 1e300},
      {1e-300, 1e-300, std::sqrt(2.0) * 1e-300},
  };
  for (const Case& c : cases) EXPECT_NEAR(HYPOT(c.a, c.b), c.want, 1e-15 * c.want) << c.a;
}

TEST(UniqueKernels, PermutationPutsOldColumnPiAtI) {
  const std::vector<std::vector<int32>> perms = {
      {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {2, 3, 4, 5, 1}, {1, 4, 5, 2, 3}, {3, 1, 2, 5, 4}};
  for (const auto& p : perms) {
    // Two rows, leading dimension 3: column j holds (j, 10 j, unused).
    std::vector<real64> a(15, -1.0);
    for (int j = 0; j < 5; ++j) {
      a[3 * j] = j + 1;
      a[3 * j + 1] = 10.0 * (j + 1);
    }
    std::vector<int32> q(5), s(5);
    PERMCL(a.data(), 3, 2, 5, p.data(), q.data(), s.data());
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(a[3 * i], p[i]);
      EXPECT_EQ(a[3 * i + 1], 10.0 * p[i]);
      EXPECT_EQ(a[3 * i + 2], -1.0);   // the row past r is not touched
    }
  }
}

TEST(UniqueKernels, RowSortTakesTheFirstOfEqualKeys) {
  // Keys 2, 5, 5, 1 with a tag in column 2: the first 5 (tag 2) comes first.
  std::vector<real64> a = {2, 5, 5, 1, 1, 2, 3, 4};
  ROWSRT(a.data(), 4, 4, 2, 1);
  EXPECT_EQ(a, (std::vector<real64>{5, 5, 2, 1, 2, 3, 1, 4}));
}

TEST(UniqueKernels, BiasIndicesAreSquaredBlocksOfTheFactor) {
  // Triangle of order 3 packed by columns: (1,1)=2, (1,2)=3, (2,2)=4, (1,3)=0, (2,3)=5, (3,3)=6.
  const std::vector<real64> t = {2, 3, 4, 0, 5, 6};
  // Effect 1: column 1; effect 2: columns 2 and 3; effect 3: no columns.
  const int32 counts[3] = {1, 2, 0}, firsts[3] = {1, 2, 0}, unused[3] = {0, 0, 0};
  std::vector<real64> bias(9, 0.0);
  const real64 blank = -DBL_MAX;
  BIASIX(bias.data(), t.data(), 3, 3, counts, firsts, counts, unused, 3, blank);
  EXPECT_EQ(bias[0], 4.0);                    // 2^2
  EXPECT_EQ(bias[0 + 3], 9.0 + 0.0);          // row 1, columns 2 and 3
  EXPECT_EQ(bias[1 + 3], 16.0 + 25.0 + 36.0); // upper triangle of the 2 x 2 block
  EXPECT_EQ(bias[1], blank);                  // below the diagonal
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(bias[2 + 3 * k], blank);        // effect 3 has no columns
    EXPECT_EQ(bias[k + 6], blank);
  }
}

}  // namespace
