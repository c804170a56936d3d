// The SURVIVAL command parser: a state table over the subcommand names, one reader per list
// subcommand, the four keyword subcommands, and the check of the whole command. A failing
// subcommand is counted and the next one is still read, so one run reports every error.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include "support/linebuf.h"
#include "survival/blocks.h"

namespace {

// Reads the command token by token and leaves the lists, ranges, intervals and switches in SRVCTL,
// SRVTXT and KWFLAG for the later steps. SRPARS looks up each subcommand name, moves to the state
// of that name and calls its reader, which stops at a slash or the end. TABLES has to come first,
// because the other lists are stored as positions within its lists. A reader reports failure
// through SRABRT, which SRPARS turns into an error count; SRCHEK runs only when that count is
// zero, and the data pass is opened last.
constexpr char SUBCMD[9][9] = {"TABLES  ", "INTERVAL", "STATUS  ", "PLOTS   ", "COMPARE ",
                               "MISSING ", "PRINT   ", "CALCULAT", "WRITE   "};
// The place of a keyword, counted from 1, is also its index in KWFLAG and its column in ACCEPT.
// The order therefore cannot change without changing every kwflag number.
constexpr char KEYWRD[13][9] = {"INCLUDE ", "LISTWISE", "COMPARE ", "NOTABLE ", "CONDITIO",
                                "APPROXIM", "PAIRWISE", "TABLES  ", "BOTH    ", "GROUPWIS",
                                "TABLE   ", "EXACT   ", "NONE    "};
// Entry 1 selects all plots; entries 2 to 5 set PLTTYP 1 to 4.
constexpr char PLTKEY[5][9] = {"ALL     ", "LOGSURV ", "SURVIVAL", "DENSITY ", "HAZARD  "};

// Main state table: action by token class (word, slash, end, other) and state 1 to 10.
constexpr int ACTION[4][10] = {
    {1, 5, 6, 7, 8, 9, 11, 12, 13, 14},
    {2, 2, 2, 2, 8, 9, 11, 12, 13, 14},
    {3, 3, 3, 3, 8, 9, 11, 12, 13, 14},
    {4, 4, 4, 4, 10, 4, 4, 4, 4, 4},
};

// Keywords each keyword subcommand accepts (MISSING, PRINT, CALCULATE, WRITE).
constexpr bool ACCEPT[5][14] = {
    {},
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1},
};

constexpr int32 STOP_SLASH[1] = {TC_SLASH};
constexpr int32 STOP_BY[2] = {TC_SLASH, TC_BY};
constexpr int32 STOP_PAREN[2] = {TC_SLASH, TC_LPAREN};

// The list grows over several STATUS subcommands; STFPOS marks the first position that the current
// one added.
int32 FORLST[MAXSV + 1];   // positions named by FOR in the STATUS subcommands of the command

struct Parse {
  void* W;
  int32 pos = 0;
  bool status_given = false;
};

bool is_end() { return CMNSYM.TOKCLS == TK_END; }
// The end of the command never matches, whatever token code is still stored.
bool is_code(int32 code) { return !is_end() && CMNSYM.TOKCOD == code; }
bool is_slash() { return CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_SLASH; }
bool is_word() { return CMNSYM.TOKCLS == TK_WORD; }
// The word must match in full length, so an abbreviation of THRU or FOR is not accepted.
bool is_plain(const char* word) {
  const size_t n = std::strlen(word);
  return is_word() && CMNSYM.TOKLEN == static_cast<int32>(n) && std::memcmp(CMASYM.TOKTXT, word, n) == 0;
}
bool slash_or_end() { return is_end() || is_slash(); }
CText token() { return CText(CMASYM.TOKTXT, std::clamp(CMNSYM.TOKLEN, 1, 255)); }

void next(Parse& p) { SSNXT1(p.W, p.pos); }
void skip_to_slash(Parse& p) {
  while (!slash_or_end()) next(p);
}
// A failure of a list subcommand: the message, the abort switch, the rest passed over.
void fail(Parse& p, int32 number, int32 cls = 3) {
  // SRPARS counts the raised switch as one error, clears it and reads on from the slash where the
  // skip stops.
  ERROR(number, cls, 3);
  SRVCTL.SRABRT = 1;
  skip_to_slash(p);
}

void line(const char* a, CText b = CText("", 0), const char* c = "") {
  char buf[133];
  LBCLR(buf);
  LBSTR(buf, CText(a, static_cast<int32>(std::strlen(a))));
  if (b.n > 0) LBSTR(buf, b);
  if (*c) LBSTR(buf, CText(c, static_cast<int32>(std::strlen(c))));
  LBPRT(1, 1, buf);
  LINECT(1);
}

// With a limit of 5 only the first five names are tried. SRPTAB uses this to end its list at a
// following subcommand name that has no slash before it.
bool subcommand_name(int32 limit) {
  int32 entry = 0;
  return is_word() && QABMCH(token(), KeyTable(SUBCMD), limit, entry);
}

// A value range after a control-variable list, "(" current. False when it is refused.
bool control_range(Parse& p, real64& a, real64& b) {
  const real64 unset = CMNGLB.SYSMVL;   // a value of 0 is a valid single value
  a = b = unset;
  int32 rc = 0;
  UTRNGE(p.W, p.pos, 0, 0, a, b, rc);
  // A single value such as (4) comes back with rc 1 and only a set; it becomes the range 4 to 4,
  // and the closing parenthesis is passed here.
  if (rc == 1 && is_code(TC_RPAREN) && a != unset) {
    b = a;
    next(p);
  } else if (rc == 2 && a < 0) {
    std::swap(a, b);
  } else if (rc != 0) {
    // Other return codes select the message, so rc 2 with a non-negative a gives 13127. Stopping
    // at the next word lets SRPTAB go on with the variables after the bad range.
    ERROR(13125 + rc, 3, 3);
    while (!is_word() && !slash_or_end()) next(p);
    return false;
  }
  // An open or over-wide range would give negative cell counts: it is refused.
  const real64 n = b - a + 1;
  // The bounds of 2.0e9 also keep the later conversions of minimum and value number within int32.
  // A range of 2 to 6 has n = 5 levels.
  if (a == CMNMCH.RNGLO || b == CMNMCH.RNGHI || a <= -2.0e9 || b >= 2.0e9 ||
      n > std::max(CMNMCH.RNGMAX, 1) || n < 1) {
    ERROR(13121, 3, 3);
    while (!is_word() && !slash_or_end()) next(p);
    return false;
  }
  return true;
}

// Reads the survival list, then control lists that each end in a range, with at most two orders
// separated by BY. Without a BY the command has no control variables, BYDPTH stays 0, and the cell
// counts keep the 1 that SRINIT gave them.
void SRPTAB(Parse& p) {
  SrvCtl& c = SRVCTL;
  SrvTxt& t = SRVTXT;
  flag err = 0;
  bool failed = false;
  PRVRLT(p.W, p.pos, 0, 1, STOP_BY, 2, &c.SVDICX[1], MAXSV, t.TABNSV, err);
  if (err) return fail(p, 13136, 1);
  LSTDUP(&c.SVDICX[1], t.TABNSV, 13115);
  if (is_slash()) return;
  if (is_end()) {
    ERROR(13133, 3, 3);
    c.SRABRT = 1;
    return;
  }
  if (!is_code(TC_BY)) {
    ERROR(13130, 3, 3);
    return skip_to_slash(p);
  }
  next(p);
  int order = 1;
  for (;;) {
    // The range applies to the variables read since the previous one: in A B (1,3) C (1,2), both A
    // and B get 3 levels and C gets 2. A variable repeated from an earlier list is dropped again
    // by LSTDUP and keeps its first range.
    const int32 before = c.TABNCT;
    PRVRLT(p.W, p.pos, 0, order, STOP_PAREN, 2, &c.CTDICX[1], MAXCT, c.TABNCT, err);
    if (err) return fail(p, 13135, 1);
    if (order == 1) {
      LSTDUP(&c.CTDICX[1], c.TABNCT, 13116);
    } else {
      // Only the second-order part is searched for duplicates here, so TABNCT has to be rebuilt
      // from both parts. A variable named in both orders is found later by SRCHEK.
      int32 n2 = c.TABNCT - c.TABNC1;
      LSTDUP(&c.CTDICX[c.TABNC1 + 1], n2, 13117);
      c.TABNCT = c.TABNC1 + n2;
    }
    if (!is_code(TC_LPAREN)) {
      ERROR(13131, 3, 3);
      if (!is_slash()) skip_to_slash(p);
      failed = true;
      break;
    }
    real64 a = 0, b = 0;
    if (!control_range(p, a, b)) {
      failed = true;
      if (!is_word()) break;
    } else {
      for (int32 v = before + 1; v <= c.TABNCT; ++v) {
        c.CTLMIN[v] = a;
        c.CTLNLV[v] = b - a + 1;
      }
    }
    if (is_code(TC_BY)) {
      if (order == 2) {
        ERROR(13132, 3, 3);
        skip_to_slash(p);
        break;
      }
      // The first BY between control lists fixes how many variables are first order. BYDPTH rises
      // here and once more after the loop, which makes it 2 for two orders.
      c.TABNC1 = c.TABNCT;
      ++SRVWKA.BYDPTH;
      order = 2;
      next(p);
      continue;
    }
    if (is_slash() || subcommand_name(5)) break;
    if (is_end()) {
      ERROR(13133, 3, 3);
      failed = true;
      break;
    }
    if (!is_word()) {
      if (is_code(TC_EQ)) {
        next(p);
        continue;
      }
      ERROR(13134, 3, 3);
      skip_to_slash(p);
      failed = true;
      break;
    }
  }
  if (order == 1) c.TABNC1 = c.TABNCT;
  else c.TABNC2 = c.TABNCT - c.TABNC1;
  ++SRVWKA.BYDPTH;
  if (failed) c.SRABRT = 1;
  // Each order gets offsets that start at 0. First-order variables with 3 and 2 levels get offsets
  // 0 and 3, and CELLA becomes 5; without a second order CUMSUM sets CELLB to 1.
  if (SRVWKA.BYDPTH >= 1) {
    CUMSUM(&c.CTLNLV[1], &t.CELOFF[1], c.TABNC1, c.CELLA);
    CUMSUM(&c.CTLNLV[c.TABNC1 + 1], &t.CELOFF[c.TABNC1 + 1], c.TABNC2, c.CELLB);
  }
}

// Reads pairs of THRU limit and BY width, then adjusts the limits so that each pair holds a whole
// number of intervals. Row counts and offsets follow from the adjusted limits, so they are
// computed in a second pass. A repeated INTERVAL subcommand starts again from no pairs.
void SRPINT(Parse& p, int32& nrow) {
  SrvCtl& c = SRVCTL;
  SrvTxt& t = SRVTXT;
  t.INTNPR = 0;
  while (!slash_or_end()) {
    if (t.INTNPR == MAXPR) return fail(p, 13187, 1);
    if (!is_plain("THRU")) return fail(p, 13137);
    next(p);
    if (CMNSYM.TOKCLS != TK_NUMBER) return fail(p, 13138);
    const real64 u = CMNSYM.TOKVAL;
    next(p);
    if (!is_code(TC_BY)) return fail(p, 13139);
    next(p);
    if (CMNSYM.TOKCLS != TK_NUMBER) return fail(p, 13138);
    const real64 w = CMNSYM.TOKVAL;
    if (!(u > 0) || !(w > 0)) return fail(p, 13140);
    ++t.INTNPR;
    c.INTUPL[t.INTNPR] = u;
    c.INTWID[t.INTNPR] = w;
    next(p);
  }
  real64 prev = 0;
  for (int32 i = 1; i <= t.INTNPR; ++i) {
    const real64 old = c.INTUPL[i], w = c.INTWID[i];
    real64 u = old;
    // A limit that does not pass the previous one is moved to one width beyond it if it falls
    // short by no more than a width. After 10, THRU 9 BY 2 becomes 12, while THRU 5 BY 2 is error
    // 13188.
    if (u <= prev) {
      if (u + w < prev) {
        ERROR(13188, 3, 3);
        c.SRABRT = 1;
      }
      u = SRDLIM(prev, w, 1);
    }
    const real64 q = (u - prev) / w;
    // A part interval is extended to a full one: THRU 10 BY 3 from 0 gives a quotient of 3.33 and
    // a limit of 12. The tolerance ignores rounding just above a whole number, and a quotient just
    // below one rounds up to that number.
    if (q - std::floor(q) >= 1e-10) u = SRDLIM(prev, w, std::floor(q) + 1);
    // Limits are compared as rounded to two decimals, the precision of the message, so it never
    // shows two equal numbers.
    if (std::floor(100 * old + 0.5) != std::floor(100 * u + 0.5)) {
      char buf[133];
      LBCLR(buf);
      LBSTR(buf, "  Interval upper limit ");
      LBREAL(buf, old, 9, 2, 0.0);
      LBSTR(buf, " changed to ");
      LBREAL(buf, u, 9, 2, 0.0);
      LBPRT(1, 2, buf);
      LINECT(2);
    }
    c.INTUPL[i] = u;
    // Far too many intervals are held at a count the work-area plan refuses with 13184.
    c.INTNUM[i] = std::min(std::floor((u - prev) / w + 0.5), 1.0e8);
    // The next pair starts at the adjusted limit, not at the one the user wrote.
    prev = u;
  }
  int32 offsets[MAXPR + 1] = {};
  // INTOFF counts the rows before each pair. THRU 10 BY 1 THRU 20 BY 5 gives counts 10 and 2,
  // offsets 0 and 10, and INTTOT 12; time 12 then falls in row 11.
  CUMSUM(&c.INTNUM[1], &offsets[1], t.INTNPR, c.INTTOT);
  for (int32 i = 1; i <= t.INTNPR; ++i) t.INTOFF[i] = offsets[i];
  // CUMSUM returns a total of 1 for an empty list, which is right for cells but not for intervals.
  if (t.INTNPR == 0) c.INTTOT = 0;
  // The extra row takes the times at or beyond the last limit.
  nrow = c.INTTOT + 1;
}

// Stores one status variable and its code range for the survival variables it serves. The FOR
// names are looked up in the TABLES list, and codes given in reverse order are swapped.
void SRPSTA(Parse& p) {
  SrvCtl& c = SRVCTL;
  p.status_given = true;
  if (is_code(TC_LPAREN)) return fail(p, 13110);
  if (!is_word()) return fail(p, 13141);
  int32 index = 0;
  DICSCH(index, CText(CMASYM.TOKTXT, 8), p.W);
  if (index <= 0) return fail(p, 13111);
  DICGET(index, p.W);
  if (CMNDIC.VARTYP != 0) {
    line("", CText(CMADIC.VARNAM, 8), " is an alphanumeric variable.");
    c.SRABRT = 1;
    return skip_to_slash(p);
  }
  next(p);
  if (!is_code(TC_LPAREN)) return fail(p, 13142);
  const real64 unset = CMNGLB.SYSMVL;
  real64 a = unset, b = unset;
  int32 rc = 0;
  UTRNGE(p.W, p.pos, 0, 0, a, b, rc);
  if (rc == 1 && is_code(TC_RPAREN) && a != unset) {
    b = a;
    next(p);
  } else if (rc != 0 && rc != 2) {
    return fail(p, 13142);
  }
  if (a > b) std::swap(a, b);
  if (is_plain("FOR")) {
    next(p);
    flag err = 0;
    PRVRL2(p.W, p.pos, 0, STOP_SLASH, 1, &c.SVDICX[1], SRVTXT.TABNSV, 1, &FORLST[1], MAXSV,
           c.STFCNT, err);
    if (err) return fail(p, 13144, 1);
    if (!slash_or_end()) return fail(p, 13143);
    // Only the positions added by this FOR are assigned. If an earlier STATUS named two variables,
    // STFPOS is 3 and their codes stay untouched.
    for (int32 k = c.STFPOS; k <= c.STFCNT; ++k) {
      const int32 s = FORLST[k];
      c.STDICX[s] = index;
      c.STCDLO[s] = a;
      c.STCDHI[s] = b;
    }
    c.STFPOS = c.STFCNT + 1;
  } else if (slash_or_end()) {
    // Without FOR the status applies to every survival variable and replaces what earlier STATUS
    // subcommands assigned.
    for (int32 s = 1; s <= SRVTXT.TABNSV; ++s) {
      c.STDICX[s] = index;
      c.STCDLO[s] = a;
      c.STCDHI[s] = b;
    }
  } else {
    fail(p, 13143);
  }
}

void all_controls(int32* list, int32& n1, int32& n2) {
  for (int32 v = 1; v <= SRVCTL.TABNCT; ++v) list[v] = v;
  n1 = SRVCTL.TABNC1;
  n2 = SRVCTL.TABNC2;
}
// Second-order variables are stored by their place in the whole control list, right after the n1
// chosen first-order ones. With TABNC1 3, TABNC2 2 and n1 1, entries 2 and 3 become 4 and 5.
void add_second_order(int32* list, int32 n1, int32& n2) {
  n2 = SRVCTL.TABNC2;
  for (int32 j = 1; j <= n2; ++j) list[n1 + j] = SRVCTL.TABNC1 + j;
}

// Reads plot types, survival variables and the two orders of control variables, in that order.
// Where the subcommand ends early, the lists not yet given default to everything TABLES named. All
// lists hold positions in the TABLES lists, not dictionary indexes.
void SRPPLT(Parse& p) {
  SrvCtl& c = SRVCTL;
  c.PLTREQ = 1;
  bool paren = false, listed = false;   // listed: types named inside parentheses
  auto types = [&] {
    if (!listed) std::fill(c.PLTTYP + 1, c.PLTTYP + 5, 1);
  };
  flag err = 0;
  // State 1: plot types.
  for (;;) {
    if (slash_or_end()) {
      types();
      c.PLTNSV = SRVTXT.TABNSV;
      for (int32 k = 1; k <= c.PLTNSV; ++k) c.PLTSVL[k] = k;
      all_controls(c.PLTCTL, c.PLTNC1, c.PLTNC2);
      return;
    }
    if (is_code(TC_LPAREN)) { paren = !paren ? true : paren; next(p); continue; }
    if (is_code(TC_RPAREN)) { paren = false; next(p); continue; }
    if (is_code(TC_EQ)) { next(p); break; }
    if (!is_word()) return fail(p, 13146);
    int32 kind = 0;
    if (QABMCH(token(), KeyTable(PLTKEY), 5, kind)) {
      if (kind == 1) std::fill(c.PLTTYP + 1, c.PLTTYP + 5, 1);
      else c.PLTTYP[kind - 1] = 1;
      if (paren) listed = true;
      next(p);
      continue;
    }
    if (paren) return fail(p, 13145);
    // A word that is no plot type is accepted as a variable name only after types in parentheses;
    // otherwise an equals sign must come first.
    if (!listed) return fail(p, 13145);
    break;   // a variable name after the parenthesised types starts the survival list
  }
  types();
  // State 2: survival variables.
  if (slash_or_end()) {
    c.PLTNSV = SRVTXT.TABNSV;
    for (int32 k = 1; k <= c.PLTNSV; ++k) c.PLTSVL[k] = k;
    all_controls(c.PLTCTL, c.PLTNC1, c.PLTNC2);
    return;
  }
  if (!is_word()) return fail(p, 13146);
  PRVRL2(p.W, p.pos, 0, STOP_BY, 2, &c.SVDICX[1], SRVTXT.TABNSV, 1, &c.PLTSVL[1], MAXSV, c.PLTNSV, err);
  if (err) return fail(p, 13148);
  if (slash_or_end()) return all_controls(c.PLTCTL, c.PLTNC1, c.PLTNC2);
  if (!is_code(TC_BY)) return fail(p, 13146);
  next(p);
  // State 3: first-order control variables.
  if (SRVWKA.BYDPTH < 1) return fail(p, 13147);
  if (slash_or_end()) return all_controls(c.PLTCTL, c.PLTNC1, c.PLTNC2);
  if (!is_word()) return fail(p, 13146);
  PRVRL2(p.W, p.pos, 0, STOP_BY, 2, &c.CTDICX[1], c.TABNC1, 1, &c.PLTCTL[1], MAXCT, c.PLTNC1, err);
  if (err) return fail(p, 13148);
  if (slash_or_end()) {
    if (SRVWKA.BYDPTH == 2) add_second_order(c.PLTCTL, c.PLTNC1, c.PLTNC2);
    return;
  }
  if (!is_code(TC_BY)) return fail(p, 13146);
  next(p);
  // State 4: second-order control variables.
  if (SRVWKA.BYDPTH != 2) return fail(p, 13146);
  if (slash_or_end()) return add_second_order(c.PLTCTL, c.PLTNC1, c.PLTNC2);
  int32 n2 = 0;
  PRVRL2(p.W, p.pos, 0, STOP_SLASH, 1, &c.CTDICX[c.TABNC1 + 1], c.TABNC2, 1, &c.PLTCTL[c.PLTNC1 + 1],
         MAXCT - c.PLTNC1, n2, err);
  if (err) return fail(p, 13148);
  // The lookup ran on the second-order part alone and counts from 1. Adding TABNC1 turns the
  // positions into places in the whole control list, so with 3 first-order variables position 1
  // becomes 4.
  for (int32 j = 1; j <= n2; ++j) c.PLTCTL[c.PLTNC1 + j] += c.TABNC1;
  c.PLTNC2 = n2;
  if (!slash_or_end()) fail(p, 13146);
}

// Requests a comparison and reads its variables, with lists that default as they do for plots. The
// method follows the CALCULATE switches seen so far; keyword_subcommand sets it again when a
// keyword subcommand comes after COMPARE.
void SRPCMP(Parse& p) {
  SrvCtl& c = SRVCTL;
  c.APPROX = kwflag(6);
  c.EXACTF = !kwflag(6);
  c.CMPREQ = 1;
  flag err = 0;
  auto defaults = [&] {
    c.CMPNSV = SRVTXT.TABNSV;
    for (int32 k = 1; k <= c.CMPNSV; ++k) c.CMPSVL[k] = k;
    all_controls(c.CMPCTL, c.CMPNC1, c.CMPNC2);
  };
  // Used when survival variables were named but no control variables. Without control variables in
  // TABLES, CMPNC1 stays 0 and SRCHEK stops the command with 13190.
  auto control_defaults = [&] {
    c.CMPNC1 = c.CMPNC2 = 0;
    if (SRVWKA.BYDPTH >= 1) {
      c.CMPNC1 = c.TABNC1;
      for (int32 v = 1; v <= c.TABNC1; ++v) c.CMPCTL[v] = v;
    }
    if (SRVWKA.BYDPTH >= 2) add_second_order(c.CMPCTL, c.CMPNC1, c.CMPNC2);
  };
  if (is_word() && CMNSYM.TOKCOD == TC_RESERVED) {
    next(p);
    if (!slash_or_end()) return fail(p, 13175);
    return defaults();
  }
  if (slash_or_end()) return defaults();
  if (!is_word()) return fail(p, 13175);
  PRVRL2(p.W, p.pos, 0, STOP_BY, 2, &c.SVDICX[1], SRVTXT.TABNSV, 1, &c.CMPSVL[1], MAXSV, c.CMPNSV, err);
  if (err) return fail(p, 13150, 1);
  if (slash_or_end()) return control_defaults();
  if (!is_code(TC_BY)) return fail(p, 13175);
  next(p);
  c.CMPNC1 = c.CMPNC2 = 0;
  if (slash_or_end()) return control_defaults();
  if (SRVWKA.BYDPTH < 1) return fail(p, 13149);
  PRVRL2(p.W, p.pos, 0, STOP_BY, 2, &c.CTDICX[1], c.TABNC1, 1, &c.CMPCTL[1], MAXCT, c.CMPNC1, err);
  if (err) return fail(p, 13151, 1);
  if (slash_or_end()) {
    if (SRVWKA.BYDPTH >= 2) add_second_order(c.CMPCTL, c.CMPNC1, c.CMPNC2);
    return;
  }
  if (!is_code(TC_BY)) return fail(p, 13175);
  next(p);
  if (SRVWKA.BYDPTH != 2) return fail(p, 13149);
  if (slash_or_end()) return add_second_order(c.CMPCTL, c.CMPNC1, c.CMPNC2);
  int32 n2 = 0;
  PRVRL2(p.W, p.pos, 0, STOP_SLASH, 1, &c.CTDICX[c.TABNC1 + 1], c.TABNC2, 1, &c.CMPCTL[c.CMPNC1 + 1],
         MAXCT - c.CMPNC1, n2, err);
  if (err) return fail(p, 13151, 1);
  for (int32 j = 1; j <= n2; ++j) c.CMPCTL[c.CMPNC1 + j] += c.TABNC1;
  c.CMPNC2 = n2;
  if (!slash_or_end()) fail(p, 13175);
}

// One keyword of keyword subcommand g (1 MISSING, 2 PRINT, 3 CALCULATE, 4 WRITE).
void keyword(int g, int kw, const bool* given) {
  int32* K = CMNGLB.KWFLAG;
  auto warn = [](int32 n) { ERROR(n, 3, 2); };
  switch (g) {
    case 1:
      // The given entry is set only after a whole subcommand, so it is true here only when MISSING
      // is repeated; the earlier choice is then dropped with a warning.
      if (given[1]) {
        K[1] = K[2] = 0;
        warn(13157);
      }
      if (kw == 1 || kw == 2) {
        if (K[kw]) warn(13156);
        else K[kw] = 1;
      }
      break;
    case 2:
      if (given[2]) warn(13158);
      if (kw == 4) {
        if (K[4]) { warn(13161); break; }
        // NOTABLE cancels a WRITE read before it, but a WRITE read after NOTABLE leaves both
        // switches set, and the tables are then written without being printed.
        if (K[8] || K[9]) {
          warn(13164);
          K[8] = K[9] = 0;
        }
        K[4] = 1;
      } else {
        K[4] = 0;
      }
      break;
    case 3:
      if (given[3]) {
        K[3] = K[5] = K[6] = K[7] = 0;
        warn(13159);
      }
      // EXACT needs no switch, because exact comparison is what remains when the approximate
      // switch is off.
      if (kw == 12) break;
      if (K[kw]) warn(13162);
      else K[kw] = 1;
      break;
    case 4:
      if ((kw == 8 || kw == 9) && K[kw]) { warn(13163); break; }
      // Writing needs the life tables, so it overrides the switch that would leave them out.
      if ((kw == 8 || kw == 9) && K[3]) {
        warn(13164);
        K[3] = 0;
      }
      if (given[4]) {
        K[8] = K[9] = 0;
        warn(13160);
      }
      if (kw == 8 || kw == 9) K[kw] = 1;
      break;
  }
}

void keyword_subcommand(Parse& p, int g, bool* given) {
  if (!is_word()) {
    if (given[g]) ERROR(13156 + g, 3, 2);
    if (g == 4) keyword(4, 8, given);   // WRITE alone writes the tables
    given[g] = true;
    return;
  }
  while (is_word()) {
    int32 kw = 0;
    if (!QABMCH(token(), KeyTable(KEYWRD), 13, kw)) {
      ERROR(13151 + g, 3, 3);
      skip_to_slash(p);
      break;
    }
    // A keyword that belongs to another subcommand is an error, yet reading goes on to the next
    // word. An unknown word skips the rest of the subcommand instead.
    if (!ACCEPT[g][kw]) ERROR(13151 + g, 3, 3);
    else keyword(g, kw, given);
    next(p);
  }
  if (SRVCTL.CMPREQ) {
    SRVCTL.APPROX = kwflag(6);
    SRVCTL.EXACTF = !kwflag(6);
  }
  given[g] = true;
}

// The checks of the whole command, after its last subcommand.
void SRCHEK(Parse& p) {
  // Findings are collected over all variables first, so a line can name each variable while the
  // numbered error comes once per kind.
  SrvCtl& c = SRVCTL;
  const int32 nsv = SRVTXT.TABNSV;
  bool type = false, status = false, role_status = false, role_control = false, role_second = false;
  int32 at = 0;
  for (int32 k = 1; k <= nsv; ++k) {
    DICGET(c.SVDICX[k], p.W);
    if (CMNDIC.VARTYP != 0) {
      line("Variable ", CText(CMADIC.VARNAM, 8), " is alphanumeric, according to its format.");
      type = true;
    }
    if (p.status_given && c.STDICX[k] > 0) {
      DICGET(c.STDICX[k], p.W);
      if (CMNDIC.VARTYP != 0) {
        line("Variable ", CText(CMADIC.VARNAM, 8), " is alphanumeric, according to its format.");
        type = true;
      } else if (QSIMTC(c.STDICX[k], &c.SVDICX[1], nsv, at) ||
                 (c.TABNCT > 0 && QSIMTC(c.STDICX[k], &c.CTDICX[1], c.TABNCT, at))) {
        role_status = true;
      }
    } else {
      DICGET(c.SVDICX[k], p.W);
      line("Variable ", CText(CMADIC.VARNAM, 8), " has no corresponding status variable");
      status = true;
    }
  }
  for (int32 v = 1; v <= c.TABNCT; ++v) {
    DICGET(c.CTDICX[v], p.W);
    if (CMNDIC.VARTYP != 0) {
      line("Variable ", CText(CMADIC.VARNAM, 8), " is alphanumeric, according to its format.");
      type = true;
    } else {
      if (QSIMTC(c.CTDICX[v], &c.SVDICX[1], nsv, at)) role_control = true;
      if (v > c.TABNC1 && QSIMTC(c.CTDICX[v], &c.CTDICX[1], c.TABNC1, at)) role_second = true;
    }
  }
  auto stop = [&](int32 n) {
    ERROR(n, 1, 3);
    c.SRABRT = 1;
  };
  if (nsv == 0) stop(13136);   // TABLES named no survival variable
  if (type) stop(13180);
  if (status) stop(13182);
  if (c.CMPREQ && c.CMPNC1 == 0) stop(13190);
  // Interval counts are needed for printed or written tables and plots, and also for conditional
  // or approximate comparisons, since SRCMPA works from the counts. An exact comparison with the
  // tables switched off needs none and may omit INTERVAL.
  c.TABREQ = !(kwflag(3) || kwflag(4)) || (c.PLTREQ && !kwflag(3)) || kwflag(8) || kwflag(9) ||
             (c.CMPREQ && (kwflag(5) || kwflag(6)));
  if (c.TABREQ && SRVTXT.INTNPR == 0) {
    line(" The intervals = specification is missing.");
    stop(13196);
  }
  if (!c.TABREQ && !c.CMPREQ) stop(13191);
  if (role_status) stop(13112);
  if (role_control) stop(13113);
  if (role_second) stop(13114);
}

}  // namespace

void SRPARS(void* W, int32& /*ncol*/, int32& /*nobx*/, int32& nrow) {
  SrvCtl& c = SRVCTL;
  Parse p{W};
  c.SRABRT = 0;
  int errors = 0;
  bool first = true;
  // The switches of a previous SURVIVAL command must not carry over into this one.
  for (int k = 1; k <= 13; ++k) CMNGLB.KWFLAG[k] = 0;
  // FORLST is outside the structures that SRINIT resets, so it has to be cleared here.
  std::fill(std::begin(FORLST), std::end(FORLST), 0);
  nrow = 1;
  int32 status = 0;
  SSTACK(W, p.pos, 1, status);
  if (status == 1) ERROR(13101, 1, 3);
  const char blank8[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  STATOP(CText(blank8, 8), 0, CText(blank8, 8), 0, W);
  if (CMNGLB.ERRFLG) ++errors;
  if (status == 1) {
    ERROR(13197, 1, 3);
    c.SRABRT = 1;
    SSDELS(W, p.pos);
    return;
  }
  SSETPT(W, p.pos, 1);
  next(p);
  // Without data every variable named would fail as well: the one cause is said alone.
  if (CMNDIC.CURDIC == 0) {
    ERROR(4096, 1, 3);
    c.SRABRT = 1;
    SSDELS(W, p.pos);
    return;
  }
  int state = 1;
  bool given[5] = {};
  for (;;) {
    const int cls = is_word() ? 0 : is_slash() ? 1 : is_end() ? 2 : 3;
    // State 1 expects a subcommand name; states 2 to 10 are the bodies of the nine subcommands in
    // SUBCMD order. A slash or the end starts the reader of PLOTS, COMPARE and the keyword
    // subcommands, which may stand alone, but not the first three readers.
    const int action = ACTION[cls][state - 1];
    if (action == 3) {
      if (first) {
        ERROR(13196, 3, 3);
        ++errors;
      }
      break;
    }
    switch (action) {
      case 1: {
        int32 entry = 0;
        if (!QABMCH(token(), KeyTable(SUBCMD), 9, entry)) {
          ERROR(13101, 3, 3);
          SSDELS(W, p.pos);   // the stack is released on this way out too
          c.SRABRT = 1;
          return;
        }
        // TABLES must be first and may not be repeated. PLOTS as the first name and a second
        // TABLES both make the two sides differ; the subcommand is still read so that its own
        // errors show.
        if ((entry == 1) != first) {
          ERROR(13105, 3, 3);
          ++errors;
        }
        first = false;
        state = entry + 1;
        next(p);
        continue;
      }
      case 2: next(p); continue;
      case 4:
        if (!is_code(TC_EQ)) {
          ERROR(13199, 3, 3);
          ++errors;
        }
        next(p);
        continue;
      case 10:
        // PLOTS may go straight to a parenthesis, so that token is left current for SRPPLT instead
        // of being passed over.
        if (!is_code(TC_EQ) && !is_code(TC_LPAREN)) {
          ERROR(13198, 3, 3);
          ++errors;
          next(p);
          continue;
        }
        [[fallthrough]];
      case 5: case 6: case 7: case 8: case 9:
        if (action == 5) SRPTAB(p);
        else if (action == 6) SRPINT(p, nrow);
        else if (action == 7) SRPSTA(p);
        else if (action == 9) SRPCMP(p);
        else SRPPLT(p);
        // Clearing the switch after counting keeps one failed subcommand from marking the next one
        // as failed.
        if (c.SRABRT) {
          ++errors;
          c.SRABRT = 0;
        }
        state = 1;
        continue;
      default:   // 11 to 14: the keyword subcommands
        keyword_subcommand(p, action - 10, given);
        state = 1;
        continue;
    }
  }
  // The checks of the whole command rely on complete lists, so they are skipped after any error.
  if (errors > 0 || CMNGLB.ERRFLG) {
    c.SRABRT = 1;
    SSDELS(W, p.pos);
    return;
  }
  SRCHEK(p);
  SSDELS(W, p.pos);
  if (CMNGLB.ERRFLG || c.SRABRT) {
    c.SRABRT = 1;
    return;
  }
  OBINIT(W);
  // The switch is set before OBPINI, so SRSURV calls OBPEND even if that call reports an error or
  // is skipped under NOEXEC.
  SRVOPN.pass = true;
  if (!CMNGLB.NOEXEC) OBPINI(W);
  if (CMNGLB.ERRFLG) c.SRABRT = 1;
}

// Removes repeats in place, keeping the first of each in order: 4 7 4 9 becomes 4 7 9 with n = 3.
// The message is given once, however many entries were dropped.
void LSTDUP(int32* list, int32& n, int32 message) {
  if (n < 2) return;
  int32 kept = 0;
  bool dropped = false;
  for (int32 i = 0; i < n; ++i) {
    int32 at = 0;
    if (kept > 0 && QSIMTC(list[i], list, kept, at)) {
      dropped = true;
      continue;
    }
    list[kept++] = list[i];
  }
  n = kept;
  if (dropped) ERROR(message, 2, 2);
}

// Each sum covers the values before its own entry: 3, 2, 4 give 0, 3, 5 and a total of 9. An empty
// list gives a total of 1, so a product of cell counts is not wiped out by a missing order.
void CUMSUM(const real64* values, int32* sums, int32 n, int32& total) {
  if (n <= 0) {
    total = 1;
    return;
  }
  real64 sum = 0;
  for (int32 i = 0; i < n; ++i) {
    sums[i] = static_cast<int32>(std::min(sum, 2.0e9));
    sum += values[i];
  }
  // The clamp keeps the conversion within int32; a cell total held at 2.0e9 is still large enough
  // for SRWKSP to refuse.
  total = static_cast<int32>(std::clamp(sum, -2.0e9, 2.0e9));
}
