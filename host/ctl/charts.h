// Host routines: charts. A procedure opens charting for its command and closes it at the end.
#pragma once
#include "host/koratypes.h"

// Opens charting with room for `n` charts open at once; status 0 (callers do not read it).
void XYBEG(void* W, const int32& n, int32& status);
// Closes charting; also safe when XYBEG never ran.
void XYENDF(void* W);
