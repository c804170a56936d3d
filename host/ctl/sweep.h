// Host routines: sweeping a packed symmetric matrix pivot by pivot, with the pivot list that
// records which pivots have been swept. The matrix is the lower triangle row by row: element
// (s, t), t <= s, at position s(s - 1)/2 + t (1-based).
#pragma once
#include "host/koratypes.h"

// A new pivot list for K pivots in the work area; returns its handle (a 4-byte location),
// 0 when it cannot be made. "list" below is the int32 work-area element at the handle.
int32 XSTNEW(void* W, const int32& zero, const int32& K);
void XSTCLR(int32& list, const int32& K);           // no pivot recorded
int32 XSTSIZ(const int32& list);                    // pivots recorded
void XSTDSP(void* W, const int32& zero, const int32& handle);   // gives the list back

// Tolerance of pivot p before it is swept: its current diagonal relative to the diagonal
// saved before the first sweep (the share of the pivot not explained by the pivots swept so
// far). 0 for a pivot already swept, a saved diagonal that is not positive, or a bad p.
void LTRTOL(const real64* packed, const real64* saved, const int32& list, const int32& p,
            real64& tol);
// Sweeps the matrix of order K on pivot p and records p. Once all K pivots are recorded the
// matrix holds the inverse of the matrix it started with. A zero pivot or one already swept
// leaves the matrix unchanged.
void LTRSWP(const int32& K, real64* packed, const int32& p, int32& list);
