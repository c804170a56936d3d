// The SURVIVAL data pass of one subfile: weighted events and withdrawals per interval of every
// life-table cell, the observation rows of the exact comparisons, the largest times and counts.
// Coded times and value numbers are kept in local copies: the host's case values stay as read.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include "survival/blocks.h"

namespace {

// Counts per survival variable of the subfile.
int32 MISSNG[MAXSV + 1];
// Observations of the subfile that entered no table and no comparison.
int32 LEFTOUT = 0;

// The approximate arrays, obtained when the observations no longer fit (CALCULATE CONDITIONAL).
bool turn_approximate(void* W, int32 nrow) {
  SrvWka& k = SRVWKA;
  ERROR(13167, 4, 1);
  release(k.OBSMAT, W);
  for (WorkArray* a : {&k.AWORK, &k.PSEUDO}) {
    const int64_t n = a == &k.AWORK ? 5LL * k.MXLEVS : 6LL * k.MXLEVS * nrow;
    a->count = static_cast<int32>(std::clamp<int64_t>(n, 1, INT32_MAX));
    if (n > INT32_MAX || QNOMEM(a->loc, 8, a->count, 8, W)) {
      a->loc = a->count = 0;
      ERROR(13184, 1, 3);
      SRVCTL.SRABRT = 1;
      return false;   // what was obtained is given back once, by the entry's release
    }
    k.WKSTOT += a->count;
  }
  SRVCTL.EXACTF = 0;
  SRVCTL.APPROX = 1;
  return true;
}

}  // namespace

namespace {

// The decimals a value needs when written in its shortest exact form: 0.1 needs 1, 2.5e-3 4.
int32 decimals_of(real64 x) {
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  if (ec != std::errc()) return 99;
  const std::string text(buf, end);
  const size_t e = text.find('e');
  const std::string mantissa = text.substr(0, e);
  const size_t point = mantissa.find('.');
  int32 d = point == std::string::npos ? 0 : static_cast<int32>(mantissa.size() - point - 1);
  if (e != std::string::npos) d -= std::atoi(text.c_str() + e + 1);
  return std::max(d, 0);
}

// The limits of one pair of intervals as the decimals the user wrote: limit k is
// (lower + k * width) / scale, each a whole number of steps, so a time equal to a limit as
// written (0.3 with THRU 1 BY 0.1) is never below it by a rounding of the width.
struct Grid {
  real64 from = -1, width = -1, count = -1;   // the pair this grid was made for
  bool exact = false;
  real64 lower = 0, step = 0, scale = 1;
  real64 limit(real64 k) const { return (lower + k * step) / scale; }
};

}  // namespace

real64 SRDLIM(real64 from, real64 width, real64 steps) {
  const int32 d = std::max(decimals_of(from), decimals_of(width));
  const real64 scale = std::pow(10.0, std::min(d, 22));
  const real64 lower = std::round(from * scale), step = std::round(width * scale);
  if (d > 15 || step < 1 || lower + steps * step >= 9.0e15) return from + steps * width;
  return (lower + steps * step) / scale;
}

int32 SRBINT(real64 t) {
  const SrvCtl& c = SRVCTL;
  const SrvTxt& x = SRVTXT;
  static Grid grid[MAXPR + 1];
  const real64 a = std::fabs(t);
  for (int32 p = 1; p <= x.INTNPR; ++p) {
    if (c.INTUPL[p] > a) {
      const real64 from = p == 1 ? 0.0 : c.INTUPL[p - 1], w = c.INTWID[p];
      Grid& g = grid[p];
      if (g.from != from || g.width != w || g.count != c.INTNUM[p]) {
        g.from = from;
        g.width = w;
        g.count = c.INTNUM[p];
        const int32 d = std::max(decimals_of(from), decimals_of(w));
        g.scale = std::pow(10.0, std::min(d, 22));
        g.lower = std::round(from * g.scale);
        g.step = std::round(w * g.scale);
        // Whole numbers of steps up to the pair's top must stay exact in a real.
        g.exact = d <= 15 && g.step >= 1 && g.lower + (c.INTNUM[p] + 1) * g.step < 9.0e15;
      }
      real64 k = std::floor((a - from) / w);
      if (g.exact) {
        // The quotient is off by one at most; the limits as written settle it.
        while (k > 0 && a < g.limit(k)) --k;
        while (k + 1 < c.INTNUM[p] && a >= g.limit(k + 1)) ++k;
      }
      // Rounding at the top of a pair must not reach into the next pair's rows.
      const real64 within = std::min(k + 1, c.INTNUM[p]);
      return static_cast<int32>(x.INTOFF[p] + std::max(within, 1.0));
    }
  }
  return c.INTTOT + 1;
}

void SRDATA(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel, int32& ncases,
            int32* valid) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  SrvTxt& t = SRVTXT;
  c.SRABRT = 0;
  ncases = 0;
  t.SUBNCS = 0;
  LEFTOUT = 0;
  c.NOBS = 0;
  real64* cntarr = warea(W, k.CNTARR.loc);
  if (c.TABREQ && k.CNTARR.loc > 0) std::fill(cntarr, cntarr + 2LL * ncel * nrow, 0.0);
  for (int32 s = 0; s <= MAXSV; ++s) c.SVMAXT[s] = 0, MISSNG[s] = 0, valid[s] = 0;
  const bool include = kwflag(1), listwise = kwflag(2);
  bool fraction_warned = false, sign_warned = false;
  real64 time[MAXSV + 1];
  real64 level[MAXCT + 1];
  bool timed[MAXSV + 1] = {}, event[MAXSV + 1] = {};   // a valid time, one with the event code
  const int32 nsv = t.TABNSV;
  for (;;) {
    OBSERV(W);
    if (CMNGLB.EOGRP || CMNGLB.EODATA) break;
    const real64 weight = CMNGLB.CASWGT;
    if (!QDINT(weight)) {
      if (!fraction_warned) ERROR(13165, 2, 2);
      fraction_warned = true;
      continue;
    }
    // A weight of zero or less would add negative counts to the tables.
    if (!(weight > 0)) {
      if (!sign_warned) ERROR(13170, 2, 2);
      sign_warned = true;
      continue;
    }
    ++t.SUBNCS;
    const real64* values = warea(W, CMNGLB.CASEIX);
    if (listwise && QLMISS(values, nsv, &c.SVDICX[1], include, W)) {
      ++LEFTOUT;
      continue;
    }
    ++ncases;
    bool any = false;
    for (int32 s = 1; s <= nsv; ++s) {
      const real64 v = values[c.SVDICX[s] - 1];
      const bool missing = QAMISS(v, c.SVDICX[s], include, W);
      if (missing) ++MISSNG[s];
      const int32 sx = c.STDICX[s];
      const real64 code = sx > 0 ? values[sx - 1] : CMNGLB.SYSMVL;
      const bool status_missing = sx <= 0 || QAMISS(code, sx, include, W);
      if (missing || v < 0 || status_missing) {
        if (!missing && v < 0 && !QAMISS(v, c.SVDICX[s], 0, W) && !c.NEGWRN) {
          c.NEGWRN = 1;
          ERROR(13166, 4, 1);
        }
        time[s] = SRMISS;
        continue;
      }
      const real64 tv = v == 0.0 ? SRZERO : v;
      time[s] = (code < c.STCDLO[s] || code > c.STCDHI[s]) ? -tv : tv;
      timed[s] = true;
      event[s] = event[s] || time[s] > 0;
      any = true;
    }
    if (!any) {
      ++LEFTOUT;
      continue;
    }
    bool control_missing = false;
    for (int32 v = 1; v <= c.TABNCT; ++v) {
      const real64 x = values[c.CTDICX[v] - 1];
      if (QAMISS(x, c.CTDICX[v], include, W)) {
        level[v] = 0;
        control_missing = true;
        continue;
      }
      const real64 n = std::trunc(x) - std::trunc(c.CTLMIN[v]) + 1;
      level[v] = (n >= 1 && n <= std::trunc(c.CTLNLV[v])) ? n : 0.0;
    }
    if (listwise) {
      bool invalid = control_missing;
      for (int32 s = 1; s <= nsv && !invalid; ++s) invalid = time[s] == SRMISS;
      if (invalid) {
        ++LEFTOUT;
        continue;
      }
    }
    auto all_zero = [&](int32 from, int32 to) {
      if (from > to) return false;
      for (int32 v = from; v <= to; ++v)
        if (level[v] != 0) return false;
      return true;
    };
    if (all_zero(1, c.TABNC1) || all_zero(c.TABNC1 + 1, c.TABNCT)) {
      ++LEFTOUT;
      continue;
    }

    if (c.TABREQ && k.CNTARR.loc > 0) {
      for (int32 s = 1; s <= nsv; ++s) {
        const real64 tm = time[s];
        if (tm == SRMISS) continue;
        c.SVMAXT[s] = std::max(c.SVMAXT[s], std::fabs(tm));
        const int32 row = SRBINT(tm);
        const int32 kind = tm >= 0 ? 0 : 1;
        auto add = [&](int32 cell) {
          cntarr[2LL * ((cell - 1) * static_cast<int64_t>(nrow) + row - 1) + kind] += weight;
        };
        if (c.TABNC2 > 0) {
          for (int32 j = 1; j <= c.TABNC2; ++j) {
            const int32 y = static_cast<int32>(level[c.TABNC1 + j]);
            if (y == 0) continue;
            for (int32 m = 1; m <= c.TABNC1; ++m) {
              const int32 x = static_cast<int32>(level[m]);
              if (x != 0) add(srcell(s, m, x, c.TABNC1 + j, y));
            }
          }
        } else if (c.TABNC1 > 0) {
          for (int32 m = 1; m <= c.TABNC1; ++m) {
            const int32 x = static_cast<int32>(level[m]);
            if (x != 0) add(srcell(s, m, x, 0, 0));
          }
        } else {
          add(s);
        }
      }
    }

    if (c.EXACTF && c.CMPREQ) {
      if (c.NOBS >= nobx) {
        if (kwflag(5)) {
          if (!turn_approximate(W, nrow)) break;
          continue;
        }
        ERROR(13184, 3, 3);
        c.SRABRT = 1;
        break;
      }
      c.PSPOS = c.NOBS + 1;
      real64* row = warea(W, k.OBSMAT.loc) + static_cast<int64_t>(c.NOBS) * ncol;
      row[0] = weight;
      bool timed = false, grouped = false;
      for (int32 i = 1; i <= c.CMPNSV; ++i) {
        row[i] = time[c.CMPSVL[i]];
        timed = timed || row[i] != SRMISS;
      }
      for (int32 m = 1; m <= c.CMPNC1 + c.CMPNC2; ++m) {
        row[c.CMPNSV + m] = level[c.CMPCTL[m]];
        grouped = grouped || row[c.CMPNSV + m] != 0;
      }
      if (timed && grouped) c.NOBS = c.PSPOS;
    }
  }
  if (c.SRABRT || CMNGLB.EODATA) return;
  for (int32 s = 1; s <= nsv; ++s) {
    if (!timed[s] || event[s]) continue;
    ERROR(13172, 2, 2);   // a code no case has: a table of withdrawals only
    break;
  }
  t.SUBHDR = 1;
  if (listwise) {
    for (int32 s = 1; s <= nsv; ++s) valid[s] = ncases;
  } else {
    int32 most = 0;
    for (int32 s = 1; s <= nsv; ++s) most = std::max(most, valid[s] = ncases - MISSNG[s]);
    ncases = most;
  }
  if (ncases <= 0) {
    ERROR(13169, 4, 1);
    return;
  }
  for (int32 s = 1; s <= nsv; ++s) {
    if (valid[s] >= 1) continue;
    DICGET(c.SVDICX[s], W);
    ERROR(13168, 4, 1);
    char line[18];
    std::memcpy(line, "Variable: ", 10);
    std::memcpy(line + 10, CMADIC.VARNAM, 8);
    DSPLCK(1, 1);
    DSPLST(1, 1, line, 18);
  }
}

int32 srleft() { return LEFTOUT; }
