// Host routines: case pass.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

void OBINIT(void* W);
void OBPINI(void* W);
void OBSERV(void* W);
void OBPEND(void* W);
// Takes no W, unlike its neighbours: the caller hands over both arrays and the count.
void OBMOVE(const real64* source, real64* destination, const int32& n);
bool QAMISS(const real64& value, const int32& index, const flag& include, void* W);
bool QLMISS(const real64* values, const int32& n, const int32* list, const flag& include, void* W);
// Hands results back through destination and missing, so missing must be an int32 variable, while
// n may be a literal.
void MSCOPY(const real64* values, real64* destination, const int32& n, const int32* list,
            const flag& include, int32& missing, void* W);
