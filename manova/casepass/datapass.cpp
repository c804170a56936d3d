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
  if (MNVCTL.NCELFD == 0) return;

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

namespace {

// Four reals, the width of an AVX2 register; the plain build takes them two at a time. The
// struct fixes their alignment at 32 bytes, which the plain build would take for 16.
typedef real64 Lanes __attribute__((vector_size(32)));
struct alignas(32) Quad {
  Lanes v;
};

// How the reading of a group stopped.
enum class Stop { kData, kGroup, kCells };

// What the pass gathers, every row of variables padded to whole quads. Per cell slot, in
// order of first appearance: the centred means and the sums of squares about them. Overall:
// the centred means and the total sums of squares. The cross-products within cells and in
// total, row j holding (j, i) for i from j's own quad to the last. The lanes past the last
// variable repeat the first and are never read back.
struct Gather {
  int32 ndep = 0, quads = 0, tri = 0;
  std::vector<Quad> means, squares, grand, total, within, across;
  std::vector<Quad> offset;                      // the centring offset
  std::vector<int32> index;                      // 0-based value of each lane in the case
  std::vector<Quad> before_cell, after_cell, before_all, after_all;   // one case, any length
  std::vector<int32> slot_table;
  std::unordered_map<int32, int32> slot_of;
};

// The reals of the group's pass: the arrays of the cells and the offset of the centring.
struct Arrays {
  real64* record;
  int32* incell;
  real64* xnobs;
  real64* sbcvr;
  real64* offset;
  bool centred;
  const int32* varix;
  int32* presence;
  const int32* tested;   // the dependent variables and the factors, for one missing test
  int32 ntested;
};

// A flag the host has just set, read by itself: a wider read over several flags stored one by
// one waits for the stores to reach the cache.
inline bool raised(const flag& f) { return *static_cast<const volatile flag*>(&f) != 0; }

// Lane j of a row of quads.
inline real64 lane(const std::vector<Quad>& row, int32 j) { return row[j / 4].v[j % 4]; }

// Rows J on of the cross-products of one case, for a row length fixed at kQuads: row j adds
// the weighted deviations after the case, from j's own quad on, times deviation j before it.
template <int32 kQuads, int32 J>
__attribute__((always_inline)) inline void cross_rows(Quad* within, Quad* across,
                                                      const Lanes* bc, const Lanes* ac,
                                                      const Lanes* ba, const Lanes* aa,
                                                      int32 ndep) {
  if constexpr (J < 4 * kQuads) {
    if (J >= ndep) return;
    const real64 cell_j = bc[J / 4][J % 4], all_j = ba[J / 4][J % 4];
    Quad* const in_cells = within + J * kQuads;
    Quad* const overall = across + J * kQuads;
    for (int32 v = J / 4; v < kQuads; ++v) {
      in_cells[v].v += ac[v] * cell_j;
      overall[v].v += aa[v] * all_j;
    }
    cross_rows<kQuads, J + 1>(within, across, bc, ac, ba, aa, ndep);
  }
}

// One accepted case of weight w into its cell's means and sums and the overall ones, its
// cell's weight cellw and the group's total after it; cellsscp, when given, is the cell's own
// packed triangle of cross-products. kQuads is the row length in quads when it is fixed, 0
// when it is g.quads: a fixed length keeps a case's deviations in registers.
template <int32 kQuads>
__attribute__((always_inline)) inline void update(Gather& g, const real64* values, int32 slot,
                                                  real64 w, real64 cellw, real64 total,
                                                  real64* cellsscp) {
  const int32 quads = kQuads > 0 ? kQuads : g.quads;
  const int32 ndep = g.ndep;
  constexpr int32 kHeld = kQuads > 0 ? kQuads : 1;
  Lanes held[4][kHeld];
  auto lanes = [](std::vector<Quad>& row) { return reinterpret_cast<Lanes*>(row.data()); };
  Lanes* const bc = kQuads > 0 ? held[0] : lanes(g.before_cell);
  Lanes* const ac = kQuads > 0 ? held[1] : lanes(g.after_cell);
  Lanes* const ba = kQuads > 0 ? held[2] : lanes(g.before_all);
  Lanes* const aa = kQuads > 0 ? held[3] : lanes(g.after_all);
  Quad* const mean = g.means.data() + static_cast<size_t>(slot - 1) * quads;
  Quad* const squares = g.squares.data() + static_cast<size_t>(slot - 1) * quads;
  Quad* const grand = g.grand.data();
  Quad* const total_squares = g.total.data();
  const int32* const index = g.index.data();
  // Each variable's means first: a cross-product takes the deviations from the means
  // after this case, weighted, by those from the means before it.
  for (int32 v = 0; v < quads; ++v) {
    const int32* at = index + 4 * v;
    const Lanes raw = {values[at[0]], values[at[1]], values[at[2]], values[at[3]]};
    const Lanes xv = raw - g.offset[v].v;
    const Lanes mold = mean[v].v;
    const Lanes d = xv - mold;
    const Lanes m = mold + w * d / cellw;
    mean[v].v = m;
    const Lanes after = w * (xv - m);
    squares[v].v += after * d;
    const Lanes gold = grand[v].v;
    const Lanes e = xv - gold;
    const Lanes gm = gold + w * e / total;
    grand[v].v = gm;
    total_squares[v].v += w * e * (xv - gm);
    bc[v] = d;
    ac[v] = after;
    ba[v] = e;
    aa[v] = w * (xv - gm);
  }
  // Each element takes one product a case, so the rows may be run in any order. Row j
  // starts at the quad that holds (j, j); the elements left of it are not read.
  Quad* const within = g.within.data();
  Quad* const across = g.across.data();
  if constexpr (kQuads > 0) {
    cross_rows<kQuads, 0>(within, across, bc, ac, ba, aa, ndep);
  } else {
    for (int32 j = 0; j < ndep; ++j) {
      const real64 cell_j = bc[j / 4][j % 4], all_j = ba[j / 4][j % 4];
      Quad* const in_cells = within + static_cast<size_t>(j) * quads;
      Quad* const overall = across + static_cast<size_t>(j) * quads;
      for (int32 v = j / 4; v < quads; ++v) {
        in_cells[v].v += ac[v] * cell_j;
        overall[v].v += aa[v] * all_j;
      }
    }
  }
  if (cellsscp)
    for (int32 i = 0; i < ndep; ++i)
      for (int32 j = 0; j <= i; ++j)
        cellsscp[packed(j + 1, i + 1) - 1] += ac[i / 4][i % 4] * bc[j / 4][j % 4];
}

// The cases of the group into the cells, by weighted updating. The body, compiled for AVX2
// and for any x86-64 and chosen when the program starts, is a static helper: a function
// declared elsewhere cannot take the clones afterwards.
static __attribute__((target_clones("avx2", "default")))
Stop read_group(Gather& g, const Arrays& a, real64* Wr) {
  MnvCtl& C = MNVCTL;
  void* W = Wr;
  const int32 ndep = g.ndep, quads = g.quads, tri = g.tri;
  const int32 ncelmx = C.NCELMX, maxlev = C.MAXLEV, nbfac = C.NBFAC;
  const int32 reclen = C.RECLEN;
  const int32 store = C.LTRUE;
  const bool celsrc = C.CELSRC, celfil = C.CELFIL, factors = !C.DUMFAC;
  const real64 limit = CMNMCH.CNVLIM;
  int32 slot_of_factor[20], highest[20];
  real64 lowest[20];
  for (int32 k = 0; k < nbfac; ++k) {
    slot_of_factor[k] = C.FACVIX[k] - 1;
    lowest[k] = C.LEVOFF[k];
    highest[k] = C.NLEVS[k];
  }
  for (;;) {
    OBSERV(W);
    if (raised(CMNGLB.ERRFLG) || raised(CMNGLB.EODATA)) return Stop::kData;
    if (raised(CMNGLB.EOGRP)) return Stop::kGroup;

    const real64* values = Wr + (CMNGLB.CASEIX - 1);   // variable v is values[v - 1]
    // One test of the case's listed variables: any missing one excludes it.
    bool excluded = QLMISS(values, a.ntested, a.tested, C.INCMIS, W);
    const real64 w = CMNGLB.CASWGT;

    int32 cell = 0;
    if (excluded) {
      ++C.NREJMS;
    } else if (factors) {
      bool inrange = true;
      for (int32 k = 0; k < nbfac; ++k) {
        const real64 value = values[slot_of_factor[k]];
        const real64 level = std::fabs(value) > limit ? 0.0 : std::trunc(value) - lowest[k];
        if (level < 1.0 || level > highest[k]) {
          inrange = false;
          break;
        }
        const int32 l = static_cast<int32>(level);
        cell = cell * maxlev + l - 1;
        // Levels met before a factor out of range still count as present.
        if (w > 0.0) a.presence[(l - 1) + k * maxlev] = 0;
      }
      if (!inrange) {
        ++C.NREJRG;
        continue;
      }
    }
    // A case of weight zero or less is written but neither accepted nor counted as missing;
    // it enters no cell, so a cell never stands in the cell list with no weight in it.
    if (w <= 0.0) excluded = true;

    int32 slot = 0;
    if (!excluded) {
      int32* entry = nullptr;
      if (cell >= 0 && static_cast<size_t>(cell) < g.slot_table.size()) {
        entry = &g.slot_table[cell];
        slot = *entry;
      } else if (auto found = g.slot_of.find(cell); found != g.slot_of.end()) {
        slot = found->second;
      }
      if (slot == 0) {
        if (C.NCELFD + 1 > ncelmx) return Stop::kCells;
        slot = ++C.NCELFD;
        a.incell[slot - 1] = cell;
        if (entry)
          *entry = slot;
        else
          g.slot_of.emplace(cell, slot);
        if (slot > 1 && a.incell[slot - 2] > a.incell[slot - 1]) C.CELUNS = C.LTRUE;
        g.means.resize(static_cast<size_t>(slot) * quads);
        g.squares.resize(static_cast<size_t>(slot) * quads);
      }
    }

    if (celfil) {
      for (int32 j = 0; j < ndep; ++j) a.record[j] = values[a.varix[j] - 1];
      a.record[ndep] = CMNGLB.CASNUM;
      a.record[ndep + 1] = 0.0;
      a.record[ndep + 2] = w;
      a.record[ndep + 3] = static_cast<real64>(cell);
      a.record[ndep + 4] = excluded ? 1.0 : 0.0;
      FBWRIT(CMNGLB.WRKUNT, a.record, reclen, 8, store);
      if (CMNGLB.ERRFLG) return Stop::kData;
    }
    ++C.NRECWR;
    if (excluded) continue;

    // Weighted updating of the means and the cross-products. The updates work on the values
    // less the group's first accepted case, so that a large common part of the values costs
    // no digits; the means are that case plus the centred means. Without room for the
    // centred means the offset is zero and the means themselves are updated.
    if (C.NACCPT == 0 && a.centred) {
      for (int32 j = 0; j < ndep; ++j) a.offset[j] = values[a.varix[j] - 1];
      for (int32 k = 0; k < 4 * quads; ++k)
        g.offset[k / 4].v[k % 4] = a.offset[k < ndep ? k : 0];
    }
    const real64 wold = C.TOTWGT;
    C.TOTWGT = wold + w;
    const real64 wc = a.xnobs[slot - 1];
    a.xnobs[slot - 1] = wc + w;
    const real64 total = C.TOTWGT, cellw = wc + w;
    real64* const cellsscp = celsrc ? a.sbcvr + static_cast<size_t>(slot - 1) * tri : nullptr;
    switch (quads) {
      case 1: update<1>(g, values, slot, w, cellw, total, cellsscp); break;
      case 2: update<2>(g, values, slot, w, cellw, total, cellsscp); break;
      case 3: update<3>(g, values, slot, w, cellw, total, cellsscp); break;
      case 4: update<4>(g, values, slot, w, cellw, total, cellsscp); break;
      default: update<0>(g, values, slot, w, cellw, total, cellsscp); break;
    }
    ++C.NACCPT;
  }
}

}  // namespace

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
  std::vector<real64> own(static_cast<size_t>(ndep), 0.0);
  real64* offset = centred ? centred + ndep * ncelmx : own.data();
  if (centred) std::fill(centred, centred + ndep * ncelmx + ndep + 1, 0.0);

  Gather g;
  g.ndep = ndep;
  g.quads = (ndep + 3) / 4;
  g.tri = tri;
  const size_t row = static_cast<size_t>(g.quads), square = static_cast<size_t>(ndep) * row;
  for (std::vector<Quad>* v : {&g.grand, &g.total, &g.offset, &g.before_cell, &g.after_cell,
                               &g.before_all, &g.after_all})
    v->assign(row, Quad{});
  g.index.resize(4 * row);
  for (size_t k = 0; k < 4 * row; ++k)
    g.index[k] = varix[k < static_cast<size_t>(ndep) ? k : 0] - 1;
  g.within.assign(square, Quad{});
  g.across.assign(square, Quad{});
  // Cell code to slot, in order of first appearance: a table over the codes when they are few,
  // else a map.
  int64_t codes = 1;
  for (int32 k = 0; k < nbfac && codes <= kSlotTable; ++k) codes *= std::max(maxlev, 1);
  g.slot_table.assign(codes <= kSlotTable ? static_cast<size_t>(codes) : 0, 0);
  // The dependent variables and the factors are tested in one call, in dictionary order, so
  // that a run of neighbours is tested at once.
  std::vector<int32> tested(varix, varix + ndep);
  if (!C.DUMFAC) tested.insert(tested.end(), C.FACVIX, C.FACVIX + nbfac);
  std::sort(tested.begin(), tested.end());
  tested.erase(std::unique(tested.begin(), tested.end()), tested.end());
  const Arrays arrays{record,  incell,   xnobs,         sbcvr,
                      offset,  centred != nullptr, varix, presence,
                      tested.data(), static_cast<int32>(tested.size())};

  const Stop stop = read_group(g, arrays, Wr);

  // The arrays of the cells receive what the pass gathered once, when it stops; a cell with
  // no weight yet keeps its zero means.
  for (int32 c = 1; c <= C.NCELFD; ++c) {
    const Quad* mean = g.means.data() + static_cast<size_t>(c - 1) * row;
    const Quad* squares = g.squares.data() + static_cast<size_t>(c - 1) * row;
    for (int32 j = 1; j <= ndep; ++j) {
      const real64 m = mean[(j - 1) / 4].v[(j - 1) % 4];
      cellsd[(c - 1) + (j - 1) * ncelmx] = squares[(j - 1) / 4].v[(j - 1) % 4];
      if (!centred) {
        cellm[(c - 1) + (j - 1) * ncelmx] = m;
      } else if (xnobs[c - 1] != 0.0) {
        centred[(c - 1) + (j - 1) * ncelmx] = m;
        cellm[(c - 1) + (j - 1) * ncelmx] = offset[j - 1] + m;
      }
    }
  }
  for (int32 j = 1; j <= ndep; ++j) totsd[j - 1] = lane(g.total, j - 1);
  if (C.NACCPT > 0)
    for (int32 j = 1; j <= ndep; ++j) {
      gmean[j - 1] = offset[j - 1] + lane(g.grand, j - 1);
      const Quad* in_cells = g.within.data() + static_cast<size_t>(j - 1) * row;
      const Quad* overall = g.across.data() + static_cast<size_t>(j - 1) * row;
      for (int32 i = j; i <= ndep; ++i) {
        sswth[(j - 1) + (i - 1) * ndep] = in_cells[(i - 1) / 4].v[(i - 1) % 4];
        sstot[(j - 1) + (i - 1) * ndep] = overall[(i - 1) / 4].v[(i - 1) % 4];
        sstot[(i - 1) + (j - 1) * ndep] = overall[(i - 1) / 4].v[(i - 1) % 4];
      }
    }
  if (stop == Stop::kCells) cell_limit(Wr);
  if (stop != Stop::kGroup) return;


  // End of the group.
  if (C.NCELFD == 0) {
    // An empty group of a split file is passed over; without split groups nothing is left.
    const bool split = CMNGLB.NSPLIT > 0;
    ERROR(12168, 1, split ? 2 : 3);
    if (!split) C.ABORT = C.LTRUE;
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
