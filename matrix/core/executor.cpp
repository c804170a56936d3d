// The executor: runs the instruction list once, or once per split-file group, interpreting the
// fourteen instruction types and handing every operator to the class dispatch.
#include <algorithm>
#include <cstring>
#include <string>
#include "matrix/core/groups.h"
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

bool failed() { return CMNGLB.ERRFLG != 0; }

void display(CText text, int32 kind, int32 advance) {
  char line[133];
  LBCLR(line);
  LBSTR(line, text);
  DSPLCK(kind, 1);
  LBPRT(kind, advance, line);
}

// Gives back the temporaries above the named variables and unlocks the control variables of
// loops that an error left running, so that a later statement can assign to them.
void settle(void* W) {
  if (MXCMN.OTTOP > MXCMN.OTNVAR) POPOPS(MXCMN.OTTOP - MXCMN.OTNVAR, W);
  for (int32 k = 1; k <= MXCMN.CRTOP; ++k) {
    const int32 var = CRVAR(W, k);
    if (var > 0 && var <= MXCMN.OTCAP) ODLOCK(W, var) = 0;
  }
  MXCMN.CRTOP = 0;
}

void halt(void* W) {
  const int32 code = INOP2(W, MXCMN.ITPC);
  if (code == 0) return;
  ERRLIN(58, 3, W);
  char line[133];
  LBCLR(line);
  LBSTR(line, "Error code is ");
  // Right-justified in 4 columns, wider for a code that needs more.
  LBINT(line, code, std::max(4, static_cast<int32>(std::to_string(code).size())));
  DSPLCK(2, 1);
  LBPRT(2, 1, line);
}

void push_constant(void* W) {
  const int32 k = PSHOPS(OD_DIRECT, W);
  if (k <= 0) return;
  ODROWS(W, k) = 1;
  ODCOLS(W, k) = 1;
  ODTEMP(W, k) = 1;
  const int32 rec = GETWS(1, W);
  ODALR(W, k) = rec;
  if (rec == 0 || failed()) return;
  // A slot of the scratch area is never paged: it needs no pinning.
  if (const int32 at = SCRLOC(rec, W)) {
    std::memcpy(WLOC(W, at), INRV(W, MXCMN.ITPC), 8);
    return;
  }
  ASGNWS(rec, W);
  if (failed()) return;
  const int32 loc = GTWLOC(rec, W);
  if (loc > 0) std::memcpy(WLOC(W, loc), INRV(W, MXCMN.ITPC), 8);
  FREEWS(rec, W);
}

void execute(int32 type, flag& running, void* W) {
  const int32 pc = MXCMN.ITPC;
  int32 k = 0;
  switch (type) {
    case I_HALT:
      halt(W);
      running = 0;
      break;
    case I_PUSHCMX:
      k = PSHOPS(OD_DIRECT, W);
      if (k <= 0) break;
      ODROWS(W, k) = INOP1(W, pc);
      ODCOLS(W, k) = INOP2(W, pc);
      ODALR(W, k) = INJMP(W, pc);
      ODNSUB(W, k) = 0;
      break;
    case I_PUSHVAR:
      k = PSHOPS(OD_INDIRECT, W);
      if (k > 0) ODROWS(W, k) = INOP1(W, pc);
      break;
    case I_ROWMARK:
      k = PSHOPS(OD_ROWMARK, W);
      if (k > 0) ODROWS(W, k) = INOP1(W, pc);
      break;
    case I_OPER:
      MXQTOP(W);
      break;
    case I_SUBSCR:
      if (MXCMN.OTTOP <= MXCMN.OTNVAR) {
        interr("XQTPRG. SUBSCRIPT WITH NO OPERAND ON THE STACK.");
        break;
      }
      ODNSUB(W, MXCMN.OTTOP) = INOP1(W, pc);
      if (INOP2(W, pc) == 1) XQTSBR(W);
      break;
    case I_POP:
      POPOPS(1, W);
      break;
    case I_CONS:
      XQTCON(W);
      break;
    case I_EMPTY:
      PSHOPS(OD_EMPTY, W);
      break;
    case I_JUMP:
      XQTJMP(running, W);
      break;
    case I_PUSHCON:
      push_constant(W);
      break;
    case I_LOOPINI:
      XQTLPI(W);
      break;
    case I_LOOPTST:
      XQTLPJ(running, W);
      break;
    case I_LOOPEXT:
      XQTLPC(W);
      break;
    default:
      inter1("XQTPRG: UNKNOWN MM INST TYPE=", type);
      break;
  }
}

}  // namespace

void MXEXEC(void* W) {
  const bool statement = CMNGLB.STMODE != 0;
  const int32 top = MXCMN.SKTOP;
  if (statement) {
    if (top > 0) {
      const int32 type = COL(W, MXCMN.SKTYPE, top);
      if (type == SK_LOOP) CMNMCS.MCSSTA = 2;
      if (type == SK_DOIF) CMNMCS.MCSSTA = 3;
      return;
    }
    CMNMCS.MCSSTA = 1;
  } else if (top > 0) {
    ERRLIN(1, 3, W);
  }
  // With split variables in force a program runs once per group, whether or not
  // transformations were pending at entry (they are applied there). Statement mode runs each
  // statement once; its GET of a split active file is refused instead.
  MXCMN.GRPRUN = CMNGLB.NSPLIT > 0 && CMNDIC.CURDIC > 0 && !statement;
  if (failed()) {
    display(statement ? CText("-- Cannot execute the statement because of error(s).")
                      : CText("-- Cannot execute the program because of error(s)."),
            2, 1);
    return;
  }
  if (!MXCMN.GRPRUN) {
    MXCMN.RUNFLG = 1;
    XQTPRG(W);
    MXCMN.RUNFLG = 0;
    if (statement) MXCMN.ENCNT = 0;
    return;
  }
  GroupCases& g = group_cases();
  CMNGLB.MORPAS = 1;
  OBPINI(W);
  MXCMN.OPTBLK.OBCVAL = -1;
  if (failed()) return;
  g.active = true;
  int64_t groups = 0;
  for (;;) {
    // The whole group is read first (the host prints its heading at its first case).
    g.width = CMNOBV.CASLEN;
    g.n = 0;
    g.values.clear();
    for (;;) {
      OBSERV(W);
      if (failed() || CMNGLB.EODATA || CMNGLB.EOGRP) break;
      ATNJMP(W);
      if (failed()) break;
      const real64* x = WLOC(W, CMNGLB.CASEIX);
      g.values.insert(g.values.end(), x, x + g.width);
      ++g.n;
    }
    if (failed()) break;
    // An active file without cases still runs the program once: its GET says there are none.
    if (g.n == 0 && groups > 0) break;
    // Each group's run starts as a fresh program: a matrix left by the previous group would
    // pass for this group's (MGET, for one, keeps a matrix that already exists).
    if (groups > 0) {
      for (int32 k = 1; k <= MXCMN.OTNVAR; ++k) {
        if (ODKIND(W, k) != OD_DIRECT) continue;
        ODLOCK(W, k) = 0;
        FREEOD(k, W);
      }
      if (failed()) break;
    }
    ++groups;
    MXCMN.ITPC = 1;
    MXCMN.RUNFLG = 1;
    XQTPRG(W);
    MXCMN.RUNFLG = 0;
    // A failing group ends the program: the later groups would only repeat the error.
    if (failed() || CMNGLB.EODATA) break;
  }
  OBPEND(W);
  g.active = false;
  g.n = 0;
  std::vector<real64>().swap(g.values);
}

namespace mtc {
GroupCases& group_cases() {
  static GroupCases cases;
  return cases;
}
}  // namespace mtc

void XQTPRG(void* W) {
  if (EMTHLT(0, W) <= 0) return;
  settle(W);
  SCRKEP(1, W);
  MXCMN.ITNEXT = MXCMN.ITPC;
  const bool statement = CMNGLB.STMODE != 0;
  flag running = 1;
  for (;;) {
    ATNJMP(W);
    if (!running) break;
    if (!failed()) {
      if (MXCMN.ITNEXT < 1 || MXCMN.ITNEXT > MXCMN.ITCNT) {
        if (!statement) inter1("XQTPRG. PROGRAM CTR VIOLATED MEMORY BOUNDS", MXCMN.ITNEXT);
        break;
      }
      MXCMN.ITPC = MXCMN.ITNEXT;
      MXCMN.ITNEXT = MXCMN.ITNEXT + 1;
      execute(INTYP(W, MXCMN.ITPC), running, W);
    }
    if (failed()) {
      running = 0;
      if (statement)
        LINECK(1);
      else
        display("--Error ends execution--", 2, 1);
      break;
    }
  }
  MXCMN.ITPC = MXCMN.ITCNT;
  MXCMN.ITCNT = MXCMN.ITCNT - 1;
  settle(W);
  SCRKEP(0, W);
}

void MXQTOP(void* W) {
  ATNJMP(W);
  if (failed()) return;
  const int32 op = INOP1(W, MXCMN.ITPC);
  const int32 code = op >= 1 && op <= NOPER ? OPRCODE(op) : 0;
  const int32 cls = code / 100, subclass = code % 100;
  if (cls < 1 || cls > 66) {
    inter2("MXQTOP. THIS OPERATOR'S MAJOR CLASS IS BAD.", op, code);
    return;
  }
  switch (cls) {
    case 18: case 27: case 33: case 38: case 39: case 40: case 41: case 42: case 43:
    case 44: case 45: case 48: case 50: case 51: case 52: case 53: case 54: case 55:
    case 56: case 57: case 58: case 61: case 62: case 63: case 64: case 65:
      MXQTO2(cls, subclass, W);
      return;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 19: case 20:
    case 21: case 22: case 23: case 24: case 25: case 26: case 28: case 29: case 30:
    case 31: case 32: case 34: case 35: case 36: case 37: case 46: case 47: case 49:
    case 59: case 60: case 66:
      MXQTO1(cls, subclass, W);
      return;
    default:
      inter2("MXQTOP. THIS OPERATOR'S MAJOR CLASS IS BAD.", op, code);
  }
}

