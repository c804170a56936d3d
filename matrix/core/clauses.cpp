// Statements that act through the statement option block: PRINT, DISPLAY, READ, WRITE, GET,
// SAVE, MGET and MSAVE compile into a reset operator, one setter per subcommand in the order
// written, and the executor. File specifications become host handles (999 the active file).
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

namespace mtc {
namespace {

constexpr real64 ACTIVE = 999.0;

int32 top() { return MXCMN.SETOP; }
// The lower bound lets callers pass top() - 1 without first checking the stack depth.
bool is_expr(int32 i, void* W) { return i >= 1 && SETYP(W, i) == SE_EXPR; }

void clear_seen() { std::memset(MXCMN.OBSEEN, 0, sizeof MXCMN.OBSEEN); }
bool seen(int32 n) { return MXCMN.OBSEEN[n - 1] != 0; }

void push_oper(int32 op, void* W) {
  const int32 t = PSHSEM(SE_OPER, W);
  if (t > 0) SEV1(W, t) = op;
}

// When no node could be made, a placeholder is pushed instead, so the actions that follow still
// find an entry at the expected depth.
void push_node(int32 node, void* W) {
  if (node <= 0) {
    PSHSEM(SE_PLACE, W);
    return;
  }
  const int32 t = PSHSEM(SE_EXPR, W);
  if (t > 0) SEV1(W, t) = node;
}

int32 real_constant(real64 value, void* W) {
  const int32 n = PSHNOD(EN_OPERAND, W);
  if (n > 0) {
    ENCOD(W, n) = OK_REAL;
    std::memcpy(ENRV(W, n), &value, 8);
  }
  return n;
}

// The active file is compiled as 999 rather than as its current handle.
real64 handle_value(int32 handle) {
  return handle == CMNSYS.ACTHDL ? ACTIVE : static_cast<real64>(handle);
}

// The operand node of entry i when it is a constant, else 0.
int32 constant_at(int32 i, void* W) {
  if (!is_expr(i, W)) return 0;
  const int32 n = SEV1(W, i);
  return ISCNST(n, W) ? n : 0;
}

real64 constant_value(int32 node, void* W) {
  // Node 0, meaning no constant, reads as 0; the FIELD case relies on this when it tests its three
  // values.
  if (node <= 0) return 0;
  if (ENCOD(W, node) == OK_INT) return ENAR1(W, node);
  real64 v;
  std::memcpy(&v, ENRV(W, node), 8);
  return v;
}

// op(value) for an implicit FILE or OUTFILE, generated at once.
void implicit_file(int32 op, real64 value, void* W) {
  // The operator is pushed below its operand here and joined by SMA009, whereas executor() and the
  // written subcommands push it on top and use SMA016.
  push_oper(op, W);
  push_node(real_constant(value, W), W);
  SMA009(W);
  CGSSEN(top(), W);
  POPSEM(W);
}

// The statement's executor applied to the operand on top (or to nothing), generated at once.
void executor(int32 op, bool operand, void* W) {
  // Without an operand on the stack, the operator is emitted on its own.
  if (operand && top() >= 1) {
    push_oper(op, W);
    SMA016(W);
    CGSSEN(top(), W);
    POPSEM(W);
  } else {
    GENOPC(op, W);
  }
}

// Returns the 1-based position of an exact 8-character match, or 0.
int32 lookup(const char* word8, const char (*words)[9], int32 n) {
  for (int32 k = 0; k < n; ++k)
    if (std::memcmp(word8, words[k], 8) == 0) return k + 1;
  return 0;
}

int32 statement_kind() {
  static const char KINDS[6][9] = {"READ    ", "WRITE   ", "GET     ",
                                   "SAVE    ", "MGET    ", "MSAVE   "};
  // The position in the table is the kind number used by SMFILE and FILCHK, from 1 for READ to 6
  // for MSAVE; an unlisted statement counts as 1.
  const int32 k = IABNDX(CText(MXCMN.SCSTMT, 8), KINDS, 6);
  return k == 0 ? 1 : k;
}

bool in_list(int32 handle, const int32* list, int32 n) {
  for (int32 i = 0; i < n; ++i)
    if (list[i] == handle || list[i] == -handle) return true;
  return false;
}

// Adds a handle to a file list; a 21st file is refused with message 12300 + full.
bool record_file(int32 handle, int32* list, int32& n, int32 full) {
  // A file already listed takes no second place, so a full list still accepts it.
  if (in_list(handle, list, n)) return true;
  if (n >= NFILES) {
    USRER2(full, 3);
    return false;
  }
  list[n++] = handle;
  return true;
}

}  // namespace

// The seen flags are compile-time state, cleared here and tested when the statement ends; the
// emitted operator does its reset when the program runs.
void BEGRED(void* W) {
  clear_seen();
  EMTOPR(OP_REDI, 0, W);
}
void BEGWRT(void* W) {
  clear_seen();
  EMTOPR(OP_WRTI, 0, W);
}
void BEGSAV(void* W) {
  clear_seen();
  EMTOPR(OP_SAVI, 0, W);
}
void BEGMGT(void* W) {
  clear_seen();
  EMTOPR(OP_MGTI, 0, W);
}
void BEGMSV(void* W) {
  clear_seen();
  EMTOPR(OP_MSVI, 0, W);
}

void BEGGET(void* W) {
  // Both a pending transformation flag and at least one split variable are required; in STMODE
  // that combination is refused before the reset operator is emitted.
  MXCMN.GRPRUN = CMNSYS.TRPEND && CMNGLB.NSPLIT > 0 ? 1 : 0;
  if (MXCMN.GRPRUN && CMNGLB.STMODE) {
    ERROR(14324, 1, 3);
    return;
  }
  clear_seen();
  EMTOPR(OP_GETI, 0, W);
}

// The operator node is pushed without an operand, which SMA112 links in once the expression has
// been parsed.
void SMA111(void* W) {
  clear_seen();
  const int32 n = PSHNOD(EN_OPERATOR, W);
  if (n > 0) ENCOD(W, n) = OP_PRNT;
  push_node(n, W);
  PRTRST();
  EXPCAP(1, W);
}

void SMA112(void* W) {
  const int32 t = top();
  if (t < 2) return;
  // The operand's node becomes the first argument of the PRINT node, and its own stack entry is
  // then dropped.
  if (is_expr(t, W) && is_expr(t - 1, W)) ENAR1(W, SEV1(W, t - 1)) = SEV1(W, t);
  else if (is_expr(t - 1, W)) SETYP(W, t - 1) = SE_PLACE;   // the operand failed
  POPSEM(W);
}

void SMA122(void* W) {
  if (top() >= 1) {
    CGSSEN(top(), W);
    POPSEM(W);
  }
  EXPCAP(3, W);
}

void SMPTTL(void* W) {
  MxCmn& m = MXCMN;
  // The name is kept for the duplicate message in SMCLAU and for SMFILE, which uses it to tell
  // file subcommands from others.
  std::memcpy(m.SCSUBC, CMASYM.TOKTXT, 8);
  // An explicit TITLE makes the captured text needless, so it is dropped; another subcommand only
  // ends it.
  if (std::memcmp(m.SCSTMT, "PRINT   ", 8) == 0) EXPCAP(m.SCCODE == T_TITLE ? 4 : 5, W);
}

void SMCLAU(int32 op, void* W) {
  MxCmn& m = MXCMN;
  // The last two digits of the operator code are the subcommand number: a code ending in 06 is
  // subcommand 6.
  const int32 n = OPRCODE(op) % 100;
  if (n < 1 || n > NSUBC) {
    INTER1("SUBCOMMAND NUMBER IS OUT OF RANGE", 33, n);
    return;
  }
  // A repeated subcommand only warns. Its setter is still generated after the first one, so the
  // later value wins at run time.
  if (seen(n)) {
    char buf[133];
    LBCLR(buf);
    LBSTR(buf, "Subcommand - '");
    LBSTR(buf, CText(m.SCSUBC, 8));
    LBSTR(buf, "' is duplicated, new value");
    LBSTR(buf, " overrides previous");
    DSPLCK(2, 1);
    LBPRT(2, 1, buf);
    USRER2(75, 2);
  }
  m.OBSEEN[n - 1] = 1;
  // From here on the operator is on top and the subcommand's operand, if it has one, at top() - 1.
  push_oper(op, W);
  switch (n) {
    case 1: case 3: case 9: case 10: case 11: case 12: case 13: case 14: case 17: case 18:
    case 19: case 20: case 23: case 24: case 25: case 26:
      SMA016(W);
      break;
    case 2: {
      const int32 c = constant_at(top() - 1, W);
      // A constant file handle is also noted at compile time, so that SMA083 and SMA086 can make
      // it the default of the next READ or WRITE.
      if (c > 0) m.OPTBLK.OBSUBC = static_cast<int32>(std::trunc(constant_value(c, W)));
      SMA016(W);
      break;
    }
    case 4: case 7: {
      // These subcommands take no operand: the operator entry is replaced by an operator node
      // standing alone.
      const int32 node = PSHNOD(EN_OPERATOR, W);
      if (node > 0) ENCOD(W, node) = op;
      POPSEM(W);
      push_node(node, W);
      break;
    }
    case 5: case 8: {
      static const char MODES[3][9] = {"RECTANGU", "TRIANGUL", "SYMMETRI"};
      const int32 c = constant_at(top() - 1, W);
      bool ok = false;
      if (c > 0 && ENCOD(W, c) == OK_TEXT8) {
        // The word is changed inside the constant itself, so the generated code carries the
        // converted form.
        char* word = static_cast<char*>(ENRV(W, c));
        CHUPRC(word, 8);
        // Subcommand 5 accepts all three modes, subcommand 8 just the first two.
        ok = lookup(word, MODES, n == 5 ? 3 : 2) > 0;
      }
      if (!ok) USRER2(76, 3);
      SMA016(W);
      break;
    }
    case 6: {
      const int32 t = top();
      if (t < 4) return;
      const real64 first = constant_value(constant_at(t - 3, W), W);
      const real64 last = constant_value(constant_at(t - 2, W), W);
      const real64 step = constant_value(constant_at(t - 1, W), W);
      // An impossible range clears the seen flag, so the missing-FIELD message of READ or WRITE is
      // raised at the statement's end. A step must divide the width: 1 to 80 by 10 passes, while 1
      // to 75 by 10 leaves 5 and is refused.
      if (first < 1 || last < first) m.OBSEEN[5] = 0;
      else if (step != 0 && std::fmod(last - first + 1, step) != 0) USRER2(77, 3);
      // The three values are emitted directly, followed by an operator taking 3 operands. The four
      // stack entries are then popped here, hence the return past the common ending.
      EMTCON(first, W);
      EMTCON(last, W);
      EMTCON(step, W);
      EMTOPR(OP_FIELD, 3, W);
      for (int32 i = 0; i < 4; ++i) POPSEM(W);
      return;
    }
    case 15: case 16: {
      const int32 c = constant_at(top() - 1, W);
      int32 code = 0;
      if (c > 0 && ENCOD(W, c) == OK_TEXT8) {
        char* word = static_cast<char*>(ENRV(W, c));
        CHUPRC(word, 8);
        // For subcommand 15, ACCEPT gives 1, OMIT 2 and a constant that is not text 3; for 16,
        // OMIT gives 1 and such a constant 2. Code 0 means refused.
        if (n == 15) {
          if (std::memcmp(word, "ACCEPT  ", 8) == 0) code = 1;
          else if (std::memcmp(word, "OMIT    ", 8) == 0) code = 2;
        } else if (std::memcmp(word, "OMIT    ", 8) == 0) {
          code = 1;
        }
      } else if (c > 0) {
        code = n == 15 ? 3 : 2;
      }
      if (code == 0) {
        USRER2(n == 15 ? 160 : 161, 3);
        PSHSEM(SE_PLACE, W);
      } else {
        SMICON(code, W);
      }
      SMA007(W);
      break;
    }
    case 21: case 22: {
      static const char TYPES[6][9] = {"COV     ", "CORR    ", "MEAN    ",
                                       "STDDEV  ", "N       ", "COUNT   "};
      const int32 c = constant_at(top() - 1, W);
      int32 type = 0;
      if (c > 0 && ENCOD(W, c) == OK_TEXT8) {
        // The comparison uses a copy, so the constant keeps the text as written.
        char word[8];
        std::memcpy(word, ENRV(W, c), 8);
        CHUPRC(word, 8);
        type = lookup(word, TYPES, 6);
      }
      // The type is kept as its position in the list, so CORR is 2, and 0 stands for a word that
      // was not recognized.
      if (n == 21) m.OPTBLK.OBMGTP = type;
      else m.OPTBLK.OBMSTP = type;
      if (type == 0) USRER2(n == 21 ? 2002 : 2001, 3);
      SMA016(W);
      break;
    }
    default:
      INTER1("SUBCOMMAND NUMBER IS OUT OF RANGE", 33, n);
      return;
  }
  // Code is generated subcommand by subcommand, which keeps the setters in the written order.
  if (top() >= 1) {
    CGSSEN(top(), W);
    POPSEM(W);
  }
}

// In GET's VARIABLES list a name longer than 8 characters is kept whole, for GET to find as
// a column's original name in the file it reads. The names SAVE and MSAVE give new variables
// have at most 8 characters.
static void long_variable_name(char name[8]) {
  static const char NEWNAMES[5][9] = {"VARIABLE", "NAMES   ", "STRINGS ", "FNAMES  ", "SNAMES  "};
  const bool get = std::memcmp(MXCMN.SCSTMT, "GET     ", 8) == 0;
  const bool save = std::memcmp(MXCMN.SCSTMT, "SAVE    ", 8) == 0 ||
                    std::memcmp(MXCMN.SCSTMT, "MSAVE   ", 8) == 0;
  if (save && IABNDX(CText(MXCMN.SCSUBC, 8), NEWNAMES, 5) > 0) {
    // A name that is too long is an error here instead of being cut to 8 characters.
    ERROR(106, 3, 3);
    CMNGLB.ERRFLG = 1;
    return;
  }
  if (get && std::memcmp(MXCMN.SCSUBC, "VARIABLE", 8) == 0)
    long_name_keep(CMASYM.TOKTXT, std::clamp(CMNSYM.TOKLEN, 0, 255), name);
}

void SMFILE(void* W) {
  MxCmn& m = MXCMN;
  static const char FILEWORDS[2][9] = {"FILE    ", "OUTFILE "};
  const int32 k = IABNDX(CText(m.SCSUBC, 8), FILEWORDS, 2);
  int32 kind = 0;
  if (k == 0) {
    // Outside FILE and OUTFILE the token is a file only when the entry on top is the EOF function
    // name; it is then handled as a READ file.
    const int32 t = top();
    const int32 node = is_expr(t, W) ? SEV1(W, t) : 0;
    const bool eof = node >= 1 && ENTYP(W, node) == EN_OPERAND && ENCOD(W, node) == OK_NAME &&
                     ENAR1(W, node) == m.STEOF && SYTYP(W, m.STEOF) == SY_FUNCTION;
    if (!eof) {
      // Ordinary text: its first 8 characters as a constant.
      const int32 n = PSHNOD(EN_OPERAND, W);
      if (n > 0) {
        ENCOD(W, n) = OK_TEXT8;
        char text[8];
        std::memset(text, ' ', 8);
        const int32 len = CMNSYM.TOKLEN < 8 ? (CMNSYM.TOKLEN > 0 ? CMNSYM.TOKLEN : 0) : 8;
        std::memcpy(text, CMASYM.TOKTXT, static_cast<size_t>(len));
        // This must come before the move into the constant, because the call is handed the
        // 8-character text itself.
        if (CMNSYM.TOKLEN > 8) long_variable_name(text);
        CHMVCN(text, 1, ENRV(W, n), 1, 8);
      }
      push_node(n, W);
      return;
    }
    kind = 1;
  } else {
    kind = statement_kind();
  }
  int32 handle = 0;
  if (CMNSYM.TOKLEN == 6 && std::memcmp(CMASYM.TOKTXT, "INLINE", 6) == 0) {
    ERROR(14329, 3, -4);
  } else if (CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_STAR) {
    handle = CMNSYS.ACTHDL;
  } else {
    int32 error = 0;
    const int32 mode = k == 2 ? 2 : 1;
    const int32 filekind = kind == 1 || kind == 2 ? 15 : 9;
    FILREF(handle, mode, 1, filekind, error);
    if (error != 0) {
      ERROR(error, 3, -4);
      PSHSEM(SE_PLACE, W);
      return;
    }
    // A refused file comes back as handle 0; the placeholder keeps the stack in step while
    // compilation goes on.
    FILCHK(handle, kind, W);
    if (handle == 0) {
      PSHSEM(SE_PLACE, W);
      return;
    }
  }
  // The accepted file is recorded under its role so that FILCHK can refuse a conflicting use later
  // in the program. GET and MGET files are not listed.
  switch (kind) {
    case 1: record_file(handle, m.FLREAD, m.FLRDN, 208); break;
    case 2: record_file(handle, m.FLWRIT, m.FLWRN, 222); break;
    case 4: record_file(handle, m.FLSAVE, m.FLSVN, 261); break;
    case 6:
      // A program has a single MSAVE file: naming it again is accepted, a different one is
      // refused.
      if (m.FLMSAV == 0 || m.FLMSAV == handle) m.FLMSAV = handle;
      else USRER2(2006, 3);
      break;
    default: break;
  }
  push_node(real_constant(handle_value(handle), W), W);
}

// A file may be named repeatedly in one role but not in conflicting ones: a file being written
// cannot also be read. Refusal is signalled by setting handle to 0.
void FILCHK(int32& handle, int32 kind, void* W) {
  MxCmn& m = MXCMN;
  const bool read = in_list(handle, m.FLREAD, m.FLRDN);
  const bool write = in_list(handle, m.FLWRIT, m.FLWRN);
  const bool save = in_list(handle, m.FLSAVE, m.FLSVN);
  const bool msave = m.FLMSAV != 0 && m.FLMSAV == handle;
  bool refused = false;
  switch (kind) {
    case 1: refused = write || save || msave; break;
    case 2: refused = read || save || msave; break;
    case 3: case 5:
      refused = read || save || write || msave;
      // GET and MGET also need a file whose kind, left in CMNIO by FINFO2, is 0; the active file
      // skips that test.
      if (!refused && handle != CMNSYS.ACTHDL) {
        char name[256];
        FINFO2(handle, name);
        refused = CMNIO.FKIND != 0;
      }
      break;
    case 4: refused = read || write || msave; break;
    case 6: refused = read || write || save; break;
    default: break;
  }
  if (refused) {
    ERROR(33, 3, -4);
    handle = 0;
  }
}

void SMA083(void* W) {
  MxCmn& m = MXCMN;
  const int32 t = top();
  const int32 target = is_expr(t, W) ? SEV1(W, t) : 0;
  // A whole-matrix target needs subcommand 3; a subscripted one does not.
  if (target > 0 && !ISSUBS(target, W) && !seen(3)) USRER2(156, 3);
  if (!seen(6)) USRER2(204, 3);
  // A FILE given here becomes the default for later READs. Without one the previous default is
  // compiled in, ahead of the executor that uses it.
  if (seen(2)) m.OPTBLK.OBRDFL = m.OPTBLK.OBSUBC;
  else if (m.OPTBLK.OBRDFL != 0) implicit_file(OP_FILE, handle_value(m.OPTBLK.OBRDFL), W);
  else USRER2(210, 3);
  executor(OP_READ, true, W);
}

void SMA086(void* W) {
  MxCmn& m = MXCMN;
  // WRITE keeps its own default file, separate from the one for READ.
  if (seen(2)) m.OPTBLK.OBWRFL = m.OPTBLK.OBSUBC;
  else if (m.OPTBLK.OBWRFL != 0) implicit_file(OP_FILE, handle_value(m.OPTBLK.OBWRFL), W);
  else USRER2(152, 3);
  if (!seen(6)) USRER2(218, 3);
  executor(OP_WRIT, true, W);
}

void SMA056(void* W) {
  if (!seen(2)) {
    // A local copy is passed because FILCHK sets its argument to 0 on refusal, which must not
    // reach the active handle itself.
    int32 active = CMNSYS.ACTHDL;
    FILCHK(active, 3, W);
    implicit_file(OP_FILE, ACTIVE, W);
  }
  executor(OP_GET, true, W);
}

void SMA132(void* W) {
  MxCmn& m = MXCMN;
  if (!seen(2)) {
    // Without OUTFILE, the last file added to the SAVE list is used. If there is none, the error
    // is raised and a setter with 0 is still generated.
    if (m.FLSVN > 0) {
      implicit_file(OP_OUTF, handle_value(m.FLSAVE[m.FLSVN - 1]), W);
    } else {
      USRER2(2042, 3);
      implicit_file(OP_OUTF, 0, W);
    }
  }
  executor(OP_SAVE, true, W);
}

void SMA131(void* W) {
  if (!seen(2)) {
    int32 active = CMNSYS.ACTHDL;
    FILCHK(active, 5, W);
    implicit_file(OP_FILE, ACTIVE, W);
  }
  // MGET has no operand, so its executor is emitted alone.
  executor(OP_MGET, false, W);
}

void SMA130(void* W) {
  MxCmn& m = MXCMN;
  // Subcommand 22, the type, is required. The file may be left out once an earlier MSAVE has named
  // one.
  if (!seen(22)) USRER2(2001, 3);
  if (!seen(2)) {
    if (m.FLMSAV != 0) implicit_file(OP_OUTF, handle_value(m.FLMSAV), W);
    else USRER2(2043, 3);
  }
  executor(OP_MSAV, true, W);
}

}  // namespace mtc
