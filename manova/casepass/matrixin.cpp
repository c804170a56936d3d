// Matrix-format input: one split group's records of a matrix-format file into the cell arrays
// that the case pass would have filled. Per cell an N and a MEAN record; pooled (first factor
// value system-missing) a STDDEV record and NDEP CORR records, from which the within-cells
// SSCP is rebuilt. Records of other types, and records that fit no cell, are passed over.
#include <algorithm>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "host/ctl/mtxfiles.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/control/workarea.h"

namespace {

constexpr char ROWTYPES[4][9] = {"N       ", "MEAN    ", "STDDEV  ", "CORR    "};

// The row type of the current record as an index of ROWTYPES, 0 for any other.
int32 row_type(const real64* W) {
  const real64* field = W + (CMNMTI.MTI072 - 1) + (CMNMTI.MTI092 - 1);
  char word[8];
  CHMVNC(field, 1, word, 1, 8);
  return IW8NDX(CText(word, 8), KeyTable(ROWTYPES), 4);
}

}  // namespace

void CELLNO(const real64* values, flag& ok, int32& cell, int32& slot) {
  const MnvCtl& C = MNVCTL;
  ok = 0;
  cell = 0;
  slot = 0;
  int32 c = 0, s = 0;
  for (int32 k = 1; k <= C.NBFAC; ++k) {
    const real64 x = values[k - 1];
    // The case reader's bound: a value too large for a level is out of range.
    if (!(std::fabs(x) <= CMNMCH.CNVLIM)) return;
    const real64 level = std::trunc(x) - C.LEVOFF[k - 1];
    if (level < 1.0 || level > C.NLEVS[k - 1]) return;
    const int32 l = static_cast<int32>(level);
    c = c * C.MAXLEV + l - 1;
    s = s * C.NLEVS[k - 1] + l - 1;
  }
  ok = 1;
  cell = c;
  slot = s + 1;
}

void MIRDAT(real64* ssres, real64* sswth, const int32& ndep, real64* cellm, real64* cellsd,
            const int32& ncelne, real64* xnobs, int32* incell, real64* totsd, real64* gmean,
            real64* W, flag& done) {
  MnvCtl& C = MNVCTL;
  const real64 missing = CMNGLB.SYSMVL;
  auto open_workfile = [&]() {
    if (C.CELFIL) WOPEN2();   // no records under matrix input, but its users find it open
  };
  if (CMNMTI.MTXEOF) {
    done = 1;
    open_workfile();
    return;
  }
  int32 loc = 0;
  if (WKALOC("WRKPTR", loc, ndep, 8, W)) {
    if (!CMNGLB.ERRFLG) ERROR(12017, 1, 3);
    C.ABORT = C.LTRUE;
    return;
  }
  real64* values = W + (loc - 1);
  const int32 ld = ncelne;   // NCELMX during the pass
  const int32 nbfac = C.NBFAC;
  const int32 nf = C.DUMFAC ? 0 : nbfac;
  const int32 at_values = CMNMTI.MTI092 + nf + 2;
  C.NCELFD = 0;
  C.CELUNS = C.LFALSE;
  C.ABORT = C.LFALSE;
  C.NACCPT = 0;
  C.NRECWR = 0;
  CMNGLB.EODATA = 0;
  for (int32 c = 0; c < ncelne; ++c) {
    xnobs[c] = missing;
    incell[c] = -1;
    for (int32 j = 0; j < ndep; ++j) cellm[c + j * ld] = missing;
  }
  for (int32 j = 1; j <= ndep; ++j) {
    totsd[j - 1] = missing;
    for (int32 i = 1; i <= j; ++i) sswth[(i - 1) + (j - 1) * ndep] = missing;
  }

  bool repeated = false, unequal = false;
  int32 failure = 0;
  std::vector<real64> factors(static_cast<size_t>(std::max(nbfac, 1)));
  real64 scratch = 0.0;
  flag error = 0;
  const flag stay = 0, advance = 1;
  auto read_values = [&](int32 n) {
    MTXOBV(W, at_values, n, values, stay, error);
    if (error) failure = 12300;
    return !error;
  };

  while (failure == 0 && !CMNMTI.MTXEOF && QMXSSF(W)) {
    const int32 t = row_type(W);
    bool pooled = false;
    int32 slot = 0;
    bool take = false;
    if (t != 0) {
      if (nf > 0) {
        MTXOBV(W, CMNMTI.MTI092 + 1, nf, factors.data(), stay, error);
        if (error) {
          failure = 12300;
          break;
        }
        pooled = factors[0] == missing;
      }
      if (t >= 3) {
        take = nf == 0 || pooled;
      } else if (nf == 0) {
        take = true;
        slot = 1;
        incell[0] = 0;
      } else if (!pooled) {
        flag ok = 0;
        int32 cell = 0;
        CELLNO(factors.data(), ok, cell, slot);
        take = ok && slot <= ncelne;
        if (take) incell[slot - 1] = cell;
      }
    }
    if (take) {
      if (t == 1) {
        if (!read_values(ndep)) break;
        if (xnobs[slot - 1] != missing) repeated = true;
        xnobs[slot - 1] = values[0];
        for (int32 j = 1; j < ndep; ++j)
          if (values[j] != values[0]) unequal = true;
      } else if (t == 2) {
        if (!read_values(ndep)) break;
        for (int32 j = 0; j < ndep; ++j) cellm[(slot - 1) + j * ld] = values[j];
      } else if (t == 3) {
        if (!read_values(ndep)) break;
        std::copy(values, values + ndep, totsd);
      } else {
        // NDEP consecutive CORR records of this group; record j carries r(j, 1..j).
        for (int32 j = 1; j <= ndep && failure == 0; ++j) {
          if (j > 1) {
            MTXOBV(W, CMNMTI.MTI092, 1, &scratch, advance, error);
            // A block cut short by the end of the file or of the group, or by a record of
            // another type, leaves correlations that are not there.
            if (error || CMNMTI.MTXEOF || !QMXSSF(W) || row_type(W) != 4) {
              failure = 12300;
              break;
            }
          }
          if (!read_values(j)) break;
          for (int32 i = 1; i <= j; ++i) sswth[(i - 1) + (j - 1) * ndep] = values[i - 1];
        }
        if (failure != 0) break;
      }
    }
    MTXOBV(W, CMNMTI.MTI092, 1, &scratch, advance, error);
    if (error) failure = 12300;
  }

  auto finish = [&](int32 number) {
    WKFREE("WRKPTR", W);
    open_workfile();
    if (number != 0) {
      ERROR(number, 1, 3);
      C.ABORT = C.LTRUE;
    }
  };
  if (failure != 0) return finish(failure);

  // The input's own group variables head the group, whatever the active file is split by.
  if (CMNMTI.MTI092 > 1) MTXPHD(W, CMNGLB.PAGWID);
  if (repeated)
    ERROR(12247, 1, 2);
  else if (unequal)
    ERROR(12248, 1, 2);

  // Only the cells that occur stay, in ascending order. Without factors the one cell is cell 0.
  int32 kept = 0;
  if (nf == 0) {
    kept = 1;
    incell[0] = 0;
  } else {
    for (int32 c = 1; c <= ncelne; ++c) {
      if (incell[c - 1] == -1) continue;
      ++kept;
      if (kept != c) {
        incell[kept - 1] = incell[c - 1];
        xnobs[kept - 1] = xnobs[c - 1];
        for (int32 j = 0; j < ndep; ++j) cellm[(kept - 1) + j * ld] = cellm[(c - 1) + j * ld];
      }
    }
  }
  C.NCELFD = kept;
  if (kept == 0) return finish(12168);

  C.TOTWGT = 0.0;
  for (int32 c = 1; c <= kept; ++c) {
    if (xnobs[c - 1] == missing) return finish(12235);
    // A cell of no weight has no mean, and weights below zero are no counts.
    if (!(xnobs[c - 1] > 0.0)) return finish(12232);
    C.TOTWGT += xnobs[c - 1];
    for (int32 j = 0; j < ndep; ++j)
      if (cellm[(c - 1) + j * ld] == missing) return finish(12236);
  }
  for (int32 j = 1; j <= ndep; ++j) {
    if (totsd[j - 1] == missing) return finish(12237);
    if (totsd[j - 1] < 0.0) return finish(12285);
  }
  for (int32 j = 1; j <= ndep; ++j)
    for (int32 i = j; i <= ndep; ++i) {
      real64& r = sswth[(j - 1) + (i - 1) * ndep];
      if (!(totsd[j - 1] > 0.0 && totsd[i - 1] > 0.0)) {
        r = 0.0;
        continue;
      }
      if (r == missing) return finish(12238);
      if (r > 1.0 || r < -1.0 || (i == j && r != 1.0)) return finish(12234);
    }

  C.NCASR = std::floor(C.TOTWGT + 0.5);
  C.DFWTHR = C.NCASR - C.NCELFD;
  C.NCASUS = CAPCNT(C.NCASR);
  C.DFWITH = CAPCNT(C.DFWTHR);
  const real64 df = C.DFWTHR;
  for (int32 j = 1; j <= ndep; ++j)
    for (int32 i = j; i <= ndep; ++i)
      sswth[(j - 1) + (i - 1) * ndep] *= totsd[j - 1] * totsd[i - 1] * df;
  for (int32 j = 0; j < ndep; ++j) {
    gmean[j] = 0.0;
    for (int32 i = j; i < ndep; ++i) ssres[i + j * ndep] = 0.0;
  }
  for (int32 c = 0; c < kept; ++c)
    for (int32 j = 0; j < ndep; ++j) {
      const real64 mj = cellm[c + j * ld];
      for (int32 i = j; i < ndep; ++i) ssres[i + j * ndep] += mj * cellm[c + i * ld] * xnobs[c];
      gmean[j] += mj * xnobs[c] / C.TOTWGT;
    }
  // The total SSCP about the grand means, which the case pass would have accumulated: the
  // pooled within-cells part and the cells' weighted deviations from the grand means. The
  // tests take total sums of squares and pivot scales from it.
  real64* sstot = mnv::R8(W, MNVWKA.ISSTOT);
  for (int32 j = 0; j < ndep; ++j)
    for (int32 i = j; i < ndep; ++i) {
      real64 s = sswth[j + i * ndep];
      for (int32 c = 0; c < kept; ++c)
        s += xnobs[c] * (cellm[c + j * ld] - gmean[j]) * (cellm[c + i * ld] - gmean[i]);
      sstot[j + i * ndep] = s;
      sstot[i + j * ndep] = s;
    }
  // Total standard deviations from it, as the case pass gives them.
  for (int32 j = 0; j < ndep; ++j) {
    const real64 ss = sstot[j + j * ndep];
    totsd[j] = C.DZERO >= C.TOTWGT - 1.0 || !(ss > 0.0) ? 0.0 : std::sqrt(ss / (C.TOTWGT - 1.0));
  }
  std::fill(cellsd, cellsd + static_cast<size_t>(ld) * ndep, 0.0);
  finish(0);
}
