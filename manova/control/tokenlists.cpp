// Token readers shared by the subcommand readers: number lists, analysis-variable lists,
// error terms, optional numbers, means requests and the skippers.
// Each reader reports its own syntax errors (class 3, level 3) and leaves ABORT set.
#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "host/koracom.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_end;
using parse::at_number;
using parse::at_slash_or_end;
using parse::next;
using parse::syntax;

namespace {

CText token() { return CText(CMASYM.TOKTXT, static_cast<int32>(sizeof CMASYM.TOKTXT)); }

// The current word as an analysis variable: its position in the first of the three name lists
// (names of the variable list, second list, current names) that holds it.
bool analysis_variable(int32* Wi, int32& position) {
  position = 0;
  if (CMNSYM.TOKCLS != TK_WORD) return false;
  const int32 lists[3] = {MNVWKA.IDPOLD, MNVWKA.IDPNM2, MNVWKA.IDEPNM};
  for (int32 loc : lists)
    if (loc > 0 && QMTQI8(CMASYM.TOKTXT, Wi + (loc - 1), MNVCTL.NDEP, position)) return true;
  return false;
}

// Index (1 to 6) of the current word in the error-term keyword table, 0 when none.
int32 error_keyword() {
  int32 index = 0;
  if (CMNSYM.TOKCLS != TK_WORD) return 0;
  QABMCH(token(), KeyTable(&MNVCTL.ERRNAM[0][0], 8), 6, index);
  return index;
}

bool at_stop(const int32* codes, int32 ncodes) {
  int32 index = 0;
  return !at_end() && QSIMTC(CMNSYM.TOKCOD, codes, ncodes, index);
}

}  // namespace

void NUMLST(void* W, const int32& loc, const int32& max, int32& count, int32& err) {
  real64* v = static_cast<real64*>(W) + (loc - 1);
  count = 0;
  err = 0;
  auto fail = [&err](int32 number) {
    syntax(number);
    err = number;
  };
  if (!at_code(TC_LPAREN)) next(W);
  const bool paren = at_code(TC_LPAREN);
  if (paren) next(W);
  while (!at_slash_or_end() && !at_code(TC_RPAREN)) {
    if (!at_code(TC_STAR)) {
      if (++count > max) return fail(12027);
      if (!at_number()) return fail(12028);
      v[count - 1] = CMNSYM.TOKVAL;
      next(W);
      continue;
    }
    // r*x: the number just read is the repeat count of the next one.
    const real64 repeat = count > 0 ? v[count - 1] : 0.0;
    if (count == 0 || !QDINT(repeat) || repeat <= 0.0) return fail(12029);
    next(W);
    if (!at_number()) return fail(12028);
    if (repeat > static_cast<real64>(max) - count + 1) return fail(12027);
    const int32 r = static_cast<int32>(repeat);
    for (int32 k = count; k < count + r; ++k) v[k - 1] = CMNSYM.TOKVAL;
    count += r - 1;
    next(W);
  }
  if (paren != at_code(TC_RPAREN)) return fail(12030);
  if (paren) next(W);
}

void NUMLSP(void* W, const int32& loc, const int32& nrow, const int32& ncol, int32& err) {
  const int64_t cells = static_cast<int64_t>(nrow) * ncol;
  const int32 max = cells > INT32_MAX ? INT32_MAX : static_cast<int32>(cells);
  int32 count = 0;
  NUMLST(W, loc, max, count, err);
  if (err == 0 && count < max) {
    syntax(12031);
    err = 12031;
  }
}

// ABORT is clear whenever a caller reaches this reader (each caller returns at the first
// error), so it doubles as the failure flag without wiping an earlier failure.
void VNRNGE(void* W, int32& first, int32& last) {
  int32* Wi = static_cast<int32*>(W);
  if (!analysis_variable(Wi, first)) {
    MNVCTL.ABORT = 1;
    return;
  }
  last = first;
  next(W);
  if (!QEQUAL("TO ")) return;
  next(W);
  if (at_slash_or_end() || !analysis_variable(Wi, last)) {
    MNVCTL.ABORT = 1;
    return;
  }
  next(W);
}

void VNLIST(void* W, const int32& loc, int32& count, const int32* codes, const int32& ncodes,
            const flag& store, int32& err) {
  int32* list = static_cast<int32*>(W) + (loc - 1);
  count = 0;
  err = 0;
  while (!at_end() && !at_stop(codes, ncodes)) {
    int32 first = 0, last = 0;
    VNRNGE(W, first, last);
    if (MNVCTL.ABORT) {
      err = 9999;
      return;
    }
    if (last < first) {
      syntax(12070);
      return;
    }
    for (int32 v = first; v <= last; ++v) {
      ++count;
      if (store) list[count - 1] = v;
    }
  }
}

// A numbered error term must name one of the ten terms a design can define: anything else
// would index past the per-error-term table.
void ERRPRS(int32* Wi, real64* Wr, int32& code) {
  code = 0;
  next(Wi);
  if (at_slash_or_end()) return;
  if (at_code(TC_EQ)) {
    next(Wi);
    if (at_slash_or_end()) return;
  }
  if (parse::at_word("DECREM")) {
    code = 3;
    next(Wi);
    return;
  }
  if (const int32 first = error_keyword(); first > 0) {
    next(Wi);
    int32 second = 0;
    if (at_code(TC_PLUS)) {
      next(Wi);
      second = error_keyword();
      if (second == 0) return syntax(12078);
      next(Wi);
    }
    const int32 combined = MNVWKA.ERRCMB[second][first];
    if (combined < 0) return syntax(12078);
    code = combined;
    return;
  }
  if (at_number()) {
    const real64 n = CMNSYM.TOKVAL;
    if (!QDINT(n)) return syntax(12062);
    if (n < 1.0 || n > 10.0) return syntax(12245);
    code = static_cast<int32>(n + 3.5);
    next(Wi);
    return;
  }
  syntax(12078);
}

void OPTNUM(int32* Wi, real64* Wr, int32& toksta, const real64& def, real64& value, flag& err) {
  err = 0;
  value = def;
  SSNXT1(Wi, toksta);
  if (!at_number()) {
    err = 1;
    return;
  }
  value = CMNSYM.TOKVAL;
  if (value <= 0.0 || value >= 1.0) return;   // the caller tests the range
  SSNXT1(Wi, toksta);
  if (!at_code(TC_RPAREN)) err = 1;
}

// Factors named twice in one request count once: the mask is a set of factors.
void MNTABL(void* W, const int32& facloc, const int32& nfac, int32& mask, int32* facflg,
            const int32* codes, const int32& ncodes) {
  constexpr int32 FLAGS = static_cast<int32>(sizeof MNVWKA.FACFLG / sizeof(int32));
  int32* Wi = static_cast<int32*>(W);
  mask = -1;
  for (int32 k = 0; k < FLAGS; ++k) facflg[k] = 0;
  if (at_slash_or_end() || at_stop(codes, ncodes)) return;
  mask = 0;
  for (;;) {
    if (parse::at_word("CONSTANT")) {
      mask = 0;
      next(W);
      return;
    }
    int32 k = 0;
    if (CMNSYM.TOKCLS != TK_WORD || !QMTQI8(CMASYM.TOKTXT, Wi + (facloc - 1), nfac, k))
      return syntax(12092);
    if (k <= FLAGS) facflg[k - 1] = 1;
    mask |= 1 << (k - 1);
    next(W);
    if (at_end() || at_stop(codes, ncodes)) return;
    if (!at_code(TC_BY) && !at_code(TC_STAR)) return;
    next(W);
    if (at_slash_or_end()) return syntax(12092);
  }
}

void MNSPEC(int32* Wi, real64* Wr, const int32& tabloc, const int32& varloc, int32& tcount,
            int32& vcount, const flag& stop1, flag& stop2, flag& tabgiven, flag& vargiven) {
  const bool later = MNVWKA.LATPAS;
  tcount = 0;
  vcount = 0;
  tabgiven = 0;
  vargiven = 0;
  bool open = false;
  // The host's error flag may stand from an earlier subcommand's error, which the first pass
  // reported and read past: only an error raised here ends the request.
  const flag errflg = CMNGLB.ERRFLG;
  auto failed = [errflg]() { return MNVCTL.ABORT || (CMNGLB.ERRFLG && !errflg); };
  while (!at_slash_or_end() && !stop1 && !stop2) {
    if (at_code(TC_LPAREN)) {
      open = true;
    } else if (QEQUAL("VAR")) {
      vargiven = 1;
      next(Wi);
      if (!at_code(TC_LPAREN)) {
        syntax(12072);
        break;
      }
      next(Wi);
      const int32 codes[1] = {TC_RPAREN};
      const flag store = later ? 1 : 0;
      int32 err = 0;
      VNLIST(Wi, varloc, vcount, codes, 1, store, err);
      if (err != 0) {
        MNVCTL.ABORT = 0;
        syntax(12099);
        break;
      }
      if (MNVCTL.ABORT) break;   // a backward range, reported by the list reader
      if (!at_code(TC_RPAREN)) {
        syntax(12074);
        break;
      }
    } else if (QEQUAL("ERR")) {
      next(Wi);
      if (!at_code(TC_LPAREN)) {
        syntax(12078);
        break;
      }
      ERRPRS(Wi, Wr, MNVCTL.PMERRT);
      if (MNVCTL.ABORT) break;
      if (MNVCTL.PMERRT > 0 && later) ERROR(12119, 1, 2);   // means have no error term
      MNVCTL.PMERRT = 0;
      if (!at_code(TC_RPAREN)) {
        syntax(12078);
        break;
      }
    } else if (QEQUAL("TAB")) {
      tabgiven = 1;
      next(Wi);
      if (!at_code(TC_LPAREN)) {
        syntax(12101);
        break;
      }
      next(Wi);
      const int32 codes[2] = {TC_SLASH, TC_RPAREN};
      for (;;) {
        int32 mask = -1;
        MNTABL(Wi, MNVWKA.IFACNM, MNVCTL.NBFAC, mask, MNVWKA.FACFLG, codes, 2);
        if (failed() || mask < 0) break;
        ++tcount;
        if (later) Wi[tabloc - 1 + tcount - 1] = mask;
      }
      if (failed()) break;
      if (!at_code(TC_RPAREN)) {
        syntax(12101);
        break;
      }
    } else if (QEQUAL("CMO")) {
      // accepted; nothing to set
    } else if (QEQUAL("PLO")) {
      MNVCTL.PLPME = 1;
    } else {
      if (!at_code(TC_RPAREN)) {
        syntax(12098);
        break;
      }
      if (!open) break;   // the caller's closing parenthesis
      open = false;
    }
    if (at_code(TC_SLASH)) break;
    next(Wi);
  }
  if (!vargiven && !MNVCTL.ABORT) {
    vcount = MNVCTL.NDEP;
    if (later)
      for (int32 v = 1; v <= MNVCTL.NDEP; ++v) Wi[varloc - 1 + v - 1] = v;
  }
  MNVCTL.PLPME = MNVCTL.PLPME && !MNVCTL.MATIN;
  MNVCTL.PRDMNF = MNVCTL.PRDMNF || MNVCTL.PLPME;
  if (vargiven && !tabgiven) stop2 = 1;
}

void SKPSUB(void* W, int32& toksta) {
  while (!at_slash_or_end()) SSNXT1(W, toksta);
}

void WSFSKP(int32* Wi, real64* Wr) {
  do next(Wi);
  while (!at_slash_or_end());
}

int32 WKLOCN(CText name, void* W) {
  const int32 slot = IWDNDX(name, &MNVCTL.WKNAME[0][0], 6, 6, MNVWKA.WKHIGH);
  return slot > 0 ? MNVWKA.WKLOC[slot - 1] : 0;
}
