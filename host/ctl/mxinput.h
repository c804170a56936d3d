// Host routines: the program text of the matrix language, read statement by statement.
// The command word of a statement is never a token: SSNXT2 delivers the tokens after it.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Next token into CMNSYM/CMASYM. After a statement's last token it delivers the end of the
// command (class 1) and makes the next statement current (CMASYS, CMNSTK, the line counter);
// in statement mode the command word stays blank until SSCONC or SSNXT2 reads the next line.
void SSNXT2(const flag& mode, void* W);
// Reads on: the rest of the current statement is dropped (in statement mode, while waiting
// for a line, the next statement becomes current).
void SSCONC(void* W);
// True when the current statement is the program's first whose word is a host command's:
// the END MATRIX before it is missing.
flag SSHCMD();
// Echoes the current input line on the listing.
void PRCARD();
