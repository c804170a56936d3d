// The solution matrix of the between-subjects design (one row per non-empty cell, one column
// per parameter) and the optimal contrast coefficients formed from it. The basis was built by
// the decomposition and, for UNIQUE sums of squares, rebuilt effect by effect.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/control/workarea.h"
#include "manova/design/design.h"

using mnv::I4;

namespace {

// Parameters per block, by the number of between-subjects factors; at least one column.
int32 columns_per_block(int32 factors) {
  static constexpr int32 TABLE[10] = {10, 9, 9, 8, 8, 8, 7, 7, 6, 6};
  const int32 narrow = MNVCTL.NARROW ? 5 : 0;
  if (factors <= 10) return TABLE[std::max(factors, 1) - 1] - narrow;
  const int32 room = (CMNGLB.PAGWID - 6 - 4 * factors) / 10;
  return std::max(1, std::min(TABLE[9] - narrow, room));
}

inline real64& at(real64* A, int32 ld, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

}  // namespace

void SOLMAT(real64* S, const int32& r, const int32& c, const int32* G, const int32& n,
            const int32* cells, int32* Wi) {
  // Columns of redundant design columns still hold the design matrix: they print as zeros.
  if (n != c) {
    int32 previous = 0;
    for (int32 k = 1; k <= n + 1; ++k) {
      const int32 next = k <= n ? G[k - 1] : c + 1;
      for (int32 j = previous + 1; j < next; ++j)
        for (int32 i = 1; i <= r; ++i) at(S, r, i, j) = 0.0;
      previous = next;
    }
  }
  SOLPRT(S, r, c, cells, Wi);
}

void SOLPRT(const real64* S, const int32& r, const int32& c, const int32* cells, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const MnvWka& K = MNVWKA;
  const int32 factors = C.NBFAC;
  static constexpr char TITLE[] = "Solution Matrix for Between" "-Subjects Design";
  static_assert(sizeof TITLE - 1 == 43);
  SETTTL(TITLE, 43);
  const int32 perblock = columns_per_block(factors);
  const int32 decimals = C.NARROW ? 3 : 5;

  PSBSET(H.HDLIN2, H.HDLEN2);
  for (int32 i = 1; i <= factors; ++i) {
    ENCDIC(i, C.PFIELD, 1, 3);
    PSBH(H.HDLIN2, H.HDLEN2, C.PFIELD, 3);
    PSBH(H.HDLIN2, H.HDLEN2, "-", 1);
    APNAME(H.HDLIN2, H.HDLEN2, I4(Wi, K.IFACNM) + 2 * (K.FACOFF + i - 1));
  }
  PSBEND(H.HDLIN2, H.HDLEN2);
  PSBSET(H.HDLIN3, H.HDLEN3);
  PSBH(H.HDLIN3, H.HDLEN3, " FACTOR", 7);
  // Past ten factors the heading would fall inside " FACTOR": it follows it instead.
  PSBT(H.HDLIN3, H.HDLEN3, std::max(12 + 4 * (10 - factors), 9));
  PSBH(H.HDLIN3, H.HDLEN3, "PARAMETER", 9);
  PSBEND(H.HDLIN3, H.HDLEN3);
  if (CMNGLB.LINLFT > 10)
    HDCONT(C.LTRUE);
  else
    NEEDLN(0);
  C.BANJST = C.LFALSE;

  int32 levels[20] = {0};
  for (int32 m = 0; m < c;) {
    const int32 first = m + 1;
    m = std::min(m + perblock, c);
    print_block_heading(factors, first, m);
    for (int32 j = 1; j <= r; ++j) {
      if (CMNGLB.LINLFT <= 1) NEEDLN(0);
      CELLEV(cells[j - 1], levels, C.LTRUE);
      print_level_row(levels, factors, &S[(j - 1) + static_cast<std::ptrdiff_t>(first - 1) * r], r,
                      m - first + 1, decimals);
    }
  }
  SETTTL(C.PLINE, 0);
  SECRUL();
}

void OPTCON(const real64* B, const int32& r, const int32& c, const real64* Z, const int32& q,
            const int32* names, const int32* F, const int32* N, real64* W, const int32& e) {
  MnvCtl& C = MNVCTL;
  static constexpr char TITLE[] = "Optimal Contrast Coefficients for" " Variable .. ";
  static_assert(sizeof TITLE - 1 == 46);
  const char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const int32 numbered = 0;
  for (int32 i = 1; i <= q; ++i) {
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, TITLE, 46);
    APTEXT(C.PLINE, C.PLEN, names + 2 * (i - 1), C.MATLBW);
    PSBEND(C.PLINE, C.PLEN);
    for (int32 j = 1; j <= e; ++j)
      for (int32 k = 1; k <= r; ++k) {
        const int32 first = F[j - 1], count = N[j - 1];
        W[(k - 1) + static_cast<std::ptrdiff_t>(j - 1) * r] =
            count > 0 && first > 0
                ? DOTP(0.0, B + (k - 1) + static_cast<std::ptrdiff_t>(first - 1) * r, r, count,
                       Z + (first - 1) + static_cast<std::ptrdiff_t>(i - 1) * c, 1)
                : 0.0;
      }
    PRTMAT(W, r, r, e, 2, blank, numbered, 2, blank, numbered, "GROUP", 5, "EFFECT", 6,
           C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);
    SECRUL();
  }
  SETTTL(C.PLINE, 0);
}
