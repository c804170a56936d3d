// Host routines: eigenvalues and eigenvectors of a real symmetric matrix, with the EISPACK
// TRED2 / TQL2 argument lists. Matrices are column-major with leading dimension NM, order N.
// The pair: DTRED2(NM, N, A, D, E, Z) reduces the symmetric matrix held in the lower triangle
// of A (the upper triangle is not read) to tridiagonal form A = Z T Z', with D the diagonal
// of T, E(2 .. N) its subdiagonal and E(1) = 0; A may be Z. DTQLRV(NM, N, D, E, Z, IERR) then
// finds the eigenvalues of T and multiplies their eigenvectors into Z, so that after the pair
// D holds the eigenvalues of A and Z its eigenvectors. With Z = I on entry DTQLRV solves the
// tridiagonal matrix (D, E) itself.
#pragma once
#include "host/koratypes.h"

void DTRED2(const int32& nm, const int32& n, const real64* a, real64* d, real64* e, real64* z);
// Eigenvalues in D in DESCENDING order; column k of Z the orthonormal eigenvector of D(k),
// its largest-magnitude component positive (the first of components equal in magnitude to
// within 1E-9). E is set to 0. IERR 0 on success; 1 when the iteration fails or an input is
// NaN or infinite (D and Z then unchanged); -1 for an order outside 0 .. NM.
void DTQLRV(const int32& nm, const int32& n, real64* d, real64* e, real64* z, int32& ierr);
