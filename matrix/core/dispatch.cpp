// Operator dispatch: one class handler per operator class. The handlers of the functions and
// of the file statements are bound weakly, so that a class whose handler is not part of the
// library reports itself as unavailable instead of doing nothing.
#include <cstdint>
#include <cstring>
#include "matrix/core/runtime.h"

// Handlers of the functions and file statements (the two views of the work area: real64
// storage, then int32 storage).
#define KORA_WEAK __attribute__((weak))
KORA_WEAK void XQTSDU(const int32& subclass, real64* W);
KORA_WEAK void XQTSDB(const int32& subclass, real64* W);
// The scalar path of the elementwise binary operators: true when it did the whole operator.
KORA_WEAK flag XQTSDS(const int32& subclass, real64* W);
KORA_WEAK void XQT2UN(const int32& subclass, real64* W, int32* IW);
KORA_WEAK void XQT3UN(const int32& subclass, real64* W, int32* IW);
KORA_WEAK void XQTRNG(real64* W);
KORA_WEAK void XQTBLK(real64* W);
KORA_WEAK void XQTDSG(real64* W, int32* IW);
KORA_WEAK void XQTIDN(real64* W, int32* IW);
KORA_WEAK void XQTMAG(real64* W, int32* IW);
KORA_WEAK void XQTMAK(real64* W);
KORA_WEAK void XQTRSH(real64* W);
KORA_WEAK void XQTUNF(real64* W, int32* IW);
KORA_WEAK void XQTKRN(real64* W, int32* IW);
KORA_WEAK void XQTMDG(real64* W, int32* IW);
KORA_WEAK void XQTTRN(real64* W, int32* IW);
KORA_WEAK void XQTALL(real64* W);
KORA_WEAK void XQTANY(real64* W);
KORA_WEAK void MXQTCX(const int32& subclass, real64* W, int32* IW);
KORA_WEAK void XQTMX(const int32& subclass, real64* W, int32* IW);
KORA_WEAK void XQTRX(const int32& subclass, real64* W, int32* IW);
KORA_WEAK void XQTDIA(real64* W);
KORA_WEAK void XQTNCL(real64* W);
KORA_WEAK void XQTNRW(real64* W);
KORA_WEAK void XQTSTD(real64* W);
KORA_WEAK void XQTSCP(real64* W, int32* IW);
KORA_WEAK void XQTGRD(real64* W, int32* IW);
KORA_WEAK void XQTRKO(real64* W, int32* IW);
KORA_WEAK void XQTTRC(real64* W, int32* IW);
KORA_WEAK void XQTPOW(real64* W, int32* IW);
KORA_WEAK void XQTMUL(real64* W, int32* IW);
KORA_WEAK void XQTDET(real64* W, int32* IW);
KORA_WEAK void XQTINV(real64* W, int32* IW);
KORA_WEAK void XQTSLV(real64* W, int32* IW);
KORA_WEAK void XQTGIN(real64* W, int32* IW);
KORA_WEAK void XQTGSC(real64* W, int32* IW);
KORA_WEAK void XQTEIG(real64* W, int32* IW);
KORA_WEAK void XQTEVL(real64* W, int32* IW);
KORA_WEAK void XQTRNK(real64* W, int32* IW);
KORA_WEAK void XQTSVL(real64* W, int32* IW);
KORA_WEAK void XQTSVD(real64* W, int32* IW);
KORA_WEAK void XQTSWP(real64* W, int32* IW);
KORA_WEAK void XQTRED(real64* W, int32* IW);
KORA_WEAK void XQTWRT(real64* W, int32* IW);
KORA_WEAK void XQTEOF(real64* W, int32* IW);
KORA_WEAK void XQTGET(real64* W);
KORA_WEAK void XQTSAV(real64* W, int32* IW);
KORA_WEAK void XQTMGT(real64* W, int32* IW);
KORA_WEAK void XQTMSV(real64* W, int32* IW);
#undef KORA_WEAK

using namespace mtc;

namespace {

using Sub1 = void (*)(const int32&, real64*);
using Sub2 = void (*)(const int32&, real64*, int32*);
using One = void (*)(real64*);
using Two = void (*)(real64*, int32*);

real64* RV(void* W) { return static_cast<real64*>(W); }
int32* IV(void* W) { return static_cast<int32*>(W); }

void unavailable(int32 cls) {
  inter1("MXQTOP. THE HANDLER OF THIS OPERATOR CLASS IS NOT AVAILABLE. CLASS=", cls);
}

void call(Sub1 f, int32 cls, int32 subclass, void* W) {
  if (f) f(subclass, RV(W)); else unavailable(cls);
}
void call(Sub2 f, int32 cls, int32 subclass, void* W) {
  if (f) f(subclass, RV(W), IV(W)); else unavailable(cls);
}
void call(One f, int32 cls, void* W) {
  if (f) f(RV(W)); else unavailable(cls);
}
void call(Two f, int32 cls, void* W) {
  if (f) f(RV(W), IV(W)); else unavailable(cls);
}

// The operators whose result can leave the range of real64, each with its message (12300 +
// the number); 0 for an operator whose finite operands always give finite values.
int32 overflow_message(int32 cls, int32 subclass) {
  switch (cls) {
    case 1: return subclass == 7 ? 2082 : 0;   // CHOL
    case 2:
      switch (subclass) {
        case 2: return 2072;   // elementwise product
        case 3: return 2073;   // division
        case 4: return 2070;   // sum
        case 5: return 2071;   // difference
      }
      return 0;
    case 9: return 2075;       // matrix power
    case 10: return 2074;      // matrix product
    case 17: return subclass == 3 ? 2076 : subclass == 4 ? 2077 : 0;   // CSSQ, CSUM
    case 22: return 2087;      // EVAL
    case 24: return 2083;      // GINV
    case 25: return 2084;      // GSCH
    case 29: return subclass == 3 ? 2078 : subclass == 4 ? 2079 : 0;   // MSSQ, MSUM
    case 34: return subclass == 3 ? 2080 : subclass == 4 ? 2081 : 0;   // RSSQ, RSUM
    case 36: return 2089;      // SOLVE
    case 37: return 2090;      // SSCP
    case 38: return 2088;      // SVAL
    case 47: return 2091;      // INV
    case 58: return 2092;      // KRONEKER
    case 60: return 2093;      // TRACE
    case 61: return 2094;      // SWEEP
  }
  return 0;
}

// True when no element is an infinity or a NaN: all bits of the exponent set marks both. The
// flags are or-ed without a branch, so the test runs at the speed of reading the result.
bool all_finite(const real64* x, int64_t n) {
  constexpr uint64_t kExponent = 0x7ff0000000000000ULL;
  uint64_t bad = 0;
  for (int64_t k = 0; k < n; ++k) {
    uint64_t bits;
    std::memcpy(&bits, x + k, sizeof bits);
    bad |= static_cast<uint64_t>((bits & kExponent) == kExponent);
  }
  return bad == 0;
}

// The result an operator left on top of the stack: an element outside the range of real64
// is the operator's error and the result is dropped, so it is never stored.
void finite_result(int32 cls, int32 subclass, void* W) {
  const int32 message = overflow_message(cls, subclass);
  if (message == 0 || CMNGLB.ERRFLG) return;
  const int32 top = MXCMN.OTTOP;
  if (top <= MXCMN.OTNVAR || top > MXCMN.OTCAP || ODKIND(W, top) != OD_DIRECT) return;
  const int32 rec = ODALR(W, top);
  if (rec == 0) return;
  ASGNWS(rec, W);
  if (CMNGLB.ERRFLG) return;
  const int32 loc = GTWLOC(rec, W);
  const bool finite =
      CMNGLB.ERRFLG || loc == 0 ||
      all_finite(WLOC(W, loc), static_cast<int64_t>(ODROWS(W, top)) * ODCOLS(W, top));
  FREEWS(rec, W);
  if (finite) return;
  const int32 level = 3;
  ERRLIN(message, level, W);
  POPOPS(1, W);
  PSHOPS(OD_UNDEF, W);
}

// "*": a 1 x 1 operand on either side makes it the elementwise product.
void product(void* W) {
  if (::XQTSDS && ::XQTSDS(OPRCODE(OP_EMUL) % 100, RV(W))) return;
  const int32 top = MXCMN.OTTOP;
  const int32 right = GETOPD(top, W);
  if (CMNGLB.ERRFLG) return;
  bool scalar = ISSCAL(right, W);
  if (!scalar) {
    const int32 left = GETOPD(top - 1, W);
    if (CMNGLB.ERRFLG) return;
    scalar = ISSCAL(left, W);
  }
  if (scalar) {
    call(::XQTSDB, 2, OPRCODE(OP_EMUL) % 100, W);
    finite_result(2, OPRCODE(OP_EMUL) % 100, W);
  } else {
    call(::XQTMUL, 10, W);
    finite_result(10, 0, W);
  }
}

}  // namespace

void MXQTO1(const int32& cls, const int32& subclass, void* W) {
  switch (cls) {
    case 1: call(::XQTSDU, cls, subclass, W); break;
    case 2:
      // The scalar path gives way to this one for a value it cannot represent.
      if (!::XQTSDS || !::XQTSDS(subclass, RV(W))) {
        call(::XQTSDB, cls, subclass, W);
        finite_result(cls, subclass, W);
      }
      return;
    case 3: call(::XQT2UN, cls, subclass, W); break;
    case 4: call(::XQT3UN, cls, subclass, W); break;
    case 5: XQTASG(W); break;
    case 6: ASSERT("MXQTO1", "CLASS .NE. 6"); break;
    case 7: call(::XQTRNG, cls, W); break;
    case 8: call(::XQTTRN, cls, W); break;
    case 9:
      // Of two 1 by 1 operands the power is the elementwise one.
      if (!::XQTSDS || !::XQTSDS(1, RV(W))) {
        call(::XQTPOW, cls, W);
        finite_result(cls, subclass, W);
      }
      return;
    case 10: product(W); return;
    case 11: XQTCON(W); break;
    case 12: case 13: case 23: break;   // no run-time action
    case 14: call(::XQTALL, cls, W); break;
    case 15: call(::XQTANY, cls, W); break;
    case 16: call(::XQTBLK, cls, W); break;
    case 17: call(::MXQTCX, cls, subclass, W); break;
    case 19: call(::XQTDET, cls, W); break;
    case 20: call(::XQTDIA, cls, W); break;
    case 21: call(::XQTEIG, cls, W); break;
    case 22: call(::XQTEVL, cls, W); break;
    case 24: call(::XQTGIN, cls, W); break;
    case 25: call(::XQTGSC, cls, W); break;
    case 26: call(::XQTIDN, cls, W); break;
    case 28: call(::XQTMAK, cls, W); break;
    case 29: call(::XQTMX, cls, subclass, W); break;
    case 30: call(::XQTNCL, cls, W); break;
    case 31: call(::XQTNRW, cls, W); break;
    case 32: call(::XQTRNK, cls, W); break;
    case 34: call(::XQTRX, cls, subclass, W); break;
    case 35: call(::XQTSTD, cls, W); break;
    case 36: call(::XQTSLV, cls, W); break;
    case 37: call(::XQTSCP, cls, W); break;
    case 46: XQTPRT(W); break;
    case 47: call(::XQTINV, cls, W); break;
    case 49: call(::XQTUNF, cls, W); break;
    case 59: call(::XQTMDG, cls, W); break;
    case 60: call(::XQTTRC, cls, W); break;
    case 66: XQTOPX(subclass, W); break;
    default: break;
  }
  finite_result(cls, subclass, W);
}

void MXQTO2(const int32& cls, const int32& subclass, void* W) {
  switch (cls) {
    case 18: call(::XQTDSG, cls, W); break;
    case 27: call(::XQTMAG, cls, W); break;
    case 33: call(::XQTRSH, cls, W); break;
    case 38: call(::XQTSVL, cls, W); break;
    case 39: call(::XQTSVD, cls, W); break;
    case 40: XQTREL(W); break;
    case 41: XQTOPT(subclass, W); break;
    case 42: XRSWRT(); break;
    case 43: XRSRED(); break;
    case 44: call(::XQTRED, cls, W); break;
    case 45: call(::XQTWRT, cls, W); break;
    case 48: call(::XQTGRD, cls, W); break;
    case 50: XQTDSS(W); break;
    case 51: XQTDSD(W); break;
    case 52: call(::XQTRKO, cls, W); break;
    case 53: call(::XQTEOF, cls, W); break;
    case 54: XRSGET(); break;
    case 55: call(::XQTGET, cls, W); break;
    case 56: XRSSAV(); break;
    case 57: call(::XQTSAV, cls, W); break;
    case 58: call(::XQTKRN, cls, W); break;
    case 61: call(::XQTSWP, cls, W); break;
    case 62: XRSMGT(); break;
    case 63: call(::XQTMGT, cls, W); break;
    case 64: XRSMSV(); break;
    case 65: call(::XQTMSV, cls, W); break;
    default: break;
  }
  finite_result(cls, subclass, W);
}

