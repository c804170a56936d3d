// Every statistic of one hypothesis against one error term, for the printer to read: univariate
// and averaged F tests, the roots (of H relative to E, or for the covariate regression relative
// to H + E), the multivariate criteria with effect sizes and power, the stepdown tests.
#include <algorithm>
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "manova/signif/signif.h"

void HYPTST(real64* Z, real64* H, const real64* E, real64* F, real64* UT, void* ULBL, real64* R,
            void* RLBL, real64* T, const void* names, const int32& n, const int32& nt,
            real64* Wr, real64* ev, const int32& p, int32& ierr, int32* Wi, real64* ES,
            const flag& flg, const real64* X, const real64* gm, const real64* S) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  MnvWka& w = MNVWKA;
  const int32 q = h.DFHYP;
  const real64 dfe = h.ERRDFR;
  const int32 s = std::min(p, q);
  const bool usable = !ISSYSM(c.RACCUM);   // the error matrix could be factored
  auto at = [n](int32 i, int32 j) { return (i - 1) + static_cast<long>(j - 1) * n; };
  real64* work1 = Wr + (w.IWORK1 - 1);
  real64* work2 = Wr + (w.IWORK2 - 1);
  real64* corwrk = Wr + (w.IWORK3 - 1);
  real64* diage = Wr + (w.IDIAGE - 1);

  h.NROOTS = s;
  ierr = 0;
  h.ERRDFS = std::sqrt(std::max(dfe, 0.0));
  for (int32 j = 1; j <= 6; ++j) R[at(1, j)] = c.MISVAL;

  if (q != 0) {
    h.STPFAI = 0;
    for (int32 i = 1; i <= p; ++i)
      for (int32 j = i; j <= p; ++j) T[at(j, i)] = H[at(i, j)] + E[at(j, i)];
    if (usable) {
      std::vector<real64> scale(static_cast<size_t>(p));
      REFSCL(scale.data(), 1, p, Wr);
      int32 rejected = 0;
      CHOLRF(T, n, p, c.LFALSE, c.TOLEPS, rejected, scale.data());
      if (rejected != 0) h.STPFAI = 1;
      for (int32 i = 1; i <= p; ++i) {
        work2[i - 1] = T[at(i, i)];
        if (h.REGEFF) work1[i - 1] = T[at(i, i)];
      }
    }
  }

  UNIFTS(H, E, UT, n, nt, p, q, dfe, X);
  if (c.PSAVER && !c.WSDFLG) AVGFTS(UT, ULBL, nt, p, q, dfe);
  if (!usable || q == 0) return;

  if (h.REGEFF)
    HYPEIG(H, T, work1, Z, ev, corwrk, n, p, s, ierr);
  else
    HYPEIG(H, F, diage, Z, ev, corwrk, n, p, s, ierr);
  if (ierr != 0) return;

  if (h.REGEFF) {
    real64* theta = Wr + (w.IEIGN2 - 1);
    for (int32 i = 0; i < s; ++i) {
      // A squared canonical correlation of 1 has no finite root relative to E.
      if (!(ev[i] < 1.0)) {
        ierr = -1;
        return;
      }
      theta[i] = ev[i];
      ev[i] = ev[i] / (1.0 - ev[i]);
    }
  }
  MVCRIT(R, RLBL, &h.MVCTAB[0][0], ev, corwrk, n, p, q, dfe, s, ES, flg);
  if (c.PSSTEP && !h.STPFAI) STPDWN(R + static_cast<long>(13) * n, n, p, q, dfe, work2, diage);
}
