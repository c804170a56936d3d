// Host routines: ranking, sorting, random numbers.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

void ORDRNK(const int32& k, const real64* weights, const int32& rule, real64* ranks, int32& status);
void SRTR(real32* values, const int32& n);
void SRTR1(const int32& n, real32* values, real32* weights);
real64 URAND(const int32& k);     // uniform on [0, 1)
