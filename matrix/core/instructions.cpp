// The instruction stack: appending with per-type defaults, growth, the emitters, constant
// workspace, and the statement line table that maps source lines to first instructions.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"

namespace mtc {

// Returns the new instruction's 1-based index, or 0 when the table is full and cannot grow. ITCNT
// is unchanged on a 0, so the emitters test for it before they write operands.
int32 EMITIN(const int32& type, void* W) {
  if (MXCMN.ITCNT >= MXCMN.ITCAP && INSGRO(W) <= 0) return 0;
  const int32 n = ++MXCMN.ITCNT;
  INTYP(W, n) = type;
  INSINI(n, W);
  return n;
}

// Lowering ITCNT, as forget() does after a failed statement, lets a slot be used again with its
// old operands still in it. The types listed here get theirs cleared; the default case leaves the
// slot as it was.
void INSINI(int32 n, void* W) {
  switch (INTYP(W, n)) {
    case I_PUSHCMX: INOP1(W, n) = INOP2(W, n) = INJMP(W, n) = 0; break;
    case I_PUSHVAR: case I_ROWMARK: case I_CONS: case I_LOOPINI: INOP1(W, n) = 0; break;
    case I_OPER: case I_SUBSCR: case I_LOOPTST: INOP1(W, n) = INOP2(W, n) = 0; break;
    // A fresh jump is unconditional (kind 1) and not pending (INOP2 0), as XQTJMP reads these
    // fields.
    case I_JUMP: INOP1(W, n) = 1; INOP2(W, n) = 0; INJMP(W, n) = 0; break;
    case I_PUSHCON: std::memset(INRV(W, n), 0, 8); break;
    default: break;
  }
}

// TBGROW moves the columns and raises ITCAP. Instruction indexes stay valid across a growth, but
// references into the old columns do not.
int32 INSGRO(void* W) {
  if (MXCMN.ITCAP <= 0 || MXCMN.INTYPE <= 0 || MXCMN.INRVAL <= 0) return 0;
  int32* cols[] = {&MXCMN.INTYPE, &MXCMN.INOP1, &MXCMN.INOP2, &MXCMN.INJMP};
  const int32 widths[] = {1, 1, 1, 1};
  return TBGROW(W, cols, widths, 4, &MXCMN.INRVAL, MXCMN.ITCAP, IN_STEP);
}

int32 NXTINS(void* W) { return MXCMN.ITCNT + 1; }

int32 EMTHLT(const int32& code, void* W) {
  const int32 n = EMITIN(I_HALT, W);
  if (n > 0) {
    INOP1(W, n) = HALT_MARK;
    INOP2(W, n) = code;
  }
  return n;
}

void EMTCMX(int32 rows, int32 cols, int32 record, void* W) {
  const int32 n = EMITIN(I_PUSHCMX, W);
  if (n > 0) {
    INOP1(W, n) = rows;
    INOP2(W, n) = cols;
    INJMP(W, n) = record;
  }
}

void EMTVAR(int32 od, void* W) {
  const int32 n = EMITIN(I_PUSHVAR, W);
  if (n > 0) INOP1(W, n) = od;
}

void EMTROW(int32 ordinal, void* W) {
  const int32 n = EMITIN(I_ROWMARK, W);
  if (n > 0) INOP1(W, n) = ordinal;
}

int32 EMTOPR(int32 op, int32 count, void* W) {
  const int32 n = EMITIN(I_OPER, W);
  if (n > 0) {
    INOP1(W, n) = op;
    INOP2(W, n) = count;
  }
  return n;
}

void EMTSUB(int32 count, int32 fetch, void* W) {
  const int32 n = EMITIN(I_SUBSCR, W);
  if (n > 0) {
    INOP1(W, n) = count;
    INOP2(W, n) = fetch;
  }
}

void EMTPOP(void* W) { EMITIN(I_POP, W); }

void EMTCNS(int32 count, void* W) {
  const int32 n = EMITIN(I_CONS, W);
  if (n > 0) INOP1(W, n) = count;
}

void EMTEMP(void* W) { EMITIN(I_EMPTY, W); }

// A pending value of 1 marks a target not yet known. XQTJMP refuses to run a jump that still
// carries it.
void EMTJMP(int32 target, int32 pending, void* W) {
  const int32 n = EMITIN(I_JUMP, W);
  if (n > 0) {
    INOP1(W, n) = 1;
    INJMP(W, n) = target;
    INOP2(W, n) = pending;
  }
}

// Kind 3 jumps when the condition is greater than 0, kind 2 when it is not. Every when_true other
// than 1 gives kind 2.
void EMTJPC(int32 target, int32 when_true, int32 pending, void* W) {
  const int32 n = EMITIN(I_JUMP, W);
  if (n > 0) {
    INJMP(W, n) = target;
    INOP2(W, n) = pending;
    INOP1(W, n) = when_true == 1 ? 3 : 2;
  }
}

// The 8 bytes go in unconverted, so a constant may be text as well as a number.
void EMTCON8(const void* bytes, void* W) {
  const int32 n = EMITIN(I_PUSHCON, W);
  if (n > 0) CHMVNN(bytes, 1, INRV(W, n), 1, 8);
}

void EMTCON(const real64& value, void* W) { EMTCON8(&value, W); }

// XQTLPI takes four operands when nostep is 0 and three otherwise. A stepfirst of 1 says the step
// was pushed before the last value.
void EMTLPI(int32 nostep, int32 stepfirst, void* W) {
  const int32 n = EMITIN(I_LOOPINI, W);
  if (n > 0) {
    INOP1(W, n) = nostep;
    INOP2(W, n) = stepfirst;
  }
}

// The operands sit the other way round from EMTJMP: the target is in INOP2 and the pending mark in
// INOP1, where XQTLPJ looks for them.
void EMTLPT(int32 target, int32 pending, void* W) {
  const int32 n = EMITIN(I_LOOPTST, W);
  if (n > 0) {
    INOP2(W, n) = target;
    INOP1(W, n) = pending;
  }
}

int32 EMTLPX(void* W) { return EMITIN(I_LOOPEXT, W); }

int32 LINTAB(void* W) {
  // One growth adds a fixed step, so a statement far down the source may need several.
  while (MXCMN.LTSTMT > MXCMN.LTCAP)
    if (LTGROW(W) <= 0) return 0;
  if (MXCMN.LTLAST < MXCMN.LTSTMT) {
    const int32 e = NXTINS(W);
    for (int32 k = MXCMN.LTLAST + 1; k <= MXCMN.LTSTMT; ++k) LTIN(W, k) = e;
    MXCMN.LTLAST = MXCMN.LTSTMT;
  }
  return MXCMN.LTSTMT;
}

int32 LTGROW(void* W) {
  if (MXCMN.LTCAP <= 0 || MXCMN.LTINST <= 0) return 0;
  int32* cols[] = {&MXCMN.LTINST};
  const int32 widths[] = {1};
  return TBGROW(W, cols, widths, 1, nullptr, MXCMN.LTCAP, LT_STEP);
}

}  // namespace mtc

namespace mtc {

// The result is a tag, the record number plus 200, so record 5 gives 205. A result of 0 means no
// workspace, either because n was not positive or because an allocation failed.
int32 CONWSP(const int32& n, void* W) {
  if (n <= 0) return 0;
  const int32 r = GETFR(W);
  if (r <= 0 || CMNGLB.ERRFLG) return 0;
  int32 a = 0;
  GETVSP(a, n, W);
  if (a <= 0) return 0;
  SECINS(r, a, n, W);
  return r + 200;
}

// Undoes the tag of CONWSP. A tag of 0 quietly gives location 0, while other values up to 200 are
// reported as errors.
int32 GTVLOC(const int32& record, void* W) {
  if (record == 0) return 0;
  if (record > 200) {
    const int32 r = record - 200;
    // The bound on r is tested before the column is read, so a bad tag cannot index past the
    // table.
    if (MXCMN.ARTYPE > 0 && r <= MXCMN.ATCAP && COL(W, MXCMN.ARTYPE, r) == 3)
      return COL(W, MXCMN.ARLOC, r);
    INTERR("GTVLOC: INVALID ALLOCATION RECORD TYPE", 38);
    return 0;
  }
  INTER1("GTVLOC: TAG IS TOO SMALL=", 25, record);
  return 0;
}

}  // namespace mtc
