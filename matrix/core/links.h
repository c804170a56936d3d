// Routines of the executor side (workspace records, scratch file, operand descriptors, run)
// that the compiler calls. Declared weak so that the compiler links and runs on its own; a
// call site tests the routine's address and reports the missing piece instead of calling.
#pragma once
#include "host/koratypes.h"

#define MTC_WEAK __attribute__((weak))
MTC_WEAK int32 GETFR(void* W);
MTC_WEAK void SECINS(const int32& r, const int32& loc, const int32& n, void* W);
MTC_WEAK void GETVSP(int32& a, const int32& n, void* W);
MTC_WEAK void SSWRLC(const int32& a, const real64* from, const int32& n, void* W);
MTC_WEAK void SSINIT(void* W);
MTC_WEAK void RUNARE(void* W);
MTC_WEAK void MXEXEC(void* W);
MTC_WEAK void INITOD(const int32& k, void* W);
MTC_WEAK int32 ODGROW(void* W);
MTC_WEAK void FINDOD(const char* name, int32& k, int32& kind, void* W);
#undef MTC_WEAK

// The host's clock for the texts of a new active file, weak until the host provides it.
__attribute__((weak)) void CCLOCK(char* date, char* time);
