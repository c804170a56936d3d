// The blocked triangle inverse and triangle product against their plain formulas, element by
// element in the same order, bit for bit; sizes across the blocks' edges, a near-singular
// pivot among them; and a small unbalanced design's factors against values computed apart.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/design/design.h"

namespace {

using Matrix = std::vector<real64>;   // column by column, leading dimension ld

// The inverse as the plain column-by-column formula gives it.
Matrix plain_inverse(Matrix a, int ld, int n, real64 tol) {
  auto at = [&](int i, int j) -> real64& { return a[(i - 1) + static_cast<size_t>(j - 1) * ld]; };
  const real64 zero = std::max(tol, 0.0);
  for (int j = 1; j <= n; ++j)
    if (!(std::fabs(at(j, j)) > zero))
      for (int i = 1; i <= j; ++i) at(i, j) = 0.0;
  at(1, 1) = std::fabs(at(1, 1)) > zero ? 1.0 / at(1, 1) : 0.0;
  for (int j = 2; j <= n; ++j) {
    std::vector<real64> sum(j, 0.0);
    for (int t = 1; t < j; ++t)
      for (int i = 1; i <= t; ++i) sum[i] += at(t, j) * at(i, t);
    const real64 r = std::fabs(at(j, j)) > zero ? 1.0 / at(j, j) : 0.0;
    at(j, j) = r;
    for (int i = 1; i < j; ++i) at(i, j) = -r * (0.0 + sum[i]);
  }
  return a;
}

// U times its transpose and the correlations as the plain formula gives them.
Matrix plain_product(Matrix u, int ld, int n) {
  auto at = [&](int i, int j) -> real64& { return u[(i - 1) + static_cast<size_t>(j - 1) * ld]; };
  Matrix v = u;
  auto vt = [&](int i, int j) -> real64& { return v[(i - 1) + static_cast<size_t>(j - 1) * ld]; };
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) {
      real64 s = 0.0;
      for (int m = j; m <= n; ++m) s += at(i, m) * at(j, m);
      vt(i, j) = s;
    }
  for (int j = 2; j <= n; ++j)
    for (int i = 1; i < j; ++i) {
      const real64 product = vt(i, i) * vt(j, j);
      vt(j, i) = product == 0.0 ? 0.0 : vt(i, j) / std::sqrt(product);
    }
  return v;
}

Matrix triangle(int ld, int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Matrix a(static_cast<size_t>(ld) * n, -7.0);   // -7 below the diagonal must stay
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) a[i + static_cast<size_t>(j) * ld] = i == j ? 1.0 + std::fabs(value(random)) : value(random);
  return a;
}

bool same_bits(const Matrix& x, const Matrix& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(real64)) == 0;
}

TEST(BlockedTriangles, InverseMatchesThePlainFormulaBitForBit) {
  for (int n : {1, 2, 7, 8, 9, 31, 33, 64, 65, 129, 200, 300}) {
    const int ld = n + 3;
    Matrix a = triangle(ld, n, 100 + n);
    if (n > 5) a[4 + 4 * static_cast<size_t>(ld)] = 1.0e-9;   // a pivot within the tolerance
    if (n > 40) a[39 + 39 * static_cast<size_t>(ld)] = 2.0e-8; // one just outside it
    const Matrix want = plain_inverse(a, ld, n, 1.0e-8);
    DOTMAT(a.data(), ld, n, 1.0e-8);
    EXPECT_TRUE(same_bits(a, want)) << n;
  }
}

TEST(BlockedTriangles, ProductMatchesThePlainFormulaBitForBit) {
  for (int n : {1, 2, 7, 8, 9, 31, 33, 64, 65, 129, 200, 300, 600}) {
    const int ld = n + 5;
    Matrix u = triangle(ld, n, 200 + n);
    if (n > 10) for (int i = 0; i <= 9; ++i) u[i + 9 * static_cast<size_t>(ld)] = 0.0;  // a zero column
    const Matrix want = plain_product(u, ld, n);
    std::vector<real64> scratch(n);
    VCFACT(u.data(), ld, n, scratch.data());
    EXPECT_TRUE(same_bits(u, want)) << n;
  }
}

// The variances alone, as the design's decomposition takes them when no correlation is
// printed: the product's diagonal to the bit, everything else as it was.
TEST(BlockedTriangles, VarianceDiagonalMatchesTheProductBitForBit) {
  for (int n : {1, 2, 7, 8, 9, 63, 64, 65, 129, 257, 600}) {
    const int ld = n + 5;
    Matrix u = triangle(ld, n, 300 + n);
    const size_t column = ld;
    if (n > 10) for (int i = 0; i <= 9; ++i) u[i + 9 * column] = 0.0;  // a zero column
    const Matrix product = plain_product(u, ld, n);
    Matrix want = u;
    for (int i = 0; i < n; ++i) want[i + i * column] = product[i + i * column];
    variance_diagonal(u.data(), ld, n);
    EXPECT_TRUE(same_bits(u, want)) << n;
  }
}

// An unbalanced one-way design of three cells (2, 3 and 5 cases) in deviation form: R is the
// Cholesky factor of X'WX; (R'R)^-1 diagonal, computed apart: 31/270, 76/270, 61/270.
TEST(BlockedTriangles, UnbalancedDesignVarianceFactors) {
  const double w[3] = {2, 3, 5};
  const double x[3][3] = {{1, 1, 0}, {1, 0, 1}, {1, -1, -1}};
  double g[3][3] = {};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] += w[c] * x[c][i] * x[c][j];
  Matrix r(9, 0.0);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i <= j; ++i) {
      double s = g[i][j];
      for (int k = 0; k < i; ++k) s -= r[k + 3 * i] * r[k + 3 * j];
      r[i + 3 * j] = i == j ? std::sqrt(s) : s / r[i + 3 * i];
    }
  DOTMAT(r.data(), 3, 3, 1.0e-8);
  std::vector<real64> scratch(3);
  VCFACT(r.data(), 3, 3, scratch.data());
  EXPECT_NEAR(r[0], 31.0 / 270.0, 1e-12);
  EXPECT_NEAR(r[4], 76.0 / 270.0, 1e-12);
  EXPECT_NEAR(r[8], 61.0 / 270.0, 1e-12);
}

}  // namespace
