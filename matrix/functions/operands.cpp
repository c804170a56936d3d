// Helpers of the handler frame: pinning, result pushes, sizes and count rounding.
#include "matrix/functions/operands.h"
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace mtc {

real64* pin(int32 rec, void* W) {
  if (rec == 0) return nullptr;
  ASGNWS(rec, W);
  if (failed()) return nullptr;
  const int32 loc = GTWLOC(rec, W);
  if (failed() || loc == 0) return nullptr;
  return WLOC(W, loc);
}

real64* pin_od(int32 od, void* W) {
  const int32 rec = GODWST(od, W);
  if (failed()) return nullptr;
  return pin(rec, W);
}

void unpin(int32 rec, void* W) {
  if (rec != 0) FREEWS(rec, W);
}

void release(int32 rec, void* W) {
  if (rec != 0) DALCWS(rec, W);
}

// The record comes back unpinned, so callers pass it to pin before touching its elements. The size
// is int64 so that a product such as 70000 by 70000 (4.9e9) arrives unwrapped and is reported
// through WSSHRT before any narrowing.
int32 obtain(int64_t n, void* W) {
  if (n < 1) n = 1;
  if (n > INT32_MAX) {
    WSSHRT(n, W);
    return 0;
  }
  const int32 count = static_cast<int32>(n);
  const int32 rec = GETWS(count, W);
  if (failed()) {
    release(rec, W);
    return 0;
  }
  return rec;
}

// Takes over rec on both paths: the new descriptor holds it, or it is released when PSHOPS gives
// 0. Callers must not release it afterwards.
void push_result(int32 rows, int32 cols, int32 rec, void* W) {
  const int32 kind = OD_DIRECT;
  const int32 od = PSHOPS(kind, W);
  if (od == 0) {
    release(rec, W);
    return;
  }
  ODROWS(W, od) = rows;
  ODCOLS(W, od) = cols;
  ODALR(W, od) = rec;
  ODTEMP(W, od) = 1;
}

void push_undefined(void* W) {
  const int32 kind = OD_UNDEF;
  PSHOPS(kind, W);
}

void pop_undefined(int32 n, void* W) {
  POPOPS(n, W);
  push_undefined(W);
}

real64 scalar_value(int32 od, void* W) {
  const int32 rec = GODWST(od, W);
  if (failed()) return 0.0;
  return GSCVAL(rec, W);
}

int32 scale_down(real64* a, int64_t n) {
  real64 largest = 0.0;
  for (int64_t k = 0; k < n; ++k) largest = std::max(largest, std::fabs(a[k]));
  if (!(largest > 0x1p500)) return 0;
  int32 power = 0;
  // frexp splits largest into f * 2**power with f in [0.5, 1). For 2**501, f is 0.5 and power is
  // 502, so the factor 2**-502 brings that element to 0.5.
  std::frexp(largest, &power);
  const real64 factor = std::ldexp(1.0, -power);
  for (int64_t k = 0; k < n; ++k) a[k] *= factor;
  return power;
}

bool all_finite(const real64* x, int64_t n) {
  bool finite = true;
  for (int64_t k = 0; k < n; ++k) finite &= std::isfinite(x[k]);
  return finite;
}

real64 epsmch() { return CMNMCH.EPSMCH > 0.0 ? CMNMCH.EPSMCH : DBL_EPSILON; }
int32 intlow() { return CMNMCH.INTLOW < 0 ? CMNMCH.INTLOW : INT32_MIN; }
int32 inthigh() { return CMNMCH.INTHIGH > 0 ? CMNMCH.INTHIGH : INT32_MAX; }

namespace {
// The cutoffs lie inside the int64 limits (about 9.22e18) because casting a value beyond them is
// undefined; values between cutoff and limit saturate too. NaN gives 0.
int64_t clamp_trunc(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.0e18L) return INT64_MAX;
  if (v <= -9.0e18L) return INT64_MIN;
  return static_cast<int64_t>(std::trunc(v));
}
}  // namespace

// Halves go down: 2.5 gives 2, while 2.6 gives 3. Negative values lean toward zero: -1.6 becomes
// about -1.1, then -1.
int64_t round_count(real64 v) {
  return clamp_trunc(static_cast<long double>(v) - static_cast<long double>(epsmch()) + 0.5L);
}

// The offset follows the sign, so rounding mirrors around zero: -1.6 gives -2 and -2.5 gives -2.
int64_t round_range(real64 v) {
  const long double s = std::copysign(0.5L - static_cast<long double>(epsmch()),
                                      static_cast<long double>(v));
  return clamp_trunc(static_cast<long double>(v) + s);
}

}  // namespace mtc
