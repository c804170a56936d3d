// Inverse of an upper-triangular matrix in place, column by column. A pivot within the tolerance
// counts as zero: its column, and its row in the inverted columns, come out zero.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/control/control.h"

void DOTMAT(real64* a, const int32& lda, const int32& n, const real64& tol) {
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
  for (int32 j = 2; j <= n; ++j) {
    const real64 r = std::fabs(at(j, j)) > zero ? 1.0 / at(j, j) : 0.0;
    at(j, j) = r;
    // Rows from the top: row i uses the inverted leading columns and the entries of column j
    // below it, which are not replaced yet.
    for (int32 i = 1; i <= j - 1; ++i) {
      const int32 terms = j - i;
      at(i, j) = -r * DOTP(0.0, &at(i, j), 1, terms, &at(i, i), lda);
    }
  }
}
