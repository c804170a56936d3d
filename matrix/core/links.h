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

// Host file routines the statement clauses use, weak until the host provides them.
__attribute__((weak)) void FILREF(int32& handle, const int32& mode, const int32& one,
                                  const int32& kind, int32& error);
__attribute__((weak)) void FINFO2(const int32& handle, char* name);

// Host routines of the run's start and end, weak until the host provides them.
__attribute__((weak)) void TRCHKE(void* W, int32& code);
__attribute__((weak)) void TRFINL(void* W);
__attribute__((weak)) void TRRDIC(void* W);
__attribute__((weak)) void TRENDP(void* W, const flag& finish);
__attribute__((weak)) void TRFLSV(void* W);
__attribute__((weak)) void FCPMV(const int32& handle, const char* text, const int32& length);
__attribute__((weak)) void CCLOCK(char* date, char* time);
__attribute__((weak)) void OBNEWF(void* W, int32* record, const int32& a, const int32& b,
                                  int32* insrec, const int32& c, const flag& d);
