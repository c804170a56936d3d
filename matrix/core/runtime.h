// Run-time services of the matrix language: workspace allocation records and paging, operand
// descriptors and the operand stack, loops, assignment, the constructor, the option-block
// setters and the PRINT and DISPLAY executors. The state lives in MXCMN (tables.h); tables are
// parallel int32 columns in work-area blocks, entry k of a column at element location + k.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/koractl.h"
#include "matrix/core/tables.h"

namespace mtc {

// Work area as real64 storage: the element at location loc.
inline real64* WLOC(void* W, int32 loc) { return static_cast<real64*>(W) + (loc - 1); }

// Allocation records (1..3 are list heads). ARTYPE: 1 free, 2 resident, 3 on secondary storage.
enum RecType : int32 { AR_FREE = 1, AR_RESIDENT = 2, AR_SECONDARY = 3 };
constexpr int32 NSLOTS = 200;       // scratch-area slots; handed-out records are r + NSLOTS
inline int32& ARTYPE(void* W, int32 r) { return COL(W, MXCMN.ARTYPE, r); }
inline int32& ARLOC(void* W, int32 r) { return COL(W, MXCMN.ARLOC, r); }
inline int32& ARLEN(void* W, int32 r) { return COL(W, MXCMN.ARLEN, r); }
inline int32& ARNEXT(void* W, int32 r) { return COL(W, MXCMN.ARNEXT, r); }
inline int32& ARFWD(void* W, int32 r) { return COL(W, MXCMN.ARFWD, r); }
inline int32& ARBACK(void* W, int32 r) { return COL(W, MXCMN.ARBACK, r); }
inline int32& ARASGN(void* W, int32 r) { return COL(W, MXCMN.ARASGN, r); }

// Data location of scratch-area slot rec (1..NSLOTS), the one GTWLOC gives; 0 when rec is
// no slot or the area is not resident. Slots are never paged or pinned, so a location is
// good until the slot is given back.
[[gnu::always_inline]] inline int32 SCRLOC(int32 rec, void* W) {
  const int32 r = MXCMN.ATSCR - NSLOTS;
  if (rec < 1 || rec > NSLOTS || r <= 3 || MXCMN.ARTYPE <= 0 || r > MXCMN.ATCAP ||
      ARTYPE(W, r) != AR_RESIDENT)
    return 0;
  return ARLOC(W, r) + rec - 1;
}

// Operand descriptors: named variables 1..OTNVAR, the operand stack above them.
enum OdKind : int32 { OD_UNUSED = 0, OD_UNDEF = 1, OD_INDIRECT = 2, OD_DIRECT = 3,
                      OD_EMPTY = 4, OD_ROWMARK = 5 };
inline int32& ODNSUB(void* W, int32 k) { return COL(W, MXCMN.ODNSUB, k); }
inline int32& ODKIND(void* W, int32 k) { return COL(W, MXCMN.ODKIND, k); }
inline int32& ODROWS(void* W, int32 k) { return COL(W, MXCMN.ODROWS, k); }
inline int32& ODCOLS(void* W, int32 k) { return COL(W, MXCMN.ODCOLS, k); }
inline char* ODNAME(void* W, int32 k) { return NCOL(W, MXCMN.ODNAME, k); }   // 8 characters
inline int32& ODALR(void* W, int32 k) { return COL(W, MXCMN.ODALR, k); }
inline int32& ODTEMP(void* W, int32 k) { return COL(W, MXCMN.ODTEMP, k); }
inline int32& ODLOCK(void* W, int32 k) { return COL(W, MXCMN.ODLOCK, k); }

// Control registers of running LOOPs and the backward-jump counters.
inline int32& CRVAR(void* W, int32 k) { return COL(W, MXCMN.CRVAR, k); }
inline int32& CRCUR(void* W, int32 k) { return COL(W, MXCMN.CRCUR, k); }
inline int32& CRSTEP(void* W, int32 k) { return COL(W, MXCMN.CRSTEP, k); }
inline int32& CREND(void* W, int32 k) { return COL(W, MXCMN.CREND, k); }
inline int32& BJTGT(void* W, int32 k) { return COL(W, MXCMN.BJTGT, k); }
inline int32& BJCNT(void* W, int32 k) { return COL(W, MXCMN.BJCNT, k); }

// Internal-failure reports with the text's length taken from the literal.
template <std::size_t N>
inline void interr(const char (&text)[N]) {
  INTERR(CText(text, N - 1), static_cast<int32>(N - 1));
}
template <std::size_t N>
inline void inter1(const char (&text)[N], int32 value) {
  INTER1(CText(text, N - 1), static_cast<int32>(N - 1), value);
}
template <std::size_t N>
inline void inter2(const char (&text)[N], int32 value1, int32 value2) {
  INTER2(CText(text, N - 1), static_cast<int32>(N - 1), value1, value2);
}

// A name longer than 8 characters in GET's VARIABLES list is kept whole until GET runs and
// looks it up in the dictionary of the file it reads. Its compiled 8-character text is a
// mark byte and the name's number, which no name can be.
void long_names_reset();
void long_name_keep(const char* word, int32 length, char text[8]);
const char* long_name_of(const char* text, int32& length);   // nullptr: an ordinary name

}  // namespace mtc

// The run-time routines, called by the compiler and by the handlers of the functions and
// statements. They are global names, like the handlers: declare them from here, not again.
// ---------------------------------------------------------------------------------------------
// Executor and operator dispatch.
void MXEXEC(void* W);
void XQTPRG(void* W);
void MXQTOP(void* W);
void MXQTO1(const int32& cls, const int32& subclass, void* W);
void MXQTO2(const int32& cls, const int32& subclass, void* W);

// Operand descriptors and the operand stack.
void INITOD(const int32& k, void* W);
int32 PSHOPS(const int32& kind, void* W);
void POPOPS(const int32& n, void* W);
void ODREL(const int32& k, void* W);
void FREEOD(const int32& k, void* W);
int32 ODDTCH(const int32& k, void* W);
int32 GACTOD(const int32& k, void* W);
int32 GDIROD(const int32& k, void* W);
int32 GETOPD(const int32& k, void* W);
void GODNAM(char* name, const int32& k, flag& found, void* W);
int32 GODWST(const int32& k, void* W);
int32 GSCLOD(const int32& k, void* W);
real64 GSCVAL(const int32& rec, void* W);
flag ISSCAL(const int32& k, void* W);
flag ISVAR(const int32& k, void* W);
void FINDOD(const char* name, int32& k, int32& kind, void* W);
void UNDLIN(const int32& k, void* W);   // "Matrix - 'NAME' is undefined" for a named OD
void CPYRLS(const int32& to, const int32& from, const int32& n, void* W);
void CPYSTD(const int32& to, const int32& tostep, const int32& from, const int32& fromstep,
            const int32& n, void* W);
int32 DUPWSR(const int32& n, const int32& rec, const int32& step, void* W);
void MKREUS(const int32& k, const int32& rows, const int32& cols, int32& rec, void* W);
int32 ODGROW(void* W);

// Workspace allocation records. Handed-out numbers: above 200 a record + 200, 1..200 a slot
// of the scratch area, 0 none. Touch data only between ASGNWS and FREEWS.
int32 GETWS(const int32& n, void* W);
void ASGNWS(const int32& rec, void* W);
int32 GTWLOC(const int32& rec, void* W);
void FREEWS(const int32& rec, void* W);
void DALCWS(const int32& rec, void* W);
int32 MEMAVL(void* W);
// A request the workspace cannot hold at all (past the int32 range of locations): the
// "Number of locations" lines and user error 177.
void WSSHRT(int64_t requested, void* W);
void GETPWS(int32& loc, const int32& n, void* W);
int32 GETFR(void* W);
void ARFREE(const int32& r, void* W);
void RESINS(const int32& r, const int32& loc, const int32& n, void* W);
void SECINS(const int32& r, const int32& loc, const int32& n, void* W);
void RCYINS(const int32& r, void* W);
void RCYUNL(const int32& r, void* W);
void DELWS(const int32& r, void* W);
void DELVS(const int32& r, void* W);
void FREWSP(const int32& loc, const int32& n, void* W);
int32 ATGROW(void* W);
flag MKROOM(const int32& n, void* W);
void PAGOUT(const int32& r, void* W);
void PAGEIN(const int32& r, void* W);
int32 SCRGET(void* W);
void SCRFRE(const int32& slot, void* W);
void SCRKEP(const flag& on, void* W);   // keeps a given-back slot while on; off gives it back

// Paging scratch file: word addresses and location addresses count from 0.
constexpr int32 SSBLOCKS = 100;
void SSINIT(void* W);
void SSBUFS(void* W);
void SSOPEN(void* W);
void SSFLSH(void* W);
void SSBEG(void* W);
void SSEND(void* W);
void SSRDWD(const int32& a, int32& value, void* W);
void SSWRWD(const int32& a, const int32& value, void* W);
void SSRDLC(const int32& a, real64* to, const int32& n, void* W);
void SSWRLC(const int32& a, const real64* from, const int32& n, void* W);
void SSRDRC(const int32& a, const int32& loc, const int32& n, void* W);
void SSWRRC(const int32& a, const int32& loc, const int32& n, void* W);
void GETVSP(int32& a, const int32& n, void* W);
void DELVSP(const int32& a, const int32& n, void* W);
int32 SSCMPC(void* W);
void SSMOVE(const int32& to, const int32& from, const int32& n, void* W);

// Loops and jumps.
void XQTJMP(flag& running, void* W);
void XQTMXL(const int32& from, const int32& to, flag& running, void* W);
void XQTLPI(void* W);
void XQTLPJ(flag& running, void* W);
void XQTLPC(void* W);
void CRINIT(void* W);
int32 CRGROW(void* W);
int32 BJGROW(void* W);

// Assignment and subscripting.
void XQTASG(void* W);
int32 XQTSTO(void* W);
int32 XSBASG(void* W);
void XQTSBR(void* W);
flag REALTI(const int32& first, const int32& count, const flag& range, const int32& bound,
            void* W);
flag SUBINT(const int32& base, const int32& rows, const int32& cols, const int32& rfirst,
            const int32& rcount, const flag& rrange, const int32& cfirst, const int32& ccount,
            const flag& crange, const int32& from, void* W);
flag SUBGAT(const int32& to, const int32& n, const int32& from, const int32& rows,
            const int32& cols, const int32& rfirst, const int32& rcount, const flag& rrange,
            const int32& cfirst, const int32& ccount, const flag& crange, void* W);

// Matrix constructor.
void XQTCON(void* W);
void CNSHAP(int32& total, int32& rows, int32& cols, const int32& first, void* W);
void CSTRUT(const int32& rows, const int32& cols, const int32& total, const int32& rec,
            const int32& first, void* W);

// Run-time areas and RELEASE.
void RUNARE(void* W);
int32 XQTREL(void* W);

// Statement option block: setters (subclass), resets, and the PRINT and DISPLAY executors.
void XQTOPT(const int32& subclass, void* W);
void XQTOPX(const int32& subclass, void* W);
void XRSWRT();
void XRSRED();
void XRSGET();
void XRSSAV();
void XRSMGT();
void XRSMSV();
// Records a setter took over from a temporary operand: kept until the statement is done.
int32 OPKEEP(const int32& od, void* W);
void OPDROP(void* W);      // gives the kept records back
void OPFORGET();           // a new run: the kept records of the last one are gone with it
void XQTPRT(void* W);
void XQTDSS(void* W);
void XQTDSD(void* W);

// The matrix printers; labels are 8-character cells, values row by row.
void MXPFRE(const real64* values, const int32& rows, const int32& cols, const char* rlabels,
            const int32& rcount, const char* clabels, const int32& ccount, void* W);
void MXPFMT(const real64* values, const int32& rows, const int32& cols, const char* rlabels,
            const int32& rcount, const char* clabels, const int32& ccount, const char* format,
            const int32& length, void* W);
void MXPLIN(const char* labels, const int32& first, const int32& last, const int32& indent,
            const int32& perblock, const int32& gap, const int32& width);
void MXPROW(const char* label, const int32& labelwidth, const real64* values,
            const int32& count, const int32& perblock, const int32& width,
            const int32& decimals);
void MXPITM(const char* label, const int32& labelwidth, const char* items, const int32& count,
            const int32& perblock, const int32& width);   // items of 40 characters
void FMTCHK(const char* text, const int32& length, int32& status);
void FMTPRS(const char* text, const int32& length, int32& repeat, int32& code, int32& width,
            int32& decimals, flag& defaulted, int32& status);
void PRTTTL(char* title, flag& found, void* W);
void LBLJUS(const char* label, const int32& width, char* result);
