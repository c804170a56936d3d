// Matrix-format output of one split group: a pooled N row, a MEAN and an N row per non-empty
// cell, the pooled within-cells STDDEV row and one CORR row per variable, the rows that the
// matrix-format input reads back. The host's writer adds the group's split values.
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "host/ctl/mtxfiles.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"

void MOWRIT(const real64* M, const real64* N, const int32* cellno, const real64* S,
            const int32& ncelne, const int32& ndep, void* W) {
  const MnvCtl& C = MNVCTL;
  const real64 missing = CMNGLB.SYSMVL;
  const int32 nf = C.DUMFAC ? 0 : C.NBFAC;
  std::vector<real64> pooled(static_cast<size_t>(std::max(nf, 1)), missing);
  std::vector<real64> values(static_cast<size_t>(std::max(nf, 1)));
  auto s = [&](int32 i, int32 j) { return S[(i - 1) + (j - 1) * ndep]; };
  const int32 zero = 0;
  const flag no = 0;
  int32 word = 0;

  MTXNOC(zero, no, word, W, nf, pooled.data());
  for (int32 k = 1; k <= ndep; ++k) MTXVOB(C.NCASR, W);
  MTXWRT(W);
  for (int32 c = 1; c <= ncelne; ++c) {
    int32 levels[20] = {0};
    CELLEV(cellno[c - 1], levels, C.LTRUE);
    for (int32 k = 0; k < nf; ++k) values[k] = levels[k];
    MTXMEA(W, nf, values.data());
    for (int32 k = 1; k <= ndep; ++k) MTXVOB(M[(c - 1) + (k - 1) * ncelne], W);
    MTXWRT(W);
    // Without factors the pooled N row is the one cell's count.
    if (nf == 0) continue;
    MTXNOC(zero, no, word, W, nf, values.data());
    for (int32 k = 1; k <= ndep; ++k) MTXVOB(N[c - 1], W);
    MTXWRT(W);
  }
  const real64 df = C.DFWTHR;
  MTXSTD(W, nf, pooled.data());
  for (int32 k = 1; k <= ndep; ++k) MTXVOB(df > 0.0 ? std::sqrt(s(k, k) / df) : 0.0, W);
  MTXWRT(W);
  for (int32 i = 1; i <= ndep; ++i) {
    MTXCRR(i, "CORR    ", W, nf, pooled.data());
    for (int32 j = 1; j <= ndep; ++j) {
      real64 r = missing;
      // A variable without spread has no correlation, not one of 0/0.
      if (df > 0.0 && s(i, i) > 0.0 && s(j, j) > 0.0)
        r = i == j ? 1.0 : CORREL(s(i, i), s(j, j), s(std::min(i, j), std::max(i, j)));
      MTXVOB(r, W);
    }
    MTXWRT(W);
  }
}
