// One subfile of PROBIT: its cases screened into the case arrays level by level, the gaps
// left by rejected cases closed, the level indicator columns built, and the data, group and
// model information printed.
#include <cmath>
#include <cstring>
#include "probit/probit.h"

namespace {

struct Screen {
  int32 bad = 0;      // cases with more responses than subjects
  bool constant = false;
};

// PBCASS: the cases of one subfile into the case arrays.
void PBCASS(void* W, Screen& s) {
  PbtBlk& b = PBTBLK;
  const int32 L = b.PBNLEV, C = b.PBNCOV, N = b.PBNMAX;
  int32* counts = pbint(W, b.PBLCNT);
  int32* maxima = pbint(W, b.PBLMAX);
  int32* rows = pbint(W, b.PBLROW);
  const int32* covix = pbint(W, b.PBLCVX);
  real64* rsp = pbreal(W, b.PBLRSP);
  real64* sub = pbreal(W, b.PBLSUB);
  real64* cov = pbreal(W, b.PBLDCV);
  b.PBERR = 0;
  b.PBNACC = 0;
  const real64 scale = b.PBLNAT ? 1.0 : 1.0 / std::log(b.PBLBAS);
  for (int32 j = 0; j < L; ++j) {
    counts[j] = 0;
    rows[j] = j == 0 ? 1 : rows[j - 1] + maxima[j - 1];
  }
  LRZERO(rsp, N);
  LRZERO(sub, N);
  LRZERO(cov, N * C);
  b.PBMINP = 1.0;
  for (;;) {
    OBSERV(W);
    if (CMNGLB.ERRFLG || CMNGLB.EODATA) return;
    if (CMNGLB.EOGRP) break;
    ATNJMP(W);
    if (CMNGLB.ERRFLG) return;
    const real64* cas = pbreal(W, CMNGLB.CASEIX);
    auto value = [&](int32 index) { return cas[index - 1]; };
    auto missing = [&](int32 index) { return QAMISS(value(index), index, b.PBINCL, W); };
    bool reject = false;
    for (int32 k = 0; k < C && !reject; ++k) reject = missing(covix[k]);
    const real64 n = value(b.PBVTOT), r = value(b.PBVRSP);
    if (!reject) reject = missing(b.PBVTOT) || !(n > 0);
    if (!reject) reject = missing(b.PBVRSP) || !(r >= 0);
    if (!reject && n < r) {
      ++s.bad;
      continue;
    }
    int32 j = 1;
    if (!reject && b.PBVFAC != 0) {
      const real64 x = value(b.PBVFAC);
      if (missing(b.PBVFAC)) {
        reject = true;
      } else {
        const real64 level = std::trunc(x) - b.PBFMIN + 1;
        if (!(level >= 1 && level <= L)) {
          ++b.PBNRNG;
          continue;
        }
        j = static_cast<int32>(level);
      }
    }
    if (reject) {
      ++b.PBNMIS;
      continue;
    }
    if (!(CMNGLB.CASWGT > 0)) continue;
    // The counting pass gave the level its rows; a level that meets more cases now (the
    // data changed between the passes) must not write into the next level's rows.
    if (counts[j - 1] >= maxima[j - 1]) continue;
    b.PBMINP = std::min(b.PBMINP, r / n);
    const int32 row = rows[j - 1];
    bool addedControl = false, dropped = false;
    for (int32 k = 0; k < C && !dropped; ++k) {
      real64 x = value(covix[k]);
      if (b.PBNRES && x == 0 && !addedControl) {
        b.PBCRSP += r;
        b.PBCSUB += n;
        addedControl = true;
      }
      if (x == 0) {
        ++b.PBNCTL;
        if (!b.PBNOLG) dropped = true;   // a control case does not enter a fit on log doses
      } else if (!b.PBNOLG) {
        if (x < 0) {
          ++b.PBNLOG;
          dropped = true;
        } else {
          x = std::log(x) * scale;
        }
      }
      if (!dropped) cov[static_cast<int64_t>(k) * N + row - 1] = x;
    }
    if (dropped) {
      for (int32 k = 0; k < C; ++k) cov[static_cast<int64_t>(k) * N + row - 1] = 0;
      continue;
    }
    rsp[row - 1] = r;
    sub[row - 1] = n;
    counts[j - 1] += 1;
    rows[j - 1] += 1;
  }
  for (int32 j = 0; j < L; ++j) b.PBNACC += counts[j];
  if (b.PBNACC == 0) {
    b.PBERR = 1;
    return;
  }
  // A covariate that takes one value within every level cannot be told from the intercepts.
  for (int32 k = 0; k < C; ++k) {
    bool differs = false;
    int32 start = 1;
    for (int32 j = 0; j < L && !differs; ++j) {
      const real64* col = cov + static_cast<int64_t>(k) * N;
      for (int32 i = 1; i < counts[j] && !differs; ++i)
        differs = !QZRDIF(col[start - 1], col[start - 1 + i], 2.0);
      start += maxima[j];
    }
    if (!differs) {
      s.constant = true;
      break;
    }
  }
}

// PBDSGN: closes the gaps and builds the indicator columns.
void PBDSGN(void* W) {
  PbtBlk& b = PBTBLK;
  const int32 L = b.PBNLEV, C = b.PBNCOV, N = b.PBNMAX;
  const int32* counts = pbint(W, b.PBLCNT);
  const int32* maxima = pbint(W, b.PBLMAX);
  real64* rsp = pbreal(W, b.PBLRSP);
  real64* sub = pbreal(W, b.PBLSUB);
  real64* cov = pbreal(W, b.PBLDCV);
  real64* des = pbreal(W, b.PBLDES);
  if (b.PBNACC < N) {
    // Level j's cases move from its own start to just behind the previous level's cases.
    int32 from = 1, to = 1;
    for (int32 j = 0; j < L; ++j) {
      for (int32 i = 0; i < counts[j]; ++i) {
        const int32 src = from + i - 1, dst = to + i - 1;
        if (src == dst) continue;
        rsp[dst] = rsp[src];
        sub[dst] = sub[src];
        for (int32 k = 0; k < C; ++k)
          cov[static_cast<int64_t>(k) * N + dst] = cov[static_cast<int64_t>(k) * N + src];
      }
      from += maxima[j];
      to += counts[j];
    }
  }
  b.PBNNEL = 0;
  for (int32 j = 0; j < L; ++j)
    if (counts[j] > 0) ++b.PBNNEL;
  int32 column = L - b.PBNNEL, first = 1;
  for (int32 j = 0; j < L; ++j) {
    if (counts[j] == 0) continue;
    ++column;
    real64* col = des + static_cast<int64_t>(column - 1) * N;
    LRZERO(col, N);
    LRINIV(col + first - 1, counts[j], 1.0);
    first += counts[j];
  }
}

void countLine(int32 count, const char* text) {
  PRTBLK(1);
  pbstart();
  pbputi(count, 10);
  pbtext(text);
  pbprint();
}

}  // namespace

void PBREAD(void* W, flag& skip) {
  PbtBlk& b = PBTBLK;
  skip = 0;
  b.PBNRNG = b.PBNCTL = b.PBNMIS = b.PBNLOG = 0;
  b.PBCRSP = b.PBCSUB = 0;
  Screen s;
  PBCASS(W, s);
  if (CMNGLB.ERRFLG) return;
  const bool controlKnown = b.PBNRES && b.PBCSUB > 0 && b.PBCRSP < b.PBCSUB;
  if (CMNGLB.EODATA) return;
  DPHEAD();
  // The host names the split groups while the counting pass runs, all before any report:
  // name this subfile again where its report begins.
  OBSPHD(W, CMNGLB.PAGWID, 0);
  PRTBLK(1);
  PBPAGE(1);
  PBBANR();
  // The fit has one intercept per level that holds cases; empty levels cost nothing.
  int32 nnel = 0;
  for (int32 j = 0; j < b.PBNLEV; ++j)
    if (pbint(W, b.PBLCNT)[j] > 0) ++nnel;
  const int32 df = b.PBNACC - nnel - b.PBNXTR;
  if (df > 0) PBDSGN(W);
  PRTBLK(1);
  pbstart();
  pbtext("DATA  Information");
  pbprint();
  countLine(b.PBNACC, " unweighted cases accepted.");
  if (b.PBNLEV > 1) countLine(b.PBNRNG, " cases rejected because of out-of-range group values.");
  countLine(b.PBNMIS, " cases rejected because of missing data.");
  countLine(b.PBNCTL, b.PBNCTL == 1 ? " case is in the control group."
                                    : " cases are in the control group.");
  if (s.bad > 0)
    countLine(s.bad, " cases rejected because no. responses is greater than no. subjects.");
  if (!b.PBNOLG) {
    countLine(b.PBNLOG, " cases rejected because LOG-transform can't be done.");
    PBPAGE(7);
  }
  PBPAGE(2);
  if (CMNGLB.WGTVAR != 0) ERROR(13525, 1, 2);
  if (df <= 0 || b.PBERR) {
    PRTBLK(1);
    pbstart();
    pbtext("*** Not enough cases accepted in this subfile. Processing skipped.");
    pbprint();
    PBPAGE(2);
    skip = 1;
    return;
  }
  if (s.constant) {
    ERROR(13528, 1, 2);
    skip = 1;
    return;
  }
  if (b.PBNLEV > 1) {
    PRTBLK(1);
    pbstart();
    pbtext("Group Information");
    pbprint();
    PRTBLK(1);
    pbstart();
    pbblank(4);
    pbtext(b.PBFNAM, 8);
    pbtext("  Level  N of Cases    Label");
    pbprint();
    PBPAGE(3);
    const char* labels = reinterpret_cast<const char*>(pbreal(W, b.PBLLAB));
    for (int32 j = 0; j < b.PBNLEV; ++j) {
      pbstart();
      pbblank(14);
      pbputi(b.PBFMIN + j, 5);
      pbblank(7);
      pbputi(pbint(W, b.PBLCNT)[j], 5);
      pbblank(1);
      pbtext(labels + 16 * j, 16);
      pbprint();
      PBPAGE(1);
    }
    PRTBLK(2);
    PBPAGE(2);
  }
  PRTBLK(1);
  pbstart();
  pbtext("MODEL Information");
  pbprint();
  PRTBLK(1);
  pbstart();
  pbblank(6);
  pbtext(b.PBPROB && b.PBLOGI ? "BOTH Probit and Logit models are"
                              : (b.PBPROB ? "ONLY Normal Sigmoid is" : "ONLY Logistic Model is"));
  pbtext(" requested.");
  pbprint();
  PBPAGE(3);
  if (b.PBNRES) {
    PRTBLK(2);
    pbstart();
    pbtext("Natural Response rate to be estimated");
    pbprint();
    PRTBLK(1);
    if (controlKnown) {
      pbstart();
      pbblank(4);
      pbtext("The number of  subjects in the CONTROL group ");
      pbputr(b.PBCSUB, 7, 1);
      pbprint();
      pbstart();
      pbblank(4);
      pbtext("The number of responses in the CONTROL group ");
      pbputr(b.PBCRSP, 7, 1);
      pbprint();
      // What the counts are used for differs with the transform: the reader must see it.
      pbstart();
      pbblank(4);
      if (b.PBNOLG) {
        pbtext("With LOG NONE the control cases enter the fit like the other cases.");
        pbprint();
        PBPAGE(7);
      } else if (b.PBCRSP < b.PBCSUB) {
        pbtext("They give the starting value of the rate,");
        pbputr(b.PBCRSP / b.PBCSUB, 7, 4);
        pbtext(", and do not enter the fit:");
        pbprint();
        pbstart();
        pbblank(4);
        pbtext("a dose of 0 has no logarithm.");
        pbprint();
        PBPAGE(8);
      } else {
        pbtext("They do not enter the fit (a dose of 0 has no logarithm), and as every");
        pbprint();
        pbstart();
        pbblank(4);
        pbtext("control subject responded, the rate starts from the smallest observed rate.");
        pbprint();
        PBPAGE(8);
      }
    } else {
      pbstart();
      pbblank(4);
      pbtext("CONTROL group is not provided.");
      pbprint();
      PBPAGE(5);
    }
  } else if (b.PBNRAT > 0.0) {
    // A rate given with NATRESP is held fixed in the fit: the reader must see which one.
    PRTBLK(2);
    pbstart();
    pbtext("Natural Response rate held at");
    pbputr(b.PBNRAT, 10, 6);
    pbprint();
    PBPAGE(2);
  }
  const real64* r = pbreal(W, b.PBLRSP);
  const real64* n = pbreal(W, b.PBLSUB);
  bool same = true;
  // Extended products: counts near the top of the real range must not overflow to equality.
  for (int32 i = 1; i < b.PBNACC && same; ++i)
    same = static_cast<long double>(r[i]) * n[0] == static_cast<long double>(r[0]) * n[i];
  if (same) {
    skip = 1;
    ERROR(13529, 1, 2);
  }
  PBSECT();
}
