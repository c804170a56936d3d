// Host routines: dictionary and labels.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

void DICSCH(int32& index, CText name, void* W);       // index <= 0: not found
void DICGET(const int32& index, void* W);
void DICPUT(const int32& index, const int32& count, void* W);
void DICGNV(void* W);
void DICTRU(const int32& mode, void* W);
void VARLAB(const int32& n, char* label);
void VRLABG(const int32& n, char* label, int32& length);
void VLBINT(const int32& n, const real64& first, void* labels, const int32& width, void* W);
void VLBLST(const int32& one, const real64& value, char* label, const int32& width, void* W);
