// Inverse of an upper-triangular matrix in place, column by column. A pivot within the tolerance
// counts as zero: its column, and its row in the inverted columns, come out zero.
#include <algorithm>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"

// The body, compiled for AVX2 and for any x86-64 and chosen when the program starts; a
// static helper, since a function declared elsewhere cannot take the clones afterwards.
static __attribute__((target_clones("avx2", "default")))
void dotmat_kernel(real64* a, const int32& lda, const int32& n, const real64& tol) {
  if (n <= 0) return;
  // A negative tolerance would let an exact zero pivot through to the division.
  const real64 zero = std::max(tol, 0.0);
  auto at = [&](int32 i, int32 j) -> real64& {
    return a[(i - 1) + static_cast<size_t>(j - 1) * lda];
  };
  for (int32 j = 1; j <= n; ++j) {
    if (std::fabs(at(j, j)) > zero) continue;
    for (int32 i = 1; i <= j; ++i) at(i, j) = 0.0;
  }
  at(1, 1) = std::fabs(at(1, 1)) > zero ? 1.0 / at(1, 1) : 0.0;
  // Entry (i, j) of the inverse is -r times the sum over t from i to j - 1 of the original (t, j)
  // by the inverse's (i, t), from zero in t order. A band of columns is inverted at once, each
  // inverted column t walked down while it is in cache: first the columns left of the band for
  // all of it, then the band's own columns as they are done.
  constexpr int32 kBand = 8;
  std::vector<real64> sums(static_cast<size_t>(kBand) * n);
  for (int32 j0 = 2; j0 <= n; j0 += kBand) {
    const int32 j1 = std::min(n, j0 + kBand - 1);
    std::fill(sums.begin(), sums.end(), 0.0);
    auto add = [&](int32 t, int32 j) {
      const real64 u = at(t, j);
      const real64* column = &at(1, t);
      real64* sum = &sums[static_cast<size_t>(j - j0) * n];
      for (int32 i = 0; i < t; ++i) sum[i] += u * column[i];
    };
    // Four inverted columns at a time into each sum, their terms still added in t order; a
    // row below the first of the four takes only the columns that reach it.
    int32 t = 1;
    for (; t + 3 < j0; t += 4) {
      const real64 *c0 = &at(1, t), *c1 = &at(1, t + 1), *c2 = &at(1, t + 2), *c3 = &at(1, t + 3);
      for (int32 j = j0; j <= j1; ++j) {
        const real64 u0 = at(t, j), u1 = at(t + 1, j), u2 = at(t + 2, j), u3 = at(t + 3, j);
        real64* sum = &sums[static_cast<size_t>(j - j0) * n];
        for (int32 i = 0; i < t; ++i) {
          real64 s = sum[i];
          s += u0 * c0[i];
          s += u1 * c1[i];
          s += u2 * c2[i];
          s += u3 * c3[i];
          sum[i] = s;
        }
        sum[t] += u1 * c1[t];
        sum[t] += u2 * c2[t];
        sum[t] += u3 * c3[t];
        sum[t + 1] += u2 * c2[t + 1];
        sum[t + 1] += u3 * c3[t + 1];
        sum[t + 2] += u3 * c3[t + 2];
      }
    }
    for (; t < j0; ++t)
      for (int32 j = j0; j <= j1; ++j) add(t, j);
    for (int32 j = j0; j <= j1; ++j) {
      for (int32 t = j0; t < j; ++t) add(t, j);
      const real64 r = std::fabs(at(j, j)) > zero ? 1.0 / at(j, j) : 0.0;
      at(j, j) = r;
      const real64* sum = &sums[static_cast<size_t>(j - j0) * n];
      for (int32 i = 1; i <= j - 1; ++i) at(i, j) = -r * (0.0 + sum[i - 1]);
    }
  }
}

void DOTMAT(real64* a, const int32& lda, const int32& n, const real64& tol) {
  dotmat_kernel(a, lda, n, tol);
}
