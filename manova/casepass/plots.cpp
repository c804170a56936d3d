// The plot driver of a split group (PLTDRV): the cell-means plots with the distribution of the
// cell means, the re-reading of the accepted cases and the normal plots; the box plots are in
// boxplots.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"
#include "manova/control/workarea.h"
#include "support/linebuf.h"

using mnv::I4;
using mnv::R8;

namespace {

// CHPLOT reads the first five characters: background, top, bottom, left and right edge.
constexpr char FRAME[] = " --::+    ";

// The 40-character label of the variable with dictionary index varix.
void label40(int32 varix, char* label, void* W) {
  // Without a dictionary entry the label stays blank. It has no terminating zero, so callers pass
  // the length 40 along with it.
  std::memset(label, ' ', 40);
  if (varix < 1) return;
  // VARLAB takes no index, so the entry has to be fetched just before it.
  DICGET(varix, W);
  VARLAB(40, label);
}

// Returns the length without trailing blanks, 0 for an all-blank text.
int32 trimmed(const char* text, int32 n) {
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// The name goes in at its full 8 characters, so the label starts in the same column for every
// variable.
void title_line(char* line, int32& len, const char* lead, int32 nlead, const char* name,
                const char* label) {
  PSBSET(line, len);
  PSBH(line, len, lead, nlead);
  PSBH(line, len, name, 8);
  PSBX(line, len, 1);
  PSBH(line, len, label, 40);
  PSBEND(line, len);
}

// A chart just defined: ended, and produced when the host can. False when refused.
bool produce(void* W) {
  // The id is that of the chart defined last, so each chart must be produced before the next
  // definition overwrites CHRTID.
  const int32 id = CMNXY.CHRTID;
  XYENDC(id, W);
  if (XYOKHI(id, W) < 0) return false;
  XYPROM(id, 1, 0, W);
  return true;
}

}  // namespace

// Runs in two stages with separate work space. The cell-means plots need only cell statistics and
// IWORK2, which is freed before the much larger case matrix is requested. The second stage loads
// the accepted cases once through PLTRDC and hands the same matrix to NRMPLT and BOXPLT.
void PLTDRV(real64* Wr, int32* Wi, void* W) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  static constexpr char WARNING[] = "Not enough memory for data, plots skipped.$";
  int32 work2 = 0;
  if (WKALOC("IWORK2", work2, std::max(C.NCELMX, 1), 4, W)) {
    // A plain shortage leaves the abort flag as it was: only a full registry sets it.
    WARNBX(WARNING);
    WKFREE("IWORK2", W);
    return;
  }
  const int32* names = I4(Wi, K.WSFGIV || K.RENGIV ? K.IDPOLD : K.IDEPNM);
  if (C.PLCELL)
    CMPLOT(R8(Wr, K.ICELSD), R8(Wr, K.ICELLM), reinterpret_cast<real32*>(R8(Wr, K.IWORK1)),
           reinterpret_cast<real32*>(I4(Wi, work2)), C.NCELMX, names, C.NCELNE,
           I4(Wi, K.IPLOTR), K.PLGRSZ, W);
  WKFREE("IWORK2", W);
  if (C.ABORT || CMNGLB.ERRFLG) return;

  if (C.PLNORM || C.PLBOXP || C.PLSTEM || C.PLCHI) {
    // IVEC1 serves first as the record buffer of PLTRDC and then as a vector of case values, so it
    // must hold the larger of the two: 8 columns and 200 cases give 200, 50 columns and 10 cases
    // give 50.
    const int32 m = std::max({C.RECLEN, C.NACCPT, 1});
    // The product is formed in 64 bits because 60000 cases of 40000 columns, 2.4 thousand million,
    // would overflow an int32. The size test stands first in the condition below, so the narrowing
    // cast is reached only for a count that fits.
    const int64_t cases = static_cast<int64_t>(std::max(C.NACCPT, 1)) * C.RECLEN;
    int32 data = 0, vec1 = 0, vec2 = 0, vec3 = 0;
    const bool short_of_room = cases > INT32_MAX / 2 || WKALOC("IDATA ", data, static_cast<int32>(cases), 4, W) ||
                               WKALOC("IVEC1 ", vec1, 2 * m, 8, W) ||
                               WKALOC("IVEC2 ", vec2, m, 8, W) || WKALOC("IVEC3 ", vec3, m, 8, W);
    if (short_of_room) {
      WARNBX(WARNING);
    } else {
      real32* idata = reinterpret_cast<real32*>(I4(Wi, data));
      // On failure PLTRDC has already raised an error or the abort flag, so the plots are just
      // left out.
      if (PLTRDC(idata, C.NACCPT, C.RECLEN, R8(Wr, vec1))) {
        if (C.PLNORM)
          NRMPLT(idata, C.NACCPT, C.RECLEN, reinterpret_cast<real32*>(R8(Wr, vec1)),
                 reinterpret_cast<real32*>(R8(Wr, vec2)), Wr, Wi, I4(Wi, K.IPLOTR));
        if (C.PLBOXP && !C.ABORT && !CMNGLB.ERRFLG)
          BOXPLT(idata, C.NACCPT, C.RECLEN, m, R8(Wr, vec1), R8(Wr, vec2), R8(Wr, vec3), Wr, Wi,
                 I4(Wi, K.IPLOTR));
      }
    }
  }
  for (const char* name : {"IDATA ", "IVEC1 ", "IVEC2 ", "IVEC3 "}) WKFREE(CText(name, 6), W);
}

// For each dependent variable, plots cell means against variances and against standard deviations,
// each as a character grid and as a chart, then passes the means to MNHIST. work1 and work2 need
// room for ncelne values each, and grids for two buffers of grdsz words.
void CMPLOT(const real64* cellsd, const real64* cellm, real32* work1, real32* work2,
            const int32& ncelmx, const void* names, const int32& ncelne, int32* grids,
            const int32& grdsz, void* W) {
  MnvCtl& C = MNVCTL;
  const int32* dicidx = I4(static_cast<int32*>(W), MNVWKA.IDEPVX);
  real32* var = work1;
  real32* mean = work2;
  int32* grid1 = grids;
  int32* grid2 = grids + grdsz;
  const int32 nx = C.PLTSIZ[0][0], ny = C.PLTSIZ[0][1];
  for (int32 j = 1; j <= C.NDEP; ++j) {
    char name[8];
    std::memcpy(name, static_cast<const int32*>(names) + 2 * (j - 1), 8);
    const int32 varix = dicidx[j - 1];
    real32 mlo = 0, mhi = 0, slo = 0, shi = 0, vlo = 0, vhi = 0;
    for (int32 k = 0; k < ncelne; ++k) {
      // The two tables have different column lengths, ncelmx here and ncelne for the means. With
      // 12 and 9, the second variable starts at offset 12 in cellsd but at 9 in cellm.
      const real64 sd = cellsd[k + static_cast<int64_t>(j - 1) * ncelmx];
      var[k] = static_cast<real32>(sd * sd);
      mean[k] = static_cast<real32>(cellm[k + static_cast<int64_t>(j - 1) * ncelne]);
      const real32 s = static_cast<real32>(sd);
      // The first cell seeds all ranges; starting from the zeros above would stretch every scale
      // to include 0.
      if (k == 0) mlo = mhi = mean[k], slo = shi = s, vlo = vhi = var[k];
      mlo = std::min(mlo, mean[k]), mhi = std::max(mhi, mean[k]);
      slo = std::min(slo, s), shi = std::max(shi, s);
      vlo = std::min(vlo, var[k]), vhi = std::max(vhi, var[k]);
    }
    char label[40];
    label40(varix, label, W);
    title_line(C.PLINE, C.PLEN, "Means VS Variances for ", 23, name, label);
    title_line(C.PLINE2, C.PLEN2, "Means VS Std. Devs. for ", 24, name, label);
    int32 status1 = 0, status2 = 0;
    CHPLOT(grid1, grdsz, mlo, mhi, vlo, vhi, 0, 0, nx, ny, "CELL MEANS", 10, "CELL VARIANCES ", 15,
           C.PLINE, C.PLEN, FRAME, status1);
    CHPLOT(grid2, grdsz, mlo, mhi, slo, shi, 0, 0, nx, ny, "CELL MEANS", 10, "CELL STD. DEVS.", 15,
           C.PLINE2, C.PLEN2, FRAME, status2);

    // The last argument only fills the weight position, since HRCHRT does not read weights for
    // kinds 1 and 2.
    HRCHRT(W, 1, mlo, mhi, vlo, vhi, ncelne, name, varix, mean, var, mean);
    // Mode 0 counts instead of drawing the symbol: a blank position becomes 1, the next point
    // there makes it 2, so coinciding cells stay visible.
    if (status1 >= 0) CHPLAX(grid1, mean, 1, var, 1, 0, 0, ncelne, " ", 0);
    bool failure = !produce(W);
    // var is refilled with standard deviations, which is possible only now that the variance grid
    // and chart have taken their points.
    for (int32 k = 0; k < ncelne; ++k)
      var[k] = static_cast<real32>(cellsd[k + static_cast<int64_t>(j - 1) * ncelmx]);
    HRCHRT(W, 2, mlo, mhi, slo, shi, ncelne, name, varix, mean, var, mean);
    if (status2 >= 0) CHPLAX(grid2, mean, 1, var, 1, 0, 0, ncelne, " ", 0);
    // produce stands on the left so that it runs even after the first chart failed; the other
    // order would skip it and leave the second chart open.
    failure = !produce(W) || failure;

    const bool character = QXYLOW(0) || failure;
    if (character) {
      // Only the grids that were set up are printed.
      int32 locs[2], indents[2] = {1, 1}, n = 0;
      // Locations are word positions in grids counted from 1, so the second buffer starts at grdsz
      // + 1.
      if (status1 >= 0) locs[n++] = 1;
      if (status2 >= 0) locs[n++] = grdsz + 1;
      CHPGRD(grids, locs, indents, n, NEEDPG, NEEDLN);
      NEEDPG(10);
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " Distribution of Cell Means for ", 32);
      PSBH(C.PLINE, C.PLEN, name, trimmed(name, 8));
      PSBX(C.PLINE, C.PLEN, 5);
      PSBH(C.PLINE, C.PLEN, label, 40);
      PSBEND(C.PLINE, C.PLEN);
      PRTBLK(3);
      PRTSTR(C.PLINE, C.PLEN);
      PRTBLK(1);
      NEEDLN(5);
    }
    // Room for ten interval counts whatever the size of the caller's vectors.
    int32 counts[16] = {};
    int32 status = 1;
    // Ten intervals need 5 * 10 + 15 = 65 columns, so neither width reduces their number. Twenty
    // rows leave 10 for the bars.
    MNHIST(counts, mean, ncelne, 10, 20, C.NARROW ? 79 : 120, status, W, name, varix);
    if (character) SECRUL();
    if (C.ABORT || CMNGLB.ERRFLG) return;
  }
}

// Gives the values to the host as a chart, one case each, and prints a character histogram when
// that is wanted or the chart is refused. The interval counts serve the character form alone.
// status becomes 2 when there are no values or no scale, and is otherwise left as passed.
void MNHIST(int32* counts, const real32* values, const int32& n, const int32& intervals,
            const int32& rows, const int32& width, int32& status, void* W, const char* name,
            const int32& varix) {
  const char rule = CMNBOX.BOXCHR[0];
  const char tick[5] = {CMNBOX.BOXCHR[9], rule, rule, rule, rule};
  // Each interval takes 5 columns beside a margin of 15, so width 60 allows (60 - 15) / 5 = 9. The
  // limit of 16 matches the local arrays symbol and mid; counts must have room for as many.
  int32 nint = std::clamp(std::min(intervals, (width - 15) / 5), 1, 16);
  const int32 linew = 5 * nint + 15;
  // Ten rows are set aside for the lines around the bars; if nothing remains, 50 bar rows are
  // used.
  int32 rowmax = rows - 10;
  if (rowmax <= 0) rowmax = 50;
  std::fill(counts, counts + nint, 0);
  real32 xmin = n > 0 ? values[0] : 0.0f, xmax = xmin;
  for (int32 k = 0; k < n; ++k) xmin = std::min(xmin, values[k]), xmax = std::max(xmax, values[k]);

  MNHCHT(W, n, name, varix);
  const int32 id = CMNXY.CHRTID;
  for (int32 k = 1; k <= n; ++k) {
    XY1LIN(id, k, k, 330);
    const real64 v = values[k - 1];
    XYVECT(id, k, 1, 1, &v, 570);
  }
  // The character form is printed when asked for, and in place of a chart the host refuses.
  const bool character = QXYLOW(0) || XYOKHI(id, W) < 0;
  real32 low = 0, step = 0, high = 0;
  int32 scale = 0;
  NELSCL(xmin, xmax, nint, low, step, high, scale);
  if (scale != 0 || n < 1) {
    status = 2;
  } else {
    for (int32 k = 0; k < n; ++k) {
      // Positions count from 1: with low 10 and step 2, the value 13 gives 2.5 and falls in
      // interval 2.
      const real64 at = (static_cast<real64>(values[k]) - low) / step + 1.0;
      // A value on the scale's top end belongs to the last interval.
      const int32 i = static_cast<int32>(std::clamp(at, 1.0, static_cast<real64>(nint)));
      ++counts[i - 1];
    }
    char buf[133];
    Text b(buf);
    if (character) {
      LBCLR(b);
      LBSTR(b, "FREQUENCY  ");
      for (int32 i = 0; i < nint; ++i) LBINT(b, counts[i], 5);
      LBPRT(1, 1, b);
      LBCLR(b);
      LBFILL(b, linew, CText(&rule, 1));
      LBPRT(1, 1, b);
      NEEDLN(3);
    }
    const int32 maxc = *std::max_element(counts, counts + nint);
    int32 per = 1;
    real64 scl = 1.0;
    if (maxc > rowmax) {
      // Rounding up keeps the tallest bar within rowmax: a count of 25 with 10 rows gives 34 / 10
      // = 3 points per star and 8 rows. A count below per gets no star, but its number still
      // stands in the FREQUENCY line.
      per = (maxc + rowmax - 1) / rowmax;
      if (character) {
        LBCLR(b);
        LBSTR(b, "Each ");
        LBSTR(b, "*");
        LBSTR(b, " equals ");
        LBINT(b, per, 4);
        LBSTR(b, " points");
        LBPRT(1, 1, b);
        DSPLST(1, 1, " ", 1);
        NEEDLN(2);
      }
      scl = 1.0 / per;
    }
    char symbol[16];
    std::fill(symbol, symbol + 16, ' ');
    const int32 top = static_cast<int32>(maxc * scl);
    // Rows print from the top down, and a star once set stays set for the rows below, which is
    // what makes solid bars. With heights 3 and 1, the first bar starts at level 3 and the second
    // joins at level 1.
    for (int32 r = 1; r <= top; ++r) {
      const int32 level = top - r + 1;
      for (int32 i = 0; i < nint; ++i)
        if (static_cast<int32>(counts[i] * scl) == level) symbol[i] = '*';
      if (!character) continue;
      LBCLR(b);
      LBINT(b, level * per, 8);
      LBFILL(b, 3, " ");
      for (int32 i = 0; i < nint; ++i) {
        LBFILL(b, 4, " ");
        LBSTR(b, CText(&symbol[i], 1));
      }
      LBPRT(1, 1, b);
      NEEDLN(1);
    }
    if (character) {
      LBCLR(b);
      // Fifteen columns of rule put the first tick under the first bar, whose stars follow an
      // 11-column prefix and 4 blanks.
      LBFILL(b, 15, CText(&rule, 1));
      for (int32 i = 0; i < nint; ++i) LBSTR(b, CText(tick, 5));
      LBPRT(1, 1, b);
      NEEDLN(1);

      const real64 mid1 = low + 0.5 * step, midn = mid1 + (nint - 1) * static_cast<real64>(step);
      int32 exponent = 0;
      real64 a = std::min(std::fabs(mid1), std::fabs(midn));
      // A midpoint at or near zero would demand endless scaling, so the step is added to it first.
      if (a < 1.0e-19) a += step;
      while (a < 0.1 && exponent < 40) ++exponent, a *= 10.0;
      // Small midpoints are scaled up and large ones down to fit the 8-column fields. End
      // midpoints 0.005 and 0.095 give exponent 2, so 0.5 to 9.5 is printed with the note 10** -2;
      // a largest midpoint of 25000 gives exponent -2.
      real64 big = std::max(midn, -mid1);
      while (big >= 1000.0 && exponent > -40) --exponent, big /= 10.0;
      const real64 f = std::pow(10.0, exponent);
      real64 mid[16];
      mid[0] = mid1 * f;
      for (int32 i = 1; i < nint; ++i) mid[i] = mid[i - 1] + step * f;
      // A printed midpoint takes 10 columns, the width of two intervals, so every other one goes
      // on a second line shifted by 5.
      for (int32 first : {0, 1}) {
        LBCLR(b);
        LBFILL(b, first == 0 ? 11 : 16, " ");
        for (int32 i = first; i < nint; i += 2) {
          LBREAL(b, mid[i], 8, 3, 0.0);
          LBFILL(b, 2, " ");
        }
        LBPRT(1, 1, b);
      }
      LBCLR(b);
      LBFILL(b, 31, " ");
      LBSTR(b, " Cell means");
      LBPRT(1, 1, b);
      NEEDLN(3);
      if (exponent != 0) {
        LBCLR(b);
        LBSTR(b, " The printed valued must be multiplied by");
        LBSTR(b, " 10** ");
        LBINT(b, -exponent, 3);
        LBPRT(1, 1, b);
        NEEDLN(2);
      }
    }
  }
  // The chart has been open since MNHCHT, so it is ended even when no scale was found.
  XYENDC(id, W);
  if (XYOKHI(id, W) >= 0) XYPROM(id, 1, 0, W);
}

// Defines the histogram chart without data and leaves it open under CMNXY.CHRTID. MNHIST then adds
// exactly the n cases declared here and ends it.
void MNHCHT(void* W, const int32& n, const char* name, const int32& varix) {
  int32& id = CMNXY.CHRTID;
  char* line1 = CMNPRL.TXTBUF[0];
  char* line5 = CMNPRL.TXTBUF[4];
  char* line7 = CMNPRL.TXTBUF[6];
  int32& len1 = CMNPRC.TXTLEN[0];
  int32& len5 = CMNPRC.TXTLEN[4];
  int32& len7 = CMNPRC.TXTLEN[6];
  id = 0;
  XYICIB(W);
  XYIDN2(id, 18, 1, 5, W);
  XYSPHD(id);
  XYSINS(id, 1, 550);
  XYSINS(id, 16, 280);
  std::memset(line7, ' ', 255);
  if (varix >= 1) {
    XYVTTL(varix, CMNXY.XYTLIM, line7, len7, W);
  } else {
    std::memcpy(line7, name, 8);
    len7 = 8;
  }
  std::memset(line1, ' ', 80);
  GETTXS(61438, line7, len7, 1, line1, 85, len1);
  XYTITL(id, line1, len1, 110);
  XYFLOM(id, line1, len1, W);
  XYNCAS(id, n, W);
  XYNSER(id, 1, W);
  XYSRTY(id, 1, 2, 0, 0);
  int32 scratch = 0;
  std::memset(line1, ' ', 255);
  GETTXT(61410, line1, 85, len1, scratch);
  XYTITL(id, line1, len1, 90);
  XY222S(id, 1, 1, line1, len1, 560);
  std::memset(line1, ' ', 255);
  GETTXT(61437, line1, 85, len1, scratch);
  XYTITL(id, line1, len1, 100);
  static const int32 ATTRIBUTES[3] = {1, 0, 0};
  XYSINA(id, 3, ATTRIBUTES, 490);
  len5 = 0;
  // This slot is not a text length here but the option word that XYWGTV receives.
  CMNPRC.TXTLEN[11] = 1;
  std::memset(line5, ' ', 255);
  XYWGTV(W, 255, line5, CMNPRC.TXTLEN[11], len5, 0);
  if (len5 >= 1) XYTITL(id, line5, len5, 350);
  if (CMNGLB.WGTVAR >= 1) {
    XYVTTL(CMNGLB.WGTVAR, CMNXY.XYTLIM, line5, len5, W);
    XY2STR(id, 1, line5, len5, 581);
  }
}

// Rewinds the work file and copies its accepted records into idata in single precision. record
// must hold reclen values. With naccpt 0 it succeeds without reading anything.
bool PLTRDC(real32* idata, const int32& naccpt, const int32& reclen, real64* record) {
  FRWIND(CMNGLB.WRKUNT);
  for (int32 r = 0; r < naccpt; ++r) {
    for (;;) {
      flag end = 0;
      FBREAD(CMNGLB.WRKUNT, record, reclen, 8, MNVCTL.LTRUE, end);
      if (CMNGLB.ERRFLG) return false;
      if (end) {
        // The file holds fewer accepted cases than the pass counted: no plot rests on it.
        ERROR(12151, 1, 3);
        MNVCTL.ABORT = MNVCTL.LTRUE;
        return false;
      }
      // A zero in the last column marks an accepted case; other records are read past without
      // counting towards naccpt.
      if (record[reclen - 1] == 0.0) break;
    }
    // Cases run fastest, so each variable lies in one contiguous column: with 100 cases, case 4 of
    // column 2, both from 0, is at 204.
    for (int32 c = 0; c < reclen; ++c)
      idata[r + static_cast<int64_t>(c) * naccpt] = static_cast<real32>(record[c]);
  }
  return true;
}

// Needs at least one value, because v[0] is read unconditionally. The maximum is returned before
// the minimum.
void VMINMX(const real32* v, const int32& n, real32& vmax, real32& vmin) {
  vmax = vmin = v[0];
  for (int32 i = 1; i < n; ++i) vmax = std::max(vmax, v[i]), vmin = std::min(vmin, v[i]);
}

// Makes a normal and a detrended plot of each variable by two calls of NPPLOT, one per half of
// grids, and prints both halves together if character output is wanted or either chart was
// refused.
void NRMPLT(const real32* idata, const int32& naccpt, const int32& reclen, real32* vec1,
            real32* vec2, real64* Wr, int32* Wi, int32* grids) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  SETTTL("Normal Plots", 12);
  bool failure = false;
  if (QXYLOW(0)) NEEDLN(0);
  const int32* names = I4(Wi, K.WSFGIV || K.RENGIV ? K.IDPOLD : K.IDEPNM);
  const int32* dicidx = I4(Wi, K.IDEPVX);
  const real64* totsd = R8(Wr, K.ITOTSD);
  const real64* gmean = R8(Wr, K.IGMEAN);
  real32* weights = vec2;
  const int32 nx = C.PLTSIZ[1][0], ny = C.PLTSIZ[1][1];
  for (int32 j = 1; j <= C.NDEP && naccpt > 0; ++j) {
    const real32 sd = static_cast<real32>(totsd[j - 1]);
    // The negated test also skips a standard deviation that is not a number.
    if (!(std::fabs(sd) > C.DZERO)) continue;
    const real32 mean = static_cast<real32>(gmean[j - 1]);
    // failure still describes the previous variable here, so the spacing follows a plot that was
    // printed.
    if (QXYLOW(0) || failure) {
      PRTBLK(2);
      NEEDLN(2);
    }
    const real32* column = idata + static_cast<int64_t>(j - 1) * naccpt;
    std::copy(column, column + naccpt, vec1);
    real32 vmax = 0, vmin = 0;
    VMINMX(vec1, naccpt, vmax, vmin);
    char name[8], label[40];
    std::memcpy(name, names + 2 * (j - 1), 8);
    label40(dicidx[j - 1], label, Wi);
    PSBSET(C.PLINE2, C.PLEN2);
    PSBX(C.PLINE2, C.PLEN2, 1);
    PSBH(C.PLINE2, C.PLEN2, name, 8);
    PSBX(C.PLINE2, C.PLEN2, 1);
    PSBH(C.PLINE2, C.PLEN2, label, 40);
    PSBEND(C.PLINE2, C.PLEN2);
    // Each call sorts the values with their weights: both are copied afresh.
    const real32* wcol = idata + static_cast<int64_t>(C.NDEP + 2) * naccpt;
    std::copy(wcol, wcol + naccpt, weights);
    flag plain = 0, detrended = 0;
    real32 scratch = 0;
    // Chart 3 is the form for which NPPLOT adds the reference line; chart 5 below gets the zero
    // line instead.
    NPPLOT(vec1, naccpt, vmin, vmax, mean, sd, &scratch, grids, K.PLGRSZ, 1, C.LTRUE, C.PLINE2,
           C.PLEN2, nx, ny, Wr, name, plain, weights, 3, Wr, dicidx[j - 1], Wi);
    std::copy(column, column + naccpt, vec1);
    std::copy(wcol, wcol + naccpt, weights);
    NPPLOT(vec1, naccpt, vmin, vmax, mean, sd, &scratch, grids + K.PLGRSZ, K.PLGRSZ, 3, C.LFALSE,
           C.PLINE2, C.PLEN2, nx, ny, Wr, name, detrended, weights, 5, Wr, dicidx[j - 1], Wi);
    failure = plain || detrended;
    if (QXYLOW(0) || failure) {
      const int32 locs[2] = {1, K.PLGRSZ + 1}, indents[2] = {1, 1};
      // Both buffers are passed regardless, since CHPGRD prints nothing for a header without a
      // grid.
      CHPGRD(grids, locs, indents, 2, NEEDPG, NEEDLN);
      SECRUL();
    }
    if (C.ABORT || CMNGLB.ERRFLG) break;
  }
  // The title is cleared after the loop so that leaving on an error resets it too.
  SETTTL("", 0);
}
