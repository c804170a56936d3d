// SURVIVAL plots: each requested plot of a plot set as a character plot in the listing and as a
// chart defined through the host's chart protocol. A plot frame is 10 real64 values followed by
// the grid of 81 by 41 characters (row 1 at the bottom) stored in the same slice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "support/linebuf.h"
#include "survival/blocks.h"
#include "support/hold.h"

namespace {

// Series g is drawn with SYMBOLS[g - 1], so series 9 prints as 9 and series 10 as A. legend() uses
// the same index, which is what ties its rows to the grid.
constexpr char SYMBOLS[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Equals the number of characters in SYMBOLS. plot_set caps the series count here, so the symbol
// lookup cannot run past the string, and levels beyond the 35th are not plotted.
constexpr int32 MAXSER = 35;

char* text_line(int k) { return CMNPRL.TXTBUF[k - 1]; }
int32& text_length(int k) { return CMNPRC.TXTLEN[k - 1]; }

// A wide frame line takes 16 + 81 = 97 characters, so pages narrower than 98 get the 41 by 21 grid
// instead.
bool narrow_layout() { return std::min(CMNGLB.PAGWID, 132) < 98; }

// The 81 * 41 = 3321 grid bytes follow the ten reals directly, so a slice of PLTSIZ reals has to
// hold at least 10 + 416 of them.
char* grid_of(real64* frame) { return reinterpret_cast<char*>(frame + 10); }

// Whole-number part of a real that may lie far outside the int32 range: out of range is -1.
int64_t cell_index(real64 v) {
  // Written as a negated range test so that NaN also gives -1. Callers treat anything below 1 as
  // off the grid.
  if (!(v > -1e9 && v < 1e9)) return -1;
  return static_cast<int64_t>(v);
}

int32 trimmed(const char* text, int32 n) {
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return n;
}

// Tables are stored column by column with nrow rows each, and col counts from 1. The first element
// is read before the loop, so n must be at least 1.
real64 MAXCOL(const real64* table, int32 nrow, int32 n, int col) {
  const real64* column = table + (col - 1) * static_cast<int64_t>(nrow);
  real64 most = column[0];
  for (int32 r = 1; r < n; ++r) most = std::max(most, column[r]);
  return most;
}

// Serves three steps on one frame: with ready false it sets the scale and blanks the grid, with
// points it adds a series, and with print set it lists the result. The scale stays in the frame
// between calls, but PLLOGY is read from SRVWKA each time, so the caller must set it to match the
// frame.
void SRGRID(const real64* x, const real64* y, int32 n, int32 print, const char* symbol,
            real64* frame, bool ready, int32 series, int32 chart, int32& count, void* W) {
  SrvWka& k = SRVWKA;
  const bool narrow = narrow_layout();
  char* grid = grid_of(frame);
  if (!ready) {
    frame[0] = narrow ? 41 : 81;
    frame[1] = narrow ? 21 : 41;
    std::memset(grid, ' ', 81 * 41);
    frame[2] = k.PLXMIN;
    frame[3] = k.PLXMAX;
    // Cells per unit of x. A wide frame over 0 to 100 gives 80 / 100 = 0.8, and x = 50 then lands
    // in column 50 * 0.8 + 1.5 = 41, the middle one. An empty x range would divide by zero.
    frame[4] = (frame[0] - 1) / (frame[3] - frame[2]);
    // A log frame holds exponents, -2 to 0, so it spans the proportions 0.01 to 1 whatever PLYMIN
    // and PLYMAX are.
    frame[5] = k.PLLOGY ? -2.0 : k.PLYMIN;
    frame[6] = k.PLLOGY ? 0.0 : k.PLYMAX;
    frame[7] = (frame[1] - 1) / (frame[6] - frame[5]);
  }
  const int32 ncols = static_cast<int32>(frame[0]), nrows = static_cast<int32>(frame[1]);
  for (int32 i = 0; i < n; ++i) {
    if (chart != 0) {
      // The point goes to the chart before any clipping, so values that the character grid drops
      // still reach it. The count runs on across the series of one chart.
      ++count;
      const real64 point[2] = {x[i], y[i]};
      XYVECT(chart, count, series, 2, point, 570);
    }
    // The 1.5 is 1 for the one-based column plus 0.5 to round to the nearest cell.
    const int64_t column = cell_index((x[i] - frame[2]) * frame[4] + 1.5);
    real64 value = static_cast<real32>(y[i]);
    if (k.PLLOGY) {
      // Keeps zero and negative proportions away from log10. Small values above the limit are
      // dropped by the row test instead: 0.005 gives -2.301, then -0.301 * 20 + 1.5 = -4.5, which
      // is below row 1.
      if (value <= 1e-7) continue;
      value = std::log10(value);
    }
    const int64_t row = cell_index((value - frame[5]) * frame[7] + 1.5);
    if (column < 1 || column > ncols || row < 1 || row > nrows) continue;
    char& cell = grid[(row - 1) * ncols + column - 1];
    // A cell that is already taken changes to the collision character, even when both points
    // belong to the same series.
    cell = cell == ' ' ? symbol[0] : k.PLTCOL[0];
  }
  if (!print) return;

  const char* box = CMNBOX.BOXCHR;   // by position: box[p - 1]
  char* line = text_line(3);
  const int32 w = narrow ? 3 : 7;
  auto show = [&](int32 advance, int32 length) { DSPLST(1, advance, line, length); };
  // Builds a horizontal border and returns its length. Ten groups of a tick and w dashes plus a
  // last tick make 10 * 8 + 1 = 81 cells, or 10 * 4 + 1 = 41 when narrow, so w must change
  // together with the grid width.
  auto border = [&](char corner_left, char tick, char corner_right) {
    std::memset(line, ' ', 255);
    int32 at = 14;
    line[at++] = corner_left;
    for (int t = 0; t < 10; ++t) {
      line[at++] = tick;
      for (int32 c = 0; c < w; ++c) line[at++] = box[0];
    }
    line[at++] = tick;
    line[at++] = corner_right;
    return at;
  };
  // Vertical labels by printed line number, counted from the top.
  real64 labels[42] = {};
  bool labelled[42] = {};
  if (k.PLLOGY) {
    const real64 values[7] = {1.0, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01};
    const int32 lines[7] = {1, 7, 15, 21, 27, 35, 41};
    for (int i = 0; i < 7; ++i) {
      const int32 at = narrow ? (lines[i] + 1) / 2 : lines[i];
      labels[at] = values[i];
      labelled[at] = true;
    }
  } else {
    int32 step = (nrows - 1) / 10;
    real64 vstep = (frame[6] - frame[5]) / 10;
    if (narrow) step *= 2, vstep *= 2;
    real64 value = frame[6];
    for (int32 i = 1; i <= 11; ++i) {
      if (i > 1) value -= vstep;
      // The bottom label is taken from the frame itself, so repeated subtraction leaves no
      // rounding residue in it.
      if (i == 11) value = frame[5];
      const int32 at = 1 + (i - 1) * step;
      if (at <= nrows) labels[at] = value, labelled[at] = true;
    }
  }
  show(2, border(box[4], box[9], box[6]));
  for (int32 i = 1; i <= nrows; ++i) {
    std::memset(line, ' ', 255);
    const char* row = grid + (nrows - i) * ncols;
    if (labelled[i]) {
      ENCDCC(labels[i], line, 1, 13, 5, 0.0);
      line[14] = box[7];
      std::memcpy(line + 15, row, static_cast<size_t>(ncols));
      line[15 + ncols] = box[8];
    } else {
      line[14] = box[1];
      std::memcpy(line + 15, row, static_cast<size_t>(ncols));
      line[15 + ncols] = box[1];
    }
    show(1, 16 + ncols);
  }
  show(1, border(box[3], box[10], box[5]));
  std::memset(line, ' ', 255);
  const int32 first = static_cast<int32>(frame[2] + 0.5);
  const int32 tstep = static_cast<int32>((frame[3] - frame[2]) / 10 + 0.5);
  // Each label field is 8 wide and the first ends at index 15, under the first grid column. Ticks
  // are 8 columns apart on the wide grid and 4 on the narrow one, which is why the narrow loop
  // takes every second tick.
  int32 at = 8;
  for (int32 t = 1; t <= 11; t += narrow ? 2 : 1) {
    const int32 tick = first + (t - 1) * tstep;
    if (tick > -1000000 && tick < 10000000) {
      ENCDIC(tick, line, at + 1, 8);
    } else {
      // Eight digits would touch the label before; two significant digits hold every tick
      // of such a scale (its step is 1, 2, 4, 5 or 8 times a power of ten).
      char text[16];
      const int n = std::snprintf(text, sizeof text, "%.2G", static_cast<double>(tick));
      if (n > 0 && n < 8) std::memcpy(line + at + 8 - n, text, static_cast<size_t>(n));
    }
    at += 8;
  }
  show(1, at);
}

// The chart's time axis ends where its curves end, at the end of the interval that holds the
// largest time (xhigh); the character plot keeps its rounded scale of ten ticks.
void SRCHRT(void* W, int32& chart, int32 nser, const real64* frame, int type, real64 xhigh) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  XYIDN2(chart, 27, 1, 4, W);
  XYSPHD(chart);
  static constexpr int32 TEXTS[5][4] = {
      {62101, 62102, 62103, 62104}, {62101, 62102, 62103, 62104}, {62101, 62102, 62105, 62106},
      {62107, 62108, 62108, 62109}, {62110, 62111, 62111, 62112}};
  if (type < 1 || type > 4) type = 1;
  const int32* numbers = TEXTS[type];
  int32 ignored = 0;
  std::memset(text_line(1), ' ', 255);
  std::memset(text_line(2), ' ', 255);
  std::memset(text_line(6), ' ', 255);
  GETTXT(numbers[0], text_line(1), 85, text_length(1), ignored);
  GETTXT(numbers[1], text_line(2), 85, text_length(2), ignored);
  // A nonzero length marks a second control variable, whose value then goes into the note. Lengths
  // 5 and 7 are both stored one above the text: for a 3-character name and a 4-character value,
  // "name: value" has 9 characters and length 7 is 10, hence the - 1.
  if (text_length(7) != 0)
    GETTXS(numbers[3], text_line(7), text_length(7) - 1, 1, text_line(6), 85, text_length(6));
  else
    GETTXT(numbers[2], text_line(6), 85, text_length(6), ignored);
  for (int l : {1, 2, 6}) text_length(l) = std::min(text_length(l), 85);
  XYTITL(chart, text_line(1), text_length(1), 110);
  if (k.BYDPTH == 2) XYTITL(chart, text_line(5), text_length(5) - 1, 120);
  XYFLOM(chart, text_line(6), text_length(6), W);
  XYSINS(chart, 2, 550);
  XYMCAS(chart, 50, W);
  XYNSER(chart, nser, W);
  if (nser > 1) XYSINS(chart, 1, 280);
  std::memset(text_line(1), ' ', 255);
  XYWGTV(W, 255, text_line(1), 1, text_length(1), 1);
  if (text_length(1) >= 1) XYTITL(chart, text_line(1), text_length(1), 350);
  XYTITL(chart, text_line(4), text_length(4), 90);
  XY222S(chart, 1, 1, text_line(4), text_length(4), 560);
  XYTITL(chart, text_line(2), text_length(2), 100);
  XY222S(chart, 1, 2, text_line(2), text_length(2), 560);
  const int32 ends[3] = {1, 2, 0};
  XYSINA(chart, 3, ends, 490);
  if (type <= 2)
    for (int32 s = 1; s <= nser; ++s) XYSRTY(chart, s, 6, 0, 0);
  if (nser > 1) {
    const int32 index = c.CTDICX[k.GRPVAL];
    std::memset(text_line(2), ' ', 255);
    XYVTTL(index, 255, text_line(2), text_length(2), W);
    XYTITL(chart, text_line(2), text_length(2), 510);
    XYTITL(chart, text_line(2), text_length(2), 530);
    for (int32 s = 1; s <= nser; ++s) {
      // Series are consecutive whole values from the minimum: with a minimum of 2, series 3 stands
      // for the value 4.
      const real64 value = c.CTLMIN[k.GRPVAL] + s - 1;
      std::memset(text_line(1), ' ', 255);
      XYVLLB(index, value, 255, text_line(1), text_length(1), 0, W);
      hold(text_line(1), text_length(1), 20);
      XYLGND(chart, s, text_line(1), text_length(1));
    }
  }
  XYCONS(chart, 0, -1, 6, k.PLXMIN, 230);
  XYCONS(chart, 0, -2, 7, xhigh > k.PLXMIN && xhigh < k.PLXMAX ? xhigh : k.PLXMAX, 230);
  // The chart gets its log limits as proportions, because frame[5] and frame[6] hold the exponents
  // -2 and 0 here.
  if (k.PLLOGY) {
    XYCONS(chart, 0, -3, 6, 0.0, 240);
    XYCONS(chart, 0, -4, 7, 1.0, 240);
    XYSINS(chart, 2, 400);
  } else {
    XYCONS(chart, 0, -3, 6, frame[5], 240);
    XYCONS(chart, 0, -4, 7, frame[6], 240);
  }
}

void legend(int32 vm, int32 nser, void* W) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  const SrvTxt& t = SRVTXT;
  char buf[133];
  DICGET(c.CTDICX[vm], W);
  LBCLR(buf);
  LBSTR(buf, " Values of ");
  if (CMNDIC.HASLBL) {
    LBSTR(buf, CText(t.CT1LBL, 40));
    LBFILL(buf, 10, " ");
  } else {
    LBSTR(buf, CText(t.CT1NAM, 8));
    LBFILL(buf, 42, " ");
  }
  LBSTR(buf, " and graph symbols");
  LBPRT(1, 2, buf);
  DSPLST(1, 1, " ", 1);
  const int32 columns = narrow_layout() ? 2 : 3;
  LBCLR(buf);
  LBFILL(buf, 10, " ");
  for (int32 i = 0; i < columns; ++i) {
    LBSTR(buf, "Graph");
    LBFILL(buf, 3, " ");
    LBSTR(buf, "Value");
    LBFILL(buf, 26, " ");
  }
  LBPRT(1, 1, buf);
  LBCLR(buf);
  LBFILL(buf, 3, " ");
  for (int32 i = 0; i < columns; ++i) {
    LBSTR(buf, "Value");
    LBFILL(buf, 2, " ");
    LBSTR(buf, "Symbol");
    LBFILL(buf, 2, " ");
    LBSTR(buf, "Label");
    LBFILL(buf, 19, " ");
  }
  LBPRT(1, 1, buf);
  // Each pass prints one line of up to `columns` series. Five series in three columns give a line
  // of 1 to 3 and a line of 4 and 5.
  for (int32 g = 1; g <= nser; g += columns) {
    LBCLR(buf);
    LBFILL(buf, 3, " ");
    for (int32 e = g; e < g + columns && e <= nser; ++e) {
      k.GRPVAL = static_cast<int32>(c.CTLMIN[vm]) + e - 1;
      char label[20];
      srvalue(c.CTDICX[vm], k.GRPVAL, label, W);
      LBINT(buf, k.GRPVAL, 5);
      LBFILL(buf, 4, " ");
      LBSTR(buf, CText(&SYMBOLS[e - 1], 1));
      LBFILL(buf, 5, " ");
      LBSTR(buf, CText(label, 20));
      LBFILL(buf, 4, " ");
    }
    LBPRT(1, 1, buf);
  }
}

// A cell whose weight all leaves within the first interval has no life table, yet it has a
// survival curve: row 1 of the table is filled in for the plots from the cell's counts.
bool first_interval_only(const real64* counts, int32 nrow, const real64* starts, real64* liftab) {
  auto col = [&](int c, int32 r) -> real64& { return liftab[(c - 1) * static_cast<int64_t>(nrow) + r - 1]; };
  // Weights up to 0.05 count as none. The nrow test comes first because row 2 and starts[1] are
  // read afterwards.
  if (nrow < 2 || !(col(1, 1) > 0.05) || col(1, 2) > 0.05) return false;
  const real64 d = counts[0], w = counts[1], h = starts[1] - starts[0];
  // Half of w is taken off the number at risk. With d = 2, w = 4 and 6 entering, Q = 2 / (6 - 2) =
  // 0.5; for h = 10 the columns become 0.5, 0.05 and 1 / 15 = 0.067.
  const real64 Q = d / (col(1, 1) - 0.5 * w), P = 1 - Q;
  col(5, 1) = P;
  col(6, 1) = (1 - P) / h;
  col(7, 1) = 2 * Q / ((1 + P) * h);
  return true;
}

}  // namespace

// Rounds x up to 1, 2, 4, 5 or 8 times a power of ten: 23 gives 40 and 9 gives 10. The result is
// never below 1 when the limit is at least 1, and an x above the limit (itself held to 8e10)
// returns that limit, which is then smaller than x.
real64 NICEUP(real64 x, real64 limit) {
  const real64 r = std::min(limit, 8e10);
  if (r < x) return r;
  real64 result = 1;
  for (real64 p = 1; p <= 1e12; p *= 10) {
    if (8 * p >= x) {
      result = 10 * p;
      for (real64 m : {1.0, 2.0, 4.0, 5.0, 8.0})
        if (m * p >= x) {
          result = m * p;
          break;
        }
      break;
    }
  }
  return std::max(result, 1.0);
}

void SRPLOT(const real64* starts, void* W, real64* pltwrk, const real64* cntarr, real64* liftab,
            int32 nrow, int32 /*ncel*/) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  SrvTxt& t = SRVTXT;
  real64* frames[5] = {};
  for (int type = 1, used = 0; type <= 4; ++type)
    if (c.PLTTYP[type]) frames[type] = pltwrk + static_cast<int64_t>(k.PLTSIZ) * used++;
  text_length(7) = 0;
  const real64* X = starts;

  // Produces all requested types for one combination of controls. It needs two passes over the
  // series, because the vertical scale must be fixed from all of them before the first point is
  // placed.
  auto plot_set = [&](int32 s, int32 vm, int32 vj, int32 level) {
    const int32 nser = k.BYDPTH == 0 ? 1 : std::min(static_cast<int32>(c.CTLNLV[vm]), MAXSER);
    c.PRNINT = nser;
    k.GRPVAL = vm;
    auto cell = [&](int32 g) {
      if (k.BYDPTH == 2) return srcell(s, vm, g, vj, level);
      if (k.BYDPTH == 1) return srcell(s, vm, g, 0, 0);
      return s;
    };
    const real64 T = std::min(c.SVMAXT[s], X[nrow - 1]);
    real64 median = 0;
    int32 rows = 0;
    bool empty = false;
    // The table of series g in liftab, false when the series has nothing to plot.
    auto table = [&](int32 g) {
      const real64* counts = cntarr + 2LL * nrow * (cell(g) - 1);
      SRLIFE(counts, nrow, liftab, median, rows, empty);
      if (!empty) return true;
      rows = 1;
      return first_interval_only(counts, nrow, X, liftab);
    };
    real64 dmax = 0, hmax = 0;
    if (c.PLTTYP[3] || c.PLTTYP[4]) {
      for (int32 g = 1; g <= nser; ++g) {
        if (!table(g)) continue;
        const int32 n = std::min(rows, c.INTTOT);
        dmax = std::max(dmax, MAXCOL(liftab, nrow, n, 6));
        hmax = std::max(hmax, MAXCOL(liftab, nrow, n, 7));
      }
    }
    k.PLXMIN = 0;
    // T = 75 gives 10 * NICEUP(7.5) = 80, so the ten tick steps are whole numbers, here 8.
    k.PLXMAX = 10 * NICEUP(T / 10, 1e7);
    int32 unused = 0;
    for (int type = 1; type <= 4; ++type) {
      if (!frames[type]) continue;
      k.PLLOGY = type == 1;
      k.PLYMIN = 0;
      // NICEUP does not go below 1, so small maxima are scaled up first: 0.0123 becomes 123, then
      // 200, then 0.02. If all values are zero the top is 0.0001, which keeps the frame's range
      // from being empty.
      k.PLYMAX = type <= 2 ? 1.0 : NICEUP((type == 3 ? dmax : hmax) * 10000, 1e11) / 10000;
      SRGRID(nullptr, nullptr, 0, 0, " ", frames[type], false, 0, 0, unused, W);
    }
    k.PLLOGY = 0;
    real64 xhigh = X[nrow - 1];
    // Finds the first interval start at or beyond T: with starts 10 apart, T = 75 gives 80 while T
    // = 70 stays 70.
    for (int32 i = 0; i < nrow; ++i)
      if (X[i] >= T) {
        xhigh = X[i];
        break;
      }
    XYICIB(W);
    int32 chart[5] = {}, count[5] = {};
    bool data = false;
    std::vector<real64> xs(static_cast<size_t>(nrow) + 1), ys(static_cast<size_t>(nrow) + 1);
    for (int32 g = 1; g <= nser; ++g) {
      const char symbol[4] = {SYMBOLS[g - 1], ' ', ' ', ' '};
      if (!table(g)) continue;
      const int32 r = rows;
      auto column = [&](int col, int32 i) { return liftab[(col - 1) * static_cast<int64_t>(nrow) + i - 1]; };
      for (int type = 1; type <= 4; ++type) {
        if (!frames[type]) continue;
        k.PLLOGY = type == 1;
        if (type <= 2) {
          // The curve starts at 1 and shows the proportion surviving at the end of every
          // interval of the table that has an end: all but the open-ended last one.
          if (chart[type] == 0) SRCHRT(W, chart[type], nser, frames[type], type, xhigh);
          // Interval i ends where the next one starts, at X[i], so i may not go past nrow - 1.
          // With the starting point this makes n + 1 points.
          const int32 n = std::min(r, nrow - 1);
          xs[0] = X[0], ys[0] = 1.0;
          for (int32 i = 1; i <= n; ++i) xs[i] = X[i], ys[i] = column(5, i);
          SRGRID(xs.data(), ys.data(), n + 1, 0, symbol, frames[type], true, g, chart[type], count[type], W);
        } else {
          if (chart[type] == 0) SRCHRT(W, chart[type], nser, frames[type], type, xhigh);
          const int32 n = std::min(r, c.INTTOT);
          // Types 3 and 4 are placed at the start of their interval, unlike the survival curve,
          // which is placed at the end.
          for (int32 i = 1; i <= n; ++i) xs[i - 1] = X[i - 1], ys[i - 1] = column(type == 3 ? 6 : 7, i);
          SRGRID(xs.data(), ys.data(), n, 0, symbol, frames[type], true, g, chart[type], count[type], W);
        }
        k.PLLOGY = 0;
      }
      data = true;
    }
    for (int type = 1; type <= 4; ++type)
      if (chart[type] != 0) XYENDC(chart[type], W);
    for (int type = 1; type <= 4; ++type) {
      if (!frames[type]) continue;
      c.HDKIND = type + 1;
      if (!data) continue;
      int32 scratch = 0;
      if (QXYLOR(chart[type], scratch, W)) {
        SRHEAD();
        k.PLLOGY = type == 1;
        // Passes no points and only prints the grid gathered above. PLLOGY is set around the call
        // because it selects the vertical labels.
        SRGRID(nullptr, nullptr, 0, 1, " ", frames[type], true, 0, 0, unused, W);
        k.PLLOGY = 0;
        if (k.BYDPTH != 0) legend(vm, nser, W);
      }
      if (chart[type] != 0 && XYOKHI(chart[type], W) >= 0) XYPROM(chart[type], 1, 0, W);
    }
  };

  for (int32 e = 1; e <= c.PLTNSV; ++e) {
    const int32 s = c.PLTSVL[e];
    srnames(c.SVDICX[s], t.SVNAM, t.SVLBL, W);
    std::memset(text_line(4), ' ', 255);
    // The axis title is the label held to 40 characters, with "..." when it is longer.
    int32 nl = 0;
    VRLABG(255, text_line(4), nl);
    hold(text_line(4), nl, 40);
    // Without a label the variable's name of up to 8 characters becomes the axis title.
    if (nl == 0) std::memcpy(text_line(4), t.SVNAM, static_cast<size_t>(trimmed(t.SVNAM, 8)));
    text_length(4) = nl > 0 ? nl : trimmed(t.SVNAM, 8);
    auto firsts = [&](int32 vj, int32 level) {
      for (int32 m = 1; m <= c.PLTNC1; ++m) {
        const int32 vm = c.PLTCTL[m];
        srnames(c.CTDICX[vm], t.CT1NAM, t.CT1LBL, W);
        plot_set(s, vm, vj, level);
        if (CMNGLB.ERRFLG) return;
      }
    };
    if (c.PLTNC2 > 0) {
      for (int32 j = 1; j <= c.PLTNC2; ++j) {
        // PLTCTL lists the first-order controls and then the second-order ones, so the latter
        // start after PLTNC1 entries.
        const int32 vj = c.PLTCTL[c.PLTNC1 + j];
        srnames(c.CTDICX[vj], t.CT2NAM, t.CT2LBL, W);
        for (int32 level = 1; level <= static_cast<int32>(c.CTLNLV[vj]); ++level) {
          k.CT2VAL = static_cast<int32>(c.CTLMIN[vj]) + level - 1;
          srvalue(c.CTDICX[vj], k.CT2VAL, k.CT2LAB, W);
          // "name = label" for the subtitle, "name: label" for the numbered note; a label
          // of more than 20 characters ends in "..." within them.
          char full[256];
          std::memset(full, ' ', sizeof full);
          VLBLST(1, static_cast<real64>(k.CT2VAL), full, 255, W);
          char value[20];
          int32 vlen = trimmed(full, 255);
          hold(full, vlen, 20);
          if (vlen > 0) {
            std::memcpy(value, full, static_cast<size_t>(vlen));
          } else {
            // A value without a label is shown as its number in a field of five characters.
            ENCDIC(k.CT2VAL, value, 1, 5);
            vlen = 5;
          }
          const int32 nlen = trimmed(t.CT2NAM, 8);
          for (int l : {5, 7}) {
            char* line = text_line(l);
            std::memset(line, ' ', 255);
            std::memcpy(line, t.CT2NAM, static_cast<size_t>(nlen));
            const char* join = l == 5 ? " = " : ": ";
            const int32 jl = l == 5 ? 3 : 2;
            std::memcpy(line + nlen, join, static_cast<size_t>(jl));
            std::memcpy(line + nlen + jl, value, static_cast<size_t>(vlen));
          }
          text_length(5) = nlen + 3 + vlen + 1;
          text_length(7) = text_length(5) - 1;
          firsts(vj, level);
          if (CMNGLB.ERRFLG) return;
        }
      }
    } else if (c.PLTNC1 > 0) {
      firsts(0, 0);
    } else {
      plot_set(s, 0, 0, 0);
    }
    if (CMNGLB.ERRFLG) return;
  }
}
