// The estimates report: slopes and intercepts with their standard errors, the natural
// response rate, Pearson's test, the parallelism test, the heterogeneity decision and the
// covariance and correlation matrices of the slopes and the rate. Also TCRIT.
#include <algorithm>
#include <cmath>
#include "probit/probit.h"

// Gives the two-sided 95% critical value of Student's t and prints the estimates of one fit.
// PBESTM computes no estimates: it reads X and the packed V, which share one order, the intercepts
// of the non-empty levels, then the slopes, then the rate if it is fitted. Negative variances turn
// into system-missing errors and ratios. Lines are built in the shared print buffer, so each
// pbstart must be matched by a pbprint before the next line begins.
real64 TCRIT(const real64& df) {
  if (df > 4) {
    // Series in 1/df around the normal value 1.959964; df = 10 gives about 2.2281.
    const real64 x = 1 / df;
    return 1.959964 +
           x * (2.3722712 + x * (2.8224986 + x * (2.5558497 + x * (1.5895341 + 0.73289821 * x))));
  }
  static const real64 small[4] = {12.7062, 4.3027, 3.1824, 2.7764};
  // A fractional df is rounded down, so 3.7 uses the entry for 3, 3.1824; below 1 the result is 0.
  const real64 k = std::trunc(df);
  return k >= 1 ? small[static_cast<int32>(k) - 1] : 0.0;
}

namespace {

// Standard error from a variance: system-missing when the variance is negative.
real64 stderror(real64 v) { return v >= 0 ? std::sqrt(v) : PBTBLK.PBSYSM; }
// A missing or zero standard error gives a missing ratio, never a division by it.
real64 ratio(real64 est, real64 se) {
  return (se != PBTBLK.PBSYSM && se > 0) ? est / se : PBTBLK.PBSYSM;
}

}  // namespace

void PBESTM(void* W, const real64* V, const real64* X, const int32& nlev, const int32* counts,
            const real64& chisq, const real64& chisep, const int32& df, const int32& pardf,
            const real64& P, const flag& logit, const flag& hetero) {
  PbtBlk& b = PBTBLK;
  const int32 L = b.PBNNEL, C = b.PBNCOV;
  const char* names = reinterpret_cast<const char*>(pbint(W, b.PBLCVN));
  const char* labels = reinterpret_cast<const char*>(pbreal(W, b.PBLLAB));
  PRTBLK(1);
  pbstart();
  if (logit) pbtext(" Parameter Estimates (LOGIT model:  (LOG(p/(1-p))) = Intercept + BX):");
  else pbtext(" Parameter Estimates (PROBIT model:  (PROBIT(p)) = Intercept + BX):");
  pbprint();
  PRTBLK(1);
  pbstart();
  pbblank(11);
  pbtext("Regression Coeff.  Standard Error     Coeff./S.E.");
  pbprint();
  PRTBLK(1);
  PBPAGE(6);
  for (int32 m = 1; m <= C; ++m) {
    ATNJMP(W);
    // Slopes follow the L intercepts: with L = 3, slope m = 2 is X[4] and its variance is V(5,5).
    const real64 est = X[L + m - 1], se = stderror(pbv(V, L + m, L + m));
    pbstart();
    pbblank(3);
    pbtext(names + 8 * (m - 1), 8);
    pbputr(est, 17, 5);
    pbputr(se, 16, 5);
    pbputr(ratio(est, se), 16, 5);
    pbprint();
    PBPAGE(1);
  }
  PBPAG2(6);
  PRTBLK(2);
  pbstart();
  pbblank(11);
  pbtext("        Intercept  Standard Error  Intercept/S.E.");
  pbblank(2);
  if (b.PBNLEV >= 2) pbtext(b.PBFNAM, 8);
  pbprint();
  PRTBLK(1);
  PBPAGE(2);
  int32 j = 0;
  for (int32 v = 0; v < nlev; ++v) {
    // Empty levels have no parameter, so j counts the fitted intercepts while v keeps indexing
    // counts and labels. Counts of 5, 0, 7 pair the third label with the second intercept.
    if (counts[v] == 0) continue;
    ++j;
    ATNJMP(W);
    const real64 est = X[j - 1], se = stderror(pbv(V, j, j));
    pbstart();
    pbblank(11);
    pbputr(est, 17, 5);
    pbblank(1);
    pbputr(se, 15, 5);
    pbblank(1);
    pbputr(ratio(est, se), 15, 5);
    if (b.PBNLEV > 1) {
      pbblank(2);
      pbtext(labels + 16 * v, 16);
    }
    pbprint();
    PBPAGE(1);
  }
  PRTBLK(1);
  PBPAGE(1);
  if (b.PBNRES) {
    PBPAG2(2);
    // PBNXTR already includes the rate, so r is the last parameter: 3 intercepts and 2 slopes give
    // r = 6.
    const int32 r = L + b.PBNXTR;
    pbstart();
    pbtext("  Estimate of Natural Response Rate =");
    pbputr(b.PBNREV, 8, 6);
    pbtext("  with  S.E. =");
    pbputr(stderror(pbv(V, r, r)), 10, 5);
    pbprint();
    PRTBLK(1);
    PBPAGE(2);
  }
  PBPAG2(5);
  pbstart();
  pbtext("  Pearson  Goodness-of-Fit  Chi Square = ");
  pbputr(chisq, 10, 3);
  pbtext("    DF = ");
  PSBI(b.PBLINE, b.PBPPOS, df);
  pbtext("   P = ");
  pbputr(P, 5, 3);
  pbprint();
  if (b.PBPPAR && L > 1 && pardf > 0) {
    real64 chipar = chisq - chisep;
    // The joint fit should not beat the separate ones, but rounding or an early stop can leave a
    // difference of zero or less; a tiny positive value stands in for it.
    if (!(chipar > 0)) chipar = static_cast<real64>(1e-8f);
    const real64 ppar = SIGCHI(chipar, pardf);
    pbstart();
    pbblank(9);
    pbtext("  Parallelism Test Chi Square = ");
    pbputr(chipar, 10, 3);
    pbtext("    DF = ");
    PSBI(b.PBLINE, b.PBPPOS, pardf);
    pbtext("   P = ");
    pbputr(ppar, 5, 3);
    pbprint();
  }
  PRTBLK(1);
  pbstart();
  // PBANAL has already made this decision, by comparing P with PBHETP; with no degrees of freedom
  // left it passes hetero as false.
  pbtext(hetero ? "  Since Goodness-of-Fit Chi square is significant, a heterogeneity"
                : "  Since Goodness-of-Fit Chi square is NOT significant, no heterogeneity");
  pbprint();
  pbstart();
  pbtext("  factor is used in the calculation of confidence limits.");
  pbprint();
  PBPAGE(4);
  PBSECT();
  const int32 nx = b.PBNXTR;
  // A single parameter has no correlations, and its variance is just the square of the error
  // printed above.
  if (nx <= 1) return;
  // At least one column per block, however narrow the page.
  const int32 q = std::max(1, (b.PBPWID - 11) / 11);
  auto name = [&](int32 i) -> const char* {
    // The literal has exactly 8 characters, like the stored names, because the row headings below
    // read 8 from either.
    return (b.PBNRES && i == nx) ? "NAT RESP" : names + 8 * (i - 1);
  };
  PBPAG2(7);
  pbstart();
  pbtext(" Covariance(below) and Correlation(above) Matrices of Parameter Estimates");
  pbprint();
  PBPAGE(1);
  // Wide matrices are split into blocks of q columns, each repeating all rows: a page width of 132
  // gives q = 11, so 13 parameters print as columns 1 to 11, then 12 and 13.
  for (int32 first = 1; first <= nx; first += q) {
    const int32 last = std::min(first + q - 1, nx);
    PBPAG2(6);
    PRTBLK(1);
    PBPAGE(1);
    pbstart();
    pbblank(11);
    for (int32 jj = first; jj <= last; ++jj) {
      pbblank(3);
      const int32 w = ICHWDC(name(jj), 1, 8, 32);
      // Pads the heading on the left, so it ends where the 11-character number cells below it end.
      pbblank(8 - w);
      pbtext(name(jj), w);
    }
    pbprint();
    PRTBLK(1);
    PBPAGE(2);
    for (int32 i = 1; i <= nx; ++i) {
      pbstart();
      pbblank(1);
      pbtext(name(i), 8);
      pbblank(2);
      for (int32 jj = first; jj <= last; ++jj) {
        pbblank(1);
        if (jj <= i) {
          pbputr(pbv(V, L + i, L + jj), 10, 5);
        } else {
          // The packed triangle is read with the larger index first, hence jj before i here. A
          // covariance of 0.03 with variances 0.04 and 0.09 prints 0.03 / 0.06 = 0.5; a variance
          // that is not positive gives system-missing.
          const real64 di = pbv(V, L + i, L + i), dj = pbv(V, L + jj, L + jj);
          pbputr(di > 0 && dj > 0 ? pbv(V, L + jj, L + i) / std::sqrt(di * dj) : b.PBSYSM, 10,
                 5);
        }
      }
      pbprint();
      PBPAGE(1);
    }
  }
}
