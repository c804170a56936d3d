// The evaluator of compiled transformation programs: one switch per instruction.
// An operation without a value (log of 0, division by 0, overflow, a missing operand) gives
// the system-missing value; no trap and no NaN ever reaches the case. Inside a run a value
// without a value is a quiet NaN, which the arithmetic carries by itself; every result that
// is not finite becomes one, and a store turns it into the system-missing value.
#include <cmath>
#include <limits>
#include "host/koracom.h"
#include "hostlib/transform.h"

namespace host {
namespace {

constexpr real64 kNone = std::numeric_limits<real64>::quiet_NaN();

inline bool user_missing(real64 x, const MissSpec& s) {
  for (int32 k = 0; k < s.nmiss && k < 3; ++k)
    if (x == s.miss[k]) return true;
  return s.hasrange && x >= s.lo && x <= s.hi;
}

// An infinite result is an overflow: it has no value either.
inline real64 finite(real64 r) { return std::isfinite(r) ? r : kNone; }

inline real64 value(real64 x, real64 sys) { return x == sys ? kNone : x; }

inline real64 truth(bool t) { return t ? 1.0 : 0.0; }

}  // namespace

void run_program(const Program& p, real64* v) {
  const real64 sys = CMNGLB.SYSMVL;
  real64 stack[kStackLimit + 2];
  real64* top = stack - 1;   // the value on top of the stack
  const Instr* code = p.code.data();
  const int32 n = static_cast<int32>(p.code.size());
  const real64* consts = p.consts.data();
  for (int32 pc = 0; pc < n; ++pc) {
    const Instr in = code[pc];
    switch (in.op) {
      case OP_CONST: *++top = consts[in.arg]; break;
      case OP_LOAD: *++top = value(v[in.arg], sys); break;
      case OP_LOADU: {
        const real64 x = value(v[in.arg], sys);
        const MissSpec& s = p.specs[code[++pc].arg];
        *++top = user_missing(x, s) ? kNone : x;
        break;
      }
      case OP_MISSV: {
        const real64 x = value(v[in.arg], sys);
        const MissSpec& s = p.specs[code[++pc].arg];
        *++top = truth(std::isnan(x) || user_missing(x, s));
        break;
      }
      case OP_SYSMISV: *++top = truth(std::isnan(value(v[in.arg], sys))); break;
      case OP_ISSYS: *top = truth(std::isnan(*top)); break;

#define KORA_BINARY(OPCODE, EXPR) \
  case OPCODE: {                  \
    const real64 b = *top--;      \
    const real64 a = *top;        \
    *top = EXPR;                  \
    break;                        \
  }
#define KORA_WITH(OPCODE, OPERAND, EXPR) \
  case OPCODE: {                         \
    const real64 b = OPERAND;            \
    const real64 a = *top;               \
    *top = EXPR;                         \
    break;                               \
  }
      KORA_BINARY(OP_ADD, finite(a + b))
      KORA_BINARY(OP_SUB, finite(a - b))
      KORA_BINARY(OP_MUL, finite(a * b))
      KORA_BINARY(OP_DIV, finite(a / b))
      // pow gives 1 for 1**x and x**0 even when x has no value: the operands are tested.
      KORA_BINARY(OP_POW, std::isnan(a) || std::isnan(b) ? kNone : finite(std::pow(a, b)))
      KORA_WITH(OP_ADDC, consts[in.arg], finite(a + b))
      KORA_WITH(OP_SUBC, consts[in.arg], finite(a - b))
      KORA_WITH(OP_MULC, consts[in.arg], finite(a * b))
      KORA_WITH(OP_DIVC, consts[in.arg], finite(a / b))
      KORA_WITH(OP_POWC, consts[in.arg], std::isnan(a) ? kNone : finite(std::pow(a, b)))
      KORA_WITH(OP_ADDV, value(v[in.arg], sys), finite(a + b))
      KORA_WITH(OP_SUBV, value(v[in.arg], sys), finite(a - b))
      KORA_WITH(OP_MULV, value(v[in.arg], sys), finite(a * b))
      KORA_WITH(OP_DIVV, value(v[in.arg], sys), finite(a / b))
      KORA_BINARY(OP_EQ, std::isnan(a) || std::isnan(b) ? kNone : truth(a == b))
      KORA_BINARY(OP_NE, std::isnan(a) || std::isnan(b) ? kNone : truth(a != b))
      KORA_BINARY(OP_LT, std::isnan(a) || std::isnan(b) ? kNone : truth(a < b))
      KORA_BINARY(OP_LE, std::isnan(a) || std::isnan(b) ? kNone : truth(a <= b))
      KORA_BINARY(OP_GT, std::isnan(a) || std::isnan(b) ? kNone : truth(a > b))
      KORA_BINARY(OP_GE, std::isnan(a) || std::isnan(b) ? kNone : truth(a >= b))
      KORA_BINARY(OP_MOD, finite(std::fmod(a, b)))
#undef KORA_BINARY
#undef KORA_WITH

      // A false operand decides AND, a true one OR, even when the other has no value.
      case OP_AND: {
        const real64 b = *top--;
        const real64 a = *top;
        if (a == 0 || b == 0) *top = 0.0;
        else *top = std::isnan(a) || std::isnan(b) ? kNone : 1.0;
        break;
      }
      case OP_OR: {
        const real64 b = *top--;
        const real64 a = *top;
        if ((!std::isnan(a) && a != 0) || (!std::isnan(b) && b != 0)) *top = 1.0;
        else *top = std::isnan(a) || std::isnan(b) ? kNone : 0.0;
        break;
      }

      case OP_NEG: *top = -*top; break;
      case OP_NOT: *top = std::isnan(*top) ? kNone : truth(*top == 0); break;
      case OP_ABS: *top = std::fabs(*top); break;
      case OP_EXP: *top = finite(std::exp(*top)); break;
      case OP_LN: *top = finite(std::log(*top)); break;          // log 0 is -inf, log -1 NaN
      case OP_LG10: *top = finite(std::log10(*top)); break;
      case OP_SQRT: *top = finite(std::sqrt(*top)); break;
      case OP_SIN: *top = finite(std::sin(*top)); break;
      case OP_COS: *top = finite(std::cos(*top)); break;
      case OP_ARTAN: *top = std::atan(*top); break;
      case OP_ARSIN: *top = finite(std::asin(*top)); break;
      case OP_TRUNC: *top = std::trunc(*top); break;
      case OP_RND: *top = std::round(*top); break;

      case OP_STORE: {
        const real64 x = *top--;
        v[in.arg] = std::isnan(x) ? sys : x;
        break;
      }
      case OP_JUMPF: {
        const real64 c = *top--;
        if (std::isnan(c) || c == 0) pc = in.arg - 1;
        break;
      }
      default: break;   // the spec word after a LOADU or MISSV is passed over by its load
    }
  }
}

}  // namespace host
