// The evaluator of compiled transformation programs: threaded dispatch over the list.
// An operation without a value (log of 0, division by 0, overflow, a missing operand) gives
// the system-missing value; no trap and no NaN ever reaches the case. Inside a run a value
// without a value is a quiet NaN, which the arithmetic carries by itself; every result that
// is not finite becomes one, and a store turns it into the system-missing value.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include "host/koracom.h"
#include "hostlib/cases/transform.h"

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

// The bytes of one side of a string relation in this case.
inline std::string_view bytes(const StringOperand& s, const real64* v) {
  if (s.slot < 0) return s.text;
  return {reinterpret_cast<const char*>(v + s.slot), static_cast<size_t>(s.width)};
}

// Byte order, the shorter operand padded with blanks: trailing blanks do not count.
bool string_relation(const StringRelation& r, const real64* v) {
  const std::string_view a = bytes(r.left, v), b = bytes(r.right, v);
  int c = 0;
  for (size_t k = 0, n = std::max(a.size(), b.size()); k < n && c == 0; ++k) {
    const auto x = static_cast<unsigned char>(k < a.size() ? a[k] : ' ');
    const auto y = static_cast<unsigned char>(k < b.size() ? b[k] : ' ');
    c = x < y ? -1 : x > y ? 1 : 0;
  }
  switch (r.op) {
    case OP_EQ: return c == 0;
    case OP_NE: return c != 0;
    case OP_LT: return c < 0;
    case OP_LE: return c <= 0;
    case OP_GT: return c > 0;
    default: return c >= 0;
  }
}

}  // namespace

// Threaded dispatch: each instruction jumps straight to the next one's handler.
void run_program(const Program& p, real64* v) {
  const real64 sys = CMNGLB.SYSMVL;
  real64 stack[kStackLimit + 2];
  real64* top = stack;   // the value on top of the stack; stack[0] is never a value
  const Instr* pc = p.code.data();
  const Instr* const end = pc + p.code.size();
  const real64* consts = p.consts.data();
  // In the order of enum Op; the spec word after a LOADU or MISSV is never dispatched.
  static void* const kHandlers[] = {
      &&op_const, &&op_load, &&op_loadu, &&op_add, &&op_sub, &&op_mul, &&op_div, &&op_pow,
      &&op_addc, &&op_subc, &&op_mulc, &&op_divc, &&op_powc, &&op_addv, &&op_subv, &&op_mulv,
      &&op_divv, &&op_neg, &&op_eq, &&op_ne, &&op_lt, &&op_le, &&op_gt, &&op_ge, &&op_and,
      &&op_or, &&op_not, &&op_abs, &&op_exp, &&op_ln, &&op_lg10, &&op_sqrt, &&op_sin, &&op_cos,
      &&op_artan, &&op_arsin, &&op_trunc, &&op_rnd, &&op_mod, &&op_missv, &&op_sysmisv,
      &&op_issys, &&op_store, &&op_jumpf, &&op_srel};
  static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == OP_SREL + 1, "one handler per op");
#define NEXT()                        \
  do {                                \
    if (++pc == end) return;          \
    goto* kHandlers[pc->op];          \
  } while (0)
  if (pc == end) return;
  goto* kHandlers[pc->op];

op_const: *++top = consts[pc->arg]; NEXT();
op_load: *++top = value(v[pc->arg], sys); NEXT();
op_loadu: {
  const real64 x = value(v[pc->arg], sys);
  ++pc;
  *++top = user_missing(x, p.specs[pc->arg]) ? kNone : x;
  NEXT();
}
op_missv: {
  const real64 x = value(v[pc->arg], sys);
  ++pc;
  *++top = truth(std::isnan(x) || user_missing(x, p.specs[pc->arg]));
  NEXT();
}
op_sysmisv: *++top = truth(std::isnan(value(v[pc->arg], sys))); NEXT();
op_issys: *top = truth(std::isnan(*top)); NEXT();

#define KORA_BINARY(LABEL, EXPR) \
  LABEL: {                       \
    const real64 b = *top--;     \
    const real64 a = *top;       \
    *top = EXPR;                 \
    NEXT();                      \
  }
#define KORA_WITH(LABEL, OPERAND, EXPR) \
  LABEL: {                              \
    const real64 b = OPERAND;           \
    const real64 a = *top;              \
    *top = EXPR;                        \
    NEXT();                             \
  }
  KORA_BINARY(op_add, finite(a + b))
  KORA_BINARY(op_sub, finite(a - b))
  KORA_BINARY(op_mul, finite(a * b))
  KORA_BINARY(op_div, finite(a / b))
  // pow gives 1 for 1**x and x**0 even when x has no value: the operands are tested.
  KORA_BINARY(op_pow, std::isnan(a) || std::isnan(b) ? kNone : finite(std::pow(a, b)))
  KORA_WITH(op_addc, consts[pc->arg], finite(a + b))
  KORA_WITH(op_subc, consts[pc->arg], finite(a - b))
  KORA_WITH(op_mulc, consts[pc->arg], finite(a * b))
  KORA_WITH(op_divc, consts[pc->arg], finite(a / b))
  KORA_WITH(op_powc, consts[pc->arg], std::isnan(a) ? kNone : finite(std::pow(a, b)))
  KORA_WITH(op_addv, value(v[pc->arg], sys), finite(a + b))
  KORA_WITH(op_subv, value(v[pc->arg], sys), finite(a - b))
  KORA_WITH(op_mulv, value(v[pc->arg], sys), finite(a * b))
  KORA_WITH(op_divv, value(v[pc->arg], sys), finite(a / b))
  KORA_BINARY(op_eq, std::isnan(a) || std::isnan(b) ? kNone : truth(a == b))
  KORA_BINARY(op_ne, std::isnan(a) || std::isnan(b) ? kNone : truth(a != b))
  KORA_BINARY(op_lt, std::isnan(a) || std::isnan(b) ? kNone : truth(a < b))
  KORA_BINARY(op_le, std::isnan(a) || std::isnan(b) ? kNone : truth(a <= b))
  KORA_BINARY(op_gt, std::isnan(a) || std::isnan(b) ? kNone : truth(a > b))
  KORA_BINARY(op_ge, std::isnan(a) || std::isnan(b) ? kNone : truth(a >= b))
  KORA_BINARY(op_mod, finite(std::fmod(a, b)))
  // A false operand decides AND, a true one OR, even when the other has no value.
  KORA_BINARY(op_and, a == 0 || b == 0 ? 0.0 : std::isnan(a) || std::isnan(b) ? kNone : 1.0)
  KORA_BINARY(op_or, (!std::isnan(a) && a != 0) || (!std::isnan(b) && b != 0)
                         ? 1.0
                         : std::isnan(a) || std::isnan(b) ? kNone : 0.0)
#undef KORA_BINARY
#undef KORA_WITH

op_neg: *top = -*top; NEXT();
op_not: *top = std::isnan(*top) ? kNone : truth(*top == 0); NEXT();
op_abs: *top = std::fabs(*top); NEXT();
op_exp: *top = finite(std::exp(*top)); NEXT();
op_ln: *top = finite(std::log(*top)); NEXT();   // log 0 is -inf, log -1 NaN
op_lg10: *top = finite(std::log10(*top)); NEXT();
op_sqrt: *top = finite(std::sqrt(*top)); NEXT();
op_sin: *top = finite(std::sin(*top)); NEXT();
op_cos: *top = finite(std::cos(*top)); NEXT();
op_artan: *top = std::atan(*top); NEXT();
op_arsin: *top = finite(std::asin(*top)); NEXT();
op_trunc: *top = std::trunc(*top); NEXT();
op_rnd: *top = std::round(*top); NEXT();
op_store: {
  const real64 x = *top--;
  v[pc->arg] = std::isnan(x) ? sys : x;
  NEXT();
}
op_jumpf: {
  const real64 c = *top--;
  if (std::isnan(c) || c == 0) {
    pc = p.code.data() + pc->arg;
    if (pc == end) return;
    goto* kHandlers[pc->op];
  }
  NEXT();
}
op_srel: *++top = truth(string_relation(p.strings[pc->arg], v)); NEXT();
#undef NEXT
}

}  // namespace host
