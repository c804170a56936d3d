// Expression semantics: names, constants, operators, ranges, lists, constructors, subscripts
// and calls become enode trees on the semantic stack; COMPUTE, CALL and RELEASE are compiled
// here. After an error a placeholder stands where the failing operand or call would have.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

namespace mtc {
namespace {

int32 top() { return MXCMN.SETOP; }
// The index test comes first because callers pass t, t - 1 or t - 2, which can be zero or less on
// a short stack.
bool is_expr(int32 i, void* W) { return i >= 1 && SETYP(W, i) == SE_EXPR; }
bool is_list(int32 i, void* W) { return i >= 1 && SETYP(W, i) == SE_LIST; }

// A node of 0 or less means the operand could not be built. A placeholder is pushed instead, so
// the stack keeps the depth that the next action counts on.
void push_expr(int32 node, void* W) {
  if (node <= 0) {
    PSHSEM(SE_PLACE, W);
    return;
  }
  const int32 t = PSHSEM(SE_EXPR, W);
  if (t > 0) SEV1(W, t) = node;
}

// Pops n entries and pushes one for the result; a node of 0 leaves a placeholder. The caller keeps
// n within the stack depth, hence the std::min(t, ...) at the calls that follow a failed check.
void replace_top(int32 n, int32 node, void* W) {
  for (int32 i = 0; i < n; ++i) POPSEM(W);
  push_expr(node, W);
}

int32 operand_node(int32 kind, void* W) {
  const int32 n = PSHNOD(EN_OPERAND, W);
  if (n > 0) ENCOD(W, n) = kind;
  return n;
}

// The symbol of a name operand node, 0 when the node is no name.
int32 name_symbol(int32 node, void* W) {
  if (node < 1 || node > MXCMN.ENCNT) return 0;
  if (ENTYP(W, node) != EN_OPERAND || ENCOD(W, node) != OK_NAME) return 0;
  return ENAR1(W, node);
}

// Elements are chained through ENCOD. The test against ENCNT ends the walk even if the chain loops
// back on itself. An empty list (first is 0) counts 0.
int32 list_count(int32 first, void* W) {
  int32 n = 0;
  for (int32 e = first; e > 0 && n <= MXCMN.ENCNT; e = ENCOD(W, e)) ++n;
  return n;
}

// In a list node ENAR2 holds the element's expression, ENCOD the next element, and ENAR1 is used
// by SMA023 to reach the next inner list.
int32 list_node(int32 element, void* W) {
  const int32 n = PSHNOD(EN_LIST, W);
  if (n > 0) ENAR2(W, n) = element;
  return n;
}

// Converts the current number token; false when the text is no finite number.
bool convert(real64& value) {
  const int32 n = std::clamp(CMNSYM.TOKLEN, 0, 255);
  std::string text(CMASYM.TOKTXT, static_cast<size_t>(n));
  // std::from_chars does not accept a leading plus sign, so it is dropped first.
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole token must be used up: a number followed by other characters fails, and so does a
  // value that overflows or is infinite.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

void conversion_warning(const char* lead, int32 chars, const char* tail) {
  char buf[133];
  LBCLR(buf);
  LBSTR(buf, CText(lead, static_cast<int32>(std::strlen(lead))));
  LBSTR(buf, CText(CMASYM.TOKTXT, chars));
  LBSTR(buf, CText(tail, static_cast<int32>(std::strlen(tail))));
  DSPLCK(2, 1);
  LBPRT(2, 1, buf);
  USRER2(78, 3);
}

}  // namespace

bool ISSUBS(int32 node, void* W) {
  return node >= 1 && node <= MXCMN.ENCNT && ENTYP(W, node) == EN_OPERATOR &&
         ENCOD(W, node) == OP_SUBSCR;
}

// Text kept in constant space (OK_TEXTWS, built by SMA119) does not count as a constant here.
bool ISCNST(int32 node, void* W) {
  if (node < 1 || node > MXCMN.ENCNT || ENTYP(W, node) != EN_OPERAND) return false;
  const int32 k = ENCOD(W, node);
  return k == OK_INT || k == OK_REAL || k == OK_TEXT8;
}

void SMIDAT(void* W) {
  if (CMNSYM.TOKLEN > 8) USRER2(9, 2);
  char name[8];
  std::memset(name, ' ', 8);
  // Only the first eight characters reach the symbol table, padded with blanks: TEMPERATURE is
  // entered as TEMPERAT, after message 9.
  std::memcpy(name, CMASYM.TOKTXT, static_cast<size_t>(std::clamp(CMNSYM.TOKLEN, 0, 8)));
  int32 entry = 0;
  if (!SYMENT(name, entry, W)) {
    INTERR(" SMIDAT:   *ERROR* SYMBOL TABLE FULL", 36);
    PSHSEM(SE_PLACE, W);
    return;
  }
  const int32 n = operand_node(OK_NAME, W);
  if (n > 0) ENAR1(W, n) = entry;
  push_expr(n, W);
}

void SMCVTI(void* W) {
  const int32 n = operand_node(OK_INT, W);
  real64 v = 0;
  // The range is checked while the value is still real, because casting an out-of-range real to
  // int32 is undefined. A value with a fraction passes and is cut toward zero: 2.9 gives 2.
  if (!convert(v) || v < -2147483648.0 || v > 2147483647.0) {
    conversion_warning("Failed to convert ", std::min(16, std::max(CMNSYM.TOKLEN, 0)), " to integer");
    // After the warning the constant becomes 0, so an expression still stands on the stack and
    // compiling can go on.
    v = 0;
  }
  if (n > 0) ENAR1(W, n) = static_cast<int32>(v);
  push_expr(n, W);
}

void SMCVTR(void* W) {
  const int32 n = operand_node(OK_REAL, W);
  real64 v = 0;
  if (!convert(v)) {
    conversion_warning(" Failed to convert ", std::min(20, std::max(CMNSYM.TOKLEN, 0)), " to real");
    v = 0;
  }
  if (n > 0) std::memcpy(ENRV(W, n), &v, 8);
  push_expr(n, W);
}

void SMICON(int32 value, void* W) {
  const int32 n = operand_node(OK_INT, W);
  if (n > 0) ENAR1(W, n) = value;
  push_expr(n, W);
}

void SMA119(void* W) {
  const int32 length = std::clamp(CMNSYM.TOKLEN, 0, 255);
  // Eight characters go into each element, rounded up: 10 characters take 2 elements, the second
  // holding 2 characters and 6 blanks. Empty text still takes one blank element.
  const int32 count = std::max(1, (length + 7) / 8);
  const int32 record = CONWSP(count, W);
  const int32 first = record > 0 ? GTVLOC(record, W) : 0;
  if (record <= 0 || first <= 0) {
    // Nothing is written when no constant space could be had.
    if (!CMNGLB.ERRFLG) TBSHRT();
    PSHSEM(SE_PLACE, W);
    return;
  }
  for (int32 i = 1; i <= count; ++i) {
    real64 element;
    char text[8];
    std::memset(text, ' ', 8);
    const int32 k = std::min(8, length - (i - 1) * 8);
    if (k > 0) std::memcpy(text, CMASYM.TOKTXT + (i - 1) * 8, static_cast<size_t>(k));
    CHMVCN(text, 1, &element, 1, 8);
    const int32 at = first + i - 1;
    SSWRLC(at, &element, 1, W);
  }
  const int32 n = operand_node(OK_TEXTWS, W);
  if (n > 0) {
    // The operand refers to the text by its record and element count; the characters themselves
    // are not in the node.
    ENAR1(W, n) = record;
    ENAR2(W, n) = count;
  }
  push_expr(n, W);
}

// The two tables run in parallel: IWDNDX gives a position counted from 1 in RELWORDS, which
// selects the symbol. "GE  " is fifth and gives ">=  ". Reordering one table means reordering the
// other. A token that matches nothing is copied from token, not from key, so it comes back exactly
// as given.
void SMRELO(const char* token, char word[4]) {
  static const char RELWORDS[] = "NE  LT  LE  GT  GE  EQ  ";
  static const char SYMBOLS[6][5] = {"<>  ", "<   ", "<=  ", ">   ", ">=  ", "=   "};
  char key[4];
  std::memcpy(key, token, 4);
  CHUPRC(key, 4);
  const int32 k = IWDNDX(CText(key, 4), RELWORDS, 4, 4, 6);
  if (k > 0) std::memcpy(word, SYMBOLS[k - 1], 4);
  else std::memcpy(word, token, 4);
}

void SMNWOP(const char word_in[4], void* W) {
  char word[4];
  std::memcpy(word, word_in, 4);
  CHUPRC(word, 4);
  int32 op = 0;
  for (int32 i = 1; i <= NOPER && op == 0; ++i) {
    if (std::memcmp(MXCMN.OPWORDS[i - 1], word, 4) == 0) {
      op = i;
    } else if (i >= 9 && i <= 19) {
      for (int32 a = NOPER + 1; a <= NOPWORDS; ++a)
        if (std::memcmp(MXCMN.OPWORDS[a - 1], word, 4) == 0) op = i;
    }
  }
  if (op == 0) INTERR("SMNWOP: CANNOT FIND THE OPERATOR IN OPRTAB", 42);
  // An entry is pushed even when no operator was found, since SMA017 expects the operator between
  // its two operands.
  const int32 t = PSHSEM(SE_OPER, W);
  if (t > 0) SEV1(W, t) = op;
}

// Expects left operand, operator and right operand on top of the stack, and replaces the three
// with one operator node whose ENAR1 heads a two-element list. If either operand is a placeholder,
// the result is one too, so a single error does not spread into badly formed trees.
void SMA017(void* W) {
  const int32 t = top();
  if (t < 3 || !is_expr(t - 2, W) || !is_expr(t, W)) {
    replace_top(std::min(t, 3), 0, W);
    return;
  }
  const int32 a = list_node(SEV1(W, t - 2), W);
  const int32 b = list_node(SEV1(W, t), W);
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (a > 0 && b > 0 && n > 0) {
    ENCOD(W, a) = b;
    ENCOD(W, n) = SEV1(W, t - 1);
    ENAR1(W, n) = a;
  }
  replace_top(3, a > 0 && b > 0 ? n : 0, W);
}

// Adds a third operand to the operator node that SMA017 built. That node must be at t - 2 with its
// operand list in ENAR1: for operands 1 and 9 already linked, a new 2 is chained behind the 9. The
// node itself does not change, so popping the two upper entries is enough.
void SMA018(void* W) {
  const int32 t = top();
  if (t < 3 || !is_expr(t - 2, W) || !is_expr(t, W)) {
    replace_top(std::min(t, 3), 0, W);
    return;
  }
  const int32 range = SEV1(W, t - 2);
  const int32 c = list_node(SEV1(W, t), W);
  int32 last = ENAR1(W, range);
  while (last > 0 && ENCOD(W, last) > 0) last = ENCOD(W, last);
  if (last > 0 && c > 0) ENCOD(W, last) = c;
  POPSEM(W);
  POPSEM(W);
}

// Turns the top entry into a list of one, in place. SEV1 is the first node of the whole list, SEV2
// the first node of the latest inner list and SEV3 the last node, where SMA024 appends. A
// placeholder still gets a node, with element 0, so that the element count stays right.
void SMA025(void* W) {
  const int32 t = top();
  if (t < 1) return;
  const int32 element = is_expr(t, W) ? SEV1(W, t) : 0;
  const int32 n = list_node(element, W);
  SETYP(W, t) = SE_LIST;
  SEV1(W, t) = SEV2(W, t) = SEV3(W, t) = n;
}

void SMA024(void* W) {
  const int32 t = top();
  if (t < 2 || !is_list(t - 1, W)) return;
  const int32 element = is_expr(t, W) ? SEV1(W, t) : 0;
  const int32 n = list_node(element, W);
  POPSEM(W);
  const int32 list = t - 1;
  if (n > 0 && SEV3(W, list) > 0) ENCOD(W, SEV3(W, list)) = n;
  SEV3(W, list) = n;
}

// Joins the list on top to the one below as a further inner list. For 1,2 and then 3,4, ENCOD
// links 1 to 2 and 3 to 4, while ENAR1 of the node for 1 points to the node for 3. SEV1 of the
// outer entry keeps the start. list_count follows ENCOD only, so it counts a single inner list.
void SMA023(void* W) {
  const int32 t = top();
  if (t < 2 || !is_list(t, W) || !is_list(t - 1, W)) return;
  const int32 first = SEV1(W, t), last = SEV3(W, t);
  POPSEM(W);
  const int32 outer = t - 1;
  if (SEV2(W, outer) > 0) ENAR1(W, SEV2(W, outer)) = first;
  SEV2(W, outer) = first;
  SEV3(W, outer) = last;
}

void SMA026(void* W) {
  const int32 t = top();
  if (t < 1 || !is_list(t, W)) return;
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n > 0) {
    ENCOD(W, n) = OP_CONS;
    ENAR1(W, n) = SEV1(W, t);
  }
  replace_top(1, n, W);
}

void SMA068(void* W) {
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n > 0) ENCOD(W, n) = OP_ALLRNG;
  push_expr(n, W);
}

// Settles a name used without a list. The name of a routine or function can still become a
// variable until it has been called; SMSBFN and SMA080 mark the call by setting SYBI to 1, and
// from then on the bare name is refused with message 11 or 142.
void SMSFNA(void* W) {
  const int32 t = top();
  if (!is_expr(t, W)) return;
  const int32 s = name_symbol(SEV1(W, t), W);
  if (s <= 0) return;
  switch (SYTYP(W, s)) {
    case SY_NEW: SYMBOD(s, W); break;
    case SY_VAR: break;
    case SY_ROUTINE:
    case SY_FUNCTION:
      if (SYBI(W, s) == 1) {
        USRER2(SYTYP(W, s) == SY_ROUTINE ? 11 : 142, 3);
        replace_top(1, 0, W);
      } else {
        SYMBOD(s, W);
      }
      break;
    default:
      INTER1("SMSFNA: UNREC OPND TYPE (SYMTYP(OPNDEN)", 39, SYTYP(W, s));
      break;
  }
}

// Decides whether a name with an optional list is a function call or a subscripted operand. The
// list, if there is one, is on top and the operand below it. An operand that is no name, such as a
// bracketed expression, can only be subscripted.
void SMSBFN(void* W) {
  const int32 t = top();
  const bool haslist = is_list(t, W);
  const int32 opnd = haslist ? t - 1 : t;
  const int32 list = haslist ? SEV1(W, t) : 0;
  const int32 entries = haslist ? 2 : 1;
  if (!is_expr(opnd, W)) {
    replace_top(std::min(t, entries), 0, W);
    return;
  }
  const int32 node = SEV1(W, opnd);
  const int32 s = name_symbol(node, W);
  bool call = false;
  if (s > 0) {
    switch (SYTYP(W, s)) {
      case SY_NEW: SYMBOD(s, W); break;
      case SY_VAR: break;
      case SY_ROUTINE:
        USRER2(11, 3);
        replace_top(entries, 0, W);
        return;
      case SY_FUNCTION: call = true; break;
      default:
        INTER1("SMSBFN: UNTYPED LEFT-PART OPERAND TYPE.", 39, SYTYP(W, s));
        INTERR("SMSBFN: COULD NOT DECIDE -- SUBSCR OR FUNCTION?", 47);
        call = true;
        break;
    }
  }
  if (call) {
    // Set before the arguments are counted, so even a call with a wrong count keeps the name from
    // becoming a variable later.
    SYBI(W, s) = 1;
    int32 n = 0;
    if (ENCLEN(s, list, W)) {
      n = PSHNOD(EN_OPERATOR, W);
      if (n > 0) {
        ENCOD(W, n) = SYOP(W, s);
        ENAR1(W, n) = list;
      }
    } else {
      USRER2(14, 3);
    }
    replace_top(entries, n, W);
    return;
  }
  // The message does not stop the node from being built, unlike in SMA081, which leaves a
  // placeholder.
  if (list_count(list, W) > 2) USRER2(10, 3);
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n > 0) {
    ENCOD(W, n) = OP_SUBSCR;
    ENAR1(W, n) = node;
    ENAR2(W, n) = list;
  }
  replace_top(entries, n, W);
}

// SYNRG codes the argument count: up to 99 it is the exact number, from 100 to 199 it allows one
// up to SYNRG - 100, and above that any count passes. So 2 means exactly two and 103 means one to
// three.
bool ENCLEN(int32 symbol, int32 list, void* W) {
  const int32 count = list_count(list, W);
  const int32 r = SYNRG(W, symbol);
  if (r <= 99) return count == r;
  if (r <= 199) return count >= 1 && count <= r - 100;
  return true;
}

// Makes the symbol a variable and clears its operator, call mark and argument code, so a former
// function name is subscripted from now on.
void SYMBOD(int32 s, void* W) {
  SYTYP(W, s) = SY_VAR;
  SYOP(W, s) = SYBI(W, s) = SYNRG(W, s) = 0;
  // In statement mode a variable may already have a slot from an earlier statement, and finding it
  // keeps its value reachable. Only slots up to OTNVAR are named variables; those above are
  // temporaries.
  if (CMNGLB.STMODE && SYOD(W, s) == 0) {
    int32 k = 0, kind = 0;
    FINDOD(SYNAM(W, s), k, kind, W);
    if (k > 0 && k <= MXCMN.OTNVAR) SYOD(W, s) = k;
  }
  if (SYOD(W, s) == 0) SYOD(W, s) = ODNEWV(s, W);
}

// Returns the new variable's slot, or 0 when there is no table or it cannot grow. Named variables
// fill slots 1 to OTNVAR and temporaries lie above them, so this must run while no temporaries are
// in use, or the new slot would take one over.
int32 ODNEWV(int32 s, void* W) {
  MxCmn& m = MXCMN;
  if (m.ODKIND == 0) return 0;
  if (m.OTNVAR >= m.OTCAP && ODGROW(W) == 0) return 0;
  const int32 k = ++m.OTNVAR;
  // The stack top may not fall below the last named variable, as pushes start above it.
  if (m.OTTOP < k) m.OTTOP = k;
  COL(W, m.ODKIND, k) = 1;
  INITOD(k, W);
  std::memcpy(NCOL(W, m.ODNAME, k), SYNAM(W, s), 8);
  return k;
}

// Checks the target of an assignment. Names of routines and functions are refused here whether or
// not they have been called, unlike in SMSFNA.
void SMA081(void* W) {
  const int32 t = top();
  const bool haslist = is_list(t, W);
  const int32 opnd = haslist ? t - 1 : t;
  const int32 entries = haslist ? 2 : 1;
  const int32 node = is_expr(opnd, W) ? SEV1(W, opnd) : 0;
  const int32 s = name_symbol(node, W);
  if (s <= 0) {
    replace_top(std::min(t, entries), 0, W);
    return;
  }
  switch (SYTYP(W, s)) {
    case SY_NEW: SYMBOD(s, W); break;
    case SY_VAR: break;
    case SY_ROUTINE:
    case SY_FUNCTION:
      USRER2(5, 3);
      replace_top(entries, 0, W);
      return;
    default:
      INTERR("UNRECOGNIZED TYPE OF A SYMBOL", 29);
      replace_top(entries, 0, W);
      return;
  }
  // A plain name stays on the stack as it is; only a subscripted target needs an operator node.
  if (!haslist) return;
  const int32 list = SEV1(W, t);
  // The subscript instructions carry at most two subscripts.
  if (list_count(list, W) > 2) {
    USRER2(4, 3);
    replace_top(entries, 0, W);
    return;
  }
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n > 0) {
    ENCOD(W, n) = OP_SUBSCR;
    ENAR1(W, n) = node;
    ENAR2(W, n) = list;
  }
  replace_top(entries, n, W);
}

void SMA006(void* W) {
  if (top() < 3) return;
  SMA007(W);
  // top() is read again because SMA007 changes the stack.
  CGSSEN(top(), W);
  POPSEM(W);
}

// Compiles a call of a routine. Both entries are popped before any check, so each early return
// leaves the stack in the same state. A routine yields no value for an expression, so nothing is
// pushed and its code is generated at once.
void SMA080(void* W) {
  int32 t = top();
  int32 list = 0;
  if (is_list(t, W)) {
    list = SEV1(W, t);
    POPSEM(W);
    t = top();
  }
  const int32 node = is_expr(t, W) ? SEV1(W, t) : 0;
  if (t >= 1) POPSEM(W);
  const int32 s = name_symbol(node, W);
  if (s <= 0) return;
  if (SYTYP(W, s) != SY_ROUTINE) {
    USRER2(15, 3);
    return;
  }
  SYBI(W, s) = 1;
  if (!ENCLEN(s, list, W)) {
    USRER2(14, 3);
    return;
  }
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n <= 0) return;
  ENCOD(W, n) = SYOP(W, s);
  ENAR1(W, n) = list;
  CODGEN(n, W);
}

// Emits, for each listed variable, a push of the name, the release operator with one operand, and
// a pop of its result. Anything but a plain variable name gets message 20.
void SMA079(void* W) {
  const int32 t = top();
  if (!is_list(t, W)) return;
  for (int32 e = SEV1(W, t); e > 0; e = ENCOD(W, e)) {
    const int32 expr = ENAR2(W, e);
    if (name_symbol(expr, W) > 0 && SYTYP(W, name_symbol(expr, W)) == SY_VAR) {
      // After an error no more code is emitted, but the loop goes on so that later bad items are
      // still reported.
      if (CMNGLB.ERRFLG) continue;
      CODGEN(expr, W);
      EMTOPR(OP_RELS, 1, W);
      EMTPOP(W);
    } else {
      USRER2(20, 2);
    }
  }
  POPSEM(W);
}

}  // namespace mtc
