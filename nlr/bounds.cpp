// The BOUNDS constraint reader: a table-driven automaton over token classes, read once to
// count the linear and nonlinear constraints and again to fill the optimiser's arrays.
#include <algorithm>
#include <cmath>
#include <vector>
#include "nlr/bounds.h"

namespace {

// Actions by state (rows 1-13) and token class (columns 1-9).
constexpr int8_t kActions[13][9] = {
    {14, 13, 15, 15, 1, 2, 2, 6, 15},   {15, 15, 15, 15, 15, 2, 15, 6, 15},
    {15, 15, 3, 7, 9, 15, 9, 15, 15},   {16, 16, 16, 16, 4, 5, 5, 6, 16},
    {16, 16, 16, 16, 16, 5, 5, 6, 16},  {9, 9, 9, 7, 9, 16, 9, 16, 16},
    {16, 16, 16, 16, 8, 5, 5, 6, 16},   {16, 16, 16, 16, 16, 5, 5, 16, 16},
    {14, 14, 10, 16, 4, 16, 5, 16, 16}, {17, 17, 17, 17, 11, 12, 12, 17, 17},
    {17, 17, 17, 17, 17, 12, 17, 17, 17}, {14, 14, 17, 17, 17, 17, 17, 17, 17},
    {14, 14, 13, 13, 13, 13, 13, 13, 13},
};

// Gives the column of kActions for the current token. The tests run in order, and a token that
// fits none of them gets 9, which the table rejects in each state but 13, where the rest of a bad
// constraint is skipped.
int32 token_class() {
  const int32 cls = CMNSYM.TOKCLS, code = CMNSYM.TOKCOD;
  if (cls == TK_END || (cls == TK_SYMBOL && code == TC_SLASH)) return 1;
  if (cls == TK_SYMBOL && code == TC_SEMI) return 2;
  if (cls == TK_SYMBOL && code >= TC_LT && code <= TC_GE) return 3;
  if (cls == TK_SYMBOL && code == TC_STAR) return 4;
  if (cls == TK_SYMBOL && (code == TC_PLUS || code == TC_MINUS)) return 5;
  // A number written with its sign is a class of its own because it can start a term without a
  // separate plus or minus: "A -3" is two terms, while "A 3" is refused in state 9.
  if (cls == TK_NUMBER) return CMASYM.TOKTXT[0] == '-' || CMASYM.TOKTXT[0] == '+' ? 7 : 6;
  if (cls == TK_WORD && code == 0) return 8;
  return 9;
}

enum Relation { AtMost, AtLeast, Equal };
Relation relation() {
  switch (CMNSYM.TOKCOD) {
    case TC_LT: case TC_LE: return AtMost;
    case TC_GT: case TC_GE: return AtLeast;
    default: return Equal;
  }
}

// Result of one constraint. kind is 1 for a bound on a single parameter, 2 for a linear
// combination of parameters and 3 for one name that is not a parameter; it stays 0 after an error.
// A side that was not written holds SYSMVL.
struct Constraint {
  bool ok = true, empty = true;
  int32 kind = 0, nterms = 0;
  real64 lower, upper;
};

// Reads one constraint; params and coefs receive up to room terms.
Constraint CONSTR(void* W, int32& pos, int32 room, int32* params, real64* coefs) {
  const real64 unset = CMNGLB.SYSMVL;
  Constraint c;
  c.lower = c.upper = unset;
  int32 state = 1;
  real64 sign = 1, number = 1, constant = 0;
  bool seen = false, simple = true, linear = true;
  int32 name = 0, count = 1;
  bool named = false;
  Relation closing = Equal;
  // For "2*A + B <= 10" the states run 1, 3, 7, 6, 9, 5, 6, 9, 10, 12: each term is closed by the
  // token after it, and the closing number sets upper to 10.
  for (;;) {
    const int32 cls = token_class();
    if (cls != 1 && cls != 2) c.empty = false;
    const int32 action = kActions[state - 1][cls - 1];
    int32 error = 0;
    bool read = true;
    bool done = false;
    switch (action) {
      case 1: if (CMNSYM.TOKCOD == TC_MINUS) sign = -1; state = 2; break;
      case 2: number = CMNSYM.TOKVAL; seen = true; state = 3; break;
      case 3: {
        const real64 v = sign * number;
        const Relation r = relation();
        // The number stands left of the expression here, so the sides are swapped against action
        // 12: "1 <= A" sets lower to 1.
        if (r == AtMost || r == Equal) c.lower = v;
        if (r == AtLeast || r == Equal) c.upper = v;
        sign = number = 1;
        seen = false;
        state = 4;
        break;
      }
      case 4: if (CMNSYM.TOKCOD == TC_MINUS) sign = -1; state = 5; break;
      // A term holds at most one number and one name, in either order, so "2*3*A" is an error here
      // and "A*B" in action 6.
      case 5:
        if (seen) error = 16665;
        else { number = CMNSYM.TOKVAL; seen = true; }
        state = 6;
        break;
      case 6:
        if (named) {
          error = 16666;
        } else {
          named = true;
          DICSCH(name, CText(CMASYM.TOKTXT, 8), W);
          if (name <= 0) { error = 16660; name = -1; }
        }
        state = 6;
        break;
      case 7: state = 7; break;
      // A sign after the star multiplies the sign already read instead of replacing it.
      case 8: if (CMNSYM.TOKCOD == TC_MINUS) sign = -sign; state = 8; break;
      case 9: {
        // Closes a term. One without a name goes into constant; one with a name is counted even
        // beyond room, where it is not stored, so the caller can compare nterms with its array
        // size.
        if (!named) {
          constant += sign * number;
        } else {
          const bool parameter = name > 0 && CMNMDL.PARLST != 0 && name >= CMNMDL.PARFST &&
                                 name <= CMNMDL.PARLST;
          linear = linear && parameter;
          // A second named term makes this false whatever its coefficient, since count is then 2.
          // Constant terms leave it alone.
          simple = count == 1 && sign * number == 1.0;
          if (count <= room) {
            params[count - 1] = name;
            coefs[count - 1] = sign * number;
          }
          ++count;
        }
        sign = number = 1;
        named = seen = false;
        name = 0;
        state = 9;
        // The token that ended the term is kept, because state 9 must still act on it as a sign, a
        // relation or a separator.
        read = false;
        break;
      }
      case 10: {
        const Relation r = relation();
        closing = r;
        // The closing relation may only fill a side the leading one left open: "1 <= A <= 5"
        // passes, "1 <= A >= 2" does not, and an equality conflicts with either side.
        if (((r == AtMost || r == Equal) && c.upper != unset) ||
            ((r == AtLeast || r == Equal) && c.lower != unset))
          error = 16659;
        state = 10;
        break;
      }
      case 11: if (CMNSYM.TOKCOD == TC_MINUS) sign = -1; state = 11; break;
      case 12: {
        const real64 v = CMNSYM.TOKVAL * sign;
        if (closing == AtMost || closing == Equal) c.upper = v;
        if (closing == AtLeast || closing == Equal) c.lower = v;
        state = 12;
        break;
      }
      case 13: break;
      case 14: done = true; read = false; break;
      // The offending token is looked at again in state 13, so a separator that came too early
      // still ends the constraint instead of being skipped.
      case 15: error = 16661; state = 13; read = false; break;
      case 16: error = 16662; state = 13; read = false; break;
      case 17: error = 16663; state = 13; read = false; break;
    }
    if (error) {
      ERROR(error, 3, 3);
      c.ok = false;
    }
    if (done) break;
    if (read) SSNXT1(W, pos);
  }
  if (!c.ok || c.empty) return c;
  c.nterms = count - 1;
  int32 error = 0;
  if (c.nterms < 1) error = 16664;
  else if (c.lower == unset && c.upper == unset) error = 16670;
  else if (c.lower != unset && c.upper != unset && c.lower > c.upper) error = 16676;
  if (!error) {
    // Constants move to the bounds' side: "1 <= A + 3 <= 10" becomes -2 to 7 for A.
    if (c.lower != unset) c.lower -= constant;
    if (c.upper != unset) c.upper -= constant;
    if (simple && linear) c.kind = 1;
    else if (simple) c.kind = 3;
    else if (linear) c.kind = 2;
    else error = 16671;
  }
  if (error) {
    ERROR(error, 2, 3);
    c.ok = false;
  }
  return c;
}

// CONSTR stops on the separator without reading past it. Only a semicolon is passed here; the end
// or a slash must stay current to stop the callers' loops.
void pass_separator(void* W, int32& pos) {
  if (token_class() == 2) SSNXT1(W, pos);
}

}  // namespace

// Counting pass, starting at the current token. Bounds on single parameters are not counted, as
// they use the n places the parameters have anyway. Room for one term is enough because the terms
// are discarded.
void BNDCNT(void* W, int32& pos, int32& nclin, int32& ncnln) {
  nclin = ncnln = 0;
  int32 param = 0;
  real64 coef = 0;
  while (CMNSYM.TOKCLS != TK_END && !(CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_SLASH)) {
    const Constraint c = CONSTR(W, pos, 1, &param, &coef);
    if (c.ok && c.nterms != 0) {
      if (c.kind == 2) ++nclin;
      if (c.kind == 3) ++ncnln;
    }
    pass_separator(W, pos);
  }
  if (CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_SLASH) SSNXT1(W, pos);
}

void BNDFIL(void* W, int32& pos, const int32& n, const int32& nclin, const int32& ncnln,
            const int32& tokidx) {
  NlrCtl& ctl = NLRCTL;
  // Both bound arrays hold the n parameters first, then the linear rows, then the nonlinear
  // constraints. With n = 3, nclin = 2 and ncnln = 1, the second linear row is at 5 and the
  // nonlinear one at 6, counted from 1.
  const int32 total = n + nclin + ncnln;
  int32 got_a = 0, got_u = 0, got_l = 0, got_c = 0;
  ctl.ALOC = ctl.BULOC = ctl.BLLOC = ctl.CNLLOC = 0;
  if (nclin > 0) GETMEM(ctl.ALOC, 8, nclin * n, 8, got_a, W);
  GETMEM(ctl.BULOC, 8, total, 8, got_u, W);
  GETMEM(ctl.BLLOC, 8, total, 8, got_l, W);
  if (ncnln > 0) GETMEM(ctl.CNLLOC, 8, ncnln, 4, got_c, W);
  // For a table that is not needed both the request and the count obtained are 0, so it does not
  // count as a shortage. Otherwise whatever was obtained is given back and the locations are
  // zeroed.
  if (got_a < nclin * n || got_u < total || got_l < total || got_c < ncnln) {
    ERROR(16683, 3, 3);
    if (ctl.CNLLOC) FREMEM(ctl.CNLLOC, 8, 4, got_c, W);
    if (ctl.BLLOC) FREMEM(ctl.BLLOC, 8, 8, got_l, W);
    if (ctl.BULOC) FREMEM(ctl.BULOC, 8, 8, got_u, W);
    if (ctl.ALOC) FREMEM(ctl.ALOC, 8, 8, got_a, W);
    ctl.ALOC = ctl.BULOC = ctl.BLLOC = ctl.CNLLOC = 0;
    return;
  }
  real64* upper = nlr::r8(W, ctl.BULOC);
  real64* lower = nlr::r8(W, ctl.BLLOC);
  const real64 unset = CMNGLB.SYSMVL;
  std::fill_n(upper, total, unset);
  std::fill_n(lower, total, unset);
  if (tokidx != 0) {
    real64* A = nclin > 0 ? nlr::r8(W, ctl.ALOC) : nullptr;
    if (A) std::fill_n(A, nclin * n, 0.0);
    int32* list = ncnln > 0 ? nlr::i4of8(W, ctl.CNLLOC) : nullptr;
    const int32 rows = std::max(nclin, 1);
    std::vector<int32> params(static_cast<size_t>(n));
    std::vector<real64> coefs(static_cast<size_t>(n));
    // The second pass moves the reader back to the constraints, so the current token's index is
    // kept for SSDIRS to return to.
    const int32 saved = CMNSYM.TOKIDX;
    SSETPT(W, pos, tokidx - 1);
    SSNXT1(W, pos);
    int32 nlin = 0, nnon = 0;
    while (CMNSYM.TOKCLS != TK_END && !(CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_SLASH)) {
      const Constraint c = CONSTR(W, pos, n, params.data(), coefs.data());
      pass_separator(W, pos);
      if (!c.ok || c.nterms == 0) continue;
      int32 position = 0;
      if (c.kind == 1) {
        position = params[0] - CMNMDL.PARFST + 1;
      } else if (c.kind == 2) {
        ++nlin;
        // Too many terms would mean params and coefs hold only the first n, and an extra row would
        // fall outside A.
        if (c.nterms > n || nlin > nclin) {
          ERROR(16675, 3, 3);
          continue;
        }
        // A is stored by columns, one per parameter. With two rows, the third parameter in the
        // second row is element 2 * 2 + 1 = 5. Adding lets a repeated name accumulate: "A + A"
        // gives 2.
        for (int32 t = 0; t < c.nterms; ++t)
          A[(params[t] - CMNMDL.PARFST) * rows + (nlin - 1)] += coefs[t];
        position = n + nlin;
      } else {
        ++nnon;
        if (nnon > ncnln) continue;
        list[nnon - 1] = params[0];
        position = n + nclin + nnon;
      }
      // Only the sides written are stored, so "A >= 1; A <= 5" combines into one range, and a
      // later bound on the same side replaces the earlier one.
      if (c.upper != unset) upper[position - 1] = c.upper;
      if (c.lower != unset) lower[position - 1] = c.lower;
    }
    SSDIRS(W, pos, saved);
    // Bounds written in separate constraints can still contradict each other
    // ("A >= 10; A <= 5"); the optimiser would refuse them and leave the start values.
    for (int32 k = 0; k < total; ++k)
      if (lower[k] != unset && upper[k] != unset && lower[k] > upper[k]) {
        ERROR(16676, 2, 3);
        break;
      }
  }
  ctl.BNDINF = 0.9 * CMNMCH.BIGNUM;
  for (int32 k = 0; k < total; ++k) {
    if (lower[k] == unset) lower[k] = -ctl.BNDINF;
    if (upper[k] == unset) upper[k] = ctl.BNDINF;
  }
  // Lowered only after the open sides were filled, so that those values lie strictly beyond the
  // limit: 0.9 against about 0.891 of BIGNUM.
  ctl.BNDINF *= static_cast<real64>(0.99f);
}
