// Dense kernels of the matrix functions: LINPACK and EISPACK routines written for row-by-row
// storage. Element (i, j) of an n by n argument, i and j from 1, is entry (i - 1) n + j - 1;
// a vector call down a column steps by n, along a row by 1. Pivot vectors are int32.
#pragma once
#include "host/koratypes.h"

namespace mtc {

// Singular when the reciprocal condition estimate is not above this.
constexpr real64 RCOND_FLOOR = 2.2e-16;

// LU factorisation with partial pivoting (DGEFA, DGECO, DGEDI, DGESL).
void GEFACT(real64* A, const int32& n, int32* IPVT, int32& INFO);
void GECOND(real64* A, const int32& n, int32* IPVT, real64& RCOND, real64* Z);
void GEINVD(real64* A, const int32& n, const int32* IPVT, real64* DET, real64* WORK,
            const int32& JOB);
void GESOLV(const real64* A, const int32& n, const int32* IPVT, real64* B, const int32& JOB);
// Symmetric indefinite factorisation by diagonal pivoting on the upper triangle (DSIFA, DSICO,
// DSIDI, DSISL). These four take their matrix column by column: element (i, j) at
// (j - 1) n + i - 1, a column walked by steps of 1.
void SIFACT(real64* A, const int32& n, int32* KPVT, int32& INFO);
void SICOND(real64* A, const int32& n, int32* KPVT, real64& RCOND, real64* Z);
void SIINVD(real64* A, const int32& n, const int32* KPVT, real64* DET, int32* INERT,
            real64* WORK, const int32& JOB);
void SISOLV(const real64* A, const int32& n, const int32* KPVT, real64* B);
// Cholesky factor of the upper triangle (DPOFA): A = R'R, R in the upper triangle.
void PDFACT(real64* A, const int32& n, int32& INFO);
// Householder QR without pivoting of the n by p matrix X, row length p (DQRDC, job 0), and the
// application of its factors (DQRSL).
void QRDECO(real64* X, const int32& n, const int32& p, real64* QRAUX, int32* JPVT, real64* WORK,
            const int32& JOB);
void QRAPPL(real64* X, const int32& n, const int32& p, const int32& k, const real64* QRAUX,
            const real64* Y, real64* QY, real64* QTY, real64* B, real64* RSD, real64* XB,
            const int32& JOB, int32& INFO);

// Drivers. FLAG 0 symmetric (n below 2 counts as symmetric), 1 not.
void ISSYMM(const real64* A, const int32& n, int32& FLAG);
// STATUS 0 success, 1 singular (RCOND then 0.0), 2 negative order.
void GENINV(real64* A, const int32& n, real64& RCOND, int32& STATUS, int32* IPVT, real64* Z);
void SYMINV(real64* A, const int32& n, real64& RCOND, int32& STATUS, int32* KPVT, real64* Z);
void GENDET(real64* A, const int32& n, real64& DETM, int32& DETE, int32* IPVT, real64* Z);
void SYMDET(real64* A, const int32& n, real64& DETM, int32& DETE, int32* KPVT, real64* Z);
void GENSLV(real64* A, real64* B, const int32& n, const int32& m, real64& RCOND, int32& STATUS,
            int32* IPVT, real64* Z);
void SYMSLV(real64* A, real64* B, const int32& n, const int32& m, real64& RCOND, int32& STATUS,
            int32* KPVT, real64* Z);
// INFO 0 success, A holding R with zeros below the diagonal; 1 not positive definite.
void CHLUPR(real64* A, const int32& n, int32& INFO);

// Symmetric eigenproblem (TRED2 and IMTQL2 of 1972): A is replaced by the eigenvectors (column
// k for D(k)), D receives the eigenvalues from the largest down, E is work. IERR 0 or 1.
void EIGPCK(real64* A, const int32& n, real64* D, real64* E, int32& IERR);
void HHTRID(real64* A, const int32& n, real64* D, real64* E);
void TRIQLV(real64* A, const int32& n, real64* D, real64* E, int32& IERR);

// Y (c by r) := transpose of X (r by c).
void TRNCPY(const real64* X, real64* Y, const int32& r, const int32& c);
// Orthonormal basis of the first m columns of A (m by n): Q m by m. STATUS 0 or 1.
void GSCHQR(real64* A, real64* Q, const int32& m, const int32& n, real64* WORK, int32& STATUS);

}  // namespace mtc

namespace mtc {
// G (n by m) := the generalised inverse of A (m by n, destroyed), singular values up to tol
// treated as zero. STATUS: the number of values kept, or -1 when the decomposition failed.
void GINVSV(real64* A, real64* G, const int32& m, const int32& n, const real64& tol, real64* WORK,
            int32& STATUS);
// Magic square of order n into M (n by n, row by row); status 1 (nothing done) below 3.
void MAGSQR(real64* M, const int32& n, int32& status);
}  // namespace mtc
