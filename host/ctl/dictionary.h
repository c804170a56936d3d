// Host routines: dictionary and labels.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

void DICSCH(int32& index, CText name, void* W);       // index <= 0: not found
void DICGET(const int32& index, void* W);
void DICPUT(const int32& index, const int32& count, void* W);
void DICGNV(void* W);
void DICTRU(const int32& mode, void* W);
// Scratch dictionaries: make one, copy variables of the current dictionary into it, join its
// variables to the active file.
void DICRDI(int32& handle, void* W);                     // 0: none can be made
void DICRDA(const int32& n, const int32* list, const int32& reserve, const int32& handle,
            flag& failed, void* W);
void DICRDC(void* W, const int32& handle);
void VARLAB(const int32& n, char* label);
void VRLABG(const int32& n, char* label, int32& length);
void VLBINT(const int32& n, const real64& first, void* labels, const int32& width, void* W);
void VLBLST(const int32& one, const real64& value, char* label, const int32& width, void* W);
