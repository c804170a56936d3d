// The variable list: dependent variables, BY factors with their ranges, WITH covariates and a
// WSFACTORS list right after it. It fixes every dimension the command is built on.
// Names are 8 characters in numeric storage, two int32 words each.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/ctl/convert.h"
#include "host/ctl/dictionary.h"
#include "host/ctl/listing.h"
#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "host/koracom.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

using parse::at_code;
using parse::at_end;
using parse::at_number;
using parse::at_slash_or_end;
using parse::name_at;
using parse::next;

namespace {

// With both ends of a BY range held within this limit, a factor has at most 2000001 levels. The
// casts to int32 in FACRNG then fit, and so does each int64 product in read_list.
constexpr real64 RANGE_LIMIT = 1000000.0;
// Cell numbers, levels of the between-subjects factors in the radix MAXLEV, are int32.
constexpr int64_t CELL_LIMIT = INT32_MAX;
constexpr int32 TOO_MANY_CELLS = 12044;
constexpr int32 STRING_VARIABLE = 705;   // the host's own number for a string where one is not allowed

// Obtains a variable-list array; true when it cannot be had (a count beyond int32 included).
bool take(CText name, int32& loc, int64_t count, int32 size, void* W) {
  if (count < 0 || count > INT32_MAX) return true;
  return WKALOC(name, loc, static_cast<int32>(count), size, W);
}

// Used as "return fail(...)" in read_list, so one statement reports the error, sets ABORT and ends
// the reading. Callers learn of the failure only through ABORT.
void fail(int32 number, int32 cls) {
  ERROR(number, cls, 3);
  MNVCTL.ABORT = 1;
}

void release(CText name, int32& loc, void* W) {
  // The location goes back to 0 because VARLST takes a nonzero idtemp to mean that the array is
  // still held.
  WKFREE(name, W);
  loc = 0;
}

// The length is in int32 words, two to a name: 40 words are 20 names. Locations count from 1,
// hence the loc - 1.
void blank_names(int32* Wi, int32 loc, int64_t words) {
  std::memset(Wi + (loc - 1), ' ', static_cast<size_t>(words) * sizeof(int32));
}

// MAXLEV to the power NBFAC: one more than the largest cell number.
bool cells_fit() {
  // The span is at most INT32_MAX before each multiplication, so the int64 product cannot
  // overflow. The radix is the largest level count for every factor: levels 2 and 100 give 10000
  // here, though they make only 200 cells.
  int64_t span = 1;
  for (int32 k = 0; k < MNVCTL.NBFAC; ++k) {
    span *= std::max(MNVCTL.MAXLEV, 1);
    if (span > CELL_LIMIT) return false;
  }
  return true;
}

// Makes the token of the list that names the variable of the last DICGET current, so that a
// message about that variable points at it; a variable inside a TO range keeps the place.
void point_at_variable(int32* Wi, int32 first, int32 last) {
  // A reference, so SSDIRS moves the shared token position itself. The starting place is copied
  // before the search.
  int32& pos = MNVWKA.TOKSTA;
  const int32 back = pos;
  for (int32 k = first; k <= last; ++k) {
    SSDIRS(Wi, pos, k);
    if (CMNSYM.TOKCLS != TK_WORD || CMNSYM.TOKLEN < 1 || CMNSYM.TOKLEN > 8) continue;
    char name[8];
    std::memset(name, ' ', 8);
    // VARNAM is compared as all 8 bytes, so the token is put in upper case over a blank field
    // first: "age" has to become "AGE" and five blanks to match.
    for (int32 i = 0; i < CMNSYM.TOKLEN; ++i)
      name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(CMASYM.TOKTXT[i])));
    if (std::memcmp(name, CMADIC.VARNAM, 8) == 0) return;
  }
  // No token matched, so the reader is put back on the token it had on entry.
  SSDIRS(Wi, pos, back);
}

// Works in a fixed order: dependents, BY factors, covariates, WSFACTORS, name checks, repetition
// of covariates, then the arrays sized from the final counts. Each failure leaves at once with
// ABORT set, and VARLST does the releasing.
void read_list(int32* Wi, real64* Wr, int32& idtemp) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  const int32 nvars = std::max(CMNDIC.NVARS, 1);

  if (take("IFACNM", w.IFACNM, 40, 4, Wi) || take("IDTEMP", idtemp, nvars, 4, Wi))
    return fail(12002, 1);
  blank_names(Wi, w.IFACNM, 40);
  // Holds the dictionary index of each listed variable once, in list order: dependents, plain
  // covariates, then those in parentheses.
  int32* indices = Wi + (idtemp - 1);

  next(Wi);
  next(Wi);
  if (CMNDIC.CURDIC == 0) return fail(4096, 1);
  // Kept so that point_at_variable can search the list from its start when a later check refuses a
  // name.
  const int32 list_start = w.TOKSTA;

  // Dependent variables.
  const flag no = 0;
  const int32 mode = 0;
  flag err = 0;
  int32 count = 0;
  const int32 depstop[3] = {TC_SLASH, TC_BY, TC_WITH};
  PRVRLT(Wi, w.TOKSTA, no, mode, depstop, 3, indices, nvars, count, err);
  if (err) {
    c.ABORT = 1;
    return;
  }
  c.NVARTE = count;

  // Between-subjects factors, or the implicit DUMMYFAC.
  if (!at_code(TC_BY)) {
    // With no BY there is still one factor, with one level. The loop over NBFAC below then gives
    // one cell, and the zero degrees of freedom are raised to 1.
    c.DUMFAC = 1;
    c.NBFAC = 1;
    c.NLEVS[0] = 1;
    c.LEVOFF[0] = 0;
    std::memcpy(name_at(Wi, w.IFACNM, 1), "DUMMYFAC", 8);
    c.FACVIX[0] = 0;
  } else {
    next(Wi);
    if (at_slash_or_end()) return fail(12001, 3);
    // On return NLEVS holds the upper end of each range and LEVOFF the lower end less one. They
    // become level counts only at the subtraction further down.
    FACRNG(Wi, w.TOKSTA, c.FACVIX, c.MAXFAC, c.NLEVS, c.LEVOFF, c.NBFAC, c.ABORT);
    if (c.ABORT) return;
    if (c.NBFAC == 0) return fail(12001, 3);
    DIVNML(c.NBFAC, c.FACVIX, name_at(Wi, w.IFACNM, 1), Wi);
    std::vector<int32> kept(static_cast<size_t>(c.NBFAC));
    int32 left = 0;
    // Only the count matters here: fewer names left than factors means that one was repeated,
    // which DUPNAM has reported already.
    DUPNAM(name_at(Wi, w.IFACNM, 1), c.NBFAC, left, kept.data(), nullptr);
    if (left != c.NBFAC) {
      c.ABORT = 1;
      return;
    }
  }

  // Dimensions of the between-subjects factorial.
  c.MAXLEV = -1;
  c.NDEP = c.NVARTE;
  c.NFACT = c.NBFAC;
  // Three factors of 2, 3 and 4 levels give 24 cells and 1 * 2 * 3 = 6 degrees of freedom. The
  // latter product never exceeds the cells, so the test on cells bounds both.
  int64_t cells = 1, fulldf = 1;
  for (int32 k = 0; k < c.NBFAC; ++k) {
    // For A(2,5) FACRNG left 5 and 1, so the factor has 4 levels. This must run once only, and
    // before anything reads NLEVS as a count.
    c.NLEVS[k] -= c.LEVOFF[k];
    c.MAXLEV = std::max(c.MAXLEV, c.NLEVS[k]);
    cells *= c.NLEVS[k];
    fulldf *= c.NLEVS[k] - 1;
    if (cells > CELL_LIMIT) return fail(TOO_MANY_CELLS, 3);
  }
  c.NCELLS = c.NCELNE = c.NCELMX = c.MXCOL1 = static_cast<int32>(cells);
  c.FULLDF = static_cast<int32>(std::max<int64_t>(fulldf, 1));
  c.MXEDF = c.FULLDF;

  // Covariates: a plain list, then optionally a list in parentheses.
  c.COVPOS = c.NDEP + 1;
  if (at_code(TC_WITH)) {
    next(Wi);
    if (!at_code(TC_LPAREN)) {
      // PRVRLT is entered with the number of indices already stored, and the new total less NDEP
      // is the number of covariates read. They thus stand behind the dependents in the same array.
      count = c.NDEP;
      const int32 stop[2] = {TC_SLASH, TC_LPAREN};
      PRVRLT(Wi, w.TOKSTA, no, mode, stop, 2, indices, nvars, count, err);
      if (err) return fail(12195, 3);
      c.NCOV = c.NCOVPL = count - c.NDEP;
      c.NDEP = count;
      // Moved past the plain covariates, so that it gives the 1-based position where a list in
      // parentheses would start.
      c.COVPOS = c.NDEP + 1;
    }
    if (at_code(TC_LPAREN)) {
      next(Wi);
      count = c.NDEP;
      const int32 stop[2] = {TC_SLASH, TC_RPAREN};
      PRVRLT(Wi, w.TOKSTA, no, mode, stop, 2, indices, nvars, count, err);
      if (err) return fail(12195, 3);
      if (at_code(TC_RPAREN)) next(Wi);
      c.NCOVPR = count - c.NDEP;
      c.NDEP = count;
    }
  }

  // WSFACTORS right after the list.
  SKPSLS(Wi, w.TOKSTA);
  // Has to be read at this point: the product of its levels, WSPROD, sizes the name lists below
  // and sets how often a covariate in parentheses is repeated.
  if (!at_end() && QEQUAL("WSF")) {
    w.WSFGIV = 1;
    next(Wi);
    WSFPRS(Wi);
    if (c.ABORT) return;
  }
  // Waits until after WSFPRS, which may raise MAXLEV and with it the radix of the cell numbers.
  if (!cells_fit()) return fail(TOO_MANY_CELLS, 3);

  // Without WSFACTORS there are no cells to repeat over, so covariates in parentheses join the
  // plain ones: 2 plain and 3 in parentheses become 5 plain. ABORT stays clear and the reading
  // goes on.
  if (c.NCOVPR > 0 && !w.WSFGIV) {
    c.NCOV = c.NCOVPL = c.NCOV + c.NCOVPR;
    c.NCOVPR = 0;
    c.COVPOS = c.NDEP + 1;
    ERROR(12286, 1, 1);
  }

  // Name lists, sized for the parenthesised covariates repeated WSPROD times.
  const int64_t n = c.NDEP + static_cast<int64_t>(c.NCOVPR) * std::max(c.WSPROD - 1, 0);
  // NDEP counts each covariate in parentheses once so far. With 6 dependents, one such covariate
  // and WSPROD 3, n is 7 + 1 * 2 = 9. Names take two words each, indices one.
  if (take("IDEPNM", w.IDEPNM, 2 * n, 4, Wi) || take("IDPIN1", w.IDPIN1, n, 4, Wi) ||
      take("IDPIN2", w.IDPIN2, n, 4, Wi) || take("IDPOLD", w.IDPOLD, 2 * n, 4, Wi))
    return fail(12002, 1);
  int32* dictix = Wi + (w.IDPIN1 - 1);
  std::copy(indices, indices + c.NDEP, dictix);
  DIVNML(c.NDEP, dictix, name_at(Wi, w.IDEPNM, 1), Wi);

  // A string variable holds text, not numbers: it can be neither analysed nor a factor.
  auto is_string = [Wi](int32 index) {
    // DICGET also leaves the name in CMADIC.VARNAM, where point_at_variable looks for it, so a
    // refusal must come before the next DICGET.
    DICGET(index, Wi);
    return CMNDIC.VARTYP != 0;
  };
  auto refuse_string = [&]() {
    point_at_variable(Wi, list_start, w.TOKSTA);
    fail(STRING_VARIABLE, 3);
  };
  for (int32 v = 0; v < c.NDEP; ++v)
    if (is_string(dictix[v])) return refuse_string();
  // DUMMYFAC has no dictionary variable behind its index 0 and is passed over, as are the
  // within-subjects factors, which come after NBFAC.
  for (int32 k = 0; k < c.NBFAC && !c.DUMFAC; ++k)
    if (is_string(c.FACVIX[k])) return refuse_string();

  // Name checks; any failure ends the reading.
  flag stop = 0;
  // A reserved word is named at its place in the list.
  struct Names { int32 loc, count; };
  // NFACT takes in the within-subjects factors too, so their names are checked as well as the BY
  // names.
  for (const Names& l : {Names{w.IFACNM, c.NFACT}, Names{w.IDEPNM, c.NDEP}}) {
    const char* word = reserved_word(name_at(Wi, l.loc, 1), l.count);
    if (!word) continue;
    // VARNAM still holds the last variable fetched. It is replaced by the reserved word, so that
    // the search stops at that word.
    std::memcpy(CMADIC.VARNAM, word, 8);
    point_at_variable(Wi, list_start, w.TOKSTA);
    refuse_reserved(word);
    stop = 1;
    break;
  }
  if (!stop) BOTHCK(name_at(Wi, w.IFACNM, 1), c.NFACT, name_at(Wi, w.IDEPNM, 1), c.NDEP, stop);
  if (!stop) {
    int32 left = 0;
    // Must come before the covariates are repeated, since the copies share one name and would be
    // reported as duplicates. IDPIN2 serves only as room for the result.
    DUPNAM(name_at(Wi, w.IDEPNM, 1), c.NDEP, left, Wi + (w.IDPIN2 - 1), nullptr);
    stop = left != c.NDEP;
  }
  if (stop) {
    c.ABORT = 1;
    return;
  }

  // Each covariate in parentheses stands once per within-subjects cell.
  const int32 copies = std::max(c.WSPROD, 1);
  c.NCVREP = c.NCOVPR * copies;
  const int32 first = c.NVARTE + c.NCOVPL;
  // Reads from indices because dictix is overwritten on the way. With first = 6, two covariates
  // and 3 copies, the first fills entries 6 to 8, and entry 7 was the second covariate's, which
  // then fills 9 to 11.
  for (int32 q = 0; q < c.NCOVPR; ++q)
    for (int32 r = 0; r < copies; ++r) dictix[first + q * copies + r] = indices[first + q];
  c.NCOV = c.NCOVPL + c.NCVREP;
  c.NDEP = c.NVARTE + c.NCOV;
  // The names are fetched again because the list has grown and the repeated covariates have moved.
  DIVNML(c.NDEP, dictix, name_at(Wi, w.IDEPNM, 1), Wi);

  release("IDTEMP", idtemp, Wi);

  // Partition tables: the start table has one column more than the size table, because a
  // partition that leaves degrees of freedom over starts one more part behind the last level.
  const int64_t startcols = static_cast<int64_t>(c.MAXLEV) + 2;
  if (take("ILEVCU", w.ILEVCU, 20 * (startcols + c.MAXLEV + 1), 4, Wi)) return fail(12002, 1);
  // The size table follows the start table in the same allocation. For MAXLEV 3 the start table
  // takes 20 * 5 = 100 words and the size table 20 * 4 = 80.
  w.ILEVSZ = w.ILEVCU + static_cast<int32>(20 * startcols);
  for (int32 k = 1; k <= c.NFACT; ++k)
    CONDEF(Wi + (w.ILEVSZ - 1), Wi + (w.ILEVCU - 1), nullptr, c.INT0, k, nullptr);

  const int64_t ndep = c.NDEP;
  // Computed in 64 bits so that a large design cannot wrap round; take then refuses a count that
  // int32 cannot hold. With 4 variables, 6 cells and 2 factors this is 30 rows and 90 entries.
  const int64_t rows = std::max<int64_t>(ndep * c.NCELMX + c.NCELMX, c.WSPROD);
  const int64_t tables = (std::max(c.NBFAC, c.NWFAC) + 1) * rows;
  if (take("IDPNMR", w.IDPNMR, 2 * ndep, 4, Wi) || take("IANLND", w.IANLND, 11 * ndep + 1, 4, Wi) ||
      take("IDPNM2", w.IDPNM2, 4 * ndep, 4, Wi) || take("IGMEAN", w.IGMEAN, ndep, 8, Wi) ||
      take("IVRMIN", w.IVRMIN, ndep, 8, Wi) || take("IVRMAX", w.IVRMAX, ndep, 8, Wi) ||
      take("INEFFC", w.INEFFC, tables, 4, Wi) || take("INEFMW", w.INEFMW, tables, 4, Wi))
    return fail(12002, 1);
  std::fill(Wi + (w.INEFMW - 1), Wi + (w.INEFMW - 1) + tables, 0);

  // The eleven sub-lists of IANLND.
  const int32 d = c.NDEP;
  // Each sub-list has d entries except IANLST, which has d + 1; hence the extra 1 from IANLCV on.
  // With d = 5, IANLST starts 25 words in and IANLCV 31, and the total is 56.
  w.IVRSEL = w.IANLND + d;
  w.IVRPOS = w.IANLND + 2 * d;
  w.IVRREC = w.IANLND + 3 * d;
  w.IANLVR = w.IANLND + 4 * d;
  w.IANLST = w.IANLND + 5 * d;
  w.IANLCV = w.IANLND + 6 * d + 1;
  w.ITRNVL = w.IANLND + 7 * d + 1;
  w.IDEPVX = w.IANLND + 8 * d + 1;
  w.IVARIX = w.IANLND + 9 * d + 1;
  w.IANL11 = w.IANLND + 10 * d + 1;
  // IANLST, IANLCV, ITRNVL and IANL11 are not filled by the loop below and keep these zeros.
  std::fill(Wi + (w.IANLND - 1), Wi + (w.IANLND - 1) + 11 * d + 1, 0);

  auto at = [Wi](int32 loc, int32 v) -> int32& { return Wi[loc - 1 + v - 1]; };
  for (int32 v = 1; v <= d; ++v) {
    at(w.IANLND, v) = at(w.IVRPOS, v) = at(w.IVRREC, v) = at(w.IANLVR, v) = v;
    at(w.IDEPVX, v) = at(w.IVARIX, v) = dictix[v - 1];
    int32 group = 0;
    if (v > c.NVARTE) {
      const int32 cov = v - c.NVARTE;   // 1-based among the covariates
      // Dependents keep group 0, and covariates are numbered in groups of WSPROD, with repeats of
      // one in parentheses negative. Two such covariates, no plain ones and WSPROD 3 give 1, -1,
      // -1, 2, -2, -2.
      group = c.WSPROD > 0 ? (cov - 1) / c.WSPROD + 1 : cov;
      const bool repeated = cov > c.NCOVPL && (cov - c.NCOVPL - 1) % copies != 0;
      if (repeated) group = -group;
    }
    at(w.IVRSEL, v) = group;
    const char* name = name_at(Wi, w.IDEPNM, v);
    std::memcpy(name_at(Wi, w.IDPNM2, v), name, 8);
    // IDPNM2 holds the whole name list twice, the second copy starting d names in.
    std::memcpy(name_at(Wi, w.IDPNM2, d + v), name, 8);
    std::memcpy(name_at(Wi, w.IDPOLD, v), name, 8);
    std::memcpy(name_at(Wi, w.IDPNMR, v), name, 8);
    RJUST8(name_at(Wi, w.IDPNMR, v));
  }

  if (c.WSPROD > 0) {
    // Divides evenly: WSFPRS has checked the dependents and plain covariates against WSPROD, and
    // the rest were repeated WSPROD times.
    const int32 measures = d / c.WSPROD;
    if (take("IAVDNS", w.IAVDNS, std::max(4 * measures, 1), 4, Wi) ||
        take("IAVDPN", w.IAVDPN, 4 * ndep, 4, Wi))
      return fail(12002, 1);
    w.IAVDN2 = w.IAVDNS + 2 * measures;
    w.IAVDP2 = w.IAVDPN + 2 * d;
    blank_names(Wi, w.IAVDNS, std::max(4 * measures, 1));
    blank_names(Wi, w.IAVDPN, 4 * ndep);
  }

  c.ANLNVR = c.NDEP;
  c.ANLNDV = c.NVARTE;
  c.ANLNCV = c.NCOV;
  c.VLNDEP = c.NVARTE;
  c.VLNCOV = c.NCOV;
}

}  // namespace

// Clears the dimensions left by an earlier command, reads the list, and releases the work arrays
// whether or not the reading succeeded.
void VARLST(int32* Wi, real64* Wr) {
  MnvCtl& c = MNVCTL;
  for (int32 k = 0; k < 20; ++k) {
    c.NLEVS[k] = -999;
    c.CONTYP[k] = 1;
    c.LEVOFF[k] = 0;
    c.CONARG[k] = 0;
    c.FACVIX[k] = 0;
  }
  c.NCOV = c.NCOVPL = c.NCVREP = c.NCOVPR = c.COVPOS = c.NCELMX = c.WSPROD = 0;
  c.NFACT = c.NWFAC = c.NBFAC = c.NVARTE = c.NDEP = 0;
  c.CSPGIV = c.DSNLST = c.ANLDSN = c.WSELST = 0;
  MNVWKA.WSFGIV = 0;

  // Held here, not inside read_list, so that an early return there still leaves the location for
  // the release below.
  int32 idtemp = 0;
  read_list(Wi, Wr, idtemp);

  c.VLSTOK = CMNSYM.TOKIDX;
  if (idtemp != 0) release("IDTEMP", idtemp, Wi);
  // IDEPVX and IVARIX hold their own copies of the dictionary indices by now, so a completed list
  // no longer needs these arrays.
  release("IDPIN1", MNVWKA.IDPIN1, Wi);
  release("IDPIN2", MNVWKA.IDPIN2, Wi);
}

// Reads groups of names, each closed by one range, as in A B(1,3) C(1,2). The caller sets nbfac
// before the call, and new factors are added behind that many.
void FACRNG(void* W, int32& toksta, int32* facvix, const int32& maxfac, int32* nlevs,
            int32* levoff, int32& nbfac, flag& abort) {
  auto failed = [&abort](int32 number, int32 cls) {
    ERROR(number, cls, 3);
    abort = 1;
  };
  const int32 stop[3] = {TC_SLASH, TC_WITH, TC_LPAREN};
  const int32 room = std::max(CMNDIC.NVARS, 1);
  std::vector<int32> group(static_cast<size_t>(room));
  for (;;) {
    int32 count = 0;
    flag err = 0;
    const flag no = 0;
    const int32 mode = 0;
    PRVRLT(W, toksta, no, mode, stop, 3, group.data(), room, count, err);
    if (err) {
      abort = 1;
      return;
    }
    // Tested before anything is stored, so that the factor arrays are never written past maxfac
    // entries.
    if (count > maxfac - nbfac) return failed(12192, 3);
    if (!at_code(TC_LPAREN)) return failed(12003, 3);
    real64 lo = 0, hi = 0;
    int32 rc = 0;
    UTRNGE(W, toksta, no, no, lo, hi, rc);
    if (rc != 0) return failed(12003 + rc, 3);
    // The order of these tests picks the message: an end equal to RNGLO or RNGHI gets its own
    // number even when it also lies beyond the limit. All of them precede the casts to int32.
    if (lo == CMNMCH.RNGLO) return failed(12006, 2);
    if (hi == CMNMCH.RNGHI) return failed(12007, 2);
    if (lo < -RANGE_LIMIT) return failed(12008, 2);
    if (hi > RANGE_LIMIT) return failed(12009, 2);
    if (!QDINT(lo)) return failed(12010, 2);
    if (!QDINT(hi)) return failed(12011, 2);
    // Equal ends are refused too, so a BY factor has at least two levels.
    if (lo >= hi) return failed(12012, 2);
    for (int32 k = 0; k < count; ++k) {
      facvix[nbfac] = group[static_cast<size_t>(k)];
      // All names of the group share the range. For (2,5) the offset is 1, so that offset plus
      // level number gives back the value: level 1 is 2.
      levoff[nbfac] = static_cast<int32>(lo) - 1;
      nlevs[nbfac] = static_cast<int32>(hi);
      ++nbfac;
    }
    if (at_slash_or_end() || at_code(TC_WITH)) return;
  }
}

// Names wait for the next level count in parentheses: in A B(3) C(2), A and B both get 3 levels
// and C gets 2, so WSPROD is 18. The factors are added behind the between-subjects ones.
void WSFPRS(void* W) {
  MnvCtl& c = MNVCTL;
  int32* Wi = static_cast<int32*>(W);
  auto failed = [](int32 number) {
    ERROR(number, 3, 3);
    MNVCTL.ABORT = 1;
  };
  if (at_code(TC_EQ)) next(W);
  c.NWFAC = 0;
  c.WSPROD = 1;
  int64_t product = 1;
  int32 pending = 1;   // first factor still waiting for its level count
  bool two = false;
  while (!at_slash_or_end()) {
    if (CMNSYM.TOKCLS == TK_WORD) {
      ++c.NWFAC;
      ++c.NFACT;
      // NFACT is raised first, then checked before it indexes the factor arrays.
      if (c.NFACT > c.MAXFAC) return failed(12016);
      c.FACVIX[c.NFACT - 1] = 0;
      c.CONTYP[c.NFACT - 1] = 3;
      std::memcpy(name_at(Wi, MNVWKA.IFACNM, c.NFACT), CMASYM.TOKTXT, 8);
      next(W);
      continue;
    }
    if (!at_code(TC_LPAREN)) return failed(12014);
    // A level count with no new name since the last one has nothing to apply to.
    if (pending > c.NWFAC) return failed(12013);
    next(W);
    const real64 value = CMNSYM.TOKVAL;
    if (!at_number() || !QDINT(value) || value < 2.0 || value > INT32_MAX) return failed(12014);
    const int32 levels = static_cast<int32>(value);
    next(W);
    if (!at_code(TC_RPAREN)) return failed(12014);
    for (int32 j = pending; j <= c.NWFAC; ++j) {
      c.NLEVS[c.NBFAC + j - 1] = levels;
      c.LEVOFF[c.NBFAC + j - 1] = 0;
      // Capped just above INT32_MAX, so the next multiplication still fits int64. Levels are at
      // least 2, so a product over the limit stays over it and is refused after the loop.
      product = std::min<int64_t>(product * levels, int64_t{INT32_MAX} + 1);
    }
    c.WSPROD = static_cast<int32>(std::min<int64_t>(product, INT32_MAX));
    c.MAXLEV = std::max(c.MAXLEV, levels);
    two = two || levels == 2;
    pending = c.NWFAC + 1;
    next(W);
  }
  if (c.NWFAC == 0) return failed(12015);
  if (pending <= c.NWFAC) return failed(12014);
  // The dependents must split into whole sets of WSPROD: with WSPROD 3, 6 are accepted and 7 are
  // not. NCOV holds only the plain covariates at this stage.
  if (product > INT32_MAX || c.NCOV % c.WSPROD != 0 || c.NVARTE % c.WSPROD != 0)
    return failed(12064);
  c.PSAVER = 1;
  c.PSUNIV = 0;

  std::vector<int32> kept(static_cast<size_t>(c.NFACT));
  int32 left = 0;
  // Runs over all factor names, so a within-subjects factor may not repeat a BY factor either.
  DUPNAM(name_at(Wi, MNVWKA.IFACNM, 1), c.NFACT, left, kept.data(), nullptr);
  if (left != c.NFACT) {
    c.ABORT = 1;
    return;
  }
  const flag univariate = c.NVARTE == c.WSPROD;
  if (two) WS2NOT(name_at(Wi, MNVWKA.IFACNM, 1), univariate);
}

// The first of equal names is kept and each later one reported once. A B A C A gives count 3, two
// messages and the list 1, 2, 4. Without duplicates the list is left unwritten, so callers must go
// by count.
void DUPNAM(const void* names, const int32& n, int32& count, int32* list, const void* unused) {
  count = n;
  if (n < 2) return;
  const char* p = static_cast<const char*>(names);
  std::vector<char> marked(static_cast<size_t>(n), 0);
  for (int32 i = 0; i < n; ++i) {
    if (marked[i]) continue;
    for (int32 j = i + 1; j < n; ++j) {
      if (marked[j] || !QCMPNN(p + 8 * i, 1, p + 8 * j, 1, 8)) continue;
      ERROR(12160, 1, 3);
      marked[j] = 1;
      --count;
    }
  }
  if (count == n) return;
  int32 m = 0;
  for (int32 i = 0; i < n; ++i)
    if (!marked[i]) list[m++] = i + 1;
}

// The line names no message number of its own, so the failure is made the host's too:
// otherwise the command would stop and still count as run.
void BOTHCK(const void* facnames, const int32& nfact, const void* varnames, const int32& ndep,
            flag& stop) {
  const char* factors = static_cast<const char*>(facnames);
  static constexpr char HEAD[] = " *** ERROR ***  ";
  static constexpr char TAIL[] = " appears as both factor and variable.";
  for (int32 k = 0; k < nfact; ++k) {
    const char* name = factors + 8 * k;
    // The loop goes on after a clash, so each one gets its line. The flag is only ever set here;
    // the caller must clear it first.
    if (!QMTQI8(name, varnames, ndep)) continue;
    MnvCtl& c = MNVCTL;
    PSBSET(c.PLINE, c.PLEN);
    PSBH(c.PLINE, c.PLEN, HEAD, static_cast<int32>(sizeof HEAD - 1));
    PSBA(c.PLINE, c.PLEN, CText(name, 8));
    PSBH(c.PLINE, c.PLEN, TAIL, static_cast<int32>(sizeof TAIL - 1));
    PSBEND(c.PLINE, c.PLEN);
    PRTSTR(c.PLINE, c.PLEN);
    NEEDLN(1);
    stop = 1;
    CMNGLB.ERRFLG = 1;
  }
}

void WS2NOT(const void* facnames, const flag& univariate) {
  MnvCtl& c = MNVCTL;
  const char* names = static_cast<const char*>(facnames);
  // On a page under 122 columns the note is split over two lines, which is why the count at the
  // end is 4 instead of 3.
  const bool narrow = CMNGLB.PAGWID < 122;
  static constexpr char LEAD[] = "Note: there are 2 levels for the ";
  static constexpr char MID[] = " effect.  Average tests are identical ";
  static constexpr char TO[] = "to the ";
  static constexpr char TAIL[] = " tests of significance.";
  const char* kind = univariate ? "univariate" : "multivariate";
  const int32 one = 1;
  for (int32 j = 1; j <= c.NWFAC; ++j) {
    const int32 k = c.NBFAC + j;
    if (c.NLEVS[k - 1] != 2) continue;
    PRTBLK(one);
    PSBSET(c.PLINE, c.PLEN);
    PSBH(c.PLINE, c.PLEN, LEAD, static_cast<int32>(sizeof LEAD - 1));
    PSBA(c.PLINE, c.PLEN, CText(names + 8 * (k - 1), 8));
    PSBH(c.PLINE, c.PLEN, MID, static_cast<int32>(sizeof MID - 1));
    if (narrow) {
      PSBEND(c.PLINE, c.PLEN);
      PRTSTR(c.PLINE, c.PLEN - 1);   // without the blank it broke at
      PSBSET(c.PLINE, c.PLEN);
    }
    PSBH(c.PLINE, c.PLEN, TO, static_cast<int32>(sizeof TO - 1));
    PSBH(c.PLINE, c.PLEN, kind, static_cast<int32>(std::strlen(kind)));
    PSBH(c.PLINE, c.PLEN, TAIL, static_cast<int32>(sizeof TAIL - 1));
    PSBEND(c.PLINE, c.PLEN);
    PRTSTR(c.PLINE, c.PLEN);
    PRTBLK(one);
    NEEDLN(narrow ? 4 : 3);
  }
}

// Each factor owns maxlev slots of 8 characters, so level h of factor k starts at byte 8 * ((k -
// 1) * maxlev + h - 1). Slots of within-subjects factors and unused levels stay blank.
void LEVLAB(void* labels, const int32& maxlev, const int32& nfact, void* W) {
  MnvCtl& c = MNVCTL;
  char* slots = static_cast<char*>(labels);
  std::memset(slots, ' ', 8 * static_cast<size_t>(maxlev) * static_cast<size_t>(nfact));
  for (int32 k = 1; k <= c.NBFAC; ++k) {
    char* first = slots + 8 * static_cast<size_t>(k - 1) * static_cast<size_t>(maxlev);
    const int32 levels = c.NLEVS[k - 1];
    if (!c.DUMFAC) {
      DICGET(c.FACVIX[k - 1], W);
      const real64 lowest = c.LEVOFF[k - 1] + 1.0;
      const int32 width = 8;
      VLBINT(levels, lowest, first, width, W);
    }
    for (int32 h = 1; h <= levels; ++h) {
      char* slot = first + 8 * (h - 1);
      // A level without a label shows its value instead: with offset 1, level 3 reads 4. DUMMYFAC
      // is always numbered, as no labels are fetched for it.
      if (c.DUMFAC || QBLNKC(slot, 8)) {
        const int32 value = c.LEVOFF[k - 1] + h;
        const int32 pos = 1, width = 8;
        ENCDIN(value, slot, pos, width);
      }
    }
  }
}

void MEASNM(const void* names, void* depmeas, void* depmeas2, void* meas, void* meas2,
            const int32& ndep, const int32& m) {
  if (m <= 0) return;
  const char* vars = static_cast<const char*>(names);
  char* dep1 = static_cast<char*>(depmeas);
  char* dep2 = static_cast<char*>(depmeas2);
  char* list1 = static_cast<char*>(meas);
  char* list2 = static_cast<char*>(meas2);
  // The variables of one measure stand together: with 6 variables and 2 measures, the first three
  // belong to measure 1 and the others to measure 2.
  const int32 group = ndep / m;

  auto store = [&](int32 i, const char* name) {   // measure i, 0-based
    std::memcpy(list1 + 8 * i, name, 8);
    std::memcpy(list2 + 8 * i, name, 8);
    RJUST8(list2 + 8 * i);
    for (int32 r = 0; r < group; ++r) {
      const int32 v = i * group + r;
      std::memcpy(dep1 + 8 * v, list1 + 8 * i, 8);
      std::memcpy(dep2 + 8 * v, list2 + 8 * i, 8);
    }
  };
  auto numbered = [](int32 i, char name[8]) {   // "MEAS." and the measure's number
    char text[24];
    std::snprintf(text, sizeof text, "MEAS.%d", i + 1);
    std::memset(name, ' ', 8);
    std::memcpy(name, text, std::min<size_t>(std::strlen(text), 8));
  };

  for (int32 i = 0; i < m; ++i) {
    char name[8];
    // The numbered name is only the fallback. It gives way to the root from SPLIT when that is not
    // blank and every variable of the measure has the same one.
    numbered(i, name);
    char root[8], other[8];
    int32 number = 0;
    SPLIT(vars + 8 * (i * group), root, number);
    bool same = !QBLNKC(root, 8);
    for (int32 r = 1; r < group && same; ++r) {
      SPLIT(vars + 8 * (i * group + r), other, number);
      same = INAMCP(root, other) == 0;
    }
    if (same) std::memcpy(name, root, 8);
    store(i, name);
  }

  bool clash = false;
  for (int32 i = 0; i < m && !clash; ++i)
    for (int32 j = i + 1; j < m && !clash; ++j) clash = INAMCP(list1 + 8 * i, list1 + 8 * j) == 0;
  if (!clash) return;
  // One clash renumbers all measures, not just the two that share a root, so the lists never mix
  // roots with numbered names after a clash.
  for (int32 i = 0; i < m; ++i) {
    char name[8];
    numbered(i, name);
    store(i, name);
  }
}
