// MANOVA run control and the services every report uses: named work arrays, page control and
// continued headings, warning boxes, effect names, the labelled matrix printer, the triangle inverse.
// Text arguments with a separate length are `const char*` plus that length.
#pragma once
#include "host/koratypes.h"
#include "manova/control/blocks.h"

// ---- entry (exported with C linkage)
extern "C" void MANOVA(int32* Wi, real64* Wr);

// ---- services of the significance tests that the driver calls
void VARORD(const int32& curanl, int32* ianlnd, int32* ianlvr, int32* ianlst, int32* ianlcv,
            void* idpnm2, real64* iwork1, real64* Wr, int32* Wi);
void ANLTST(real64* Wr, int32* Wi, int32* Wc, int32* Wp);

// ---- matrix materials: the output opened and described, the input's dictionary checked
// (variables: the dictionary indices of the NDEP analysed variables); MTXOPI opens the
// input's records in place of the case pass (failed: the entry reports 12217).
void MTXMAT(void* W, const int32* variables);
void MTXOPI(void* W, flag& failed);

// ---- reordering of the analysis variables between analyses
// Permutes the working matrices in place into the order IANLND asks for.
void REORDR(real64* Wr, int32* Wi);
// ssres is ISSRES (ISSWTH at ssres + NDEP), svres ISVRES; svwrs and svclm are permuted only
// when TRNCNT >= 2, avdpn and avdp2 (the measure names) only when NWFAC > 0. Names are
// 8 characters per entry. order is IANLND; vrpos and vrrec follow the exchanges.
void REOSWP(real64* ssres, real64* svres, real64* svwrs, real64* sstot, void* depnm,
            void* dpnmr, void* avdpn, void* avdp2, real64* orthe, real64* ortsv, real64* estim,
            real64* cellm, real64* svclm, real64* gmean, real64* totsd, int32* depvx,
            const int32& ncells, const int32& ndep, const int32& ncelne, const int32* order,
            int32* vrpos, int32* vrrec, real64* Wr);
// Exchange of variables p and q of a symmetric n x n matrix held in its upper triangle; SWPSQ2
// does the same at once in A (upper triangle) and B (lower triangle). Leading dimension n.
void SWPSQM(real64* A, const int32& n, const int32& p, const int32& q);
void SWPSQ2(real64* A, real64* B, const int32& n, const int32& p, const int32& q);

// ---- named work arrays
// Obtains `count` elements of `elsize` bytes (4 or 8) under a six-character name; `loc` is in
// units of elsize. False when obtained and registered, true when not (12264 when the registry
// is full; otherwise no message: the caller reports).
bool WKALOC(CText name, int32& loc, const int32& count, const int32& elsize, void* W);
void WKFREE(CText name, void* W);     // the lowest slot holding the name; no action when none
void FREANL(void* W);                 // per-group arrays of the entry
void FREDES(void* W);                 // per-design arrays of the entry and the design set-up
void PRCEND(void* W);                 // end of command: case pass, token stack, every block, work file

// ---- page control and continued headings
void NEEDLN(const int32& n);          // n lines printed (0: a fresh page is wanted)
void NEEDPG(const int32& n);          // keep the next n lines on one page
void PAGBAN();
void HDCONT(const flag& first);       // print the stored headings, from line 1 or from line 2
void SECRUL();
void SETTTL(const char* text, const int32& n);
void SETHDG(const char* text, const int32& n, const int32& k);

// ---- warning boxes and text utilities
// Message texts: "/" ends a row of the box, "$" ends the message.
void WARNBX(CText text);
void BOXBOT();
void BOXTOP();
void BOXLIN(CText text, const int32& k);
void APNAME(char* line, int32& p, const void* name);                    // 8 characters, trimmed
void APTEXT(char* line, int32& p, const void* source, const int32& n);
void APNAM9(char* line, int32& p, const char* name);                    // 16-character name
void ORDNUM(char* line, int32& p, const int32& n);
void WRAPTX(const int32& first, const int32& col, const int32& width);  // PLINE over lines
void RJUST8(void* name);
bool FINDI4(const int32& value, const int32* table, const int32& n, int32& index);
void SKPSLS(void* W, int32& pos);

// ---- labelled matrix printer
void PRTMAT(const real64* a, const int32& lda, const int32& nrow, const int32& ncol,
            const int32& lrw, const void* rlab, const int32& rlkind, const int32& lcw,
            const void* clab, const int32& cllen, const char* corner, const int32& ncorn,
            const char* head3, const int32& nhead3, const char* head2, const int32& nhead2,
            const int32* width, const int32* ndec, const flag& lower);
// The same over the rows and columns whose list entry is not negative (null: all of them).
void TRNPRT(const real64* a, const int32& lda, const int32& nrow, const int32& ncol,
            const int32& lrw, const void* rlab, const int32& rlkind, const int32& lcw,
            const void* clab, const int32& cllen, const char* corner, const int32& ncorn,
            const char* head3, const int32& nhead3, const char* head2, const int32& nhead2,
            const int32* width, const int32* ndec, const flag& lower, const int32* clist,
            const int32* rlist);
// The first j in i..n with list(j) not negative; n + 1 when none, or when i is outside 1..n.
int32 NEXTPS(const int32& i, const int32& n, const int32* list);

// ---- effect names, cell levels and small tests
// The name of effect k of the current design into PLINE/PLEN; the second argument is not read.
void EFFNAM(const int32& k, const void* unused, void* W, const flag& prefix);
int32 BITCNT(const int32& m);
void CELLEV(const int32& c, int32* levels, const flag& values);
void RESWRD(const void* names, const int32& n, flag& stop);
// The first reserved word of DESIGN among n 8-character names, nullptr when none.
const char* reserved_word(const void* names, int32 n);
// Message 12040 naming the word, at the current token.
void refuse_reserved(const char* word);
// Row k of the partition size and start tables (20 rows, columns 0 to MAXLEV, element (k, j)
// at [k - 1 + 20 j]); the last argument is not read.
void CONDEF(int32* size, int32* start, const real64* sizes, const int32& n, const int32& k,
            const void* unused);
int32 ISSYSM(const real64& x);
// A count or degrees of freedom held as a real, as an int32 held at +-COUNTCAP.
int32 CAPCNT(const real64& x);
// Degrees of freedom of error-term code 1 to 3 (WITHIN CELLS, RESIDUAL, WITHIN+RESIDUAL) as a
// real, true past the int32 range.
real64 TRMDFR(const int32& code);
// Appends a whole count held as a real, in the form PSBI gives an int32 (10 characters at most).
void PSBCNT(char* line, int32& pos, const real64& x);

// ---- triangular inverse: upper triangle of a inverted in place; pivots within tol give zero columns
void DOTMAT(real64* a, const int32& lda, const int32& n, const real64& tol);
