// The code generator: one enode tree into instructions, in post-order, without recursion.
// An explicit stack carries a small state per node; an emitter that needs a child's code
// pushes the child and returns, and the loop finishes the child first.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"

namespace mtc {
namespace {

int32& node_of(void* W, int32 i) { return COL(W, MXCMN.CGNODE, i); }
int32& state_of(void* W, int32 i) { return COL(W, MXCMN.CGSTAT, i); }
int32& aux1(void* W, int32 i) { return COL(W, MXCMN.CGAUX1, i); }
int32& aux2(void* W, int32 i) { return COL(W, MXCMN.CGAUX2, i); }
int32& aux3(void* W, int32 i) { return COL(W, MXCMN.CGAUX3, i); }

bool valid_node(int32 n) { return n >= 1 && n <= MXCMN.ENCNT; }

int32 count_list(int32 first, void* W) {
  int32 n = 0;
  for (int32 e = first; valid_node(e) && n <= MXCMN.ENCNT; e = ENCOD(W, e)) ++n;
  return n;
}

void push_child(int32 node, void* W) {
  if (node > 0) CGSPSH(node, W);
}

void operand(int32 t, void* W) {
  const int32 n = node_of(W, t);
  state_of(W, t) = 0;
  switch (ENCOD(W, n)) {
    case OK_NAME: {
      const int32 s = ENAR1(W, n);
      if (s < 1 || s >= MXCMN.STCAP || SYTYP(W, s) != SY_VAR) {
        INTER1("CGVOPN. OPERAND IS NOT A VARIABLE.", 34, s);
        return;
      }
      EMTVAR(SYOD(W, s), W);
      return;
    }
    case OK_INT: {
      const real64 v = ENAR1(W, n);
      EMTCON(v, W);
      return;
    }
    case OK_REAL:
    case OK_TEXT8:
      EMTCON8(ENRV(W, n), W);
      return;
    case OK_TEXTWS:
      EMTCMX(1, ENAR2(W, n), ENAR1(W, n), W);
      return;
    default:
      INTER1("CGOPND: BAD OPERAND TYPE:", 25, ENCOD(W, n));
      return;
  }
}

void list(int32 t, void* W) {
  if (state_of(W, t) == 1) {
    state_of(W, t) = 2;
    aux1(W, t) = node_of(W, t);
    return;
  }
  const int32 e = aux1(W, t);
  if (!valid_node(e)) {
    state_of(W, t) = 0;
    return;
  }
  aux1(W, t) = ENCOD(W, e);
  push_child(ENAR2(W, e), W);
}

void binary(int32 t, void* W) {
  const int32 n = node_of(W, t);
  switch (state_of(W, t)) {
    case 1: state_of(W, t) = 2; push_child(ENAR1(W, n), W); return;
    case 2: state_of(W, t) = 3; push_child(ENAR2(W, n), W); return;
    default:
      state_of(W, t) = 0;
      EMTOPR(ENCOD(W, n), (ENAR1(W, n) != 0) + (ENAR2(W, n) != 0), W);
      return;
  }
}

void function(int32 t, void* W) {
  const int32 n = node_of(W, t);
  if (state_of(W, t) == 1) {
    state_of(W, t) = 2;
    if (ENAR1(W, n) > 0) push_child(ENAR1(W, n), W);
    return;
  }
  state_of(W, t) = 0;
  EMTOPR(ENCOD(W, n), count_list(ENAR1(W, n), W), W);
}

void subscript(int32 t, void* W) {
  const int32 n = node_of(W, t);
  switch (state_of(W, t)) {
    case 1: state_of(W, t) = 2; push_child(ENAR2(W, n), W); return;
    case 2: state_of(W, t) = 3; push_child(ENAR1(W, n), W); return;
    default:
      state_of(W, t) = 0;
      EMTSUB(count_list(ENAR2(W, n), W) > 1 ? 2 : 1, 1, W);
      return;
  }
}

// Assignment, READ and GET: the value, the target's subscripts, the target, the operator.
void assignment(int32 t, void* W) {
  const int32 n = node_of(W, t);
  const int32 target = ENAR1(W, n);
  switch (state_of(W, t)) {
    case 1:
      state_of(W, t) = 2;
      if (ENCOD(W, n) == OP_ASSIGN) push_child(ENAR2(W, n), W);
      return;
    case 2:
      state_of(W, t) = 3;
      if (ISSUBS(target, W)) push_child(ENAR2(W, target), W);
      return;
    default: {
      state_of(W, t) = 0;
      const bool subscripted = ISSUBS(target, W);
      const int32 base = subscripted ? ENAR1(W, target) : target;
      if (!valid_node(base) || ENTYP(W, base) == 1) return;
      const int32 s = ENTYP(W, base) == EN_OPERAND && ENCOD(W, base) == OK_NAME ? ENAR1(W, base) : 0;
      if (s <= 0 || SYTYP(W, s) != SY_VAR) {
        INTERR("CGNASG. LHS IS NOT A VARIABLE.", 30);
        return;
      }
      if (SYOD(W, s) <= 0) INTERR("CGNASG. BASE OD IS BAD.", 23);
      EMTVAR(SYOD(W, s), W);
      if (subscripted) EMTSUB(count_list(ENAR2(W, target), W) > 1 ? 2 : 1, 0, W);
      EMTOPR(ENCOD(W, n), 0, W);
      return;
    }
  }
}

void halt(int32 t, void* W) {
  const int32 n = node_of(W, t);
  state_of(W, t) = 0;
  const int32 first = ENAR1(W, n);
  const int32 arg = valid_node(first) ? ENAR2(W, first) : 0;
  if (valid_node(arg) && ENTYP(W, arg) == EN_OPERAND && ENCOD(W, arg) == OK_INT) {
    EMTHLT(ENAR1(W, arg), W);
  } else {
    INTERR("CGNHLT. OPERAND IS NOT AN INTEGER CONSTANT", 42);
    EMTHLT(-1, W);
  }
}

void constructor(int32 t, void* W) {
  const int32 n = node_of(W, t);
  switch (state_of(W, t)) {
    case 1:
      if (CGFOLD(n, W)) {
        state_of(W, t) = 0;
        return;
      }
      state_of(W, t) = 2;
      aux1(W, t) = aux2(W, t) = ENAR1(W, n);
      aux3(W, t) = 0;
      return;
    case 2: {
      const int32 e = aux2(W, t);
      if (!valid_node(e)) {
        state_of(W, t) = 0;
        return;
      }
      state_of(W, t) = 3;
      push_child(ENAR2(W, e), W);
      return;
    }
    default: {
      state_of(W, t) = 2;
      const int32 e = aux2(W, t);
      if (valid_node(ENCOD(W, e))) {
        aux2(W, t) = ENCOD(W, e);
        return;
      }
      aux3(W, t) += 1;
      EMTROW(aux3(W, t), W);
      const int32 next = ENAR1(W, aux1(W, t));
      if (valid_node(next)) {
        aux1(W, t) = aux2(W, t) = next;
        return;
      }
      int32 elements = 0;
      for (int32 row = ENAR1(W, n); valid_node(row); row = ENAR1(W, row))
        elements += count_list(row, W);
      EMTCNS(aux3(W, t) + elements, W);
      state_of(W, t) = 0;
      return;
    }
  }
}

void oper(int32 t, void* W) {
  const int32 n = node_of(W, t);
  const int32 op = ENCOD(W, n);
  if (op == OP_ASSIGN || op == OP_READ || op == OP_GET) return assignment(t, W);
  if (op == OP_SUBSCR) return subscript(t, W);
  if (op == OP_RANGE || (op >= 27 && op <= 45) || (op >= 47 && op <= 80) || op == 82 ||
      op == 83 || (op >= 117 && op <= 120))
    return function(t, W);
  if ((op >= 4 && op <= 22) || op == 25 || (op >= 84 && op <= 91) || op == 93 || op == 94 ||
      (op >= 96 && op <= 104) || (op >= 106 && op <= 116) || (op >= 121 && op <= 132))
    return binary(t, W);
  if (op == OP_CONS) return constructor(t, W);
  if (op == OP_DPRT) {
    if (state_of(W, t) == 1) {
      state_of(W, t) = 2;
      push_child(ENAR1(W, n), W);
    } else {
      state_of(W, t) = 0;
      EMTOPR(OP_DPRT, 0, W);
    }
    return;
  }
  if (op == OP_ALLRNG) {
    state_of(W, t) = 0;
    EMTEMP(W);
    return;
  }
  if (op == OP_HALT) return halt(t, W);
  INTER1("CGNOPR: NO CODGEN ROUTINE FOR THIS OPERATOR NO.", 47, op);
  state_of(W, t) = 0;
}

}  // namespace

void CGSPSH(int32 node, void* W) {
  MxCmn& m = MXCMN;
  if (m.CGTOP >= m.CGCAP && CGGROW(W) == 0) return;
  const int32 t = ++m.CGTOP;
  node_of(W, t) = node;
  state_of(W, t) = 1;
  aux1(W, t) = aux2(W, t) = aux3(W, t) = 0;
}

void POPCGS(void* W) {
  if (MXCMN.CGTOP > 0) --MXCMN.CGTOP;
  else INTERR("POPCGS: STACK UNDERFLOWED.", 26);
}

int32 CGGROW(void* W) {
  if (MXCMN.CGCAP <= 0 || MXCMN.CGNODE <= 0) return 0;
  int32* const cols[] = {&MXCMN.CGNODE, &MXCMN.CGSTAT, &MXCMN.CGAUX1, &MXCMN.CGAUX2,
                         &MXCMN.CGAUX3};
  const int32 widths[] = {1, 1, 1, 1, 1};
  return TBGROW(W, cols, widths, 5, nullptr, MXCMN.CGCAP, CG_STEP);
}

void CODGEN(int32 node, void* W) {
  MxCmn& m = MXCMN;
  if (CMNGLB.ERRFLG || m.CGNODE == 0) return;
  const int32 base = m.CGTOP;
  CGSPSH(node, W);
  while (m.CGTOP > base) {
    const int32 t = m.CGTOP;
    const int32 n = node_of(W, t);
    if (!valid_node(n)) {
      INTER1("CODGEN: BAD ENODE TYPE ON CODE GEN STACK:", 41, 0);
      state_of(W, t) = 0;
    } else {
      switch (ENTYP(W, n)) {
        case 1: state_of(W, t) = 0; break;
        case EN_OPERAND: operand(t, W); break;
        case EN_OPERATOR: oper(t, W); break;
        case EN_LIST: list(t, W); break;
        default:
          INTER1("CODGEN: BAD ENODE TYPE ON CODE GEN STACK:", 41, ENTYP(W, n));
          state_of(W, t) = 0;
          break;
      }
    }
    // The finished entry is the one examined; a child pushed above it keeps it waiting.
    if (m.CGTOP == t && state_of(W, t) == 0) POPCGS(W);
    if (CMNGLB.ERRFLG) {
      m.CGTOP = base;
      return;
    }
  }
}

void CGSSEN(int32 i, void* W) {
  if (i < 1 || i > MXCMN.SETOP) return;
  switch (SETYP(W, i)) {
    case SE_EXPR: CODGEN(SEV1(W, i), W); break;
    case SE_PLACE: break;
    default:
      INTER2("CGSSEN: BAD SEMANTIC STACK TYPE, NODE & TYPE=", 45, i, SETYP(W, i));
      break;
  }
}

bool CGFOLD(int32 node, void* W) {
  int32 rows = 0, cols = 0;
  for (int32 row = ENAR1(W, node); valid_node(row); row = ENAR1(W, row)) {
    int32 count = 0;
    for (int32 e = row; valid_node(e); e = ENCOD(W, e)) {
      if (!ISCNST(ENAR2(W, e), W)) return false;
      ++count;
    }
    if (rows == 0) cols = count;
    else if (count != cols) return false;
    ++rows;
    if (rows > MXCMN.ENCNT) return false;
  }
  if (rows == 0 || cols == 0) return false;
  // Folding saves run time only: when the scratch file has no room left for the values the
  // constructor is built at run time instead, and the compile reports nothing.
  int32 free_words = 0;
  SSRDWD(0, free_words, W);
  if (CMNGLB.ERRFLG || free_words < 2 * rows * cols) return false;
  const int32 record = CONWSP(rows * cols, W);
  const int32 first = record > 0 ? GTVLOC(record, W) : 0;
  if (first <= 0) return false;   // no constant space: built at run time instead
  int32 at = first;
  for (int32 row = ENAR1(W, node); valid_node(row); row = ENAR1(W, row)) {
    for (int32 e = row; valid_node(e); e = ENCOD(W, e)) {
      const int32 c = ENAR2(W, e);
      real64 v;
      if (ENCOD(W, c) == OK_INT) v = ENAR1(W, c);
      else std::memcpy(&v, ENRV(W, c), 8);
      SSWRLC(at, &v, 1, W);
      ++at;
    }
  }
  EMTCMX(rows, cols, record, W);
  return true;
}

}  // namespace mtc
