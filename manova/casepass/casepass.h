// Case pass of MANOVA: the data pass into the cells of a split group, the cell scratch file
// and its re-reader, the per-design option reset and the cell information report.
#pragma once
#include "host/koratypes.h"

// Data pass of one split group. The work area three times (real64, int32, real64 views);
// done is set by the matrix-format input when the matrix file is exhausted.
void DATPAS(real64* Wr, int32* Wi, real64* W, flag& done);

// Reads the cases of the group into the cell arrays and the cell scratch file.
// presence is the level-presence table, int32(MAXLEV, NBFAC).
void CASERD(real64* ssres, real64* sswth, const int32& ndep, real64* cellm, real64* cellsd,
            const int32& ncelne, real64* xnobs, int32* incell, real64* record, real64* totsd,
            real64* sbcvr, const int32* varix, real64* gmean, real64* Wr, int32* Wi,
            int32* presence, real64* sstot);

// One line of the empty-level report; the first call prints the heading and clears first.
void MISCAT(const int32& k, const int32& l, flag& first, int32* Wi, real64* Wr);

// Repacks the cell means from leading dimension oldld to NCELFD; sets NCELNE.
void CELRPK(real64* source, real64* destination, const int32& oldld);

// Sorts the cell slots by ascending cell number. exchange holds NDEP(NDEP+1)/2 reals.
void CELAVG(int32* incell, real64* xnobs, real64* cellm, real64* cellsd, real64* exchange,
            real64* sbcvr, const int32& ncelne, const int32& ncelmx);

// Gives the per-design options their set-up values and rewinds the command and the scratch file.
void PASRST(real64* Wr, int32* Wi);

// Cell re-reader: the next cell (mode 1), case (mode 2) or within-subjects combination (mode 3)
// of the sequence steered by CRMODE, CRMEAN and CRFRST, with its design-matrix row.
void CELRRD(real64* Wr, int32* Wi, real64* W, real64* row, real64* values, real64& weight);

// Odometer step over n positions, the last fastest; done when every position is at its highest.
void CELCOL(int32* current, const int32* lowest, const int32* highest, const int32& n, flag& done);

// Cell information report of a group; celpt is the int32(12, NBFAC) cell level table.
void CELINF(real64* Wr, int32* Wi, void* W, int32* celpt);

// Boxed warning listing the variables whose total standard deviation is zero.
void NOVARW(real64* Wr, int32* Wi, const real64* sd);
