// Multivariate criteria of one hypothesis from its roots: Wilks' lambda of roots i..s with
// Rao's F (dimension reduction), Pillai, Hotelling and Roy, effect sizes and observed power.
// Statistics that cannot be formed stay system-missing, never a failure value of the host.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "manova/signif/signif.h"

real64 FSIGMV(const real64& f, const int32& df1, const real64& df2) {
  // The host gives 2.0 when it cannot evaluate (degrees of freedom not positive, f not a number).
  const real64 sig = SIGF(f, df1, df2);
  return sig >= 0.0 && sig <= 1.0 ? sig : MNVCTL.MISVAL;
}

real64 POWRMV(const real64& df1, const real64& df2, const real64& ncp, const flag& flg) {
  const real64 miss = MNVCTL.MISVAL;
  if (ISSYSM(ncp) || !std::isfinite(ncp) || ncp < 0.0) return miss;
  const real64 fc = DFINVR(MNVCTL.PWRALF, df1, df2);
  if (fc < 0.0) return miss;
  const real64 below = FSIGNF(fc, df1, df2, ncp, MNVCTL.PWRAPP, flg);
  if (below < 0.0 || below > 1.0) return miss;
  return 1.0 - below;
}

void MVCRIT(real64* R, void* LBL, real64* C, real64* ev, real64* P, const int32& n,
            const int32& p, const int32& q, const real64& dfe, const int32& s, real64* ES,
            const flag& flg) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  const real64 miss = c.MISVAL;
  const real64 eps = CMNMCH.EPSMCH;
  auto r = [&](int32 i, int32 j) -> real64& { return R[(i - 1) + static_cast<long>(j - 1) * n]; };
  auto crit = [&](int32 i, int32 j) -> real64& { return C[(i - 1) + (j - 1) * 4]; };
  h.NSIGRT = 0;
  h.NDISFN = 1;
  if (s < 1) return;

  // Negative roots are rounding. They are clamped before any product or sum, so that Wilks'
  // lambda never exceeds 1 and agrees with the traces.
  for (int32 i = 0; i < s; ++i) ev[i] = std::max(ev[i], 0.0);
  P[s - 1] = 1.0 + ev[s - 1];
  for (int32 j = s - 1; j >= 1; --j) P[j - 1] = (1.0 + ev[j - 1]) * P[j];

  real64 trace = 0.0, pillai = 0.0;
  for (int32 i = 1; i <= s; ++i) {
    const real64 lambda = ev[i - 1];
    const int32 pi = p - i + 1, qi = q - i + 1;
    const real64 df1 = static_cast<real64>(pi) * qi;
    const real64 t = pi * qi == 2 ? 1.0
                                  : std::sqrt((df1 * df1 - 4.0) /
                                              (static_cast<real64>(pi) * pi + static_cast<real64>(qi) * qi - 5.0));
    const real64 df2 = (t * (2.0 * dfe + qi - pi - 1) - df1 + 2.0) / 2.0;
    const real64 y = std::exp(-std::log(P[i - 1]) / t);   // lambda of roots i..s to the 1/t

    PSBSET(c.PLINE, c.PLEN);
    PSBI(c.PLINE, c.PLEN, i);
    PSBH(c.PLINE, c.PLEN, " TO ", 4);
    PSBI(c.PLINE, c.PLEN, s);
    PSBX(c.PLINE, c.PLEN, 10);
    PSBEND(c.PLINE, c.PLEN);
    CHMVCN(c.PLINE, 1, LBL, (i - 1) * 8 + 1, 8);

    r(i, 2) = P[i - 1] == 0.0 ? 1.0 : 1.0 / P[i - 1];
    r(i, 3) = (1.0 - y) / y * df2 / df1;
    r(i, 4) = df1;
    r(i, 5) = df2;
    r(i, 6) = FSIGMV(r(i, 3), static_cast<int32>(df1), df2);
    r(i, 10) = std::fabs(lambda) > eps ? std::sqrt(lambda / (1.0 + lambda)) : 0.0;
    if (!ISSYSM(r(i, 6)) && r(i, 6) <= c.DISALP) ++h.NSIGRT;
    if (std::fabs(lambda) >= eps) {
      trace += lambda;
      pillai += lambda / (1.0 + lambda);
    }
  }
  h.NDISFN = std::max(h.NSIGRT, 1);
  const real64 theta = ev[0] / (1.0 + ev[0]);
  h.MVCM = (std::abs(q - p) - 1) / 2.0;
  h.MVCN = (dfe - p - 1) / 2.0;

  // Pillai
  const int32 pdf1 = s * std::max(p, q);
  const real64 pdf2 = s * (dfe - p + s);
  crit(1, 1) = pillai;
  crit(1, 2) = miss;
  crit(1, 3) = pdf1;
  crit(1, 4) = pdf2;
  crit(1, 5) = miss;
  if (pdf1 != 0 && pdf2 != 0 && pillai != 0.0) crit(1, 5) = 0.0;
  if (pillai != s) {
    crit(1, 2) = pdf2 * pillai / ((s - pillai) * pdf1);
    crit(1, 5) = FSIGMV(crit(1, 2), pdf1, pdf2);
  }
  // Hotelling: no F without positive error df
  const real64 hdf1 = s * (2.0 * h.MVCM + s + 1.0), hdf2 = 2.0 * (s * h.MVCN + 1.0);
  crit(2, 1) = trace;
  crit(2, 3) = hdf1;
  crit(2, 4) = hdf2;
  crit(2, 2) = crit(2, 5) = miss;
  if (hdf2 > 0.0) {
    crit(2, 2) = hdf2 * trace / (hdf1 * s);
    crit(2, 5) = FSIGMV(crit(2, 2), static_cast<int32>(hdf1), hdf2);
  }
  // Wilks: the first dimension-reduction row
  for (int32 j = 1; j <= 5; ++j) crit(3, j) = r(1, j + 1);
  // Roy's largest root
  crit(4, 1) = theta;
  crit(4, 2) = theta * dfe / q;
  crit(4, 3) = q;
  crit(4, 4) = dfe;
  crit(4, 5) = FSIGMV(crit(4, 2), q, dfe);

  if (c.PSEIGN) {
    for (int32 i = 1; i <= s; ++i) {
      const real64 lambda = ev[i - 1];
      r(i, 7) = lambda;
      // Every root negligible: no share of the trace can be given.
      r(i, 8) = trace > 0.0 ? 100.0 * lambda / trace : miss;
      r(i, 9) = i > 1 && !ISSYSM(r(i, 8)) ? r(i, 8) + r(i - 1, 9) : r(i, 8);
      if (h.REGEFF) {
        r(i, 11) = r(i, 10) * r(i, 10);
        r(i, 12) = c.NNZERR > 0 ? 100.0 * r(i, 11) / c.NNZERR : miss;
        r(i, 13) = i > 1 && !ISSYSM(r(i, 12)) ? r(i, 12) + r(i - 1, 13) : r(i, 12);
      }
    }
    if (trace > 0.0) r(s, 9) = 100.0;
  }

  if (!c.PSEFSP && !(c.PWRALF > 0.0)) return;
  for (int32 k = 0; k < 9; ++k) ES[k] = miss;
  ES[0] = pillai / s;
  ES[1] = trace / s / (1.0 + trace / s);
  ES[2] = 1.0 - std::pow(crit(3, 1), 1.0 / s);
  if (!(c.PWRALF > 0.0)) return;
  if (q <= 1) {
    ES[3] = trace * pdf2;
    ES[6] = POWRMV(pdf1, pdf2, ES[3], flg);
    return;
  }
  // A size of 1 (perfect separation) has no finite noncentrality.
  if (ES[0] < 1.0) ES[3] = pdf2 * ES[0] / (1.0 - ES[0]);
  if (hdf2 > 0.0) ES[4] = trace * hdf2 / s;
  if (ES[2] < 1.0) ES[5] = crit(3, 4) * ES[2] / (1.0 - ES[2]);
  const real64 df1[3] = {static_cast<real64>(pdf1), hdf1, crit(3, 3)};
  const real64 df2[3] = {static_cast<real64>(pdf2), hdf2, crit(3, 4)};
  for (int32 k = 0; k < 3; ++k) {
    const real64 power = POWRMV(df1[k], df2[k], ES[3 + k], flg);
    ES[6 + k] = ISSYSM(power) ? miss : std::max(power, 0.01);
  }
}
