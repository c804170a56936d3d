// DESIGN and WSDESIGN effect lists. The first pass checks a list and counts its effects, terms
// and columns; the later pass that runs the design fills the design tables: one INEFFC row per
// term, and per effect its column count, first column, stored tokens and error term.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/ctl/listing.h"
#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "host/koracom.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"
#include "manova/control/workarea.h"

using parse::at_code;
using parse::at_end;
using parse::at_number;
using parse::at_slash_or_end;
using parse::at_word;
using parse::next;
using parse::syntax;

namespace {

// The code of a continuous term: n variables from analysis position f on.
constexpr int32 RANGE_RADIX = 2001;
// Error-term code kept in IERRS for an effect that gets no test of its own: the constant of a
// between-subjects design, or an effect that defines a numbered error term with "= n".
constexpr int32 NOT_TESTED = 99;
// A WSDESIGN reports some of the DESIGN numbers raised by this much.
constexpr int32 WITHIN_OFFSET = 186;

// Both loc and k count from 1, so loc must be the location of an array that is held; a location of
// 0 would point ahead of Wi.
int32& element(int32* Wi, int32 loc, int32 k) { return Wi[loc - 1 + k - 1]; }

// Elements registered under a work-array name (0 when it is not held).
int32 registered(CText name) {
  const int32 slot = IWDNDX(name, &MNVCTL.WKNAME[0][0], 6, 6, MNVWKA.WKHIGH);
  return slot > 0 ? MNVWKA.WKCNT[slot - 1] : 0;
}

// Looks at the current token without consuming it, so the caller has to advance past a match
// itself. 0 stands for no keyword.
int32 error_keyword() {
  int32 index = 0;
  if (CMNSYM.TOKCLS != TK_WORD) return 0;
  QABMCH(CText(CMASYM.TOKTXT, static_cast<int32>(sizeof CMASYM.TOKTXT)),
         KeyTable(&MNVCTL.ERRNAM[0][0], 8), 6, index);
  return index;
}

// Number of entries of the analysis-variable list: up to its first 0.
int32 analysis_count(int32* Wi) {
  const int32 n = MNVCTL.NDEP;
  // Without a list the count is 0, so in_analysis finds no variable and refuses none.
  if (MNVWKA.IANLVR <= 0) return 0;
  for (int32 k = 1; k <= n; ++k)
    if (element(Wi, MNVWKA.IANLVR, k) == 0) return k - 1;
  return n;
}

bool in_analysis(int32* Wi, int32 position) {
  int32 index = 0;
  return FINDI4(position, Wi + (MNVWKA.IANLVR - 1), analysis_count(Wi), index);
}

// Writes row `row` (1-based) of INEFFC and INEFMW; false when the tables are too small.
bool put_row(int32* Wi, int32 row, const std::vector<int32>& codes,
             const std::vector<int32>& mwcodes, int32 last) {
  // A row holds one code per factor of the design plus a last column for the range of continuous
  // variables. The size test reads INEFFC alone, so INEFMW must be at least as large.
  const int32 width = MNVWKA.NFACDS + 1;
  if (static_cast<int64_t>(row) * width > registered("INEFFC")) return false;
  int32* a = Wi + (MNVWKA.INEFFC - 1) + static_cast<size_t>(row - 1) * width;
  int32* b = Wi + (MNVWKA.INEFMW - 1) + static_cast<size_t>(row - 1) * width;
  for (int32 k = 0; k < width - 1; ++k) {
    a[k] = codes[static_cast<size_t>(k)];
    b[k] = mwcodes[static_cast<size_t>(k)];
  }
  // The last column is 0 for a term without continuous variables.
  a[width - 1] = b[width - 1] = last;
  return true;
}

// The note ahead of warning 12189: partitions of a factor under sequential sums of squares.
void partition_note() {
  MnvCtl& c = MNVCTL;
  const int32 zero = 0, one = 1;
  NEEDLN(zero);
  PRTBLK(one);
  static constexpr char TEXT[] = "For BETWEEN-Subjects Design ";
  PSBSET(c.PLINE, c.PLEN);
  PSBH(c.PLINE, c.PLEN, TEXT, static_cast<int32>(sizeof TEXT - 1));
  const int32 number = MNVWKA.DSGTOT - MNVWKA.DSGCNT;
  PSBI(c.PLINE, c.PLEN, number);
  PSBEND(c.PLINE, c.PLEN);
  PRTSTR(c.PLINE, c.PLEN);
  PRTBLK(one);
  NEEDLN(3);
  ERROR(12189, 1, 2);
}

// Totals are summed in 64 bits and capped here, so a design with a huge product of levels gives
// INT32_MAX instead of a wrapped, possibly negative count.
int32 clamp32(int64_t v) { return static_cast<int32>(std::min<int64_t>(v, INT32_MAX)); }

}  // namespace

// Resets the design tables. With a DESIGN list it stops after the reset and leaves the rows to
// DSNPRS; otherwise it fills them itself, either with the constant alone or through DSNEFF with
// the full factorial.
void DSNTAB(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  const int32 step = std::clamp(w.DSGTOT, 1, MAXDSG) - 1;
  c.CONINC = c.MCONST;
  if (c.DSNLST) c.CONINC = w.DSGCON[step];
  if (!w.DSGFLG) {
    c.CRMD2F = w.DSGMD2[step];
    // The order of these tests is the precedence, since each later one overrides the earlier. A
    // listed design with DFWITH 0 and no continuous term goes from 1 to 3 and ends at 2, RESIDUAL;
    // with a continuous term it ends at 3. A nonzero ERRTRM beats them all.
    int32 deferr = 1;
    if (w.WSDLST || c.DSNLST) deferr = 3;
    if (c.DFWITH == 0) deferr = 2;
    if (c.CRMD2F) deferr = 3;
    if (w.ERRTRM != 0) deferr = w.ERRTRM;
    w.DEFERR = deferr;
    for (int32 e = 1; e <= c.MXEFFS; ++e) element(Wi, w.IERRS, e) = deferr;
    for (int32 k = 4; k <= 15; ++k) c.DFTERM[k - 1] = 0;
    if (c.CONINC && !c.WSDFLG) element(Wi, w.IERRS, 1) = NOT_TESTED;
  }
  // Effect 1 starts out as the constant: EFFNAM takes a name entry of 0 for it. Its first column,
  // 1, is the base from which DSNEFF and DSNPRS add up the first columns of the later effects.
  element(Wi, w.IEFNAM, 1) = 0;
  element(Wi, w.INDFCU, 1) = 1;
  for (int32 e = 1; e <= c.MXEFFS; ++e) element(Wi, w.INDFTS, e) = 0;
  c.CSPGIV = 0;
  c.CSPEFF = 0;
  // This must come before DSNEFF, which counts the constant's row but does not write it.
  std::fill(Wi + (w.INEFFC - 1), Wi + (w.INEFFC - 1) + registered("INEFFC"), 0);
  if (c.DSNLST) return;

  element(Wi, w.INDFTS, 1) = 1;
  if (!w.DSGFLG && c.NCELNE == 1) {
    // One non-empty cell: the constant is all a design can estimate.
    c.NEFFCT = c.NCELLS = w.NTERMS = 1;
    element(Wi, w.IERRS, 1) = w.DEFERR;
    w.NFACDS = 1;
    w.FACOFF = 0;
    return;
  }
  DSNEFF(Wi, Wr);
  // Each subset of the factors is one effect and the empty subset is the constant: 3 factors give
  // 8 effects.
  c.NEFFCT = 1 << (w.DSGFLG ? c.NWFAC : c.NBFAC);
  // A within-subjects design keeps its constant whatever METHODS says.
  if (!c.CONINC && !w.DSGFLG) {
    // DSNEFF starts NCELLS at 1 for the constant, so both counts drop by one. Factors of 2 and 3
    // levels give 4 effects and 1 + 1 + 2 + 2 = 6 columns, or 3 and 5 without the constant.
    --c.NEFFCT;
    --c.NCELLS;
  }
}

void DSNEFF(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  const bool within = w.DSGFLG;
  w.FACOFF = within ? c.NBFAC : 0;
  w.NFACDS = within ? c.NWFAC : c.NBFAC;
  const int32 n = w.NFACDS;
  const std::vector<int32> none(static_cast<size_t>(n), 0);
  c.NCELLS = 1;
  int32 effect = 0;
  w.NTERMS = 0;
  if (c.CONINC || within) {
    effect = 1;
    w.NTERMS = 1;   // the constant: a row of zeros, cleared by DSNTAB
  }
  // Effects by their number of factors, and within one size in lexicographic order.
  std::vector<int32> pick;
  // For 3 factors the masks come out as 1, 2, 4, then 3, 5, 6, then 7. EFFNAM turns a mask back
  // into factor names, bit i - 1 standing for factor FACOFF + i.
  for (int32 size = 1; size <= n; ++size) {
    pick.resize(static_cast<size_t>(size));
    for (int32 i = 0; i < size; ++i) pick[i] = i;
    for (;;) {
      ++effect;
      int32 mask = 0;
      int64_t columns = 1;
      std::vector<int32> codes = none;
      for (int32 f : pick) {
        mask |= 1 << f;
        columns *= c.NLEVS[w.FACOFF + f] - 1;
        codes[static_cast<size_t>(f)] = 1;
      }
      element(Wi, w.INDFTS, effect) = clamp32(columns);
      if (effect > 1)
        element(Wi, w.INDFCU, effect) =
            element(Wi, w.INDFCU, effect - 1) + element(Wi, w.INDFTS, effect - 1);
      element(Wi, w.IEFNAM, effect) = mask;
      c.NCELLS = clamp32(c.NCELLS + columns);
      ++w.NTERMS;
      if (!put_row(Wi, w.NTERMS, codes, codes, 0)) {
        mnv::shortage();
        return;
      }
      // Steps to the next combination: find the rightmost index still below its ceiling n - size +
      // i, raise it, and restart those behind it just above. With n = 4 and size 2, {0, 3} has its
      // second index at the ceiling 3, so the first is raised and {1, 2} follows. When no index
      // can move, this size is done.
      int32 i = size - 1;
      while (i >= 0 && pick[i] == n - size + i) --i;
      if (i < 0) break;
      ++pick[i];
      for (int32 j = i + 1; j < size; ++j) pick[j] = pick[j - 1] + 1;
    }
  }
}

// Reads the list as three nested loops: effects, the terms joined by "+" within an effect, and the
// items joined by BY, "*" or WITHIN within a term. Tables are written in the later pass only.
// scratch is a location in Wi with room for NDEP range codes.
void DSNPRS(int32* Wi, real64* Wr, const int32& scratch) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  const bool later = w.LATPAS;
  const bool within = w.DSGFLG;
  const int32 raised = within ? WITHIN_OFFSET : 0;
  const int32 step = std::clamp(w.DSGTOT, 1, MAXDSG) - 1;
  auto fail = [&](int32 number) {
    syntax(number);
    SKPSUB(Wi, w.TOKSTA);
  };

  c.CSPGIV = 0;
  w.NERRDF = 0;
  if (at_code(TC_EQ)) next(Wi);
  // The later pass keeps the CONINC and CRMD2F it finds, which DSNTAB loads from what the first
  // pass stored in DSGCON and DSGMD2.
  if (!later) {
    c.CONINC = c.MCONST;
    c.CRMD2F = 0;
  }
  w.FACOFF = within ? c.NBFAC : 0;
  w.NFACDS = within ? c.NWFAC : c.NBFAC;
  if (within) w.WSMWIT = 0;
  const int32 nf = w.NFACDS;
  int64_t ncells = c.CONINC ? 1 : 0;
  // While the list is read, NEFFCT is the number of the effect being read, one ahead of those
  // finished; the end of the list takes the one back.
  c.NEFFCT = static_cast<int32>(ncells) + 1;
  w.NTERMS = static_cast<int32>(ncells);
  if (later) {
    element(Wi, w.INDFTS, 1) = static_cast<int32>(ncells);
    if (!c.CONINC) element(Wi, w.IERRS, 1) = w.DEFERR;
  }
  // The constant counted at the start leaves the count once, whichever item drops it.
  auto drop_constant = [&]() {
    // Clearing CONINC makes a second call subtract nothing, and the end of the list then passes
    // the 0 on through DSGCON.
    if (!later && c.CONINC) --ncells;
    c.CONINC = 0;
  };

  bool noted = false;              // the partition note has been considered
  bool have_first = false;         // the first CONSPLUS, MUPLUS or MWITHIN term of the design
  std::vector<int32> first_codes;
  int32* ranges = Wi + (scratch - 1);

  while (!at_slash_or_end()) {     // one effect
    const int32 effect_token = CMNSYM.TOKIDX;
    int64_t effect_columns = 0;
    for (;;) {                     // one term
      std::vector<int32> codes(static_cast<size_t>(nf), 0), mwcodes(static_cast<size_t>(nf), 0);
      int64_t factor_columns = 1;
      int32 continuous = 0, nranges = 0;
      bool nested = false, keyword = false, started_keyword = false, first_item = true;
      for (;;) {                   // one item
        const bool plus = at_word("CONSPLUS") || at_word("MUPLUS") || at_word("MUP");
        if (plus || at_word("MWITHIN")) {
          if (plus) {
            if (within) return fail(12125);
            if (c.CSPGIV) return fail(12086 + raised);
            c.CSPGIV = 1;
            c.CSPEFF = c.NEFFCT;
          }
          // WSMWIT is set by MWITHIN in a WSDESIGN; after that a between-subjects design may not
          // use these keywords.
          if (!within && w.WSMWIT) return fail(12120);
          if (keyword) return fail(12038);
          if (!first_item) return fail(12121);
          drop_constant();
          // The keyword acts like a WITHIN ahead of the first factor, so every factor after it in
          // the term is coded as nested.
          nested = keyword = started_keyword = true;
          first_item = false;
          if (within) w.WSMWIT = 1;
          next(Wi);
          if (at_slash_or_end()) return fail(within ? 12277 : 12080);
          continue;                // the factor it nests follows directly
        }
        int32 factor = 0, variable = 0;
        if (at_word("CONSTANT")) {
          // The constant becomes an effect of the list: the implied column goes, and this term,
          // with no factor codes, adds one column back.
          drop_constant();
          next(Wi);
        } else if (CMNSYM.TOKCLS == TK_WORD &&
                   QMTQI8(CMASYM.TOKTXT, parse::name_at(Wi, w.IFACNM, w.FACOFF + 1), nf, factor)) {
          const int32 k = w.FACOFF + factor;
          // p is the partition column plus one: 1 is the whole factor, and A(2) gives 3.
          int32 p = 1;
          next(Wi);
          if (at_code(TC_LPAREN)) {
            next(Wi);
            if (!at_number()) return fail(12082 + raised);
            const real64 level = std::nearbyint(CMNSYM.TOKVAL);
            if (level < 1.0 || level > c.NLEVS[k - 1]) return fail(12082 + raised);
            next(Wi);
            if (!at_code(TC_RPAREN)) return fail(12082 + raised);
            next(Wi);
            p = static_cast<int32>(level) + 1;
          }
          if (codes[static_cast<size_t>(factor - 1)] != 0) return fail(12090 + raised);
          if (!nested) {
            // Column 0 of this table holds levels - 1 and column j the size of partition j, as
            // CONDEF lays it out. With 4 levels and partitions of 1 and 2, A(3) finds size 0 and
            // is refused.
            const int32 size = Wi[w.ILEVSZ - 1 + (k - 1) + 20 * (p - 1)];
            if (size <= 0) return fail(12082 + raised);
            codes[static_cast<size_t>(factor - 1)] = mwcodes[static_cast<size_t>(factor - 1)] = p;
            factor_columns *= size;
            if (p > 1 && later && !within && !noted) {
              noted = true;
              const int32 contrast = c.CONTYP[k - 1];
              if (!c.SSUNIQ && !(contrast >= 3 && contrast <= 5 && c.BALNCD)) partition_note();
            }
          } else {
            // Negative codes mark nesting. A nested whole factor multiplies the columns by its
            // full number of levels, a single level by nothing: for A with 3 levels and B with 2,
            // A WITHIN B takes 2 * 2 = 4 columns and A WITHIN B(1) takes 2, with code -2 for B. In
            // INEFMW only nesting begun by a keyword is negative.
            codes[static_cast<size_t>(factor - 1)] = -p;
            mwcodes[static_cast<size_t>(factor - 1)] = started_keyword ? -p : p;
            if (p == 1) factor_columns *= c.NLEVS[k - 1];
          }
        } else if (CMNSYM.TOKCLS == TK_WORD &&
                   QMTQI8(CMASYM.TOKTXT, parse::name_at(Wi, w.IDPNM2, 1), c.NDEP, variable)) {
          if (within) return fail(12088);
          if (nested) return fail(12280);
          if (continuous > 0) return fail(12279);
          if (in_analysis(Wi, variable)) return fail(12087);
          if (c.MATIN) return fail(12089);
          ranges[0] = RANGE_RADIX + variable;
          nranges = continuous = 1;
          if (!later) c.CRMD2F = 1;
          next(Wi);
        } else if (at_word("POOL") || at_word("POO") || at_word("CONTIN") ||
                   at_code(TC_LPAREN)) {
          if (!at_code(TC_LPAREN)) {
            next(Wi);
            if (!at_code(TC_LPAREN)) return fail(12112);
          }
          if (within) return fail(12088);
          if (nested) return fail(12280);
          if (continuous > 0) return fail(12279);
          if (c.MATIN) return fail(12089);
          next(Wi);
          while (!at_code(TC_RPAREN)) {
            if (at_slash_or_end()) return fail(12111);
            int32 from = 0, to = 0;
            VNRNGE(Wi, from, to);
            if (c.ABORT) return fail(12081);
            if (to < from) return fail(12070);
            for (int32 v = from; v <= to; ++v)
              if (in_analysis(Wi, v)) return fail(12087);
            if (nranges >= c.NDEP) return fail(12081);   // more ranges than variables
            // Variables 3 to 5 give 3 * 2001 + 3 = 6006; dividing by the radix returns the count 3
            // and the start 3, as long as positions stay below 2001.
            ranges[nranges++] = (to - from + 1) * RANGE_RADIX + from;
            continuous += to - from + 1;
          }
          if (nranges == 0) return fail(12091);
          next(Wi);
          if (!later) c.CRMD2F = 1;
        } else {
          return fail(within ? 12274 : 12110);
        }
        first_item = false;
        if (at_code(TC_BY) || at_code(TC_STAR)) {
          next(Wi);
          if (at_slash_or_end()) return fail(12084 + raised);
          continue;
        }
        if (at_word("WITHIN") || at_word("W")) {
          nested = true;
          next(Wi);
          if (at_slash_or_end()) return fail(12085 + raised);
          continue;
        }
        break;
      }

      // End of the term.
      effect_columns += factor_columns * std::max(continuous, 1);
      // Each range needs its own row, while the columns count every variable: a factor of 3 levels
      // by ranges of 3 and 1 variables makes 2 * 4 = 8 columns in 2 rows.
      const int32 rows = std::max(nranges, 1);
      if (later)
        for (int32 r = 0; r < rows; ++r)
          if (!put_row(Wi, w.NTERMS + r + 1, codes, mwcodes, nranges > 0 ? ranges[r] : 0)) {
            mnv::shortage();
            SKPSUB(Wi, w.TOKSTA);
            return;
          }
      if (started_keyword) {
        if (!have_first) {
          have_first = true;
          first_codes = codes;
        } else {
          // All keyword terms must nest the same factors, and each factor must be whole in all of
          // them or a single level in all. A(1) and A(2) agree, with codes -2 and -3; A and A(1)
          // do not.
          for (int32 k = 0; k < nf; ++k)
            if ((first_codes[k] < 0) != (codes[k] < 0)) return fail(12122);
          for (int32 k = 0; k < nf; ++k)
            if (first_codes[k] < 0 && (first_codes[k] == -1) != (codes[k] == -1))
              return fail(12123);
          if (later) {
            const int32 width = nf + 1;
            const int32* mw = Wi + (w.INEFMW - 1);
            // NTERMS is raised only after this search, so the term's own rows, already written
            // behind it, are not taken for a duplicate.
            for (int32 j = 0; j < w.NTERMS; ++j)
              if (std::equal(mwcodes.begin(), mwcodes.end(), mw + static_cast<size_t>(j) * width))
                return fail(12124);
          }
        }
      }
      w.NTERMS += rows;
      if (!at_code(TC_PLUS)) break;
      next(Wi);
    }

    // End of the effect.
    const int32 columns = clamp32(effect_columns);
    if (!later) c.MXEDF = std::max(c.MXEDF, columns);
    if (later) {
      element(Wi, w.INDFTS, c.NEFFCT) = columns;
      if (c.NEFFCT >= 2)
        element(Wi, w.INDFCU, c.NEFFCT) =
            element(Wi, w.INDFCU, c.NEFFCT - 1) + element(Wi, w.INDFTS, c.NEFFCT - 1);
      element(Wi, w.IEFNAM, c.NEFFCT) = effect_token;
      // The length is taken before VSPRS reads on, so the name EFFNAM rebuilds from these tokens
      // leaves out the error term.
      element(Wi, w.IEFNML, c.NEFFCT) = CMNSYM.TOKIDX - effect_token;
    }
    if (!within) {
      VSPRS(Wi, Wr);
      if (c.ABORT) return SKPSUB(Wi, w.TOKSTA);
    }
    ncells += columns;
    c.NCELLS = clamp32(ncells);
    ++c.NEFFCT;
  }

  // End of the list.
  c.NCELLS = clamp32(ncells);
  --c.NEFFCT;
  if (!later) {
    if (!c.CONINC) w.DSGCON[step] = 0;
    if (!within && c.CRMD2F) w.DSGMD2[step] = 1;
  }
  if (within && c.NCELLS > c.WSPROD) {
    SSDIRS(Wi, w.TOKSTA, w.SUBTOK);
    fail(12258);
  }
}

// The error term of one effect: VS, AGAINST or "-" and a term, or "=" and the number of the
// error term the effect defines. The lexer reads "- 1" as the number -1, which stands for
// the same thing.
void VSPRS(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  const bool later = w.LATPAS;
  for (bool named = false;; named = true) {
    const bool negative = at_number() && CMNSYM.TOKVAL < 0.0 && CMASYM.TOKTXT[0] == '-';
    if (at_word("VS") || at_word("AGAINST") || at_code(TC_MINUS) || negative) {
      real64 number = 0.0;
      bool numbered = negative;
      if (negative) {
        number = -CMNSYM.TOKVAL;
      } else {
        next(Wi);
        if (at_slash_or_end()) return syntax(12078);
        numbered = at_number();
        number = CMNSYM.TOKVAL;
      }
      int32 code = 0;
      if (numbered) {
        if (!QDINT(number)) return syntax(12062);
        if (number < 1.0 || number > 10.0) return syntax(12245);
        // Numbered terms 1 to 10 become codes 4 to 13, clear of the built-in codes 1 to 3. The
        // half makes the truncation round: 2 gives 5.5, hence 5.
        code = static_cast<int32>(number + 3.5);
        next(Wi);
      } else if (const int32 first = error_keyword(); first > 0) {
        next(Wi);
        int32 second = 0;
        if (at_code(TC_PLUS)) {
          next(Wi);
          second = error_keyword();
          if (second == 0) return syntax(12078);
          next(Wi);
        }
        // second stays 0 for a lone keyword, so row 0 of ERRCMB serves single names and the other
        // rows the sums; a negative entry is a pair that is not accepted.
        code = w.ERRCMB[second][first];
        if (code < 0) return syntax(12078);
      } else {
        return syntax(12078);
      }
      if (later) element(Wi, w.IERRS, c.NEFFCT) = code;
    } else if (at_code(TC_EQ)) {
      next(Wi);
      if (at_slash_or_end()) return syntax(12078);
      if (!at_number()) return syntax(12245);
      const real64 number = CMNSYM.TOKVAL;
      if (!QDINT(number)) return syntax(12062);
      if (number < 1.0 || number > 10.0) return syntax(12245);
      // EFFNAM searches ERRDEF for the effect's number to add "(ERROR n)" to its name.
      c.ERRDEF[static_cast<int32>(number) - 1] = c.NEFFCT;
      ++w.NERRDF;
      if (later) element(Wi, w.IERRS, c.NEFFCT) = NOT_TESTED;
      next(Wi);
    } else {
      // Reached with named still false only when the effect had no clause at all, so it relies on
      // the default error term.
      if (!named && !later) w.DEFTST = 1;
      return;
    }
  }
}
