// The SURVIVAL data pass of one subfile: weighted events and withdrawals per interval of every
// life-table cell, the observation rows of the exact comparisons, the largest times and counts.
// Coded times and value numbers are kept in local copies: the host's case values stay as read.
#include <algorithm>
#include <cmath>
#include <cstring>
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

int32 SRBINT(real64 t) {
  const SrvCtl& c = SRVCTL;
  const SrvTxt& x = SRVTXT;
  const real64 a = std::fabs(t);
  for (int32 p = 1; p <= x.INTNPR; ++p) {
    if (c.INTUPL[p] > a) {
      const real64 d = p == 1 ? a : a - c.INTUPL[p - 1];
      // Rounding at the top of a pair must not reach into the next pair's rows.
      const real64 within = std::min(std::floor(d / c.INTWID[p]) + 1, c.INTNUM[p]);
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
