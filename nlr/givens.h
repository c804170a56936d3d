// The Givens row update of NLR's case store, inline so that the evaluation pass can fold
// its rows without a call per case; GIVUPD is the same routine for every other caller.
#pragma once
#include <cstdint>
#include "host/koratypes.h"

namespace nlr {

// Element (i, j), 0-based, of a column-major matrix with leading dimension ld.
inline real64& givens_at(real64* a, int32 ld, int32 i, int32 j) {
  return a[static_cast<int64_t>(j) * ld + i];
}

inline void givens(real64 weight, int32 n, real64* x, int32 nrhs, real64* y, real64* d,
                   int32 ld, real64* R, real64* qtf) {
  // Powers of two: rescaling by them is exact.
  const real64 big = 281474976710656.0;         // 2^48
  const real64 small = 1.0 / big;               // 2^-48
  const real64 shrink = 5.960464477539063e-08;  // 2^-24
  real64 w = weight;
  for (int32 i = 0; i < n; ++i) {
    if (w == 0) return;
    if (w * x[i] * x[i] == 0) continue;
    while (w < small) {
      w *= big;
      for (int32 j = i; j < n; ++j) x[j] *= shrink;
      for (int32 r = 0; r < nrhs; ++r) y[r] *= shrink;
    }
    while (d[i] > 0 && d[i] < small) {
      d[i] *= big;
      for (int32 j = i; j < n; ++j) givens_at(R, ld, i, j) *= shrink;
      for (int32 r = 0; r < nrhs; ++r) qtf[static_cast<int64_t>(r) * ld + i] *= shrink;
    }
    const real64 m = x[i];
    const real64 rho = givens_at(R, ld, i, i);
    // One reciprocal for a and b and one for the new weights: each division waits on the one
    // before it, the multiplications do not.
    if (w * m * m <= d[i] * rho * rho) {
      const real64 u = 1 / (d[i] * rho);
      const real64 a = w * m * u, b = m * d[i] * u;
      for (int32 j = i; j < n; ++j) {
        const real64 old = x[j];
        x[j] = old - b * givens_at(R, ld, i, j);
        givens_at(R, ld, i, j) += a * old;
      }
      for (int32 r = 0; r < nrhs; ++r) {
        real64& q = qtf[static_cast<int64_t>(r) * ld + i];
        const real64 old = y[r];
        y[r] = old - b * q;
        q += a * old;
      }
      const real64 v = 1 / (1 + a * b);
      d[i] *= v;
      w *= v;
    } else {
      const real64 u = 1 / (w * m);
      const real64 a = d[i] * rho * u, b = rho * w * u;
      for (int32 j = i; j < n; ++j) {
        const real64 old = x[j];
        x[j] = b * old - givens_at(R, ld, i, j);
        givens_at(R, ld, i, j) = a * givens_at(R, ld, i, j) + old;
      }
      for (int32 r = 0; r < nrhs; ++r) {
        real64& q = qtf[static_cast<int64_t>(r) * ld + i];
        const real64 old = y[r];
        y[r] = b * old - q;
        q = a * q + old;
      }
      const real64 v = 1 / (1 + a * b);
      const real64 dold = d[i];
      d[i] = w * v;
      w = dold * v;
    }
  }
}

}  // namespace nlr
