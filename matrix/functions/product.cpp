// The handlers of the matrix product "*" and the matrix power "**". A negative power inverts a
// copy of the base first, by the same route as INV.
#include <cmath>
#include "matrix/functions/frame.h"
#include "matrix/functions/kernels.h"
#include "matrix/functions/operands.h"
#include "support/linebuf.h"

using namespace mtc;

// A zero from GETOPD or unequal inner sizes replaces both operands with an undefined result,
// whereas a failed pin or allocation leaves them on the stack. A 2 by 3 times a 3 by 4 obtains 8
// elements and pushes a 2 by 4.
void XQTMUL(real64* W, int32* IW) {
  const int32 left = GETOPD(slot(1, 2), W);
  const int32 right = GETOPD(slot(2, 2), W);
  if (left == 0 || right == 0) {
    error(43, W);
    pop_undefined(2, W);
    return;
  }
  const int32 r = rows_of(left, W), c = cols_of(left, W);
  const int32 k = rows_of(right, W), l = cols_of(right, W);
  if (c != k) {
    error(44, W);
    char line[133];
    const int32 width = 0, kind = 2, advance = 1, keep = 1;
    LBCLR(line);
    LBSTR(line, "1st has ");
    LBINT(line, c, width);
    LBSTR(line, " columns, but 2nd has ");
    LBINT(line, k, width);
    LBSTR(line, " Rows.");
    DSPLCK(kind, keep);
    LBPRT(kind, advance, line);
    pop_undefined(2, W);
    return;
  }
  const int32 lrec = GODWST(left, W), rrec = GODWST(right, W);
  // Each step runs only if the previous one succeeded, so a non-null z means all three records are
  // pinned. The operands are pinned before the result is obtained, so x and y stay held through
  // that allocation.
  const real64* x = pin(lrec, W);
  const real64* y = x ? pin(rrec, W) : nullptr;
  const int32 rec = y ? obtain(static_cast<int64_t>(r) * l, W) : 0;
  real64* z = rec ? pin(rec, W) : nullptr;
  if (z) MATMLT(x, y, z, r, c, l);
  if (z) unpin(rec, W);
  if (x) unpin(lrec, W);
  // Both operands can share one record, which is then unpinned once.
  if (y && rrec != lrec) unpin(rrec, W);
  if (!z) {
    release(rec, W);
    return;
  }
  POPOPS(2, W);
  push_result(r, l, rec, W);
}

void XQTPOW(real64* W, int32* IW) {
  const int32 exponent = GETOPD(slot(2, 2), W);
  if (!ISSCAL(exponent, W)) {
    error(182, W);
    return;
  }
  const int32 base = GETOPD(slot(1, 2), W);
  if (base == 0) {
    error(183, W);
    return;
  }
  // The elementwise handler receives both operands still on the stack.
  if (ISSCAL(base, W)) {
    const int32 elementwise = 1;
    XQTSDB(elementwise, W);
    return;
  }
  const int32 n = rows_of(base, W);
  if (n != cols_of(base, W)) {
    error(184, W);
    return;
  }
  const real64 value = scalar_value(exponent, W);
  if (failed()) return;
  // An exponent whose truncation does not fit in an int32 is refused rather than wrapped.
  const real64 whole = std::trunc(value);
  // The negated comparison also refuses NaN. The bound excludes -2147483648, so negating k below
  // cannot overflow. An exponent of 2.9 becomes 2, and -0.5 becomes 0, which yields the identity.
  if (!(std::fabs(whole) <= 2147483647.0)) {
    error(182, W);
    return;
  }
  const int32 k = static_cast<int32>(whole);
  const int32 magnitude = k < 0 ? -k : k;
  int32 copy = 0;
  MKREUS(base, n, n, copy, W);
  real64* a = failed() ? nullptr : pin(copy, W);
  const int64_t count = static_cast<int64_t>(n) * n;
  const int32 crec = a ? obtain(count, W) : 0;
  real64* c = crec ? pin(crec, W) : nullptr;
  const int32 brec = c ? obtain(count, W) : 0;
  real64* b = brec ? pin(brec, W) : nullptr;
  bool ok = b != nullptr;
  if (ok && k < 0) {
    int32 symmetric = 0, status = 0;
    real64 rcond = 0.0;
    // The second work matrix doubles as scratch for the inversion: n int32 pivots fill the first
    // (n + 1) / 2 real64 places and z takes the rest. For n = 3 that is 2 places, leaving 7 of 9.
    // MATPWR may overwrite it afterwards.
    int32* pivots = reinterpret_cast<int32*>(c);
    real64* z = c + (n + 1) / 2;
    ISSYMM(a, n, symmetric);
    if (symmetric == 0)
      SYMINV(a, n, rcond, status, pivots, z);
    else
      GENINV(a, n, rcond, status, pivots, z);
    if (status == 1) {
      error(117, W);
      ok = false;
    }
  }
  // For exponent -3, a already holds the inverse and b receives its cube. The result ends in b for
  // every magnitude, so c can be released.
  if (ok) MATPWR(a, b, magnitude, n, c);
  if (b) unpin(brec, W);
  if (c) unpin(crec, W);
  if (a) unpin(copy, W);
  release(copy, W);
  release(crec, W);
  if (!ok) {
    // The operands stay on the stack; nothing obtained here outlives the call.
    release(brec, W);
    return;
  }
  POPOPS(2, W);
  push_result(n, n, brec, W);
}

