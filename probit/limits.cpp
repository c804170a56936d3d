// Fiducial limits: the effective doses at 35 response probabilities with their 95 % limits
// per level, and the relative median potency of every pair of levels with its limits.
#include <cmath>
#include <initializer_list>
#include "probit/probit.h"

namespace {

constexpr real64 PROBS[35] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09,
                              0.10, 0.15, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50,
                              0.55, 0.60, 0.65, 0.70, 0.75, 0.80, 0.85, 0.90, 0.91,
                              0.92, 0.93, 0.94, 0.95, 0.96, 0.97, 0.98, 0.99};

// Shared set-up of both reports.
struct Setup {
  real64 h0, lb, t, g, b, V11;
  bool wide;
};

Setup setup(const real64* V, const real64* X, bool hetero, real64 factor, int32 df, bool wide) {
  const PbtBlk& pb = PBTBLK;
  const int32 L = pb.PBNNEL;
  Setup s;
  s.h0 = std::sqrt(CMNMCH.SMLNUM);
  s.lb = (pb.PBNOLG || pb.PBLNAT) ? 1.0 : std::log(pb.PBLBAS);
  s.wide = wide;
  s.t = hetero ? TCRIT(df) : 1.96;
  s.b = X[L];
  s.V11 = pbv(V, L + 1, L + 1);
  if (std::fabs(s.b) > s.h0) {
    s.g = s.t * s.t * s.V11 / (s.b * s.b);
    if (hetero) s.g *= factor;
  } else {
    s.g = 2.0;
  }
  return s;
}

// Back to the dose scale; out of range gives 0 below and system-missing above.
real64 back(real64 u, real64 lb) {
  const real64 e = PBTBLK.PBLNAT ? u : u * lb;
  if (e < -708) return 0;
  if (e < 709) return std::exp(e);
  return PBTBLK.PBSYSM;
}

// Fieller's limits, on the log-dose scale, for a ratio m = n / b of a numerator n to the slope
// b: v is the variance of n, c minus its covariance with b. False when the limits do not exist
// (the quadratic has no real roots).
bool fieller(const Setup& s, real64 m, real64 v, real64 c, bool hetero, real64 factor,
             real64& lo, real64& hi) {
  const real64 G = s.g * (v - c * c / s.V11);
  real64 D = m * m * s.V11 + 2 * m * c + v - G;
  if (hetero) D *= factor;
  if (D < 0) return false;
  const real64 centre = m + s.g * (m + c / s.V11) / (1 - s.g);
  const real64 half = s.t * std::sqrt(D) / (std::fabs(s.b) * (1 - s.g));
  lo = centre - half;
  hi = centre + half;
  return true;
}

// Values of one row of a limits table, each after a blank.
struct Field {
  real64 value;
  int32 width, decimals;
};
void put_fields(std::initializer_list<Field> fields) {
  for (const Field& f : fields) {
    pbblank(1);
    pbputr(f.value, f.width, f.decimals);
  }
}

}  // namespace

void PBCONF(void* W, const real64* V, const real64* X, const int32& nlev, const int32* counts,
            const char* dose, const flag& logit, const flag& hetero, const real64& factor,
            const int32& df) {
  PbtBlk& pb = PBTBLK;
  const int32 L = pb.PBNNEL;
  const Setup s = setup(V, X, hetero, factor, df, pb.PBPWID >= 90 && !pb.PBNOLG);
  const real64 miss = pb.PBSYSM;
  real64 z[35];
  for (int32 i = 0; i < 35; ++i)
    z[i] = logit ? std::log(PROBS[i] / (1 - PROBS[i])) : static_cast<real64>(CNPER(PROBS[i]));
  const int32 n = ICHWDC(dose, 1, 8, 32);
  const char* labels = reinterpret_cast<const char*>(pbreal(W, pb.PBLLAB));
  int32 j = 0;
  for (int32 v = 0; v < nlev; ++v) {
    if (counts[v] == 0) continue;
    ++j;
    PBPAGE(0);
    PRTBLK(1);
    pbstart();
    pbtext(" Confidence Limits for Effective ");
    pbtext(dose, 8);
    pbprint();
    PRTBLK(2);
    PBPAGE(3);
    if (pb.PBNLEV > 1) {
      pbstart();
      pbblank(2);
      pbtext(pb.PBFNAM, 8);
      pbputi(pb.PBFMIN + v, 5);
      pbblank(2);
      pbtext(labels + 16 * v, 16);
      pbprint();
      PRTBLK(1);
      PBPAGE(2);
    }
    pbstart();
    pbblank(28);
    pbtext("95% Confidence Limits");
    if (s.wide) {
      pbblank(21);
      pbtext("95% Confidence Limits");
    }
    pbprint();
    pbstart();
    pbtext("  Prob");
    pbblank(14 - n);
    pbtext(dose, n);
    pbblank(9);
    pbtext("Lower");
    pbblank(9);
    pbtext("Upper");
    if (s.wide) {
      pbblank(9 - n);
      pbtext("LOG(");
      pbtext(dose, n);
      pbtext(")");
      pbblank(9);
      pbtext("Lower");
      pbblank(9);
      pbtext("Upper");
    }
    pbprint();
    PRTBLK(1);
    PBPAGE(3);
    const real64 V22 = pbv(V, j, j), V12 = pbv(V, L + 1, j);
    for (int32 i = 0; i < 35; ++i) {
      ATNJMP(W);
      real64 ed = miss, lower = miss, upper = miss, m = miss, lo = miss, hi = miss;
      if (std::fabs(s.b) > s.h0) {
        m = (z[i] - X[j - 1]) / s.b;
        ed = pb.PBNOLG ? m : back(m, s.lb);
        if (s.g < 1 && fieller(s, m, V22, V12, hetero, factor, lo, hi)) {
          lower = pb.PBNOLG ? lo : back(lo, s.lb);
          upper = pb.PBNOLG ? hi : back(hi, s.lb);
        }
      }
      pbstart();
      pbputr(PROBS[i], 6, 2);
      put_fields({{ed, 13, 5}, {lower, 13, 5}, {upper, 13, 5}});
      if (s.wide) put_fields({{m, 13, 5}, {lo, 13, 5}, {hi, 13, 5}});
      pbprint();
      PBPAGE(1);
    }
  }
}

void PBRMPO(const real64* V, const real64* X, const int32& nlev, const int32* counts,
            const flag& hetero, const real64& factor, const int32& df) {
  PbtBlk& pb = PBTBLK;
  const int32 L = pb.PBNNEL;
  const Setup s = setup(V, X, hetero, factor, df, pb.PBPWID >= 90);
  const real64 miss = pb.PBSYSM;
  PBPAGE(0);
  PRTBLK(1);
  pbstart();
  pbtext(" Estimates of Relative Median Potency");
  pbprint();
  PRTBLK(2);
  PBPAGE(3);
  pbstart();
  pbblank(28);
  pbtext("95% Confidence Limits");
  if (s.wide) {
    pbblank(10);
    pbtext("LOG");
    pbblank(9);
    pbtext("95% Confidence Limits");
  }
  pbprint();
  pbstart();
  pbblank(2);
  pbtext(pb.PBFNAM, 8);
  pbblank(4);
  pbtext("Estimate");
  pbblank(7);
  pbtext("Lower");
  pbblank(9);
  pbtext("Upper");
  if (s.wide) {
    pbblank(8);
    pbtext("Estimate");
    pbblank(7);
    pbtext("Lower");
    pbblank(9);
    pbtext("Upper");
  }
  pbprint();
  PRTBLK(1);
  PBPAGE(3);
  int32 i = 0;
  for (int32 v = 0; v < nlev; ++v) {
    if (counts[v] == 0) continue;
    ++i;
    int32 k = i;
    for (int32 w = v + 1; w < nlev; ++w) {
      if (counts[w] == 0) continue;
      ++k;
      const real64 Vd = pbv(V, i, i) - 2 * pbv(V, k, i) + pbv(V, k, k);
      // Covariance of the slope with the difference a_k - a_i whose ratio to the slope is
      // the log potency: its sign decides on which side of m the limits lean.
      const real64 Cd = pbv(V, L + 1, k) - pbv(V, L + 1, i);
      real64 rmp = miss, lower = miss, upper = miss, m = miss, lo = miss, hi = miss;
      if (std::fabs(s.b) > s.h0) {
        m = (X[k - 1] - X[i - 1]) / s.b;
        rmp = back(m, s.lb);
        if (s.g < 1 && fieller(s, m, Vd, -Cd, hetero, factor, lo, hi)) {
          lower = back(lo, s.lb);
          upper = back(hi, s.lb);
        }
      }
      pbstart();
      pbputi(pb.PBFMIN + v, 3);
      pbtext(" VS.");
      pbputi(pb.PBFMIN + w, 3);
      put_fields({{rmp, 11, 5}, {lower, 11, 5}, {upper, 13, 5}});
      if (s.wide) put_fields({{m, 15, 5}, {lo, 11, 5}, {hi, 13, 5}});
      pbprint();
      PBPAGE(1);
    }
  }
}
