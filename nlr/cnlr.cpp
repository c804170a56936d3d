// The CNLR entry. Constrained estimation needs the host's optimiser.
#include "nlr/nlrctl.h"

namespace {

void release_bounds(void* W, int32 n) {
  NlrCtl& c = NLRCTL;
  const int32 total = n + c.NCLIN + c.NCNLN;
  if (c.ALOC != 0) FREMEM(c.ALOC, 8, 8, c.NCLIN * n, W);
  if (c.BLLOC != 0) FREMEM(c.BLLOC, 8, 8, total, W);
  if (c.BULOC != 0) FREMEM(c.BULOC, 8, 8, total, W);
  if (c.CNLLOC != 0) FREMEM(c.CNLLOC, 8, 4, c.NCNLN, W);
  c.ALOC = c.BLLOC = c.BULOC = c.CNLLOC = 0;
}

}  // namespace

extern "C" KORA_EXPORT void CNLR(void* W) {
  NlrCtl& c = NLRCTL;
  c = NlrCtl();
  int32 n = 1;
  CNRPRS(W, n);
  CMNGLB.SAVCNT = c.NNEWVR;
  OBINIT(W);
  if (!CMNGLB.NOEXEC && !CMNGLB.ERRFLG) ERROR(16694, 2, 3);   // the optimiser is not built yet
  release_bounds(W, n);
  if (c.CASLOC != 0) FREMEM(c.CASLOC, 4, 4, c.NMDVAR + 2, W);
  c.CASLOC = 0;
}

