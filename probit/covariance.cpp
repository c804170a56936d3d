// The observed information matrix of a fit (the negative second derivatives of the
// log-likelihood at the estimates) and its inversion into the covariance matrix by sweeping
// it in place; the sweep stops at a pivot that is nearly dependent on those before it.
#include "probit/probit.h"

// Turns a finished fit into its covariance matrix in three steps that PBFIT runs in order. PBDDEN
// gives the second derivative of F in eta for each case, PBINFM sums these with F, f and P into a
// lower triangle packed by rows, and PBCOVM sweeps that same array. A fitted rate adds one last
// row, k + 1.
void PBDDEN(const int32& R, const int32& m, const int32& k, const real64* design,
            const flag& logit, const real64* X, const real64* F, const real64* f, real64* F2) {
  for (int32 i = 0; i < m; ++i) {
    if (logit) {
      F2[i] = F[i] * (1 - F[i]) * (1 - 2 * F[i]);
    } else {
      const real64 eta = DDOT(k, design + i, R, X, 1);
      F2[i] = -eta * f[i];
    }
  }
}

void PBINFM(const int32& R, const int32& m, const int32& k, const real64* design,
            const real64* subjects, const real64* responses, const flag& rate,
            const real64* X, const real64* F, const real64* f, const real64* P,
            const real64* F2, real64* packed) {
  const real64 c = X[k];
  LRZERO(packed, k * (k + 1) / 2);
  if (rate) LRZERO(packed + k * (k + 1) / 2, k + 1);
  real64 rr = 0;
  for (int32 i = 0; i < m; ++i) {
    const real64 r = responses[i], n = subjects[i], p = P[i];
    if (!(p > 0 && p < 1)) continue;   // such a case adds nothing
    const real64 w = (r - n * p) / p / (1 - p);
    // w and U are the first and second derivatives of the case's log-likelihood in p: r = 1, n =
    // 2, p = 0.5 gives w = 0, U = -8.
    const real64 U = w / (1 - p) - r / (p * p) / (1 - p);
    const real64 h = -(1 - c) * ((1 - c) * U * f[i] * f[i] + w * F2[i]);
    for (int32 s = 1; s <= k; ++s) {
      const real64 xs = design[i + static_cast<int64_t>(s - 1) * R];
      if (xs == 0) continue;
      for (int32 t = 1; t <= s; ++t)
        pbv(packed, s, t) += h * xs * design[i + static_cast<int64_t>(t - 1) * R];
    }
    if (rate) {
      // Mixed derivative of rate and eta; the lone w arises because the slope of p in eta, (1 - c)
      // f, itself depends on c.
      const real64 g = -f[i] * ((1 - c) * (1 - F[i]) * U - w);
      for (int32 t = 1; t <= k; ++t)
        pbv(packed, k + 1, t) += g * design[i + static_cast<int64_t>(t - 1) * R];
      rr -= U * (1 - F[i]) * (1 - F[i]);
    }
  }
  if (rate) pbv(packed, k + 1, k + 1) = rr;
}

void PBCOVM(int32& status, real64* packed, const flag& rate, const int32& k, void* W) {
  const int32 K = k + (rate ? 1 : 0);
  status = 0;
  const int32 handle = XSTNEW(W, 0, K);
  if (handle == 0) {
    status = 1;
    return;
  }
  int32& list = *pbint(W, handle);
  int32 saved = 0;
  if (QNOMEM(saved, 8, K, 8, W)) {
    status = 1;
    XSTDSP(W, 0, handle);
    return;
  }
  real64* diag = pbreal(W, saved);
  // The sweep overwrites packed, so the original diagonal is kept for the tolerance test.
  for (int32 s = 1; s <= K; ++s) diag[s - 1] = pbv(packed, s, s);
  XSTCLR(list, K);
  for (int32 p = 1; p <= K; ++p) {
    real64 tol = 0;
    LTRTOL(packed, diag, list, p, tol);
    // Written negated so that a NaN tolerance also stops the sweep; status then becomes 2.
    if (!(tol >= 1e-5)) break;
    LTRSWP(K, packed, p, list);
  }
  if (XSTSIZ(list) < K) status = 2;
  XSTDSP(W, 0, handle);
  FREMEM(saved, 8, 8, K, W);
}
