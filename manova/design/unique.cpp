// UNIQUE estimates: each effect in turn is moved to the end of the one triangular factor of the
// design and the triangle restored by Givens rotations, so its orthogonal estimates are those
// of the effect entered last. The bias indices show how the SEQUENTIAL order mixes the effects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/workarea.h"
#include "manova/design/design.h"

using mnv::I4;
using mnv::R8;

namespace {

// Element (i, j), 1-based, of the column-major matrix A with leading dimension ld.
inline real64& at(real64* A, int32 ld, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

// Element (i, j), i <= j, of a triangle packed column by column.
inline real64 packed(const real64* T, int32 i, int32 j) { return T[j * (j - 1) / 2 + i - 1]; }

// The last effect with retained columns, 0 when none has any.
int32 last_effect(const int32* counts, int32 effects) {
  for (int32 e = effects; e >= 1; --e)
    if (counts[e - 1] != 0) return e;
  return 0;
}

// Rows j and i of the columns right of j turned by (c, s).
struct Rotation {
  int32 i;
  real64 c, s;
};

typedef real64 Lanes __attribute__((vector_size(32)));
inline void load(Lanes& v, const real64* p) { std::memcpy(&v, p, sizeof v); }
inline void store(real64* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }

constexpr int32 kWidth = 32;   // columns a block
constexpr int kVectors = kWidth / 4;

// Pivot j's rotations on a block's rows, `w` columns wide, held row by row.
__attribute__((target_clones("avx2", "default"))) void turn(real64* top, real64* rows,
                                                             const Rotation* g, int32 count,
                                                             int32 w, int32 first) {
  if (w == kWidth) {
    Lanes t[kVectors];
    for (int v = 0; v < kVectors; ++v) load(t[v], top + 4 * v);
    for (int32 n = 0; n < count; ++n) {
      const Rotation r = g[n];
      const Lanes c = {r.c, r.c, r.c, r.c}, s = {r.s, r.s, r.s, r.s};
      real64* bottom = rows + static_cast<long>(r.i - first) * kWidth;
      for (int v = 0; v < kVectors; ++v) {
        Lanes b;
        load(b, bottom + 4 * v);
        const Lanes above = t[v];
        t[v] = c * above + s * b;
        store(bottom + 4 * v, c * b - s * above);
      }
    }
    for (int v = 0; v < kVectors; ++v) store(top + 4 * v, t[v]);
    return;
  }
  for (int32 n = 0; n < count; ++n) {
    const Rotation r = g[n];
    real64* bottom = rows + static_cast<long>(r.i - first) * w;
    for (int32 e = 0; e < w; ++e) {
      const real64 above = top[e], b = bottom[e];
      top[e] = r.c * above + r.s * b;
      bottom[e] = r.c * b - r.s * above;
    }
  }
}

// A triangle whose columns from f on have entries below the diagonal, made upper triangular
// again by Givens rotations, pivot j from f to p - 1 taking rows j + 1 to p in turn, each
// rotation applied across the columns right of j. The columns are taken a block at a time,
// held row by row: the rotations found so far are applied to the block in the order found, and
// then its own pivots' rotations are found and applied within it, so every element meets the
// same rotations in the same order as a sweep along the rows would give it.
void retriangularize(real64* A, int32 ld, int32 p, int32 f) {
  if (f > p) return;
  const int32 height = p - f + 1;   // rows f to p; rows above f are never turned
  // Pivot j's rotations, each list taking exactly the room its rotations need.
  std::vector<std::vector<Rotation>> found(static_cast<size_t>(height));
  std::vector<real64> block(static_cast<size_t>(height) * kWidth);
  for (int32 m0 = f; m0 <= p; m0 += kWidth) {
    const int32 m1 = std::min(p, m0 + kWidth - 1), w = m1 - m0 + 1;
    for (int32 r = f; r <= p; ++r)
      for (int32 m = m0; m <= m1; ++m) block[static_cast<size_t>(r - f) * w + (m - m0)] = at(A, ld, r, m);
    for (int32 j = f; j < m0; ++j) {
      const std::vector<Rotation>& g = found[j - f];
      if (!g.empty())
        turn(&block[static_cast<size_t>(j - f) * w], block.data(), g.data(),
             static_cast<int32>(g.size()), w, f);
    }
    for (int32 j = m0; j <= std::min(m1, p - 1); ++j) {
      const int32 e = j - m0;
      real64* pivot = &block[static_cast<size_t>(j - f) * w];
      int32 count = 0;
      for (int32 i = j + 1; i <= p; ++i) count += block[static_cast<size_t>(i - f) * w + e] != 0.0;
      std::vector<Rotation>& g = found[j - f];
      g.reserve(count);
      for (int32 i = j + 1; i <= p; ++i) {
        real64* row = &block[static_cast<size_t>(i - f) * w];
        const real64 below = row[e];
        if (below == 0.0) continue;
        const real64 h = HYPOT(pivot[e], below);
        const real64 c = pivot[e] / h, s = below / h;
        pivot[e] = h;
        row[e] = 0.0;
        for (int32 k = e + 1; k < w; ++k) {
          const real64 top = pivot[k], bottom = row[k];
          pivot[k] = c * top + s * bottom;
          row[k] = c * bottom - s * top;
        }
        g.push_back({i, c, s});
      }
    }
    for (int32 r = f; r <= p; ++r)
      for (int32 m = m0; m <= m1; ++m) at(A, ld, r, m) = block[static_cast<size_t>(r - f) * w + (m - m0)];
  }
}

}  // namespace

real64 HYPOT(const real64& a, const real64& b) {
  const real64 x = std::fabs(a), y = std::fabs(b);
  const real64 big = std::max(x, y), small = std::min(x, y);
  if (big == 0.0) return 0.0;
  const real64 r = small / big;
  return big * std::sqrt(1.0 + r * r);
}

void PERMCL(real64* A, const int32& ld, const int32& r, const int32& n, const int32* P,
            int32* Q, int32* S) {
  // Q(old) is where old column `old` stands now; S(now) is the old column standing there.
  for (int32 j = 1; j <= n; ++j) {
    Q[j - 1] = j;
    S[j - 1] = j;
  }
  for (int32 i = 1; i <= n; ++i) {
    const int32 from = Q[P[i - 1] - 1];
    if (from == i) continue;
    for (int32 k = 1; k <= r; ++k) std::swap(at(A, ld, k, i), at(A, ld, k, from));
    const int32 moved = S[i - 1];
    S[from - 1] = moved;
    Q[moved - 1] = from;
    S[i - 1] = P[i - 1];
    Q[P[i - 1] - 1] = i;
  }
}

void PVCFAC(real64* estim, real64* orthe, const real64* tripk, real64* desgn, const int32* counts,
            const int32* firsts, const int32& ncells, int32* perm, int32* work2, int32* work3,
            const int32& rank, const int32* gdvec, real64* desdv, const real64* desmn,
            const int32& ncelne, const real64* xnobs) {
  MnvCtl& C = MNVCTL;
  const int32 last = last_effect(counts, C.NEFFCT);
  if (last <= 1) return;
  // The solution basis is rebuilt only into arrays that are held.
  const bool sol = (C.PDSOLN || C.PPOPT) && desdv != nullptr && desmn != nullptr;
  const int32 p = rank, ld = ncells, ndep = C.NDEP;
  const int32 unpack = 3;
  for (int32 k = 1; k <= last - 1; ++k) {
    const int32 e = last - k;
    if (k == 1 || sol) PAKMAT(desgn, ld, p, tripk, unpack);
    const int32 d = counts[e - 1];
    if (d == 0) continue;
    const int32 f = firsts[e - 1];
    for (int32 i = 1; i <= p; ++i)
      perm[i - 1] = i < f ? i : i <= p - d ? i + d : f + (i - (p - d + 1));
    PERMCL(desgn, ld, p, p, perm, work2, work3);

    retriangularize(desgn, ld, p, f);

    // The effect's rows of the triangle times the estimates: only its own columns, now last,
    // enter, because the triangle is upper.
    for (int32 v = 1; v <= ndep; ++v)
      for (int32 m = 1; m <= d; ++m) {
        const int32 r = p - d + m;
        const int32 g = gdvec[f + m - 2];
        real64 z = 0.0;
        for (int32 t = r; t <= p; ++t)
          z += at(desgn, ld, r, t) * at(estim, ncells, gdvec[perm[t - 1] - 1], v);
        at(orthe, ncells, g, v) = z;
      }

    if (sol) {
      DOTMAT(desgn, ld, p, C.DZERO);
      const int32 j2 = f + d - 1, zero = 0;
      SOLBAS(desdv, desmn, desgn, ncelne, ld, zero, zero, perm, gdvec, f, j2, p, zero, xnobs);
    }
  }
}

void BIASIX(real64* bias, const real64* tripk, const int32& rank, const int32& neffct,
            const int32* counts, const int32* firsts, const int32* counts2, const int32* ineffc,
            const int32& c, const real64& misval) {
  (void)rank;
  (void)counts2;
  (void)ineffc;
  (void)c;
  for (int32 k = 0; k < neffct * neffct; ++k) bias[k] = misval;
  for (int32 j = 1; j <= neffct; ++j) {
    if (counts[j - 1] <= 0) continue;
    for (int32 k = j; k <= neffct; ++k) {
      if (counts[k - 1] <= 0) continue;
      real64 sum = 0.0;
      const int32 r1 = firsts[j - 1], r2 = r1 + counts[j - 1] - 1;
      const int32 c1 = firsts[k - 1], c2 = c1 + counts[k - 1] - 1;
      for (int32 l = r1; l <= r2; ++l)
        for (int32 m = k == j ? l : c1; m <= c2; ++m) sum += packed(tripk, l, m) * packed(tripk, l, m);
      bias[(j - 1) + (k - 1) * neffct] = sum;
    }
  }
}
