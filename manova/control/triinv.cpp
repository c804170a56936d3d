// Inverse of an upper-triangular matrix in place, column by column. A pivot within the tolerance
// counts as zero: its column, and its row in the inverted columns, come out zero.
#include <algorithm>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/tilemul.h"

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
  // Entry (i, j) of the inverse is -r times the sum over t from i to j - 1 of the original (t, j)
  // by the inverse's (i, t), from zero in t order. A band of columns is inverted at once, a
  // tile of rows at a time, its sums held while the columns left of the band pass a chunk of t
  // at a time: the chunk stays in cache for all of the tile. The band's original columns are
  // copied out first, as the tiles overwrite them.
  constexpr long kBand = 64, kTile = 128, kChunk = 256;
  std::vector<real64> pack, grouped;
  std::vector<real64> sums(static_cast<size_t>(kBand) * kTile), panel(kTile * kChunk);
  real64 r[kBand];
  for (int32 j0 = 1; j0 <= n; j0 += kBand) {
    const int32 j1 = std::min<int32>(n, j0 + kBand - 1);
    const long w = j1 - j0 + 1;
    // Row t of the band at pack[(t - 1) kBand], zero below the diagonal.
    pack.assign(static_cast<size_t>(j1) * kBand, 0.0);
    for (long c = 0; c < w; ++c) {
      const int32 j = j0 + c;
      for (int32 t = 1; t <= j; ++t) pack[(t - 1) * kBand + c] = at(t, j);
      r[c] = std::fabs(at(j, j)) > zero ? 1.0 / at(j, j) : 0.0;
    }
    tilemul::group_columns(pack.data(), kBand, j1, w, grouped);
    for (int32 i0 = 1; i0 <= j1; i0 += kTile) {
      const int32 i1 = std::min<int32>(j1, i0 + kTile - 1);
      std::fill(sums.begin(), sums.end(), 0.0);
      auto sum = [&](long c, int32 i) -> real64& { return sums[c * kTile + (i - i0)]; };
      // A term of an element with t below its row would reach into the lower triangle.
      auto terms = [&](int32 ib, int32 ie, long c, int32 t0, int32 t1) {
        for (int32 t = t0; t < t1; ++t) {
          const real64 u = pack[(t - 1) * kBand + c];
          for (int32 i = ib; i <= std::min(ie, t); ++i) sum(c, i) += u * at(i, t);
        }
      };
      for (int32 k0 = i0; k0 < j0; k0 += kChunk) {
        const int32 k1 = std::min<int32>(j0, k0 + kChunk);
        // The chunk's rows of the tile, eight rows of a term together, so that the blocks
        // read it in storage order.
        for (int32 t = k0; t < k1; ++t)
          for (int32 ib = i0; ib + 7 <= i1; ib += 8)
            std::copy_n(&at(ib, t), 8, &panel[(((ib - i0) / 8) * kChunk + (t - k0)) * 8]);
        for (int32 ib = i0; ib <= i1; ib += 8) {
          const int32 ie = std::min(i1, ib + 7);
          const int32 lo = std::max(k0, ib);
          if (lo >= k1) continue;
          // Up to the block's last row, only the rows the terms reach; then all eight.
          const int32 bulk = std::min(k1, std::max(lo, ib + 7));
          for (long c = 0; c < w; ++c) terms(ib, ie, c, lo, bulk);
          long c = 0;
          if (ie - ib == 7)
            for (; c + 4 <= w; c += 4)
              tilemul::madd8x4(&sum(c, ib), kTile,
                               &panel[(((ib - i0) / 8) * kChunk + (bulk - k0)) * 8], 8,
                               &grouped[((c / 4) * j1 + (bulk - 1)) * 4], 4, k1 - bulk);
          for (; c < w; ++c) terms(ib, ie, c, bulk, k1);
        }
      }
      // The band's own columns, each done before the next takes it in.
      for (long c = 0; c < w; ++c) {
        const int32 j = j0 + c;
        for (int32 t = std::max(j0, i0); t < j; ++t) {
          const real64 u = pack[(t - 1) * kBand + c];
          for (int32 i = i0; i <= std::min(i1, t); ++i) sum(c, i) += u * sum(t - j0, i);
        }
        for (int32 i = i0; i <= std::min(i1, j - 1); ++i) sum(c, i) = -r[c] * (0.0 + sum(c, i));
        if (j >= i0 && j <= i1) sum(c, j) = r[c];
      }
      for (long c = 0; c < w; ++c)
        for (int32 i = i0; i <= std::min(i1, j0 + static_cast<int32>(c)); ++i)
          at(i, j0 + c) = sum(c, i);
    }
  }
}

void DOTMAT(real64* a, const int32& lda, const int32& n, const real64& tol) {
  dotmat_kernel(a, lda, n, tol);
}
