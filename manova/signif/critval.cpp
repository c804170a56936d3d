// Multipliers of the standard error for confidence intervals of parameter estimates and
// covariate coefficients: individual or joint, univariate (Scheffe, Bonferroni) or
// multivariate (Roy, Bonferroni, Wilks, Hotelling, and Pillai's trace as a bound on Roy's
// root). Roy's multiplier inverts the upper tail of the largest root of the multivariate beta
// distribution.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/signif/signif.h"

real64 RTTAIL(const real64& x, const real64& s, const real64& m, const real64& n) {
  if (x <= 1e-10) return 1.0;
  if (std::fabs(1.0 - x) <= 1e-10) return 0.0;
  if (!(s >= 1.0) || !std::isfinite(s)) return -1.0;
  const int32 si = static_cast<int32>(std::min(s, 1e6));
  const real64 a = m + 1.0, b = n + 1.0;
  if (si == 1) {
    const real64 q = CDBETA(x, a, b);
    return q < 0.0 ? q : 1.0 - q;
  }
  const real64 c = DLGAMA(m + n + s + 1.0) - DLGAMA(s / 2.0 + m + 0.5) -
                   DLGAMA(s / 2.0 + n + 0.5) + DLGAMA(m + n + s + 0.5) -
                   DLGAMA(s / 2.0 + m + n + 1.0) - DLGAMA(s / 2.0) + 0.5 * std::log(M_PI);
  const real64 e = std::exp(c);
  real64 P = m + s < 308.0 ? std::pow(1.0 - x, n + 1.0) * std::pow(x, m + s) : 0.0;
  real64 B = 0.0, sign = 1.0, R0 = 1.0, R1 = 1.0, S = 0.0;
  for (int32 k = 1; k <= si - 1; ++k) {
    const real64 D = m + n + s + 1.0 - k;
    B = e * R0 * R1 / D - (s + m + 1.0 - k) * B / D;
    P /= x;
    sign = -sign;
    S += sign * B * P;
    R1 = (s / 2.0 + m + 0.5 - k / 2.0) * R1 / (m + n + s + 0.5 - k / 2.0);
    R0 = (s - k) * R0 / k;
  }
  if (si % 2 == 0) return -S;
  const real64 q = CDBETA(x, a, b);
  return q < 0.0 ? q : 1.0 - (S + q);
}

// The bracket [0, 1] starts from the tail's true end values 1 - alpha and -alpha, and the
// search reports failure rather than a point it did not converge to: with known ends a root
// close to 1 is still found, and an unconverged point would be a wrong interval.
real64 RTCRIT(const real64& alpha, const real64& s, const real64& m, const real64& n) {
  if (!(alpha > 0.0 && alpha < 1.0)) return -1.0;
  real64 a = 0.0, ga = 1.0 - alpha, b = 1.0, gb = -alpha;
  for (int32 i = 0; i < 4; ++i) {
    const real64 x = (a + b) / 2.0;
    const real64 v = RTTAIL(x, s, m, n);
    if (v < 0.0) return -1.0;
    const real64 d = v - alpha;
    if (d * ga > 0.0) {
      a = x;
      ga = d;
    } else {
      b = x;
      gb = d;
    }
  }
  if (std::fabs(ga) >= std::fabs(gb)) {
    std::swap(a, b);
    std::swap(ga, gb);
  }
  for (int32 i = 0; i < 50; ++i) {
    if (ga == gb) return -1.0;
    const real64 x = a - (a - b) * ga / (ga - gb);
    const real64 v = RTTAIL(x, s, m, n);
    if (v < 0.0) return -1.0;
    const real64 d = v - alpha;
    if (d * ga > 0.0) {
      gb /= 2.0;
    } else {
      b = a;
      gb = ga;
    }
    a = x;
    ga = d;
    if (std::fabs(a - b) <= 1e-5 && std::fabs(d) <= 1e-8) return x;
  }
  return -1.0;
}

void CRTVAL(const real64& P, const real64& k, const real64& dfe, const real64& p,
            const flag& indiv, const flag& multiv, const int32& method, real64& result) {
  const int32 m = std::clamp(method, 1, 6);
  const real64 alpha = 1.0 - P;
  // The callers may pass one variable as k and as the result.
  const real64 count = k;
  const real64 c = indiv ? 1.0 : count;
  result = -1.0;
  if (!(c > 0.0) || !(dfe > 0.0) || !(alpha > 0.0 && alpha < 1.0)) return;

  if (!multiv) {
    if (m == 2) {
      const real64 t = DTINVR(1.0 - alpha / c, dfe);
      result = t < 0.0 ? -1.0 : t;
    } else {
      const real64 F = DFINVR(P, c, dfe);
      result = F <= 0.0 ? -1.0 : std::sqrt(c * F);
    }
    return;
  }

  const real64 a = p, b = c;
  if (!(a > 0.0)) return;
  const real64 s = std::min(a, b);
  const real64 M = (std::fabs(a - b) - 1.0) / 2.0;
  const real64 N = (dfe - a - 1.0) / 2.0;
  switch (m) {
    case 2: {
      const real64 t = DTINVR(1.0 - alpha / (a * b), dfe);
      result = t < 0.0 ? -1.0 : t;
      return;
    }
    case 4: {
      // Wilks' approximation covers the k parameters as passed, even for individual intervals.
      const real64 d = a * a + count * count - 5.0;
      real64 t = 0.0;
      if (d != 0.0) {
        const real64 ratio = (a * a * count * count - 4.0) / d;
        if (ratio > 0.0) t = std::sqrt(ratio);
      }
      if (t == 0.0) t = 1.0;
      const real64 df1 = a * count;
      const real64 df2 = (dfe - (a - count + 1.0) / 2.0) * t - (a * count - 2.0) / 2.0;
      if (!(df1 > 0.0) || !(df2 > 0.0)) return;
      const real64 F = DFINVR(P, df1, df2);
      if (F < 0.0) return;
      const real64 x = F * df1 / df2;
      const real64 lambda = std::pow(1.0 / (1.0 + x), t);
      if (!(lambda > 0.0)) return;
      result = std::sqrt(dfe * (1.0 - lambda) / lambda);
      return;
    }
    case 5: {
      const real64 df1 = s * (2.0 * M + s + 1.0);
      const real64 df2 = 2.0 * (s * N + 1.0);
      if (!(df1 > 0.0) || !(df2 > 0.0)) return;
      const real64 F = DFINVR(P, df1, df2);
      if (F < 0.0) return;
      result = std::sqrt(dfe * s * df1 * F / df2);
      return;
    }
    case 6: {
      const real64 df1 = s * std::max(a, b);
      const real64 df2 = s * (dfe + s - a);
      if (!(df1 > 0.0) || !(df2 > 0.0)) return;
      const real64 F = DFINVR(P, df1, df2);
      if (F < 0.0) return;
      const real64 x = F * df1 / df2;
      // The largest root never exceeds the trace, so the critical trace V bounds Roy's
      // critical root: sqrt(dfe V / (1 - V)) covers at least the level. From V = 1 on the
      // bound is infinite.
      const real64 V = s * x / (x + 1.0);
      if (!(V < 1.0)) {
        ERROR(12226, 1, 1);
        return;
      }
      result = std::sqrt(dfe * V / (1.0 - V));
      return;
    }
    default: {   // Roy; Scheffe's multivariate intervals use it too
      const real64 theta = RTCRIT(alpha, s, M, N);
      if (theta <= 0.0 || theta >= 1.0) return;
      result = std::sqrt(dfe * theta / (1.0 - theta));
      return;
    }
  }
}
