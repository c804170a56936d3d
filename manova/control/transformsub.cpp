// TRANSFORM, WSDESIGN, RENAME and MEASURES: the variables an analysis works on and their names.
// TRANSFORM and WSDESIGN share one reader; the design set-up builds the matrix they describe.
#include <algorithm>
#include <cstring>

#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_end;
using parse::at_number;
using parse::at_slash_or_end;
using parse::name_at;
using parse::next;
using parse::syntax;

namespace {

enum Contrast : int32 {
  DEVIATION = 1, SPECIAL, POLYNOMIAL, DIFFERENCE, HELMERT, SIMPLE, REPEATED, NONE
};

CText token() { return CText(CMASYM.TOKTXT, static_cast<int32>(sizeof CMASYM.TOKTXT)); }

bool same_name(const char* a, const char* b) { return INAMCP(a, b) == 0; }

// Variable v (1-based) takes the new name as its current name and in the right-justified copy
// the displays use. The second list keeps the name the variable starts each split group with:
// the reset after the data pass restores the current names from it, and the designs ahead of
// the transformation in the command analyse the variables untransformed.
void give_name(int32* Wi, int32 v, const char name[8]) {
  const MnvWka& w = MNVWKA;
  std::memcpy(name_at(Wi, w.IDEPNM, v), name, 8);
  std::memcpy(name_at(Wi, w.IDPNMR, v), name, 8);
  RJUST8(name_at(Wi, w.IDPNMR, v));
}

// Transformed variables are named T and a number while no RENAME has named them and the user
// has not renamed this one.
bool may_rename(int32* Wi, int32 v) {
  return !MNVWKA.RENGIV && same_name(name_at(Wi, MNVWKA.IDEPNM, v), name_at(Wi, MNVWKA.IDPOLD, v));
}

void name_numbered(int32* Wi, int32 v, int32 number) {
  if (!may_rename(Wi, v)) return;
  char root[8], name[8];
  std::memset(root, ' ', 8);
  root[0] = 'T';
  JOIN(root, number, name);
  give_name(Wi, v, name);
}

void out_of_memory() {
  ERROR(12002, 1, 3);
  MNVCTL.ABORT = 1;
}

// WSDESIGN names: T and the variable's number; the covariates given in parentheses take T and
// the first seven characters of their own name, when those seven characters tell them apart.
void name_within(int32* Wi) {
  const MnvCtl& c = MNVCTL;
  const MnvWka& w = MNVWKA;
  if (w.RENGIV) return;
  const int32* select = Wi + (w.IVRSEL - 1);
  bool by_name = c.NCOVPR > 0 && c.COVPOS > 0;
  for (int32 a = c.COVPOS; by_name && a <= c.NDEP; ++a) {
    if (select[a - 1] <= 0) continue;
    for (int32 b = a + 1; b <= c.NDEP && by_name; ++b)
      if (select[b - 1] > 0 && QCMPNN(name_at(Wi, w.IDPOLD, a), 1, name_at(Wi, w.IDPOLD, b), 1, 7))
        by_name = false;
  }
  for (int32 v = 1; v <= c.NDEP; ++v) {
    int32 first = 0;   // the first copy of the covariate that v repeats
    if (by_name && v >= c.COVPOS)
      for (int32 u = v; u >= c.COVPOS && first == 0; --u)
        if (select[u - 1] > 0) first = u;
    if (first == 0) {
      name_numbered(Wi, v, v);
      continue;
    }
    if (!may_rename(Wi, v)) continue;
    char root[8], name[8];
    root[0] = 'T';
    std::memcpy(root + 1, name_at(Wi, w.IDPOLD, first), 7);
    JOIN(root, -1, name);
    give_name(Wi, v, name);
  }
}

void wsdesign(int32* Wi) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  if (c.NWFAC == 0 || c.WSPROD == 0) return syntax(12075);
  if (c.NDEP % c.WSPROD != 0) return syntax(12064);
  c.TRNDIM = c.WSPROD;
  c.TRNNV = c.NDEP;
  c.TRNORT = 1;
  // The measures of every group stand where the variable list put them.
  for (int32 v = 1; v <= c.NDEP; ++v) Wi[w.ITRNVL - 1 + v - 1] = v;
  name_within(Wi);
  w.DSGFLG = 1;
  MNVCTL.TRNSTP = 1;
  c.DSNLST = 0;
  c.WSELST = 0;
  if (!w.LATPAS) ++c.TRNCNT;
  if (!w.WSDGIV) return;
  next(Wi);
  if (at_code(TC_EQ)) next(Wi);
  if (!at_slash_or_end()) c.DSNLST = c.WSELST = 1;
}

// The list of TRANSFORM: groups of p variables, the group size p and the variable count.
// Variables are named as they are read.
bool transform_list(int32* Wi, int32& p, int32& count) {
  const MnvCtl& c = MNVCTL;
  int32* list = Wi + (MNVWKA.ITRNVL - 1);
  p = 0;
  count = 0;
  int32 groups = 0;
  next(Wi);
  for (;;) {
    int32 size = 0;
    while (!at_end() && !at_code(TC_SLASH) && !at_code(TC_RPAREN)) {
      int32 first = 0, last = 0;
      VNRNGE(Wi, first, last);
      if (MNVCTL.ABORT) {
        MNVCTL.ABORT = 0;
        syntax(12065);
        return false;
      }
      if (last < first) {
        syntax(12070);
        return false;
      }
      for (int32 v = first; v <= last; ++v) {
        // Each variable once: the list has room for every analysis variable and no more.
        if (count >= c.NDEP || std::find(list, list + count, v) != list + count) {
          syntax(12043);
          return false;
        }
        list[count++] = v;
        ++size;
        name_numbered(Wi, v, count);
      }
    }
    if (size == 0) {
      syntax(12065);
      return false;
    }
    if (p == 0) p = size;
    if (size != p) {
      syntax(12064);
      return false;
    }
    ++groups;
    if (!at_code(TC_SLASH)) break;
    next(Wi);
  }
  if (!at_code(TC_RPAREN)) {
    syntax(12074);
    return false;
  }
  next(Wi);
  if (groups > 1)
    for (int32 v = 1; v <= c.NDEP; ++v) name_numbered(Wi, v, v);
  return true;
}

// The contrast of TRANSFORM with its argument; the contrast name is the current token.
bool transform_contrast(int32* Wi, real64* Wr, int32 code, int32 p) {
  MnvWka& w = MNVWKA;
  const int32 at = CMNSYM.TOKIDX;
  next(Wi);
  switch (code) {
    case SPECIAL:
    case POLYNOMIAL: {
      const int32 size = code == SPECIAL ? p * p : p;
      if (WKALOC("IDPTR2", w.IDPTR2, size, 8, Wi)) {
        w.IDPTR2 = 0;
        out_of_memory();
        return false;
      }
      // The list readers start from the word before the list; a closing parenthesis of
      // CONTRAST( ... ) right after the name is no list.
      const bool list = !at_slash_or_end() && !at_code(TC_RPAREN);
      int32 count = 0, err = 0;
      if (code == SPECIAL) {
        if (list) {
          parse::back_to(Wi, at);
          NUMLSP(Wi, w.IDPTR2, p, p, err);
        }
        if (!list || err != 0) {
          syntax(12076);
          return false;
        }
        return true;
      }
      if (list) {
        parse::back_to(Wi, at);
        NUMLST(Wi, w.IDPTR2, p, count, err);
        if (err != 0) {
          syntax(12077);
          return false;
        }
      }
      if (count > 0 && count < p) {
        syntax(12032);
        return false;
      }
      if (count == 0)
        for (int32 j = 1; j <= p; ++j) Wr[w.IDPTR2 - 1 + j - 1] = j;
      return true;
    }
    case DIFFERENCE:
    case HELMERT:
      return true;
    default:   // DEVIATION, SIMPLE, REPEATED, NONE: an optional reference category
      if (!at_code(TC_LPAREN)) return true;
      next(Wi);
      if (!at_number() || !QDINT(CMNSYM.TOKVAL)) {
        syntax(12062);
        return false;
      }
      if (CMNSYM.TOKVAL < 1.0 || CMNSYM.TOKVAL > p) {
        syntax(12063);
        return false;
      }
      w.IDPTR2 = -static_cast<int32>(CMNSYM.TOKVAL);
      next(Wi);
      if (!at_code(TC_RPAREN)) {
        syntax(12074);
        return false;
      }
      next(Wi);
      return true;
  }
}

// The request after the list: CONTRAST, BASIS and ORTHONORM ahead of a contrast name, or
// the within-subjects design.
bool transform_spec(int32* Wi, real64* Wr, int32 p) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  int32 open = 0;   // parentheses opened after CONTRAST, BASIS or ORTHONORM
  for (;;) {
    if (QEQUAL("CON"))
      c.TRNBAS = 0;
    else if (QEQUAL("BAS"))
      c.TRNBAS = 1;
    else if (QEQUAL("ORT"))
      c.TRNORT = 1;
    else
      break;
    next(Wi);
    if (at_code(TC_LPAREN)) {
      ++open;
      next(Wi);
    }
    if (at_slash_or_end()) {
      syntax(12063);
      return false;
    }
  }
  auto close = [&]() {
    for (; open > 0 && at_code(TC_RPAREN); --open) next(Wi);
    if (open == 0) return true;
    syntax(12074);
    return false;
  };

  if (QEQUAL("WSD") || QEQUAL("WSM")) {
    if (c.NWFAC == 0 || c.WSPROD == 0) {
      syntax(12075);
      return false;
    }
    if (p % c.WSPROD != 0) {
      syntax(12064);
      return false;
    }
    w.DSGFLG = 1;
    MNVCTL.TRNSTP = 1;
    c.DSNLST = 0;
    c.WSELST = 0;
    next(Wi);
    if (!close()) return false;
    if (at_slash_or_end()) return true;
    if (!w.WSDGIV) {
      syntax(12061);
      return false;
    }
    c.DSNLST = c.WSELST = 1;   // the within-subjects effect list follows
    return true;
  }

  int32 code = 0;
  if (CMNSYM.TOKCLS != TK_WORD || !QABMCH(token(), KeyTable(&c.CONNAM[0][0], 8), 8, code)) {
    syntax(12278);
    return false;
  }
  c.TRNCON = code;
  if (!transform_contrast(Wi, Wr, code, p) || !close()) return false;
  if (at_slash_or_end()) return true;
  syntax(code == DIFFERENCE || code == HELMERT ? 12063 : 12061);
  return false;
}

void transform(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  // Each TRANSFORM says its own form: a BASIS or ORTHONORM of an earlier one, or the
  // orthonormal within-subjects transformation, does not carry over.
  c.TRNBAS = 0;
  c.TRNORT = 0;
  next(Wi);
  int32 p = 0, count = 0;
  bool ok = true;
  if (at_code(TC_LPAREN)) {
    ok = transform_list(Wi, p, count);
  } else {
    p = count = c.NDEP;
    for (int32 v = 1; v <= c.NDEP; ++v) {
      Wi[w.ITRNVL - 1 + v - 1] = v;
      name_numbered(Wi, v, v);
    }
  }
  // The argument of the earlier transformation goes with it.
  WKFREE("IDPTR2", Wi);
  w.IDPTR2 = 0;
  if (ok) {
    if (at_code(TC_EQ)) next(Wi);
    if (at_slash_or_end()) {
      syntax(12283);
      ok = false;
    }
  }
  if (ok) ok = transform_spec(Wi, Wr, p);
  if (!w.LATPAS) {
    WKFREE("IDPTR2", Wi);
    w.IDPTR2 = 0;
  }
  if (!ok) return;
  c.TRNDIM = p;
  c.TRNNV = count;
  if (!w.LATPAS) ++c.TRNCNT;
  c.TRNDON = 1;
  c.TRNONL = 1;
}

// A name of RENAME for the next position: a word of at most 8 characters that is no reserved
// word of DESIGN.
bool plain_name(char name[8]) {
  if (CMNSYM.TOKLEN > 8) {
    syntax(12253);
    return false;
  }
  std::memcpy(name, CMASYM.TOKTXT, 8);
  flag stop = 0;
  RESWRD(name, 1, stop);
  if (stop) MNVCTL.ABORT = 1;
  return !stop;
}

}  // namespace

void TRFPRS(int32* Wi, real64* Wr, const flag& mode) {
  if (mode) return wsdesign(Wi);
  transform(Wi, Wr);
}

void RENPRS(int32* Wi, real64* Wr) {
  const MnvCtl& c = MNVCTL;
  const MnvWka& w = MNVWKA;
  next(Wi);
  if (at_code(TC_EQ)) next(Wi);
  if (at_slash_or_end()) return syntax(12067);
  int32 pos = 0;        // positions named so far
  int32 group_end = 0;  // last position of an open parenthesised group, 0 outside one
  int32 group_start = 0;
  while (!at_slash_or_end()) {
    if (at_code(TC_LPAREN)) {
      if (group_end > 0 || !w.WSFGIV || c.WSPROD <= 0 || pos + c.WSPROD > c.NDEP)
        return syntax(12287);
      group_start = pos;
      group_end = pos + c.WSPROD;
      next(Wi);
      continue;
    }
    if (at_code(TC_RPAREN)) {
      if (group_end == 0 || pos == group_start) return syntax(12288);
      pos = group_end;   // the positions of the group not named keep their names
      group_end = 0;
      next(Wi);
      continue;
    }
    const int32 room = (group_end > 0 ? group_end : c.NDEP) - pos;
    if (at_code(TC_STAR)) {
      if (room <= 0) return syntax(group_end > 0 ? 12256 : 12061);
      ++pos;
      next(Wi);
      continue;
    }
    if (CMNSYM.TOKCLS != TK_WORD) return syntax(12061);
    if (room <= 0) return syntax(group_end > 0 ? 12256 : 12061);
    char first[8];
    if (!plain_name(first)) return;
    next(Wi);
    if (!QEQUAL("TO ")) {
      std::memcpy(name_at(Wi, w.IDEPNM, ++pos), first, 8);
      std::memcpy(name_at(Wi, w.IDPNMR, pos), first, 8);
      RJUST8(name_at(Wi, w.IDPNMR, pos));
      continue;
    }
    next(Wi);
    if (CMNSYM.TOKCLS != TK_WORD) return syntax(12254);
    if (CMNSYM.TOKLEN > 8) return syntax(12253);
    char last[8], root1[8], root2[8];
    std::memcpy(last, CMASYM.TOKTXT, 8);
    int32 n1 = 0, n2 = 0;
    SPLIT(first, root1, n1);
    SPLIT(last, root2, n2);
    if (n1 < 0 || n2 <= n1 || !same_name(root1, root2)) return syntax(12255);
    if (static_cast<int64_t>(n2) - n1 + 1 > room) return syntax(12256);
    for (int32 n = n1; n <= n2; ++n) {
      char name[8];
      JOIN(root1, n, name);
      flag stop = 0;
      RESWRD(name, 1, stop);
      if (stop) {
        MNVCTL.ABORT = 1;
        return;
      }
      std::memcpy(name_at(Wi, w.IDEPNM, ++pos), name, 8);
      std::memcpy(name_at(Wi, w.IDPNMR, pos), name, 8);
      RJUST8(name_at(Wi, w.IDPNMR, pos));
    }
    next(Wi);
  }
  if (group_end > 0) syntax(12074);
}

void MEAPRS(int32* Wi, real64* Wr, const int32& meas, const int32& maxlev, const int32& nfact) {
  const MnvCtl& c = MNVCTL;
  const MnvWka& w = MNVWKA;
  next(Wi);
  if (at_slash_or_end()) return syntax(12037);
  if (at_code(TC_LPAREN)) {
    next(Wi);
    if (at_slash_or_end()) return syntax(12034);
    int32 k = 0;
    if (CMNSYM.TOKCLS != TK_WORD ||
        !QMTQI8(CMASYM.TOKTXT, Wi + (w.IFACNM - 1), c.NFACT, k))
      return syntax(12035);
    next(Wi);
    if (!at_code(TC_RPAREN)) return syntax(12036);
    next(Wi);
  }
  if (at_code(TC_EQ)) next(Wi);
  if (CMNSYM.TOKCLS != TK_WORD) return syntax(12037);
  if (c.NWFAC == 0 || c.WSPROD == 0) return SKPSUB(Wi, MNVWKA.TOKSTA);

  const int32 measures = c.NDEP / c.WSPROD;
  int32 i = 0;
  while (!at_slash_or_end()) {
    if (i >= measures || (!at_code(TC_STAR) && CMNSYM.TOKCLS != TK_WORD)) return syntax(12061);
    ++i;
    if (CMNSYM.TOKCLS == TK_WORD) {
      // The measure's name as given and right-justified, and the same for each of its variables.
      char* name = name_at(Wi, w.IAVDNS, i);
      char* right = name_at(Wi, w.IAVDN2, i);
      std::memcpy(name, CMASYM.TOKTXT, 8);
      std::memcpy(right, name, 8);
      RJUST8(right);
      for (int32 r = 1; r <= c.WSPROD; ++r) {
        const int32 v = (i - 1) * c.WSPROD + r;
        std::memcpy(name_at(Wi, w.IAVDPN, v), name, 8);
        std::memcpy(name_at(Wi, w.IAVDP2, v), right, 8);
      }
    }
    next(Wi);
  }
}
