// Observed power: the noncentral F distribution below the critical value, exact or by the
// host's approximation as the POWER subcommand chose. The callers take 1 minus the result.
#include "host/koractl.h"
#include "manova/signif/signif.h"

real64 FSIGNF(const real64& x, const real64& df1, const real64& df2, const real64& ncp,
              const flag& approx, const flag& f) {
  if (approx) return DSGFNA(x, df1, df2, ncp);
  return DSGFNE(x, df1, df2, ncp, f);
}
