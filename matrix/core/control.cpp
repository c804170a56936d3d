// Control structures: DO IF ... END IF, IF (condition) COMPUTE, LOOP ... END LOOP and BREAK
// become jumps. A forward jump whose target is not known yet is emitted pending, its target
// field holding the previous pending jump of the same structure; closing walks that chain.
#include "host/koractl.h"
#include "matrix/core/compiler.h"

namespace mtc {
namespace {

int32 top() { return MXCMN.SETOP; }
int32 stmt() { return MXCMN.SKTOP; }

// Code of the top semantic entry, then the entry is dropped.
void condition_code(void* W) {
  if (top() < 1) return;
  CGSSEN(top(), W);
  POPSEM(W);
}

bool doif_open(void* W) {
  if (stmt() == 0) {
    USRER2(12, 3);
    return false;
  }
  if (SKTY(W, stmt()) != SK_DOIF) {
    USRER2(13, 3);
    return false;
  }
  return true;
}

}  // namespace

int32 GJPLOC(int32 i, void* W) {
  if (i < 1 || i > MXCMN.ITCNT) {
    INTER2("GJPLOC. INSTR HAS NO JMP LOC.", 29, i, 0);
    return 0;
  }
  if (INTYP(W, i) == I_JUMP) {
    if (INOP2(W, i) == 0) INTERR("GJPLOC: INVALID JMP ADDRESS.", 28);
    return INJMP(W, i);
  }
  if (INTYP(W, i) == I_LOOPTST) {
    if (INOP1(W, i) == 0) INTERR("GJPLOC: INVALID LOOP JMP ADRESS.", 32);
    return INOP2(W, i);
  }
  INTER2("GJPLOC. INSTR HAS NO JMP LOC.", 29, i, INTYP(W, i));
  return 0;
}

void PATCHN(int32 head, int32 target, void* W) {
  // A chain is never longer than the instruction stack; a damaged one ends the walk.
  int32 steps = 0;
  for (int32 i = head; i > 0 && steps <= MXCMN.ITCNT; ++steps) {
    const int32 next = GJPLOC(i, W);
    PATLOC(i, target, W);
    i = next;
  }
}

void PSHST3(void* W) { STMPSH(SK_DOIF, W); }

void SMA052(void* W) {
  condition_code(W);
  if (stmt() == 0 || SKTY(W, stmt()) != SK_DOIF) return;
  SKCO(W, stmt()) = NXTINS(W);
  EMTJPC(0, 0, 1, W);
}

void SMA054(void* W) {
  if (CMNGLB.ERRFLG) return;   // a failed condition changes no branch of the DO IF
  if (!doif_open(W)) return;
  const int32 s = stmt();
  if (SKCO(W, s) == 0) {
    USRER2(189, 3);
    return;
  }
  const int32 j = NXTINS(W);
  EMTJMP(SKCH(W, s), 1, W);
  SKCH(W, s) = j;
  PATLOC(SKCO(W, s), NXTINS(W), W);
  condition_code(W);
  SKCO(W, s) = NXTINS(W);
  EMTJPC(0, 0, 1, W);
}

void SMA055(void* W) {
  if (!doif_open(W)) return;
  const int32 s = stmt();
  if (SKCO(W, s) == 0) {
    USRER2(189, 3);
    return;
  }
  const int32 j = NXTINS(W);
  EMTJMP(SKCH(W, s), 1, W);
  SKCH(W, s) = j;
  PATLOC(SKCO(W, s), NXTINS(W), W);
  SKCO(W, s) = 0;
}

void SMA057(void* W) {
  if (!doif_open(W)) return;
  const int32 s = stmt();
  if (SKCO(W, s) > 0) PATLOC(SKCO(W, s), NXTINS(W), W);
  PATCHN(SKCH(W, s), NXTINS(W), W);
  POPSTM(W);
}

void SMA059(void* W) {
  const int32 s = STMPSH(SK_IF1, W);
  condition_code(W);
  if (s <= 0) return;
  SKCH(W, s) = NXTINS(W);
  EMTJPC(0, 0, 1, W);
}

void PATPOP(void* W) {
  const int32 s = stmt();
  if (s == 0 || SKTY(W, s) != SK_IF1) {
    INTER1("PATPOP: NO IF ON THE STATEMENT STACK.", 37, s);
    return;
  }
  PATLOC(SKCH(W, s), NXTINS(W), W);
  POPSTM(W);
}

void PSHLOP(void* W) {
  const int32 s = STMPSH(SK_LOOP, W);
  if (s > 0) SKLT(W, s) = NXTINS(W);
}

void SMLPFI(void* W) {
  const int32 t = top();
  if (t < 3) return;
  const int32 node = SETYP(W, t - 2) == SE_EXPR ? SEV1(W, t - 2) : 0;
  const int32 s = node >= 1 && node <= MXCMN.ENCNT && ENTYP(W, node) == EN_OPERAND &&
                          ENCOD(W, node) == OK_NAME
                      ? ENAR1(W, node)
                      : 0;
  // A refused DO or a failed name: only the first value's code, no loop is touched.
  if (STMBEG.refused_do || s <= 0 || stmt() == 0 || SKTY(W, stmt()) != SK_LOOP) {
    CGSSEN(t, W);
    POPSEM(W); POPSEM(W); POPSEM(W);
    return;
  }
  const int32 type = SYTYP(W, s);
  if (type == SY_NEW || ((type == SY_ROUTINE || type == SY_FUNCTION) && SYBI(W, s) == 0)) {
    SYMBOD(s, W);
    if (STMBEG.shortage) {
      POPSEM(W); POPSEM(W); POPSEM(W);
      return;
    }
  } else if (type != SY_VAR) {
    USRER2(17, 3);
    CGSSEN(t, W);
    POPSEM(W); POPSEM(W); POPSEM(W);
    return;
  }
  const int32 od = SYOD(W, s);
  if (od <= 0) INTERR("SMLPFI.  VARIABLE HAS NO OD.", 28);
  for (int32 i = 1; i <= stmt(); ++i)
    if (SKTY(W, i) == SK_LOOP && SKCO(W, i) == od && od > 0) USRER2(16, 3);
  SKCO(W, stmt()) = od;
  CGSSEN(t, W);
  POPSEM(W); POPSEM(W); POPSEM(W);
}

void SMA064(void* W) {
  if (!STMBEG.refused_do && stmt() > 0 && SKTY(W, stmt()) == SK_LOOP) SKNB(W, stmt()) = 1;
}

void SMA063(void* W) {
  if (!STMBEG.refused_do && stmt() > 0 && SKTY(W, stmt()) == SK_LOOP) SKBT(W, stmt()) = 1;
}

void SMA062(void* W) {
  const int32 s = stmt();
  if (s == 0 || SKTY(W, s) != SK_LOOP) return;
  EMTVAR(SKCO(W, s), W);
  EMTLPI(SKNB(W, s), SKBT(W, s), W);
  const int32 t = NXTINS(W);
  SKLT(W, s) = t;
  EMTLPT(SKCH(W, s), 1, W);
  SKCH(W, s) = t;
}

void SMA075(void* W) {
  condition_code(W);
  const int32 s = stmt();
  if (s == 0 || SKTY(W, s) != SK_LOOP) return;
  const int32 j = NXTINS(W);
  EMTJPC(SKCH(W, s), 0, 1, W);
  SKCH(W, s) = j;
}

namespace {
void close_loop(bool conditional, void* W) {
  if (!INLOOP(W)) {
    USRER2(18, 3);
    return;
  }
  const int32 s = stmt();
  if (conditional) {
    // A condition that failed to compile leaves the loop open, as a syntax error does.
    if (CMNGLB.ERRFLG) return;
    condition_code(W);
    if (CMNGLB.ERRFLG) return;
    EMTJPC(SKLT(W, s), 0, 0, W);
  } else {
    EMTJMP(SKLT(W, s), 0, W);
  }
  PATCHN(SKCH(W, s), NXTINS(W), W);
  if (SKCO(W, s) > 0) EMTLPX(W);
  POPSTM(W);
}
}  // namespace

void SMA076(void* W) {
  close_loop(true, W);
  if (MXCMN.SETOP > 0) MXCMN.SETOP = 0;
}

void SMA077(void* W) { close_loop(false, W); }

void SMA065(void* W) {
  for (int32 i = stmt(); i >= 1; --i) {
    if (SKTY(W, i) != SK_LOOP) continue;
    const int32 j = NXTINS(W);
    EMTJMP(SKCH(W, i), 1, W);
    SKCH(W, i) = j;
    return;
  }
  USRER2(19, 3);
}

}  // namespace mtc
