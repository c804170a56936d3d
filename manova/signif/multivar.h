// MANOVA multivariate tests: the tests of every effect against one error term, the hypothesis
// SSCP and its statistics (roots, criteria, univariate, stepdown and averaged F tests) and the
// result tables. Matrices are real64, column by column, 1-based in the comments; names and
// labels are 8 characters in two int32 words each.
#pragma once
#include "host/koratypes.h"

// ---- the tests of one error term (the driver calls it once per error term and pass)
void MVTEST(real64* Wr, int32* Wi);

// ---- hypothesis SSCP of the design columns HCFRST..HCLAST (the residual SSCP R when
// HCFRST is 0), adjusted for the covariates, into the hypothesis block H (n x (n + 1)).
// E is ISSE, Ea ISSEAD, U IORTHE (leading dimension nU), w a work vector of n reals; the
// pivot scales of the covariates come from the work area (gm and S are its IGMEAN, ISSTOT).
void HYPSSC(const real64* R, real64* H, const real64* E, const real64* Ea, const real64* U,
            real64* w, const int32& n, const int32& nU, int32* Wi, const real64* gm,
            const real64* S);

// ---- every statistic of one hypothesis, printed by MVRSLT (names and Wi are not read)
void HYPTST(real64* Z, real64* H, const real64* E, real64* F, real64* UT, void* ULBL, real64* R,
            void* RLBL, real64* T, const void* names, const int32& n, const int32& nt,
            real64* Wr, real64* ev, const int32& p, int32& ierr, int32* Wi, real64* ES,
            const flag& flg, const real64* X, const real64* gm, const real64* S);

// ---- the generalised eigenproblem H x = lambda B x, B = L L' with L's strict lower triangle
// in B and its diagonal in DL. Roots descending in D, the first s vectors back-transformed so
// that x'Bx = 1. IERR: 0 solved, 1 no convergence, -1 L has a zero pivot (nothing solved).
void HYPEIG(real64* H, const real64* B, const real64* DL, real64* Z, real64* D, real64* Ework,
            const int32& nm, const int32& p, const int32& s, int32& ierr);
void GENRED(const int32& nm, const int32& n, real64* A, const real64* B, const real64* DL,
            int32& ierr);
void GENBAK(const int32& nm, const int32& n, const real64* B, const real64* DL, const int32& m,
            real64* Z);

// ---- criteria of the roots ev(1..s): dimension reduction and roots into R (columns 2..13),
// their labels, the criteria table C (4 x 5), effect sizes and power ES(9); P is work.
void MVCRIT(real64* R, void* LBL, real64* C, real64* ev, real64* P, const int32& n,
            const int32& p, const int32& q, const real64& dfe, const int32& s, real64* ES,
            const flag& flg);
// Upper-tail probability of F, system-missing where the host cannot evaluate it.
real64 FSIGMV(const real64& f, const int32& df1, const real64& df2);
// Observed power at the POWER level for noncentrality ncp; system-missing when it cannot be
// formed (no critical value, a noncentrality that is missing or not finite).
real64 POWRMV(const real64& df1, const real64& df2, const real64& ncp, const flag& flg);

// ---- Roy-Bargman stepdown tests into S (column 14 of the result table on), from the
// diagonals w of the factor of H + E and u of the factor of E
void STPDWN(real64* S, const int32& n, const int32& p, const int32& q, const real64& dfe,
            const real64* w, const real64* u);
// ---- averaged F tests: rows p + 1 .. p + NAVTST of the univariate table, with their labels
void AVGFTS(real64* TAB, void* LBL, const int32& nt, const int32& p, const int32& q,
            const real64& dfe);
// ---- univariate F tests of one hypothesis from the diagonals of H, E (adjusted) and X
void UNIFTS(const real64* H, const real64* E, real64* TAB, const int32& n, const int32& nt,
            const int32& p, const int32& q, const real64& dfe, const real64* X);

// ---- the tables of one hypothesis, full or brief form
void MVRSLT(const real64* Z, const real64* HS, const real64* E, const real64* F,
            const real64* UT, const void* ULBL, const real64* R, const void* RLBL,
            const real64* T, const void* colnames, const int32& n, const int32& nt, real64* Wr,
            const real64* ev, const int32& ierr, const int32& p, const void* rownames,
            int32* Wi, const real64* ES, const flag& flg);
// Appends x, a multiple of one half not below -1/2, as "12 1/2", "2 ", "1/2", "0", "-1/2".
void HALFPR(char* line, int32& pos, const real64& x);

// ---- discriminant analysis of an effect (V the eigenvectors, B the error-factor block, R the
// result table of leading dimension L, EST the parameter estimates, E the error SSCP in its
// lower triangle, x a scratch vector of NVARTE reals) and canonical analysis of the dependents
// against the covariates (M and R scratch tables, S the unadjusted error SSCP in its upper
// triangle, d receives the n standard deviations, r2 the squared canonical correlations)
void DISCAN(real64* Wr, real64* V, const real64* B, real64* R, const real64* EST, const real64* E,
            const int32& ndep, const int32& ncells, real64* x, int32* Wi, const int32& L);
void CANREG(real64* V, real64* M, real64* R, const real64* B, const real64* S, real64* d,
            const int32& ndep, const int32& ncells, const real64* r2, int32* Wi, real64* Wr);
