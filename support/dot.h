// A contiguous dot product in four running sums, so that the additions need not wait on each
// other; the same order of operations wherever it is called, so the same bits.
#pragma once
#include "host/koratypes.h"

inline real64 dot4(int32 n, const real64* x, const real64* y) {
  real64 a = 0, b = 0, c = 0, d = 0;
  int32 i = 0;
  for (; i + 4 <= n; i += 4) {
    a += x[i] * y[i];
    b += x[i + 1] * y[i + 1];
    c += x[i + 2] * y[i + 2];
    d += x[i + 3] * y[i + 3];
  }
  for (; i < n; ++i) a += x[i] * y[i];
  return (a + b) + (c + d);
}
