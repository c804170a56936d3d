// Collinearity diagnostics of the design: singular values of the column-scaled triangular
// factor, their condition indices, and the share of each estimate's variance on each component.
// The table covers every design column, redundant ones included, as it is made before removal.
#include <cmath>
#include <utility>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/design/design.h"

namespace {

// Element (i, j), 1-based and column-major: with ld = 4, (2, 3) is A[9].
inline real64& at(real64* A, int32 ld, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

// WKFREE ignores a name that is not registered, so this also works after only some of the arrays
// were obtained.
void release_all(real64* Wr) {
  static constexpr const char* NAMES[5] = {"ICNAME", "ISVDTB", "ISMTXU", "ISMTXV", "ISMTXS"};
  for (const char* name : NAMES) WKFREE(CText(name, 6), Wr);
}

}  // namespace

void CLDIAG(const real64* T, const int32& m, const int32& n, real64* Wr, int32* Wi) {
  int32 table = 0, u = 0, v = 0, work = 0, names = 0;
  // The table holds n + 2 printed columns plus one for the reciprocals D. The names take 12 bytes
  // per printed column: n = 4 gives 18 integers, or 72 bytes for 6 labels. The first refusal stops
  // the chain.
  const bool refused = WKALOC("ISVDTB", table, n * (n + 3), 8, Wr) ||
                       WKALOC("ISMTXU", u, n * n, 8, Wr) || WKALOC("ISMTXV", v, n * n, 8, Wr) ||
                       WKALOC("ISMTXS", work, 3 * n + 1, 8, Wr) ||
                       WKALOC("ICNAME", names, 3 * n + 6, 4, Wi);
  // A registry overflow has already stopped the command; a plain shortage skips the table.
  if (refused) {
    if (!MNVCTL.ABORT) ERROR(12198, 3, 1);
  } else {
    real64* A = Wr + (table - 1);
    CLDTAB(T, m, A, n, n, A + n * (n + 2), Wi + (names - 1), Wr + (u - 1), Wr + (v - 1),
           Wr + (work - 1));
  }
  release_all(Wr);
}

// Columns 1 and 2 of A become singular value and condition index, columns 3 to n + 2 the variance
// proportions. Rows stand for design columns while the shares are formed, and for components once
// transposed.
void CLDTAB(const real64* T, const int32& m, real64* A, const int32& ld, const int32& n,
            real64* D, int32* names, real64* U, real64* V, real64* S) {
  (void)m;
  MnvCtl& C = MNVCTL;
  static constexpr char TITLE[] = "Collinearity Diagnostics using" " Singular Value Decomposition ";
  static_assert(sizeof TITLE - 1 == 60);
  static constexpr char CORNER[] = "ROOT NO.  ";
  char heading[256];
  int32 hlen = 0;
  PSBSET(heading, hlen);
  PSBX(heading, hlen, 30);
  PSBH(heading, hlen, "VARIANCE PROPORTIONS", 20);
  PSBEND(heading, hlen);
  char* label = reinterpret_cast<char*>(names);
  CHMVCC(" SING VALS  ", 1, label, 1, 12);
  CHMVCC("COND INDEX  ", 1, label + 12, 1, 12);
  for (int32 j = 1; j <= n; ++j) {
    char* slot = label + 12 * (j + 1);
    CHBLKC(slot, 1, 12);
    ENCDIN(j, slot, 1, 10);
  }

  // Columns 3 .. n + 2: the triangle, each column scaled to unit length.
  for (int32 j = 1; j <= n + 2; ++j)
    for (int32 i = 1; i <= n; ++i) at(A, ld, i, j) = 0.0;
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= j; ++i) at(A, ld, i, j + 2) = T[j * (j - 1) / 2 + i - 1];
  for (int32 j = 1; j <= n; ++j) {
    real64* column = &at(A, ld, 1, j + 2);
    const real64 s = DOTP(0.0, column, 1, n, column, 1);
    // An all-zero column stays zero instead of causing a division by zero.
    const real64 scale = s > 0.0 ? 1.0 / std::sqrt(s) : 0.0;
    for (int32 i = 0; i < n; ++i) column[i] *= scale;
  }

  real64* block = &at(A, ld, 1, 3);
  int32 info = 0;
  MXSVD(block, U, V, n, n, S, info);
  if (info != 0) {
    ERROR(12197, 3, 1);
    return;
  }
  // The singular values are read off the diagonal of the decomposed block, and must be saved
  // before the weights overwrite that block.
  for (int32 k = 1; k <= n; ++k) {
    at(A, ld, k, 1) = at(A, ld, k, k + 2);
    at(A, ld, k, 2) = 0.0;
  }
  // Read column-major, U(k, i) is the weight of design column i in component k.
  for (int32 i = 1; i <= n; ++i)
    for (int32 k = 1; k <= n; ++k) at(A, ld, i, k + 2) = U[(k - 1) + (i - 1) * n];

  real64 smax = 0.0;
  for (int32 k = 1; k <= n; ++k) smax = std::max(smax, at(A, ld, k, 1));
  real64 smin = 1.0;
  for (int32 k = 1; k <= n; ++k) {
    real64& s = at(A, ld, k, 1);
    // A value too small to change smax when added to it counts as zero. Zeros never reach smin, so
    // smin stays positive and the division below is defined.
    if (s + smax == smax)
      s = 0.0;
    else
      smin = std::min(smin, s);
  }
  for (int32 k = 1; k <= n; ++k) {
    const real64 s = at(A, ld, k, 1);
    // A zero singular value gets a reciprocal 1000 times that of smin, so its component dominates
    // the variance of the estimates it touches: smin = 0.5 gives 2000 against 2.
    D[k - 1] = s != 0.0 ? 1.0 / s : 1000.0 / smin;
  }
  for (int32 i = 1; i <= n; ++i) {
    real64 sum = 0.0;
    for (int32 k = 1; k <= n; ++k) {
      real64& x = at(A, ld, i, k + 2);
      // Weights that vanish beside 1000 (below roughly 5.7e-14) are dropped first; otherwise the
      // large reciprocal would turn rounding noise into a variance share.
      x = x + 1000.0 != 1000.0 ? (D[k - 1] * x) * (D[k - 1] * x) : 0.0;
      sum += x;
    }
    // Terms 4 and 12 become shares 0.25 and 0.75. A row without any variance stays zero.
    if (sum > 0.0)
      for (int32 k = 1; k <= n; ++k) at(A, ld, i, k + 2) /= sum;
  }
  for (int32 k = 1; k <= n; ++k) {
    const real64 s = at(A, ld, k, 1);
    // With smax = 1.6, a singular value of 0.2 gives index 8; one treated as zero gets the missing
    // value.
    at(A, ld, k, 2) = s + smax > smax ? smax / s : C.MISVAL;
  }
  // Transposes the square part so that each row is one component, matching columns 1 and 2. The
  // sort below moves whole rows and relies on this.
  for (int32 i = 1; i <= n; ++i)
    for (int32 k = i + 1; k <= n; ++k) std::swap(at(A, ld, i, k + 2), at(A, ld, k, i + 2));
  const int32 cols = n + 2, key = 1;
  ROWSRT(A, ld, n, cols, key);

  const char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const int32 numbered = 0, labelled = 10, width = -10, decimals = -3;
  PRTMAT(A, ld, n, cols, 2, blank, numbered, 3, names, labelled, CORNER, 10, heading, hlen,
         TITLE, 60, &width, &decimals, C.LFALSE);
  SECRUL();
}

// Selection sort of the rows, descending on column k, swapping all c columns so that each row
// stays together. Keys 0.2, 1.5, 0.9 become 1.5, 0.2, 0.9 and then 1.5, 0.9, 0.2.
void ROWSRT(real64* A, const int32& ld, const int32& r, const int32& c, const int32& k) {
  for (int32 i = 1; i <= r; ++i) {
    int32 best = i;
    for (int32 j = i + 1; j <= r; ++j)
      if (at(A, ld, j, k) > at(A, ld, best, k)) best = j;
    if (best != i)
      for (int32 j = 1; j <= c; ++j) std::swap(at(A, ld, i, j), at(A, ld, best, j));
  }
}
