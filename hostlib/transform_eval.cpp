// The evaluator of compiled transformation programs: one switch per instruction.
// An operation without a value (log of 0, division by 0, overflow, a missing operand) gives
// the system-missing value; no trap and no NaN ever reaches the case.
#include <cmath>
#include "host/koracom.h"
#include "hostlib/transform.h"

namespace host {
namespace {

// NaN compares unequal to itself, so x != x catches it; a comparison with sys alone would let it
// through.
inline bool missing(real64 x, real64 sys) { return x == sys || x != x; }

// Looks at three single values at most, whatever nmiss says, then at the range, whose two ends
// count as missing too.
inline bool user_missing(real64 x, const MissSpec& s) {
  for (int32 k = 0; k < s.nmiss && k < 3; ++k)
    if (x == s.miss[k]) return true;
  return s.hasrange && x >= s.lo && x <= s.hi;
}

// Turns an infinite or NaN result into sys. For example exp(1000) overflows to infinity and comes
// out as system-missing.
inline real64 checked(real64 r, real64 sys) { return std::isfinite(r) ? r : sys; }

}  // namespace

// Runs the program for one case. v holds the case's values and is both read and written, so a
// later load sees what an earlier OP_STORE put there.
void run_program(const Program& p, real64* v) {
  const real64 sys = CMNGLB.SYSMVL;
  // The loop does not test the depth, so a program must never hold more values at once than this
  // array has room for.
  real64 stack[kStackLimit + 2];
  real64* top = stack - 1;   // the value on top of the stack
  const Instr* code = p.code.data();
  const int32 n = static_cast<int32>(p.code.size());
  const real64* consts = p.consts.data();
  for (int32 pc = 0; pc < n; ++pc) {
    const Instr in = code[pc];
    switch (in.op) {
      case OP_CONST: *++top = consts[in.arg]; break;
      case OP_LOAD: {
        const real64 x = v[in.arg];
        *++top = missing(x, sys) ? sys : x;
        break;
      }
      case OP_LOADU: {
        const real64 x = v[in.arg];
        // The word after the load is no instruction of its own: its arg picks the missing-value
        // spec. Stepping pc here consumes it.
        const MissSpec& s = p.specs[code[++pc].arg];
        *++top = missing(x, sys) || user_missing(x, s) ? sys : x;
        break;
      }
      case OP_MISSV: {
        const real64 x = v[in.arg];
        // Takes its spec from the next word as OP_LOADU does, but the answer is a plain 1 or 0 and
        // never missing.
        const MissSpec& s = p.specs[code[++pc].arg];
        *++top = missing(x, sys) || user_missing(x, s) ? 1.0 : 0.0;
        break;
      }
      case OP_SYSMISV: *++top = missing(v[in.arg], sys) ? 1.0 : 0.0; break;
      case OP_ISSYS: *top = missing(*top, sys) ? 1.0 : 0.0; break;

// The right operand was pushed last, so it is popped first, and the result replaces the left one:
// 7, 2, OP_SUB leaves 5. EXPR is written in terms of a and b and is evaluated only when neither is
// missing.
#define KORA_BINARY(OPCODE, EXPR)                                        \
  case OPCODE: {                                                         \
    const real64 b = *top--;                                             \
    const real64 a = *top;                                               \
    *top = missing(a, sys) || missing(b, sys) ? sys : checked(EXPR, sys); \
    break;                                                               \
  }
// Takes the right operand straight from a constant or a variable, so the stack depth does not
// change. A variable read this way is tested for system-missing but not against a user-missing
// spec.
#define KORA_WITH(OPCODE, OPERAND, EXPR)                                 \
  case OPCODE: {                                                         \
    const real64 b = OPERAND;                                            \
    const real64 a = *top;                                               \
    *top = missing(a, sys) || missing(b, sys) ? sys : checked(EXPR, sys); \
    break;                                                               \
  }
      // Comparisons follow the same rule as arithmetic: a missing operand gives sys, not false. A
      // power without a real result, such as -8 to the power 0.5, is NaN and becomes sys through
      // checked.
      KORA_BINARY(OP_ADD, a + b)
      KORA_BINARY(OP_SUB, a - b)
      KORA_BINARY(OP_MUL, a * b)
      KORA_BINARY(OP_DIV, b == 0 ? sys : a / b)
      KORA_BINARY(OP_POW, std::pow(a, b))
      KORA_WITH(OP_ADDC, consts[in.arg], a + b)
      KORA_WITH(OP_SUBC, consts[in.arg], a - b)
      KORA_WITH(OP_MULC, consts[in.arg], a * b)
      KORA_WITH(OP_DIVC, consts[in.arg], b == 0 ? sys : a / b)
      KORA_WITH(OP_POWC, consts[in.arg], std::pow(a, b))
      KORA_WITH(OP_ADDV, v[in.arg], a + b)
      KORA_WITH(OP_SUBV, v[in.arg], a - b)
      KORA_WITH(OP_MULV, v[in.arg], a * b)
      KORA_WITH(OP_DIVV, v[in.arg], b == 0 ? sys : a / b)
      KORA_BINARY(OP_EQ, a == b ? 1.0 : 0.0)
      KORA_BINARY(OP_NE, a != b ? 1.0 : 0.0)
      KORA_BINARY(OP_LT, a < b ? 1.0 : 0.0)
      KORA_BINARY(OP_LE, a <= b ? 1.0 : 0.0)
      KORA_BINARY(OP_GT, a > b ? 1.0 : 0.0)
      KORA_BINARY(OP_GE, a >= b ? 1.0 : 0.0)
      KORA_BINARY(OP_MOD, b == 0 ? sys : std::fmod(a, b))
#undef KORA_BINARY
#undef KORA_WITH

      // A false operand decides AND, a true one OR, even when the other is missing.
      case OP_AND: {
        const real64 b = *top--;
        const real64 a = *top;
        const bool am = missing(a, sys), bm = missing(b, sys);
        // Any nonzero value counts as true. So 0 AND missing gives 0, while 1 AND missing gives
        // sys.
        if ((!am && a == 0) || (!bm && b == 0)) *top = 0.0;
        else *top = am || bm ? sys : 1.0;
        break;
      }
      case OP_OR: {
        const real64 b = *top--;
        const real64 a = *top;
        const bool am = missing(a, sys), bm = missing(b, sys);
        // The mirror of AND: 1 OR missing gives 1, while 0 OR missing gives sys.
        if ((!am && a != 0) || (!bm && b != 0)) *top = 1.0;
        else *top = am || bm ? sys : 0.0;
        break;
      }

#define KORA_UNARY(OPCODE, EXPR)                                   \
  case OPCODE: {                                                   \
    const real64 a = *top;                                         \
    *top = missing(a, sys) ? sys : checked(EXPR, sys);              \
    break;                                                         \
  }
      // The domain tests for logarithm, root and arcsine yield sys before the library function is
      // called. OP_RND rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
      KORA_UNARY(OP_NEG, -a)
      KORA_UNARY(OP_NOT, a == 0 ? 1.0 : 0.0)
      KORA_UNARY(OP_ABS, std::fabs(a))
      KORA_UNARY(OP_EXP, std::exp(a))
      KORA_UNARY(OP_LN, a > 0 ? std::log(a) : sys)
      KORA_UNARY(OP_LG10, a > 0 ? std::log10(a) : sys)
      KORA_UNARY(OP_SQRT, a >= 0 ? std::sqrt(a) : sys)
      KORA_UNARY(OP_SIN, std::sin(a))
      KORA_UNARY(OP_COS, std::cos(a))
      KORA_UNARY(OP_ARTAN, std::atan(a))
      KORA_UNARY(OP_ARSIN, a >= -1 && a <= 1 ? std::asin(a) : sys)
      KORA_UNARY(OP_TRUNC, std::trunc(a))
      KORA_UNARY(OP_RND, std::round(a))
#undef KORA_UNARY

      case OP_STORE: v[in.arg] = *top--; break;
      case OP_JUMPF: {
        const real64 c = *top--;
        // A missing condition jumps just as a false one does. The target is set one too low
        // because the loop's ++pc follows.
        if (missing(c, sys) || c == 0) pc = in.arg - 1;
        break;
      }
      default: break;   // the spec word after a LOADU or MISSV is passed over by its load
    }
  }
}

}  // namespace host
