// Host routines: ranking, sorting, random numbers.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Ranks of K distinct values, in ascending order, from their weight totals. Rule 3 gives each
// value the mean of the positions its weight occupies: the weight before it plus (w + 1) / 2.
// status 0 success; 1 K < 1; 2 a rule other than 3; 3 a weight that is NaN or infinite.
void ORDRNK(const int32& k, const real64* weights, const int32& rule, real64* ranks, int32& status);
// Ascending sort in place; NaNs go last.
void SRTR(real32* values, const int32& n);
// Ascending sort of the values carrying each weight with its value; equal values keep their
// order.
void SRTR1(const int32& n, real32* values, real32* weights);
// Ascending sort of n real64 values carrying two companion arrays (such as weights and case
// numbers) with them; equal values keep their order; NaNs go last.
void SRTL1(const int32& n, real64* values, real64* first, real64* second);
// Uniform deviate on [0, 1), never 1.0. k is not read: the sequence is the host's generator
// (xoshiro256**, seeded through splitmix64; the seed is set by the host, 2000000 by default).
real64 URAND(const int32& k);
