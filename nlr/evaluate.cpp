// The case store of a split group and the evaluation passes over it: the model program per
// case, the weighted statistics of the dependent variable, and the derivative rows folded
// into the triangular factor. Derivatives are analytic where the DERIVATIVES program gives
// them and forward differences otherwise.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "nlr/givens.h"
#include "nlr/nlrctl.h"

using nlr::casev;
using nlr::undefined;

namespace {

// The statistics of the dependent variable after each stretch of the store in memory, in a
// pass where every case up to the stretch's end had a prediction: they are then the same in
// every such pass, so they are kept rather than summed again. A new store forgets them.
struct YStats {
  real64 wsum, mean, css;
};
struct YCache {
  std::vector<YStats> after;
  std::vector<char> known;
};
YCache& ycache() {
  static YCache cache;
  return cache;
}

}  // namespace

void NLRSTO(void* W, real64* rec) {
  NlrCtl& c = NLRCTL;
  ycache() = YCache();
  WOPEN2();
  c.NCASST = 0;
  const int32 weight = CMNGLB.WGTVAR;
  CMNGLB.WGTVAR = 0;   // every case comes; the weights are applied here
  rec[0] = 1.0;
  // The host heads each split group's report as its first pass begins: a blank line keeps
  // that heading apart from the lines before it, which belong to the command or the last group.
  if (CMNGLB.NSPLIT > 0) DSPLST(1, 1, " ", 1);
  OBSERV(W);
  if (CMNGLB.EODATA) {
    CMNGLB.WGTVAR = weight;
    return;
  }
  const int32* list = nlr::i4(W, c.CASLOC);
  const int32 reclen = c.NMDVAR + 2;
  const int32 count = c.NMDVAR + 1;
  // The records go to the work file a stretch at a time: one write, not one a case.
  constexpr int32 kStretch = nlr::kBlockCases;
  std::vector<real64> stretch(static_cast<size_t>(kStretch) * reclen);
  int32 held = 0;
  while (!CMNGLB.EOGRP && !CMNGLB.ERRFLG) {
    int32 missing = 0;
    MSCOPY(casev(W), rec + 1, count, list + 1, 0, missing, W);
    if (missing == 0) {
      if (weight != 0) rec[0] = casev(W)[weight - 1];
      ++c.NCASST;
      std::copy_n(rec, reclen, stretch.data() + static_cast<size_t>(held) * reclen);
      if (++held == kStretch) {
        FBWRIT(CMNGLB.WRKUNT, stretch.data(), held * reclen, 8, 1);
        held = 0;
      }
    }
    OBSERV(W);
  }
  if (held > 0) FBWRIT(CMNGLB.WRKUNT, stretch.data(), held * reclen, 8, 1);
  if (c.NCASST == 0 && !CMNGLB.ERRFLG) ERROR(16629, 2, 3);
  CMNGLB.WGTVAR = weight;
}

void CSMEMR(void* W, const int32& ncases, const int32& reclen, int32& casblk, int32& ncasbk) {
  const int64_t want = static_cast<int64_t>(ncases) * reclen;
  const int32 ask = static_cast<int32>(std::min<int64_t>(want, INT32_MAX));
  int32 got = 0;
  casblk = 0;
  GETMEM(casblk, 8, ask, 8, got, W);
  if (got < want) {
    ncasbk = got / reclen;
    if (casblk != 0) KPMEM(casblk, 8, ncasbk * reclen, 8, got, W);
    if (ncasbk == 0 && casblk != 0) {
      FREMEM(casblk, 8, 8, got, W);
      casblk = 0;
    }
  } else {
    flag end = 0;
    FRWIND(CMNGLB.WRKUNT);
    FBREAD(CMNGLB.WRKUNT, nlr::r8(W, casblk), ask, 8, 1, end);
    ncasbk = ncases;
    if (end) ERROR(16692, 2, 3);   // the work file gave back fewer records than it took
  }
  DSPLCK(3, 3);
  std::string text = "There are " + std::to_string(ncases) + " cases.  There is enough memory for ";
  if (ncasbk == ncases) {
    text += "them all.";
    DSPLST(3, 2, text.data(), static_cast<int32>(text.size()));
  } else {
    text += std::to_string(ncasbk) + " of them.";
    nlr::prints(text, 2);
    const std::string more = "To avoid using disk storage, provide " +
                             std::to_string((want - static_cast<int64_t>(ncasbk) * reclen) * 8) +
                             " BYTES more memory next time.";
    DSPLST(3, 1, more.data(), static_cast<int32>(more.size()));
  }
}

void INIVAL(void* W, const int32& n, real64* b) {
  real64* cs = casev(W);
  if (!undefined(b[0])) OBMOVE(b, cs + (CMNMDL.PARFST - 1), n);
  STVRED(W, cs);
  OBEXEC(W, W, W, 9);
  LRMOVE(cs + (CMNMDL.PARFST - 1), b, n);
}

void DERSTP(const int32& n, const real64* b, real64* bh) {
  const real64 eps = std::sqrt(CMNMCH.EPSMCH);
  for (int32 i = 0; i < n; ++i) {
    real64 h = eps * std::fabs(b[i]);
    if (h == 0) h = eps;
    bh[i] = b[i] + h;
  }
}

namespace nlr {

StoreColumns store_columns(void* W) {
  const NlrCtl& c = NLRCTL;
  const int32* list = i4(W, c.CASLOC);
  StoreColumns columns;
  columns.vars.push_back(c.DEPIDX);
  columns.offsets.push_back(1);
  for (int32 j = 0; j < c.NMDVAR; ++j) {
    columns.vars.push_back(list[j + 2]);
    columns.offsets.push_back(j + 2);
  }
  return columns;
}

}  // namespace nlr

namespace {

// The model at a perturbed parameter i: false when it has no value there. The slot is
// always restored, so that later cases are evaluated at b.
bool perturbed(void* W, real64* cs, int32 i, const real64* b, const real64* bh, int32 var,
               real64& value) {
  real64& slot = cs[CMNMDL.PARFST - 1 + i];
  slot = bh[i];
  cs[var - 1] = CMNGLB.SYSMVL;
  OBEXEC(W, W, W, 10);
  value = cs[var - 1];
  slot = b[i];
  return !undefined(value);
}

// The weight correction of a difference when the model program makes the weight depend on
// the parameters.
bool reweighted(real64* cs, int32 wgtidx, real64 w, bool loss, real64 pred, int32 depidx,
                real64& delta) {
  if (wgtidx == 0) return true;
  const real64 w2 = cs[wgtidx - 1];
  if (undefined(w2)) return false;
  if (w2 != w) {
    const real64 rel = (w2 - w) / w;
    delta += loss ? rel * pred : 0.5 * rel * (pred - cs[depidx - 1]);
  }
  return true;
}

void analytic(void* W, int32 n, const real64* cs, const int32* derloc, real64* row) {
  if (CMNMDL.DERPRG) OBEXEC(W, W, W, 11);
  for (int32 i = 0; i < n; ++i) row[i] = derloc[i] != 0 ? cs[derloc[i] - 1] : CMNGLB.SYSMVL;
}

}  // namespace

void NLRNDR(void* W, const int32& n, const real64* b, const real64* bh, real64* cs,
            const real64& pred, const int32* derloc, const int32& var, const int32& wgtidx,
            real64* row, flag& ok) {
  const NlrCtl& c = NLRCTL;
  ok = 0;
  if (c.LOSIDX != 0) std::fill_n(row, n, CMNGLB.SYSMVL);   // every derivative numerical
  else analytic(W, n, cs, derloc, row);
  real64 w = 1;
  if (wgtidx != 0) {
    w = cs[wgtidx - 1];
    if (undefined(w)) return;
  }
  for (int32 i = 0; i < n; ++i) {
    if (!undefined(row[i])) continue;
    real64 value = 0;
    const bool defined = perturbed(W, cs, i, b, bh, var, value);
    if (!defined) {
      cs[var - 1] = pred;
      return;
    }
    real64 delta = value - pred;
    if (!reweighted(cs, wgtidx, w, var == c.LOSIDX && c.LOSIDX != 0, pred, c.DEPIDX, delta)) {
      cs[var - 1] = pred;
      return;
    }
    row[i] = delta / (bh[i] - b[i]);
  }
  cs[var - 1] = pred;
  ok = 1;
}

// As NLRNDR, and every analytic derivative is compared with its forward difference.
void ANLDER(void* W, int32 n, const real64* b, const real64* bh, real64* cs, real64 pred,
            const int32* derloc, int32 var, int32 losidx, real64* row, real64* agreements,
            flag& ok) {
  const NlrCtl& c = NLRCTL;
  ok = 0;
  analytic(W, n, cs, derloc, row);
  const int32 wgtidx = CMNGLB.WGTVAR;
  real64 w = 1;
  if (wgtidx != 0) {
    w = cs[wgtidx - 1];
    if (undefined(w)) return;
  }
  for (int32 i = 0; i < n; ++i) {
    real64 value = 0;
    if (!perturbed(W, cs, i, b, bh, var, value)) {
      cs[var - 1] = pred;
      return;
    }
    const real64 h = bh[i] - b[i];
    real64 delta = value - pred;
    if (!reweighted(cs, wgtidx, w, losidx != 0, pred, c.DEPIDX, delta)) {
      cs[var - 1] = pred;
      return;
    }
    if (undefined(row[i])) {
      row[i] = delta / h;
    } else {
      const real64 a = row[i];
      const real64 s = pred == 0 && value == 0 ? 0 : std::fabs(delta - a * h) / (std::fabs(value) + std::fabs(pred));
      agreements[i] = std::max(agreements[i], s);
    }
  }
  cs[var - 1] = pred;
  ok = 1;
}

// The agreements, maxima of relative differences, as scores from 0 (wrong) to 1 (accurate);
// the smallest score of an analytic derivative, 1 when there is none.
real64 AGRCNV(const int32& n, real64* agreements, const int32* derloc) {
  const real64 eps = CMNMCH.EPSMCH, eps1 = std::sqrt(CMNMCH.EPSMCH);
  real64 smallest = 1.0;
  for (int32 i = 0; i < n; ++i) {
    const real64 x = agreements[i];
    agreements[i] = x <= eps ? 1.0 : x >= eps1 ? 0.0 : (std::log(x) - std::log(eps1)) / std::log(eps1);
    if (derloc[i] != 0) smallest = std::min(smallest, agreements[i]);
  }
  return smallest;
}

namespace {

struct Pass {
  real64 sse = 0;
};

// The cases of x[0..m) without a value (system-missing or NaN), counted in a double: that
// form the compiler runs on vectors, and the count is exact.
real64 valueless(int32 m, const real64* x, real64 sys) {
  real64 count = 0;
  for (int32 k = 0; k < m; ++k) {
    const real64 v = x[k];
    count += v == sys || v != v ? 1.0 : 0.0;
  }
  return count;
}

// The running statistics of a stretch: its own small function, so that the sums stay in
// registers rather than going through memory on every case.
struct Sums {
  real64 wsum, mean, css, sse;
  int32 used;
};
[[gnu::noinline]] Sums stretch_sums(Sums s, int32 m, const real64* pred, const real64* y,
                                    int32 stride, real64 sys, bool stats) {
  for (int32 k = 0; k < m; ++k) {
    const real64 yk = y[static_cast<int64_t>(k) * stride];
    const real64 p = pred[k];
    if (p == sys || p != p) continue;
    if (stats) {
      const real64 total = s.wsum + 1.0;
      // The reciprocal of the count does not wait on the running mean.
      const real64 delta = (yk - s.mean) * (1.0 / total);
      s.css += s.wsum * delta * (yk - s.mean);
      s.mean += delta;
      s.wsum = total;
    }
    s.sse += (p - yk) * (p - yk);
    ++s.used;
  }
  return s;
}

// The pass over one block of cases with the model program run by stretches of cases
// (OBEXBK): the predictions, and for the derivatives the predictions at each perturbed
// parameter, a stretch at a time; then the same sums as case by case, the rows folded a
// stretch at a time (fold_block). Taken when
// every derivative is a forward difference, the file is unweighted and there is no check;
// false when the program cannot run by blocks (nothing is then done).
bool NLRBLK(void* W, int32 first, int32 count, const real64* block, int32 n, real64* d,
            int32 ld, real64* R, const real64* b, real64* qtf, const real64* bh, bool wantder,
            Pass& pass) {
  NlrCtl& c = NLRCTL;
  const real64 sys = CMNGLB.SYSMVL;
  real64* cs = casev(W);
  const int32 reclen = c.NMDVAR + 2;
  constexpr int32 kChunk = nlr::kBlockCases;
  const nlr::StoreColumns columns = nlr::store_columns(W);
  const int32 nvars = columns.count();
  // The predictions of a stretch, then with each parameter at its perturbed value.
  std::vector<real64> values(static_cast<size_t>(wantder ? n + 1 : 1) * kChunk);
  std::vector<real64> h(n);
  for (int32 i = 0; i < n; ++i) h[i] = bh[i] - b[i];
  cs[c.PRDIDX - 1] = sys;
  // The rows of a stretch's complete cases, column by column, the residuals last: they are
  // folded into the factor a stretch at a time.
  std::vector<real64> rows(wantder ? static_cast<size_t>(n + 1) * kChunk : 0);
  auto at = [&](int32 j, int32 k) -> real64& { return rows[static_cast<size_t>(j) * kChunk + k]; };
  // The kept statistics serve when the whole store is in memory.
  YCache& cache = ycache();
  const bool cacheable = first == 1 && count == c.NCASST;
  const size_t stretches = static_cast<size_t>((count + kChunk - 1) / kChunk);
  if (cacheable && cache.after.size() != stretches) {
    cache.after.assign(stretches, YStats{0, 0, 0});
    cache.known.assign(stretches, 0);
  }
  bool prefix = true;   // every case before this stretch had a prediction
  for (int32 k0 = 0; k0 < count; k0 += kChunk) {
    const int32 m = std::min(kChunk, count - k0);
    const real64* recs = block + static_cast<int64_t>(k0) * reclen;
    // The user's stop is looked for once a stretch.
    ATNJMP(W);
    if (CMNGLB.ERRFLG) return true;
    flag ok = 0;
    const int32 nvary = wantder ? n : 0;
    OBEXBD(10, m, nvars, columns.vars.data(), columns.offsets.data(), recs, reclen, c.PRDIDX,
           nvary, CMNMDL.PARFST, bh, values.data(), ok);
    if (!ok) return false;   // only at the first stretch: the program is the same for all
    const real64* pred = values.data();
    const bool all = valueless(m, pred, sys) == 0;
    const size_t stretch = static_cast<size_t>(k0 / kChunk);
    const bool kept = cacheable && prefix && all && cache.known[stretch];
    bool whole = all;   // every case of the stretch has its row
    Sums sums{c.WGTSUM, c.YMEAN, c.YCSS, pass.sse, 0};
    if (kept) {
      const YStats& st = cache.after[stretch];
      sums = stretch_sums(sums, m, pred, recs + 1, reclen, sys, false);
      sums.wsum = st.wsum;
      sums.mean = st.mean;
      sums.css = st.css;
    } else {
      sums = stretch_sums(sums, m, pred, recs + 1, reclen, sys, true);
      if (cacheable && prefix && all) {
        cache.after[stretch] = {sums.wsum, sums.mean, sums.css};
        cache.known[stretch] = 1;
      }
    }
    prefix = prefix && all;
    for (int32 i = 0; i < n && wantder && whole; ++i)
      whole = valueless(m, values.data() + static_cast<size_t>(i + 1) * m, sys) == 0;
    if (wantder) {
      // The rows column by column, so that the divisions go two or four at a time; then,
      // when a case has no row, the rows of those that have one closed up.
      for (int32 i = 0; i < n; ++i) {
        const real64* v = values.data() + static_cast<size_t>(i + 1) * m;
        real64* col = &at(i, 0);
        const real64 hi = h[i];
        for (int32 k = 0; k < m; ++k) col[k] = (v[k] - pred[k]) / hi;
      }
      real64* res = &at(n, 0);
      for (int32 k = 0; k < m; ++k) res[k] = pred[k] - recs[static_cast<int64_t>(k) * reclen + 1];
      int32 folded = m;
      if (!whole) {
        auto none = [sys](real64 x) { return x == sys || x != x; };
        folded = 0;
        for (int32 k = 0; k < m; ++k) {
          bool complete = !none(pred[k]);
          for (int32 i = 0; i < n && complete; ++i)
            complete = !none(values[static_cast<size_t>(i + 1) * m + k]);
          if (!complete) continue;
          for (int32 i = 0; i <= n; ++i) at(i, folded) = at(i, k);
          ++folded;
        }
      }
      if (folded > 0) nlr::fold_block(folded, n, rows.data(), kChunk, nullptr, d, ld, R, qtf);
    }
    c.WGTSUM = sums.wsum;
    c.YMEAN = sums.mean;
    c.YCSS = sums.css;
    pass.sse = sums.sse;
    c.NUSED += sums.used;
    c.NPOSWT += m;
    CMNOBV.OBCASE += m;
  }
  return true;
}

void NLRCAS(void* W, int32 first, int32 count, const real64* block, int32 ndone, int32 n,
            real64* d, int32 ld, real64* R, const real64* b, real64* qtf, real64* row,
            real64* agreements, const real64* bh, bool wantder, bool check, Pass& pass) {
  NlrCtl& c = NLRCTL;
  const real64 sys = CMNGLB.SYSMVL;
  real64* cs = casev(W);
  const int32* list = nlr::i4(W, c.CASLOC);
  const int32* derloc = nlr::i4of8(W, c.DERLOC);
  const int32 reclen = c.NMDVAR + 2;
  const int32 wgt = CMNGLB.WGTVAR;
  if (first == 1) {
    c.WGTSUM = c.YMEAN = c.YCSS = 0;
    c.NUSED = 0;
    pass.sse = 0;
    if (wantder) {
      std::fill_n(qtf, n, 0.0);
      std::fill_n(d, n, 1.0);
      for (int32 j = 0; j < n; ++j) std::fill_n(R + static_cast<int64_t>(j) * ld, n, 0.0);
    }
    if (check) std::fill_n(agreements, n, 0.0);
  }
  CMNOBV.OBCASE = first - 1;
  bool numerical = true;
  for (int32 i = 0; i < n; ++i) numerical = numerical && derloc[i] == 0;
  if (numerical && wgt == 0 && !check && c.LOSIDX == 0 &&
      NLRBLK(W, first, count, block, n, d, ld, R, b, qtf, bh, wantder, pass))
    return;
  for (int32 k = 0; k < count; ++k) {
    ATNJMP(W);
    if (CMNGLB.ERRFLG) return;
    const real64* rec = block + static_cast<int64_t>(k) * reclen;
    const real64 y = rec[1];
    cs[c.DEPIDX - 1] = y;
    for (int32 j = 0; j < c.NMDVAR; ++j) cs[list[j + 2] - 1] = rec[j + 2];
    if (wgt != 0) cs[wgt - 1] = rec[0];
    cs[c.PRDIDX - 1] = sys;
    for (int32 i = 0; i < n; ++i)
      if (derloc[i] != 0) cs[derloc[i] - 1] = sys;
    ++CMNOBV.OBCASE;
    OBEXEC(W, W, W, 10);
    const real64 pred = cs[c.PRDIDX - 1];
    const real64 w = wgt == 0 ? 1.0 : cs[wgt - 1];
    if (!undefined(w) && w > 0) ++c.NPOSWT;
    if (undefined(pred) || undefined(w) || w <= 0) continue;
    const real64 total = c.WGTSUM + w;
    const real64 delta = w * (y - c.YMEAN) / total;
    c.YCSS += c.WGTSUM * delta * (y - c.YMEAN);
    c.YMEAN += delta;
    c.WGTSUM = total;
    pass.sse += w * (pred - y) * (pred - y);
    ++c.NUSED;
    if (!wantder) continue;
    flag ok = 0;
    if (check) ANLDER(W, n, b, bh, cs, pred, derloc, c.PRDIDX, c.LOSIDX, row, agreements, ok);
    else NLRNDR(W, n, b, bh, cs, pred, derloc, c.PRDIDX, wgt, row, ok);
    if (ok) {
      real64 r = pred - y;
      GIVUPD(w, n, row, 1, &r, d, ld, R, qtf);
    }
  }
}

}  // namespace

void NLREVL(void* W, const int32& ndone, const int32& n, real64* d, const int32& ld, real64* R,
            const real64* b, real64* qtf, real64* row, real64* agreements, real64* bh,
            real64& norm, const flag& wantder, int32& status) {
  NlrCtl& c = NLRCTL;
  c.NPOSWT = 0;
  real64* cs = casev(W);
  LRMOVE(b, cs + (CMNMDL.PARFST - 1), n);
  if (wantder) DERSTP(n, b, bh);
  const int32* derloc = nlr::i4of8(W, c.DERLOC);
  bool any = false;
  for (int32 i = 0; i < n; ++i) any = any || derloc[i] != 0;
  const bool check = wantder && ndone == 0 && any;
  Pass pass;
  const int32 reclen = c.NMDVAR + 2;
  real64* block = nlr::r8(W, c.CASBLK);
  status = 0;
  if (c.NCASST <= c.NCASBK) {
    NLRCAS(W, 1, c.NCASST, block, ndone, n, d, ld, R, b, qtf, row, agreements, bh, wantder,
           check, pass);
  } else {
    FRWIND(CMNGLB.WRKUNT);
    for (int32 first = 1; first <= c.NCASST && !CMNGLB.ERRFLG; first += c.NCASBK) {
      const int32 count = std::min(c.NCASBK, c.NCASST - first + 1);
      flag end = 0;
      FBREAD(CMNGLB.WRKUNT, block, count * reclen, 8, 1, end);
      if (end) {
        ERROR(16692, 2, 3);
        break;
      }
      NLRCAS(W, first, count, block, ndone, n, d, ld, R, b, qtf, row, agreements, bh, wantder,
             check, pass);
    }
  }
  if (CMNGLB.ERRFLG) {
    norm = 0;
    status = -2;
    return;
  }
  if (c.WGTSUM <= 0) {
    status = -2;
  } else if (check) {
    const real64 smallest = AGRCNV(n, agreements, derloc);
    if (smallest < 1.0) {
      DERCHK(W, n, agreements, derloc);
      if (c.CRITVL[4] > smallest) status = -3;
    }
  }
  norm = std::sqrt(pass.sse);
  if (wantder) {
    for (int32 i = 0; i < n; ++i) {
      const real64 rii = R[static_cast<int64_t>(i) * ld + i];
      const real64 t = rii < 0 ? -std::sqrt(d[i]) : std::sqrt(d[i]);
      qtf[i] *= t;
      for (int32 j = i; j < n; ++j) R[static_cast<int64_t>(j) * ld + i] *= t;
    }
  }
}
