// MANOVA command parsing: command set-up, the variable list and factors, the subcommand
// dispatcher, the DESIGN reader, the shared token-list readers and the memory plan.
// Work-area locations are 1-based, in units of the array's element size (int32 or real64).
#pragma once
#include "host/koratypes.h"
#include "manova/control/blocks.h"

// ---- command set-up (once per command, before the first subcommand pass)
void CMDSET(int32* Wi, real64* Wr, void* W);

// ---- variable list and factors
void VARLST(int32* Wi, real64* Wr);
// Factor groups after BY: names (their dictionary indices into facvix after the nbfac read so
// far) and their ranges; nlevs(k) receives the high end, levoff(k) the low end minus 1.
void FACRNG(void* W, int32& toksta, int32* facvix, const int32& maxfac, int32* nlevs,
            int32* levoff, int32& nbfac, flag& abort);
void WSFPRS(void* W);
// Duplicate names among n 8-character names: 12160 for each repetition; count is what is left
// and, when it differs from n, list holds the indices (1-based) of the names kept.
void DUPNAM(const void* names, const int32& n, int32& count, int32* list, const void* unused);
void BOTHCK(const void* facnames, const int32& nfact, const void* varnames, const int32& ndep,
            flag& stop);
void WS2NOT(const void* facnames, const flag& univariate);
void LEVLAB(void* labels, const int32& maxlev, const int32& nfact, void* W);
void MEASNM(const void* names, void* depmeas, void* depmeas2, void* meas, void* meas2,
            const int32& ndep, const int32& m);

// ---- subcommand dispatcher: the first pass reads the whole command, each later pass up to
// and including the next design step
void SUBCMD(int32* Wi, real64* Wr);
void SUBZER();
void WSFREJ(flag& abort);
// TRANSFORM (mode false) and WSDESIGN, explicit or implicit (mode true).
void TRFPRS(int32* Wi, real64* Wr, const flag& mode);
void RENPRS(int32* Wi, real64* Wr);
// meas: int32 location of the measure names; maxlev and nfact are not read.
void MEAPRS(int32* Wi, real64* Wr, const int32& meas, const int32& maxlev, const int32& nfact);

// ---- CONTRAST and PARTITION
void CONPRS(int32* Wi, real64* Wr);
void PARPRS(int32* Wi, real64* Wr);

// ---- ANALYSIS, SETCONST/CRITERIA, MISSING, METHODS
// ianlst, ianlcv, ianlnd: int32 locations of the two analysis lists and of the order list.
// Analysis a is IANLVR(IANLST(a)) .. IANLVR(IANLST(a + 1) - 1), its last IANLCV(a) entries its
// covariates. Covariates given for all analyses at once stand in a last slot of their own,
// counted in NANLYS; ANLNXT then holds their number, and that slot is no analysis.
void ANLPRS(int32* Wi, real64* Wr, const int32& ianlst, const int32& ianlcv, const int32& ianlnd);
void SETPRS(int32* Wi, real64* Wr);
void MISPRS(void* W);
void METPRS(int32* Wi, real64* Wr);

// ---- PRINT and NOPRINT (the subcommand index tells which)
void PRTPRS(int32* Wi, real64* Wr);

// ---- output options. Called from PRINT (SUBIDX 13 or 27), the table keyword stands where the
// subcommand keyword would, its request is in parentheses and the reader returns with the
// closing parenthesis current.
void PCMPRS(int32* Wi, real64* Wr);
void DSCPRS(int32* Wi, real64* Wr);
void OMNPRS(int32* Wi, real64* Wr);
void PMNPRS(int32* Wi, real64* Wr);
void RSDPRS(int32* Wi, real64* Wr);
void CINPRS(int32* Wi, real64* Wr);
void POWPRS(int32* Wi, real64* Wr);
void PLTPRS(int32* Wi, real64* Wr);

// ---- MATRIX: IN(file) and OUT(file), "*" for the active file; mtingv is set for an IN.
// File references are read on the first pass only; later passes check the shape.
void MTXSUB(int32* Wi, real64* Wr, flag& mtingv);
void MTIPRS(int32* Wi, real64* Wr);
void MTOPRS(int32* Wi, real64* Wr);
// Under matrix input there are no cases: the homogeneity tests, the casewise residuals and the
// case plots asked for by a subcommand read before MATRIX are dropped as a later one would be.
void MTIDRP();

// ---- DESIGN and WSDESIGN effect lists
void DSNTAB(int32* Wi, real64* Wr);
void DSNEFF(int32* Wi, real64* Wr);
// scratch: int32 location of NDEP words for the variable ranges of one term.
void DSNPRS(int32* Wi, real64* Wr, const int32& scratch);
void VSPRS(int32* Wi, real64* Wr);

// ---- token-list readers (the current token is read and advanced in CMNSYM/CMASYM)
// Numbers into the real64 vector at loc (elements 1..max); err is the message number or 0.
void NUMLST(void* W, const int32& loc, const int32& max, int32& count, int32& err);
void NUMLSP(void* W, const int32& loc, const int32& nrow, const int32& ncol, int32& err);
// Names and TO ranges of analysis variables up to a token whose code is among the stop codes;
// positions go to the int32 list at loc when store is set. err 9999: a name not found.
void VNLIST(void* W, const int32& loc, int32& count, const int32* codes, const int32& ncodes,
            const flag& store, int32& err);
void VNRNGE(void* W, int32& first, int32& last);     // failure: ABORT set, no message
void ERRPRS(int32* Wi, real64* Wr, int32& code);
void OPTNUM(int32* Wi, real64* Wr, int32& toksta, const real64& def, real64& value, flag& err);
void MNSPEC(int32* Wi, real64* Wr, const int32& tabloc, const int32& varloc, int32& tcount,
            int32& vcount, const flag& stop1, flag& stop2, flag& tabgiven, flag& vargiven);
void MNTABL(void* W, const int32& facloc, const int32& nfac, int32& mask, int32* facflg,
            const int32* codes, const int32& ncodes);
void SKPSUB(void* W, int32& toksta);                  // on to the next slash or the end
void WSFSKP(int32* Wi, real64* Wr);
int32 WKLOCN(CText name, void* W);                    // location registered under the name, 0 none

// ---- memory plan and model arrays
void MEMPLN(void* W);
void MDLARR(int32* Wi, int32* Wi2);

// ---- small helpers the parser files share
#include <cstring>
#include "host/koracom.h"
#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"

namespace parse {

inline bool at_end() { return CMNSYM.TOKCLS == TK_END; }
inline bool at_code(int32 code) { return CMNSYM.TOKCLS != TK_END && CMNSYM.TOKCOD == code; }
inline bool at_slash_or_end() { return at_end() || at_code(TC_SLASH); }
inline bool at_number() { return CMNSYM.TOKCLS == TK_NUMBER; }
inline void next(void* W) { SSNXT1(W, MNVWKA.TOKSTA); }
// The current token is the word w (compared on 8 characters, blank-padded).
inline bool at_word(const char* w) {
  return CMNSYM.TOKCLS == TK_WORD &&
         QABEQL(CText(CMASYM.TOKTXT, 8), CText(w, static_cast<int32>(std::strlen(w))), 8);
}
// A syntax error of a subcommand: class 3, level 3, and the abort flag.
inline void syntax(int32 number) {
  ERROR(number, 3, 3);
  MNVCTL.ABORT = 1;
}
// 8-character name k (1-based) of a name list at int32 location loc.
inline char* name_at(int32* Wi, int32 loc, int32 k) {
  return reinterpret_cast<char*>(Wi + (loc - 1) + 2 * (k - 1));
}

// Token `index` of the stacked command becomes the current token again.
inline void back_to(void* W, int32 index) {
  SSETPT(W, MNVWKA.TOKSTA, index - 1);
  SSNXT1(W, MNVWKA.TOKSTA);
}
// A reader is at work for a table keyword of PRINT or NOPRINT.
inline bool in_print() { return MNVWKA.SUBIDX == 13 || MNVWKA.SUBIDX == 27; }
// A note or warning that the first pass alone gives.
inline void first_pass(int32 number, int32 level) {
  if (!MNVWKA.LATPAS) ERROR(number, 3, level);
}

}  // namespace parse
