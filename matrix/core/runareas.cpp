// Run-time areas, set up before the first instruction runs: the loop registers, the
// 200-location scratch area for one-location requests, and the workspace available; and
// RELEASE of one matrix.
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;


void RUNARE(void* W) {
  OPFORGET();
  if (CMNGLB.ERRFLG) return;
  CRINIT(W);
  if (CMNGLB.ERRFLG) return;
  // The scratch area stays pinned for the whole run, so it is never paged out; the host's
  // block routines manage its locations as a heap of their own.
  MXCMN.ATSCR = GETWS(NSLOTS, W);
  if (MXCMN.ATSCR == 0 || CMNGLB.ERRFLG) return;
  ASGNWS(MXCMN.ATSCR, W);
  const int32 loc = GTWLOC(MXCMN.ATSCR, W);
  if (loc <= 0) return;
  INMEM(NSLOTS, WLOC(W, loc));
  if (CMNGLB.ERRFLG) return;
  MXCMN.ATAVL = MEMAVL(W);
}

int32 XQTREL(void* W) {
  const int32 top = MXCMN.OTTOP;
  if (top <= MXCMN.OTNVAR) {
    inter2("XQTREL. NO OPERAND ON THE STACK.", top, MXCMN.OTNVAR);
    return 0;
  }
  const int32 k = GDIROD(top, W);
  if (k > 0) {
    FREEOD(k, W);
    return 1;
  }
  if (k < 0) return 0;
  char name[8];
  flag found = 0;
  GODNAM(name, top, found, W);
  if (found) {
    char line[133];
    LBCLR(line);
    LBSTR(line, "Matrix - '");
    LBNUMC(line, name, 1, 8);
    LBSTR(line, "' is undefined");
    DSPLCK(2, 1);
    LBPRT(2, 1, line);
  }
  ERRLIN(190, 2, W);
  return 0;
}

