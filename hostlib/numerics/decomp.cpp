// Modified Givens rotations without square roots (Gentleman): each row is folded into the
// triangle one pivot at a time, carrying its weight down as the pivots absorb it.
#include <cmath>
#include "host/ctl/decomp.h"

namespace {

// 0-based position of packed element (i, j), 1-based, i <= j.
inline long at(long i, long j) { return i - 1 + j * (j - 1) / 2; }

void scale_row(long i, long p, long q, real64 s, real64* T, real64* Z) {
  for (long k = i; k <= p; ++k) T[at(i, k)] *= s;
  for (long c = 0; c < q; ++c) Z[i - 1 + c * p] *= s;
}

void clear_row(long i, long p, long q, real64* T, real64* Z) {
  T[at(i, i)] = 1.0;
  for (long k = i + 1; k <= p; ++k) T[at(i, k)] = 0.0;
  for (long c = 0; c < q; ++c) Z[i - 1 + c * p] = 0.0;
}

}  // namespace

void MNVGVI(const int32& p, const real64& w, real64* x, real64* y, const int32& q, real64* d,
            real64* T, real64* Z) {
  real64 weight = w;
  for (long i = 1; i <= p; ++i) {
    if (weight == 0.0) return;
    const real64 xi = x[i - 1];
    if (xi == 0.0) continue;
    const bool ordinary = d[i - 1] == 1.0;

    // Row i in unit form: diagonal 1, its scale moved into the weight.
    real64 di;
    const real64 t = T[at(i, i)];
    if (t == 0.0) {
      di = 0.0;
      clear_row(i, p, q, T, Z);
    } else {
      di = d[i - 1] * t * t;
      if (t != 1.0) scale_row(i, p, q, 1.0 / t, T, Z);
      T[at(i, i)] = 1.0;
    }

    const real64 dn = di + weight * xi * xi;
    if (dn == 0.0) {  // the row cancels what the pivot held
      d[i - 1] = 0.0;
      clear_row(i, p, q, T, Z);
      return;
    }
    const real64 cbar = di / dn, sbar = weight * xi / dn;
    for (long k = i + 1; k <= p; ++k) {
      real64& r = T[at(i, k)];
      const real64 xk = x[k - 1];
      x[k - 1] = xk - xi * r;
      r = cbar * r + sbar * xk;
    }
    for (long c = 0; c < q; ++c) {
      real64& z = Z[i - 1 + c * p];
      const real64 yc = y[c];
      y[c] = yc - xi * z;
      z = cbar * z + sbar * yc;
    }
    weight *= cbar;
    d[i - 1] = dn;
    if (ordinary && dn > 0.0) {
      scale_row(i, p, q, std::sqrt(dn), T, Z);
      d[i - 1] = 1.0;
    }
  }
}

void MNVGRS(const int32& p, const int32& q, real64* d, real64* T, real64* Z) {
  for (long i = 1; i <= p; ++i) {
    const real64 s = d[i - 1] > 0.0 ? std::sqrt(d[i - 1]) : 0.0;
    if (s != 1.0) scale_row(i, p, q, s, T, Z);
    d[i - 1] = 1.0;
  }
}

void MNVFCC(const real64* T, real64* x, const int32& j, const int32& p) {
  if (j < 2 || j > p) return;
  for (long k = j - 1; k >= 1; --k) {
    const real64 t = T[at(k, k)];
    if (t == 0.0) {
      x[k - 1] = 0.0;
      continue;
    }
    real64 s = T[at(k, j)];
    for (long m = k + 1; m < j; ++m) s -= T[at(k, m)] * x[m - 1];
    x[k - 1] = s / t;
  }
}
