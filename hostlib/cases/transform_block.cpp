// The evaluator of compiled model programs over a block of cases at once: each instruction
// runs over every case of a stretch before the next one, so its dispatch is paid once a
// stretch rather than once a case. The values are those of the case-by-case evaluator: an
// operation without a value gives a quiet NaN inside the run and the system-missing value
// outside it. A program with a conditional, or one that reads a variable it assigns before
// assigning it (the value would come from the case before), is left to the case-by-case
// evaluator.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "host/koracom.h"
#include "hostlib/cases/transform.h"
#include "hostlib/memory/memory.h"

namespace host {
namespace {

constexpr real64 kNone = std::numeric_limits<real64>::quiet_NaN();
constexpr int32 kStretch = 256;   // cases an instruction runs over at once

inline real64 finite(real64 r) { return std::isfinite(r) ? r : kNone; }
inline real64 value(real64 x, real64 sys) { return x == sys ? kNone : x; }
inline real64 truth(bool t) { return t ? 1.0 : 0.0; }

inline bool user_missing(real64 x, const MissSpec& s) {
  for (int32 k = 0; k < s.nmiss && k < 3; ++k)
    if (x == s.miss[k]) return true;
  return s.hasrange && x >= s.lo && x <= s.hi;
}

// Whether the program can run by blocks; `given` are the 0-based slots whose values the
// caller supplies per case.
bool runnable(const Program& p, const std::vector<int32>& given) {
  std::vector<int32> stored;
  auto has = [](const std::vector<int32>& v, int32 x) { return std::find(v.begin(), v.end(), x) != v.end(); };
  for (size_t k = 0; k < p.code.size(); ++k) {
    const Instr& in = p.code[k];
    // A conditional, and anything this evaluator does not know (string relations read the
    // case's bytes), are left to the case-by-case one.
    if (in.op >= OP_JUMPF) return false;
    switch (in.op) {
      case OP_STORE:
        if (has(given, in.arg)) return false;   // the runs of a stretch share its data
        if (!has(stored, in.arg)) stored.push_back(in.arg);
        break;
      case OP_LOAD: case OP_LOADU: case OP_MISSV: case OP_SYSMISV:
      case OP_ADDV: case OP_SUBV: case OP_MULV: case OP_DIVV: {
        const bool assigned = std::find(p.writes.begin(), p.writes.end(), in.arg + 1) != p.writes.end();
        if (assigned && !has(stored, in.arg) && !has(given, in.arg)) return false;
        if (in.op == OP_LOADU || in.op == OP_MISSV) ++k;   // the spec word
        break;
      }
      default:
        break;
    }
  }
  return true;
}

struct Block {
  const Program& p;
  const real64* v;      // the case vector: every variable without a column
  real64 sys;
  int32 n = 0;          // cases of the current stretch
  std::vector<int32> slots;              // slots with a column
  std::vector<std::vector<real64>> cols;
  std::vector<real64> stack;
  // A run at one parameter changed: `pslot` takes `pval`. An instruction whose result does
  // not depend on it takes the result of the run at the parameters as they stand, kept in
  // `kept` (a stretch per instruction) when `keep` is set.
  int32 pslot = -1;
  real64 pval = 0;
  bool keep = false;
  std::vector<real64> kept;
  std::vector<char> depends, coldepends;   // per stack level, per column
  std::vector<int32> lazy;                 // per level: the kept result it stands for, or -1

  void materialise(int32 level) {
    if (level < 0 || lazy[level] < 0) return;
    std::copy_n(kept.data() + static_cast<size_t>(lazy[level]) * kStretch, n, at(level));
    lazy[level] = -1;
  }

  Block(const Program& program, const real64* values) : p(program), v(values), sys(CMNGLB.SYSMVL) {}

  real64 scalarOf(int32 slot) const { return value(slot == pslot ? pval : v[slot], sys); }
  bool dependent(int32 slot) const {
    if (slot == pslot) return true;
    const int32 c = column(slot);
    return c >= 0 && coldepends[c];
  }

  int32 column(int32 slot) const {
    for (size_t k = 0; k < slots.size(); ++k)
      if (slots[k] == slot) return static_cast<int32>(k);
    return -1;
  }
  int32 make(int32 slot) {
    const int32 c = column(slot);
    if (c >= 0) return c;
    slots.push_back(slot);
    cols.emplace_back(kStretch, kNone);
    return static_cast<int32>(slots.size()) - 1;
  }
  real64* at(int32 depth) { return stack.data() + static_cast<size_t>(depth) * kStretch; }

  // A variable's values into dst: its column, or its value in the case vector.
  void load(int32 slot, real64* dst) const {
    const int32 c = column(slot);
    if (c >= 0) std::copy_n(cols[c].data(), n, dst);
    else std::fill_n(dst, n, scalarOf(slot));
  }

  void run() {
    int32 top = -1;   // depth of the value on top
    const Instr* code = p.code.data();
    const size_t size = p.code.size();
    const bool replay = pslot >= 0;
    depends.assign(static_cast<size_t>(std::max(p.depth, 1) + 2), 0);
    lazy.assign(depends.size(), -1);
    coldepends.resize(cols.size(), 0);
    for (size_t k = 0; k < size; ++k) {
      const Instr& in = code[k];
      // Where the instruction leaves its result, and whether it depends on the change.
      int32 level = top;
      bool dep = false;
      switch (in.op) {
        case OP_CONST: level = top + 1; break;
        case OP_LOAD: case OP_LOADU: case OP_MISSV: case OP_SYSMISV:
          level = top + 1;
          dep = dependent(in.arg);
          break;
        case OP_STORE: level = -1; dep = depends[top]; break;
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_POW: case OP_EQ: case OP_NE:
        case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_AND: case OP_OR: case OP_MOD:
          level = top - 1;
          dep = depends[top] || depends[top - 1];
          break;
        case OP_ADDV: case OP_SUBV: case OP_MULV: case OP_DIVV:
          dep = depends[top] || dependent(in.arg);
          break;
        default: dep = depends[top]; break;
      }
      if (level >= 0) {
        const bool pair = (in.op == OP_LOADU || in.op == OP_MISSV);
        if (replay && !dep) {
          // The level holds the kept result; it is copied only when an instruction that
          // depends on the change writes over it.
          lazy[level] = static_cast<int32>(k);
          depends[level] = 0;
          top = level;
          if (pair) ++k;
          continue;
        }
        depends[level] = dep ? 1 : 0;
      } else {
        const int32 col = make(in.arg);
        coldepends.resize(cols.size(), 0);
        coldepends[col] = dep ? 1 : 0;
      }
      const size_t at_k = k;
      // The operand on top is only read by the two-operand instructions and STORE; every
      // other instruction with an operand writes its result over it.
      const bool reads = in.op == OP_STORE || (in.op >= OP_ADD && in.op <= OP_POW) ||
                         (in.op >= OP_EQ && in.op <= OP_OR) || in.op == OP_MOD;
      const real64* src = nullptr;
      if (top >= 0) {
        if (reads && lazy[top] >= 0) src = kept.data() + static_cast<size_t>(lazy[top]) * kStretch;
        else if (reads) src = at(top);
        else materialise(top);
        if (reads) lazy[top] = -1;
        if (reads && in.op != OP_STORE) materialise(top - 1);
      }
      if (level >= 0) lazy[level] = -1;
      real64* t = top >= 0 ? at(top) : nullptr;
      switch (in.op) {
        case OP_CONST:
          std::fill_n(at(++top), n, p.consts[in.arg]);
          break;
        case OP_LOAD:
          load(in.arg, at(++top));
          break;
        case OP_LOADU: {
          real64* d = at(++top);
          load(in.arg, d);
          const MissSpec& s = p.specs[code[++k].arg];
          for (int32 c = 0; c < n; ++c) d[c] = user_missing(d[c], s) ? kNone : d[c];
          break;
        }
        case OP_MISSV: {
          real64* d = at(++top);
          load(in.arg, d);
          const MissSpec& s = p.specs[code[++k].arg];
          for (int32 c = 0; c < n; ++c) d[c] = truth(std::isnan(d[c]) || user_missing(d[c], s));
          break;
        }
        case OP_SYSMISV: {
          real64* d = at(++top);
          load(in.arg, d);
          for (int32 c = 0; c < n; ++c) d[c] = truth(std::isnan(d[c]));
          break;
        }
        case OP_ISSYS:
          for (int32 c = 0; c < n; ++c) t[c] = truth(std::isnan(t[c]));
          break;
        case OP_STORE: {
          real64* d = cols[make(in.arg)].data();
          std::copy_n(src, n, d);
          --top;
          break;
        }
        case OP_NEG: for (int32 c = 0; c < n; ++c) t[c] = -t[c]; break;
        case OP_NOT: for (int32 c = 0; c < n; ++c) t[c] = std::isnan(t[c]) ? kNone : truth(t[c] == 0); break;
        case OP_ABS: for (int32 c = 0; c < n; ++c) t[c] = std::fabs(t[c]); break;
        case OP_EXP: for (int32 c = 0; c < n; ++c) t[c] = finite(std::exp(t[c])); break;
        case OP_LN: for (int32 c = 0; c < n; ++c) t[c] = finite(std::log(t[c])); break;
        case OP_LG10: for (int32 c = 0; c < n; ++c) t[c] = finite(std::log10(t[c])); break;
        case OP_SQRT: for (int32 c = 0; c < n; ++c) t[c] = finite(std::sqrt(t[c])); break;
        case OP_SIN: for (int32 c = 0; c < n; ++c) t[c] = finite(std::sin(t[c])); break;
        case OP_COS: for (int32 c = 0; c < n; ++c) t[c] = finite(std::cos(t[c])); break;
        case OP_ARTAN: for (int32 c = 0; c < n; ++c) t[c] = std::atan(t[c]); break;
        case OP_ARSIN: for (int32 c = 0; c < n; ++c) t[c] = finite(std::asin(t[c])); break;
        case OP_TRUNC: for (int32 c = 0; c < n; ++c) t[c] = std::trunc(t[c]); break;
        case OP_RND: for (int32 c = 0; c < n; ++c) t[c] = std::round(t[c]); break;
        default: {
          // Two operands: the one below the top and the top, a constant or a variable.
          const real64* b = nullptr;
          real64* a = nullptr;
          if (in.op >= OP_ADD && in.op <= OP_POW) {
            b = src;
            a = at(--top);
          } else if (in.op >= OP_ADDC && in.op <= OP_POWC) {
            scalar(in.op, t, p.consts[in.arg]);
            break;
          } else if (in.op >= OP_ADDV && in.op <= OP_DIVV) {
            const int32 col = column(in.arg);
            if (col < 0) {
              scalar(in.op, t, scalarOf(in.arg));
              break;
            }
            b = cols[col].data();
            a = t;
          } else {
            b = src;
            a = at(--top);
          }
          binary(in.op, a, b);
          break;
        }
      }
      if (keep && level >= 0) std::copy_n(at(level), n, kept.data() + at_k * kStretch);
    }
  }

  // The top with a value the same in every case: a constant or a variable without a column.
  void scalar(int32 op, real64* a, real64 b) const {
    switch (op) {
      case OP_ADDC: case OP_ADDV: for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] + b); break;
      case OP_SUBC: case OP_SUBV: for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] - b); break;
      case OP_MULC: case OP_MULV: for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] * b); break;
      case OP_DIVC: case OP_DIVV: for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] / b); break;
      case OP_POWC:
        for (int32 c = 0; c < n; ++c)
          a[c] = std::isnan(a[c]) || std::isnan(b) ? kNone : finite(std::pow(a[c], b));
        break;
      default: break;
    }
  }

  void binary(int32 op, real64* a, const real64* b) const {
    switch (op) {
      case OP_ADD: case OP_ADDC: case OP_ADDV:
        for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] + b[c]);
        break;
      case OP_SUB: case OP_SUBC: case OP_SUBV:
        for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] - b[c]);
        break;
      case OP_MUL: case OP_MULC: case OP_MULV:
        for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] * b[c]);
        break;
      case OP_DIV: case OP_DIVC: case OP_DIVV:
        for (int32 c = 0; c < n; ++c) a[c] = finite(a[c] / b[c]);
        break;
      case OP_POW: case OP_POWC:
        // 1**x and x**0 have no value when an operand has none.
        for (int32 c = 0; c < n; ++c)
          a[c] = std::isnan(a[c]) || std::isnan(b[c]) ? kNone : finite(std::pow(a[c], b[c]));
        break;
      case OP_MOD:
        for (int32 c = 0; c < n; ++c) a[c] = finite(std::fmod(a[c], b[c]));
        break;
      case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE:
        for (int32 c = 0; c < n; ++c) {
          const real64 x = a[c], y = b[c];
          if (std::isnan(x) || std::isnan(y)) {
            a[c] = kNone;
            continue;
          }
          const bool r = op == OP_EQ ? x == y : op == OP_NE ? x != y : op == OP_LT ? x < y
                       : op == OP_LE ? x <= y : op == OP_GT ? x > y : x >= y;
          a[c] = truth(r);
        }
        break;
      case OP_AND:
        for (int32 c = 0; c < n; ++c) {
          const real64 x = a[c], y = b[c];
          a[c] = x == 0 || y == 0 ? 0.0 : std::isnan(x) || std::isnan(y) ? kNone : 1.0;
        }
        break;
      case OP_OR:
        for (int32 c = 0; c < n; ++c) {
          const real64 x = a[c], y = b[c];
          a[c] = (!std::isnan(x) && x != 0) || (!std::isnan(y) && y != 0) ? 1.0
                 : std::isnan(x) || std::isnan(y)                        ? kNone
                                                                          : 0.0;
        }
        break;
      default:
        break;
    }
  }
};

}  // namespace


bool run_program_block(const Program& p, const real64* values, int32 count, int32 nvars,
                       const int32* vars, const int32* offsets, const real64* data,
                       int32 stride, int32 result, real64* out, int32 nvary, int32 first,
                       const real64* varied) {
  std::vector<int32> given;
  for (int32 j = 0; j < nvars; ++j) given.push_back(vars[j] - 1);
  if (result <= 0 || !runnable(p, given)) return false;
  Block b(p, values);
  for (int32 j = 0; j < nvars; ++j) b.make(vars[j] - 1);
  // A level to spare beyond the program's own depth.
  b.stack.assign(static_cast<size_t>(std::max(p.depth, 1) + 2) * kStretch, 0.0);
  if (nvary > 0) b.kept.assign(p.code.size() * kStretch, 0.0);
  const real64 sys = CMNGLB.SYSMVL;
  for (int32 from = 0; from < count; from += kStretch) {
    b.n = std::min(kStretch, count - from);
    for (int32 j = 0; j < nvars; ++j) {
      real64* col = b.cols[b.column(vars[j] - 1)].data();
      const real64* src = data + static_cast<int64_t>(from) * stride + offsets[j];
      for (int32 c = 0; c < b.n; ++c) col[c] = value(src[static_cast<int64_t>(c) * stride], sys);
    }
    for (int32 run = 0; run <= nvary; ++run) {
      // Columns the program assigns start without a value, as the caller leaves its outputs.
      for (size_t k = 0; k < b.slots.size(); ++k)
        if (std::find(given.begin(), given.end(), b.slots[k]) == given.end())
          std::fill_n(b.cols[k].data(), b.n, kNone);
      b.keep = run == 0 && nvary > 0;
      b.pslot = run == 0 ? -1 : first - 1 + (run - 1);
      b.pval = run == 0 ? 0.0 : varied[run - 1];
      b.run();
      const int32 c = b.column(result - 1);
      real64* dst = out + static_cast<int64_t>(run) * count + from;
      if (c < 0) {
        std::fill_n(dst, b.n, run == 0 ? values[result - 1] : b.pslot == result - 1 ? b.pval : values[result - 1]);
      } else {
        const real64* col = b.cols[c].data();
        for (int32 i = 0; i < b.n; ++i) dst[i] = std::isnan(col[i]) ? sys : col[i];
      }
    }
  }
  return true;
}

}  // namespace host
