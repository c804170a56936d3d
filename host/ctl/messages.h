// Host routines: messages, interruption, run-time hooks.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Levels 3, -4 and 5 set ERRFLG; levels 1 and 2 leave it; message 12545 never sets it.
void ERROR(const int32& number, const int32& cls, const int32& level);
void FIOER1(const int32& handle, const int32& status, const int32& level);
void ASSERT(CText routine, CText condition);
void ATNJMP(void* W);          // the user's stop (Ctrl-C) is reported here and sets ERRFLG
void GETTXT(const int32& number, char* line, const int32& maxlen, int32& length, int32& unused);
void GETTXS(const int32& number, const char* insert, const int32& inslen, const int32& one,
            char* line, const int32& maxlen, int32& length);
void XCPWRT(CText text);       // console output
int32 FMATHERRQQ(CText routine, const real64& argument);   // math-error hook: reports, returns 0
