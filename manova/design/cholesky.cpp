// Cholesky decomposition of a DESIGN: weighted cross-products of the cell rows, factored with
// a pivot tolerance; a failed pivot makes its column redundant. Leaves what QRGIVN leaves.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/control/blocks.h"
#include "manova/casepass/casepass.h"
#include "manova/design/design.h"

namespace {

// Packed upper triangle, column by column: (k, i), k <= i, at i(i-1)/2 + k (1-based).
inline real64& tri(real64* T, int32 k, int32 i) { return T[i * (i - 1) / 2 + k - 1]; }

}  // namespace

// Solves the weighted normal equations: T gets the packed factor R with R'R = X'WX, Z the solution
// of R'z = X'Wy, B the estimates, and G the retained column numbers in ascending order. An early
// return leaves NRANK and G unset, so the caller must test the error flags first.
void CHOLDC(real64* Wr, int32* Wi, real64* x, real64* y, real64* T, real64* B, real64* Z,
            const int32& p, int32* G) {
  const int32 q = MNVCTL.NDEP;
  MNVHDG.CRMEAN = MNVCTL.LFALSE;
  MNVHDG.CRFRST = MNVCTL.LTRUE;
  MNVHDG.CRMODE = MNVCTL.CRMD2F ? 2 : 1;
  MNVCTL.MAXDIM = std::max(MNVCTL.NCELNE, MNVCTL.NCELLS);

  std::fill(T, T + p * (p + 1) / 2, 0.0);
  std::fill(B, B + p * q, 0.0);
  std::fill(Z, Z + p * q, 0.0);

  real64 w = 0.0;
  for (;;) {
    CELRRD(Wr, Wi, Wr, x, y, w);
    if (CMNGLB.ERRFLG || MNVCTL.ABORT) return;
    // Tested before x and y are used, so the call that reports the end of the cells adds nothing
    // to the sums.
    if (MNVHDG.CRDONE) break;
    for (int32 i = 1; i <= p; ++i)
      for (int32 k = 1; k <= i; ++k) tri(T, k, i) += w * x[i - 1] * x[k - 1];
    for (int32 j = 1; j <= q; ++j)
      for (int32 i = 1; i <= p; ++i) B[(i - 1) + (j - 1) * p] += w * y[j - 1] * x[i - 1];
  }

  CHLFAC(T, p, MNVCTL.TOLEPS);
  // This must come before the redundant columns are cleared below, since the table still needs
  // their entries above the zero pivot.
  if (MNVCTL.PDCOLL) {
    const int32 packed = p * (p + 1) / 2;
    CLDIAG(T, packed, p, Wr, Wi);
    if (CMNGLB.ERRFLG || MNVCTL.ABORT) return;
  }

  MNVCTL.NRANK = 0;
  for (int32 i = 1; i <= p; ++i) {
    if (tri(T, i, i) != 0.0) {
      G[MNVCTL.NRANK++] = i;
    } else {
      for (int32 k = 1; k <= i; ++k) tri(T, k, i) = 0.0;
    }
  }

  const int32 one = 1;
  for (int32 j = 1; j <= q; ++j) {
    real64* b = B + (j - 1) * p;
    real64* z = Z + (j - 1) * p;
    for (int32 i = 1; i <= p; ++i) {
      const real64 r = tri(T, i, i);
      if (r == 0.0) {
        b[i - 1] = 0.0;
      } else {
        real64 s = 0.0;
        if (i > 1) {
          const int32 n = i - 1;
          s = DOTP(0.0, &tri(T, 1, i), one, n, b, one);
        }
        b[i - 1] = (b[i - 1] - s) / r;
      }
      // Z keeps the forward solution here because the back substitution below overwrites b.
      z[i - 1] = b[i - 1];
    }
    for (int32 i = p; i >= 1; --i) {
      const real64 r = tri(T, i, i);
      if (r == 0.0) {
        b[i - 1] = 0.0;
        continue;
      }
      b[i - 1] /= r;
      for (int32 k = 1; k < i; ++k) b[k - 1] -= tri(T, k, i) * b[i - 1];
    }
  }

  // Packing in place is sound because G ascends, so a source never lies before its target. With p
  // = 3 and G = {1, 3}, T[0], T[3], T[5] move to T[0], T[1], T[2]. B and Z keep all p rows.
  if (MNVCTL.NRANK != p) {
    int32 next = 0;
    for (int32 b = 1; b <= MNVCTL.NRANK; ++b)
      for (int32 m = 1; m <= b; ++m) T[next++] = tri(T, G[m - 1], G[b - 1]);
  }
}

void CHLFAC(real64* T, const int32& n, const real64& eta) {
  const real64 eps = CMNMCH.EPSMCH;
  for (int32 j = 1; j <= n; ++j) {
    // Row j is the first to write this diagonal, so the tolerance is relative to the original sum
    // of squares, not to what earlier columns left of it.
    const real64 tol = std::fabs(tri(T, j, j) * eta);
    real64 recip = 0.0;
    for (int32 i = j; i <= n; ++i) {
      real64 s = 0.0;
      for (int32 k = 1; k < j; ++k) {
        const real64 a = tri(T, k, j), b = tri(T, k, i);
        if (std::fabs(a) > eps && std::fabs(b) > eps) s += a * b;
      }
      const real64 x = tri(T, j, i) - s;
      if (i == j) {
        if (x > tol) {
          tri(T, j, j) = std::sqrt(x);
          recip = tri(T, j, j) != 0.0 ? 1.0 / tri(T, j, j) : 0.0;
        } else {
          // With recip 0 the rest of row j becomes zero too, so a failed column takes nothing out
          // of later ones. Sums 2, 4, 8 (second column twice the first) leave 8 - 8 = 0 and fail
          // here.
          tri(T, j, j) = 0.0;
          recip = 0.0;
        }
      } else {
        tri(T, j, i) = x * recip;
      }
    }
  }
}
