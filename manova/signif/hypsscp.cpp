// Hypothesis SSCP of one effect or design column: the sum of the outer products of its rows of
// orthogonal estimates, block traces in the averaged pass, then adjusted for the covariates as
// the dependent block of H + E adjusted for them, less the adjusted error SSCP.
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "manova/signif/signif.h"

void HYPSSC(const real64* R, real64* H, const real64* E, const real64* Ea, const real64* U,
            real64* w, const int32& n, const int32& nU, int32* Wi, const real64* gm,
            const real64* S) {
  const MnvCtl& c = MNVCTL;
  const MnvHdg& h = MNVHDG;
  const int32 m = c.ANLNVR, p = c.NVARTE, qc = c.NCOV, nq = c.NCOV - c.NCOVDR;
  const int32 c1 = h.HCFRST, c2 = h.HCLAST;
  auto at = [n](int32 i, int32 j) { return (i - 1) + static_cast<long>(j - 1) * n; };

  for (int32 j = 1; j <= m; ++j)
    for (int32 i = j; i <= m; ++i) {
      real64 v = c1 == 0 ? R[at(i, j)]
                         : DOTP(0.0, &U[(c1 - 1) + static_cast<long>(i - 1) * nU], 1, c2 - c1 + 1,
                                &U[(c1 - 1) + static_cast<long>(j - 1) * nU], 1);
      if (nq != 0) v += E[at(i, j)];
      H[at(i, j)] = H[at(j, i)] = v;
    }
  if (c.AVGPAS) AVGBLK(H, n, m, p + qc);
  if (nq == 0 || h.DFERR == 0) return;

  // The covariate block of H + E as L L'; the count of rejected pivots is not kept: it is not
  // the error term's singularity, which the driver reads from NCVREJ.
  const int32 k = h.CVFRST;
  std::vector<real64> scale(static_cast<size_t>(qc));
  REFSCL(scale.data(), k, qc, reinterpret_cast<real64*>(Wi));
  int32 rejected = 0;
  CHOLRF(&H[at(k, k)], n, qc, c.LFALSE, c.TOLEPS, rejected, scale.data());
  TRIINV(&H[at(k, k)], &H[at(k, 1)], n, qc, p, 4, w);
  for (int32 j = 1; j <= p; ++j)
    for (int32 i = j; i <= p; ++i) {
      const real64 v = H[at(i, j)] - Ea[at(i, j)] - DOTP(0.0, &H[at(p + 1, i)], 1, qc, &H[at(p + 1, j)], 1);
      H[at(i, j)] = H[at(j, i)] = v;
    }
}
