// Case pass of MANOVA: the data pass into the cells of a split group, the cell scratch file
// and its re-reader, the per-design option reset and the cell information report.
#pragma once
#include "host/koratypes.h"

// Data pass of one split group. The work area three times (real64, int32, real64 views);
// done is set by the matrix-format input when the matrix file is exhausted.
void DATPAS(real64* Wr, int32* Wi, real64* W, flag& done);

// Matrix-format input of one group in place of the case reader: the same cell arrays (cellm
// with leading dimension ncelne = NCELMX); done when the input has no further record.
void MIRDAT(real64* ssres, real64* sswth, const int32& ndep, real64* cellm, real64* cellsd,
            const int32& ncelne, real64* xnobs, int32* incell, real64* totsd, real64* gmean,
            real64* W, flag& done);
// Cell number and 1-based full-factorial slot of NBFAC factor values; ok false (both 0) when a
// level is out of range.
void CELLNO(const real64* values, flag& ok, int32& cell, int32& slot);
// Matrix-format output of the group's cell statistics; S is the within-cells SSCP (upper
// triangle read), M the cell means with leading dimension ncelne.
void MOWRIT(const real64* M, const real64* N, const int32* cellno, const real64* S,
            const int32& ncelne, const int32& ndep, void* W);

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

// Cell means table: M has leading dimension ncelne, S leading dimension ncelmx; codes are the
// level labels (maxlev, NBFAC), names and fnames 8 characters per variable and factor.
void CELMNS(const real64* M, const real64* S, const int32& ncelne, const int32& ndep,
            const int32* cellno, const real64* N, const real64* tsd, const int32& ncelmx,
            const int32* dicidx, const real64* gmean, const void* codes, const int32& maxlev,
            const void* names, const void* fnames, void* W);

// Univariate homogeneity of variance tests of the dependent variables.
void UNIHOM(real64* Wr, int32* Wi);

// Cochran's C and the Bartlett-Box F of one variable over the cells; sd holds the cell
// standard deviations, sswth the pooled within-cells sum of squares. The statistics stay 0
// when fewer than two cells have more than one case.
struct UnivariateHomogeneity {
  int32 nlow = 0;         // cells with one observation or less
  int32 k = 0;            // cells with more than one
  int32 nzero = 0;        // cells among those k without variance
  real64 dfc = 0.0;       // degrees of freedom of Cochran's C (whole; may pass the int32 range)
  int32 f1 = 0;           // k - 1
  real64 f2 = 0.0;        // second degrees of freedom of the Bartlett-Box F
  real64 sumvar = 0.0;    // sum of the positive cell variances
  real64 cochran = 0.0, pcochran = 0.0, bartlett = 0.0, pbartlett = 0.0;
};
UnivariateHomogeneity HOMSTA(const real64* xnobs, const real64* sd, const int32& ncelne,
                             const real64& dfwith, const real64& sswth);

// Per-cell SSCP, covariance and correlation matrices, the pooled covariance matrix and Box's M.
void CELMAT(real64* Wr, real64* A, real64* C, real64* lgdet, real64* P, real64* Q,
            const int32& ndep, int32* Wi);

// Packed upper triangle (column by column) of order n into the full symmetric matrix A.
void TRIFUL(const real64* P, real64* A, const int32& n);

// Packed Cholesky factorisation in place; determinant D * 2^e. status 0: every pivot above its
// tolerance; k > 0: pivot k + 1 positive but within it; -1: n <= 0 or a pivot not positive.
void CHOLDT(real64* P, const int32& n, real64& D, int32& e, const real64& tol, int32& status);

// Box's M over the k cells whose log determinant is not missing; F is missing when its
// approximation cannot be formed.
void BOXMT(const int32& p, const int32& k, const real64* N, const real64* lgdet, const real64& L,
           real64& M, real64& F, int32& df1, real64& df2, real64& chi, const real64& missing);

// Combined means tables: OMEANS after the data pass (MNSMOD set), PMEANS after an analysis.
void OBSMNS(real64* Wr, int32* Wi, real64* W);
// The tables of one request. cellm has leading dimension ncelne; iiceli holds the levels of
// each cell slot, int32(nbfac, ncelne); vars null means 1..nvar; tables are factor bit sets.
void OMNPRT(const real64* cellm, const real64* xnobs, const int32* iiceli, void* ictnm2,
            const void* catnm, const void* facnm, const void* varnames, const int32* vars,
            const int32& nvar, const int32* tables, const int32& ntbl, const int32& ncelne,
            const int32& nbfac, const int32& maxlev, const int32* nlevs, const flag& mode,
            const flag& narrow, const int32& listun, const int32& nvarte,
            const real64& misval, const flag& pmndon);
// One table: ncol value columns, column c starting at element coltab(c) of means; labels are
// maxl 8-character labels per table factor.
void OMNTAB(const real64* means, const int32& ncol, const int32* nlev, const int32& nfac,
            const int32* coltab, const void* fnames, const void* labels, const void* heads,
            const int32& zero, const int32& maxl, const flag& narrow, const flag& first);
// Right-justified level labels of the table's factors, maxl slots per factor.
void OMNLAB(const void* catnm, void* ictnm2, const int32& maxlev, const int32& maxl,
            const int32* factors, const int32& nfac, const int32* nlevs);
