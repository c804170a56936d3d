// Host routines: the work file.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

void WOPEN2();
void WCLOS2();
void FRWIND(const int32& unit);
void FBWRIT(const int32& unit, const real64* values, const int32& n, const int32& size,
            const int32& option);
void FBREAD(const int32& unit, real64* buffer, const int32& n, const int32& size,
            const int32& option, flag& end);
void FICLOS(const int32& handle);
