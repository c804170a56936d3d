// Combined means tables of OMEANS (observed, after the data pass) and PMEANS (adjusted, after
// each analysis): the cell means combined over every level combination of a set of factors.
#include <algorithm>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::print_counted_line;

namespace {

// These captions are copied as exactly 8 characters, so padding must be kept if the text changes.
constexpr char WEIGHTED[] = "    WGT.";
constexpr char UNWEIGHTED[] = "  UNWGT.";
constexpr char BLANK8[] = "        ";

const char* name8(const void* base, int32 k) { return static_cast<const char*>(base) + 8 * (k - 1); }

// The 12 characters match a column heading of 4 blanks and an 8-character name.
void put_value(real64 x) {
  MnvCtl& C = MNVCTL;
  ENCDCC(x, C.PFIELD, 1, 12, 5, 0.0);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, 12);
}

// Product of the first i numbers of levels.
int32 product(const int32* nlev, int32 i) {
  // For i = 0 the product is 1, which level_of relies on as the stride of the first factor.
  int32 p = 1;
  for (int32 k = 1; k <= i; ++k) p *= nlev[k - 1];
  return p;
}

// Level (1-based) of table factor f in combination index j (0-based, first factor fastest).
int32 level_of(const int32* nlev, int32 f, int32 j) { return j / product(nlev, f - 1) % nlev[f - 1] + 1; }

}  // namespace

// Copies the labels of the table's factors from the catalogue, with maxlev names per factor, into
// a compact table with maxl per factor. With maxlev 5 and maxl 3, level 1 of a second table factor
// that is design factor 4 moves from name 16 to name 4. maxl must be at least the largest level
// count of the listed factors, or one factor's labels would overwrite the next one's.
void OMNLAB(const void* catnm, void* ictnm2, const int32& maxlev, const int32& maxl,
            const int32* factors, const int32& nfac, const int32* nlevs) {
  char* out = static_cast<char*>(ictnm2);
  for (int32 i = 1; i <= nfac; ++i) {
    const int32 f = factors[i - 1];
    for (int32 l = 1; l <= nlevs[f - 1]; ++l) {
      char* label = out + 8 * ((i - 1) * maxl + l - 1);
      std::memcpy(label, name8(catnm, (f - 1) * maxlev + l), 8);
      RJUST8(label);
    }
  }
}

// Prints one table from combination means stored with the first factor fastest. If the width
// allows, the leading factors run across the page and the last s down the side; otherwise every
// combination gets a line of its own under nested factor lines. The labels must have been laid out
// with the same maxl.
void OMNTAB(const real64* means, const int32& ncol, const int32* nlev, const int32& nfac,
            const int32* coltab, const void* fnames, const void* labels, const void* heads,
            const int32& /*zero*/, const int32& maxl, const flag& narrow, const flag& first) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const int32 n = nfac;
  const int32 width = narrow ? 72 : 120;
  int32 s = 0;
  // Picks the fewest side factors that fit, counting 12 characters for each value column, each
  // side factor and the row caption. Levels {12,4} at width 120 need 168 with one side factor, but
  // 48 with two, so s is 2. Four two-level factors at width 72 fit with no choice, since the
  // narrowest needs exactly 72, and s stays 0.
  for (int32 t = 1; t <= n && s == 0; ++t)
    if (12 * (product(nlev, n - t) + t + 1) < width) s = t;
  const auto label = [&](int32 f, int32 l) { return name8(labels, (f - 1) * maxl + l); };
  // coltab holds 1-based starts while k is 0-based, so the first column's combination 0 is
  // means[0].
  const auto value = [&](int32 col, int32 k) { return means[coltab[col - 1] - 1 + k]; };

  if (s == 0) {
    // Nested layout: its column headings are heading lines 3 and 4.
    PSBSET(H.HDLIN3, H.HDLEN3);
    PSBH(H.HDLIN3, H.HDLEN3, " Factor", 7);
    PSBT(H.HDLIN3, H.HDLEN3, 31);
    for (int32 c = 1; c <= ncol; ++c) {
      PSBX(H.HDLIN3, H.HDLEN3, 4);
      PSBH(H.HDLIN3, H.HDLEN3, name8(heads, c), 8);
    }
    PSBEND(H.HDLIN3, H.HDLEN3);
    H.HDLIN4[0] = ' ';
    H.HDLEN4 = 1;
    H.HDCNT3 = H.HDCNT4 = 0;
  }

  const int32 need = ncol + (s > 0 ? n - s : n - 1) + 9;
  // Read before NEEDPG, which may change the number of lines left.
  const bool shortpage = CMNGLB.LINLFT < need;
  NEEDPG(need);
  if (!shortpage) {
    if (first) NEEDLN(0);
    else HDCONT(C.LTRUE);
  }

  if (s > 0) {
    const int32 across = n - s;
    // If all factors stand at the side, pa is 1: the heading loop does not run and each row has a
    // single value.
    const int32 pa = product(nlev, across);
    // Headings go from the slowest factor to the fastest, so the one that changes with every
    // column stands directly above the values.
    for (int32 f = across; f >= 1; --f) {
      PSBSET(C.PLINE, C.PLEN);
      // These 12 * s + 6 characters cover the row's 2 blanks, its side labels and the 4 blanks
      // before the caption, so the factor name stands above the captions.
      PSBX(C.PLINE, C.PLEN, 12 * s + 6);
      PSBH(C.PLINE, C.PLEN, name8(fnames, f), 8);
      for (int32 j = 0; j < pa; ++j) {
        PSBX(C.PLINE, C.PLEN, 4);
        PSBH(C.PLINE, C.PLEN, label(f, level_of(nlev, f, j)), 8);
      }
      print_counted_line();
    }
    PSBSET(C.PLINE, C.PLEN);
    PSBX(C.PLINE, C.PLEN, 2);
    for (int32 f = across + 1; f <= n; ++f) {
      PSBX(C.PLINE, C.PLEN, 4);
      PSBH(C.PLINE, C.PLEN, name8(fnames, f), 8);
    }
    print_counted_line();

    const int32 rows = product(nlev, n) / pa;
    // Starting at the first side factor lets level_of decode the row number alone. With levels
    // {3,4} and one side factor, row 2 and column 1 give index 1 + 3 * 2 = 7, which is level 2 of
    // the first factor and level 3 of the second.
    const int32* rowlev = nlev + across;
    for (int32 r = 0; r < rows; ++r) {
      PSBSET(C.PLINE, C.PLEN);
      PSBX(C.PLINE, C.PLEN, 2);
      for (int32 f = 1; f <= s; ++f) {
        PSBX(C.PLINE, C.PLEN, 4);
        PSBH(C.PLINE, C.PLEN, label(across + f, level_of(rowlev, f, r)), 8);
      }
      PSBX(C.PLINE, C.PLEN, 4);
      PSBH(C.PLINE, C.PLEN, name8(heads, 1), 8);
      for (int32 j = 0; j < pa; ++j) put_value(value(1, j + pa * r));
      print_counted_line();
      // The second kind of mean gets its own line under the first, indented past the side labels,
      // which are not repeated.
      if (ncol >= 2) {
        PSBSET(C.PLINE, C.PLEN);
        PSBX(C.PLINE, C.PLEN, 12 * s + 2 + 4);
        PSBH(C.PLINE, C.PLEN, name8(heads, 2), 8);
        for (int32 j = 0; j < pa; ++j) put_value(value(2, j + pa * r));
        print_counted_line();
      }
    }
    return;
  }

  const auto nested_line = [&]() {
    if (CMNGLB.LINLFT < 2) NEEDLN(0);
    print_counted_line();
  };
  const int32 n1 = nlev[0];
  const int32 outer = product(nlev, n) / n1;
  for (int32 r = 0; r < outer; ++r) {
    // The outer factors are decoded from r with the first factor's level count left out, so f - 1
    // is the factor's place in the shortened list.
    for (int32 f = n; f >= 2; --f) {
      PSBSET(C.PLINE, C.PLEN);
      PSBX(C.PLINE, C.PLEN, n - f + 1);
      PSBH(C.PLINE, C.PLEN, name8(fnames, f), 8);
      PSBX(C.PLINE, C.PLEN, 5);
      PSBH(C.PLINE, C.PLEN, label(f, level_of(nlev + 1, f - 1, r)), 8);
      nested_line();
    }
    for (int32 l = 1; l <= n1; ++l) {
      PSBSET(C.PLINE, C.PLEN);
      PSBX(C.PLINE, C.PLEN, n);
      PSBH(C.PLINE, C.PLEN, name8(fnames, 1), 8);
      PSBX(C.PLINE, C.PLEN, 5);
      PSBH(C.PLINE, C.PLEN, label(1, l), 8);
      // Column 31 is where the nested heading's captions begin, so the values line up beneath
      // them.
      PSBT(C.PLINE, C.PLEN, 31);
      for (int32 c = 1; c <= ncol; ++c) put_value(value(c, l - 1 + n1 * r));
      nested_line();
    }
  }
}

// Builds and prints each table for each listed variable. With mode set the columns are weighted
// and unweighted observed means; otherwise there is one unweighted column, printed only when
// pmndon is set. cellm has one column of ncelne cells per variable, and iiceli has nbfac levels
// per cell.
void OMNPRT(const real64* cellm, const real64* xnobs, const int32* iiceli, void* ictnm2,
            const void* catnm, const void* facnm, const void* varnames, const int32* vars,
            const int32& nvar, const int32* tables, const int32& ntbl, const int32& ncelne,
            const int32& nbfac, const int32& maxlev, const int32* nlevs, const flag& mode,
            const flag& narrow, const int32& /*listun*/, const int32& nvarte,
            const real64& misval, const flag& pmndon) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const bool printing = mode || pmndon;
  const int32 ncol = mode ? 2 : 1;
  char heads[16];
  std::memcpy(heads, mode ? WEIGHTED : UNWEIGHTED, 8);
  std::memcpy(heads + 8, UNWEIGHTED, 8);
  flag first = C.LTRUE;

  for (int32 t = 1; t <= ntbl; ++t) {
    const int32 spec = tables[t - 1];
    int32 factors[20], nlev[20], nfac = 0;
    // Bit f - 1 of the table word selects factor f, so a word of 5 means factors 1 and 3. A word
    // with none of these bits set asks for the grand means.
    for (int32 f = 1; f <= nbfac && f <= 20; ++f)
      if (spec & (1 << (f - 1))) {
        factors[nfac] = f;
        // A level count below 1 would make the number of combinations zero and lead to a division
        // by zero in level_of.
        nlev[nfac] = std::max(nlevs[f - 1], 1);
        ++nfac;
      }

    // Names of the table's factors, right-justified; the grand means have one pseudo-factor.
    char fnames[8 * 20];
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, "Combined ", 9);
    PSBH(C.PLINE, C.PLEN, mode ? "Observed" : "Adjusted", 8);
    int32 maxl = 1;
    if (nfac == 0) {
      PSBH(C.PLINE, C.PLEN, " Grand Means", 12);
      std::memcpy(fnames, "GMEAN   ", 8);
      RJUST8(fnames);
      std::memcpy(ictnm2, BLANK8, 8);
    } else {
      PSBH(C.PLINE, C.PLEN, " Means for ", 11);
      for (int32 i = 1; i <= nfac; ++i) {
        if (i > 1) PSBH(C.PLINE, C.PLEN, " BY ", 4);
        const char* name = name8(facnm, factors[i - 1]);
        PSBA(C.PLINE, C.PLEN, CText(name, 8));
        std::memcpy(fnames + 8 * (i - 1), name, 8);
        RJUST8(fnames + 8 * (i - 1));
        // maxl must be final before OMNLAB runs, because it is the spacing of the labels that
        // OMNTAB later reads.
        maxl = std::max(maxl, nlev[i - 1]);
      }
      OMNLAB(catnm, ictnm2, maxlev, maxl, factors, nfac, nlevs);
    }
    PSBEND(C.PLINE, C.PLEN);
    if (printing) SETTTL(C.PLINE, C.PLEN);
    const int32 tfac = std::max(nfac, 1);
    // One pseudo-level gives one combination. The index loop below has no factors to visit then,
    // so every cell falls into combination 0.
    if (nfac == 0) nlev[0] = 1;

    // Blocks 1 to 4 of the accumulators, sized by the table's combinations; in PMEANS mode
    // blocks 3 and 4 are blocks 1 and 2.
    const int32 ncomb = product(nlev, tfac);
    std::vector<real64> acc(4 * static_cast<size_t>(ncomb));
    // The blocks hold the weighted sums, the weights, the plain sums and the cell counts, in that
    // order. Without mode the last two share the first two, so the result is in b1 either way,
    // where OMNTAB looks for its first column.
    real64* b1 = acc.data();
    real64* b2 = b1 + ncomb;
    real64* b3 = mode ? b1 + 2 * ncomb : b1;
    real64* b4 = mode ? b1 + 3 * ncomb : b2;
    // The second column starts at block 3, the unweighted means; block 2 holds weights and is
    // stepped over.
    const int32 coltab[2] = {1, 2 * ncomb + 1};

    for (int32 iv = 1; iv <= nvar; ++iv) {
      const int32 v = vars ? vars[iv - 1] : iv;
      if (!mode && v > nvarte) continue;
      std::fill(acc.begin(), acc.end(), 0.0);
      for (int32 c = 1; c <= ncelne; ++c) {
        const real64 m = cellm[(c - 1) + static_cast<size_t>(v - 1) * ncelne];
        // The index is built with the first factor fastest, the order level_of undoes. With levels
        // {2,3}, a cell at (2,3) gives 1 * 1 + 2 * 2 = 5, the last of the six combinations.
        int32 k = 0, stride = 1;
        for (int32 i = 1; i <= nfac; ++i) {
          k += (iiceli[(c - 1) * nbfac + factors[i - 1] - 1] - 1) * stride;
          stride *= nlev[i - 1];
        }
        // Every cell counts once here, whatever its weight. Cells with means 10 and 20 and weights
        // 1 and 3 combine to 15 unweighted and (10 + 60) / 4 = 17.5 weighted.
        b3[k] += m;
        b4[k] += 1.0;
        if (mode) {
          b1[k] += m * xnobs[c - 1];
          b2[k] += xnobs[c - 1];
        }
      }
      for (int32 k = 0; k < ncomb; ++k) {
        // A combination that no cell falls into becomes missing in both columns instead of
        // dividing zero by zero.
        if (b4[k] == 0.0) {
          b1[k] = b3[k] = misval;
          continue;
        }
        const real64 unweighted = b3[k] / b4[k];
        // Cells without weight give no weighted mean.
        if (mode) b1[k] = b2[k] != 0.0 ? b1[k] / b2[k] : misval;
        b3[k] = unweighted;
      }
      if (!printing) continue;

      PSBSET(H.HDLIN2, H.HDLEN2);
      PSBH(H.HDLIN2, H.HDLEN2, " Variable .. ", 13);
      PSBH(H.HDLIN2, H.HDLEN2, name8(varnames, v), 8);
      PSBEND(H.HDLIN2, H.HDLEN2);
      H.HDCNT2 = 0;
      const int32 zero = 0;
      OMNTAB(b1, ncol, nlev, tfac, coltab, fnames, ictnm2, heads, zero, maxl, narrow, first);
      first = C.LFALSE;
      SETTTL(C.PLINE, 0);
      SECRUL();
    }
  }
  SETTTL(C.PLINE, 0);
}

// Prepares the cells' factor levels and the label space, picks the observed or adjusted lists by
// MNSMOD, and hands them to OMNPRT. Work area locations are 1-based, hence the - 1 at each
// pointer, and a list location of zero means there is no list.
void OBSMNS(real64* Wr, int32* Wi, real64* W) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  MnvWka& K = MNVWKA;
  const int32 nbfac = std::max(C.NBFAC, 1);
  const int32 ncelne = C.NCELNE;
  const int32 cellsize = std::max(ncelne * nbfac, 1);
  // Sized in 4-byte units: an 8-character label takes two, for up to MAXLEV levels of each factor.
  const int32 labelsize = std::max(2 * C.MAXLEV * nbfac, 2);
  if (WKALOC("IICELI", K.IICELI, cellsize, 4, W) || WKALOC("ICTNM2", K.ICTNM2, labelsize, 4, W)) {
    WKFREE("IICELI", W);
    WKFREE("ICTNM2", W);
    K.IICELI = K.ICTNM2 = 0;
    if (CMNGLB.ERRFLG) return;   // the registry is full: already reported
    ERROR(12174, 1, 2);
    // ABORT is cleared after the message, so a shortage of room here costs only these tables and
    // does not leave the abort flag set.
    C.ABORT = 0;
    return;
  }

  int32* iiceli = Wi + (K.IICELI - 1);
  const int32* incell = Wi + (K.INCELL - 1);
  int32 levels[20];
  for (int32 c = 1; c <= ncelne; ++c) {
    CELLEV(incell[c - 1], levels, C.LFALSE);
    std::copy(levels, levels + nbfac, iiceli + (c - 1) * nbfac);
  }

  const flag mode = H.MNSMOD;
  const int32 varloc = mode ? H.IOMVRK : H.IPMVRK;
  const int32 tabloc = mode ? H.IOMKYK : H.IPMKYK;
  const int32 nvar = mode ? H.OMNVAR : H.PMNVAR;
  // Without a table list the count is zero, so OMNPRT does not read the null pointer it is given.
  const int32 ntbl = tabloc > 0 ? (mode ? H.OMNTBL : H.PMNTBL) : 0;
  const int32 names = mode ? K.IDEPNM : K.IDPOLD;
  const real64* means = Wr + (K.ICELLM - 1);
  const int32* vars = varloc > 0 ? Wi + (varloc - 1) : nullptr;
  int32 nvars = nvar, nvarte = C.NVARTE;
  // The adjusted tables combine the cells' adjusted means, which the predicted-means step
  // left in IPRDMN in analysis order; the list names variables by their place in the
  // variable list.
  std::vector<real64> adjusted;
  std::vector<int32> listed;
  if (!mode && C.PMNDON && K.IPRDMN > 0) {
    const int32 ndep = C.NDEP;
    const real64* prdmn = Wr + (K.IPRDMN - 1);
    const int32* position = Wi + (K.IVRPOS - 1);
    // Columns are laid out by place in the variable list, and those without a predicted mean keep
    // the missing value.
    adjusted.assign(static_cast<size_t>(ncelne) * std::max(ndep, 1), C.MISVAL);
    for (int32 iv = 1; iv <= nvar; ++iv) {
      const int32 v = vars ? vars[iv - 1] : iv;
      if (v < 1 || v > ndep) continue;
      const int32 k = position[v - 1];
      // Variables whose analysis position is outside 1 to NVARTE have no column in IPRDMN to copy;
      // they are left out of listed and get no table.
      if (k < 1 || k > C.NVARTE) continue;
      // Column k in analysis order becomes column v in list order: a variable third in the list
      // but first in the analysis moves from column 1 to column 3.
      std::copy(prdmn + static_cast<size_t>(k - 1) * ncelne, prdmn + static_cast<size_t>(k) * ncelne,
                adjusted.begin() + static_cast<size_t>(v - 1) * ncelne);
      listed.push_back(v);
    }
    means = adjusted.data();
    vars = listed.data();
    nvars = static_cast<int32>(listed.size());
    // OMNPRT skips variables numbered above nvarte. The numbers are now list places up to ndep, so
    // the analysis count would wrongly drop some of them.
    nvarte = ndep;
  }
  OMNPRT(means, Wr + (K.IXNOBS - 1), iiceli, Wi + (K.ICTNM2 - 1),
         Wr + (K.ICATNM - 1), Wi + (K.IFACNM - 1), Wi + (names - 1), vars, nvars,
         tabloc > 0 ? Wi + (tabloc - 1) : nullptr, ntbl, ncelne, nbfac,
         C.MAXLEV, C.NLEVS, mode, C.NARROW, C.LISTUN, nvarte, C.MISVAL, C.PMNDON);

  WKFREE("IICELI", W);
  WKFREE("ICTNM2", W);
  // The locations are cleared with the release, so later code cannot take them for held space.
  K.IICELI = K.ICTNM2 = 0;
}
