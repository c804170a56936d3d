// Univariate F tests of one multivariate hypothesis: per dependent variable the sums of squares,
// mean squares, F and its significance, partial eta squared, noncentrality and observed power;
// R squared in place of the sums of squares for the regression of a pure regression design.
#include <algorithm>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"

void UNIFTS(const real64* H, const real64* E, real64* TAB, const int32& n, const int32& nt,
            const int32& p, const int32& q, const real64& dfe, const real64* X) {
  const MnvCtl& c = MNVCTL;
  const real64 miss = c.MISVAL;
  const bool power = c.PWRALF > 0.0;
  const int32 ncp = c.PSEFSZ ? 9 : 8;   // the power columns move left without effect sizes
  const int32 used = 7 + (c.PSEFSZ ? 1 : 0) + (power ? 2 : 0);
  const bool rsquared = MNVHDG.REGEFF && c.NWFAC < 1 && c.DUMFAC;
  auto tab = [&](int32 i, int32 j) -> real64& { return TAB[(i - 1) + static_cast<long>(j - 1) * nt]; };
  auto diag = [n](const real64* A, int32 i) { return A[(i - 1) + static_cast<long>(i - 1) * n]; };
  const real64 ratio = q == 0 ? 0.0 : dfe / q;

  for (int32 i = 1; i <= p; ++i) {
    for (int32 j = 1; j <= used; ++j) tab(i, j) = miss;
    tab(i, 2) = diag(H, i);
    tab(i, 3) = diag(E, i);
    if (q != 0) tab(i, 4) = diag(H, i) / q;
    if (dfe != 0) tab(i, 5) = tab(i, 3) / dfe;
    real64 r = 0.0;
    // An error sum of squares negligible beside the unadjusted one leaves no test.
    if (q != 0 && !QZRDIF(tab(i, 3) + diag(X, i), diag(X, i), 1.0)) {
      r = 1.0 / tab(i, 3);
      const real64 f = tab(i, 2) * ratio * r;
      if (f >= 0.0) {
        tab(i, 6) = f;
        tab(i, 7) = FSIGMV(f, q, dfe);
        if (c.PSEFSZ) tab(i, 8) = tab(i, 2) / (tab(i, 2) + tab(i, 3));
        if (power && dfe > 0) {
          tab(i, ncp) = tab(i, 2) / tab(i, 5);
          tab(i, ncp + 1) = POWRMV(q, dfe, tab(i, ncp), MNVCTL.LFALSE);
        }
      }
    }
    if (q == 0) tab(i, 2) = miss;
    if (rsquared) {
      if (r == 0.0) {
        tab(i, 2) = tab(i, 3) = miss;
      } else {
        const real64 x = tab(i, 2) * r;
        const real64 rsq = x / (1.0 + x);
        tab(i, 2) = rsq;
        if (dfe != 0) tab(i, 3) = std::max(rsq - (1.0 - rsq) * q / dfe, 0.0);
      }
    }
  }
}
