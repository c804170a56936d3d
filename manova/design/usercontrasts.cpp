// SPECIAL contrasts: the user's matrix (first row the constant) checked and inverted into the
// basis form. The inversion is an LU factorisation with row interchanges and its inverse.
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/design/design.h"

namespace {

// Copies a square contrast matrix given by rows, scales its first row to sum to one, warns of
// later rows that do not sum to zero, and replaces the copy by its inverse. SPCCHK drives the
// work: SPCINV factors the copy in place and records the row interchanges, and INVFAC turns those
// factors into the inverse, so it may follow a factorisation only when that one was not reported
// singular. Failures set ABORT in the shared control block and leave no inverse in the array, so
// the flag has to be read before the result is used.
inline real64& at(real64* A, int32 lda, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda];
}

}  // namespace

// At step k, column k from the diagonal down becomes L and row k right of the diagonal becomes U.
// For rows (0.5, 0.5) and (1, -1) the rows swap, U(1,2) = -1, and the last pivot is 0.5 - 0.5 *
// (-1) = 1. A singular return leaves the array half reduced and the pivot list filled up to the
// step before.
void SPCINV(real64* A, const int32& lda, const int32& n, int32* pivots, real64* scales,
            int32& singular) {
  singular = 0;
  if (n < 1) return;
  // The column scales are taken before elimination starts, because the updates below change the
  // columns they describe.
  for (int32 j = 1; j <= n; ++j) {
    real64 big = 0.0;
    for (int32 i = 1; i <= n; ++i) big = std::max(big, std::fabs(at(A, lda, i, j)));
    scales[j - 1] = big;
  }
  // First pivot: the entry of column 1 of largest magnitude, the first of equal ones.
  int32 prow = 1;
  for (int32 i = 2; i <= n; ++i)
    if (std::fabs(at(A, lda, i, 1)) > std::fabs(at(A, lda, prow, 1))) prow = i;
  for (int32 k = 1; k <= n; ++k) {
    const real64 pivot = at(A, lda, prow, k);
    // The test is relative to the column: with a largest entry of 1000 the pivot must exceed
    // 1e-10. Using <= also catches a column of zeros, where both sides are 0.
    if (std::fabs(pivot) <= 1.0e-13 * scales[k - 1]) {
      singular = 1;
      return;
    }
    pivots[k - 1] = prow;
    // Whole rows are exchanged, including the finished part of L to the left, so the stored
    // factors stay those of one row-permuted matrix.
    if (prow != k)
      for (int32 j = 1; j <= n; ++j) std::swap(at(A, lda, k, j), at(A, lda, prow, j));
    if (k == n) break;
    // The pivot itself is not divided; it stays on the diagonal as part of L, and the unit
    // diagonal of U is implied.
    for (int32 j = k + 1; j <= n; ++j) at(A, lda, k, j) /= pivot;
    for (int32 j = k + 1; j <= n; ++j) {
      const real64 u = at(A, lda, k, j);
      for (int32 i = k + 1; i <= n; ++i) at(A, lda, i, j) -= at(A, lda, i, k) * u;
    }
    prow = k + 1;
    // If the next column is all zero from the diagonal down, prow stays at k + 1 and the pivot
    // test of the next step reports it.
    real64 best = 0.0;
    for (int32 i = k + 1; i <= n; ++i) {
      const real64 mag = std::fabs(at(A, lda, i, k + 1));
      if (mag > best) {
        best = mag;
        prow = i;
      }
    }
  }
}

// The factors stand as P A = L U: L lower with the pivots on its diagonal, U unit upper.
// The inverse is U^-1 L^-1 P, P applied as column exchanges in reverse order.
void INVFAC(real64* A, const int32& lda, const int32& n, const int32* pivots, real64* scales) {
  if (n < 1) return;
  // Both inverses get their own storage because the factors in A are read until the two are
  // complete.
  std::vector<real64> linv(static_cast<std::size_t>(n) * n, 0.0), uinv(linv.size(), 0.0);
  auto L = [&](int32 i, int32 j) -> real64& { return linv[(i - 1) + (j - 1) * n]; };
  auto U = [&](int32 i, int32 j) -> real64& { return uinv[(i - 1) + (j - 1) * n]; };
  // L^-1, column by column by forward substitution.
  for (int32 j = 1; j <= n; ++j) {
    L(j, j) = 1.0 / at(A, lda, j, j);
    for (int32 i = j + 1; i <= n; ++i) {
      real64 s = 0.0;
      for (int32 m = j; m < i; ++m) s += at(A, lda, i, m) * L(m, j);
      L(i, j) = -s / at(A, lda, i, i);
    }
  }
  // U^-1, unit upper, by back substitution.
  for (int32 j = 1; j <= n; ++j) {
    U(j, j) = 1.0;
    for (int32 i = j - 1; i >= 1; --i) {
      real64 s = 0.0;
      for (int32 m = i + 1; m <= j; ++m) s += at(A, lda, i, m) * U(m, j);
      U(i, j) = -s;
    }
  }
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= n; ++i) {
      real64 s = 0.0;
      // Terms below max(i, j) vanish: U^-1 is zero left of its diagonal and L^-1 is zero above it.
      for (int32 m = std::max(i, j); m <= n; ++m) s += U(i, m) * L(m, j);
      at(A, lda, i, j) = s;
    }
  // The last pivot has no other row to choose, so the exchanges start at n - 1. For the two-row
  // example in SPCINV the product is (0.5, 1), (-0.5, 1), and swapping its columns gives the
  // inverse (1, 0.5), (1, -0.5).
  for (int32 k = n - 1; k >= 1; --k) {
    const int32 p = pivots[k - 1];
    if (p != k)
      for (int32 i = 1; i <= n; ++i) std::swap(at(A, lda, i, k), at(A, lda, i, p));
  }
}

namespace {

// The name of the matrix's owner for the printed lines: "factor NAME" or the matrix itself.
void append_owner(int32 owner, int32* Wi, bool capital) {
  MnvCtl& C = MNVCTL;
  // A positive owner is a 1-based factor number, and a name takes two int32 slots, so factor 3
  // starts 4 slots into the name table.
  if (owner > 0) {
    PSBH(C.PLINE, C.PLEN, "factor ", 7);
    APNAME(C.PLINE, C.PLEN, Wi + (MNVWKA.IFACNM - 1) + 2 * (owner - 1));
  } else if (capital) {
    PSBH(C.PLINE, C.PLEN, "Transformation matrix", 21);
  } else {
    PSBH(C.PLINE, C.PLEN, "transformation matrix", 21);
  }
}

void print_pline() {
  PSBEND(MNVCTL.PLINE, MNVCTL.PLEN);
  PRTSTR(MNVCTL.PLINE, MNVCTL.PLEN);
}

void line(const char* text, int32 n) {
  PSBSET(MNVCTL.PLINE, MNVCTL.PLEN);
  PSBH(MNVCTL.PLINE, MNVCTL.PLEN, text, n);
  print_pline();
}

}  // namespace

// On success A holds the inverse of S with its first row rescaled. A zero first row sum or a
// singular matrix ends the analysis, while later rows with nonzero sums bring only a warning.
void SPCCHK(real64* A, const int32& lda, const int32& k, const real64* S, int32* pivots,
            real64* scales, const int32& owner, int32* Wi) {
  MnvCtl& C = MNVCTL;
  real64 s = 0.0;
  for (int32 i = 1; i <= k; ++i)
    for (int32 j = 1; j <= k; ++j) {
      // S runs along rows and A along columns, so the subscripts change places here.
      at(A, lda, i, j) = S[(j - 1) + (i - 1) * k];
      if (i == 1) s += at(A, lda, 1, j);
    }
  if (s == 0.0) {
    PRTBLK(1);
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, " First row of special contrast", 30);
    PSBH(C.PLINE, C.PLEN, " matrix for ", 12);
    append_owner(owner, Wi, true);
    PSBH(C.PLINE, C.PLEN, " sums to zero.", 14);
    print_pline();
    line(" The first row must be the mean or constant effect.", 51);
    line(" The analysis is terminated.", 28);
    PRTBLK(1);
    NEEDLN(5);
    C.ABORT = C.LTRUE;
    return;
  }
  // A first row of 1, 1, 1 becomes three entries of 1/3; its scale therefore does not matter to
  // the result.
  for (int32 j = 1; j <= k; ++j) at(A, lda, 1, j) /= s;

  bool reported = false;
  for (int32 i = 2; i <= k; ++i) {
    real64 r = 0.0;
    for (int32 j = 1; j <= k; ++j) r += at(A, lda, i, j);
    // The tolerance is absolute: 1, -1, 0 passes, whereas 1, -1, 0.5 is listed with its sum of
    // 0.5. The heading is printed once, before the first such row.
    if (std::fabs(r) <= 1.0e-6) continue;
    if (!reported) {
      PRTBLK(1);
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " *** WARNING *** Possible ", 26);
      PSBH(C.PLINE, C.PLEN, "error in special contrasts for ", 31);
      if (owner > 0)
        APNAME(C.PLINE, C.PLEN, Wi + (MNVWKA.IFACNM - 1) + 2 * (owner - 1));
      else
        append_owner(owner, Wi, false);
      print_pline();
      PRTBLK(1);
      NEEDLN(3);
      reported = true;
    }
    char field[15];
    ENCDCC(r, field, 1, 15, 7, 0.0);
    PSBSET(C.PLINE, C.PLEN);
    PSBT(C.PLINE, C.PLEN, 18);
    PSBH(C.PLINE, C.PLEN, " Row ", 5);
    PSBI(C.PLINE, C.PLEN, i);
    PSBH(C.PLINE, C.PLEN, " sums to ", 9);
    PSBH(C.PLINE, C.PLEN, field, 15);
    print_pline();
    NEEDLN(1);
  }
  if (reported) SECRUL();

  int32 singular = 0;
  SPCINV(A, lda, k, pivots, scales, singular);
  if (singular && owner <= 0) {   // the transformation's own numbered error
    C.ABORT = C.LTRUE;
    ERROR(12265, 1, 3);
    return;
  }
  if (singular) {
    PRTBLK(1);
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, " The special contrast matrix for ", 33);
    // Owners of 0 or less have already returned above, so this prints the "factor" form.
    append_owner(owner, Wi, true);
    PSBH(C.PLINE, C.PLEN, " is SINGULAR.", 13);
    print_pline();
    line(" The analysis is terminated.", 28);
    PRTBLK(1);
    NEEDLN(4);
    C.ABORT = C.LTRUE;
    return;
  }
  INVFAC(A, lda, k, pivots, scales);
}
