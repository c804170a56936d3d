// NLR's Givens row update checked by what it must give: the folded rows' weighted cross
// products, with weights far apart so the power-of-two rescaling is exercised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nlr/givens.h"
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

// The block fold checked against sums and solutions computed apart, and against the Givens
// update case by case.
namespace {

struct Factor {
  int n;
  std::vector<real64> d, R, qtf;
  explicit Factor(int size) : n(size), d(size, 1.0), R(size * size, 0.0), qtf(size, 0.0) {}
  // The true form diag(sqrt(d)) R with a positive diagonal, as the evaluation pass leaves it.
  void settle() {
    for (int i = 0; i < n; ++i) {
      const real64 t = R[i * n + i] < 0 ? -std::sqrt(d[i]) : std::sqrt(d[i]);
      qtf[i] *= t;
      for (int j = i; j < n; ++j) R[j * n + i] *= t;
    }
  }
  real64 r(int i, int j) const { return R[j * n + i]; }
  // The solution of R b = qtf.
  std::vector<real64> solve() const {
    std::vector<real64> b(n);
    for (int i = n - 1; i >= 0; --i) {
      real64 s = qtf[i];
      for (int j = i + 1; j < n; ++j) s -= r(i, j) * b[j];
      b[i] = s / r(i, i);
    }
    return b;
  }
};

// Rows (n values then y) folded by fold_block in blocks of `block` rows.
Factor by_blocks(const std::vector<std::vector<real64>>& rows, int n, const std::vector<real64>* w,
                 int block) {
  Factor f(n);
  const int m = static_cast<int>(rows.size());
  std::vector<real64> A(static_cast<size_t>(n + 1) * block);
  for (int k0 = 0; k0 < m; k0 += block) {
    const int len = std::min(block, m - k0);
    for (int k = 0; k < len; ++k)
      for (int j = 0; j <= n; ++j) A[static_cast<size_t>(j) * block + k] = rows[k0 + k][j];
    nlr::fold_block(len, n, A.data(), block, w ? w->data() + k0 : nullptr, f.d.data(), n,
                    f.R.data(), f.qtf.data());
  }
  f.settle();
  return f;
}

Factor by_cases(const std::vector<std::vector<real64>>& rows, int n, const std::vector<real64>* w) {
  Factor f(n);
  for (size_t k = 0; k < rows.size(); ++k) {
    std::vector<real64> x(rows[k].begin(), rows[k].begin() + n);
    real64 y = rows[k][n];
    const real64 wk = w ? (*w)[k] : 1.0;
    if (wk > 0) GIVUPD(wk, n, x.data(), 1, &y, f.d.data(), n, f.R.data(), f.qtf.data());
  }
  f.settle();
  return f;
}

// R'R and R'qtf against the weighted cross products, summed in long double.
void expect_cross_products(const Factor& f, const std::vector<std::vector<real64>>& rows,
                           const std::vector<real64>* w, real64 tol) {
  const int n = f.n;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j < n; ++j) {
      long double want = 0;
      for (size_t k = 0; k < rows.size(); ++k) {
        const real64 wk = w ? (*w)[k] : 1.0;
        if (wk > 0) want += static_cast<long double>(wk) * rows[k][i] * rows[k][j];
      }
      long double got = 0;
      for (int k = 0; k <= std::min(i, j); ++k)
        got += static_cast<long double>(i < n ? f.r(k, i) : f.qtf[k]) * f.r(k, j);
      EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want),
                  tol * std::fabs(static_cast<double>(want)) + 1e-300)
          << i << "," << j;
    }
  }
}

std::vector<std::vector<real64>> random_rows(int m, int n, unsigned seed, real64 scale) {
  std::vector<std::vector<real64>> rows(m, std::vector<real64>(n + 1));
  unsigned s = seed;
  auto next = [&]() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0 - 0.5;
  };
  for (auto& row : rows)
    for (auto& v : row) v = scale * next();
  return rows;
}

TEST(FoldBlock, ManyWeightedRowsGiveTheCrossProducts) {
  const int n = 4;
  const auto rows = random_rows(5000, n, 7u, 3.0);
  std::vector<real64> w(rows.size());
  for (size_t k = 0; k < w.size(); ++k) w[k] = k % 17 == 0 ? 0.0 : k % 29 == 0 ? -1.0 : 0.5 + (k % 5);
  const Factor f = by_blocks(rows, n, &w, 1024);
  expect_cross_products(f, rows, &w, 1e-12);
  const Factor g = by_cases(rows, n, &w);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(f.qtf[i], g.qtf[i], 1e-10 * std::fabs(g.qtf[i]) + 1e-10);
    for (int j = i; j < n; ++j) EXPECT_NEAR(f.r(i, j), g.r(i, j), 1e-10 * std::fabs(g.r(i, i)));
  }
}

TEST(FoldBlock, UnweightedBlocksOfAnySizeAgree) {
  const int n = 3;
  const auto rows = random_rows(2050, n, 11u, 1.0);
  const Factor whole = by_blocks(rows, n, nullptr, 4096);
  for (int block : {1, 2, 3, 5, 1024}) {
    const Factor f = by_blocks(rows, n, nullptr, block);
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j) EXPECT_NEAR(f.r(i, j), whole.r(i, j), 1e-11) << block;
  }
  expect_cross_products(whole, rows, nullptr, 1e-12);
}

TEST(FoldBlock, LargeConstantOffsetKeepsTheIntercept) {
  // y = 5 + 0.25 t with t = 1e6 + x: the normal equations would lose the intercept.
  std::vector<std::vector<real64>> rows;
  for (int k = 0; k < 3000; ++k) {
    const real64 t = 1e6 + (k % 101) / 100.0;
    rows.push_back({1.0, t, 5.0 + 0.25 * t});
  }
  const std::vector<real64> b = by_blocks(rows, 2, nullptr, 1024).solve();
  EXPECT_NEAR(b[0], 5.0, 1e-6);
  EXPECT_NEAR(b[1], 0.25, 1e-12);
}

TEST(FoldBlock, NearSingularColumnsAreSolved) {
  // Two columns 1e-7 apart: y = x1 + x2 is still recovered.
  std::vector<std::vector<real64>> rows;
  for (int k = 0; k < 2500; ++k) {
    const real64 x = std::sin(0.37 * k), z = std::cos(1.3 * k);
    const real64 x2 = x + 1e-7 * z;
    rows.push_back({x, x2, 1.0, x + x2 + 2.0});
  }
  const std::vector<real64> b = by_blocks(rows, 3, nullptr, 1024).solve();
  EXPECT_NEAR(b[0], 1.0, 1e-6);
  EXPECT_NEAR(b[1], 1.0, 1e-6);
  EXPECT_NEAR(b[2], 2.0, 1e-12);
}

TEST(FoldBlock, ZeroColumnLeavesAZeroRow) {
  std::vector<std::vector<real64>> rows;
  for (int k = 0; k < 100; ++k) rows.push_back({1.0 + k, 0.0, 2.0 - k, 3.0});
  const Factor f = by_blocks(rows, 3, nullptr, 64);
  EXPECT_EQ(f.r(1, 1), 0.0);
  EXPECT_EQ(f.r(1, 2), 0.0);
  EXPECT_NE(f.r(2, 2), 0.0);
  expect_cross_products(f, rows, nullptr, 1e-12);
}

TEST(FoldBlock, TinyAndLargeRowsNeitherUnderNorOverflow) {
  // The sums of squares of rows of 1e-150 lie below 1e-280: the norms take the scaled sum.
  for (real64 scale : {1e-150, 1e150}) {
    const auto rows = random_rows(1500, 3, 5u, scale);
    const auto unit = random_rows(1500, 3, 5u, 1.0);
    const Factor f = by_blocks(rows, 3, nullptr, 1024);
    const Factor g = by_blocks(unit, 3, nullptr, 1024);
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j)
        EXPECT_NEAR(f.r(i, j) / scale, g.r(i, j), 1e-10 * std::fabs(g.r(i, i))) << scale;
  }
}

}  // namespace
