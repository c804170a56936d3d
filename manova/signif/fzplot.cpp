// The half-normal plot of |z|, the absolute Fisher transform of each error correlation,
// against the expected values of a half-normal sample of its size.
#include "manova/signif/fzplot.h"
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"

// Turns error correlations into absolute Fisher z values and plots them against half-normal
// expectations. FZPLOT gathers the z values and their range for HRNPLT, which sorts them in place,
// fills the expected values, sets up the character plot in grid and then defines the chart.
// Through drawn and refused FZPLOT learns the outcome, and it prints the grid only if it was set
// up and either QXYLOW holds or the chart was refused.
void HRNPLT(real32* values, const int32& m, const real32& vmin, const real32& vmax,
            real32* expected, int32* grid, const int32& grdlen, const char* label,
            const int32& nlabel, const int32& width, const int32& height, void* W,
            const char* name, flag& refused, bool& drawn) {
  drawn = false;
  if (m < 1) return;
  SRTR(values, m);
  const real32 d = static_cast<real32>(6 * m + 1);
  real32 emin = CMNMCH.R4HIGH, emax = CMNMCH.R4LOW;
  for (int32 i = 1; i <= m; ++i) {
    // The i-th sorted value is paired with the normal quantile of p, which lies between 0.5 and 1,
    // so the expected values are positive. For m = 10, p runs from 32/61 = 0.525 to 59/61 = 0.967.
    const real64 p = (3.0 * (i + m) - 1.0) / d;
    expected[i - 1] = CNPER(p);
    emin = std::min(emin, expected[i - 1]);
    emax = std::max(emax, expected[i - 1]);
  }
  int32 status = 0;
  CHPLOT(grid, grdlen, vmin, vmax, emin, emax, 0, 0, width, height, label, nlabel,
         "Expected Normal Value", 21, "Half-Normal Plot", 16, " --::+    ", status);
  if (status < 0) return;
  drawn = true;
  HRCHRT(W, 4, vmin, vmax, emin, emax, m, name, 0, values, expected, values);
  CHPLAX(grid, values, 1, expected, 1, 0, 0, m, " ", 0);
  refused = 1;
  const int32 id = CMNXY.CHRTID;
  XYENDC(id, W);
  if (XYOKHI(id, W) >= 0) {
    XYPROM(id, 1, 0, W);
    refused = 0;
  }
}

void FZPLOT(const real64* ssead, const int32& ndep, const int32& p, const real64* /*stdev*/,
            int32* grid, const int32& grdlen, real32* zvals, real32* evals, int32* Wi) {
  // Without error degrees of freedom there are no correlations to plot.
  if (MNVHDG.DFERR <= 0) return;
  const real32 eps = CMNMCH.R4EPS;
  real32 zmin = CMNMCH.R4HIGH, zmax = CMNMCH.R4LOW;
  int32 k = 0;
  for (int32 i = 1; i < p; ++i) {
    for (int32 j = i + 1; j <= p; ++j) {
      const real64 r64 = ssead[(i - 1) + static_cast<int64_t>(j - 1) * ndep];
      // A correlation that could not be formed (a variable without variance) is no point.
      if (!std::isfinite(r64) || ISSYSM(r64) || std::fabs(r64) > 1.0) continue;
      const real32 r = static_cast<real32>(r64);
      // The test is on the rounded r: close to 1 or -1, eps / 2 keeps the logarithm finite, and
      // the lost sign is harmless because z is absolute. For r = 0.5, q = 0.5 / 1.5 and z = 0.549.
      const real32 q = 1.0f - std::fabs(r) >= eps ? (1.0f - r) / (r + 1.0f) : eps / 2.0f;
      const real32 z = std::fabs(0.5f * std::log(q));
      zvals[k++] = z;
      zmin = std::min(zmin, z);
      zmax = std::max(zmax, z);
    }
  }
  if (k == 0) return;
  static constexpr char LABEL[] = "FISHER'S Z-TRANSFORM OF CORRELATIONS";
  flag refused = 0;
  bool drawn = false;
  HRNPLT(zvals, k, zmin, zmax, evals, grid, grdlen, LABEL, 36, MNVCTL.PLTSIZ[4][0],
         MNVCTL.PLTSIZ[4][1], Wi, "        ", refused, drawn);
  if (drawn && (QXYLOW(0) || refused)) {
    NEEDLN(0);
    const int32 locs[1] = {1}, indents[1] = {1};
    CHPGRD(grid, locs, indents, 1, NEEDPG, NEEDLN);
    SECRUL();
  }
}
