// The semantic-action dispatcher: every action the parser pops reaches one routine here,
// and the node builders shared by the expression, control and clause semantics.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"

namespace mtc {

// Marks taken by statement_start, partly renewed by action 34, together with the failure flags of
// the compile.
StatementStart STMBEG;

namespace {

int32 top() { return MXCMN.SETOP; }

// A node builder meets a placeholder (or a damaged stack): the result is a placeholder.
bool operand_ok(int32 i, void* W) { return i >= 1 && SETYP(W, i) == SE_EXPR; }

// A node number of 0 means PSHNOD found no room. The placeholder makes later builders step aside
// instead of using 0 as an index.
void push_expr(int32 node, void* W) {
  if (node <= 0) {
    PSHSEM(SE_PLACE, W);
    return;
  }
  const int32 t = PSHSEM(SE_EXPR, W);
  if (t > 0) SEV1(W, t) = node;
}

void pop(int32 n, void* W) {
  for (int32 i = 0; i < n; ++i) POPSEM(W);
}

// First 4 characters of the current token, blank-padded.
void token_word(char word[4]) {
  std::memset(word, ' ', 4);
  // The length is held to 0 through 4, so a negative one copies nothing and a long token is cut.
  const int32 n = CMNSYM.TOKLEN < 4 ? (CMNSYM.TOKLEN > 0 ? CMNSYM.TOKLEN : 0) : 4;
  std::memcpy(word, CMASYM.TOKTXT, static_cast<size_t>(n));
}

// The start of every statement: its keyword, and the state a failure goes back to.
void statement_start(void* W) {
  MxCmn& m = MXCMN;
  if (CMNGLB.ERRFLG) {
    // The statement before failed in its semantics: it is skipped, the compile goes on.
    STMBEG.failed = 1;
    CMNGLB.ERRFLG = 0;
    m.OTTOP = m.OTNVAR;
  }
  std::memset(m.SCSTMT, ' ', 8);
  std::memcpy(m.SCSTMT, CMASYM.TOKTXT, 8);
  std::memset(m.SCSUBC, ' ', 8);
  m.SCCTXT = 0;
  m.SETOP = 0;   // entries left by earlier statements are never read again
  // The tops of the statement stack and instruction table as they stood before this statement
  // added anything.
  STMBEG.sktop = m.SKTOP;
  STMBEG.itcnt = m.ITCNT;
  STMBEG.refused_do = 0;
  STMBEG.line = m.LTSTMT;
  // Statement mode reads no line ahead: the lines up to this statement's are entered now,
  // and the line after it at its end, so that every line maps to its own instructions.
  if (CMNGLB.STMODE) LINTAB(W);
}

}  // namespace

// Reduces left operand, operator and right operand, the top three entries, to one entry for the
// new node. For A + B they are A's node, the operator code and B's node.
void SMA007(void* W) {
  const int32 t = top();
  if (t < 3) {
    INTER1("SMA007: SEMANTIC STACK TOO SHORT=", 33, t);
    return;
  }
  // One placeholder among the three makes the result a placeholder, so no node is built from an
  // operand that failed. Three entries still become one, which keeps the depth right for the
  // actions that follow.
  if (!operand_ok(t - 2, W) || !operand_ok(t, W) || SETYP(W, t - 1) != SE_OPER) {
    pop(3, W);
    PSHSEM(SE_PLACE, W);
    return;
  }
  // The node is filled before the pop, while the three entries are still in place.
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n > 0) {
    ENCOD(W, n) = SEV1(W, t - 1);
    ENAR1(W, n) = SEV1(W, t - 2);
    ENAR2(W, n) = SEV1(W, t);
  }
  pop(3, W);
  push_expr(n, W);
}

// p is the stack position of the operator and q that of its operand; they must be the top two
// entries, since two are popped. SMA009 passes the operator below the operand, SMA016 the operator
// on top.
void SMUYOP(int32 p, int32 q, void* W) {
  if (p < 1 || q < 1) {
    INTER1("SMUYOP: SEMANTIC STACK TOO SHORT=", 33, top());
    return;
  }
  if (!operand_ok(q, W) || SETYP(W, p) != SE_OPER) {
    pop(2, W);
    PSHSEM(SE_PLACE, W);
    return;
  }
  const int32 op = SEV1(W, p);
  const int32 operand = SEV1(W, q);
  int32 result = 0;
  // Only numeric constants fold; a string constant is negated at run time like any operand.
  const bool numeric = ISCNST(operand, W) &&
                       (ENCOD(W, operand) == OK_INT || ENCOD(W, operand) == OK_REAL);
  if ((op == OP_UPLUS || op == OP_UMINUS) && numeric) {
    // Folding reuses the constant's own node: unary plus leaves it alone, unary minus changes its
    // value in place, and no instruction is needed at run time.
    result = operand;
    if (op == OP_UMINUS) {
      const int32 kind = ENCOD(W, operand);
      if (kind == OK_INT) {
        if (ENAR1(W, operand) == INT32_MIN) {
          // Its negation is no int32: the constant becomes a real.
          const real64 v = 2147483648.0;
          ENCOD(W, operand) = OK_REAL;
          std::memcpy(ENRV(W, operand), &v, 8);
        } else {
          ENAR1(W, operand) = -ENAR1(W, operand);
        }
      } else {
        real64 v;
        std::memcpy(&v, ENRV(W, operand), 8);
        v = -v;
        std::memcpy(ENRV(W, operand), &v, 8);
      }
    }
  } else {
    result = PSHNOD(EN_OPERATOR, W);
    if (result > 0) {
      ENCOD(W, result) = op;
      // ENAR2 keeps the 0 that PSHNOD gave it, as there is no second operand.
      ENAR1(W, result) = operand;
    }
  }
  pop(2, W);
  push_expr(result, W);
}

void SMA009(void* W) { SMUYOP(top() - 1, top(), W); }
void SMA016(void* W) { SMUYOP(top(), top() - 1, W); }

// Only the SEV1 values change places. Types, SEV2 and SEV3 stay where they are, so the exchange is
// complete only for two entries of the same type that use SEV1 alone.
void SWPSEM(void* W) {
  const int32 t = top();
  if (t < 2) return;
  const int32 v = SEV1(W, t);
  SEV1(W, t) = SEV1(W, t - 1);
  SEV1(W, t - 1) = v;
}

void SMA073(void* W) {
  if (top() < 1) return;
  // Called with the stack position, not the node, so the entry has to stay until the call returns.
  CGSSEN(top(), W);
  POPSEM(W);
}

// Emits an operator without operands. The node sits on the semantic stack only while CODGEN runs,
// so the depth is the same afterwards; with no room for a node nothing is emitted.
void GENOPC(int32 code, void* W) {
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n <= 0) return;
  ENCOD(W, n) = code;
  push_expr(n, W);
  CODGEN(n, W);
  POPSEM(W);
}

// Turns action 27 into 82 when the entry on top is the name recorded in STEOF, which sends it to
// SMFILE instead of SMIDAT. If the symbol no longer has type SY_FUNCTION, action 27 stands.
void SMAFIX(int32& action, void* W) {
  const int32 t = top();
  if (action != 27 || t < 1 || SETYP(W, t) != SE_EXPR) return;
  const int32 node = SEV1(W, t);
  // The node number is checked before it is used as an index into the enodes.
  if (node < 1 || node > MXCMN.ENCNT) return;
  if (ENTYP(W, node) == EN_OPERAND && ENCOD(W, node) == OK_NAME &&
      ENAR1(W, node) == MXCMN.STEOF && MXCMN.STEOF > 0 && SYTYP(W, MXCMN.STEOF) == SY_FUNCTION)
    action = 82;
}

// Runs one parser action. The result is 1 for action 39 alone; every other number gives 0,
// including those out of range or without a case.
int32 MXSEM(int32 action, void* W) {
  MxCmn& m = MXCMN;
  if (action < 1 || action > 138) return 0;
  // Has to come before the switch, which must see the changed number; `action` is a local copy, so
  // the caller's value is not altered.
  SMAFIX(action, W);
  char word[4];
  switch (action) {
    case 6: SMA006(W); m.SCCTXT = 0; break;
    case 7: case 8: case 11: case 13: case 14: case 15: SMA007(W); break;
    case 9: case 12: SMA009(W); break;
    case 16: SMA016(W); break;
    case 17: SMA017(W); break;
    case 18: SMA018(W); break;
    case 19: SMSFNA(W); break;
    case 20: SMSBFN(W); break;
    case 21: SMCVTI(W); break;
    case 22: SMCVTR(W); break;
    case 23: SMA023(W); break;
    case 24: SMA024(W); break;
    case 25: SMA025(W); break;
    case 26: SMA026(W); break;
    case 27: SMIDAT(W); break;
    // The token is first translated to a four-character operator by SMRELO, where the group below
    // passes its token on as written.
    case 29: {
      char rel[4];
      SMRELO(CMASYM.TOKTXT, rel);
      SMNWOP(rel, W);
      break;
    }
    case 31: case 32: case 33: case 41: case 42: case 43: case 45: case 46: case 47: case 66:
      token_word(word);
      SMNWOP(word, W);
      break;
    case 34:
      // Drops all enodes at once. PSHNOD counts from 1 again, so a node number kept from before
      // this point would name a different node.
      m.ENCNT = 0;
      STMBEG.sktop = m.SKTOP;
      STMBEG.itcnt = m.ITCNT;
      break;
    case 36: {
      const int32 t = PSHSEM(SE_OPER, W);
      if (t > 0) SEV1(W, t) = OP_ASSIGN;
      break;
    }
    case 39: return 1;
    // The sign was pushed as a binary operator and is recoded on the stack. For -5, OP_MINUS
    // becomes OP_UMINUS here, and action 9 can then fold the constant to -5.
    case 44: {
      const int32 t = top();
      const int32 op = t > 0 ? SEV1(W, t) : 0;
      if (op == OP_PLUS) SEV1(W, t) = OP_UPLUS;
      else if (op == OP_MINUS) SEV1(W, t) = OP_UMINUS;
      else INTER1("MXSEM: EXPECTED OPPLUS OR OPMINU. GOT:=", 39, op);
      break;
    }
    case 50: BEGGET(W); break;
    case 51: BEGSAV(W); break;
    case 52: SMA052(W); break;
    case 53: BEGMSV(W); break;
    case 54: SMA054(W); break;
    case 55: SMA055(W); break;
    case 56: SMA056(W); break;
    case 57: SMA057(W); break;
    case 58: BEGMGT(W); break;
    case 59: SMA059(W); break;
    case 60: PATPOP(W); break;
    case 61: PSHLOP(W); break;
    case 62: SMA062(W); break;
    case 63: SMA063(W); break;
    case 64: SMA064(W); break;
    case 65: SMA065(W); break;
    case 68: SMA068(W); break;
    // Emits both operators, OP_STAT first; actions 70 and 71 emit one each.
    case 69: GENOPC(OP_STAT, W); GENOPC(OP_DICT, W); break;
    case 70: GENOPC(OP_DICT, W); break;
    case 71: GENOPC(OP_STAT, W); break;
    case 72: SMLPFI(W); break;
    case 73: case 74: SMA073(W); break;
    case 75: SMA075(W); break;
    case 76: SMA076(W); break;
    case 77: SMA077(W); break;
    case 78: SMCLAU(OP_FORP, W); break;
    case 79: SMA079(W); break;
    case 80: SMA080(W); m.SCCTXT = 0; break;
    case 81: SMA081(W); break;
    case 82: SMFILE(W); break;
    case 83: SMA083(W); break;
    case 84: SMCLAU(OP_FORM, W); break;
    case 85: SMCLAU(OP_FILE, W); break;
    case 86: SMA086(W); break;
    case 87: SMCLAU(OP_SIZE, W); break;
    case 88: SMCLAU(OP_RERE, W); break;
    case 89: SMCLAU(OP_MODE, W); break;
    case 90: SMCLAU(OP_FIELD, W); break;
    case 91: BEGWRT(W); break;
    case 92: SWPSEM(W); break;
    case 93: SMICON(0, W); break;
    case 94: SMPTTL(W); break;
    case 95: BEGRED(W); break;
    case 96: SMCLAU(OP_HOLD, W); break;
    case 97: SMCLAU(OP_WMOD, W); break;
    case 100: USRER1(8, 2); break;
    case 101: statement_start(W); break;
    // Actions 103 to 105 set the context to 1, 2 or 3; actions 6, 80 and 101 put it back to 0.
    case 103: m.SCCTXT = 1; break;
    case 104: m.SCCTXT = 2; break;
    case 105: m.SCCTXT = 3; break;
    case 106: LINTAB(W); break;
    case 107: PSHST3(W); break;
    // The mark lasts until the next statement_start clears it.
    case 108: USRER1(57, 3); STMBEG.refused_do = 1; break;
    case 110: SMCLAU(OP_SPLN, W); break;
    case 111: SMA111(W); break;
    case 112: SMA112(W); break;
    case 113: SMCLAU(OP_ROWN, W); break;
    case 114: SMCLAU(OP_COLN, W); break;
    case 115: SMCLAU(OP_FACN, W); break;
    case 116: SMCLAU(OP_TITL, W); break;
    case 117: SMICON(-1, W); break;
    case 118: SMCLAU(OP_SPAC, W); break;
    case 119: SMA119(W); break;
    case 120: SMCLAU(OP_MGTP, W); break;
    case 121: SMCLAU(OP_FACT, W); break;
    case 122: SMA122(W); break;
    case 123: SMCLAU(OP_SPLT, W); break;
    case 124: SMCLAU(OP_MSTP, W); break;
    // SCMODE goes back to 0 once the clause is handled; action 135 is the one here that sets it to
    // 1.
    case 125: SMCLAU(OP_MISS, W); m.SCMODE = 0; break;
    case 126: SMCLAU(OP_SYSM, W); m.SCMODE = 0; break;
    case 127: SMCLAU(OP_VARS, W); break;
    case 128: SMCLAU(OP_STRS, W); break;
    case 129:
      if (ICNUMC(CMASYM.TOKTXT, 1) == 42) SMFILE(W);
      else {
        USRER2(173, 3);
        // The placeholder stands in for the missing operand, so later actions still find an entry.
        PSHSEM(SE_PLACE, W);
      }
      break;
    case 130: SMA130(W); break;
    case 131: SMA131(W); break;
    case 132: SMA132(W); break;
    case 133: SMCLAU(OP_NAME, W); break;
    case 134: SMSFNA(W); SMCLAU(OP_GTNA, W); break;
    case 135: SMPTTL(W); m.SCMODE = 1; break;
    case 136: SMCLAU(OP_ROWL, W); break;
    case 137: SMCLAU(OP_COLL, W); break;
    case 138: SMCLAU(OP_OUTF, W); break;
    default: break;
  }
  return 0;
}

}  // namespace mtc
