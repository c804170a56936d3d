// Host routines: least squares in the shape of MINPACK's qrfac and lmpar, the LINPACK
// triangular inverse and an ordering of records.
// Matrices are column-major with a leading dimension; column orders (ipvt) are 1-based.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// QR factorisation of the m by n matrix a with optional column pivoting: a's strict upper
// triangle becomes R's, its lower part with the diagonal the Householder vectors; rdiag
// receives R's diagonal, acnorm the column norms of a, ipvt the column order.
void QRFAC(const int32& m, const int32& n, real64* a, const int32& lda, const flag& pivot,
           int32* ipvt, const int32& lipvt, real64* rdiag, real64* acnorm, real64* wa);

// The Levenberg-Marquardt parameter par for the step bound delta and, in x, the solution
// of the regularised problem for the factor r (upper triangle kept, strict lower triangle
// used as work), its column order ipvt, the scale factors diag and qtb = Q'b.
void LMPAR(const int32& n, real64* r, const int32& ldr, const int32* ipvt, const real64* diag,
           const real64* qtb, const real64& delta, real64& par, real64* x, real64* sdiag,
           real64* wa1, real64* wa2);

// With job 11 the upper-triangular t is replaced by its inverse; info is the first zero
// diagonal element (1-based; t is then left as it was), 0 when there is none.
void YTRDG(real64* t, const int32& ldt, const int32& n, real64* det, const int32& job,
           int32& info);

// index(1..count) lists records 2 .. count + 1 of B (stride nrec, values of column j at
// element j of each record) in ascending order of that column; index k = 1 is record 2.
void GRILM(const real64* B, const int32& count, const int32& nrec, const int32& column,
           int32* index);
