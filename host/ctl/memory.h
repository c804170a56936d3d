// Host routines: memory: blocks of the work area.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Locations are 1-based in the caller's unit (4 or 8 bytes); location 1 is never handed out.
bool QNOMEM(int32& loc, const int32& unit, const int32& count, const int32& elsize, void* W);
void GETMEM(int32& loc, const int32& unit, const int32& count, const int32& elsize, int32& got,
            void* W);
void FREMEM(const int32& loc, const int32& unit, const int32& elsize, const int32& count, void* W);
void KPMEM(const int32& loc, const int32& unit, const int32& keep, const int32& elsize, int32& got,
           void* W);
int32 MEMALU(const int32& count, const int32& elsize);
int32 MEMUNS(const int32& word2, const int32& unit);
void SHOMEM(void* W);
void INMEM(const int32& n, void* area);
