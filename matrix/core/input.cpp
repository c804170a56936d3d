// The program input loop: positions the host's input on the program, runs the parser over
// the whole program (or one statement in statement mode), reports and skips failed
// statements, and checks at the end that no LOOP or DO IF is left open.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "support/linebuf.h"

namespace mtc {
namespace {

void display(int32 kind, int32 advance, CText text) {
  char buf[133];
  LBCLR(buf);
  LBSTR(buf, text);
  DSPLCK(kind, 1);
  LBPRT(kind, advance, buf);
}

// After a failed statement: the structures it opened are dropped and, in statement mode,
// the instructions it emitted, which would otherwise run with the next statement.
void forget(int32 open, flag reset, void* W) {
  MxCmn& m = MXCMN;
  if (m.SKTOP > open) m.SKTOP = open;
  if (CMNGLB.STMODE && m.ITCNT > STMBEG.itcnt) {
    m.ITCNT = STMBEG.itcnt;
    // Lines already entered past the dropped instructions start where the next one goes.
    if (m.LTINST != 0)
      for (int32 k = m.LTLAST; k >= 1 && LTIN(W, k) > m.ITCNT + 1; --k) LTIN(W, k) = m.ITCNT + 1;
  }
  STMBEG.sktop = m.SKTOP;
  STMBEG.itcnt = m.ITCNT;
}

}  // namespace

void MXCOMP(void* W, const flag& first, flag& done, flag& stmreq) {
  MxCmn& m = MXCMN;
  bool failed = false;
  if (done) return;
  const bool stmode = CMNGLB.STMODE != 0;
  if (first) {
    PRGBEG(W);
    m.SCEOFC = 77;
    m.SCEOFS = 0;
    if (CMNGLB.ERRFLG) goto skip_all;
    std::memset(m.WRTHLD, ' ', sizeof m.WRTHLD);
    MXTABS(W);
    if (CMNGLB.ERRFLG) goto skip_all;
  } else if (CMNGLB.ERRFLG) {
    if (!stmode) goto skip_all;
    SKPRST(W, 2);
    STMCLR();
  }
  for (;;) {
    int32 code = 0;
    flag reset = 0;
    const flag kept = CMNGLB.STMODE;
    stmreq = 0;
    MXPARS(code, reset, W);
    stmreq = !kept && CMNGLB.STMODE;
    CMNGLB.STMODE = kept;
    if (STMBEG.shortage) {
      // Tables that did not grow would fail every statement after this one.
      CMNGLB.ERRFLG = 1;
      goto skip_all;
    }
    if (STMBEG.failed) {
      failed = true;
      STMBEG.failed = 0;
    }
    // The structures open before the failed statement stay open; the ones it opened go.
    const int32 open = STMBEG.sktop;
    if (CMNGLB.ERRFLG) {
      failed = true;
      SKPRST(W, 2);
      STMCLR();
      forget(open, reset, W);
      if (m.SCCODE != m.SCEOFC) continue;
      break;
    }
    if (code >= 0) break;
    if (code != -999) SYNERR(code);
    if (CMNGLB.ERRFLG) failed = true;
    SKPRST(W, 2);
    STMCLR();
    forget(open, reset, W);
    if (m.SCCODE != m.SCEOFC) continue;
    break;
  }
  done = FINEND() || m.SCCODE == m.SCEOFC;
  if (!done) done = ENDMTX(CMASYS.CMDLIN, 80);
  if (!done) done = ENDMTX(CMASYS.CMDWRD, 15);
  if (!(stmode && !done) && m.SKTOP > 0 && m.SKTYPE != 0) {
    const int32 type = SKTY(W, m.SKTOP);
    if (type == SK_LOOP) ERROR(12479, 1, 3);
    else if (type == SK_DOIF) ERROR(12592, 1, 3);
    failed = true;
  }
  if (!stmode && !CMNGLB.NOEXEC) {
    CMNGLB.ERRFLG = failed;
    if (failed) return;
    GOEXEC(W);
    if (CMNGLB.ERRFLG) return;
  } else if (CMNGLB.NOEXEC && failed) {
    // A checked program with errors must not look clean.
    CMNGLB.ERRFLG = 1;
  }
  if (first) {
    char buf[133];
    LBCLR(buf);
    LBSTR(buf, "Run MATRIX procedure:");
    DSPLCK(1, 1);
    LBPRT(1, 1, buf);
  }
  return;
skip_all:
  SKPRST(W, 1);
  done = 1;
}

void PRGBEG(void* W) {
  if (!CMNGLB.STMODE) {
    if (!CMNSYS.FINMET) {
      ERROR(12545, 1, 3);
      SSCONC(W);
    }
  } else {
    SSNXT2(MXCMN.SCMODE, W);
  }
  // Comment lines before the first statement are passed over. The MATRIX command's own line
  // (indented, so it reads like one) stays the current line: it ends the skipping.
  while (CMTLIN()) {
    const int32 line = CMNSYS.LINCNT;
    SSCONC(W);
    if (CMNSYS.LINCNT == line && !CMNSYS.STPRD) break;
  }
}

bool CMTLIN() {
  const char* line = CMASYS.CMDLIN;
  if (CMNSYS.STPRD) return false;   // the end of the input is no comment
  return line[0] == ' ' || line[0] == '*' || (line[0] == '/' && line[1] == '*');
}

void PRGINP(void* W) {
  MxCmn& m = MXCMN;
  m.LTFRST = 0;
  m.LTSTMT = CMNSYS.LINCNT;
  TOKRST();
  if (!CMNSYS.FINMET) {
    CMNSYM.TOKLIN = CMNSYS.LINCNT;
    if (CMNSTK.ECHOFL) PRCARD();
    if (CMNGLB.STMODE) {
      ERROR(12568, 2, 3);
      SKPRST(W, 2);
      STMCLR();
    }
  }
  SSNXT2(m.SCMODE, W);
  m.EXCNT = m.EXSTAT = m.EXFILL = 0;
  m.EXOFF = 0;
  std::memset(m.EXWORD, ' ', 8);
  m.SCEOSF = 0;
}

void STMCLR() {
  CMNGLB.ERRFLG = 0;
  MXCMN.OTTOP = MXCMN.OTNVAR;
}

void SKPRST(void* W, int32 kind) {
  MxCmn& m = MXCMN;
  if (kind == 1) {
    bool shown = false;
    while (m.SCCODE != m.SCEOFC) {
      if (!shown) {
        DSPLCK(2, 2);
        char buf[133];
        LBCLR(buf);
        LBSTR(buf, "Rest of MATRIX input skipped.");
        LBPRT(2, 2, buf);
        LBCLR(buf);
        LBSTR(buf, " ");
        LBPRT(2, 1, buf);
        shown = true;
      }
      MXTOKN(W);
    }
    return;
  }
  int32 skipped = 0;
  while (!EOSTMT() && m.SCCODE != m.SCEOFC) {
    MXTOKN(W);
    ++skipped;
  }
  if (skipped > 0) {
    DSPLCK(2, 2);
    char buf[133];
    LBCLR(buf);
    LBSTR(buf, "The MATRIX statement skipped.");
    LBPRT(2, 2, buf);
    LBCLR(buf);
    LBSTR(buf, " ");
    LBPRT(2, 1, buf);
  }
}

void SYNERR(int32 code) {
  MxCmn& m = MXCMN;
  if (code == -2) {
    if (!CMNGLB.ERRFLG) USRERR(21, 1, 3);
  } else if (code <= -100) {
    USRERR(2, 1, 3);
    char name[12];
    TRMNAM(-code - 100, name);
    char buf[133];
    LBCLR(buf);
    LBSTR(buf, " Token ");
    LBSTR(buf, CText(name, 12));
    LBSTR(buf, " expected.");
    DSPLCK(2, 1);
    LBPRT(2, 1, buf);
  } else if (code == -5) {
    USRERR(2030, 1, 3);
  } else {
    USRERR(2, 1, 3);
  }
  if (operand_went_on()) {
    display(2, 1, "An operand with operators must be in parentheses, as in PRINT (A / B);");
    display(2, 1, "after the operand a \"/\" starts a subcommand.");
  } else if (QBLNKC(m.SCSTMT, 8)) {
    display(2, 1, "Misspelled or incorrect keyword?");
  } else if (m.SCCTXT > 0) {
    char context[16];
    CTXNAM(m.SCCTXT, context);
    char buf[133];
    LBCLR(buf);
    LBSTR(buf, "Error in ");
    LBSTR(buf, CText(context, 16));
    LBSTR(buf, " of ");
    LBSTR(buf, CText(m.SCSTMT, 8));
    LBSTR(buf, " command.");
    DSPLCK(2, 1);
    LBPRT(2, 1, buf);
  }
}

}  // namespace mtc
