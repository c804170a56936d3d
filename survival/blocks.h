// SURVIVAL's private blocks and its routines. Every array of the blocks is 1-based (element 0
// unused), so that the cell and interval formulas read as written; work arrays are real64 blocks
// of the host's work area, addressed by 1-based locations in 8-byte units.
#pragma once
#include "host/koractl.h"

constexpr int32 MAXSV = 20;      // survival variables of TABLES
constexpr int32 MAXCT = 100;     // control variables of TABLES
constexpr int32 MAXPR = 20;      // THRU/BY pairs

// The real32 values 1E37 and 1E-37 widened: the missing time and the stand-in for a time of 0.
constexpr real64 SRMISS = 9.999999933815813E36;
constexpr real64 SRZERO = 9.99999991097579E-38;

struct SrvCtl {
  real64 SVMAXT[MAXSV + 1], STCDLO[MAXSV + 1], STCDHI[MAXSV + 1];
  real64 CTLMIN[MAXCT + 1], CTLNLV[MAXCT + 1];
  real64 INTUPL[MAXPR + 1], INTWID[MAXPR + 1], INTNUM[MAXPR + 1];
  int32 TABNCT, TABNC1, TABNC2, STFPOS, STFCNT, INTTOT, GRPCOL, FLTCOL;
  int32 CMPNSV, CMPNC1, CMPNC2, NOBS, PRNINT, HDKIND, PLTNC1, PLTNC2, PLTNSV, PSPOS;
  int32 CELLA, CELLB;
  flag SRABRT, TABREQ, APPROX, STEPFL, CMPREQ, PLTREQ, PLTTYP[5], EXACTF, NEGWRN;
  int32 CMPSVL[MAXSV + 1], CTDICX[MAXCT + 1], SVDICX[MAXSV + 1], STDICX[MAXSV + 1];
  int32 PLTCTL[MAXCT + 1], CMPCTL[MAXCT + 1], PLTSVL[MAXSV + 1];
};

// A work array: its location (0 when not obtained) and the elements obtained.
struct WorkArray {
  int32 loc = 0;
  int32 count = 0;
};

struct SrvWka {
  int32 WKSTOT;
  WorkArray CNTARR, LIFTAB, PLTWRK, OBSMAT, AWORK, PSEUDO, XWORK;
  int32 NPLTYP, PLTSIZ, MXLEVS, CLKIND;
  char GRPLAB[20], CT2LAB[20];
  int32 GRPVAL, CT2VAL, BYDPTH;
  char PLTCOL[4];
  real64 PLXMIN, PLXMAX, PLYMIN, PLYMAX;
  flag PLLOGY;
};

struct SrvTxt {
  real64 INTOFF[MAXPR + 1];
  int32 TABNSV, INTNPR;
  int32 CELOFF[MAXCT + 2];
  int32 SUBNCS;
  flag SUBHDR;
  char CT1LBL[40], CT2LBL[40], SVLBL[40], CT1NAM[8], CT2NAM[8], SVNAM[8];
};

extern SrvCtl SRVCTL;
extern SrvWka SRVWKA;
extern SrvTxt SRVTXT;

// Resources the entry opened, so that every way out closes them once.
struct SrvOpen {
  bool pass = false, file = false, charts = false;
  int32 overflow = 0;     // life-table file fields that did not fit their columns
  // The first of them, for the message: what it holds, its record, columns and value.
  const char* what = nullptr;
  char record[3] = {};
  int32 table = 0, column = 0, width = 0;
  real64 value = 0.0;
};
extern SrvOpen SRVOPN;

// The keyword switches of CMNGLB, by their element number.
inline bool kwflag(int k) { return CMNGLB.KWFLAG[k] != 0; }

// The host's display routines do not count lines; the table printers count theirs, so that a
// table that fills the page goes on after a new page with its heading.
inline void srcount(int32 advance) {
  CMNGLB.LINLFT = CMNGLB.LINLFT > advance ? CMNGLB.LINLFT - advance : 0;
}

// The work area as real64 elements: location loc is element loc - 1.
inline real64* warea(void* W, int32 loc) { return static_cast<real64*>(W) + (loc > 0 ? loc - 1 : 0); }

// Entry and run loop.
void SRINIT();
void SRWKSP(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel);
void SRLOOP(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel);
void SROUTP(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel, const int32* valid);
void SRFREE(void* W);
void release(WorkArray& a, void* W);

// Parser.
void SRPARS(void* W, int32& ncol, int32& nobx, int32& nrow);
void LSTDUP(int32* list, int32& n, int32 message);
void CUMSUM(const real64* values, int32* sums, int32 n, int32& total);

// Data pass.
void SRDATA(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel, int32& ncases,
            int32* valid);
int32 SRBINT(real64 t);
// The limit `steps` widths above `from`, in the decimals the two were written with (0.3 for
// 0 and 3 steps of 0.1, not 0.30000000000000004).
real64 SRDLIM(real64 from, real64 width, real64 steps);

// Life tables, their report and their file.
void SRTABL(void* W, real64* liftab, real64* cntarr, int32 nrow, int32 ncel, const int32* valid);
void SRLIFE(const real64* counts, int32 q, real64* liftab, real64& median, int32& rows, bool& empty);
void SRLTPR(const real64* counts, int32 q, const real64* liftab, real64 median, int32 inttot);
void SRLTWR(const real64* counts, int32 q, const real64* liftab, real64 median, int32 rows,
            bool both, int32 table);
int32 srcell(int32 k, int32 m, int32 x, int32 j, int32 y);
int32 srleft();   // observations of the last data pass that entered no table or comparison
extern const char OPENMK[8];   // "   **   ": not computed for the open-ended interval

// Comparisons.
void SRCMPX(void* W, real64* obsmat, real64* xwork, int32 ncols, int32 nrows);
void SRCMPA(void* W, const real64* cntarr, real64* awork, real64* pseudo, int32 nint);
void WILCST(const real64* data, int32 ncols, int32 nrows, int32 timecol, int32 groupcol,
            int32 condcol, real64 condval, bool pairwise, int32 first, int32 last, real64* v1,
            real64* v2, real64* v3, real64* v4, real64* v5, real64& stat, int32& df, bool& fail);
// Sorts the rows in place by column keycol (ascending absolute time, events first at equal
// times). `room` reals after the rows may hold the sort's keys (two a row); with less the
// rows are sorted where they are. `scratch` holds one row (nullptr: the sort has its own).
void SRSORT(real64* data, int32 ncols, int32 nrows, int32 keycol, real64* scratch = nullptr,
            int64_t room = 0);

// Plots and headings.
void SRPLOT(const real64* starts, void* W, real64* pltwrk, const real64* cntarr, real64* liftab,
            int32 nrow, int32 ncel);
real64 NICEUP(real64 x, real64 limit);
void SRHEAD();

// Names and labels of a variable into the text slots.
void srnames(int32 index, char* name, char* label, void* W);
void srvalue(int32 index, real64 value, char* label, void* W);
