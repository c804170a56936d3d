// Compile-time stacks: enodes, the semantic stack, the statement stack of open structures,
// and the patching of a pending jump once its target is known.
#include "host/koractl.h"
#include "matrix/core/compiler.h"

namespace mtc {
namespace {

// The column locations and the capacity live in MXCMN. ENRVAL has an argument of its own, which
// the other two stacks pass as null.
int32 grow_enodes(void* W) {
  int32* const cols[] = {&MXCMN.ENTYPE, &MXCMN.ENCODE, &MXCMN.ENARG1, &MXCMN.ENARG2};
  const int32 widths[] = {1, 1, 1, 1};
  return TBGROW(W, cols, widths, 4, &MXCMN.ENRVAL, MXCMN.ENCAP, EN_STEP);
}

int32 grow_semantic(void* W) {
  int32* const cols[] = {&MXCMN.SEMTYP, &MXCMN.SEMV1, &MXCMN.SEMV2, &MXCMN.SEMV3};
  const int32 widths[] = {1, 1, 1, 1};
  return TBGROW(W, cols, widths, 4, nullptr, MXCMN.SECAP, SE_STEP);
}

int32 grow_statements(void* W) {
  int32* const cols[] = {&MXCMN.SKCHN,  &MXCMN.SKTYPE, &MXCMN.SKCOND,
                         &MXCMN.SKNOBY, &MXCMN.SKBYTO, &MXCMN.SKLTOP};
  const int32 widths[] = {1, 1, 1, 1, 1, 1};
  return TBGROW(W, cols, widths, 6, nullptr, MXCMN.SKCAP, SK_STEP);
}

}  // namespace

// Returns the new node's number, or 0 when there is no table or it cannot grow, so callers must
// test it before indexing.
int32 PSHNOD(int32 type, void* W) {
  if (MXCMN.ENTYPE == 0) return 0;
  if (MXCMN.ENCNT >= MXCMN.ENCAP && grow_enodes(W) == 0) return 0;
  const int32 n = ++MXCMN.ENCNT;
  ENTYP(W, n) = type;
  // Slots are reused, so old values remain. An operand gets only ENCOD cleared; its builder must
  // set the value fields.
  if (type == EN_OPERAND) {
    ENCOD(W, n) = 0;
  } else if (type == EN_OPERATOR || type == EN_LIST) {
    ENCOD(W, n) = ENAR1(W, n) = ENAR2(W, n) = 0;
  }
  return n;
}

// Returns 0 like PSHNOD on failure. An SE_PLACE entry keeps whatever values the slot held, so
// readers must look at the type first.
int32 PSHSEM(int32 type, void* W) {
  if (MXCMN.SEMTYP == 0) return 0;
  if (MXCMN.SETOP >= MXCMN.SECAP && grow_semantic(W) == 0) return 0;
  const int32 t = ++MXCMN.SETOP;
  SETYP(W, t) = type;
  if (type == SE_EXPR || type == SE_OPER) SEV1(W, t) = 0;
  else if (type == SE_LIST) SEV1(W, t) = SEV2(W, t) = SEV3(W, t) = 0;
  return t;
}

// Popping an empty stack is quietly accepted, whereas POPSTM reports it.
void POPSEM(void* W) {
  MXCMN.SETOP = MXCMN.SETOP > 0 ? MXCMN.SETOP - 1 : 0;
}

int32 STMPSH(int32 type, void* W) {
  if (MXCMN.SKTYPE == 0) return 0;
  if (MXCMN.SKTOP >= MXCMN.SKCAP && grow_statements(W) == 0) return 0;
  const int32 t = ++MXCMN.SKTOP;
  SKTY(W, t) = type;
  SKCH(W, t) = 0;
  if (type == SK_DOIF) SKCO(W, t) = 0;
  if (type == SK_LOOP) SKCO(W, t) = SKNB(W, t) = SKBT(W, t) = SKLT(W, t) = 0;
  return t;
}

void POPSTM(void* W) {
  if (MXCMN.SKTOP > 0) --MXCMN.SKTOP;
  else INTER1("POPSTM: STMT STACK UNDERFLOW.", 29, MXCMN.SKTOP);
}

bool INLOOP(void* W) { return MXCMN.SKTOP > 0 && SKTY(W, MXCMN.SKTOP) == SK_LOOP; }

// A pending jump carries a nonzero flag, cleared once the target is stored, so patching it twice
// is reported. The report does not stop the patch.
void PATLOC(int32 a, int32 target, void* W) {
  if (a < 1 || a > MXCMN.ITCNT) {
    INTER1("PATLOC. INSTRUCTION HAS NO JMP LOC.", 35, a);
    return;
  }
  if (INTYP(W, a) == I_JUMP) {
    if (INOP2(W, a) == 0) INTER1("PATLOC. LOCATION NOT FLAGGED FOR PATCHING.", 42, a);
    INJMP(W, a) = target;
    INOP2(W, a) = 0;
  } else if (INTYP(W, a) == I_LOOPTST) {
    // The roles differ from I_JUMP: INOP1 is the flag and INOP2 receives the target.
    if (INOP1(W, a) == 0) INTER1("PATLOC. LOCATION NOT FLAGGED FOR PATCHING.", 42, a);
    INOP2(W, a) = target;
    INOP1(W, a) = 0;
  } else {
    INTER2("PATLOC. INSTRUCTION HAS NO JMP LOC.", 35, a, INTYP(W, a));
  }
}

}  // namespace mtc
