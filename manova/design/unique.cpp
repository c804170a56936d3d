// UNIQUE estimates: each effect in turn is moved to the end of the one triangular factor of the
// design and the triangle restored by Givens rotations, so its orthogonal estimates are those
// of the effect entered last. The bias indices show how the SEQUENTIAL order mixes the effects.
#include <algorithm>
#include <cmath>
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

    // Back to upper triangular from column f on.
    for (int32 j = f; j <= p - 1; ++j)
      for (int32 i = j + 1; i <= p; ++i) {
        const real64 below = at(desgn, ld, i, j);
        if (below == 0.0) continue;
        const real64 h = HYPOT(at(desgn, ld, j, j), below);
        const real64 c = at(desgn, ld, j, j) / h, s = below / h;
        at(desgn, ld, j, j) = h;
        at(desgn, ld, i, j) = 0.0;
        for (int32 m = j + 1; m <= p; ++m) {
          const real64 top = at(desgn, ld, j, m), bottom = at(desgn, ld, i, m);
          at(desgn, ld, j, m) = c * top + s * bottom;
          at(desgn, ld, i, m) = c * bottom - s * top;
        }
      }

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
