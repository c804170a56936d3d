// NLR's Givens row update checked by what it must give: the folded rows' weighted cross
// products, with weights far apart so the power-of-two rescaling is exercised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nlr/nlrctl.h"

namespace {
using Matrix = std::vector<real64>;

TEST(Givupd, FoldedRowsGiveTheWeightedCrossProducts) {
  // Weights far apart exercise the power-of-two rescaling.
  const std::vector<std::vector<real64>> rows = {{1, 2, 3}, {0, 1, -1}, {2, 0, 1}, {1, 1, 1}, {3, -2, 0.5}};
  const std::vector<real64> ys = {1, -1, 2, 0.5, 3};
  const std::vector<real64> ws = {1.0, 1e-20, 4.0, 2.5e12, 0.0};
  Matrix R(9, 0.0);
  std::vector<real64> d(3, 1.0), qtf(3, 0.0);
  for (size_t k = 0; k < rows.size(); ++k) {
    std::vector<real64> x = rows[k];
    real64 y = ys[k];
    GIVUPD(ws[k], 3, x.data(), 1, &y, d.data(), 3, R.data(), qtf.data());
  }
  // True form: diag(sqrt(d)) R.
  for (int i = 0; i < 3; ++i) {
    const real64 t = std::sqrt(d[i]);
    qtf[i] *= t;
    for (int j = i; j < 3; ++j) R[j * 3 + i] *= t;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      real64 rr = 0, want = 0;
      for (int k = 0; k <= std::min(i, j); ++k) rr += R[i * 3 + k] * R[j * 3 + k];
      for (size_t c = 0; c < rows.size(); ++c) want += ws[c] * rows[c][i] * rows[c][j];
      EXPECT_NEAR(rr, want, 1e-9 * std::fabs(want) + 1e-12) << i << "," << j;
    }
    real64 rq = 0, want = 0;
    for (int k = 0; k <= i; ++k) rq += R[i * 3 + k] * qtf[k];
    for (size_t c = 0; c < rows.size(); ++c) want += ws[c] * ys[c] * rows[c][i];
    EXPECT_NEAR(rq, want, 1e-9 * std::fabs(want) + 1e-12) << i;
  }
}

}  // namespace
