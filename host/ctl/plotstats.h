// Host routines: the scale and the weighted statistics behind the exploratory plots.
#pragma once
#include "host/koratypes.h"

// A scale of n equal intervals of a "nice" step (1, 2 or 5 times a power of ten) from
// newlow, a multiple of the step, to newhigh = newlow + n * step, covering low..high.
// Equal ends get a scale around the value. status 0 a scale; 1 n < 1; 2 an end not finite
// or low above high; 3 the step falls below what a real32 can resolve at the ends.
void NELSCL(const real32& low, const real32& high, int32& n, real32& newlow, real32& step,
            real32& newhigh, int32& status);

// Weighted mean of K values with their weights and total weight W (0 when W is 0).
real64 WVMEAN(const int32& k, const real64* values, const real64* weights, const real64& total);
// Weighted variance with frequency weights: sum w (v - mean)^2 / (W - 1); n (the number of
// cases) is not read. status 0 success; 1 W not above 1; 2 a value or weight not finite.
real64 WVVAR(const int32& k, const int32& n, const real64* values, const real64* weights,
             const real64& total, const real64& mean, int32& status);

// Box statistics of k distinct ascending values with their weights (total weight W). The
// quartiles put the weight of each value at its place in the order: a quartile is the first
// value whose cumulative weight reaches p W, the mean of it and the next value when the
// cumulative weight equals p W exactly (so, with unit weights, the averaged order statistics).
// result: 1 smallest, 2 largest value, 3 interquartile range R, 4 median, 5 lower and
// 6 upper quartile, 7 lower inner fence Q1 - 1.5 R, 8 largest value not above the upper
// inner fence Q3 + 1.5 R (element 10), 9 smallest value not below the lower inner fence,
// 11 upper outer fence Q3 + 3 R, 12 lower outer fence Q1 - 3 R.
// status 0 success; 1 k < 1; 2 W not positive; 3 a value or weight not finite; 4 a negative
// weight; 5 the values not ascending.
void BOXCFS(const int32& k, const real64* values, const real64* weights, const real64& total,
            real64* result, int32& status);
