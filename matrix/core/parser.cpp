// The table-driven LL(1) parser: expands non-terminals by the production the current terminal
// selects, matches terminals, and hands every semantic action to the dispatcher. The stack
// holds at most 100 symbols; the grammar's lists are right-recursive, so depth follows nesting.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "support/linebuf.h"

namespace mtc {
namespace {

constexpr int32 STACK_MAX = 100;
int32 stack_[STACK_MAX];
int32 top_ = 0;

void scan_error() {
  char buf[133];
  LBCLR(buf);
  LBSTR(buf, "Scan error detected in parser.");
  DSPLCK(2, 1);
  LBPRT(2, 1, buf);
  SYNERR(-2);
}

// The code of a failure at non-terminal x with terminal t: the one terminal x would have
// taken, or the kind of token that stood there.
int32 failure_code(int32 x, int32 t) {
  int32 found = 0, count = 0;
  for (int32 u = 1; u <= NTERM; ++u) {
    if (LLSELECT(x, u) != 0) {
      ++count;
      found = u;
    }
  }
  if (count == 1) return -(100 + found);
  switch (t) {
    case T_RELOP: case T_EQUALS: case T_NOT: case T_AND: case T_OR: case T_XOR: case T_TO:
    case T_BY:
      return -5;
    default:
      return -1;
  }
}

int32 before_ = 0, failed_at_ = 0;   // the tokens before and at a syntax error
int32 slashes_ = 0;                  // "/" read in the statement

bool compute_word() {
  static const char WORD[1][9] = {"COMPUTE "};
  return IABNDX(CText(CMASYM.TOKTXT, 8), WORD, 1) == 1 && CMNSYM.TOKLEN <= 8;
}

}  // namespace

void PSTKER(int32 kind) {
  if (kind == 1) ERROR(12540, 1, 3);
  else ERROR(12541, 1, 3);
}

void SLSHTK(flag& fetch) {
  if (MXCMN.SCCODE != T_MGET) {
    fetch = 1;
    return;
  }
  CMNSYM.TOKCLS = TK_SYMBOL;
  CMNSYM.TOKCOD = TC_SLASH;
  std::memset(CMASYM.TOKTXT, ' ', sizeof CMASYM.TOKTXT);
  CMASYM.TOKTXT[0] = '/';
  CMNSYM.TOKLEN = 1;
  MXCMN.SCCODE = T_SLASH;
  MXCMN.SCSUB = 0;
  fetch = 0;
}

bool operand_went_on() {
  static const char STATEMENTS[4][9] = {"PRINT   ", "SAVE    ", "WRITE   ", "MSAVE   "};
  if (IABNDX(CText(MXCMN.SCSTMT, 8), STATEMENTS, 4) == 0) return false;
  switch (failed_at_) {
    case T_ADDOP: case T_MULOP: case T_POWOP: case T_RELOP: case T_AND: case T_OR:
    case T_XOR: case T_NOT:
      return true;
    case T_IDENT: case T_LPAREN: case T_INTEGER: case T_REAL:
      return before_ == T_SLASH && slashes_ == 1;   // the "/" right after the operand
    default:
      return false;
  }
}

void MXPARS(int32& code, flag& reset, void* W) {
  const bool stmode = CMNGLB.STMODE != 0;
  code = 0;
  reset = 0;
  top_ = 0;
  before_ = failed_at_ = slashes_ = 0;
  stack_[top_++] = NT_START;
  int32 t = MXTOKN(W);
  while (t < 0) {
    scan_error();
    if (stmode) return;
    t = MXTOKN(W);
  }
  for (;;) {
    if (STMBEG.shortage) return;   // MXCOMP ends the program
    if (top_ == 0) {
      PSTKER(2);
      code = -999;
      return;
    }
    const int32 x = stack_[--top_];
    if (x >= NT_FIRST) {
      int32 p = LLSELECT(x, t);
      // The word COMPUTE after the condition of IF is scanned inside a statement, where only
      // clause keywords are classified: where no name fits, it is the keyword it spells.
      if (p == 0 && t == T_IDENT && compute_word() && LLSELECT(x, T_COMPUTE) != 0) {
        t = MXCMN.SCCODE = T_COMPUTE;
        p = LLSELECT(x, t);
      }
      if (p == 0) {
        code = failure_code(x, t);
        failed_at_ = t;
        return;
      }
      for (int32 k = LLLENGTH(p) - 1; k >= 0; --k) {
        if (top_ >= STACK_MAX) {
          PSTKER(1);
          code = -999;
          return;
        }
        stack_[top_++] = LLSYMBOL(p, k);
      }
    } else if (x > 0) {
      if (x != t) {
        code = -(100 + x);
        failed_at_ = t;
        return;
      }
      if (x == T_EOP) return;
      before_ = t;
      if (t == T_SLASH) ++slashes_;
      if (t == T_EOL) slashes_ = 0;   // the end of a statement
      flag fetch = 1;
      SLSHTK(fetch);
      t = fetch ? MXTOKN(W) : MXCMN.SCCODE;
      while (t < 0) {
        scan_error();
        if (stmode) return;
        SLSHTK(fetch);
        t = MXTOKN(W);
      }
    } else {
      const int32 a = -x;
      if (stmode && a == 34) {
        // A statement that failed in its semantics keeps its start: what it opened and
        // emitted is dropped, not run with the next statement.
        if (!CMNGLB.ERRFLG) {
          STMBEG.sktop = MXCMN.SKTOP;
          STMBEG.itcnt = MXCMN.ITCNT;
        }
        if (MXCMN.LTSTMT < STMBEG.line + 1) MXCMN.LTSTMT = STMBEG.line + 1;
        LINTAB(W);
        return;
      }
      if (a == 61) reset = 1;
      code = MXSEM(a, W);
      if (code != 0) return;
    }
  }
}

}  // namespace mtc
