// Design set-up and estimation of MANOVA: contrast generators, SPECIAL contrasts, one-way
// bases, the design arrays, and the decomposition and estimation of one DESIGN.
// Matrices are real64, column by column; packed triangles hold (i, j), i <= j, at i + j(j-1)/2.
#pragma once
#include <cstddef>
#include "host/koratypes.h"

// Contrast and basis generators: a K x K matrix, rows = levels, leading dimension LDA.
void CONDVS(real64* A, const int32& lda, const int32& k);   // DEVIATION basis, SIMPLE contrasts
void CONSMD(real64* A, const int32& lda, const int32& k);   // SIMPLE basis, DEVIATION contrasts
void CONDIF(real64* A, const int32& lda, const int32& k);   // DIFFERENCE
void CONHLM(real64* A, const int32& lda, const int32& k);   // HELMERT
void CONREP(real64* A, const int32& lda, const int32& k);   // REPEATED basis
void CONRPC(real64* A, const int32& lda, const int32& k);   // REPEATED contrasts
void CONNON(real64* A, const int32& lda, const int32& k);   // NONE: the identity
// Orthogonal polynomials over the metric; work holds 3K reals. first = 1 resets column 1 to 1.
void CONPOL(real64* A, const int32& lda, const int32& k, const real64* metric, real64* work,
            const int32& first);
// Moves row K to row R (the reference category); nothing when R >= K.
void CONREF(real64* A, const int32& lda, const int32& k, const int32& r);
// Modified Gram-Schmidt on the n columns of the m-row matrix A (leading dimension m).
void ORTNRM(real64* A, const int32& m, const int32& n);

// SPECIAL contrasts: S as typed (user's row i in column i), A receives the basis form.
// owner is the factor number, 0 for a transformation matrix. Failures set ABORT.
void SPCCHK(real64* A, const int32& lda, const int32& k, const real64* S, int32* pivots,
            real64* scales, const int32& owner, int32* Wi);
// LU factorisation with row interchanges in place; singular = 1 when the matrix is singular.
void SPCINV(real64* A, const int32& lda, const int32& n, int32* pivots, real64* scales,
            int32& singular);
// Inverse of the matrix factorised by SPCINV, in place.
void INVFAC(real64* A, const int32& lda, const int32& n, const int32* pivots, real64* scales);

// One-way bases of the factors of the design step, with the PRINT DESIGN(ONEWAY) print.
void BASPAR(real64* Wr, real64* Wr2, int32* Wi);

// Design set-up of one design step, and the design-matrix arrays of one DESIGN.
void TRNDES(real64* Wr, int32* Wi);
void DSNARR(real64* Wr, int32* Wi);

// Transformation matrix of a TRANSFORM or WSDESIGN step: T (p x p, leading dimension p) is
// built, spread into trn (IDPTRN, NDEP x TRNNV) and applied to the group's cell statistics.
// table is ITRNVL: p variable numbers per group. Failures set ABORT.
void TRNMAT(real64* Wr, real64* Wr2, int32* Wi, real64* trn, const int32& ndep, real64* T,
            const int32& p, const int32* table);
// Cell means, within-cells (upper triangle of sswth), between-cells (lower triangle of ssres)
// and total SSCP replaced by those of the transformed variables. work holds NDEP reals.
void TRNAPP(const real64* X, real64* cellm, real64* sswth, real64* ssres, real64* ssmod,
            real64* sstot, const int32& ndep, const int32& ncelne, const int32& nv,
            real64* work, const int32* table, const int32* vrpos);
// S (NDEP x NDEP, full) := T'ST, T the identity with column vrpos(table(j)) = column j of X.
void TRNSYM(const real64* X, real64* S, real64* work, const int32& ndep, const int32& nv,
            const int32* table, const int32* vrpos);

// Design-matrix prints of PRINT DESIGN: the columns of each effect, and the design matrix
// with the factor levels of each row (cells: 0-based cell numbers, not read for a WSDESIGN).
void EFFCOL(real64* Wr, int32* Wi);
// The numbers heading one block of a cell table: the level columns, then first .. last.
void print_block_heading(int32 factors, int32 first, int32 last);
// One row of a cell table: the factor levels, then values `stride` apart (design prints).
void print_level_row(const int32* levels, int32 factors, const real64* first, std::ptrdiff_t stride,
                     int32 count, int32 decimals);
void DSNPRT(const real64* X, const int32& ldx, const int32& ncol, const int32* cells, int32* Wi);

// Decomposition and estimation of one DESIGN, and its small companions.
void DECOMP(real64* Wr, int32* Wi);
void PAKMAT(real64* A, const int32& ld, const int32& n, const real64* V, const int32& mode);
void SOLBAS(real64* B, const real64* M, const real64* U, const int32& r, const int32& ld,
            const int32& c, const int32& r2, const int32* p1, const int32* p2, const int32& j1,
            const int32& j2, const int32& h, const int32& k, const real64* w);
void VCFACT(real64* U, const int32& ld, const int32& n, real64* S);
// VCFACT's diagonal alone, to the bit, in place; the rest of U is left as it is.
void variance_diagonal(real64* U, int32 ld, int32 n);
void PARSDF(const real64* V, real64* S, const int32& ld, const int32& c, const int32& n,
            const int32* G);
void RESSCP(real64* R, const real64* T, const real64* S, const int32& r, const int32& p,
            const int32& c);

// QR decomposition by modified Givens rotations. d and B are both IESTIM.
void QRGIVN(real64* Wr, int32* Wi, real64* x, real64* y, real64* d, real64* T, real64* B,
            real64* Z, const int32& p, int32* G);
// Cholesky decomposition of the weighted cross-products.
void CHOLDC(real64* Wr, int32* Wi, real64* x, real64* y, real64* T, real64* B, real64* Z,
            const int32& p, int32* G);
// Packed Cholesky factorisation in place; a pivot at most |T(j,j) eta| gives a zero row.
void CHLFAC(real64* T, const int32& n, const real64& eta);

// UNIQUE estimates: every effect but the last with columns is moved last in the factor and its
// orthogonal estimates (and, for the solution matrix, its basis columns) recomputed. counts and
// firsts are the effect tables of retained columns; perm, work2 and work3 are int32 scratch.
void PVCFAC(real64* estim, real64* orthe, const real64* tripk, real64* desgn, const int32* counts,
            const int32* firsts, const int32& ncells, int32* perm, int32* work2, int32* work3,
            const int32& rank, const int32* gdvec, real64* desdv, const real64* desmn,
            const int32& ncelne, const real64* xnobs);
// Bias indices of SEQUENTIAL ordering (NEFFCT x NEFFCT; blank below the diagonal).
void BIASIX(real64* bias, const real64* tripk, const int32& rank, const int32& neffct,
            const int32* counts, const int32* firsts, const int32* counts2, const int32* ineffc,
            const int32& c, const real64& misval);
real64 HYPOT(const real64& a, const real64& b);
// New column i of A is old column P(i); Q and S are n-element work.
void PERMCL(real64* A, const int32& ld, const int32& r, const int32& n, const int32* P,
            int32* Q, int32* S);

// The solution matrix (redundant columns cleared, then printed) and the optimal contrasts.
void SOLMAT(real64* S, const int32& r, const int32& c, const int32* G, const int32& n,
            const int32* cells, int32* Wi);
void SOLPRT(const real64* S, const int32& r, const int32& c, const int32* cells, int32* Wi);
void OPTCON(const real64* B, const int32& r, const int32& c, const real64* Z, const int32& q,
            const int32* names, const int32* F, const int32* N, real64* W, const int32& e);

// Collinearity diagnostics of the packed factor T (m elements, order n), and their table.
void CLDIAG(const real64* T, const int32& m, const int32& n, real64* Wr, int32* Wi);
void CLDTAB(const real64* T, const int32& m, real64* A, const int32& ld, const int32& n,
            real64* D, int32* names, real64* U, real64* V, real64* S);
// Sorts the r rows of A into decreasing order of column k.
void ROWSRT(real64* A, const int32& ld, const int32& r, const int32& c, const int32& k);

// Redundancies: the equation of redundant column j, the table of redundant columns, and
// the short text of a coefficient.
void REDEQN(const real64* T, real64* x, const int32& p, const int32& j, flag& first);
void REDRPT(real64* Wr, int32* Wi, const int32* G, const int32& r);
void NUMTXT(const real64& x, Text text, int32& n);
