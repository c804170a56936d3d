// Observed and expected frequencies: every accepted case with its covariates as the model
// uses them, its subjects and responses, the responses the fit expects and the residual.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "probit/probit.h"

void PBFREQ(void* W, const int32& nlev, const int32& R, const int32& nacc, const flag& logit,
            const real64* design, const real64* responses, const real64* subjects,
            const int32* counts, const real64* X) {
  PbtBlk& b = PBTBLK;
  const int32 L = b.PBNNEL, C = b.PBNCOV;
  const real64 c = X[L + C];
  // Covariate columns that fit beside the fixed columns; none on a page under 77 columns.
  const int32 q = std::clamp((b.PBPWID - 66) / 11, 0, C);
  const char* names = reinterpret_cast<const char*>(pbint(W, b.PBLCVN));
  PBPAGE(0);
  PRTBLK(1);
  pbstart();
  pbtext(" Observed and Expected Frequencies");
  pbprint();
  PRTBLK(2);
  PBPAGE(3);
  pbstart();
  pbblank(4);
  if (b.PBVFAC != 0) pbblank(8);
  // Over a covariate's name, the logarithm its column holds.
  char log[16] = "";
  if (!b.PBNOLG && b.PBLNAT) std::snprintf(log, sizeof log, "LN");
  else if (!b.PBNOLG) std::snprintf(log, sizeof log, "LOG%.4g", b.PBLBAS);
  const int32 loglen = static_cast<int32>(std::strlen(log));
  for (int32 k = 0; k < q; ++k) {
    pbblank(9 - loglen);
    pbtext(log, loglen);
    pbblank(2);
  }
  pbtext("Number of    Observed    Expected");
  pbprint();
  pbstart();
  pbblank(2);
  if (b.PBVFAC != 0) pbtext(b.PBFNAM, 8);
  for (int32 k = 0; k < q; ++k) {
    pbblank(3);
    const int32 w = ICHWDC(names + 8 * k, 1, 8, 32);
    pbblank(8 - w);
    pbtext(names + 8 * k, w);
  }
  pbtext("   Subjects   Responses   Responses    Residual     Prob");
  pbprint();
  PRTBLK(1);
  PBPAGE(3);
  int32 row = 0;
  for (int32 v = 0; v < nlev && row < nacc; ++v) {
    if (counts[v] == 0) continue;
    for (int32 i = row; i < row + counts[v]; ++i) {
      ATNJMP(W);
      const real64 eta = DDOT(L + C, design + i, R, X, 1);
      real64 F, f;
      if (logit) LOGITF(eta, F, f);
      else PROBTF(eta, F, f);
      const real64 P = c + (1 - c) * F, E = subjects[i] * P;
      pbstart();
      pbblank(2);
      if (b.PBVFAC != 0) {
        pbputi(b.PBFMIN + v, 5);
        pbblank(3);
      }
      for (int32 k = 0; k < q; ++k) {
        pbblank(1);
        pbputr(design[i + static_cast<int64_t>(L + k) * R], 10, 2);
      }
      pbputr(subjects[i], 11, 1);
      pbblank(1);
      pbputr(responses[i], 11, 1);
      pbblank(1);
      pbputr(E, 11, 3);
      pbblank(1);
      pbputr(responses[i] - E, 11, 3);
      pbblank(2);
      pbputr(P, 7, 5);
      pbprint();
      PBPAGE(1);
    }
    row += counts[v];
    PRTBLK(1);
    PBPAGE(1);
  }
}
