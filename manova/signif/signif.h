// MANOVA significance tests: the per-analysis driver, the error terms with their statistics,
// observed power, the small matrix kernels the tests share, and the univariate tables.
// Matrices are real64, column by column, 1-based in the comments; a matrix argument may be an
// inner element of a larger matrix (A(k, k)), so the routine sees a sub-block.
#pragma once
#include "host/koratypes.h"

// ---- observed power: P(F' < x) for noncentral F, exact or approximate by the POWER choice
real64 FSIGNF(const real64& x, const real64& df1, const real64& df2, const real64& ncp,
              const flag& approx, const flag& f);

// ---- matrix kernels
// Cholesky factor in place of the triangle given (upper: A = U'U; lower: A = LL'). A pivot at
// most tol * (r_i + |A(i, i)|) is rejected: a zero row (upper) or column (lower) and one more
// in nrej. The reference scales r, one per variable, are the totals about the means (REFSCL):
// a scale that does not grow with the size or the mean of the data, yet shows rounding noise
// for what it is; zeros leave the matrix's own diagonal alone, as for a correlation or
// covariance matrix.
void CHOLRF(real64* A, const int32& ld, const int32& n, const flag& upper, const real64& tol,
            int32& nrej, const real64* r);
// Reference scales of n variables of the pass in progress from `first` on: the totals about
// the means of the analysis variables (ISSTOT), summed over the NAVBLK variables of each
// block in the averaged pass.
void REFSCL(real64* r, const int32& first, const int32& n, const real64* Wr);
// B times the inverse of the triangular factor T, by mode: 1 rows by U^-1 (transposed solve),
// 2 B := U^-1 B, 3 B := B U^-1, 4 B := L^-1 B. w receives the reciprocal diagonal (0 where
// the diagonal is negligible at scale 1). m is the number of rows or columns of B.
void TRIINV(const real64* T, real64* B, const int32& ld, const int32& n, const int32& m,
            const int32& mode, real64* w);
// The n x n matrix of m x m blocks of order n / m becomes, in its leading m x m part, the
// matrix of the traces of its blocks.
void AVGBLK(real64* M, const int32& ld, const int32& n, const int32& m);
void DIAGSM(const real64* A, const int32& ld, const int32& n, real64& t);


// ---- error terms
void ERRMAT(real64* sswth, real64* ssres, const real64* orthe, real64* sserr, real64* sse,
            real64* errunc, real64* sshyp, real64* svrgu, real64* svsde, real64* svcov,
            const real64* sstot, real64* Wr, int32* Wi, const int32& ndep, const int32& ncells,
            const int32& ndvar);
void ERRSTA(real64* sserr, real64* ssead, real64* svsde, real64* stdev, const void* dpnmr,
            const int32& ndep, real64* ssvec, real64* ssmod, real64* wtabl, real64* diage,
            int32* Wi, const real64* sswth, const real64* ssres, const real64* orthe,
            const int32& ncells, const real64* errunc, const void* depnm, const real64* gmean,
            const real64* sstot, const flag& varcov);
// Prints the p x p lower triangle of X: kind 1 SSCP, 2 covariances, 3 correlations.
void ERRPRM(int32* Wi, const real64* X, const int32& ndep, const void* colnames,
            const int32& kind);
// Mauchly's test and the epsilons of the within-subject effect (a step of ERRSTA).
void SPHTST(real64* sserr, real64* ssvec, const int32& ndep, const real64* Wr);
void SPHEPS(const real64* S, const int32& ld, const int32& p, const real64& n, const int32& g,
            real64& gg, real64& hf, real64& lb);
void ERRSDV(real64* Wr, int32* Wi);

// ---- principal components of an error matrix and orthomax rotation
// Kind 1: components of the correlation matrix A; 2: of the SSCP A / ERRDFR; 3 only V := A /
// ERRDFR. The table (leading dimension ndep) gets eigenvalues, percent, cumulative percent;
// V the loadings (rotated when PCOMPS ROTATE asks), T the transformation matrix.
void ERRPCA(const real64* A, real64* V, real64* T, real64* table, const real64* stdev,
            const int32& ndep, const int32& kind, int32* Wi);
// Rotates the NDISFN factors of L (mode 1 components: NDISFN set here from PCOMPS; 2
// discriminant, 3 canonical, whose rows are the covariates) and prints L and T; s gets the
// factors' sums of squares.
void ROTCAN(real64* T, real64* L, const real64* lambda, real64* s, real64* w, const int32& ld1,
            const int32& ld2, const int32& mode, int32* Wi);
// The rotation proper on the p x k loadings L: code 2 VARIMAX, 3 EQUAMAX, 4 QUARTIMAX (others
// as VARIMAX); T := the k x k transformation, s the sums of squares, w scratch.
void ORTHMX(real64* T, real64* L, real64* s, real64* w, const int32& ld1, const int32& ld2,
            const int32& p, const int32& k, const int32& code);

// ---- univariate tables
void UNIANV(real64* Wr, int32* Wi, int32* indfpw, const int32& ncells, const real64* ortsv);
void CVPCOR(const real64* total, const int32& n, const real64* r, real64* scale, real64* cor,
            real64* avg);
void UNIROW(const int32& n);
void EFSTAB(const int32* effects, const real64* ss, const int32& nrows, const real64& modss,
            const int32& moddf, const real64& regss, const int32& regdf, const int32* dfeff,
            real64* Wr, int32* Wi);

// ---- confidence intervals of estimates and covariate coefficients
// The multiplier of the standard error at confidence level P for k parameters covered jointly
// (1 when indiv), on dfe error degrees of freedom and p dependent variables (multiv); method
// 1 SCHEFFE, 2 BONFERRONI, 3 ROY, 4 WILKS, 5 HOTELLING, 6 PILLAI. -1 when it cannot be had.
void CRTVAL(const real64& P, const real64& k, const real64& dfe, const real64& p,
            const flag& indiv, const flag& multiv, const int32& method, real64& result);
// The value at which the largest-root tail equals alpha; -1 on failure.
real64 RTCRIT(const real64& alpha, const real64& s, const real64& m, const real64& n);
// P(largest root > x) of the multivariate beta distribution (s, m, n); negative on failure.
real64 RTTAIL(const real64& x, const real64& s, const real64& m, const real64& n);

// ---- parameter estimates and the covariate regression
void PAREST(real64* Wr, int32* Wi);
// The table of the effect in progress for dependent variable k and error slot e, with error
// degrees of freedom dfa and interval multiplier crit (not positive: no limits).
void PESTAB(real64* Wr, int32* Wi, const int32& k, const int32& e, const real64& dfa,
            const real64& crit);
void COVREG(real64* Wr, int32* Wi, real64* T, const int32& ldt);

// ---- predicted means and residuals
// The table "Adjusted and Estimated Means" of the PMEANS variables (design: ISVDES, NCELNE x
// NCELLS; estim: IESTIM, NCELLS x the analysis variables; prdmn receives the predicted cell
// means, G their average over the cells). catnm: the level labels, maxlev per factor.
void PMNOUT(const real64* design, const real64* estim, real64* prdmn, real64* Wr, int32* Wi,
            real64* G, const int32& ncelne, const int32& ncells, const int32& ndep,
            const void* catnm, const int32& maxlev);
// Observed, adjusted and estimated mean and raw and standardized residual of cell s for
// analysis variable k, coefficient row r of the array at location L (leading dimension D) and
// error slot j.
void PMNCEL(const real64* P, const real64* G, real64* Wr, const int32& s, const int32& j,
            const int32& ncelne, real64* out, const int32& L, const int32& D, const int32& k,
            const int32& r);
// Headings: mode 1 the title and column heading, 2 the variable line (left: lines left on the
// page), 3 and 4 the titles of the two plots, built in PLINE.
void PMNHDG(const char* label, const int32& length, const int32& mode, void* W, int32& left,
            const char* name);
// The casewise observed and predicted values of the analysis (RESIDUALS CASEWISE).
void RESANL(real64* Wr, int32* Wi);
// The two plots of a PMEANS variable: the observed, adjusted and estimated means, then the
// standardized residuals, against the cell number; n cells, name the variable's 8 characters.
void PMNPLS(const real64* observed, const real64* adjusted, const real64* estimated,
            const real64* standardized, const int32& n, const char* name, void* W);
// One plot of one to three series of n values (symbols one character each); title is the
// plot's heading; varix the dictionary variable whose title the chart takes (-1: the name).
void PMNPLT(const real64* s1, const real64* s2, const real64* s3, const int32& nser,
            const int32& n, const char* symbols, const char* title, const int32& tlen, void* W,
            const char* name, const int32& varix);
// Largest and smallest of n values (both the first when n is 1).
void RNGSER(const real64* values, const int32& n, real64& largest, real64& smallest);
// The chart of a predicted-means plot: mode 1 the three means, 2 the residuals.
void PMNCHT(void* W, const int32& n, const real64& low, const real64& high, const int32& mode,
            const char* name, const int32& varix);
