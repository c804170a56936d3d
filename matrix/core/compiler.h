// Routines of the compiler half of the library: input loop, scanner, parser, tables, symbols,
// semantic actions and code generation. Private to the library and its unit tests.
#pragma once
#include "matrix/core/tables.h"

namespace mtc {

// Entry and end of run.
void MXZERO();
void MXFINI(void* W);
void SSCLOS();
void MXRELS(void* W);
void RESREL(void* W);

// Program input loop and scanner.
void MXCOMP(void* W, const flag& first, flag& done, flag& stmreq);
int32 MXTOKN(void* W);
void MXCLAS(void* W);
bool EOSTMT();
bool NULTOK();
void TOKRST();
bool BLNKCM();
bool EQSKIP();
void STMCLR();
void SKPRST(void* W, int32 kind);
void SYNERR(int32 code);
void CTXNAM(int32 k, char text[16]);
void TRMNAM(int32 t, char text[12]);
void USRER1(int32 n, int32 level);
bool FINEND();
bool ENDMTX(const char* text, int32 n);
void FINSTM(void* W);
void PRGBEG(void* W);
void PRGINP(void* W);
bool CMTLIN();

// Parser.
void MXPARS(int32& code, flag& reset, void* W);
// After a syntax error: whether it stands where the operand of PRINT, SAVE, WRITE or MSAVE
// went on with an operator, or with a "/" read as the start of a subcommand.
bool operand_went_on();
void PSTKER(int32 kind);
void SLSHTK(flag& fetch);
// The selection table: production chosen by terminal t at non-terminal x, 0 when none.
int32 LLSELECT(int32 x, int32 t);
int32 LLPAIRS();                         // (terminal, production) pairs of the table
int32 LLRHSCOUNT();                      // right-side symbols of all productions
bool LLCONFLICTS();                      // true when two productions share a selecting terminal
int32 LLLENGTH(int32 p);                 // length of the right side of production p
int32 LLSYMBOL(int32 p, int32 k);        // its symbol k (0-based)

// Interpreter tables.
void MXTABS(void* W);
void GOEXEC(void* W);
void RELCTB(void* W);
void TBRELS(void* W);
void OPWTAB();
void ATALOC(void* W);
void ODALOC(void* W);
void BJALOC(void* W);
void EXALOC(void* W);
void INALOC(void* W);
void LTALOC(void* W);
void SEALOC(void* W);
void ENALOC(void* W);
void SKALOC(void* W);
void CGALOC(void* W);
// Grows a table of parallel int32 columns (cols[k] are the column locations, widths[k] words
// per entry) and, when rcol is given, its real64 column; 0 when the space cannot be had.
int32 TBGROW(void* W, int32* const* cols, const int32* widths, int32 ncols, int32* rcol,
             int32& cap, int32 step);

// Symbol table.
bool SYMENT(char name[8], int32& entry, void* W);
bool SYMFND(const char name[8], int32& entry, int32& last, int32 home, int32& visited, void* W);
int32 SYMGRO(void* W);
inline char* SYNAM(void* W, int32 i) { return NCOL(W, MXCMN.SYNAME, i); }
inline int32& SYTYP(void* W, int32 i) { return COL(W, MXCMN.SYMTYP, i); }
inline int32& SYOD(void* W, int32 i) { return COL(W, MXCMN.SYODNO, i); }
inline int32& SYNRG(void* W, int32 i) { return COL(W, MXCMN.SYNARG, i); }
inline int32& SYOP(void* W, int32 i) { return COL(W, MXCMN.SYOPNO, i); }
inline int32& SYBI(void* W, int32 i) { return COL(W, MXCMN.SYBIF, i); }
inline int32& SYLNK(void* W, int32 i) { return COL(W, MXCMN.SYLINK, i); }

// Compile-time stacks and jump patching.
int32 PSHNOD(int32 type, void* W);
int32 PSHSEM(int32 type, void* W);
void POPSEM(void* W);
int32 STMPSH(int32 type, void* W);
void POPSTM(void* W);
bool INLOOP(void* W);
void PATLOC(int32 inst, int32 target, void* W);
inline int32& ENTYP(void* W, int32 i) { return COL(W, MXCMN.ENTYPE, i); }
inline int32& ENCOD(void* W, int32 i) { return COL(W, MXCMN.ENCODE, i); }
inline int32& ENAR1(void* W, int32 i) { return COL(W, MXCMN.ENARG1, i); }
inline int32& ENAR2(void* W, int32 i) { return COL(W, MXCMN.ENARG2, i); }
inline void* ENRV(void* W, int32 i) { return RCOL(W, MXCMN.ENRVAL, i); }
inline int32& SETYP(void* W, int32 i) { return COL(W, MXCMN.SEMTYP, i); }
inline int32& SEV1(void* W, int32 i) { return COL(W, MXCMN.SEMV1, i); }
inline int32& SEV2(void* W, int32 i) { return COL(W, MXCMN.SEMV2, i); }
inline int32& SEV3(void* W, int32 i) { return COL(W, MXCMN.SEMV3, i); }
inline int32& SKCH(void* W, int32 i) { return COL(W, MXCMN.SKCHN, i); }
inline int32& SKTY(void* W, int32 i) { return COL(W, MXCMN.SKTYPE, i); }
inline int32& SKCO(void* W, int32 i) { return COL(W, MXCMN.SKCOND, i); }
inline int32& SKNB(void* W, int32 i) { return COL(W, MXCMN.SKNOBY, i); }
inline int32& SKBT(void* W, int32 i) { return COL(W, MXCMN.SKBYTO, i); }
inline int32& SKLT(void* W, int32 i) { return COL(W, MXCMN.SKLTOP, i); }

// Expression-text capture.
void EXPCAP(int32 mode, void* W);
void EXPAPP(const char* text, int32 n, char* entry, int32 limit, int32& fill);
bool OPWORD(const char* text, int32 n);
void EXPCUT(void* W);
int32 EXPGRO(void* W);

// Semantic actions.
// What the start of the statement being compiled left for its recovery: the open structures
// and the instructions before it, whether an earlier statement failed in its semantics, and
// whether a DO with an index was refused in it.
struct StatementStart {
  int32 line = 0;          // the statement's first line
  int32 sktop = 0;
  int32 itcnt = 0;
  flag failed = 0;
  flag refused_do = 0;
  flag shortage = 0;       // the tables ran out: nothing after this statement compiles
};
extern StatementStart STMBEG;
int32 MXSEM(int32 action, void* W);
void SMAFIX(int32& action, void* W);
void SMA007(void* W);
void SMA009(void* W);
void SMA016(void* W);
void SMUYOP(int32 p, int32 q, void* W);
void SWPSEM(void* W);
void SMA073(void* W);
void GENOPC(int32 code, void* W);
void USRER2(int32 n, int32 level);
void SMIDAT(void* W);
void SMCVTI(void* W);
void SMCVTR(void* W);
void SMA119(void* W);
void SMICON(int32 value, void* W);           // integer constant operand supplied by the grammar
void SMNWOP(const char word[4], void* W);
void SMRELO(const char* token, char word[4]);
void SMA017(void* W);
void SMA018(void* W);
void SMA023(void* W);
void SMA024(void* W);
void SMA025(void* W);
void SMA026(void* W);
void SMA068(void* W);
void SMSBFN(void* W);
void SMSFNA(void* W);
void SMA081(void* W);
void SMA006(void* W);
void SMA080(void* W);
void SMA079(void* W);
void SYMBOD(int32 s, void* W);
int32 ODNEWV(int32 s, void* W);
bool ENCLEN(int32 symbol, int32 list, void* W);
bool ISSUBS(int32 node, void* W);
bool ISCNST(int32 node, void* W);
// Control structures.
void PSHST3(void* W);
void SMA052(void* W);
void SMA054(void* W);
void SMA055(void* W);
void SMA057(void* W);
void SMA059(void* W);
void PATPOP(void* W);
void PSHLOP(void* W);
void SMLPFI(void* W);
void SMA062(void* W);
void SMA063(void* W);
void SMA064(void* W);
void SMA065(void* W);
void SMA075(void* W);
void SMA076(void* W);
void SMA077(void* W);
int32 GJPLOC(int32 i, void* W);
void PATCHN(int32 head, int32 target, void* W);
// Statement clauses and file specifications.
void BEGRED(void* W);
void BEGWRT(void* W);
void BEGGET(void* W);
void BEGSAV(void* W);
void BEGMGT(void* W);
void BEGMSV(void* W);
void SMA111(void* W);
void SMA112(void* W);
void SMA122(void* W);
void SMPTTL(void* W);
void SMCLAU(int32 op, void* W);
void SMFILE(void* W);
void FILCHK(int32& handle, int32 kind, void* W);
void SMA083(void* W);
void SMA086(void* W);
void SMA056(void* W);
void SMA132(void* W);
void SMA131(void* W);
void SMA130(void* W);

// Code generator.
void CODGEN(int32 node, void* W);
void CGSSEN(int32 i, void* W);
void CGSPSH(int32 node, void* W);
void POPCGS(void* W);
int32 CGGROW(void* W);
bool CGFOLD(int32 node, void* W);

// Instruction stack and line table.
void INSINI(int32 n, void* W);
int32 INSGRO(void* W);
void EMTCMX(int32 rows, int32 cols, int32 record, void* W);
void EMTVAR(int32 od, void* W);
void EMTROW(int32 ordinal, void* W);
int32 EMTOPR(int32 op, int32 count, void* W);
void EMTSUB(int32 count, int32 fetch, void* W);
void EMTPOP(void* W);
void EMTCNS(int32 count, void* W);
void EMTEMP(void* W);
void EMTJMP(int32 target, int32 pending, void* W);
void EMTJPC(int32 target, int32 when_true, int32 pending, void* W);
void EMTCON(const real64& value, void* W);
void EMTCON8(const void* bytes, void* W);    // the 8 raw bytes of a real or text constant
void EMTLPI(int32 nostep, int32 stepfirst, void* W);
void EMTLPT(int32 target, int32 pending, void* W);
int32 EMTLPX(void* W);
int32 LINTAB(void* W);
int32 LTGROW(void* W);

}  // namespace mtc
