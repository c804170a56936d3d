// Cell re-reader: a generator over the cells (mode 1), the scratch-file cases (mode 2) or the
// within-subjects combinations (mode 3) of a group, each item with its design-matrix row.
// Records of the scratch file: NDEP values, case number, 0, weight, cell number, exclusion mark.
#include <algorithm>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::R8;

using mnv::I4;

namespace {

// Row construction state of the sequence in progress; one sequence runs at a time.
struct RowState {
  int32 current[20];    // basis column of each factor
  int32 lowest[20];
  int32 highest[20];
  int32 code[20];       // factor code of the effect being expanded
  int32 columns;        // elements of the row so far
  flag done;            // odometer end
  int32 wslevel[20];    // mode 3: the current within-subjects levels
};
RowState g_row;

// Appends the columns of every term of the design for an item with the given levels.
// Returns false when the row would be longer than the design.
bool build_row(real64* Wr, int32* Wi, const int32* levels, const real64* values, real64* row) {
  const MnvHdg& H = MNVHDG;
  const int32 nfac = H.CRNFAC;
  const int32 radix = H.CRRADX;
  const int32 block = radix * radix;
  const int32 capacity = MNVCTL.NCELLS;
  const real64* bases = R8(Wr, H.CRBASL);
  const int32* start = I4(Wi, H.CRPSTA);
  const int32* size = I4(Wi, H.CRPLEN);
  const int32* table = I4(Wi, H.CRFTAB);
  RowState& S = g_row;
  S.columns = 0;
  for (int32 e = 1; e <= H.CRNEFF; ++e) {
    const int32* codes = table + (e - 1) * (nfac + 1);
    bool empty = false;
    for (int32 k = 1; k <= nfac; ++k) {
      const int32 p = codes[k - 1];
      const int32 f = MNVWKA.FACOFF + k;   // the factor in the command's numbering
      S.code[k - 1] = p;
      if (p == 0) {
        S.lowest[k - 1] = S.highest[k - 1] = 1;
      } else if (p > 0) {
        const int32 at = f + 20 * (p - 1) - 1;
        S.lowest[k - 1] = start[at] + 1;
        S.highest[k - 1] = start[at] + size[at];
      } else {
        // Nested: columns of the identity (the pseudo-factor), one per level of the factor
        // within every level (-1), or the one column of level n within level n (-(n + 1)).
        // The column counts are those the DESIGN reader gave the term.
        const int32 q = -p;
        S.lowest[k - 1] = q == 1 ? 1 : q - 1;
        S.highest[k - 1] = q == 1 ? MNVCTL.NLEVS[f - 1] : q - 1;
      }
      if (S.highest[k - 1] < S.lowest[k - 1]) empty = true;
      S.current[k - 1] = S.lowest[k - 1];
    }
    if (empty) continue;
    const int32 first = S.columns;
    S.done = MNVCTL.LFALSE;
    while (!S.done) {
      real64 product = 1.0;
      for (int32 k = 1; k <= nfac; ++k) {
        const int32 b = S.code[k - 1] < 0 ? nfac : k - 1;   // 0-based block of the basis
        product *= bases[b * block + (levels[k - 1] - 1) + (S.current[k - 1] - 1) * radix];
      }
      if (S.columns >= capacity) return false;
      row[S.columns++] = product;
      CELCOL(S.current, S.lowest, S.highest, nfac, S.done);
    }
    // A continuous term n*2001 + f: the block just built is repeated once per variable
    // f .. f + n - 1, each copy multiplied by that variable's value.
    const int32 cont = codes[nfac];
    if (cont != 0 && H.CRMODE != 3) {
      const int32 n = cont / 2001, pos = cont % 2001;
      const int32 width = S.columns - first;
      for (int32 v = pos + 1; v <= pos + n - 1; ++v) {
        if (S.columns + width > capacity) return false;
        for (int32 i = 0; i < width; ++i) row[S.columns++] = row[first + i] * values[v - 1];
      }
      for (int32 i = 0; i < width; ++i) row[first + i] *= values[pos - 1];
    }
  }
  return true;
}

}  // namespace

void CELRRD(real64* Wr, int32* Wi, real64* W, real64* row, real64* values, real64& weight) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  if (H.CRFRST) {
    H.CRFRST = C.LFALSE;
    H.CRPLEN = MNVWKA.ILEVSZ;
    H.CRPSTA = MNVWKA.ILEVCU;
    H.CRFTAB = MNVWKA.INEFFC;
    H.CRBASL = MNVWKA.IXKONE;
    H.CRRADX = C.MAXLEV;
    H.CRNFAC = C.NBFAC;
    H.CRCELL = MNVWKA.INCELL;
    H.CRNEFF = MNVWKA.NTERMS;
    H.CRINDX = 0;
    if (H.CRMODE == 1) {
      H.CRCNT = C.NCELNE;
    } else if (H.CRMODE == 2) {
      H.CRCNT = H.CRMEAN ? C.NRECWR : C.NACCPT;
      FRWIND(CMNGLB.WRKUNT);
    } else {
      H.CRCNT = C.TRNDIM;
      H.CRCELL = 0;
      H.CRNFAC = C.NWFAC;
      for (int32 k = 0; k < C.NWFAC; ++k) g_row.wslevel[k] = 1;
      if (C.NWFAC > 0) g_row.wslevel[C.NWFAC - 1] = 0;
    }
    H.CRDONE = C.LFALSE;
  }

  ++H.CRINDX;
  if (H.CRINDX > H.CRCNT) {
    H.CRDONE = C.LTRUE;
    return;
  }

  const int32 ndep = C.NDEP;
  int32 levels[20] = {0};
  if (H.CRMODE == 1) {
    const int32 c = H.CRINDX;
    const real64* cellm = R8(Wr, MNVWKA.ICELLM);
    for (int32 j = 1; j <= ndep; ++j) values[j - 1] = cellm[(c - 1) + (j - 1) * C.NCELNE];
    weight = R8(Wr, MNVWKA.IXNOBS)[c - 1];
    CELLEV(I4(Wi, H.CRCELL)[c - 1], levels, C.LFALSE);
  } else if (H.CRMODE == 2) {
    real64* record = R8(Wr, MNVWKA.ITEMP1);
    const int32 store = C.LTRUE;
    for (;;) {
      flag end = 0;
      FBREAD(CMNGLB.WRKUNT, record, C.RECLEN, 8, store, end);
      if (CMNGLB.ERRFLG) return;
      if (end) {
        C.ABORT = C.LTRUE;
        ERROR(12151, 1, 3);
        return;
      }
      H.CRWGHT = record[ndep + 2];
      H.CRCASN = record[ndep];
      if (record[ndep + 4] == 0.0) break;
      if (H.CRMEAN) {
        weight = -1.0;
        return;
      }
    }
    weight = H.CRWGHT;
    // Transformed values are all formed from the untransformed ones before any is stored.
    if (C.TRNDON && C.TRNNV > 0 && MNVWKA.IDPTRN != 0) {
      static std::vector<real64> raw;
      raw.assign(record, record + ndep);
      const real64* trn = R8(Wr, MNVWKA.IDPTRN);
      const int32* targets = I4(Wi, MNVWKA.ITRNVL);
      const int32 one = 1;
      for (int32 i = 1; i <= C.TRNNV; ++i)
        record[targets[i - 1] - 1] = DOTP(0.0, trn + (i - 1) * ndep, one, ndep, raw.data(), one);
    }
    const int32* order = I4(Wi, MNVWKA.IVRREC);
    for (int32 j = 1; j <= ndep; ++j) values[j - 1] = record[order[j - 1] - 1];
    CELLEV(static_cast<int32>(record[ndep + 3] + 0.5), levels, C.LFALSE);
  } else {
    const int32 n = C.NWFAC;
    int32 lowest[20], highest[20];
    for (int32 k = 0; k < n; ++k) {
      lowest[k] = 1;
      highest[k] = C.NLEVS[C.NBFAC + k];
    }
    flag done = C.LFALSE;
    CELCOL(g_row.wslevel, lowest, highest, n, done);
    std::copy(g_row.wslevel, g_row.wslevel + n, levels);
    weight = 1.0;
  }

  if (!build_row(Wr, Wi, levels, values, row)) {
    ASSERT("CELRRD", "design row longer than the design's columns");
    C.ABORT = C.LTRUE;
  }
}

void CELCOL(int32* current, const int32* lowest, const int32* highest, const int32& n, flag& done) {
  int32 k = n;
  while (k >= 1 && current[k - 1] >= highest[k - 1]) --k;
  if (k < 1) {
    done = MNVCTL.LTRUE;
    return;
  }
  done = MNVCTL.LFALSE;
  ++current[k - 1];
  for (int32 m = k + 1; m <= n; ++m) current[m - 1] = lowest[m - 1];
}
