// CALL EIGEN, EVAL and SWEEP. The CALL routines store into named variables: every output is
// checked before anything is computed, and a variable's old value is released only when its
// new one is ready, so a failure leaves the variables as they were.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "matrix/functions/frame.h"
#include "matrix/functions/kernels.h"
#include "matrix/functions/operands.h"

using namespace mtc;

namespace {

// The named variable an output operand stands for, or 0 when it is an expression.
int32 output_variable(int32 s, void* W) {
  const int32 od = GACTOD(s, W);
  // The od > 0 test comes first so that ISVAR is never asked about a zero or negative operand
  // number.
  return od > 0 && ISVAR(od, W) ? od : 0;
}

// The lock flag counts only for an operand of kind OD_DIRECT; any other kind reads as unlocked.
bool locked(int32 var, void* W) { return ODKIND(W, var) == OD_DIRECT && ODLOCK(W, var) == 1; }

// Gives variable var the value held in rec (rows by cols); its old value is released.
void assign(int32 var, int32 rows, int32 cols, int32 rec, void* W) {
  // The old value goes while the descriptor still describes it, before INITOD and the new fields.
  // The variable then owns rec, so the caller must not release it.
  if (ODKIND(W, var) == OD_DIRECT) FREEOD(var, W);
  ODKIND(W, var) = OD_DIRECT;
  INITOD(var, W);
  ODROWS(W, var) = rows;
  ODCOLS(W, var) = cols;
  ODALR(W, var) = rec;
  ODTEMP(W, var) = 0;
}

}  // namespace

void XQTEIG(real64* W, int32* IW) {
  const int32 a = GETOPD(slot(1, 3), W);
  if (a == 0) {
    error(101, W);
    POPOPS(3, W);
    return;
  }
  const int32 n = rows_of(a, W);
  if (n != cols_of(a, W)) {
    error(102, W);
    POPOPS(3, W);
    return;
  }
  const int32 vec = output_variable(slot(2, 3), W), val = output_variable(slot(3, 3), W);
  if (vec == 0 || val == 0) {
    error(104, W);
    POPOPS(3, W);
    return;
  }
  // With one variable for both outputs, the second assign would free the eigenvectors the first
  // had just stored.
  if (vec == val) {
    error(266, W);
    POPOPS(3, W);
    return;
  }
  if (locked(vec, W) || locked(val, W)) {
    error(locked(vec, W) ? 105 : 106, W);
    POPOPS(3, W);
    return;
  }
  int32 copy = 0;
  MKREUS(a, n, n, copy, W);
  // Each step runs only if the one before succeeded, so a non-null e proves that copy, drec and
  // erec are all held and pinned.
  real64* x = failed() ? nullptr : pin(copy, W);
  const int32 drec = x ? obtain(n, W) : 0;
  real64* d = drec ? pin(drec, W) : nullptr;
  const int32 erec = d ? obtain(n, W) : 0;
  real64* e = erec ? pin(erec, W) : nullptr;
  bool ok = e != nullptr;
  if (ok) {
    int32 flag = 0;
    ISSYMM(x, n, flag);
    if (flag == 1) {
      error(103, W);
      ok = false;
    }
  }
  if (ok) {
    // EIGPCK zeroes eigenvalues by an absolute test, so it sees the scaled matrix; for n = 2 the
    // bound is 4 * 2.2e-16. Multiplying by 2^power then restores the eigenvalues, while the
    // eigenvectors need no such step: with power 3, 0.5 becomes 4.
    const int32 power = scale_down(x, static_cast<int64_t>(n) * n);
    int32 ierr = 0;
    EIGPCK(x, n, d, e, ierr);
    for (int32 k = 0; k < n; ++k) d[k] = std::ldexp(d[k], power);
    if (ierr != 0) {
      error(107, W);
      // Scaling back can overflow to infinity, so finiteness is tested after ldexp.
      ok = false;
    } else if (!all_finite(d, n)) {
      error(2085, W);
      ok = false;
    }
  }
  if (e) unpin(erec, W);
  release(erec, W);
  if (d) unpin(drec, W);
  if (x) unpin(copy, W);
  if (!ok) {
    release(drec, W);
    release(copy, W);
    POPOPS(3, W);
    return;
  }
  POPOPS(3, W);
  // Column k of copy is the eigenvector for element k of drec, largest eigenvalue first.
  assign(vec, n, n, copy, W);
  assign(val, n, 1, drec, W);
}

void XQTEVL(real64* W, int32* IW) {
  const int32 a = GETOPD(MXCMN.OTTOP, W);
  if (a == 0) {
    error(108, W);
    pop_undefined(1, W);
    return;
  }
  const int32 n = rows_of(a, W);
  if (n != cols_of(a, W)) {
    error(109, W);
    pop_undefined(1, W);
    return;
  }
  const real64* original = pin_od(a, W);
  if (!original) return;
  int32 flag = 0;
  ISSYMM(original, n, flag);
  // The symmetry test only reads, so it uses the operand itself and rejects a bad matrix before
  // any copy is made.
  unpin(GODWST(a, W), W);
  if (flag == 1) {
    error(110, W);
    pop_undefined(1, W);
    return;
  }
  const int32 one = 1;
  const int32 copy = DUPWSR(std::max(n * n, 1), GODWST(a, W), one, W);
  if (failed()) {
    release(copy, W);
    return;
  }
  real64* x = pin(copy, W);
  const int32 drec = x ? obtain(n, W) : 0;
  real64* d = drec ? pin(drec, W) : nullptr;
  const int32 erec = d ? obtain(n, W) : 0;
  real64* e = erec ? pin(erec, W) : nullptr;
  int32 ierr = 0;
  if (e) {
    const int32 power = scale_down(x, static_cast<int64_t>(n) * n);
    // EIGPCK overwrites x with eigenvectors, hence the copy; here they are discarded and only d is
    // kept.
    EIGPCK(x, n, d, e, ierr);
    for (int32 k = 0; k < n; ++k) d[k] = std::ldexp(d[k], power);
  }
  if (e) unpin(erec, W);
  release(erec, W);
  if (x) unpin(copy, W);
  release(copy, W);
  if (d) unpin(drec, W);
  if (!e) {
    release(drec, W);
    return;
  }
  if (ierr != 0) {
    error(111, W);
    release(drec, W);
    pop_undefined(1, W);
    return;
  }
  POPOPS(1, W);
  push_result(n, 1, drec, W);
}

void XQTSWP(real64* W, int32* IW) {
  const int32 a = GETOPD(slot(1, 2), W);
  if (a == 0) {
    error(289, W);
    return;
  }
  const int32 k = GSCLOD(slot(2, 2), W);
  if (k == 0) {
    error(290, W);
    return;
  }
  const real64 v = scalar_value(k, W);
  if (failed()) return;
  // A fractional pivot only draws a warning; the rounded value is used.
  if (!QDINT(v)) warning(298, W);
  const int64_t p = round_count(v);
  const int32 r = rows_of(a, W), c = cols_of(a, W);
  if (p < 1) {
    error(290, W);
    return;
  }
  // The pivot must lie on the diagonal: a 3 by 5 matrix accepts 1 to 3.
  if (p > r || p > c) {
    error(291, W);
    return;
  }
  const int64_t n = size_of(a, W);
  const int32 rec = obtain(n, W);
  real64* s = rec ? pin(rec, W) : nullptr;
  const real64* x = s ? pin_od(a, W) : nullptr;
  if (!x) {
    if (s) unpin(rec, W);
    release(rec, W);
    return;
  }
  std::memcpy(s, x, sizeof(real64) * static_cast<size_t>(n));
  unpin(GODWST(a, W), W);
  auto at = [&](int64_t i, int64_t j) -> real64& { return s[(i - 1) * c + (j - 1)]; };
  const real64 d = at(p, p);
  // The order matters: the other elements need the old pivot row and column, so those change
  // afterwards and the pivot last. Sweeping rows (4, 2) and (2, 3) on 1 gives (4*3 - 2*2)/4 = 2,
  // then -0.5 below the pivot, 0.5 beside it and 0.25 in its place.
  if (d != 0.0) {
    for (int64_t i = 1; i <= r; ++i)
      for (int64_t j = 1; j <= c; ++j)
        if (i != p && j != p) at(i, j) = (d * at(i, j) - at(i, p) * at(p, j)) / d;
    for (int64_t i = 1; i <= r; ++i)
      if (i != p) at(i, p) = -at(i, p) / d;
    for (int64_t j = 1; j <= c; ++j)
      if (j != p) at(p, j) = at(p, j) / d;
    at(p, p) = 1.0 / d;
  } else {
    // An exactly zero pivot clears its row and column and leaves the other elements unchanged.
    for (int64_t i = 1; i <= r; ++i) at(i, p) = 0.0;
    for (int64_t j = 1; j <= c; ++j) at(p, j) = 0.0;
  }
  unpin(rec, W);
  POPOPS(2, W);
  push_result(r, c, rec, W);
}

