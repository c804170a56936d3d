// PROBIT plots: each case's observed response, as a probit or logit, against the covariate
// as the model uses it; a character plot built in a frame of the work area, and a chart the
// host draws. Characters of the frame count from 1; line L, column k is character
// (L - 1) CPL + k of the lines that follow the header.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "probit/probit.h"
#include "support/hold.h"

namespace {

constexpr char SYMBOLS[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0";
constexpr int32 HEADER = 40;   // header words before the lines

// The frame's header, kept beside the block: ranges, size and scales.
struct Frame {
  char* text = nullptr;   // the lines, CPL characters each
  real32 xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32 ncols = 0, nrows = 0;
  real32 xstep = 0, xlow = 0, ystep = 0, ylow = 0;
  real64 xunit = 0, yunit = 0;   // the steps as chosen, before rounding to real32
  int32 nlines = 0, wpl = 0, cpl = 0;
  char& at(int32 line, int32 col) { return text[static_cast<int64_t>(line - 1) * cpl + col - 1]; }
  bool inside(int32 line, int32 col) const {
    return line >= 1 && line <= nlines && col >= 1 && col <= cpl;
  }
  void put(int32 line, int32 col, char c) {
    if (inside(line, col)) at(line, col) = c;
  }
};

// The scale of an axis: a step of 1, 2, 2.5 or 5 times a power of ten and a lower end that
// is a whole number of steps, so that `intervals` steps from it cover low to high.
int32 scale(real32 low, real32 high, int32 intervals, real32& start, real32& step, real32& end,
            real64& unit) {
  if (!std::isfinite(low) || !std::isfinite(high) || high < low || intervals < 1) return 1;
  real64 lo = low, hi = high;
  if (hi == lo) {
    const real64 pad = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
    lo -= pad;
    hi += pad;
  }
  const real64 raw = (hi - lo) / intervals;
  real64 power = std::pow(10.0, std::floor(std::log10(raw)));
  static const real64 nice[] = {1, 2, 2.5, 5, 10};
  for (int32 tries = 0; tries < 8; ++tries, power *= 10) {
    for (real64 m : nice) {
      const real64 s = m * power;
      if (s < raw) continue;
      const real64 first = std::floor(lo / s) * s;
      if (first + intervals * s >= hi) {
        start = static_cast<real32>(first);
        step = static_cast<real32>(s);
        unit = s;
        end = static_cast<real32>(first + intervals * s);
        return step > 0 && std::isfinite(step) ? 0 : 1;
      }
    }
  }
  return 1;
}

int32 nearest(real32 v) {   // halves away from zero
  return static_cast<int32>(v < 0 ? v - 0.5f : v + 0.5f);
}

// The first 7 characters of the number's text, trailing blanks dropped.
int32 label(real32 v, char* out) {
  char field[16];
  std::memset(field, ' ', sizeof field);
  GCONVR(field, v, 7);
  std::memcpy(out, field, 7);
  int32 n = 7;
  while (n > 0 && out[n - 1] == ' ') --n;
  return n;
}

int32 PBFRAM(Frame& fr, int32 size, real32 xmin, real32 xmax, real32 ymin, real32 ymax,
             int32 ncols, int32 nrows, const char* xlab, int32 xlen, const char* ylab,
             int32 ylen, const char* title, int32 tlen) {
  if (size < HEADER) return -1;
  fr.xmin = xmin; fr.xmax = xmax; fr.ymin = ymin; fr.ymax = ymax;
  fr.ncols = ncols; fr.nrows = nrows;
  fr.nlines = nrows + 9;
  fr.wpl = (ncols + 15) / 4;
  fr.cpl = 4 * fr.wpl;
  real32 end = 0;
  int32 status = scale(xmin, xmax, ncols + 1, fr.xlow, fr.xstep, end, fr.xunit);
  if (status == 0) status = scale(ymin, ymax, nrows + 1, fr.ylow, fr.ystep, end, fr.yunit);
  if (status != 0) return status;
  const int32 slack = size - HEADER - (nrows + 15) * fr.wpl;
  if (slack < 0) return slack;
  std::memset(fr.text, ' ', static_cast<size_t>(fr.nlines) * fr.cpl);
  const char* box = CMNBOX.BOXCHR;
  const int32 t = std::min(tlen, ncols + 3);
  for (int32 i = 0; i < t; ++i) fr.put(1, (ncols - t + 24) / 2 + i, title[i]);
  const int32 j = std::min(xlen, ncols + 3);
  for (int32 i = 0; i < j; ++i) fr.put(nrows + 9, 10 + (ncols - j + 3) / 2 + i, xlab[i]);
  // Horizontal borders, ticks and labels.
  const int32 k0 = nearest(fr.xlow / fr.xstep);
  for (int32 k = k0 - 1; k <= k0 + ncols + 1; ++k) {
    const int32 col = 10 + (k - k0 + 1);
    char top = box[0], bottom = box[0];
    if (k == k0 - 1) { top = box[4]; bottom = box[3]; }
    else if (k == k0 + ncols + 1) { top = box[6]; bottom = box[5]; }
    else if (k % 5 == 0) {
      top = box[0] == ' ' ? ' ' : box[10];
      bottom = box[0] == ' ' ? ' ' : box[9];
      char text[7];
      // The tick's value from the unrounded step, so 5 steps of 0.02 read 0.1.
      const int32 n = label(static_cast<real32>(k * fr.xunit), text);
      const int32 line = nrows + (k % 10 == 0 ? 7 : 6);
      for (int32 i = 0; i < n; ++i) fr.put(line, col - n + 1 + i, text[i]);
    }
    fr.put(3, col, top);
    fr.put(nrows + 5, col, bottom);
  }
  // Vertical borders, ticks and labels.
  const int32 j0 = nearest(fr.ylow / fr.ystep);
  for (int32 r = 0; r <= nrows; ++r) {
    const int32 line = nrows + 4 - r;
    char left = box[1], right = box[1];
    if ((j0 + r) % 5 == 0) {
      left = box[1] == ' ' ? ' ' : box[8];
      right = box[1] == ' ' ? ' ' : box[7];
      char text[7];
      const int32 n = label(static_cast<real32>((j0 + r) * fr.yunit), text);
      for (int32 i = 0; i < n; ++i) fr.put(line, 2 + 7 - n + i, text[i]);
    }
    fr.put(line, 10, left);
    fr.put(line, ncols + 12, right);
  }
  // The vertical axis label reads downwards, its last character on row r0.
  const int32 m = std::min(ylen, nrows + 3);
  const int32 r0 = (nrows - m + 3) / 2;
  for (int32 i = 0; i < m; ++i) fr.put(nrows + 4 - (r0 + i), 1, ylab[m - 1 - i]);
  return 0;
}

void PBPNTS(Frame& fr, bool ready, const real64* X, const real64* Y, const int32* counts,
            int32 nlev) {
  const int32 id = CMNXY.CHRTID;
  int32 series = 0, point = 0, row = 0;
  for (int32 l = 0; l < nlev; ++l) {
    if (counts[l] <= 0) continue;
    ++series;
    const char symbol = SYMBOLS[l % 36];
    for (int32 i = row; i < row + counts[l]; ++i) {
      if (!(Y[i] > -10.0)) continue;
      ++point;
      const real64 pair[2] = {X[i], Y[i]};
      XYVECT(id, point, series, 2, pair, 570);
      if (!ready) continue;
      const real32 x = static_cast<real32>(X[i]), y = static_cast<real32>(Y[i]);
      const real32 cx = (x - fr.xlow) / fr.xstep + 0.5f, cy = (y - fr.ylow) / fr.ystep + 0.5f;
      if (!(cx >= 0 && cx < fr.ncols + 1 && cy >= 0 && cy < fr.nrows + 1)) continue;
      const int32 c = static_cast<int32>(cx), j = static_cast<int32>(cy);
      char& cell = fr.at(fr.nrows + 4 - j, 11 + c);
      cell = (cell == ' ' || cell == symbol) ? symbol : '*';
    }
    row += counts[l];
  }
}

void PBPRPL(void* W, Frame& fr, int32 offset) {
  PbtBlk& b = PBTBLK;
  PBPAG2(fr.nlines + 1);
  DSPLST(1, 1, " ", 1);
  const int32 width = std::min(offset + fr.cpl, 255);
  for (int32 line = 1; line <= fr.nlines; ++line) {
    ATNJMP(W);
    std::memset(b.PBLINE, ' ', sizeof b.PBLINE);
    std::memcpy(b.PBLINE + offset, &fr.at(line, 1), static_cast<size_t>(width - offset));
    b.PBPPOS = width;
    PSBEND(b.PBLINE, b.PBPPOS);
    PRTSTR(b.PBLINE, b.PBPPOS);
  }
  PBPAGE(fr.nlines + 1);
}

void text(int32 number, int32 line) {
  int32 ignored = 0;
  std::memset(CMNPRL.TXTBUF[line - 1], ' ', 255);
  GETTXT(number, CMNPRL.TXTBUF[line - 1], 85, CMNPRC.TXTLEN[line - 1], ignored);
}

void PBCHRT(void* W, real64 xmin, real64 xmax, real64 ymin, real64 ymax, const int32* counts,
            int32 nlev, const char* name, bool logit, real64 natural, const char* off,
            int32 offlen) {
  PbtBlk& b = PBTBLK;
  int32& id = CMNXY.CHRTID;
  id = 0;
  XYICIB(W);
  XYIDN2(id, 24, 1, 4, W);
  XYSPHD(id);
  // The note says that the responses were corrected only when a natural rate was used.
  if (natural != 0) {
    char rate[16];
    std::memset(rate, ' ', sizeof rate);
    ENCDCC(natural, rate, 1, 8, 4, 0.0);
    int32 from = 0;
    while (from < 8 && rate[from] == ' ') ++from;
    std::memset(CMNPRL.TXTBUF[2], ' ', 255);
    GETTXS(logit ? 61910 : 61909, rate + from, 8 - from, 1, CMNPRL.TXTBUF[2], 85,
           CMNPRC.TXTLEN[2]);
  } else {
    text(logit ? 61903 : 61901, 3);
  }
  text(logit ? 61904 : 61902, 2);
  XYTITL(id, CMNPRL.TXTBUF[1], CMNPRC.TXTLEN[1], 110);
  if (offlen > 0) XYTITL(id, off, offlen, 120);
  XYFLOM(id, CMNPRL.TXTBUF[2], CMNPRC.TXTLEN[2], W);
  XYSINS(id, 2, 550);
  int32 total = 0, nser = 0;
  for (int32 l = 0; l < nlev; ++l)
    if (counts[l] > 0) {
      total += counts[l];
      ++nser;
    }
  XYMCAS(id, total, W);
  XYNSER(id, nser, W);
  if (nlev > 1) XYSINS(id, 1, 280);
  // The horizontal axis: the covariate's label, or its name, with the logarithm's base
  // unless LOG NONE. A label of more than 40 characters ends in "..." within them.
  char lab[40];
  int32 len = 0;
  int32 index = 0;
  DICSCH(index, CText(name, 8), W);
  std::memset(lab, ' ', sizeof lab);
  if (index > 0) {
    DICGET(index, W);
    char full[256];
    std::memset(full, ' ', sizeof full);
    VRLABG(255, full, len);
    len = std::clamp(len, 0, 255);
    hold(full, len, 40);
    std::memcpy(lab, full, static_cast<size_t>(len));
  }
  if (len == 0) {
    len = ICHWDC(name, 1, 8, 32);
    std::memcpy(lab, name, static_cast<size_t>(len));
  }
  std::memset(CMNPRL.TXTBUF[0], ' ', 255);
  if (b.PBNOLG) {
    std::memcpy(CMNPRL.TXTBUF[0], lab, static_cast<size_t>(len));
    CMNPRC.TXTLEN[0] = len;
  } else if (b.PBLNAT) {
    GETTXS(61908, lab, len, 1, CMNPRL.TXTBUF[0], 85, CMNPRC.TXTLEN[0]);
  } else {
    // Two inserts of 40 characters: the base, then the label.
    char inserts[80];
    std::memset(inserts, ' ', sizeof inserts);
    char base[32];
    const int n = std::snprintf(base, sizeof base, "%.10g", b.PBLBAS);
    std::memcpy(inserts, base, static_cast<size_t>(std::clamp(n, 0, 31)));
    std::memcpy(inserts + 40, lab, static_cast<size_t>(len));
    GETTXS(61905, inserts, 40, 2, CMNPRL.TXTBUF[0], 85, CMNPRC.TXTLEN[0]);
  }
  XYTITL(id, CMNPRL.TXTBUF[0], CMNPRC.TXTLEN[0], 90);
  XY222S(id, 1, 1, CMNPRL.TXTBUF[0], CMNPRC.TXTLEN[0], 560);
  text(logit ? 61906 : 61907, 1);
  XYTITL(id, CMNPRL.TXTBUF[0], CMNPRC.TXTLEN[0], 100);
  XY222S(id, 1, 2, CMNPRL.TXTBUF[0], CMNPRC.TXTLEN[0], 560);
  const int32 values[3] = {1, 2, 0};
  XYSINA(id, 3, values, 490);
  for (int32 s = 1; s <= nser; ++s) XYSRTY(id, s, 0, 0, 0);
  if (b.PBVFAC != 0) {
    std::memset(CMNPRL.TXTBUF[1], ' ', 255);
    XYVTTL(b.PBVFAC, 255, CMNPRL.TXTBUF[1], CMNPRC.TXTLEN[1], W);
    XYTITL(id, CMNPRL.TXTBUF[1], CMNPRC.TXTLEN[1], 530);
    XYTITL(id, CMNPRL.TXTBUF[1], CMNPRC.TXTLEN[1], 510);
    int32 s = 0;
    for (int32 l = 0; l < nlev; ++l) {
      if (counts[l] <= 0) continue;
      ++s;
      const real64 value = b.PBFMIN + l;
      const uint8_t no = 0;
      std::memset(CMNPRL.TXTBUF[0], ' ', 255);
      // An entry of more than 20 characters ends in "..." within them.
      XYVLLB(b.PBVFAC, value, 255, CMNPRL.TXTBUF[0], CMNPRC.TXTLEN[0], no, W);
      hold(CMNPRL.TXTBUF[0], CMNPRC.TXTLEN[0], 20);
      XYLGND(id, s, CMNPRL.TXTBUF[0], CMNPRC.TXTLEN[0]);
    }
  }
  XYCONS(id, 0, -3, 6, xmin, 230);
  XYCONS(id, 0, -4, 7, xmax, 230);
  XYCONS(id, 0, -5, 6, ymin, 240);
  XYCONS(id, 0, -6, 7, ymax, 240);
}

}  // namespace

void PBPLOT(void* W, const int32& nmax, const int32& nlev, const real64* X, const real64* R,
            const real64* N, const int32* counts, const char* name, const flag& logit,
            real64* Y) {
  PbtBlk& b = PBTBLK;
  // The page's length less 16: PAGLEN is the room below the banner's two lines.
  int32 nrows = CMNGLB.PAGLEN + 2 - 16;
  if (nrows < 10) return;
  if (nrows > 64) nrows = 43;
  int32 ncols = std::max(b.PBPWID - 18, 1);
  auto words = [&]() { return (nrows + 15) * (ncols + 15) / 4 + HEADER; };
  int32 loc = 0, size = words();
  if (QNOMEM(loc, 4, size, 4, W)) {
    ncols = 40;
    size = words();
    if (QNOMEM(loc, 4, size, 4, W)) return;
  }
  const real64 c = (b.PBNRES && b.PBCSUB > 0 && b.PBCRSP < b.PBCSUB) ? b.PBCRSP / b.PBCSUB
                                                                    : b.PBNRAT;
  real64 xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool anyY = false;
  int32 off = 0;   // groups whose response lies at an infinite probit or logit
  for (int32 i = 0; i < b.PBNACC; ++i) {
    const real64 p = (R[i] / N[i] - c) / (1 - c);
    Y[i] = -10.0;
    if (p > 0 && p < 1)
      Y[i] = logit ? std::log(p / (1 - p)) : static_cast<real64>(CNPER(p));
    xmin = i == 0 ? X[i] : std::min(xmin, X[i]);
    xmax = i == 0 ? X[i] : std::max(xmax, X[i]);
    if (Y[i] > -10.0) {
      ymin = anyY ? std::min(ymin, Y[i]) : Y[i];
      ymax = anyY ? std::max(ymax, Y[i]) : Y[i];
      anyY = true;
    } else {
      ++off;
    }
  }
  if (!anyY) {
    ERROR(13520, 1, 2);
    FREMEM(loc, 4, 4, size, W);
    return;
  }
  // The texts: LOG(name) VS. PROBIT, or name VS. LOGIT under LOG NONE.
  char axis[16];
  const int32 width = ICHWDC(name, 1, 8, 32);
  int32 alen = 0;
  if (b.PBNOLG) {
    std::memcpy(axis, name, static_cast<size_t>(width));
    alen = width;
  } else {
    std::memcpy(axis, "LOG(", 4);
    std::memcpy(axis + 4, name, static_cast<size_t>(width));
    axis[4 + width] = ')';
    alen = width + 5;
  }
  const char* model = logit ? "LOGIT " : "PROBIT";
  pbstart();
  pbtext(axis, alen);
  pbtext(" VS. ");
  pbtext(model, 6);
  PSBEND(b.PBLINE, b.PBPPOS);
  char title[256];
  std::memcpy(title, b.PBLINE, sizeof title);
  Frame fr;
  fr.text = reinterpret_cast<char*>(pbint(W, loc) + HEADER);
  // Without a scale or room for its lines there is no character plot; the chart still goes.
  const bool ready =
      PBFRAM(fr, size, static_cast<real32>(xmin), static_cast<real32>(xmax),
             static_cast<real32>(ymin), static_cast<real32>(ymax), ncols, nrows, axis, alen,
             model, 6, title, b.PBPPOS) == 0;
  // How many groups are not drawn, said in the chart and under the plot.
  char note[256];
  int32 notelen = 0;
  if (off > 0) {
    char count[16];
    int32 width = 0;
    ENCODL(off, count, 1, width);
    std::memset(note, ' ', sizeof note);
    GETTXS(c != 0 ? 61912 : 61911, count, width, 1, note, 85, notelen);
    notelen = std::clamp(notelen, 0, 85);
  }
  PBCHRT(W, xmin, xmax, ymin, ymax, counts, nlev, name, logit, c, note, notelen);
  int32 scratch = 0;
  const bool print = QXYLOR(CMNXY.CHRTID, scratch, W) && ready;
  PBPNTS(fr, ready, X, Y, counts, nlev);
  if (print) PBPAGE(0);
  XYENDC(CMNXY.CHRTID, W);
  if (XYOKHI(CMNXY.CHRTID, W) >= 0) XYPROM(CMNXY.CHRTID, 1, 0, W);
  if (print) PBPRPL(W, fr, 1);
  if (notelen > 0) {
    pbstart();
    pbtext(" ");
    pbtext(note, notelen);
    pbprint();
    PBPAGE(1);
  }
  FREMEM(loc, 4, 4, size, W);
}
