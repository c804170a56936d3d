// The interpreter's common area MXCMN, the instruction codes, terminal codes, the operator and
// built-in tables, and the accessors of the work-area column tables shared by the whole library.
// A column location is the work-area location of a column's first entry minus one (int32 units
// for int32 columns, real64 units for real64 columns): entry i is element location + i.
#pragma once
#include <cstring>
#include "host/koratypes.h"

namespace mtc {

// ---- Work-area access --------------------------------------------------------------------
// W is the host work area; int32 element k (1-based) and real64 element k of the same base.
inline int32& IW(void* W, int32 k) { return static_cast<int32*>(W)[k - 1]; }
inline real64& RW(void* W, int32 k) { return static_cast<real64*>(W)[k - 1]; }
// Entry i of an int32 column whose column location is col.
inline int32& COL(void* W, int32 col, int32 i) { return static_cast<int32*>(W)[col + i - 1]; }
// Entry i of a real64 column, moved as 8 raw bytes (it may hold text).
inline void* RCOL(void* W, int32 col, int32 i) { return static_cast<real64*>(W) + (col + i - 1); }
// Entry i of a two-word (8-character) column: its first word.
inline char* NCOL(void* W, int32 col, int32 i) {
  return reinterpret_cast<char*>(static_cast<int32*>(W) + (col + 2 * i - 2));
}

// ---- Terminal codes delivered by the scanner -----------------------------------------------
enum Terminal : int32 {
  T_EOL = 1, T_IDENT = 2, T_INTEGER = 4, T_REAL = 5, T_STRING = 6, T_ROWSEP = 7, T_ITEMSEP = 8,
  T_ADDOP = 9, T_MULOP = 10, T_POWOP = 11, T_RELOP = 12, T_TRANSPOSE = 13, T_LPAREN = 14,
  T_RPAREN = 15, T_CONOPEN = 16, T_CONCLOSE = 17, T_COLON = 18, T_EQUALS = 19, T_SLASH = 21,
  T_MSAVE = 22, T_MGET = 23, T_TYPE = 24, T_SPLIT = 25, T_FACTOR = 26, T_SNAMES = 27,
  T_FNAMES = 28, T_IF = 30, T_MATRIX = 31, T_ELSE = 32, T_NOT = 33, T_AND = 34, T_OR = 35,
  T_XOR = 36, T_CALL = 37, T_PRINT = 38, T_END = 40, T_COMPUTE = 42, T_BREAK = 43, T_DO = 44,
  T_HOLD = 45, T_GET = 46, T_SAVE = 47, T_DISPLAY = 49, T_TO = 50, T_BY = 51, T_LOOP = 52,
  T_STATUS = 53, T_DICTIONA = 54, T_RELEASE = 55, T_READ = 56, T_WRITE = 57, T_FORMAT = 58,
  T_FILE = 59, T_SIZE = 60, T_REREAD = 61, T_MODE = 62, T_FIELD = 63, T_TITLE = 64,
  T_RNAMES = 65, T_CNAMES = 66, T_SPACE = 67, T_NEWPAGE = 68, T_VARIABLE = 69, T_NAMES = 70,
  T_MISSING = 71, T_SYSMIS = 72, T_STRINGS = 73, T_RLABELS = 74, T_CLABELS = 75,
  T_OUTFILE = 76, T_EOP = 77
};
constexpr int32 NTERM = 77;       // terminals 1..77
constexpr int32 NT_FIRST = 78;    // non-terminals 78..189
constexpr int32 NT_START = 189;

// ---- Instruction types of the instruction stack (MMINST) --------------------------------
enum InstType : int32 {
  I_HALT = 1,      // INOP1 99999, INOP2 halt code
  I_PUSHCMX = 2,   // push constant matrix: INOP1 rows, INOP2 columns, INJMP record + 200
  I_PUSHVAR = 3,   // push variable: INOP1 OD number
  I_ROWMARK = 4,   // constructor row mark: INOP1 row ordinal
  I_OPER = 5,      // execute operator: INOP1 operator number, INOP2 operand count
  I_SUBSCR = 6,    // subscript: INOP1 count (1 or 2), INOP2 1 fetch / 0 leave for assignment
  I_POP = 7,       // pop one operand
  I_CONS = 8,      // build constructor: INOP1 stack entries (elements and row marks)
  I_EMPTY = 9,     // push empty placeholder (a lone ":" subscript)
  I_JUMP = 10,     // INOP1 1 always / 2 when false / 3 when true; INOP2 1 pending; INJMP target
  I_PUSHCON = 11,  // push scalar constant: INRVAL (8 raw bytes)
  I_LOOPINI = 12,  // loop initialise: INOP1 no BY, INOP2 BY before TO
  I_LOOPTST = 13,  // loop test: INOP1 1 pending, INOP2 exit target or chain link
  I_LOOPEXT = 14   // loop exit: drop the control register
};
constexpr int32 HALT_MARK = 99999;

// ---- Operator numbers (index into OPRTAB and OPRCOD) -------------------------------------
enum Operator : int32 {
  OP_ASSIGN = 1, OP_SUBSCR = 2, OP_RANGE = 3, OP_TRANSPOSE = 4, OP_POWER = 5, OP_EPOWER = 6,
  OP_MUL = 7, OP_EMUL = 8, OP_DIV = 9, OP_PLUS = 10, OP_MINUS = 11, OP_UPLUS = 12,
  OP_UMINUS = 13, OP_LT = 14, OP_LE = 15, OP_GT = 16, OP_GE = 17, OP_EQ = 18, OP_NE = 19,
  OP_NOT = 20, OP_AND = 21, OP_OR = 22, OP_CONS = 23, OP_DPRT = 24, OP_XOR = 25, OP_ALLRNG = 26,
  OP_HALT = 46, OP_RELS = 81, OP_STAT = 84, OP_DICT = 85, OP_EOF = 86, OP_FORM = 87,
  OP_FILE = 88, OP_SIZE = 89, OP_RERE = 90, OP_MODE = 91, OP_FIELD = 92, OP_WRTI = 93,
  OP_REDI = 94, OP_READ = 95, OP_HOLD = 96, OP_WMOD = 97, OP_WRIT = 98, OP_COLN = 99,
  OP_ROWN = 100, OP_TITL = 101, OP_SPAC = 102, OP_PRNT = 103, OP_GETI = 104, OP_GET = 105,
  OP_SAVI = 106, OP_SAVE = 107, OP_VARS = 108, OP_NAME = 109, OP_MISS = 110, OP_SYSM = 111,
  OP_GTNA = 112, OP_STRS = 113, OP_ROWL = 114, OP_COLL = 115, OP_OUTF = 116, OP_MGTI = 121,
  OP_MGET = 122, OP_MSVI = 123, OP_MSAV = 124, OP_MGTP = 125, OP_MSTP = 126, OP_SPLT = 127,
  OP_FACT = 128, OP_SPLN = 129, OP_FACN = 130, OP_FORP = 132
};
constexpr int32 NOPER = 132;
// Operator words (4 characters, blank-padded; entry 4 is the grave accent) and codes
// class x 100 + subclass, both 1-based through OPRWRD()/OPRCODE().
extern const char OPRTAB[NOPER][5];
extern const int32 OPRCOD[NOPER];
inline const char* OPRWRD(int32 op) { return OPRTAB[op - 1]; }
inline int32 OPRCODE(int32 op) { return OPRCOD[op - 1]; }

// ---- Built-in functions and CALL routines ------------------------------------------------
struct BifEntry {
  char BFNAME[9];    // 8 characters, blank-padded
  int32 BFNARG;      // argument count: exact when <= 99, at most n - 100 when 100..199, any >= 200
  int32 BFOPNO;      // operator number
  int32 BFKIND;      // SYMTYP of the built-in: 3 CALL routine, 4 function
};
constexpr int32 NBIF = 63;
extern const BifEntry BIFTAB[NBIF];

// ---- Symbol types, enode types, semantic-entry types, statement-stack types ---------------
enum SymType : int32 { SY_NEW = 1, SY_VAR = 2, SY_ROUTINE = 3, SY_FUNCTION = 4 };
enum NodeType : int32 { EN_OPERAND = 2, EN_OPERATOR = 3, EN_LIST = 4 };
enum OperandKind : int32 { OK_NAME = 1, OK_INT = 2, OK_REAL = 3, OK_TEXT8 = 4, OK_TEXTWS = 5 };
enum SemType : int32 { SE_PLACE = 1, SE_EXPR = 2, SE_OPER = 3, SE_LIST = 4 };
enum StmtType : int32 { SK_IF1 = 2, SK_DOIF = 3, SK_LOOP = 4 };

// ---- The statement option block (fields of the statement handlers) ----------------------
struct OptBlk {
  char OBMODE[8];
  real64 OBMISV, OBSYSV, OBFAC1, OBSPL1;
  int32 OBCVAL;
  int32 OBFLD1, OBFLD2, OBFLD3;
  int32 OBCNAM[2];
  int32 OBPWK1;
  int32 OBMISS;
  int32 OBGNAM;
  int32 OBSNAM[2];
  int32 OBRNAM[2];
  int32 OBSIZE[2];
  int32 OBPWK2;
  int32 OBSPAC;
  int32 OBSYSM;
  int32 OBTITL[2];
  int32 OBVARS[2];
  int32 OBFMT[2];
  int32 OBSTRS[2];
  int32 OBGWK1, OBGWK2;
  int32 OBFILE;
  int32 OBRLAB[2];
  int32 OBCLAB[2];
  int32 OBSPLT[4];
  int32 OBFACT[4];
  int32 OBSPLN[2];
  int32 OBFACN[2];
  int32 OBMGTP;
  int32 OBMSTP;
  int32 OBSUBC;      // compile time: handle of the last FILE or OUTFILE compiled
  int32 OBRDFL;      // compile time: the default file of READ
  int32 OBWRFL;      // compile time: the default file of WRITE
  flag OBHOLD;
  flag OBRRD;
  flag rsv[2];
};

constexpr int32 NFILES = 20;      // files per list of the program (READ, WRITE, SAVE)
constexpr int32 NSUBC = 26;       // subcommand numbers 1..26
constexpr int32 NOPWORDS = 139;   // OPRTAB words and seven alternate spellings

// ---- MXCMN: one static record, cleared by MXZERO at every call -----------------------------
// Each table descriptor holds its column locations (0 = not allocated), its count or top and
// its capacity. Groups are kept in their declared order.
struct MxCmn {
  // 1 allocation table
  int32 ATHWM, ARTYPE, ARLOC, ARLEN, ARNEXT, ARFWD, ARBACK, ARASGN, ATCAP, ATSCR, ATAVL;
  // 2 scanner
  int32 SCEOFC, SCEOFS, SCCODE, SCSUB;
  // 3 expression-text capture (EXLOC is the table's location itself)
  int32 EXFILL, EXBASE, EXSTAT, EXLOC, EXCAP, EXCNT;
  // 4 statement-mode marker and flags
  int32 SCEOSF;
  flag EXOFF, SCMODE, rsv4[2];
  // 5 semantic stack
  int32 SEMTYP, SEMV1, SEMV2, SEMV3, SETOP, SECAP;
  // 6 operand descriptors (ODNAME two words wide)
  int32 ODNSUB, ODKIND, ODROWS, ODCOLS, ODNAME, ODALR, ODTEMP, ODLOCK, OTTOP, OTNVAR, OTCAP;
  // 7 control registers
  int32 CRVAR, CRCUR, CRSTEP, CREND, CRTOP, CRCAP;
  // 8 statement stack
  int32 SKCHN, SKTYPE, SKCOND, SKNOBY, SKBYTO, SKLTOP, SKTOP, SKCAP;
  // 9 enodes (ENRVAL a real64 column)
  int32 ENTYPE, ENCODE, ENARG1, ENARG2, ENRVAL, ENCNT, ENCAP;
  // 10 backward-jump counters
  int32 BJTGT, BJCNT, BJNUM, BJCAP, BJLFRM, BJLTO;
  // 11 code-generation stack
  int32 CGNODE, CGSTAT, CGAUX1, CGAUX2, CGAUX3, CGTOP, CGCAP;
  // 12 WRITE hold line
  char WRTHLD[256];
  // 13 read files (a handle stored negative is closed by its absolute value)
  int32 FLREAD[NFILES], FLRDN;
  // 14 write files, the held WRITE line's length and unit
  int32 FLWRIT[NFILES], FLWRN, HLDLEN, HLDUNT;
  // 15 save files with their companion words; the new-active-file record of SAVE and
  //    MSAVE; the MSAVE file; a further word; the MSAVE file's dictionary
  int32 FLSAVE[NFILES], FLSVCW[NFILES], FLSVN, SVNREC, FLMSAV, MSVWRD, MSVDCT;
  // 16 instruction stack (INRVAL a real64 column)
  int32 INTYPE, INOP1, INOP2, INJMP, INRVAL, ITPC, ITCNT, ITNEXT, ITCAP;
  // 17 symbol table (SYNAME two words wide)
  int32 SYNAME, SYMTYP, SYODNO, SYNARG, SYOPNO, SYBIF, SYLINK, STNEXT, STEOF, STCAP;
  // 18 keyword texts
  char SCSTMT[8], SCSUBC[8], SCTOKT[8];
  // 19 context and line table
  int32 SCCTXT, LTCAP, ERLWRD, LTINST, LTFRST, LTLAST, LTSTMT;
  flag RUNFLG, rsv19[3];
  // 20 scratch-file state
  int32 SSBLKN, SSFRST, SSLAST, SSCAPL;
  flag SSDIRT, rsv20[3];
  int32 SSUNIT, SSCAPW, SSBUF, SSBUF2;
  // 21 statement option block
  OptBlk OPTBLK;
  // 22 subcommand flags of the statement being compiled, the per-group run flag, the first
  //    word of the expression-text capture
  int32 OBSEEN[NSUBC];
  flag GRPRUN, rsv22[3];
  char EXWORD[8];
  // 23 operator words: OPRTAB's 132 and "&/", "LT", "LE", "GT", "GE", "EQ", "NE"
  char OPWORDS[NOPWORDS][4];
};
extern MxCmn MXCMN;

// Entry sizes of the tables (int32 words per entry) and their steps.
constexpr int32 AT_WORDS = 7, AT_STEP = 160;
constexpr int32 OD_WORDS = 9, OD_STEP = 80;
constexpr int32 BJ_WORDS = 2, BJ_STEP = 20;
constexpr int32 EX_WORDS = 22, EX_FIRST = 51, EX_STEP = 50;
constexpr int32 IN_WORDS = 4, IN_STEP = 560;
constexpr int32 LT_STEP = 140;
constexpr int32 ST_WORDS = 8, ST_STEP = 140;
constexpr int32 SE_WORDS = 4, SE_STEP = 80;
constexpr int32 EN_WORDS = 4, EN_STEP = 200;
constexpr int32 SK_WORDS = 6, SK_STEP = 12;
constexpr int32 CG_WORDS = 5, CG_STEP = 40;
constexpr int32 CR_WORDS = 4, CR_STEP = 20;

// Field accessors of the compiler's tables (entry i, 1-based).
inline int32& INTYP(void* W, int32 i) { return COL(W, MXCMN.INTYPE, i); }
inline int32& INOP1(void* W, int32 i) { return COL(W, MXCMN.INOP1, i); }
inline int32& INOP2(void* W, int32 i) { return COL(W, MXCMN.INOP2, i); }
inline int32& INJMP(void* W, int32 i) { return COL(W, MXCMN.INJMP, i); }
inline void* INRV(void* W, int32 i) { return RCOL(W, MXCMN.INRVAL, i); }
inline real64 INRVALUE(void* W, int32 i) { real64 v; std::memcpy(&v, INRV(W, i), 8); return v; }
inline int32& LTIN(void* W, int32 k) { return COL(W, MXCMN.LTINST, k); }

// ---- Routines of the compiler that the executor and the handlers call ---------------------
// Error reporting: user message 12300 + n; kind 3 run time, 1 and 2 compile time.
void USRERR(const int32& n, const int32& kind, const int32& level);
void ERRLIN(const int32& n, const int32& level, void* W);      // run-time error with its line
int32 SRCLIN(void* W);                                           // source line of ITPC
void INTERR(CText text, const int32& n);                          // "**ERROR** " text; 12301
void INTER1(CText text, const int32& n, const int32& value);
void INTER2(CText text, const int32& n, const int32& value1, const int32& value2);
// Instruction stack.
int32 EMITIN(const int32& type, void* W);
int32 EMTHLT(const int32& code, void* W);
int32 NXTINS(void* W);
int32 CONWSP(const int32& n, void* W);      // constant workspace: record + 200, 0 on failure
int32 GTVLOC(const int32& record, void* W); // secondary-storage location of a constant record
// PRINT defaults: the PRINT fields of the option block.
void PRTRST();
// Entry sequence pieces the executor side calls.
void INTSYM(void* W);

// Reports that the interpreter's tables ran out (12569); compiling stops at the statement.
void TBSHRT();

}  // namespace mtc
