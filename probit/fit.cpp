// The model fit: P = c + (1 - c) F(eta), F logistic or normal, by maximum likelihood through
// the host optimiser, whose callbacks find the fit in progress in PBTBLK; the Pearson test,
// the separate fits of the parallelism test and the analysis of one subfile.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "probit/probit.h"
#include "support/dot.h"
#include "support/version.h"

// The likelihood spends most of its time in log, exp and erfc: where the processor has AVX2
// they are taken four at a time from the vector variants of the maths library.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORA_VECTOR_MATHS 1
extern "C" {
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_log(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_exp(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_erfc(__m256d);
}
#endif

namespace {

enum class Maths { log, exp, erfc };

real64 scalar(Maths fn, real64 x) {
  switch (fn) {
    case Maths::log: return std::log(x);
    case Maths::exp: return std::exp(x);
    default: return std::erfc(x);
  }
}

#ifdef KORA_VECTOR_MATHS
__attribute__((target("avx2,fma"))) void vectorMap(Maths fn, int32 n, real64* x) {
  int32 i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d v = _mm256_loadu_pd(x + i);
    __m256d y;
    switch (fn) {
      case Maths::log: y = _ZGVdN4v_log(v); break;
      case Maths::exp: y = _ZGVdN4v_exp(v); break;
      default: y = _ZGVdN4v_erfc(v); break;
    }
    _mm256_storeu_pd(x + i, y);
  }
  for (; i < n; ++i) x[i] = scalar(fn, x[i]);
}
const bool kVector = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif

// x[i] = fn(x[i]) for i < n.
void mapMaths(Maths fn, int32 n, real64* x) {
#ifdef KORA_VECTOR_MATHS
  if (kVector) {
    vectorMap(fn, n, x);
    return;
  }
#endif
  for (int32 i = 0; i < n; ++i) x[i] = scalar(fn, x[i]);
}

}  // namespace

void LOGITF(const real64& eta, real64& F, real64& f) {
  if (eta < -708) F = 0;
  else if (eta > 709) F = 1;
  else {
    const real64 e = std::exp(eta);
    F = e / (1 + e);
  }
  f = F * (1 - F);
}

void PROBTF(const real64& eta, real64& F, real64& f) {
  F = CDFNRM(eta);
  const real64 t = -eta * eta / 2;
  f = t < -708 ? 0 : std::exp(t) / std::sqrt(2 * M_PI);
}

// The linear predictors are built column by column: each pass runs down one contiguous
// column of the design, which is what keeps a fit over many cases fast.
namespace {

// Where each design column of the fit in progress is not zero: rows lo(s) to hi(s). The
// level indicators are zero outside their level, so the likelihood need not read them
// there. Set by PBFIT around its optimiser call and checked against the call's design.
struct Extents {
  const real64* design = nullptr;
  int32 R = 0, m = 0, k = 0;
  std::vector<int32> lo, hi;
  bool fits(const real64* d, int32 r, int32 rows, int32 cols) const {
    return design == d && R == r && m == rows && k == cols;
  }
};
Extents extents;

void measure(const real64* design, int32 R, int32 m, int32 k) {
  extents.design = design;
  extents.R = R;
  extents.m = m;
  extents.k = k;
  extents.lo.assign(k, m);
  extents.hi.assign(k, -1);
  for (int32 s = 0; s < k; ++s) {
    const real64* col = design + static_cast<int64_t>(s) * R;
    for (int32 i = 0; i < m; ++i)
      if (col[i] != 0) {
        extents.lo[s] = std::min(extents.lo[s], i);
        extents.hi[s] = i;
      }
  }
}

// The cases first .. first + rows - 1 of PBCASE, with the columns read only where their
// extents (when given) say they are not zero.
void caseBlock(int32 R, int32 first, int32 rows, int32 cols, const real64* design,
               bool logit, const real64* X, real64* F, real64* f, real64* P, const int32* lo,
               const int32* hi) {
  const int64_t stride = R;
  const real64 c = X[cols];
  real64* __restrict eta = P + first;   // P receives eta first, then the probabilities
  for (int32 i = 0; i < rows; ++i) eta[i] = 0;
  for (int32 s = 0; s < cols; ++s) {
    const real64 xs = X[s];
    int32 a = 0, b = rows;
    if (lo) {
      a = std::max(lo[s] - first, 0);
      b = std::min(hi[s] - first + 1, rows);
    }
    const real64* __restrict col = design + s * stride + first;
    if (xs != 0)
      for (int32 i = a; i < b; ++i) eta[i] += xs * col[i];
  }
  // F and f as LOGITF and PROBTF give them, their exp and erfc taken a chunk at a time.
  constexpr int32 kChunk = 512;
  real64 u[kChunk], v[kChunk];
  const real64 root2 = std::sqrt(2.0), norm = std::sqrt(2 * M_PI);
  for (int32 at = first; at < first + rows; at += kChunk) {
    const int32 n = std::min(kChunk, first + rows - at);
    const real64* e = P + at;
    real64* Fa = F + at;
    real64* fa = f + at;
    if (logit) {
      for (int32 i = 0; i < n; ++i) u[i] = e[i] < -708 || e[i] > 709 ? 0 : e[i];
      mapMaths(Maths::exp, n, u);
      for (int32 i = 0; i < n; ++i) {
        Fa[i] = e[i] < -708 ? 0 : e[i] > 709 ? 1 : u[i] / (1 + u[i]);
        fa[i] = Fa[i] * (1 - Fa[i]);
      }
    } else {
      for (int32 i = 0; i < n; ++i) {
        u[i] = -e[i] / root2;
        const real64 t = -e[i] * e[i] / 2;
        v[i] = t < -708 ? 0 : t;
      }
      mapMaths(Maths::erfc, n, u);
      mapMaths(Maths::exp, n, v);
      for (int32 i = 0; i < n; ++i) {
        Fa[i] = std::isnan(e[i]) ? CDFNRM(e[i]) : 0.5 * u[i];
        fa[i] = -e[i] * e[i] / 2 < -708 ? 0 : v[i] / norm;
      }
    }
    for (int32 i = 0; i < n; ++i) P[at + i] = c + (1 - c) * Fa[i];
  }
}

}  // namespace

// The linear predictors are built column by column: each pass runs down one contiguous
// column of the design, which is what keeps a fit over many cases fast.
void PBCASE(const int32& R, const int32& m, const int32& k, const real64* design,
            const flag& logit, const real64* X, real64* F, real64* f, real64* P) {
  caseBlock(R, 0, m, k, design, logit, X, F, f, P, nullptr, nullptr);
}

// Blocks of rows small enough that a block's design rows stay in cache between the linear
// predictors and the gradient.
constexpr int32 kBlock = 512;

namespace {

// The log-likelihood terms of a block of cases, their weights in the gradient of the
// coefficients (in place of f) and in that of the rate. Without branches, so that the
// compiler takes the cases several at a time (the divisions dominate); no fused
// multiply-adds, so every term comes out as it does one case at a time.
__attribute__((target_clones("avx2", "default"), optimize("no-trapping-math")))
void caseTerms(int32 rows, const real64* __restrict r, const real64* __restrict n,
               const real64* __restrict P, const real64* __restrict F,
               const real64* __restrict lp, const real64* __restrict lq, real64 c,
               real64* __restrict f, real64* __restrict term, real64* __restrict rateTerm) {
  for (int32 i = 0; i < rows; ++i) {
    const real64 p = P[i];
    const real64 low = r[i] == 0 ? 0 : -1e20, high = n[i] - r[i] != 0 ? -1e20 : 0;
    const real64 a = r[i] * lp[i], b = (n[i] - r[i]) * lq[i];
    const real64 t = p > 0 ? a : low;
    term[i] = p < 1 ? t + b : (high != 0 ? high : t);
    const bool inside = (p > 0) & (p < 1);
    const real64 q = inside ? p : 0.5;
    const real64 ratio = (r[i] - n[i] * q) / q / (1 - q);
    const real64 w = inside ? ratio : 0;
    rateTerm[i] = (1 - F[i]) * w;
    f[i] = -(1 - c) * f[i] * w;   // the case's weight in the coefficients' gradient
  }
}

}  // namespace

void PBLIKE(const int32& R, const int32& m, const int32& k, const real64* design,
            const real64* subjects, const real64* responses, const flag& logit,
            const flag& rate, const real64* X, real64& objf, real64* objgrd, real64* work) {
  real64* F = work;
  real64* f = work + m;
  real64* P = work + 2 * m;
  const int32 N = k + 1;
  const real64 c = X[k];
  objf = 0;
  LRZERO(objgrd, N);
  real64 G = 0;
  const bool known = extents.fits(design, R, m, k);
  const int32* lo = known ? extents.lo.data() : nullptr;
  const int32* hi = known ? extents.hi.data() : nullptr;
  for (int32 first = 0; first < m; first += kBlock) {
    const int32 rows = std::min(kBlock, m - first);
    caseBlock(R, first, rows, k, design, logit, X, F, f, P, lo, hi);
    real64 lp[kBlock], lq[kBlock];   // log p and log (1 - p) where they are finite
    for (int32 i = 0; i < rows; ++i) {
      const real64 p = P[first + i];
      lp[i] = p > 0 ? p : 1;
      lq[i] = p < 1 ? 1 - p : 1;
    }
    mapMaths(Maths::log, rows, lp);
    mapMaths(Maths::log, rows, lq);
    real64 term[kBlock], rateTerm[kBlock];
    caseTerms(rows, responses + first, subjects + first, P + first, F + first, lp, lq, c,
              f + first, term, rateTerm);
    // The sums run in case order, as the terms were always added.
    for (int32 i = 0; i < rows; ++i) objf += term[i];
    if (rate)
      for (int32 i = 0; i < rows; ++i) G += rateTerm[i];
    for (int32 s = 0; s < k; ++s) {
      int32 a = first, b = first + rows;
      if (known) {
        a = std::max(lo[s], a);
        b = std::min(hi[s] + 1, b);
      }
      if (b > a) objgrd[s] += dot4(b - a, f + a, design + static_cast<int64_t>(s) * R + a);
    }
  }
  if (rate) objgrd[k] = -G;
  objf = -objf;
}

// The Pearson test of the fit from the cases' fitted probabilities P.
void PBCHSQ(const int32& m, const int32& k, const real64* subjects, const real64* responses,
            const flag& rate, const real64* P, real64& chisq, int32& df) {
  chisq = 0;
  for (int32 i = 0; i < m; ++i) {
    const real64 p = P[i], e = subjects[i] * p;
    if (p < 1 && e > 0) chisq += (responses[i] - e) * (responses[i] - e) / e / (1 - p);
  }
  df = m - k - (rate ? 1 : 0);
}

void PBSOPT(const real64& bound) {
  for (auto& v : CMNSOL.SOLR1) v = -11111.0;
  for (auto& v : CMNSOL.SOLR2) v = -11111.0;
  for (auto& v : CMNSOL.SOLI1) v = -11111;
  for (auto& v : CMNSOL.SOLI2) v = -11111;
  CMNSOL.SOLR1[0] = bound;        // +240 infinite bound
  CMNSOL.SOLR1[1] = 1e20;         // +248 infinite step
  if (PBTBLK.PBITER > 0) CMNSOL.SOLI2[1] = PBTBLK.PBITER;   // +1324
  if (PBTBLK.PBOPTT > 0) CMNSOL.SOLR2[6] = PBTBLK.PBOPTT;   // +768
  CMNSOL.SOLI2[10] = 0;           // +1360 major print level
  CMNSOL.SOLR2[2] = PBTBLK.PBSTPL;   // +736 step limit
  CMNSOL.SOLI2[9] = -1;           // +1356 verify level
  CMNSOL.SOLI2[8] = 1;            // +1352
}

extern "C" KORA_EXPORT void PBEOBJ(int32& MODE, const int32& N, real64* X, real64& OBJF,
                                   real64* OBJGRD, const int32& NSTATE, void* W) {
  const PbtBlk& b = PBTBLK;
  PBLIKE(b.PBFROW, b.PBFNCS, b.PBFNPR, pbreal(W, b.PBFDSL), pbreal(W, b.PBFSBL),
         pbreal(W, b.PBFRSL), b.PBFLGT, b.PBFNRS, X, OBJF, OBJGRD, pbreal(W, b.PBFWKL));
}

namespace {

// The observed information of the fit in progress at X (the second derivatives of the
// objective, as PBINFM takes them at the estimates), the curvature the optimiser steps on:
// its Newton steps then need no differences of the gradient. Built a block of cases at a
// time, over the columns' extents, as the likelihood is.
void information(int32& MODE, const int32& N, const real64* X, real64* H, const int32& LDH,
                 void* W) {
  (void)MODE;
  const PbtBlk& bk = PBTBLK;
  const int32 R = bk.PBFROW, m = bk.PBFNCS, k = bk.PBFNPR;
  const real64* design = pbreal(W, bk.PBFDSL);
  const real64* subjects = pbreal(W, bk.PBFSBL);
  const real64* responses = pbreal(W, bk.PBFRSL);
  real64* F = pbreal(W, bk.PBFWKL);
  real64* f = F + m;
  real64* P = F + 2 * m;
  const real64 c = X[k];
  for (int32 j = 0; j < N; ++j)
    for (int32 i = 0; i < N; ++i) H[static_cast<int64_t>(j) * LDH + i] = 0;
  auto at = [&](int32 i, int32 j) -> real64& { return H[static_cast<int64_t>(j) * LDH + i]; };
  const bool known = extents.fits(design, R, m, k);
  const int32* lo = known ? extents.lo.data() : nullptr;
  const int32* hi = known ? extents.hi.data() : nullptr;
  real64 rr = 0;
  real64 eta[kBlock], wc[kBlock], wr[kBlock], v[kBlock];
  for (int32 first = 0; first < m; first += kBlock) {
    const int32 rows = std::min(kBlock, m - first);
    auto range = [&](int32 s, int32& a, int32& b) {
      a = first;
      b = first + rows;
      if (known) {
        a = std::max(lo[s], a);
        b = std::min(hi[s] + 1, b);
      }
    };
    for (int32 i = 0; i < rows; ++i) eta[i] = 0;
    for (int32 s = 0; s < k; ++s) {
      int32 a, b;
      range(s, a, b);
      const real64* col = design + static_cast<int64_t>(s) * R;
      for (int32 i = a; i < b; ++i) eta[i - first] += X[s] * col[i];
    }
    caseBlock(R, first, rows, k, design, bk.PBFLGT, X, F, f, P, lo, hi);
    for (int32 i = 0; i < rows; ++i) {
      const int32 ci = first + i;
      const real64 p = P[ci], r = responses[ci], n = subjects[ci];
      if (!(p > 0 && p < 1)) {   // such a case adds nothing
        wc[i] = wr[i] = 0;
        continue;
      }
      const real64 w = (r - n * p) / p / (1 - p);
      const real64 U = w / (1 - p) - r / (p * p) / (1 - p);
      const real64 F2 = bk.PBFLGT ? F[ci] * (1 - F[ci]) * (1 - 2 * F[ci]) : -eta[i] * f[ci];
      wc[i] = -(1 - c) * ((1 - c) * U * f[ci] * f[ci] + w * F2);
      wr[i] = -f[ci] * ((1 - c) * (1 - F[ci]) * U - w);
      rr -= U * (1 - F[ci]) * (1 - F[ci]);
    }
    for (int32 s = 0; s < k; ++s) {
      int32 a, b;
      range(s, a, b);
      if (b <= a) continue;
      const real64* xs = design + static_cast<int64_t>(s) * R;
      for (int32 i = a; i < b; ++i) v[i - first] = wc[i - first] * xs[i];
      for (int32 t = 0; t <= s; ++t) {
        int32 ta, tb;
        range(t, ta, tb);
        ta = std::max(ta, a);
        tb = std::min(tb, b);
        if (tb > ta)
          at(s, t) += dot4(tb - ta, v + (ta - first), design + static_cast<int64_t>(t) * R + ta);
      }
      at(k, s) += dot4(b - a, wr + (a - first), xs + a);
    }
  }
  for (int32 s = 0; s < k; ++s)
    for (int32 t = 0; t < s; ++t) at(t, s) = at(s, t);
  for (int32 s = 0; s < k; ++s) at(s, k) = at(k, s);
  at(k, k) = rr;
}

}  // namespace

extern "C" KORA_EXPORT void PBECON(int32& MODE, const int32& NCNLN, const int32& N,
                                   const int32& NROWJ, int32* NEEDC, real64* X, real64* C,
                                   real64* CJAC, const int32& NSTATE, void* W) {
  MODE = -1;   // there are no nonlinear constraints
}

namespace {

// The arrays of one fit, each obtained in turn; `ok` falls at the first one missing.
struct FitArrays {
  explicit FitArrays(void* work) : W(work) {}
  void* W;
  bool ok = true;
  struct Block { int32 loc = 0, unit = 8, count = 0; };
  Block blocks[10];
  int32 used = 0;
  int32 get(int32 unit, int64_t count) {
    if (!ok) return 0;
    Block& b = blocks[used];
    const int64_t n = std::max<int64_t>(count, 1);
    if (n > INT32_MAX / 8 || QNOMEM(b.loc, unit, static_cast<int32>(n), unit, W)) {
      ok = false;
      return 0;
    }
    b.unit = unit;
    b.count = static_cast<int32>(n);
    ++used;
    return b.loc;
  }
  ~FitArrays() {
    for (int32 i = used - 1; i >= 0; --i)
      FREMEM(blocks[i].loc, blocks[i].unit, blocks[i].unit, blocks[i].count, W);
  }
};

}  // namespace

void PBFIT(const int32& R, const int32& m, const int32& k, const int32& desloc,
           const int32& subloc, const int32& rsploc, const flag& logit, const flag& rate,
           const real64& c0, real64* X, real64& chisq, int32& df, const flag& report,
           real64* packed, void* W) {
  PbtBlk& b = PBTBLK;
  const int32 N = k + 1;
  chisq = 0;
  df = 0;
  int32 status = 0;
  {
    FitArrays a(W);
    const int32 bl = a.get(8, N), bu = a.get(8, N);
    const int32 f2 = report ? a.get(8, m) : 0;
    const int32 grd = a.get(8, N), iw = a.get(4, 3 * int64_t{N}), clamda = a.get(8, N);
    const int32 rr = a.get(8, int64_t{N} * N), istate = a.get(4, N);
    const int32 w = a.get(8, 20 * int64_t{N}), work = a.get(8, 3 * int64_t{m});
    if (!a.ok) {
      ERROR(13502, 1, 3);
      b.PBERR = 1;
      return;
    }
    const real64 B = 0.9 * CMNMCH.BIGNUM;
    b.PBFRSL = rsploc;
    b.PBFSBL = subloc;
    b.PBFWKL = work;
    b.PBFDSL = desloc;
    b.PBFROW = R;
    b.PBFNPR = k;
    b.PBFNCS = m;
    b.PBFLGT = logit;
    b.PBFNRS = rate;
    PBSOPT(B);
    real64* BL = pbreal(W, bl);
    real64* BU = pbreal(W, bu);
    for (int32 s = 0; s < k; ++s) {
      BL[s] = -B;
      BU[s] = B;
    }
    BL[k] = rate ? 0.0 : c0;
    BU[k] = rate ? 1.0 : c0;
    LRZERO(X, k);
    X[k] = c0;
    int32 inform = 0, iter = 0;
    const int32 nclin = 0, ncnln = 0, one = 1, leniw = 3 * N, lenw = 20 * N, zero = 0;
    real64 A[1] = {0}, C[1] = {0}, CJAC[1] = {0}, objf = 0;
    measure(pbreal(W, desloc), R, m, k);
    NPSOLH(N, nclin, ncnln, one, one, N, A, BL, BU, PBECON, PBEOBJ, inform, iter,
           pbint(W, istate), C, CJAC, pbreal(W, clamda), objf, pbreal(W, grd), pbreal(W, rr), X,
           pbint(W, iw), leniw, pbreal(W, w), lenw, zero, zero, zero, information, W);
    extents = Extents{};
    if (report) {
      if (inform == 0) {
        PRTBLK(1);
        pbstart();
        pbtext(" Parameter estimates converged after ");
        char digits[16];
        int32 width = 0;
        ENCODL(iter, digits, 1, width);
        pbtext(digits, width);
        pbtext(" iterations.");
        pbprint();
      } else {
        ERROR(inform == 4 ? 13527 : 13531, 1, 2);
        pbstart();
        pbtext(" Number of iterations = ");
        char digits[16];
        int32 width = 0;
        ENCODL(iter, digits, 1, width);
        pbtext(digits, width);
        pbprint();
        pbstart();
        pbtext(" Optimal solution not found.");
        pbprint();
      }
      PBPAGE(2);
    }
    const real64* design = pbreal(W, desloc);
    const real64* subjects = pbreal(W, subloc);
    const real64* responses = pbreal(W, rsploc);
    real64* F = pbreal(W, work);
    real64* f = F + m;
    real64* P = F + 2 * m;
    PBCASE(R, m, k, design, logit, X, F, f, P);
    PBCHSQ(m, k, subjects, responses, rate, P, chisq, df);
    if (report) {
      PBDDEN(R, m, k, design, logit, X, F, f, pbreal(W, f2));
      PBINFM(R, m, k, design, subjects, responses, rate, X, F, f, P, pbreal(W, f2), packed);
      PBCOVM(status, packed, rate, k, W);
      if (status == 2) {
        ERROR(13532, 1, 2);
        b.PBERR = 1;
      }
      if (status == 0 && inform == 0 && !b.PBERR) {
        pbstart();
        pbtext(" Optimal solution found.");
        pbprint();
        PBPAGE(1);
      }
    }
  }
  if (status == 1) {
    ERROR(13502, 1, 3);
    b.PBERR = 1;
  }
}

void PBSEPF(const int32& R, const int32& k, const int32& desloc, const int32& subloc,
            const int32& rsploc, const flag& logit, const flag& rate, const int32& nlev,
            const int32& nnel, const int32* counts, const real64& c0, real64* X, real64& chisum,
            int32& df, void* W) {
  chisum = 0;
  df = nnel - 1;
  const int32 kk = PBTBLK.PBNCOV + 1;
  // The last non-empty level's indicator column serves as every level's intercept column.
  const int32 icol = desloc + (nnel - 1) * R;
  int32 row = 0, seen = 0;
  for (int32 v = 0; v < nlev && !CMNGLB.ERRFLG && !PBTBLK.PBERR; ++v) {
    const int32 nv = counts[v];
    if (nv == 0) continue;
    const bool last = ++seen == nnel;
    if (!last) LRINIV(pbreal(W, icol + row), nv, 1.0);
    real64 chi = 0;
    int32 dfv = 0;
    real64 scratch[1];
    PBFIT(R, nv, kk, icol + row, subloc + row, rsploc + row, logit, rate, c0, X, chi, dfv, 0,
          scratch, W);
    chisum += chi;
    if (!last) LRZERO(pbreal(W, icol + row), nv);
    row += nv;
  }
}

namespace {
constexpr int32 kMaxFittedLevels = 500;
}  // namespace

void PBANAL(void* W) {
  PbtBlk& b = PBTBLK;
  const int32 passes = b.PBLOGI && b.PBPROB ? 2 : 1;
  real64 c0;
  if (b.PBNRES)
    c0 = (b.PBCSUB > 0 && b.PBCRSP < b.PBCSUB && !b.PBNOLG) ? b.PBCRSP / b.PBCSUB : b.PBMINP;
  else
    c0 = b.PBNRAT;
  const int32* counts = pbint(W, b.PBLCNT);
  const int32 joint = b.PBLDES + (b.PBNLEV - b.PBNNEL) * b.PBNMAX;
  // The optimiser works on dense matrices of all parameters: its time grows with the cube of
  // their number, and past some hundreds of intercepts a fit would run for hours.
  if (b.PBNNEL > kMaxFittedLevels) {
    ERROR(13533, 1, 3);
    b.PBERR = 1;
    return;
  }
  for (int32 p = 1; p <= passes && !CMNGLB.ERRFLG; ++p) {
    const flag logit = b.PBLOGI && p == 1;
    if (b.PBNCOV == 1) {
      char name[8];
      std::memcpy(name, pbint(W, b.PBLCVN), 8);
      PBPLOT(W, b.PBNMAX, b.PBNLEV, pbreal(W, b.PBLDCV), pbreal(W, b.PBLRSP),
             pbreal(W, b.PBLSUB), counts, name, logit, pbreal(W, b.PBLAUX));
    }
    if (CMNGLB.ERRFLG || b.PBERR) continue;
    const int32 k = b.PBNNEL + b.PBNCOV;
    real64 chisep = 0;
    int32 pardf = 0;
    if (b.PBPPAR && b.PBNNEL > 1)
      PBSEPF(b.PBNMAX, k, joint, b.PBLSUB, b.PBLRSP, logit, b.PBNRES, b.PBNLEV, b.PBNNEL,
             counts, c0, pbreal(W, b.PBLPAR), chisep, pardf, W);
    if (CMNGLB.ERRFLG || b.PBERR) continue;
    PBPAGE(0);
    real64 chisq = 0;
    int32 df = 0;
    real64* X = pbreal(W, b.PBLPAR);
    real64* V = pbreal(W, b.PBLCOV);
    PBFIT(b.PBNMAX, b.PBNACC, k, joint, b.PBLSUB, b.PBLRSP, logit, b.PBNRES, c0, X, chisq, df,
          1, V, W);
    if (CMNGLB.ERRFLG || b.PBERR) continue;
    b.PBNREV = X[k];
    // With no degrees of freedom left the test has nothing to judge: no heterogeneity.
    const real64 P = df > 0 ? SIGCHI(chisq, df) : 1.0;
    const flag hetero = df > 0 && b.PBHETP > P;
    const real64 factor = df > 0 ? chisq / df : 0;
    PBESTM(W, V, X, b.PBNLEV, counts, chisq, chisep, df, pardf, P, logit, hetero);
    if (b.PBPFRQ)
      PBFREQ(W, b.PBNLEV, b.PBNMAX, b.PBNACC, logit, pbreal(W, joint), pbreal(W, b.PBLRSP),
             pbreal(W, b.PBLSUB), counts, X);
    if (b.PBNCOV != 1) continue;
    char dose[8];
    std::memcpy(dose, pbint(W, b.PBLCVN), 8);
    if (b.PBPCI) PBCONF(W, V, X, b.PBNLEV, counts, dose, logit, hetero, factor, df);
    if (b.PBNNEL >= 2 && b.PBPRMP) {
      if (b.PBNOLG) ERROR(13530, 1, 1);
      else PBRMPO(V, X, b.PBNLEV, counts, hetero, factor, df);
    }
  }
}
