// CONTRAST and PARTITION: the contrast of one factor and the split of its degrees of freedom.
// Both are read on every pass, in command order, so a setting holds from the next design on.
#include <cstring>

#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_end;
using parse::at_number;
using parse::at_slash_or_end;
using parse::next;
using parse::syntax;

namespace {

enum Contrast : int32 {
  DEVIATION = 1, SPECIAL, POLYNOMIAL, DIFFERENCE, HELMERT, SIMPLE, REPEATED, NONE
};

CText token() { return CText(CMASYM.TOKTXT, static_cast<int32>(sizeof CMASYM.TOKTXT)); }

// The current word as a factor, between-subjects factors first: its number, 0 when none.
int32 factor_named(int32* Wi) {
  int32 k = 0;
  if (CMNSYM.TOKCLS != TK_WORD) return 0;
  if (!QMTQI8(CMASYM.TOKTXT, Wi + (MNVWKA.IFACNM - 1), MNVCTL.NFACT, k)) return 0;
  return k;
}

// Work-array name of factor k's SPECIAL matrix or POLYNOMIAL metric: ICNP and k in two places.
void array_name(int32 k, char name[6]) {
  std::memcpy(name, "ICNP  ", 6);
  ENCDIC(k, name, 5, 2);
}

// Bytes of the contrast array of a factor with this many levels.
int32 array_bytes(int32 code, int32 levels) {
  return (code == SPECIAL ? levels * levels : levels) * 8;
}

void out_of_memory() {
  ERROR(12002, 1, 3);
  MNVCTL.ABORT = 1;
}

}  // namespace

void CONPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  const bool later = w.LATPAS;
  next(Wi);
  int32 k = 0;
  if (at_code(TC_LPAREN)) {
    next(Wi);
    k = factor_named(Wi);
    if (k == 0) return syntax(12020);
    next(Wi);
    if (!at_code(TC_RPAREN)) return syntax(12020);
    next(Wi);
  } else {
    if (c.NFACT != 1) return syntax(12020);
    k = 1;
  }
  const int32 levels = c.NLEVS[k - 1];
  if (c.CONARG[k - 1] > 0 && !later) w.MEMTOT -= array_bytes(c.CONTYP[k - 1], levels);

  if (at_code(TC_EQ)) next(Wi);
  int32 code = 0;
  if (CMNSYM.TOKCLS != TK_WORD || !QABMCH(token(), KeyTable(&c.CONNAM[0][0], 8), 8, code))
    return syntax(12021);

  // An earlier array of the factor goes whatever the new contrast: the memory count above no
  // longer holds it.
  char name[6];
  array_name(k, name);
  WKFREE(CText(name, 6), Wi);
  c.CONARG[k - 1] = 0;
  c.CONTYP[k - 1] = code;

  const bool within = w.WSFGIV && k > c.NBFAC;
  if (!later && within && levels > 2) {
    if (code == SPECIAL)
      ERROR(12252, 3, 2);
    else if (code == DEVIATION || code == SIMPLE || code == REPEATED)
      ERROR(12251, 3, 2);
  }

  switch (code) {
    case DEVIATION:
    case SIMPLE:
      next(Wi);
      if (at_code(TC_LPAREN)) {
        next(Wi);
        const real64 r = CMNSYM.TOKVAL;
        if (!at_number() || !QDINT(r) || r < 1.0 || r > levels) return syntax(12022);
        next(Wi);
        if (!at_code(TC_RPAREN)) return syntax(12022);
        c.CONARG[k - 1] = -static_cast<int32>(r);
        next(Wi);
      }
      break;
    case SPECIAL: {
      int32 loc = 0;
      if (WKALOC(CText(name, 6), loc, levels * levels, 8, Wi)) return out_of_memory();
      if (!later) w.MEMTOT += array_bytes(SPECIAL, levels);
      c.CONARG[k - 1] = loc;
      int32 err = 0;
      NUMLSP(Wi, loc, levels, levels, err);
      if (err != 0) return syntax(12024);
      break;
    }
    case POLYNOMIAL: {
      int32 loc = 0;
      if (WKALOC(CText(name, 6), loc, levels, 8, Wi)) return out_of_memory();
      if (!later) w.MEMTOT += array_bytes(POLYNOMIAL, levels);
      c.CONARG[k - 1] = loc;
      int32 count = 0, err = 0;
      NUMLST(Wi, loc, levels, count, err);
      if (err != 0) return syntax(12025);
      if (count > 0 && count < levels) return syntax(12032);
      // Two levels at one value are one point of the metric: the factor would lose a degree
      // of freedom unseen. The factor's name follows the message.
      const real64* metric = Wr + (loc - 1);
      for (int32 i = 1; i < count; ++i)
        for (int32 j = 0; j < i; ++j)
          if (metric[i] == metric[j]) {
            syntax(12033);
            PSBSET(c.PLINE, c.PLEN);
            PSBH(c.PLINE, c.PLEN, "  Factor ", 9);
            APNAME(c.PLINE, c.PLEN, Wi + (w.IFACNM - 1) + 2 * (k - 1));
            PSBEND(c.PLINE, c.PLEN);
            PRTSTR(c.PLINE, c.PLEN);
            return;
          }
      if (count == 0)
        for (int32 j = 1; j <= levels; ++j) Wr[loc - 1 + j - 1] = j;
      break;
    }
    default:
      next(Wi);
      break;
  }
  if (CMNSYM.TOKCLS == TK_WORD) return syntax(12023);
  if (!at_slash_or_end()) return syntax(12061);
}

void PARPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  next(Wi);
  int32 k = 0;
  int32 listopen = 0;   // token index of a "(" that opens the list of the only factor
  if (at_code(TC_LPAREN)) {
    const int32 paren = CMNSYM.TOKIDX;
    next(Wi);
    if (at_number()) {
      if (c.NFACT != 1) return syntax(12056);
      k = 1;
      listopen = paren;
    } else {
      k = factor_named(Wi);
      if (k == 0) return syntax(12057);
      next(Wi);
      if (!at_code(TC_RPAREN)) return syntax(12058);
      next(Wi);
      if (at_slash_or_end()) {
        // The factor alone: its default parts of one degree of freedom each.
        const int32 none = 0;
        CONDEF(Wi + (w.ILEVSZ - 1), Wi + (w.ILEVCU - 1), nullptr, none, k, nullptr);
        return;
      }
      if (at_code(TC_EQ)) next(Wi);
    }
  } else if (at_code(TC_EQ) || at_end()) {
    if (c.NFACT != 1) return syntax(12056);
    k = 1;
    if (at_code(TC_EQ)) next(Wi);
  } else {
    return syntax(12055);
  }

  if (listopen > 0) parse::back_to(Wi, listopen);
  if (!at_code(TC_LPAREN)) return syntax(12059);
  const int32 levels = c.NLEVS[k - 1];
  int32 loc = 0;
  if (WKALOC("IDFVEC", loc, levels, 8, Wi)) return out_of_memory();
  int32 count = 0, err = 0;
  NUMLST(Wi, loc, levels - 1, count, err);
  bool ok = err == 0;
  if (!ok) {
    syntax(12060);
  } else if (count == 0) {
    ok = false;
    syntax(12059);
  } else {
    real64 sum = 0.0;
    for (int32 j = 0; j < count && ok; ++j) {
      const real64 df = Wr[loc - 1 + j];
      ok = df >= 0.0 && QDINT(df);
      sum += df;
    }
    if (!ok || sum >= levels) {
      ok = false;
      syntax(12060);
    }
  }
  if (ok) {
    CONDEF(Wi + (w.ILEVSZ - 1), Wi + (w.ILEVCU - 1), Wr + (loc - 1), count, k, nullptr);
    if (!at_slash_or_end()) syntax(12061);
  }
  WKFREE("IDFVEC", Wi);
}
