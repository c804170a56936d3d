// Half-normal plot of the Fisher z transforms of the error correlations (PLOT ZCORR).
#pragma once
#include "host/koratypes.h"

// One plot for the error term in progress: ssead holds the correlations of the p dependent
// variables in its upper triangle (leading dimension ndep); zvals and evals are real32 work
// vectors of p (p - 1) / 2 elements; grid is a plot buffer of grdlen words.
void FZPLOT(const real64* ssead, const int32& ndep, const int32& p, const real64* stdev,
            int32* grid, const int32& grdlen, real32* zvals, real32* evals, int32* Wi);
// Sorts the m values, plots them against the expected half-normal order statistics and
// defines the chart. refused comes back true when the chart was defined but not produced;
// drawn tells whether the character plot was set up.
void HRNPLT(real32* values, const int32& m, const real32& vmin, const real32& vmax,
            real32* expected, int32* grid, const int32& grdlen, const char* label,
            const int32& nlabel, const int32& width, const int32& height, void* W,
            const char* name, flag& refused, bool& drawn);
