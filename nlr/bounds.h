// BOUNDS of CNLR: the constraint reader and its counting and filling passes.
#pragma once
#include "nlr/nlrctl.h"

void BNDCNT(void* W, int32& pos, int32& nclin, int32& ncnln);
void BNDFIL(void* W, int32& pos, const int32& n, const int32& nclin, const int32& ncnln,
            const int32& tokidx);
