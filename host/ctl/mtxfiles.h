// Host routines: matrix-format files of MANOVA.
#pragma once
#include "host/koratypes.h"

// Resets the matrix input and output state (CMNMTI, CMNMTX) at the start of a command, so that
// nothing of an earlier command's MATRIX subcommand survives into this one.
void MTXINI();
