// The matrix product and the integer matrix power: every sum of products is accumulated in
// extended precision and rounded to real64 once, when it is stored.
#include <cfloat>
#include <vector>
#include "matrix/functions/frame.h"

static_assert(LDBL_MANT_DIG >= 64, "the product sums need a mantissa of at least 64 bits");

void MATMLT(const real64* X, const real64* Y, real64* Z, const int32& m, const int32& k,
            const int32& l) {
  if (m <= 0 || k <= 0 || l <= 0) return;
  // Column j of Y is gathered once so that its k elements are read consecutively, and four
  // rows share each element read; every sum still runs over t ascending on its own.
  std::vector<real64> column(static_cast<size_t>(k));
  for (int32 j = 0; j < l; ++j) {
    for (int32 t = 0; t < k; ++t) column[t] = Y[static_cast<long>(t) * l + j];
    int32 i = 0;
    for (; i + 4 <= m; i += 4) {
      const real64* r0 = X + static_cast<long>(i) * k;
      const real64* r1 = r0 + k;
      const real64* r2 = r1 + k;
      const real64* r3 = r2 + k;
      long double s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
      for (int32 t = 0; t < k; ++t) {
        const long double y = column[t];
        s0 += r0[t] * y;
        s1 += r1[t] * y;
        s2 += r2[t] * y;
        s3 += r3[t] * y;
      }
      Z[static_cast<long>(i) * l + j] = static_cast<real64>(s0);
      Z[static_cast<long>(i + 1) * l + j] = static_cast<real64>(s1);
      Z[static_cast<long>(i + 2) * l + j] = static_cast<real64>(s2);
      Z[static_cast<long>(i + 3) * l + j] = static_cast<real64>(s3);
    }
    for (; i < m; ++i) {
      const real64* row = X + static_cast<long>(i) * k;
      long double sum = 0.0L;
      for (int32 t = 0; t < k; ++t) sum += static_cast<long double>(row[t]) * column[t];
      Z[static_cast<long>(i) * l + j] = static_cast<real64>(sum);
    }
  }
}

void MATPWR(const real64* A, real64* B, const int32& k, const int32& n, real64* C) {
  const long count = static_cast<long>(n) * n;
  if (n <= 0) return;
  if (k <= 0) {
    for (long e = 0; e < count; ++e) B[e] = 0.0;
    for (int32 i = 0; i < n; ++i) B[static_cast<long>(i) * n + i] = 1.0;
    return;
  }
  if (k == 1) {
    for (long e = 0; e < count; ++e) B[e] = A[e];
    return;
  }
  // The schedule, filled from the top entry down and run upwards from the last one stored.
  int32 schedule[60];
  int32 next = 60;
  int32 e = k, t = 0;
  for (;;) {
    if (e % 2 == 1) {
      schedule[--next] = t + 5;
      t = 1 - t;
    }
    if (e <= 3) break;
    schedule[--next] = t + 3;
    t = 1 - t;
    e /= 2;
  }
  schedule[--next] = t + 1;
  for (int32 s = next; s < 60; ++s) {
    switch (schedule[s]) {
      case 1: MATMLT(A, A, B, n, n, n); break;
      case 2: MATMLT(A, A, C, n, n, n); break;
      case 3: MATMLT(C, C, B, n, n, n); break;
      case 4: MATMLT(B, B, C, n, n, n); break;
      case 5: MATMLT(C, A, B, n, n, n); break;
      case 6: MATMLT(B, A, C, n, n, n); break;
    }
  }
}
