// Host routines: the square-root-free Givens factorisation behind MANOVA's QR estimation.
// The state is (d, T, Z): T upper triangular, packed by columns (element (i, j), i <= j, at
// T[i - 1 + j (j - 1) / 2]), d one weight per row of T, Z the p by q right-hand sides (leading
// dimension p). Together they hold the weighted least-squares problem of the rows added:
// X'WX = T' diag(d) T and X'WY = T' diag(d) Z. Start from T = unit triangle, d = 0, Z = 0.
#pragma once
#include "host/koratypes.h"

// Adds row x with right-hand sides y (q values) and weight w by Gentleman's rotations;
// x and y are overwritten. A row of T whose d is 1 when reached comes back with d = 1 (the
// ordinary scaling MNVGRS leaves, so its column tests stay valid); other rows come back with
// unit diagonal. A row with a zero diagonal counts as empty and is rebuilt from x.
void MNVGVI(const int32& p, const real64& w, real64* x, real64* y, const int32& q, real64* d,
            real64* T, real64* Z);
// Scales row i of T and Z by sqrt(d(i)) and sets d(i) = 1: T is then the factor R of the
// weighted design (R'R = X'WX) and Z = R B. A row with d(i) <= 0 becomes zero.
void MNVGRS(const int32& p, const int32& q, real64* d, real64* T, real64* Z);
// x(1 .. j-1) := solution of the leading (j-1)-triangle of T with T(1 .. j-1, j) as right-hand
// side, the coefficients of column j on the earlier columns. A zero pivot gives 0 there.
void MNVFCC(const real64* T, real64* x, const int32& j, const int32& p);
