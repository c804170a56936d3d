// Roy-Bargman stepdown F tests (each variable after those before it, from the pivots of the
// factors of H + E and of E) and the averaged F tests of consecutive blocks of variables.
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"

void STPDWN(real64* S, const int32& n, const int32& p, const int32& q, const real64& dfe,
            const real64* w, const real64* u) {
  const real64 miss = MNVCTL.MISVAL;
  auto s = [&](int32 i, int32 j) -> real64& { return S[(i - 1) + static_cast<long>(j - 1) * n]; };
  for (int32 i = 1; i <= p; ++i) {
    const real64 dfi = dfe - i + 1;   // one error df less per variable stepped out
    s(i, 4) = q;
    s(i, 5) = dfi;
    for (int32 j = 1; j <= 3; ++j) s(i, j) = miss;
    s(i, 6) = miss;
    if (dfi <= 0 || q <= 0) continue;
    const real64 ui = u[i - 1] * u[i - 1], wi = w[i - 1] * w[i - 1];
    s(i, 2) = ui / dfi;
    s(i, 1) = (wi - ui) / q;
    if (s(i, 2) == 0.0) continue;
    s(i, 3) = s(i, 1) / s(i, 2);
    s(i, 6) = FSIGMV(s(i, 3), q, dfi);
  }
}

void AVGFTS(real64* TAB, void* LBL, const int32& nt, const int32& p, const int32& q,
            const real64& dfe) {
  MnvCtl& c = MNVCTL;
  const real64 miss = c.MISVAL;
  const int32 m = c.NAVTST, b = c.NAVBLK;
  auto tab = [&](int32 i, int32 j) -> real64& { return TAB[(i - 1) + static_cast<long>(j - 1) * nt]; };
  for (int32 j = 1; j <= m; ++j) tab(p + j, 2) = tab(p + j, 3) = 0.0;
  const real64 hq = static_cast<real64>(p) * q, he = static_cast<real64>(p) * dfe;
  for (int32 j = 1; j <= m; ++j) {
    const int32 row = p + j, first = (j - 1) * b + 1, last = j * b;
    PSBSET(c.PLINE, c.PLEN);
    PSBI(c.PLINE, c.PLEN, first);
    PSBH(c.PLINE, c.PLEN, " to ", 4);
    PSBI(c.PLINE, c.PLEN, last);
    PSBX(c.PLINE, c.PLEN, 10);
    PSBEND(c.PLINE, c.PLEN);
    CHMVCN(c.PLINE, 1, LBL, (row - 1) * 8 + 1, 8);
    // A variable without sums of squares is left out of the pooled sums.
    for (int32 i = first; i <= last; ++i) {
      if (!ISSYSM(tab(i, 2)) && !ISSYSM(tab(row, 2))) tab(row, 2) += tab(i, 2);
      if (!ISSYSM(tab(i, 3)) && !ISSYSM(tab(row, 3))) tab(row, 3) += tab(i, 3);
    }
    for (int32 k = 4; k <= 7; ++k) tab(row, k) = miss;
    if (hq > 0.0) tab(row, 4) = tab(row, 2) * m / hq;
    if (he > 0.0) tab(row, 5) = tab(row, 3) * m / he;
    if (!ISSYSM(tab(row, 4)) && !ISSYSM(tab(row, 5)) && tab(row, 5) != 0.0) {
      tab(row, 6) = tab(row, 4) / tab(row, 5);
      tab(row, 7) = FSIGMV(tab(row, 6), q * b, dfe * b);
    }
  }
}
