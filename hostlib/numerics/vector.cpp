// Vector routines with the BLAS level 1 argument lists, copies, fills, and two small helpers.
// A negative increment walks the vector backwards from element 1 + (1 - n) * inc, as in BLAS.
#include <cmath>
#include <cstring>
#include <algorithm>
#include "host/koractl.h"

namespace {

// 0-based index of the first element a strided walk over n elements visits.
inline long first(int32 n, int32 inc) { return inc < 0 ? static_cast<long>(1 - n) * inc : 0; }

}  // namespace

real64 DOTP(const real64& start, const real64* x, const int32& incx, const int32& n,
            const real64* y, const int32& incy) {
  return start + YDOT(n, x, incx, y, incy);
}

real64 YDOT(const int32& n, const real64* x, const int32& incx, const real64* y,
            const int32& incy) {
  real64 sum = 0.0;
  if (n <= 0) return sum;
  long ix = first(n, incx), iy = first(n, incy);
  for (int32 k = 0; k < n; ++k, ix += incx, iy += incy) sum += x[ix] * y[iy];
  return sum;
}

real64 DDOT(const int32& n, const real64* x, const int32& incx, const real64* y,
            const int32& incy) {
  return YDOT(n, x, incx, y, incy);
}

void YAXPY(const int32& n, const real64& a, const real64* x, const int32& incx, real64* y,
           const int32& incy) {
  if (n <= 0 || a == 0.0) return;
  long ix = first(n, incx), iy = first(n, incy);
  for (int32 k = 0; k < n; ++k, ix += incx, iy += incy) y[iy] += a * x[ix];
}

void DAXPY(const int32& n, const real64& a, const real64* x, const int32& incx, real64* y,
           const int32& incy) {
  YAXPY(n, a, x, incx, y, incy);
}

void YSCAL(const int32& n, const real64& a, real64* x, const int32& incx) {
  if (n <= 0 || incx <= 0) return;
  for (long k = 0, i = 0; k < n; ++k, i += incx) x[i] *= a;
}

real64 YASUM(const int32& n, const real64* x, const int32& incx) {
  real64 sum = 0.0;
  if (n <= 0 || incx <= 0) return sum;
  for (long k = 0, i = 0; k < n; ++k, i += incx) sum += std::fabs(x[i]);
  return sum;
}

void YSWAP(const int32& n, real64* x, const int32& incx, real64* y, const int32& incy) {
  if (n <= 0) return;
  long ix = first(n, incx), iy = first(n, incy);
  for (int32 k = 0; k < n; ++k, ix += incx, iy += incy) std::swap(x[ix], y[iy]);
}

// 1-based position of the first element of largest magnitude; 0 for an empty vector.
int32 IYAMAX(const int32& n, const real64* x, const int32& incx) {
  if (n <= 0 || incx <= 0) return 0;
  int32 best = 1;
  real64 big = std::fabs(x[0]);
  for (long k = 1, i = incx; k < n; ++k, i += incx) {
    if (std::fabs(x[i]) > big) {
      big = std::fabs(x[i]);
      best = static_cast<int32>(k + 1);
    }
  }
  return best;
}

// Euclidean length, scaled as it goes so that squares neither overflow nor underflow.
real64 YNRM2(const int32& n, const real64* x, const int32& incx) {
  if (n <= 0 || incx <= 0) return 0.0;
  real64 scale = 0.0, ssq = 1.0;
  for (long k = 0, i = 0; k < n; ++k, i += incx) {
    if (x[i] == 0.0) continue;
    real64 a = std::fabs(x[i]);
    if (scale < a) {
      ssq = 1.0 + ssq * (scale / a) * (scale / a);
      scale = a;
    } else {
      ssq += (a / scale) * (a / scale);
    }
  }
  return scale * std::sqrt(ssq);
}

void YCOPY(const int32& n, const real64* x, const int32& incx, real64* y, const int32& incy) {
  if (n <= 0) return;
  long ix = first(n, incx), iy = first(n, incy);
  for (int32 k = 0; k < n; ++k, ix += incx, iy += incy) y[iy] = x[ix];
}

// The copies move bytes, so text held in numeric storage passes unchanged; overlapping
// ranges are copied as if through a buffer.
void IMOVE(const int32* from, int32* to, const int32& n) {
  if (n > 0) std::memmove(to, from, sizeof(int32) * n);
}

void LRMOVE(const real64* from, real64* to, const int32& n) {
  if (n > 0) std::memmove(to, from, sizeof(real64) * n);
}

void RMOVE(const real32* from, real32* to, const int32& n) {
  if (n > 0) std::memmove(to, from, sizeof(real32) * n);
}

void SIMOVE(const int32* from, int32* to, const int32& n) {
  if (n > 0) std::memmove(to, from, sizeof(int32) * n);
}

void LRZERO(real64* a, const int32& n) {
  if (n > 0) std::fill(a, a + n, 0.0);
}

void LRZERO(const int32& n, real64* a) { LRZERO(a, n); }

void RZERO(const int32& n, real32* a) {
  if (n > 0) std::fill(a, a + n, 0.0f);
}

void IZERO(int32* a, const int32& n) {
  if (n > 0) std::fill(a, a + n, 0);
}

void SIZERO(int32* a, const int32& n) { IZERO(a, n); }

void LRINIV(real64* a, const int32& n, const real64& value) {
  if (n > 0) std::fill(a, a + n, value);
}

// Agreement within rounding: |a - b| <= scale * 1E-12 * max(|a|, |b|). The factor lets a
// caller widen the test for values that went through more arithmetic (matrix order, sums of
// squares). Equal values always agree; a NaN agrees with nothing.
bool QZRDIF(const real64& a, const real64& b, const real64& scale) {
  if (a == b) return true;
  if (std::isnan(a) || std::isnan(b) || std::isinf(a) || std::isinf(b)) return false;
  const real64 tol = 1.0e-12 * std::fabs(scale);
  return std::fabs(a - b) <= tol * std::max(std::fabs(a), std::fabs(b));
}

// Correlation from two sums of squares and the cross-product. When either sum of squares is
// not positive the correlation does not exist and the result is the system-missing value,
// as for a pooled matrix without degrees of freedom. Rounding cannot push it past +-1.
real64 CORREL(const real64& ssa, const real64& ssb, const real64& cross) {
  if (!(ssa > 0.0) || !(ssb > 0.0) || std::isinf(ssa) || std::isinf(ssb) || !std::isfinite(cross))
    return CMNGLB.SYSMVL;
  real64 r = cross / (std::sqrt(ssa) * std::sqrt(ssb));
  return std::clamp(r, -1.0, 1.0);
}
