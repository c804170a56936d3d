// High-resolution chart requests of the exploratory plots (HRCHRT) and the normal probability
// plot of weighted values with its detrended form (NPPLOT).
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"

namespace {

char* line(int32 k) { return CMNPRL.TXTBUF[k - 1]; }
int32& length(int32 k) { return CMNPRC.TXTLEN[k - 1]; }
int32& xywopt() { return CMNPRC.TXTLEN[11]; }   // the option XYWGTV is handed
void blank(int32 k) { std::memset(line(k), ' ', 255); }

struct Texts {
  int32 title, xaxis, yaxis;
};

// Kind 11 and every number not listed take the default texts.
Texts texts_of(int32 kind) {
  switch (kind) {
    case 1: return {61401, 61410, 61414};
    case 2: return {61402, 61410, 61415};
    case 3: return {61403, 61411, 61416};
    case 4: return {61404, 61412, 61416};
    case 5: return {61405, 61411, 61417};
    case 9: return {61419, 61413, 61418};   // not the title of the residual matrix
    case 10: return {61407, 61411, 61416};
    default: return {61408, 61411, 61417};
  }
}

// A text into line k: with the variable's title (line 7) as its insert, or without.
void fetch(int32 number, int32 k, bool insert) {
  // Blanking the whole line keeps the tail of a longer earlier text from showing behind a shorter
  // one.
  blank(k);
  if (insert) {
    GETTXS(number, line(7), length(7), 1, line(k), 85, length(k));
  } else {
    int32 scratch = 0;
    GETTXT(number, line(k), 85, length(k), scratch);
  }
}

}  // namespace

// Defines the chart and enters its k points, but leaves it open with its id in CMNXY.CHRTID. The
// caller may still add to it and must then call XYENDC. For kinds 3 and 10 two extra cases and a
// second series are declared here, and the caller has to supply them.
void HRCHRT(void* W, const int32& kind, const real64& xlow, const real64& xhigh,
            const real64& ylow, const real64& yhigh, const int32& k, const char* name,
            const int32& varix, const real32* x, const real32* y, const real32* w) {
  int32& id = CMNXY.CHRTID;
  id = 0;
  bool weighted = CMNGLB.WGTVAR >= 1;
  bool flag9 = false;
  const bool reference = kind == 3 || kind == 10;
  const Texts t = texts_of(kind);
  XYICIB(W);
  XYIDN2(id, 18, 1, 4, W);
  XYSPHD(id);
  XYSINS(id, 2, 550);
  if (reference) {
    XYSINS(id, 1, 280);
    XYSINS(id, 16, 280);
  }
  blank(7);
  if (varix >= 1) {
    XYVTTL(varix, CMNXY.XYTLIM, line(7), length(7), W);
  } else {
    std::memcpy(line(7), name, 8);
    length(7) = 8;
  }
  fetch(t.title, 1, kind != 4);
  // Kinds 1, 2 and 4 never read w, so their callers may pass any vector there; kinds 3, 5, 10 and
  // 11 read it even without a weight variable. Other kinds follow WGTVAR.
  if (kind == 1 || kind == 2 || kind == 4) weighted = false;
  if (kind == 3 || kind == 5 || kind == 10 || kind == 11) weighted = true;
  if (kind == 9) flag9 = true;
  XYTITL(id, line(1), length(1), 110);
  if (kind == 9) fetch(61409, 1, true);
  XYFLOM(id, line(1), length(1), W);
  fetch(t.xaxis, 1, false);
  XYTITL(id, line(1), length(1), 90);
  XY222S(id, 1, 1, line(1), length(1), 560);
  fetch(t.yaxis, 1, false);
  XYTITL(id, line(1), length(1), 100);
  XY222S(id, 1, 2, line(1), length(1), 560);
  static const int32 ATTRIBUTES[3] = {1, 2, 0};
  XYSINA(id, 3, ATTRIBUTES, 490);
  // With 30 points a reference kind declares 32 cases, the last two being the ends of the line.
  XYNCAS(id, reference ? k + 2 : k, W);
  XYNSER(id, reference ? 2 : 1, W);
  XYSRTY(id, 1, 0, 0, 0);
  if (reference) {
    XYSRTY(id, 2, 3, 6, 1);
    fetch(61411, 6, false);
    XYLGND(id, 1, line(6), length(6));
    fetch(61439, 6, false);
    XYLGND(id, 2, line(6), length(6));
  }
  XYCONS(id, 0, -3, 6, ylow, 240);
  XYCONS(id, 0, -4, 7, yhigh, 240);
  XYCONS(id, 0, -5, 6, xlow, 230);
  XYCONS(id, 0, -6, 7, xhigh, 230);
  length(5) = 0;
  xywopt() = 1;
  blank(5);
  XYWGTV(W, 255, line(5), xywopt(), length(5), flag9);
  if (length(5) >= 1) XYTITL(id, line(5), length(5), 350);
  if (kind != 9) {
    if (CMNGLB.WGTVAR >= 1) {
      XYVTTL(CMNGLB.WGTVAR, CMNXY.XYTLIM, line(1), length(1), W);
      XY2STR(id, 2, line(1), length(1), 581);
    } else {
      XY2STR(id, 3, line(1), 0, 581);
    }
  } else if (CMNGLB.WGTVAR >= 1) {
    XYVTTL(CMNGLB.WGTVAR, CMNXY.XYTLIM, line(5), length(5), W);
    XY2STR(id, 1, line(5), length(5), 581);
  }
  for (int32 i = 1; i <= k; ++i) {
    const real64 point[2] = {x[i - 1], y[i - 1]};
    XYVECT(id, i, 1, 2, point, 570);
    if (weighted) XY28(id, i, static_cast<real64>(w[i - 1]), 580);
  }
  XYSCIB(id, 20, k, W);
}

// Sorts the values, merges ties, turns weighted ranks into normal scores and draws the result
// twice: into the character grid buf and as a host chart. Kind 1 plots the scores, any other kind
// the deviations from them. values and weights are reordered in place. charplot is set only once a
// chart has been tried, so an early return leaves it as the caller had it.
void NPPLOT(real32* values, const int32& n, const real32& vmin, const real32& vmax,
            const real32& /*mean*/, const real32& /*sd*/, real32* /*scratch*/, int32* buf,
            const int32& size, const int32& kind, const flag& /*plain*/, const char* xtitle,
            const int32& nxt, const int32& nx, const int32& ny, void* W, const char* name,
            flag& charplot, real32* weights, const int32& chart, void* Wr, const int32& varix,
            void* Wf) {
  real64* R = static_cast<real64*>(Wr);
  int32* F = static_cast<int32*>(Wf);
  struct Named {
    const char* name;
    int32 loc;
  };
  Named aggx{"AGGX  ", 0}, freq{"FREQ  ", 0}, xrank{"XRANK ", 0}, nscore{"NSCORE", 0},
      ndevtn{"NDEVTN", 0}, raggx{"RAGGX ", 0}, rfreq{"RFREQ ", 0}, rscore{"RSCORE", 0};
  // Frees just the arrays whose loc is set and clears each loc, so every exit can call it whatever
  // has been allocated so far.
  auto release = [&] {
    for (Named* a : {&aggx, &freq, &nscore, &ndevtn, &raggx, &rfreq, &rscore, &xrank})
      if (a->loc) WKFREE(CText(a->name, 6), W), a->loc = 0;
  };
  auto shortage = [&] {
    ERROR(chart == 10 || chart == 11 ? 12262 : 12261, 1, 2);
    release();
  };
  const int32 count = std::max(n, 1);
  // These arrays are sized for n because the number of distinct values is known only after the
  // sort.
  for (Named* a : {&aggx, &freq, &xrank, &nscore, &ndevtn}) {
    if (WKALOC(CText(a->name, 6), a->loc, count, 8, Wr)) {
      a->loc = 0;
      return shortage();
    }
  }
  real64* AGGX = R + aggx.loc - 1;
  real64* FREQ = R + freq.loc - 1;
  real64* XRANK = R + xrank.loc - 1;
  real64* NSCORE = R + nscore.loc - 1;
  real64* NDEVTN = R + ndevtn.loc - 1;
  for (real64* a : {AGGX, FREQ, XRANK, NSCORE, NDEVTN}) LRZERO(count, a);
  if (n < 1) {
    ERROR(12263, 1, 2);
    return release();
  }

  SRTR1(n, values, weights);
  int32 K = 1;
  real64 total = 0.0;
  real32 previous = values[0];
  for (int32 i = 0; i < n; ++i) {
    // Sorting has put ties side by side. Values 2, 2, 5 with weights 1, 1, 3 give K = 2, AGGX = 2,
    // 5, FREQ = 2, 3 and total = 5.
    if (values[i] != previous) ++K;
    AGGX[K - 1] = values[i];
    FREQ[K - 1] += weights[i];
    total += weights[i];
    previous = values[i];
  }
  int32 status = 0;
  ORDRNK(K, FREQ, 3, XRANK, status);
  real64 mean = 0.0, var = 0.0;
  if (status == 0) {
    mean = WVMEAN(K, AGGX, FREQ, total);
    var = WVVAR(K, n, AGGX, FREQ, total, mean, status);
  }
  // The detrended values divide by the standard deviation: no spread, no plot.
  if (status != 0 || !(var > 0.0)) {
    ERROR(12263, 1, 2);
    return release();
  }
  const real64 sd = std::sqrt(var);
  real64 ylo = 0.0, yhi = 0.0;
  for (int32 k = 0; k < K; ++k) {
    // The added 1 keeps p below 1, where a normal score would be infinite: rank 5 of total 5 gives
    // 5/6.
    const real64 p = XRANK[k] / (total + 1.0);
    NSCORE[k] = CNPER(p);
    // With mean 10, sd 2 and a score of 1.2, the value 13 deviates by 1.5 - 1.2 = 0.3.
    NDEVTN[k] = (AGGX[k] - mean) / sd - NSCORE[k];
    const real64 y = kind == 1 ? NSCORE[k] : NDEVTN[k];
    ylo = k == 0 ? y : std::min(ylo, y);
    yhi = k == 0 ? y : std::max(yhi, y);
  }
  WKFREE("XRANK ", W);
  // Clearing loc stops release from freeing XRANK a second time.
  xrank.loc = 0;

  for (Named* a : {&raggx, &rfreq, &rscore}) {
    if (WKALOC(CText(a->name, 6), a->loc, K, 4, Wf)) {
      a->loc = 0;
      return shortage();
    }
  }
  real32* RAGGX = reinterpret_cast<real32*>(F + raggx.loc - 1);
  real32* RFREQ = reinterpret_cast<real32*>(F + rfreq.loc - 1);
  real32* RSCORE = reinterpret_cast<real32*>(F + rscore.loc - 1);
  for (int32 k = 0; k < K; ++k) {
    RAGGX[k] = static_cast<real32>(AGGX[k]);
    RFREQ[k] = static_cast<real32>(FREQ[k]);
    RSCORE[k] = static_cast<real32>(kind == 1 ? NSCORE[k] : NDEVTN[k]);
  }

  const bool plain_plot = kind == 1;
  const char* title = plain_plot ? "Normal Q-Q Plot" : "Detrended Normal Q-Q Plot";
  const int32 ntitle = plain_plot ? 15 : 25;
  const char* yaxis = plain_plot ? "Expected Normal Value" : "Deviation from Normal";
  const real32 ylo32 = static_cast<real32>(ylo), yhi32 = static_cast<real32>(yhi);
  CHPLOT(buf, size, vmin, vmax, ylo32, yhi32, 0, 0, nx, ny, xtitle, nxt, yaxis, 21, title,
         ntitle, " --::+    ", status);
  // A negative status means that no grid was set up; on success CHPLOT returns the spare words,
  // zero or more.
  if (status < 0) return release();

  HRCHRT(W, chart, vmin, vmax, ylo32, yhi32, K, name, varix, RAGGX, RSCORE, RFREQ);
  const int32 id = CMNXY.CHRTID;
  if (chart == 3 || chart == 10) {
    int32 points = 0, second = 0;
    XYQCIB(id, 20, points, second, W);
    // The line x = mean + sd * y needs two ends only: mean 10, sd 2 and y from -1.5 to 1.5 give x
    // = 7 and 13. These are the two cases HRCHRT reserved.
    for (real64 y : {static_cast<real64>(ylo32), static_cast<real64>(yhi32)}) {
      ++points;
      const real64 point[2] = {mean + sd * y, y};
      XYVECT(id, points, 2, 2, point, 570);
      XY28(id, points, 0.0, 580);
    }
    XYSCIB(id, 20, points, W);
  } else {
    // Deviations are judged against y = 0, where a value equal to its normal expectation falls.
    XYCONS(id, 0, -7, 3, 0.0, 240);
  }
  CHPLAX(buf, RAGGX, 1, RSCORE, 1, 0, 0, K, "*", 1);
  // The character plot is requested first and withdrawn only when the host accepts the chart.
  charplot = 1;
  XYENDC(id, W);
  if (XYOKHI(id, W) >= 0) {
    XYPROM(id, 1, 0, W);
    charplot = 0;
  }
  release();
}
