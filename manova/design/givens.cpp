// QR decomposition of a DESIGN by modified Givens rotations: the weighted cell rows are fed
// one at a time into the host's square-root-free factorisation, redundant columns are found
// in column order and removed, and the estimates follow by back substitution.
#include <algorithm>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/design/design.h"

namespace {

// Packed upper triangle, column by column: (i, j), i <= j, at j(j-1)/2 + i (1-based).
inline real64& tri(real64* T, int32 i, int32 j) { return T[j * (j - 1) / 2 + i - 1]; }

}  // namespace

void QRGIVN(real64* Wr, int32* Wi, real64* x, real64* y, real64* d, real64* T, real64* B,
            real64* Z, const int32& p, int32* G) {
  MnvCtl& C = MNVCTL;
  const int32 q = C.NDEP;
  MNVHDG.CRMEAN = C.LFALSE;
  MNVHDG.CRFRST = C.LTRUE;
  MNVHDG.CRMODE = C.CRMD2F ? 2 : 1;

  LRZERO(d, p);
  LRZERO(Z, p * q);
  LRZERO(T, p * (p + 1) / 2);
  for (int32 j = 1; j <= p; ++j) tri(T, j, j) = 1.0;

  real64 w = 0.0;
  for (;;) {
    CELRRD(Wr, Wi, Wr, x, y, w);
    if (CMNGLB.ERRFLG || C.ABORT) return;
    if (MNVHDG.CRDONE) break;
    MNVGVI(p, w, x, y, q, d, T, Z);
  }
  MNVGRS(p, q, d, T, Z);
  for (int32 j = 0; j < p; ++j) d[j] = 1.0;
  if (C.PDCOLL) {
    const int32 packed = p * (p + 1) / 2;
    CLDIAG(T, packed, p, Wr, Wi);
    if (CMNGLB.ERRFLG || C.ABORT) return;
  }

  C.NRANK = 0;
  flag first = C.LTRUE;
  const int32 one = 1;
  for (int32 j = 1; j <= p; ++j) {
    real64* column = &tri(T, 1, j);
    const real64 s = DOTP(0.0, column, one, j, column, one);
    const real64 t = tri(T, j, j);
    if (s * C.TOLEPS >= t * t) {
      if (C.PDREDU) REDEQN(T, x, p, j, first);
      // The unit row carries column j out of the factor; its right-hand side is zero for
      // every such row, and the rotations use y as scratch, so it is cleared each time.
      LRZERO(x, p);
      LRZERO(y, q);
      x[j - 1] = 1.0;
      MNVGVI(p, 1.0, x, y, q, d, T, Z);
      LRZERO(column, j);
      d[j - 1] = 0.0;
    } else {
      G[C.NRANK++] = j;
    }
  }
  if (C.NRANK != p) MNVGRS(p, q, d, T, Z);
  if (!first) SECRUL();

  for (int32 k = 1; k <= q; ++k) {
    real64* b = B + (k - 1) * p;
    const real64* z = Z + (k - 1) * p;
    for (int32 j = p; j >= 1; --j) {
      b[j - 1] = 0.0;
      const real64 diag = tri(T, j, j);
      if (diag == 0.0) continue;
      real64 s = z[j - 1];
      for (int32 m = j + 1; m <= p; ++m) s -= b[m - 1] * tri(T, j, m);
      b[j - 1] = s / diag;
    }
  }

  if (C.NRANK != p) {
    int32 next = 0;
    for (int32 b = 1; b <= C.NRANK; ++b)
      for (int32 m = 1; m <= b; ++m) T[next++] = tri(T, G[m - 1], G[b - 1]);
  }
  SETTTL(C.PLINE, 0);
}
