// Exploratory plots of MANOVA: the character plot engine, the normal probability plots, the
// high-resolution chart requests, the plot driver and its cell-means, normal and box plots.
#pragma once
#include "host/koratypes.h"

// ---- character plot engine
// A plot buffer is int32 words of the work area: a 40-word header (real32 values) and the
// text grid from word 41. status: words left over, -1 no room for the header, -2 no scale
// or the grid does not fit.
void CHPLOT(int32* buf, const int32& size, const real32& xmin, const real32& xmax,
            const real32& ymin, const real32& ymax, const int32& v5, const int32& v6,
            const int32& nx, const int32& ny, const char* xtitle, const int32& nxt,
            const char* ytitle, const int32& nyt, const char* title, const int32& nt,
            const char* frame, int32& status);
// Points into a grid set up by CHPLOT: mode 1 draws the symbol, any other mode counts.
void CHPLAX(int32* buf, const real32* x, const int32& incx, const real32* y, const int32& incy,
            const int32& unused6, const int32& unused7, const int32& n, const char* symbol,
            const int32& mode);
using PageRoutine = void (*)(const int32&);
// Prints n finished plots at work-area word locations locs with left indents, two side by
// side when they fit in PLTWID.
void CHPGRD(int32* Wi, const int32* locs, const int32* indents, const int32& n,
            PageRoutine needpg, PageRoutine needln);

// ---- high-resolution chart request: opens chart CHRTID and sends texts, ranges and points
void HRCHRT(void* W, const int32& kind, const real64& xlow, const real64& xhigh,
            const real64& ylow, const real64& yhigh, const int32& k, const char* name,
            const int32& varix, const real32* x, const real32* y, const real32* w);

// ---- normal probability plot (kind 1) or detrended plot (kind 3) of weighted values; the
// values and weights are sorted in place. charplot comes back true when the character plot
// is to be printed (the chart was refused), unchanged when nothing was drawn.
void NPPLOT(real32* values, const int32& n, const real32& vmin, const real32& vmax,
            const real32& mean, const real32& sd, real32* scratch, int32* buf, const int32& size,
            const int32& kind, const flag& plain, const char* xtitle, const int32& nxt,
            const int32& nx, const int32& ny, void* W, const char* name, flag& charplot,
            real32* weights, const int32& chart, void* Wr, const int32& varix, void* Wf);

// ---- plot driver of a split group and its plots
void PLTDRV(real64* Wr, int32* Wi, void* W);
void CMPLOT(const real64* cellsd, const real64* cellm, real32* work1, real32* work2,
            const int32& ncelmx, const void* names, const int32& ncelne, int32* grids,
            const int32& grdsz, void* W);
void MNHIST(int32* counts, const real32* values, const int32& n, const int32& intervals,
            const int32& rows, const int32& width, int32& status, void* W, const char* name,
            const int32& varix);
void MNHCHT(void* W, const int32& n, const char* name, const int32& varix);
// Re-reads the NACCPT accepted cases of the cell scratch file into IDATA (real32, NACCPT by
// RECLEN). False after 12151 when the file ends first.
bool PLTRDC(real32* idata, const int32& naccpt, const int32& reclen, real64* record);
void NRMPLT(const real32* idata, const int32& naccpt, const int32& reclen, real32* vec1,
            real32* vec2, real64* Wr, int32* Wi, int32* grids);
void VMINMX(const real32* v, const int32& n, real32& vmax, real32& vmin);
void BOXPLT(const real32* idata, const int32& naccpt, const int32& reclen, const int32& m,
            real64* vec1, real64* vec2, real64* vec3, real64* Wr, int32* Wi, int32* grids);
// Row codes of one character box: p ascending row positions, codes 1..rows (code 1 lowest).
void BOXROW(const real32* p, const int32& n, int32* codes, const int32& rows);
// Box statistics of one cell through BOXCFS; the values outside the whiskers stay at the
// front of values (with their case counts in counts), their number in nout.
void BOXCST(const int32& n, const int32& m, real64* values, real64* weights, real64* counts,
            real64* result, real64& total, int32& nout, void* W, int32& status);
