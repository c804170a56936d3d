// Data pass of one split group: the cases into the cells of the design by weighted updating,
// the cell scratch file written on the way, then the cell arrays put into their final form.
// Cell slots run in order of first appearance; ICELLM has leading dimension NCELMX during the
// pass and NCELNE after CELRPK, ICELSD keeps NCELMX throughout.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::R8;

using mnv::I4;

namespace {

// Cell codes up to this many find their slot through a table.
constexpr int64_t kSlotTable = 1 << 20;

// Packed upper triangle (j, i), j <= i, 1-based.
inline int32 packed(int32 j, int32 i) { return j + i * (i - 1) / 2; }

// Prints the two lines of the cell limit and skips the rest of the group.
void cell_limit(void* W) {
  char line[255];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line, " *** ERROR ***   OBS. NO. ", 26);
  const int32 casnum = static_cast<int32>(CMNGLB.CASNUM);
  ENCDIC(casnum, line, 28, 8);
  std::memcpy(line + 37, " CAUSES NUMBER OF CELLS ", 24);
  const int32 width = std::min<int32>(CMNGLB.PAGWID > 0 ? CMNGLB.PAGWID : 132, 255);
  const int32 n = ICHWDC(line, 1, width, ' ');
  PRTLNC(MNVCTL.LISTUN, 2, line, n);
  std::memset(line, ' ', sizeof line);
  std::memcpy(line, " TO EXCEED MAXIMUM, SUBFILE SKIPPED.", 36);
  PRTLNC(MNVCTL.LISTUN, 1, line, 36);
  NEEDLN(3);
  MNVCTL.ABORT = MNVCTL.LTRUE;
  do {
    OBSERV(W);
  } while (!CMNGLB.EOGRP && !CMNGLB.EODATA && !CMNGLB.ERRFLG);
}

}  // namespace

void DATPAS(real64* Wr, int32* Wi, real64* W, flag& done) {
  MNVCTL.NREJRG = 0;
  MNVCTL.NREJMS = 0;
  MNVCTL.NCELNE = MNVCTL.NCELMX;
  const int32 ndep = MNVCTL.NDEP;
  MNVWKA.ICELSD = MNVWKA.ICELLM + ndep * MNVCTL.NCELMX;
  MNVWKA.ISSWTH = MNVWKA.ISSRES + ndep;
  if (MNVCTL.MATIN)
    MIRDAT(R8(Wr, MNVWKA.ISSRES), R8(Wr, MNVWKA.ISSWTH), ndep, R8(Wr, MNVWKA.ICELLM),
           R8(Wr, MNVWKA.ICELSD), MNVCTL.NCELNE, R8(Wr, MNVWKA.IXNOBS), I4(Wi, MNVWKA.INCELL),
           R8(Wr, MNVWKA.ITOTSD), R8(Wr, MNVWKA.IGMEAN), Wr, done);

  // The per-cell matrices are accumulated only into arrays the memory plan provided.
  if (MNVWKA.ILGDET == 0) MNVCTL.CELSRC = MNVCTL.PHBOXM = 0;

  // The level-presence table is int32 data at a location counted in 8-byte units.
  const int32 count = MNVCTL.MAXLEV * MNVCTL.NBFAC;
  int32 loc = 0;
  if (QNOMEM(loc, 8, count, 4, W)) {
    mnv::shortage();
    return;
  }
  int32* presence = Wi + 2 * (loc - 1);
  // The centred means are an aid to accuracy: without room for them the means serve.
  const int32 centred_count = ndep * MNVCTL.NCELMX + ndep + 1;
  int32 centred = mnv::held_location(mnv::CENTRED);
  if (centred == 0 && WKALOC(CText(mnv::CENTRED, 6), centred, centred_count, 8, Wr)) {
    centred = 0;
    if (MNVCTL.ABORT) {   // the registry is full: reported, and the command stops
      FREMEM(loc, 8, 4, count, W);
      return;
    }
  }
  if (centred != 0) Wr[centred - 1 + centred_count - 1] = 0.0;
  if (!MNVCTL.MATIN)
    CASERD(R8(Wr, MNVWKA.ISSRES), R8(Wr, MNVWKA.ISSWTH), ndep, R8(Wr, MNVWKA.ICELLM),
           R8(Wr, MNVWKA.ICELSD), MNVCTL.NCELNE, R8(Wr, MNVWKA.IXNOBS), I4(Wi, MNVWKA.INCELL),
           R8(Wr, MNVWKA.ITEMP1), R8(Wr, MNVWKA.ITOTSD), R8(Wr, MNVWKA.ISBCVR),
           I4(Wi, MNVWKA.IVARIX), R8(Wr, MNVWKA.IGMEAN), Wr, Wi, presence,
           R8(Wr, MNVWKA.ISSTOT));
  FREMEM(loc, 8, 4, count, W);

  if ((CMNGLB.EODATA && !CMNMTI.MTIACT) || done || MNVCTL.ABORT || CMNGLB.ERRFLG) return;

  const int32 oldld = MNVCTL.MATIN ? MNVCTL.NCELMX : MNVCTL.NCELNE;
  // The cell code of each slot, to follow the cells into their final order below.
  const std::vector<int32> slots(I4(Wi, MNVWKA.INCELL), I4(Wi, MNVWKA.INCELL) + MNVCTL.NCELFD);
  CELRPK(R8(Wr, MNVWKA.ICELLM), R8(Wr, MNVWKA.ICELLM), oldld);
  DPHEAD();
  PAGBAN();
  PASRST(Wr, Wi);
  LRMOVE(R8(Wr, MNVWKA.ISSRES), R8(Wr, MNVWKA.ISVRES), ndep * (ndep + 1));
  if (MNVCTL.CELUNS)
    CELAVG(I4(Wi, MNVWKA.INCELL), R8(Wr, MNVWKA.IXNOBS), R8(Wr, MNVWKA.ICELLM),
           R8(Wr, MNVWKA.ICELSD), R8(Wr, MNVWKA.IWORK1), R8(Wr, MNVWKA.ISBCVR), MNVCTL.NCELNE,
           MNVCTL.NCELMX);
  if (centred != 0 && !MNVCTL.MATIN && MNVCTL.NCELFD == MNVCTL.NCELNE) {
    // From slot order, leading dimension NCELMX, to the final cell order, leading NCELNE.
    real64* d = R8(Wr, centred);
    const int32 ncelmx = MNVCTL.NCELMX, ncelne = MNVCTL.NCELNE;
    std::unordered_map<int32, int32> slot_of;
    for (int32 s = 0; s < ncelne; ++s) slot_of[slots[s]] = s;
    std::vector<real64> moved(static_cast<size_t>(ncelne) * ndep);
    const int32* incell = I4(Wi, MNVWKA.INCELL);
    for (int32 c = 0; c < ncelne; ++c)
      for (int32 j = 0; j < ndep; ++j) moved[c + j * ncelne] = d[slot_of[incell[c]] + j * ncelmx];
    const std::vector<real64> offsets(d + ndep * ncelmx, d + ndep * ncelmx + ndep);
    std::copy(moved.begin(), moved.end(), d);
    std::copy(offsets.begin(), offsets.end(), d + ndep * ncelne);
    d[ndep * ncelne + ndep] = 1.0;
  }

  const real64* xnobs = R8(Wr, MNVWKA.IXNOBS);
  bool balanced = MNVCTL.NCELFD == 1;
  if (!balanced && MNVCTL.NCELFD == MNVCTL.NCELMX) {
    balanced = true;
    for (int32 c = 2; c <= MNVCTL.NCELFD; ++c)
      if (xnobs[c - 1] != xnobs[0]) balanced = false;
  }
  MNVCTL.BALNCD = balanced ? MNVCTL.LTRUE : MNVCTL.LFALSE;
}

void CASERD(real64* ssres, real64* sswth, const int32& nvars, real64* cellm, real64* cellsd,
            const int32& ncelne, real64* xnobs, int32* incell, real64* record, real64* totsd,
            real64* sbcvr, const int32* varix, real64* gmean, real64* Wr, int32* Wi,
            int32* presence, real64* sstot) {
  MnvCtl& C = MNVCTL;
  const int32 ndep = nvars;   // a copy the stores of the pass cannot be taken to change
  const int32 ncelmx = C.NCELMX;
  const int32 maxlev = C.MAXLEV;
  const int32 nbfac = C.NBFAC;
  const int32 tri = ndep * (ndep + 1) / 2;
  C.CELUNS = C.LFALSE;
  C.ABORT = C.LFALSE;
  C.NCELFD = 0;
  C.NACCPT = 0;
  C.NRECWR = 0;
  C.TOTWGT = 0.0;
  std::fill(presence, presence + maxlev * nbfac, 1);
  if (C.CELFIL) {
    WOPEN2();
    if (CMNGLB.ERRFLG) return;
  }
  std::fill(incell, incell + ncelmx, 0);
  std::fill(xnobs, xnobs + ncelmx, 0.0);
  std::fill(cellm, cellm + ncelne * ndep, 0.0);
  std::fill(cellsd, cellsd + ncelne * ndep, 0.0);
  for (int32 j = 1; j <= ndep; ++j)
    for (int32 i = 1; i <= ndep; ++i) {
      if (i >= j) ssres[(i - 1) + (j - 1) * ndep] = 0.0;   // lower triangle: between cells
      if (i <= j) {                                         // upper triangles
        sswth[(i - 1) + (j - 1) * ndep] = 0.0;
        sstot[(i - 1) + (j - 1) * ndep] = 0.0;
      }
    }
  std::fill(record, record + ndep, 0.0);
  std::fill(gmean, gmean + ndep, 0.0);
  // The total sums of squares accumulate like the means; without this the second split
  // group would add onto the standard deviations the first group left.
  std::fill(totsd, totsd + ndep, 0.0);
  if (C.CELSRC) std::fill(sbcvr, sbcvr + tri * ncelmx, 0.0);

  const int32 centred_loc = mnv::held_location(mnv::CENTRED);
  real64* centred = centred_loc != 0 ? R8(Wr, centred_loc) : nullptr;
  std::vector<real64> own(static_cast<size_t>(ndep), 0.0), grand(static_cast<size_t>(ndep), 0.0);
  real64* offset = centred ? centred + ndep * ncelmx : own.data();
  if (centred) std::fill(centred, centred + ndep * ncelmx + ndep + 1, 0.0);
  const real64 limit = CMNMCH.CNVLIM;
  const int32 reclen = C.RECLEN;
  const int32 store = C.LTRUE;
  void* W = Wr;
  // The cross-products of the pass gather from zero in triangles held row by row, j to ndep
  // in row j; the means are the offset plus the centred means. The arrays of the cells receive
  // them once, when the pass stops, rather than for every case; a cell with no weight yet keeps
  // its zero means.
  auto row = [ndep](int32 j) { return (j - 1) * ndep - (j - 1) * (j - 2) / 2; };
  std::vector<real64> within_sums(static_cast<size_t>(tri), 0.0), total_sums(within_sums);
  std::vector<int32> pair_i(static_cast<size_t>(tri)), pair_j(pair_i);   // 0-based (j, i), j <= i
  for (int32 j = 1, k = 0; j <= ndep; ++j)
    for (int32 i = j; i <= ndep; ++i, ++k) {
      pair_i[k] = i - 1;
      pair_j[k] = j - 1;
    }
  auto settle = [&] {
    if (centred)
      for (int32 c = 1; c <= C.NCELFD; ++c)
        if (xnobs[c - 1] != 0.0)
          for (int32 j = 1; j <= ndep; ++j)
            cellm[(c - 1) + (j - 1) * ncelmx] = offset[j - 1] + centred[(c - 1) + (j - 1) * ncelmx];
    if (C.NACCPT > 0)
      for (int32 j = 1; j <= ndep; ++j) {
        gmean[j - 1] = offset[j - 1] + grand[j - 1];
        for (int32 i = j; i <= ndep; ++i) {
          sswth[(j - 1) + (i - 1) * ndep] = within_sums[row(j) + (i - j)];
          sstot[(j - 1) + (i - 1) * ndep] = total_sums[row(j) + (i - j)];
          sstot[(i - 1) + (j - 1) * ndep] = total_sums[row(j) + (i - j)];
        }
      }
  };
  std::vector<real64> x(static_cast<size_t>(ndep)), before_cell(x), before_all(x), after_cell(x),
      after_all(x);
  // Cell code to slot, in order of first appearance: a table over the codes when they are few,
  // else a map.
  int64_t codes = 1;
  for (int32 k = 0; k < nbfac && codes <= kSlotTable; ++k) codes *= std::max(maxlev, 1);
  std::vector<int32> slot_table(codes <= kSlotTable ? static_cast<size_t>(codes) : 0, 0);
  std::unordered_map<int32, int32> slot_of;
  const bool celsrc = C.CELSRC, celfil = C.CELFIL;
  for (;;) {
    OBSERV(W);
    if (CMNGLB.ERRFLG || CMNGLB.EODATA) {
      settle();
      return;
    }
    if (CMNGLB.EOGRP) break;

    const real64* values = Wr + (CMNGLB.CASEIX - 1);   // variable v is values[v - 1]
    bool excluded = false;
    for (int32 j = 1; j <= ndep; ++j) {
      const int32 v = varix[j - 1];
      record[j - 1] = values[v - 1];
      if (QAMISS(record[j - 1], v, C.INCMIS, W)) excluded = true;
    }
    if (!C.DUMFAC && QLMISS(values, nbfac, C.FACVIX, C.INCMIS, W)) excluded = true;

    int32 cell = 0;
    int32 levels[20] = {0};
    if (excluded) {
      ++C.NREJMS;
    } else if (!C.DUMFAC) {
      bool inrange = true;
      for (int32 k = 1; k <= nbfac; ++k) {
        const real64 x = values[C.FACVIX[k - 1] - 1];
        const real64 level = std::fabs(x) > limit ? 0.0 : std::trunc(x) - C.LEVOFF[k - 1];
        if (level < 1.0 || level > C.NLEVS[k - 1]) {
          inrange = false;
          break;
        }
        levels[k - 1] = static_cast<int32>(level);
        cell = cell * maxlev + levels[k - 1] - 1;
        // Levels met before a factor out of range still count as present.
        if (CMNGLB.CASWGT > 0.0) presence[(levels[k - 1] - 1) + (k - 1) * maxlev] = 0;
      }
      if (!inrange) {
        ++C.NREJRG;
        continue;
      }
    }
    // A case of weight zero or less is written but neither accepted nor counted as missing;
    // it enters no cell, so a cell never stands in the cell list with no weight in it.
    if (CMNGLB.CASWGT <= 0.0) excluded = true;

    int32 slot = 0;
    if (!excluded) {
      int32* entry = nullptr;
      if (cell >= 0 && static_cast<size_t>(cell) < slot_table.size()) {
        entry = &slot_table[cell];
        slot = *entry;
      } else if (auto found = slot_of.find(cell); found != slot_of.end()) {
        slot = found->second;
      }
      if (slot == 0) {
        if (C.NCELFD + 1 > ncelmx) {
          settle();
          cell_limit(W);
          return;
        }
        slot = ++C.NCELFD;
        incell[slot - 1] = cell;
        if (entry)
          *entry = slot;
        else
          slot_of.emplace(cell, slot);
        if (slot > 1 && incell[slot - 2] > incell[slot - 1]) C.CELUNS = C.LTRUE;
      }
    }

    record[ndep] = CMNGLB.CASNUM;
    record[ndep + 1] = 0.0;
    record[ndep + 2] = CMNGLB.CASWGT;
    record[ndep + 3] = static_cast<real64>(cell);
    record[ndep + 4] = excluded ? 1.0 : 0.0;
    if (celfil) {
      FBWRIT(CMNGLB.WRKUNT, record, reclen, 8, store);
      if (CMNGLB.ERRFLG) {
        settle();
        return;
      }
    }
    ++C.NRECWR;
    if (excluded) continue;

    // Weighted updating of the means and the cross-products, last variable first, so that
    // the updated means of the later variables are at hand for the cross-products. The
    // updates work on the values less the group's first accepted case, so that a large
    // common part of the values costs no digits; the means are that case plus the centred
    // means. Without room for the centred means the means themselves are updated.
    const real64 w = CMNGLB.CASWGT;
    const real64 wold = C.TOTWGT;
    if (C.NACCPT == 0 && centred) std::copy(record, record + ndep, offset);
    C.TOTWGT = wold + w;
    const int32 c = slot;
    const real64 wc = xnobs[c - 1];
    xnobs[c - 1] = wc + w;
    real64* mean = centred ? centred : cellm;
    real64* const xs = x.data();
    for (int32 j = 0; j < ndep; ++j) xs[j] = record[j] - offset[j];
    const real64 total = C.TOTWGT, cellw = wc + w;
    real64* const cellmean = mean + (c - 1);
    real64* const cellsum = cellsd + (c - 1);
    // Each variable's means first: a cross-product takes the means after this case, and the
    // deviations of the values from the means before it.
    for (int32 j = ndep; j >= 1; --j) {
      const real64 xj = xs[j - 1];
      real64& m = cellmean[(j - 1) * ncelmx];
      const real64 mold = m;
      m = mold + w * (xj - mold) / cellw;
      cellsum[(j - 1) * ncelmx] += w * (xj - m) * (xj - mold);
      const real64 gold = grand[j - 1];
      grand[j - 1] = gold + w * (xj - gold) / total;
      totsd[j - 1] += w * (xj - gold) * (xj - grand[j - 1]);
      before_cell[j - 1] = xj - mold;
      before_all[j - 1] = xj - gold;
      after_cell[j - 1] = w * (xj - m);
      after_all[j - 1] = w * (xj - grand[j - 1]);
    }
    // Each element takes one product a case, so the pairs may be run in any order: here
    // straight through the triangles, row j from (j, j) to (j, ndep).
    for (int32 k = 0; k < tri; ++k) {
      const int32 i = pair_i[k], j = pair_j[k];
      const real64 dcell = after_cell[i] * before_cell[j];
      within_sums[k] += dcell;
      total_sums[k] += after_all[i] * before_all[j];
    }
    if (celsrc)
      for (int32 k = 0; k < tri; ++k)
        sbcvr[(c - 1) * tri + packed(pair_j[k] + 1, pair_i[k] + 1) - 1] +=
            after_cell[pair_i[k]] * before_cell[pair_j[k]];
    ++C.NACCPT;
  }
  settle();

  // End of the group.
  if (C.NCELFD == 0) {
    ERROR(12168, 1, 3);
    C.ABORT = C.LTRUE;
    return;
  }
  // Values so large that their cross-products overflow leave nothing to compute with.
  bool finite = true;
  for (int32 j = 1; j <= ndep && finite; ++j) {
    for (int32 c = 1; c <= C.NCELFD; ++c)
      finite = finite && std::isfinite(cellm[(c - 1) + (j - 1) * ncelmx]) &&
               std::isfinite(cellsd[(c - 1) + (j - 1) * ncelmx]);
    for (int32 i = 1; i <= j; ++i)
      finite = finite && std::isfinite(sswth[(i - 1) + (j - 1) * ndep]) &&
               std::isfinite(sstot[(i - 1) + (j - 1) * ndep]);
  }
  if (!finite) {
    ERROR(12200, 1, 3);
    C.ABORT = C.LTRUE;
    return;
  }
  for (int32 c = 1; c <= C.NCELFD; ++c)
    for (int32 j = 1; j <= ndep; ++j) {
      const real64 mj = cellm[(c - 1) + (j - 1) * ncelmx];
      for (int32 i = j; i <= ndep; ++i)
        ssres[(i - 1) + (j - 1) * ndep] += mj * cellm[(c - 1) + (i - 1) * ncelmx] * xnobs[c - 1];
      real64& sd = cellsd[(c - 1) + (j - 1) * ncelmx];
      sd = sd > 0.0 && xnobs[c - 1] > 1.0 ? std::sqrt(sd / (xnobs[c - 1] - 1.0)) : 0.0;
    }
  for (int32 j = 1; j <= ndep; ++j) {
    if (C.DZERO >= C.TOTWGT - 1.0)
      totsd[j - 1] = 0.0;
    else
      totsd[j - 1] = totsd[j - 1] > 0.0 ? std::sqrt(totsd[j - 1] / (C.TOTWGT - 1.0)) : 0.0;
  }
  // A total weight may pass the int32 range: the real fields carry the count and the
  // within-cells degrees of freedom, the int32 ones a copy held in range.
  C.NCASR = std::floor(C.TOTWGT + 0.5);
  C.DFWTHR = C.NCASR - C.NCELFD;
  C.NCASUS = CAPCNT(C.NCASR);
  C.DFWITH = CAPCNT(C.DFWTHR);
  if (!C.DUMFAC) {
    flag first = C.LTRUE;
    for (int32 k = 1; k <= nbfac; ++k)
      for (int32 l = 1; l <= C.NLEVS[k - 1]; ++l)
        if (presence[(l - 1) + (k - 1) * maxlev] == 1) MISCAT(k, l, first, Wi, Wr);
  }
}

void MISCAT(const int32& k, const int32& l, flag& first, int32* Wi, real64* Wr) {
  MnvCtl& C = MNVCTL;
  if (first) {
    ERROR(12190, 1, 3);
    first = C.LFALSE;
    C.ABORT = C.LTRUE;
    NEEDPG(3);
    PRTSTR("MISSING CATEGORIES", 18);
    PRTBLK(1);
    PRTSTR("VARIABLE    VALUE", 17);
    PRTBLK(1);
  }
  char name[8], value[8];
  CHMVNC(I4(Wi, MNVWKA.IFACNM) + 2 * (k - 1), 1, name, 1, 8);
  std::memset(value, ' ', 8);
  ENCDIC(C.LEVOFF[k - 1] + l, value, 1, 8);
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, name, 8);
  PSBX(C.PLINE, C.PLEN, 1);
  PSBH(C.PLINE, C.PLEN, value, 8);
  PSBX(C.PLINE, C.PLEN, 1);
  if (MNVWKA.ICATNM != 0) {
    const real64* label = R8(Wr, MNVWKA.ICATNM) + (C.MAXLEV * (k - 1) + l - 1);
    if (INAMCP(label, value) != 0) {
      char text[8];
      CHMVNC(label, 1, text, 1, 8);
      PSBH(C.PLINE, C.PLEN, text, 8);
    }
  }
  PSBEND(C.PLINE, C.PLEN);
  PRTSTR(C.PLINE, C.PLEN);
  NEEDLN(1);
}

void CELRPK(real64* source, real64* destination, const int32& oldld) {
  const int32 nfd = MNVCTL.NCELFD;
  if (nfd != MNVCTL.NCELMX && nfd != oldld)
    for (int32 j = 1; j <= MNVCTL.NDEP; ++j)
      for (int32 c = 1; c <= nfd; ++c)
        destination[(j - 1) * nfd + c - 1] = source[(j - 1) * oldld + c - 1];
  MNVCTL.NCELNE = nfd;
}

void CELAVG(int32* incell, real64* xnobs, real64* cellm, real64* cellsd, real64* exchange,
            real64* sbcvr, const int32& ncelne, const int32& ncelmx) {
  const int32 ndep = MNVCTL.NDEP;
  const int32 tri = ndep * (ndep + 1) / 2;
  for (int32 i = 1; i < ncelne; ++i)
    for (int32 k = i + 1; k <= ncelne; ++k) {
      if (incell[i - 1] <= incell[k - 1]) continue;
      std::swap(incell[i - 1], incell[k - 1]);
      std::swap(xnobs[i - 1], xnobs[k - 1]);
      for (int32 j = 1; j <= ndep; ++j) {
        std::swap(cellm[(j - 1) * ncelne + i - 1], cellm[(j - 1) * ncelne + k - 1]);
        std::swap(cellsd[(j - 1) * ncelmx + i - 1], cellsd[(j - 1) * ncelmx + k - 1]);
      }
      // The per-cell triangles are exchanged element by element: the exchange vector the
      // caller hands in may be shorter than one triangle.
      if (MNVCTL.CELSRC)
        std::swap_ranges(sbcvr + (i - 1) * tri, sbcvr + i * tri, sbcvr + (k - 1) * tri);
    }
}
