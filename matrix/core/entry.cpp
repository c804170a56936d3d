// The MATRIX entry: clears the common area, compiles the program (or one statement at a time
// in statement mode) and runs it, closes the program's files, installs a new active file that
// SAVE wrote, gives back every table and prints the closing line on every path.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"

#include "support/linebuf.h"
#include "support/version.h"

namespace mtc {

void MXZERO() {
  long_names_reset();
  MxCmn& m = MXCMN;
  const int32 steof = m.STEOF;
  char hold[256];
  std::memcpy(hold, m.WRTHLD, sizeof hold);
  char words[NOPWORDS][4];
  std::memcpy(words, m.OPWORDS, sizeof words);
  std::memset(&m, 0, sizeof m);
  m.STEOF = steof;
  std::memcpy(m.WRTHLD, hold, sizeof hold);
  std::memcpy(m.OPWORDS, words, sizeof words);
  std::memset(m.SCSTMT, ' ', 8);
  std::memset(m.SCSUBC, ' ', 8);
  std::memset(m.SCTOKT, ' ', 8);
  std::memset(m.OPTBLK.OBMODE, ' ', 8);
  std::memset(m.EXWORD, ' ', 8);
  STMBEG = StatementStart();
}

void SSCLOS() {
  if (MXCMN.SSUNIT > 0) {
    FICLOS(MXCMN.SSUNIT);
    MXCMN.SSUNIT = 0;
  }
}

void RESREL(void* W) {
  MxCmn& m = MXCMN;
  if (m.ARTYPE > 0 && m.ATCAP >= 2) {
    int32 steps = 0;
    for (int32 r = COL(W, m.ARNEXT, 2); r > 0 && r <= m.ATCAP && steps < m.ATCAP; ++steps) {
      const int32 loc = COL(W, m.ARLOC, r), len = COL(W, m.ARLEN, r);
      if (loc != 0 && len != 0) {
        FREMEM(loc, 8, 8, len, W);
        COL(W, m.ARLOC, r) = COL(W, m.ARLEN, r) = 0;
      }
      r = COL(W, m.ARNEXT, r);
    }
  }
  m.ATSCR = 0;
}

void MXRELS(void* W) {
  RESREL(W);
  TBRELS(W);
}

void MXFINI(void* W) {
  MxCmn& m = MXCMN;
  SSCLOS();
  for (int32 k = 0; k < m.FLRDN; ++k) FICLOS(m.FLREAD[k] < 0 ? -m.FLREAD[k] : m.FLREAD[k]);
  if (m.HLDLEN > 0) FCPMV(m.HLDUNT, m.WRTHLD, m.HLDLEN);
  for (int32 k = 0; k < m.FLWRN; ++k) FICLOS(m.FLWRIT[k]);
  bool replaced = false;
  for (int32 k = 0; k < m.FLSVN; ++k) {
    if (m.FLSAVE[k] == CMNSYS.ACTHDL) replaced = true;
    else FICLOS(m.FLSAVE[k]);
  }
  if (m.FLMSAV > 0 && m.FLMSAV != CMNSYS.ACTHDL) {
    FICLOS(m.FLMSAV);
    const int32 saved = CMNDIC.CURDIC;
    CMNDIC.CURDIC = m.MSVDCT;
    DICTRU(0, W);
    CMNDIC.CURDIC = saved;
  } else if (m.FLMSAV > 0) {
    replaced = true;
  }
  // A SAVE that never wrote (it failed, and statement mode went on) leaves no record.
  if (!replaced || CMNGLB.ERRFLG || m.SVNREC <= 0) return;
  const int32 n = CMNGLB.GLB588;
  OBNEWF(W, m.SVNREC, 0, 0, CMNINS.INSREC, -1, 1);
  if (n > 0) {
    CMNGLB.GLB588 = n;
    for (int32 k = 1; k <= n && k <= 8; ++k) {
      CMNGLB.SPLVAR[k - 1] = k;
      CMNGLB.GLB556[k - 1] = k;
    }
  } else {
    CMNGLB.GLB588 = 0;
    CMNGLB.NSPLIT = 0;
  }
  CMNGLB.WGTVAR = 0;
  CMNGLB.GLB552 = 0;
  std::memset(CMAFIL.FILBLK, ' ', 8);
  CCLOCK(CMAFIL.FILDAT, CMAFIL.FILTIM);
  std::memset(CMAFIL.FILLAB, ' ', 64);
  std::memcpy(CMAFIL.FILLAB, "File created by MATRIX", 22);
  TRFLSV(W);
}

}  // namespace mtc

using namespace mtc;

extern "C" KORA_EXPORT void MATRIX(void* W) {
  const flag at_entry = CMNGLB.ERRFLG;
  flag stmreq = 0;
  MXZERO();
  int32 trerror = 0;
  const flag pending = CMNSYS.TRPEND;
  if (pending) {
    TRCHKE(W, trerror);
    TRFINL(W);
  }
  TRRDIC(W);
  // The data pass is opened whenever there is an active file, so that its split variables
  // (NSPLIT) are the file's own now and the program runs once per group.
  if (trerror == 0 && (pending || CMNDIC.CURDIC > 0)) {
    OBINIT(W);
    if (!at_entry && CMNGLB.ERRFLG) trerror = 12549;
  }
  if (trerror != 0) ERROR(trerror, 2, -4);
  if (trerror == 0 && CMNDIC.CURDIC <= 0) CMNGLB.NSPLIT = 0;
  if (CMNGLB.STMODE) CMNMCS.MCSSTA = 1;
  flag first = 1, done = 0;
  if (trerror == 0) {
    CMNGLB.ERRFLG = 0;
    SHOMEM(W);
  }
  do {
    MXCOMP(W, first, done, stmreq);
    first = 0;
    if (at_entry && !CMNGLB.NOEXEC && !CMNGLB.ERRFLG && !CMNGLB.STMODE) {
      ERROR(12582, 1, 1);
      break;
    }
    if (!CMNGLB.ERRFLG && !CMNGLB.NOEXEC) {
      MXEXEC(W);
    }
  } while (CMNGLB.STMODE && !done);
  if (!CMNGLB.NOEXEC) MXFINI(W);
  else SSCLOS();   // the paging file is the run's own, also in a check
  MXRELS(W);
  CMNGLB.ERRFLG = CMNGLB.ERRFLG || at_entry;
  if (pending) TRENDP(W, 0);
  DSPLCK(1, 2);
  char buf[133];
  LBCLR(buf);
  LBSTR(buf, "------ END MATRIX -----");
  LBPRT(1, 2, buf);
  if (stmreq) CMNGLB.STMODE = 1;
  if (CMNGLB.STMODE) CMNMCS.MCSSTA = 0;
}
