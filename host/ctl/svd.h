// Host routines: singular value decompositions. Matrices are stored row by row without a
// leading dimension (element (i, j) of an r by c matrix at i*c + j, 0-based), the matrix
// language's convention; a column-major caller sees every matrix transposed, so for a
// column-major square A its "U" is the matrix of right singular vectors.
#pragma once
#include "host/koratypes.h"

// A (rows by cols) = U Q V', Q diagonal with the singular values from the largest down. On
// return A holds Q (zeros off the diagonal), U the rows by rows and V the cols by cols
// orthogonal factors, all row by row. WORK is not used. STATUS 0 on success; 1 when an
// input is NaN or infinite or a dimension is below 1 (A, U and V are then unchanged).
void MXSVD(real64* a, real64* u, real64* v, const int32& rows, const int32& cols, real64* work,
           int32& status);

// LINPACK dsvdc's jobs on row-by-row storage. X (r by c) is overwritten. JOB = 10a + b: a = 0
// no left vectors, 1 all r of them (U r by r), 2 or more the first min(r, c) (U r by min(r, c),
// which may be X itself); b = 0 no right vectors, 1 V (c by c). S receives min(r + 1, c)
// values, the singular values from the largest down (a value past min(r, c) is 0); E
// receives c zeros. With JOB 0 the routine never writes U or V, so they may point at S. WORK
// is not used. INFO 0 on success; 1 for NaN or infinite input or a dimension below 1.
void HSVDC(real64* x, const int32& r, const int32& c, real64* s, real64* e, real64* u,
           real64* v, real64* work, const int32& job, int32& info);
