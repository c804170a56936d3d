// The functions behind the host's singular value decomposition: SVAL, RANK, CALL SVD and GINV.
// GINV works on the tall orientation of its operand, so the decomposition always sees at least
// as many rows as columns, and forms each element of the result as one dot product.
#include <algorithm>
#include <cmath>
#include "matrix/functions/frame.h"
#include "matrix/functions/kernels.h"
#include "matrix/functions/operands.h"
#include "host/ctl/svd.h"

using namespace mtc;

namespace mtc {

// G receives the n by m inverse, A is overwritten on the way, and work must hold mn * (mn + 2) +
// mx locations. status is the number of singular values kept, or -1 when the decomposition fails;
// an empty matrix gives 0 and leaves G untouched.
void GINVSV(real64* A, real64* G, const int32& m, const int32& n, const real64& tol, real64* work,
            int32& status) {
  status = 0;
  const int32 mn = std::min(m, n), mx = std::max(m, n);
  if (mn <= 0) return;
  real64* S = work;
  real64* E = S + mn;
  real64* scratch = E + mn;
  real64* V = scratch + mx;
  const int64_t count = static_cast<int64_t>(m) * n;
  if (n <= m)
    std::copy(A, A + count, G);
  else
    TRNCPY(A, G, m, n);
  const int32 job = 31;
  int32 info = 0;
  // G goes in as the matrix and comes back as its left vectors, so U needs no room of its own in
  // work.
  HSVDC(G, mx, mn, S, E, G, V, scratch, job, info);
  if (info != 0) {
    status = -1;
    return;
  }
  // Raising a negative tolerance to zero keeps a zero singular value out of the divisions below.
  // The count stops at the first value that fails, so it relies on S running from the largest
  // down.
  const real64 t = std::max(tol, 0.0);
  int32 r = 0;
  while (r < mn && S[r] > t) ++r;
  status = r;
  if (r == 0) {
    std::fill(G, G + count, 0.0);
    return;
  }
  // Starting at V + k with step mn scales column k of the row-major V.
  for (int32 k = 0; k < r; ++k) YSCAL(mn, 1.0 / S[k], V + k, mn);
  // A (mn by mx) := V diag(1 / S) U' over the kept values; U is G, mx by mn.
  for (int32 i = 0; i < mn; ++i)
    for (int32 j = 0; j < mx; ++j)
      A[static_cast<int64_t>(i) * mx + j] =
          YDOT(r, V + static_cast<int64_t>(i) * mn, 1, G + static_cast<int64_t>(j) * mn, 1);
  // For a wide operand A now holds the inverse of its transpose, so it is transposed once more on
  // the way out.
  if (n <= m)
    std::copy(A, A + count, G);
  else
    TRNCPY(A, G, m, n);
}

}  // namespace mtc

namespace {

// The singular values of a copy of od (from the largest down) into a fresh record of
// min(r, c) locations; 0 when something failed (the decomposition's own failure as `failure`).
// relative: the values may all be scaled by one power of two (enough for their ratios).
int32 singular_values(int32 od, int32 failure, void* W, bool relative = false) {
  const int32 r = rows_of(od, W), c = cols_of(od, W), k = std::min(r, c);
  int32 copy = 0;
  MKREUS(od, r, c, copy, W);
  real64* a = failed() ? nullptr : pin(copy, W);
  // S takes min(r + 1, c) locations, E takes c and r must remain for scratch. A 2 by 5 matrix
  // needs 3 + 5 + 2 = 10, exactly r + c + k + 1; a 5 by 2 one leaves a location over.
  const int32 wrec = a ? obtain(static_cast<int64_t>(r) + c + k + 1, W) : 0;
  real64* work = wrec ? pin(wrec, W) : nullptr;
  const int32 rec = work ? obtain(k, W) : 0;
  real64* out = rec ? pin(rec, W) : nullptr;
  bool ok = out != nullptr;
  if (ok && k > 0) {
    real64* S = work;
    real64* E = S + std::min(r + 1, c);
    real64* scratch = E + c;
    const int32 job = 0;
    int32 info = 0;
    const int32 power = scale_down(a, static_cast<int64_t>(r) * c);
    HSVDC(a, r, c, S, E, work, work, scratch, job, info);
    if (info != 0) {
      error(failure, W);
      ok = false;
    } else {
      // The power from scale_down is undone here: with power 3, a computed 0.5 is returned as 4.
      // Ratios are the same without this step, which also spares them an overflow on the way back.
      for (int32 i = 0; i < k; ++i) out[i] = relative ? S[i] : std::ldexp(S[i], power);
    }
  }
  if (out) unpin(rec, W);
  if (work) unpin(wrec, W);
  release(wrec, W);
  if (a) unpin(copy, W);
  release(copy, W);
  if (!ok) {
    release(rec, W);
    return 0;
  }
  return rec;
}

int32 output_variable(int32 s, void* W) {
  const int32 od = GACTOD(s, W);
  return od > 0 && ISVAR(od, W) ? od : 0;
}

bool locked(int32 var, void* W) { return ODKIND(W, var) == OD_DIRECT && ODLOCK(W, var) == 1; }

// The variable takes over rec, so the caller must not release it afterwards. The old value is
// freed first; anything still needed from it must have been read by then.
void assign(int32 var, int32 rows, int32 cols, int32 rec, void* W) {
  if (ODKIND(W, var) == OD_DIRECT) FREEOD(var, W);
  ODKIND(W, var) = OD_DIRECT;
  INITOD(var, W);
  ODROWS(W, var) = rows;
  ODCOLS(W, var) = cols;
  ODALR(W, var) = rec;
  ODTEMP(W, var) = 0;
}

}  // namespace

// The size is taken before the pop, while the operand's descriptor still stands. Each failure
// returns with the operand left on the stack.
void XQTSVL(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(198, W);
    return;
  }
  const int32 k = std::min(rows_of(od, W), cols_of(od, W));
  const int32 rec = singular_values(od, 134, W);
  if (rec == 0) return;
  POPOPS(1, W);
  push_result(k, 1, rec, W);
}

void XQTRNK(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(197, W);
    return;
  }
  const int32 k = std::min(rows_of(od, W), cols_of(od, W));
  real64 rank = 0.0;
  if (k >= 1) {
    const int32 rec = singular_values(od, 121, W, true);
    if (rec == 0) return;
    const real64* s = pin(rec, W);
    // A zero largest value means a zero matrix: the rank stays 0 and nothing is divided by zero.
    if (s && s[0] != 0.0) {
      rank = 1.0;
      // Values count while they exceed 1.0e-8 of the largest. For 4, 2 and 1e-9 the ratios 0.5 and
      // 2.5e-10 give rank 2.
      for (int32 i = 1; i < k && s[i] / s[0] > 1.0e-8; ++i) rank = i + 1;
    }
    if (s) unpin(rec, W);
    release(rec, W);
    if (failed()) return;
  }
  const int32 out = obtain(1, W);
  real64* p = out ? pin(out, W) : nullptr;
  if (!p) {
    release(out, W);
    return;
  }
  *p = rank;
  unpin(out, W);
  POPOPS(1, W);
  push_result(1, 1, out, W);
}

// All results are built in fresh records, and the output variables change only after the
// decomposition has succeeded. A failure therefore leaves their old values alone, and the input
// may itself be one of the outputs. Every path pops the four operands.
void XQTSVD(real64* W, int32* IW) {
  const int32 a = GETOPD(slot(1, 4), W);
  if (a == 0) {
    error(90, W);
    POPOPS(4, W);
    return;
  }
  const int32 u = output_variable(slot(2, 4), W), q = output_variable(slot(3, 4), W),
              v = output_variable(slot(4, 4), W);
  if (u == 0 || q == 0 || v == 0) {
    error(91, W);
    POPOPS(4, W);
    return;
  }
  // Three different variables are required, since a repeated one would have its first result freed
  // by the next assign.
  if (u == q || u == v || q == v) {
    error(267, W);
    POPOPS(4, W);
    return;
  }
  if (locked(u, W) || locked(q, W) || locked(v, W)) {
    error(locked(u, W) ? 92 : (locked(q, W) ? 93 : 94), W);
    POPOPS(4, W);
    return;
  }
  const int32 r = rows_of(a, W), c = cols_of(a, W);
  int32 qrec = 0;
  MKREUS(a, r, c, qrec, W);
  real64* qd = failed() ? nullptr : pin(qrec, W);
  const int32 urec = qd ? obtain(static_cast<int64_t>(r) * r, W) : 0;
  real64* ud = urec ? pin(urec, W) : nullptr;
  const int32 vrec = ud ? obtain(static_cast<int64_t>(c) * c, W) : 0;
  real64* vd = vrec ? pin(vrec, W) : nullptr;
  const int32 wrec = vd ? obtain(static_cast<int64_t>(r) + c + std::min(r + 1, c), W) : 0;
  real64* work = wrec ? pin(wrec, W) : nullptr;
  bool ok = work != nullptr;
  if (ok) {
    int32 status = 0;
    const int64_t n = static_cast<int64_t>(r) * c;
    const int32 power = scale_down(qd, n);
    MXSVD(qd, ud, vd, r, c, work, status);
    // Only the singular values carry the scale, so U and V need no correction. Scaling back can
    // overflow, which is why all_finite is tested after this step and not before.
    for (int64_t k = 0; k < n; ++k) qd[k] = std::ldexp(qd[k], power);
    if (status != 0) {
      error(95, W);
      ok = false;
    } else if (!all_finite(qd, n)) {
      error(2086, W);
      ok = false;
    }
  }
  if (work) unpin(wrec, W);
  release(wrec, W);
  if (vd) unpin(vrec, W);
  if (ud) unpin(urec, W);
  if (qd) unpin(qrec, W);
  POPOPS(4, W);
  if (!ok) {
    release(vrec, W);
    release(urec, W);
    release(qrec, W);
    return;
  }
  assign(u, r, r, urec, W);
  assign(q, r, c, qrec, W);
  assign(v, c, c, vrec, W);
}

// The inverse is formed in a copy because GINVSV overwrites its input. A status of 0 is a valid
// outcome, the zero inverse of a zero matrix; only a negative one is an error.
void XQTGIN(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(195, W);
    return;
  }
  const int32 m = rows_of(od, W), n = cols_of(od, W);
  const int32 mn = std::min(m, n), mx = std::max(m, n);
  int32 copy = 0;
  MKREUS(od, m, n, copy, W);
  real64* a = failed() ? nullptr : pin(copy, W);
  const int32 grec = a ? obtain(static_cast<int64_t>(n) * m, W) : 0;
  real64* g = grec ? pin(grec, W) : nullptr;
  // This matches the layout GINVSV carves out: a 3 by 2 operand needs 2 for S, 2 for E, 3 for
  // scratch and 4 for V, or 2 * 4 + 3 = 11.
  const int32 wrec = g ? obtain(static_cast<int64_t>(mn) * (mn + 2) + mx, W) : 0;
  real64* work = wrec ? pin(wrec, W) : nullptr;
  int32 status = 0;
  if (work) {
    // The cutoff applies to the singular values themselves, not to their ratios as in RANK:
    // diag(2, 1e-9) keeps only the 2 and gives diag(0.5, 0).
    const real64 tol = 1.0e-8;
    GINVSV(a, g, m, n, tol, work, status);
    if (status < 0) error(112, W);
  }
  if (work) unpin(wrec, W);
  release(wrec, W);
  if (a) unpin(copy, W);
  release(copy, W);
  if (g) unpin(grec, W);
  if (!work || status < 0) {
    release(grec, W);
    return;
  }
  POPOPS(1, W);
  push_result(n, m, grec, W);
}
