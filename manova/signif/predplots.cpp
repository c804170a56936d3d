// Plots of the predicted means: the observed, adjusted and estimated means of each non-empty
// cell against its number, and the cells' standardized residuals, as line-printer plots one
// row per cell and as charts. The character forms print when the host wants character plots.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "host/ctl/plotstats.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/signif/charttext.h"

namespace {

using mnv::blank;
using mnv::text;
using mnv::text_length;


// Text `number` into slot 1, with the variable's name of slot 7 for its "%s" when insert.
void fetch(int32 number, bool insert) {
  // Slot 1 is reused by each call, so its text must be handed to the chart before the next fetch.
  // With insert, slot 7 must already hold the variable's name.
  blank(1);
  if (insert) {
    GETTXS(number, text(7), text_length(7), 1, text(1), 85, text_length(1));
  } else {
    int32 scratch = 0;
    GETTXT(number, text(1), 85, text_length(1), scratch);
  }
}

}  // namespace

// An empty series gives 0 for both ends. Missing values are not skipped, so the caller has to keep
// them out.
void RNGSER(const real64* values, const int32& n, real64& largest, real64& smallest) {
  largest = smallest = n >= 1 ? values[0] : 0.0;
  for (int32 i = 1; i < n; ++i) {
    largest = std::max(largest, values[i]);
    smallest = std::min(smallest, values[i]);
  }
}

// Sets up everything but the points. The chart's id stays in CMNXY.CHRTID, through which PMNPLT
// then adds the points and closes the chart.
void PMNCHT(void* W, const int32& n, const real64& low, const real64& high, const int32& mode,
            const char* name, const int32& varix) {
  int32& id = CMNXY.CHRTID;
  id = 0;
  XYICIB(W);
  XYIDN2(id, 18, 0, 3, W);
  XYSPHD(id);
  XYSINS(id, 5, 280);
  if (mode == 1) XYSINS(id, 12, 280);
  // Slot 7 is filled before the first fetch, which inserts it into the titles. Without a variable
  // index the 8-character name serves, as in the calls from PMNPLS.
  blank(7);
  if (varix >= 1) {
    XYVTTL(varix, CMNXY.XYTLIM, text(7), text_length(7), W);
  } else {
    text_length(7) = 8;
    std::memcpy(text(7), name, 8);
  }
  // The residual chart is titled by what it shows, not as the chart of the means.
  fetch(mode == 1 ? 61424 : 61441, true);
  XYTITL(id, text(1), text_length(1), 110);
  fetch(mode == 1 ? 61425 : 61426, true);
  XYFLOM(id, text(1), text_length(1), W);
  fetch(61427, false);
  XYTITL(id, text(1), text_length(1), 90);
  if (mode == 2) {
    fetch(61423, false);
    XYTITL(id, text(1), text_length(1), 100);
  }
  XYNCAS(id, n, W);
  XYNSER(id, mode == 1 ? 3 : 1, W);
  XYSINS(id, 1, 550);
  if (mode == 1) {
    for (int32 k = 1; k <= 3; ++k) XYSRTY(id, k, 0, 0, 0);
  } else {
    XYSRTY(id, 1, 3, 0, 0);
  }
  const int32 legends = mode == 1 ? 3 : 1;
  for (int32 k = 1; k <= legends; ++k) {
    char legend[85];
    int32 length = 0, scratch = 0;
    std::memset(legend, ' ', sizeof legend);
    // Mode 1 reads texts 61428 to 61430 for its three series, mode 2 only 61431.
    GETTXT((mode == 1 ? 61427 : 61430) + k, legend, 85, length, scratch);
    XYLGND(id, k, legend, length);
    XY222S(id, k, 1, legend, length, 560);
  }
  XYCONS(id, 0, -5, 6, low, 240);
  XYCONS(id, 0, -6, 7, high, 240);
  mnv::weight_titles(id, W, 0, CMNGLB.WGTVAR >= 1);
}

// Only the first nser series are read, so the others may be null; symbols needs one character for
// each series read.
void PMNPLT(const real64* s1, const real64* s2, const real64* s3, const int32& nser,
            const int32& n, const char* symbols, const char* title, const int32& tlen, void* W,
            const char* name, const int32& varix) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  // Ticks stand ten columns apart with one at each end: 5 * 10 + 1 = 51 columns for 6 ticks, 10 *
  // 10 + 1 = 101 for 11.
  const int32 width = C.NARROW ? 51 : 101;
  const int32 ticks = C.NARROW ? 6 : 11;
  char row[101];
  std::memset(row, ' ', sizeof row);
  row[0] = CMNBOX.BOXCHR[1];
  const real64* series[3] = {s1, s2, s3};
  // All series share one range, and so one scale. It is held in single precision, so values that
  // differ only beyond that precision count as having no spread and end the routine before a chart
  // is begun.
  real32 low = FLT_MAX, high = -FLT_MAX;
  for (int32 k = 0; k < nser; ++k) {
    real64 largest = 0.0, smallest = 0.0;
    RNGSER(series[k], n, largest, smallest);
    low = std::min(low, static_cast<real32>(smallest));
    high = std::max(high, static_cast<real32>(largest));
  }
  if (!(std::fabs(high - low) > 0.0f)) return;   // no spread: nothing to plot
  const bool chart = nser == 3 || nser == 1;
  if (chart) PMNCHT(W, n, low, high, nser == 3 ? 1 : 2, name, varix);

  int32 intervals = width - 1, status = 0;
  real32 first = 0.0f, step = 0.0f, last = 0.0f;
  NELSCL(low, high, intervals, first, step, last, status);
  // Without a scale the rows cannot be placed: the chart alone is made.
  const bool wanted = QXYLOW(0) && status == 0 && step > 0.0f;

  std::memset(H.HDLIN2, ' ', 30);
  // PMNPLS passes C.PLINE itself as the title, so it must be copied to the heading before the rows
  // below are built in that same buffer.
  std::memcpy(H.HDLIN2, title, static_cast<size_t>(std::clamp(tlen, 0, 255)));
  H.HDLEN2 = tlen;
  if (wanted) {
    NEEDPG(2 * n + 7);
    if (!C.BANJST) {
      PRTBLK(1);
      NEEDLN(1);
      HDCONT(C.LFALSE);
    }
    PRTBLK(1);
  }
  for (int32 i = 1; i <= n; ++i) {
    // 102 marks a point with no column; it exceeds both widths, so the tests against width skip
    // it.
    int32 column[3] = {102, 102, 102};
    for (int32 k = 0; k < nser; ++k) {
      const real64 value = series[k][i - 1];
      if (chart) {
        const real64 point[2] = {static_cast<real64>(i), value};
        // The chart gets the point before the test of wanted, so it is complete even when no
        // character rows print.
        XYVECT(CMNXY.CHRTID, i, k + 1, 2, point, 570);
      }
      if (!wanted) continue;
      // Of the 1.5, one makes columns start at 1 and the half rounds to the nearest. With first 0
      // and step 0.5, a value of 1.2 gives 3.9, hence column 3, which stands for 1.0. The range is
      // checked before the cast, so a huge quotient never reaches the integer.
      const real64 c = std::trunc((value - first) / step + 1.5);
      column[k] = c >= 1.0 && c <= width ? static_cast<int32>(c) : 102;
    }
    if (chart) XY1LIN(CMNXY.CHRTID, i, i, 330);
    if (!wanted) continue;
    // The later series wins a shared column: "E" over "A" over "O".
    for (int32 k = 0; k < nser; ++k)
      if (column[k] <= width) row[column[k] - 1] = symbols[k];
    if (CMNGLB.LINLFT <= 3) {
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " (CONTINUED)", 12);
      PSBEND(C.PLINE, C.PLEN);
      PRTSTR(C.PLINE, C.PLEN);
      NEEDLN(0);
      PRTBLK(1);
      NEEDLN(1);
    }
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, "                +", 17);
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);
    PSBSET(C.PLINE, C.PLEN);
    ENCDIC(i, C.PFIELD, 1, 6);
    PSBH(C.PLINE, C.PLEN, C.PFIELD, 6);
    PSBX(C.PLINE, C.PLEN, 10);
    PSBH(C.PLINE, C.PLEN, row, width);
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);
    NEEDLN(2);
    C.BANJST = C.LFALSE;
    // Only the columns just used are blanked. A symbol may have covered the axis character in
    // column 1, so that is put back afterwards.
    for (int32 k = 0; k < nser; ++k)
      if (column[k] <= width) row[column[k] - 1] = ' ';
    row[0] = CMNBOX.BOXCHR[1];
  }
  if (wanted) {
    PSBSET(C.PLINE, C.PLEN);
    PSBX(C.PLINE, C.PLEN, 16);
    PSBH(C.PLINE, C.PLEN, "+", 1);
    for (int32 t = 1; t < ticks; ++t) PSBH(C.PLINE, C.PLEN, "---------+", 10);
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);
    NEEDLN(1);
    C.BANJST = C.LFALSE;
    PSBSET(C.PLINE, C.PLEN);
    PSBX(C.PLINE, C.PLEN, 2);
    // Every second tick is labelled, 20 columns apart to match the field width. Two blanks plus 20
    // characters with 5 decimals put the first decimal point in column 17, right under the first
    // plus sign.
    for (int32 t = 1; t <= ticks; t += 2) {
      const real64 v = static_cast<real64>(first) + (t - 1) * 10.0 * static_cast<real64>(step);
      ENCDCC(v, C.PFIELD, 1, 20, 5, 0.0);
      PSBH(C.PLINE, C.PLEN, C.PFIELD, 20);
    }
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);
  }
  // The heading is dropped even when no rows were printed, so that later pages do not carry this
  // plot's title.
  H.HDLEN2 = 0;
  if (wanted) {
    NEEDLN(2);
    C.BANJST = C.LFALSE;
  }
  if (chart) {
    XYENDC(CMNXY.CHRTID, W);
    if (XYOKHI(CMNXY.CHRTID, W) >= 0) XYPROM(CMNXY.CHRTID, 1, 0, W);
  }
}

void PMNPLS(const real64* observed, const real64* adjusted, const real64* estimated,
            const real64* standardized, const int32& n, const char* name, void* W) {
  MnvCtl& C = MNVCTL;
  int32 left = 0;
  const int32 none = -1;
  // Each PMNHDG call leaves its title in C.PLINE for the plot that follows, so the pairs must stay
  // in this order.
  PMNHDG("", 0, 3, W, left, name);
  PMNPLT(observed, adjusted, estimated, 3, n, "OAE", C.PLINE, C.PLEN, W, name, none);
  PMNHDG("", 0, 4, W, left, name);
  // A residual that could not be standardized (no error variance) has no place in the plot.
  bool any = false;
  // PMNCEL takes the standard deviation by variable, not by cell, so a zero one makes all of the
  // variable's residuals missing together, and the plot is skipped whole.
  for (int32 i = 0; i < n; ++i) any = any || standardized[i] != C.MISVAL;
  if (any) PMNPLT(standardized, nullptr, nullptr, 1, n, "R", C.PLINE, C.PLEN, W, name, none);
}
