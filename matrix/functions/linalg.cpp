// DET, INV and SOLVE: a symmetric matrix goes through the symmetric indefinite factorisation,
// any other through LU with partial pivoting; both treat a reciprocal condition estimate of
// 2.2E-16 or less as singular. Only copies are factored. GSCH orthonormalises the first m
// columns through Householder QR.
#include <cmath>
#include "matrix/functions/frame.h"
#include "matrix/functions/kernels.h"
#include "matrix/functions/operands.h"

using namespace mtc;

namespace {

// The pivot and work record of an order-n factorisation: n int32 pivots in the first
// (n + 1) / 2 locations, then n reals.
struct Pivots {
  int32 rec = 0;
  real64* base = nullptr;
  int32* pivots() const { return reinterpret_cast<int32*>(base); }
  real64* z(int32 n) const { return base + (n + 1) / 2; }
};

bool obtain_pivots(Pivots& p, int32 n, void* W) {
  p.rec = obtain(static_cast<int64_t>(n) + (n + 1) / 2, W);
  p.base = p.rec ? pin(p.rec, W) : nullptr;
  return p.base != nullptr;
}

void drop_pivots(Pivots& p, void* W) {
  if (p.base) unpin(p.rec, W);
  release(p.rec, W);
}

bool symmetric(const real64* a, int32 n) {
  int32 flag = 0;
  ISSYMM(a, n, flag);
  return flag == 0;
}

// The square operand on top, copied and pinned for DET or INV, with its pivot space. The
// copy is the factorisation's work and INV's result.
struct Factor {
  int32 n = 0, copy = 0;
  real64* a = nullptr;
  Pivots p;
  bool ready = false;   // the copy and the pivot space are there
};

// none: the message when the operand has no value; shape: when it is not square. False after
// either (nothing is taken then).
bool square_copy(int32 none, int32 shape, Factor& f, void* W) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(none, W);
    return false;
  }
  f.n = rows_of(od, W);
  if (f.n != cols_of(od, W)) {
    error(shape, W);
    return false;
  }
  MKREUS(od, f.n, f.n, f.copy, W);
  f.a = failed() ? nullptr : pin(f.copy, W);
  f.ready = f.a && obtain_pivots(f.p, f.n, W);
  return true;
}

// Gives the pivot space back and unpins the copy, which stays the caller's to keep or release.
void unpin_factor(Factor& f, void* W) {
  drop_pivots(f.p, W);
  if (f.a) unpin(f.copy, W);
}

}  // namespace

void XQTDET(real64* W, int32* IW) {
  Factor f;
  if (!square_copy(193, 174, f, W)) return;
  real64 detm = 0.0;
  int32 dete = 0;
  if (f.ready) {
    if (symmetric(f.a, f.n))
      SYMDET(f.a, f.n, detm, dete, f.p.pivots(), f.p.z(f.n));
    else
      GENDET(f.a, f.n, detm, dete, f.p.pivots(), f.p.z(f.n));
  }
  unpin_factor(f, W);
  release(f.copy, W);
  if (!f.ready) return;
  real64 value = 0.0;
  if (dete > 308) {
    error(175, W);
    return;
  }
  if (dete <= -308) {
    warning(176, W);
  } else {
    value = detm * std::pow(10.0, dete);
    // At a power of ten of 308 the product may still leave the range.
    if (!std::isfinite(value)) {
      error(175, W);
      return;
    }
  }
  const int32 rec = obtain(1, W);
  real64* out = rec ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  *out = value;
  unpin(rec, W);
  POPOPS(1, W);
  push_result(1, 1, rec, W);
}

void XQTINV(real64* W, int32* IW) {
  Factor f;
  if (!square_copy(155, 116, f, W)) return;
  int32 status = 0;
  if (f.ready) {
    real64 rcond = 0.0;
    if (symmetric(f.a, f.n))
      SYMINV(f.a, f.n, rcond, status, f.p.pivots(), f.p.z(f.n));
    else
      GENINV(f.a, f.n, rcond, status, f.p.pivots(), f.p.z(f.n));
  }
  unpin_factor(f, W);
  if (!f.ready) {
    release(f.copy, W);
    return;
  }
  POPOPS(1, W);
  if (status == 1) {
    error(117, W);
    release(f.copy, W);
    return;
  }
  push_result(f.n, f.n, f.copy, W);
}

void XQTSLV(real64* W, int32* IW) {
  const int32 aod = GETOPD(slot(1, 2), W);
  if (aod == 0) {
    error(153, W);
    return;
  }
  const int32 bod = GETOPD(slot(2, 2), W);
  if (bod == 0) {
    error(154, W);
    return;
  }
  const int32 n = rows_of(aod, W);
  if (n != cols_of(aod, W)) {
    error(124, W);
    return;
  }
  const int32 brows = rows_of(bod, W), bcols = cols_of(bod, W);
  if (brows != n) {
    error(125, W);
    return;
  }
  int32 result = 0, copy = 0;
  MKREUS(bod, brows, bcols, result, W);
  real64* b = failed() ? nullptr : pin(result, W);
  if (b) MKREUS(aod, n, n, copy, W);
  real64* a = b && !failed() ? pin(copy, W) : nullptr;
  Pivots p;
  const bool ready = a && obtain_pivots(p, n, W);
  int32 status = 0;
  if (ready) {
    real64 rcond = 0.0;
    if (symmetric(a, n))
      SYMSLV(a, b, n, bcols, rcond, status, p.pivots(), p.z(n));
    else
      GENSLV(a, b, n, bcols, rcond, status, p.pivots(), p.z(n));
  }
  drop_pivots(p, W);
  if (a) unpin(copy, W);
  release(copy, W);
  if (b) unpin(result, W);
  if (!ready) {
    release(result, W);
    return;
  }
  // A singular A is reported; the unsolved copy of B still takes the operands' place.
  if (status == 1) error(126, W);
  POPOPS(2, W);
  push_result(brows, bcols, result, W);
}

void XQTGSC(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(196, W);
    return;
  }
  const int32 m = rows_of(od, W), n = cols_of(od, W);
  int32 copy = 0;
  MKREUS(od, m, n, copy, W);
  real64* a = failed() ? nullptr : pin(copy, W);
  const int32 qrec = a ? obtain(static_cast<int64_t>(m) * m, W) : 0;
  real64* q = qrec ? pin(qrec, W) : nullptr;
  const int32 wrec = q ? obtain(2 * static_cast<int64_t>(m) + n, W) : 0;
  real64* work = wrec ? pin(wrec, W) : nullptr;
  int32 status = 0;
  if (work) GSCHQR(a, q, m, n, work, status);
  if (work) unpin(wrec, W);
  release(wrec, W);
  if (a) unpin(copy, W);
  release(copy, W);
  if (q) unpin(qrec, W);
  if (!work) {
    release(qrec, W);
    return;
  }
  POPOPS(1, W);
  if (status == 1) {
    error(113, W);
    release(qrec, W);
    return;
  }
  push_result(m, m, qrec, W);
}

