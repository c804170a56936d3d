// Elementwise operators and functions: the binary operators with 1 by 1 spreading, the unary
// operators and one-argument functions, and the functions of an element and scalar parameters.
// Results reuse a temporary first operand's record (MKREUS), so chains copy data only once.
#include <cmath>
#include <cstring>
#include "matrix/functions/frame.h"
#include "matrix/functions/kernels.h"
#include "matrix/functions/operands.h"

using namespace mtc;

namespace {

inline real64 truth(bool b) { return b ? 1.0 : 0.0; }

// A whole power (1 to 64) of a whole number whose value stays within 2**53 is a chain of
// exact products, so it is the very value pow gives, without the call. False otherwise.
inline bool whole_power(real64 a, real64 b, real64& out) {
  constexpr real64 kExact = 9007199254740992.0;   // 2**53
  if (!(b >= 1.0 && b <= 64.0) || b != std::floor(b)) return false;
  if (!(std::fabs(a) <= kExact) || a != std::floor(a) || a == 0.0) return false;
  real64 p = a;
  for (int k = static_cast<int>(b); k > 1; --k) {
    p *= a;
    if (std::fabs(p) > kExact) return false;
  }
  out = p;
  return true;
}

// a op b into out: 0, or the number of the message a failing element gets (power,
// division). The matrix kernel and the scalar path share it, so both give the same values.
inline int32 binary_element(int32 subclass, real64 a, real64 b, real64& out, real64 missing) {
  switch (subclass) {
    case 1: {
      if (whole_power(a, b, out)) return 0;
      real64 value = 0.0;
      int32 status = 0;
      YPOWER(a, b, value, status, missing, missing);
      out = value;
      return status == 0 ? 0 : status == 5 ? 270 : 271;
    }
    case 2: out = a * b; return 0;
    case 3:
      if (b == 0.0) {
        out = missing;
        return 281;
      }
      out = a / b;
      return 0;
    case 4: out = a + b; return 0;
    case 5: out = a - b; return 0;
    case 6: out = truth(a < b); return 0;
    case 7: out = truth(a <= b); return 0;
    case 8: out = truth(a > b); return 0;
    case 9: out = truth(a >= b); return 0;
    case 10: out = truth(a == b); return 0;
    case 11: out = truth(a != b); return 0;
    case 12: out = truth(a > 0.0 && b > 0.0); return 0;
    case 13: out = truth(a > 0.0 || b > 0.0); return 0;
    case 14: out = truth((a > 0.0) != (b > 0.0)); return 0;
  }
  return 0;
}

// R(k) := R(k) op S(k step); a set flag marks a failing element (power, division).
bool binary_kernel(int32 subclass, real64* r, int64_t n, const real64* s, int32 step, void* W) {
  bool bad = false;
  const real64 missing = CMNGLB.SYSMVL;
  for (int64_t k = 0; k < n; ++k) {
    const int32 message = binary_element(subclass, r[k], s[k * step], r[k], missing);
    if (message != 0) {
      error(message, W);
      bad = true;
    }
  }
  return bad;
}

// The direct descriptor behind stack entry k, found without reporting anything: 0 for an
// undefined operand or a bad chain, which the general path then reports.
inline int32 quiet_direct(int32 k, void* W) {
  for (int32 steps = 0; steps <= MXCMN.OTCAP; ++steps) {
    if (k < 1 || k > MXCMN.OTCAP) return 0;
    const int32 kind = ODKIND(W, k);
    if (kind == OD_DIRECT) return k;
    if (kind != OD_INDIRECT || ODROWS(W, k) == k) return 0;
    k = ODROWS(W, k);
  }
  return 0;
}

inline bool one_by_one(int32 od, void* W) { return ODROWS(W, od) == 1 && ODCOLS(W, od) == 1; }

}  // namespace

// Two 1 by 1 operands in scratch-area slots, the right one a temporary on top of the stack:
// the result goes into the right one's slot and takes the left one's place on the stack, so
// no slot is taken, pinned or copied. The state left is the one the general path leaves (a
// 1 by 1 temporary, the left temporary given back). False, with nothing changed, wherever
// the general path could have something to report; it then runs as before.
flag XQTSDS(const int32& subclass, real64* W) {
  const int32 top = MXCMN.OTTOP;
  if (subclass < 1 || subclass > 14 || MXCMN.ODKIND <= 0 || top - 1 <= MXCMN.OTNVAR ||
      top > MXCMN.OTCAP)
    return 0;
  if (ODKIND(W, top) != OD_DIRECT || ODTEMP(W, top) != 1 || !one_by_one(top, W)) return 0;
  const int32 left = quiet_direct(top - 1, W);
  if (left == 0 || left == top || !one_by_one(left, W)) return 0;
  const int32 rrec = ODALR(W, top);
  const int32 lloc = SCRLOC(ODALR(W, left), W), rloc = SCRLOC(rrec, W);
  if (lloc == 0 || rloc == 0) return 0;
  real64 out = 0.0;
  if (binary_element(subclass, *WLOC(W, lloc), *WLOC(W, rloc), out, CMNGLB.SYSMVL) != 0 ||
      !std::isfinite(out))
    return 0;
  *WLOC(W, rloc) = out;
  const int32 below = top - 1;
  if (ODKIND(W, below) == OD_DIRECT) ODREL(below, W);
  ODKIND(W, below) = OD_DIRECT;
  ODNSUB(W, below) = 0;
  ODROWS(W, below) = 1;
  ODCOLS(W, below) = 1;
  std::memset(ODNAME(W, below), ' ', 8);
  ODALR(W, below) = rrec;
  ODTEMP(W, below) = 1;
  ODLOCK(W, below) = 0;
  ODKIND(W, top) = OD_UNUSED;
  MXCMN.OTTOP = below;
  return 1;
}

void XQTSDB(const int32& subclass, real64* W) {
  const int32 left = GETOPD(slot(1, 2), W);
  const int32 right = GETOPD(slot(2, 2), W);
  if (left == 0 || right == 0) {
    error(47, W);
    pop_undefined(2, W);
    return;
  }
  const bool lscalar = ISSCAL(left, W), rscalar = ISSCAL(right, W);
  if (!lscalar && !rscalar &&
      (rows_of(left, W) != rows_of(right, W) || cols_of(left, W) != cols_of(right, W))) {
    error(48, W);
    pop_undefined(2, W);
    return;
  }
  if (subclass < 1 || subclass > 14) {
    inter1("XQTSDB. UNKNOWN SUBCLASS", subclass);
    pop_undefined(2, W);
    return;
  }
  const int32 rows = lscalar ? rows_of(right, W) : rows_of(left, W);
  const int32 cols = lscalar ? cols_of(right, W) : cols_of(left, W);
  const int64_t n = static_cast<int64_t>(rows) * cols;
  int32 rec = 0;
  MKREUS(left, rows, cols, rec, W);
  if (failed()) {
    release(rec, W);
    pop_undefined(2, W);
    return;
  }
  real64* r = pin(rec, W);
  const int32 rrec = r ? GODWST(right, W) : 0;
  const real64* s = r ? pin(rrec, W) : nullptr;
  bool bad = false;
  if (r && s) bad = binary_kernel(subclass, r, n, s, rscalar ? 0 : 1, W);
  unpin(rec, W);
  if (s) unpin(rrec, W);
  POPOPS(2, W);
  if (bad || !r || !s) {
    release(rec, W);
    push_undefined(W);
    return;
  }
  push_result(rows, cols, rec, W);
}

void XQTCHL(const int32& L, const int32& r, const int32& c, void* W, int32& status) {
  status = 0;
  if (r != c) {
    status = 1;
    return;
  }
  real64* a = WLOC(W, L);
  int32 flag = 0;
  ISSYMM(a, r, flag);
  if (flag == 1) {
    status = 2;
    return;
  }
  int32 info = 0;
  CHLUPR(a, r, info);
  if (info != 0) status = 3;
}

namespace {

// The large-argument test of SIN and COS: adding 1/64 no longer changes the value.
inline bool too_large(real64 x) {
  const volatile real64 sum = std::fabs(x) + 0.015625;
  return sum == std::fabs(x);
}

// Runs the kernel of a unary subclass over n elements in place.
void unary_kernel(int32 subclass, real64* x, int64_t n, int32 rows, int32 cols, int32 loc,
                  void* W) {
  switch (subclass) {
    case 1: break;
    case 2:
      for (int64_t k = 0; k < n; ++k) x[k] = -x[k];
      break;
    case 3:
      for (int64_t k = 0; k < n; ++k) x[k] = truth(!(x[k] > 0.0));
      break;
    case 4:
      for (int64_t k = 0; k < n; ++k) x[k] = std::fabs(x[k]);
      break;
    case 5:
      for (int64_t k = 0; k < n; ++k) {
        if (std::fabs(x[k]) > 1.0) {
          error(84, W);
          return;
        }
        x[k] = std::asin(x[k]);
      }
      break;
    case 6:
      for (int64_t k = 0; k < n; ++k) x[k] = std::atan(x[k]);
      break;
    case 7: {
      int32 status = 0;
      XQTCHL(loc, rows, cols, W, status);
      if (status == 1) error(87, W);
      if (status == 2) error(265, W);
      if (status == 3) error(89, W);
      break;
    }
    case 8:
    case 15:
      for (int64_t k = 0; k < n; ++k) {
        if (too_large(x[k])) {
          x[k] = 0.0;
          warning(subclass == 8 ? 280 : 279, W);
        } else {
          x[k] = subclass == 8 ? std::cos(x[k]) : std::sin(x[k]);
        }
      }
      break;
    case 9: {
      const real64 e = std::exp(1.0);
      const real64 missing = CMNGLB.SYSMVL;
      for (int64_t k = 0; k < n; ++k) {
        real64 value = 0.0;
        int32 status = 0;
        YPOWER(e, x[k], value, status, missing, missing);
        x[k] = value;
        if (status == 5) error(6, W);
      }
      break;
    }
    case 11:
    case 12:
      for (int64_t k = 0; k < n; ++k) {
        if (!(x[k] > 0.0)) {
          error(subclass == 11 ? 85 : 86, W);
          return;
        }
        x[k] = subclass == 11 ? std::log10(x[k]) : std::log(x[k]);
      }
      break;
    case 13:
      for (int64_t k = 0; k < n; ++k) x[k] = PRBNRM(x[k]);
      break;
    case 14:
      // Halves away from zero; a zero result is stored as +0.0, as through an integer.
      for (int64_t k = 0; k < n; ++k) x[k] = std::round(x[k]) + 0.0;
      break;
    case 16: {
      bool negative = false;
      for (int64_t k = 0; k < n; ++k) {
        if (x[k] < 0.0) negative = true;
        x[k] = std::sqrt(x[k]);
      }
      if (negative) error(264, W);
      break;
    }
    case 17:
      for (int64_t k = 0; k < n; ++k) x[k] = std::trunc(x[k]) + 0.0;
      break;
  }
}

}  // namespace

void XQTSDU(const int32& subclass, real64* W) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(46, W);
    return;
  }
  if (subclass < 1 || subclass > 17 || subclass == 10) {
    inter1("XQTSDU. UNKNOWN SUBCLASS ", subclass);
    POPOPS(1, W);
    return;
  }
  const int32 rows = rows_of(od, W), cols = cols_of(od, W);
  int32 rec = 0;
  MKREUS(od, rows, cols, rec, W);
  if (failed()) {
    release(rec, W);
    return;
  }
  real64* x = pin(rec, W);
  if (!x) {
    release(rec, W);
    return;
  }
  const int32 loc = GTWLOC(rec, W);
  unary_kernel(subclass, x, static_cast<int64_t>(rows) * cols, rows, cols, loc, W);
  unpin(rec, W);
  POPOPS(1, W);
  if (failed()) {
    release(rec, W);
    return;
  }
  push_result(rows, cols, rec, W);
}

namespace {

// The element functions of one or two scalar parameters. Status 0, 1 bad parameter, 2 the
// host could not evaluate an element.
int32 parameter_kernel(int32 cls, int32 subclass, real64 p, real64 q, real64* x, int64_t n) {
  if (cls == 4) {
    if (!(p > 0.0) || !(q > 0.0)) return 1;
    for (int64_t k = 0; k < n; ++k) {
      int32 status = 0;
      const real64 v = CDFF(x[k], p, q, status);
      if (status != 0) {
        x[k] = 2.0;
        return 2;
      }
      x[k] = v;
    }
    return 0;
  }
  switch (subclass) {
    case 1: {  // CHICDF
      if (n == 0) return 0;
      if (!(p > 0.0)) return 1;
      int32 status = 0;
      for (int64_t k = 0; k < n; ++k) {
        if (!(x[k] > 0.0)) {
          x[k] = 0.0;
          continue;
        }
        x[k] = PRBCHI(x[k], p);
        if (x[k] == 2.0) status = 2;
      }
      return status;
    }
    case 2: {  // MOD
      if (p == 0.0) return 1;
      const real64 one = 1.0;
      for (int64_t k = 0; k < n; ++k) {
        const real64 whole = std::round(x[k] / p) * p;
        x[k] = QZRDIF(whole, x[k], one) ? 0.0 : std::fmod(x[k], p);
      }
      return 0;
    }
    case 3: {  // TCDF, at the precision of the host's real32 significance
      if (!(p > 0.0)) return 1;
      for (int64_t k = 0; k < n; ++k) {
        const real32 sig = SIGT(x[k], p);
        if (sig == 2.0f) return 2;
        const real64 s = 0.5 * static_cast<real64>(sig);
        x[k] = x[k] > 0.0 ? 1.0 - s : s;
      }
      return 0;
    }
  }
  return 0;
}

// Frame of XQT2UN and XQT3UN: the first operand and nparams scalar parameters.
void parameter_handler(int32 cls, int32 subclass, void* W) {
  const int32 nops = cls == 3 ? 3 - 1 : 3;
  const int32 first = GETOPD(slot(1, nops), W);
  if (first == 0) {
    error(128, W);
    POPOPS(nops, W);
    return;
  }
  const int32 p1 = GSCLOD(slot(2, nops), W);
  if (p1 == 0) {
    error(129, W);
    POPOPS(nops, W);
    return;
  }
  int32 p2 = 0;
  if (nops == 3) {
    p2 = GSCLOD(slot(3, nops), W);
    if (p2 == 0) {
      error(133, W);
      POPOPS(nops, W);
      return;
    }
  }
  if ((cls == 3 && (subclass < 1 || subclass > 3)) || (cls == 4 && subclass != 1)) {
    if (cls == 3)
      inter1("XQT2UN. UNKNOWN SUBCLASS ", subclass);
    else
      inter1("XQT3UN. UNKNOWN SUBCLASS ", subclass);
    POPOPS(nops, W);
    return;
  }
  const real64 p = scalar_value(p1, W);
  const real64 q = p2 ? scalar_value(p2, W) : 0.0;
  if (failed()) return;
  const int32 rows = rows_of(first, W), cols = cols_of(first, W);
  int32 rec = 0;
  MKREUS(first, rows, cols, rec, W);
  real64* x = failed() ? nullptr : pin(rec, W);
  if (!x) {
    release(rec, W);
    return;
  }
  const int32 status = parameter_kernel(cls, subclass, p, q, x, static_cast<int64_t>(rows) * cols);
  unpin(rec, W);
  if (status == 1) error(cls == 4 ? 137 : (subclass == 2 ? 130 : 131), W);
  if (status == 2) error(cls == 4 ? 138 : 132, W);
  POPOPS(nops, W);
  if (failed()) {
    release(rec, W);
    return;
  }
  push_result(rows, cols, rec, W);
}

}  // namespace

void XQT2UN(const int32& subclass, real64* W, int32* IW) { parameter_handler(3, subclass, W); }
void XQT3UN(const int32& subclass, real64* W, int32* IW) { parameter_handler(4, subclass, W); }

