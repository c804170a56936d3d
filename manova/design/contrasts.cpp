// Contrast and basis generators: one K x K matrix per factor or transformation, rows = levels.
// Plain numerics: no private block is read, nothing is printed, nothing can fail.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/design/design.h"

namespace {

// Element (i, j), 1-based, of a column-major matrix with leading dimension lda.
inline real64& at(real64* A, int32 lda, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda];
}

void fill(real64* A, int32 lda, int32 k, real64 value) {
  for (int32 j = 1; j <= k; ++j)
    for (int32 i = 1; i <= k; ++i) at(A, lda, i, j) = value;
}

void constant_column(real64* A, int32 lda, int32 k) {
  for (int32 i = 1; i <= k; ++i) at(A, lda, i, 1) = 1.0;
}

}  // namespace

void CONDVS(real64* A, const int32& lda, const int32& k) {
  fill(A, lda, k, 0.0);
  constant_column(A, lda, k);
  for (int32 r = 1; r < k; ++r) at(A, lda, r, r + 1) = 1.0;
  for (int32 j = 2; j <= k; ++j) at(A, lda, k, j) = -1.0;
}

void CONSMD(real64* A, const int32& lda, const int32& k) {
  const real64 c = -1.0 / k;
  for (int32 i = 1; i <= k; ++i) {
    at(A, lda, i, 1) = 1.0;
    for (int32 j = 2; j <= k; ++j) at(A, lda, i, j) = c;
    if (i < k) at(A, lda, i, i + 1) = 1.0 + c;
  }
}

void CONDIF(real64* A, const int32& lda, const int32& k) {
  fill(A, lda, k, 0.0);
  constant_column(A, lda, k);
  for (int32 i = 2; i <= k; ++i) {
    const real64 c = -1.0 / i;
    for (int32 r = 1; r < i; ++r) at(A, lda, r, i) = c;
    at(A, lda, i, i) = 1.0 + c;
  }
}

void CONHLM(real64* A, const int32& lda, const int32& k) {
  fill(A, lda, k, 0.0);
  constant_column(A, lda, k);
  for (int32 i = 1; i < k; ++i) {
    const real64 c = -1.0 / (k - i + 1);
    at(A, lda, i, i + 1) = 1.0 + c;
    for (int32 r = i + 1; r <= k; ++r) at(A, lda, r, i + 1) = c;
  }
}

void CONREP(real64* A, const int32& lda, const int32& k) {
  constant_column(A, lda, k);
  for (int32 i = 2; i <= k; ++i) {
    const real64 above = static_cast<real64>(k - i + 1) / k;
    const real64 below = -static_cast<real64>(i - 1) / k;
    for (int32 r = 1; r <= k; ++r) at(A, lda, r, i) = r < i ? above : below;
  }
}

void CONRPC(real64* A, const int32& lda, const int32& k) {
  fill(A, lda, k, 0.0);
  for (int32 r = 1; r <= k; ++r) at(A, lda, r, 1) = 1.0 / k;
  for (int32 i = 2; i <= k; ++i) {
    at(A, lda, i - 1, i) = 1.0;
    at(A, lda, i, i) = -1.0;
  }
}

void CONNON(real64* A, const int32& lda, const int32& k) {
  fill(A, lda, k, 0.0);
  for (int32 i = 1; i <= k; ++i) at(A, lda, i, i) = 1.0;
}

// Forsythe's three-term recurrence over the metric. The metric is mapped onto [-1, 1] about
// its midpoint; a shift of z changes nothing in exact arithmetic and keeps the recurrence
// well conditioned for metrics far from zero.
void CONPOL(real64* A, const int32& lda, const int32& k, const real64* metric, real64* work,
            const int32& first) {
  if (k < 1) return;
  real64* z = work + 2 * k;
  real64 xmax = metric[0], xmin = metric[0];
  for (int32 i = 1; i < k; ++i) {
    xmax = std::max(xmax, metric[i]);
    xmin = std::min(xmin, metric[i]);
  }
  // A metric without spread has no polynomial trend: its contrast columns come out zero
  // rather than through a division by zero.
  const real64 s = xmax > xmin ? 2.0 / (xmax - xmin) : 0.0;
  real64 zmean = 0.0;
  for (int32 i = 0; i < k; ++i) {
    z[i] = s * metric[i] - s * (xmax + xmin) * 0.5;
    zmean += z[i];
  }
  zmean /= k;
  constant_column(A, lda, k);
  if (k >= 2)
    for (int32 i = 1; i <= k; ++i) at(A, lda, i, 2) = z[i - 1] - zmean;
  real64 qss = static_cast<real64>(k);   // sum of squares of the constant column
  for (int32 c = 3; c <= k; ++c) {
    real64 pss = 0.0, zpp = 0.0;
    for (int32 i = 1; i <= k; ++i) {
      const real64 p = at(A, lda, i, c - 1);
      pss += p * p;
      zpp += z[i - 1] * p * p;
    }
    const real64 alpha = pss > 0.0 ? zpp / pss : 0.0;
    const real64 beta = qss > 0.0 ? pss / qss : 0.0;
    for (int32 i = 1; i <= k; ++i)
      at(A, lda, i, c) = (z[i - 1] - alpha) * at(A, lda, i, c - 1) - beta * at(A, lda, i, c - 2);
    qss = pss;
  }
  const int32 one = 1;
  for (int32 c = 1; c <= k; ++c) {
    real64* col = &at(A, lda, 1, c);
    const real64 len = std::sqrt(DOTP(0.0, col, one, k, col, one));
    if (len > 0.0)
      for (int32 i = 0; i < k; ++i) col[i] /= len;
  }
  if (first == 1) constant_column(A, lda, k);
}

void CONREF(real64* A, const int32& lda, const int32& k, const int32& r) {
  if (r >= k || r < 1) return;
  for (int32 j = 1; j <= k; ++j) {
    const real64 kept = at(A, lda, k, j);
    for (int32 m = k; m > r; --m) at(A, lda, m, j) = at(A, lda, m - 1, j);
    at(A, lda, r, j) = kept;
  }
}

void ORTNRM(real64* A, const int32& m, const int32& n) {
  for (int32 j = 1; j <= n; ++j) {
    real64 ss = 0.0;
    for (int32 i = 1; i <= m; ++i) ss += at(A, m, i, j) * at(A, m, i, j);
    const real64 norm = std::sqrt(ss);
    for (int32 c = j + 1; c <= n; ++c) {
      real64 d = 0.0;
      for (int32 i = 1; i <= m; ++i) d += at(A, m, i, c) * at(A, m, i, j);
      const real64 coef = ss > 0.0 ? d / ss : 0.0;
      for (int32 i = 1; i <= m; ++i) at(A, m, i, c) -= coef * at(A, m, i, j);
    }
    if (norm > 0.0)
      for (int32 i = 1; i <= m; ++i) at(A, m, i, j) /= norm;
  }
}
