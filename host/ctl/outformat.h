// Host routines: output formats by name and code, for values printed with a FORMAT.
// The format table lives in CMATFR (names, 8 characters each) and CMNTFR (entry 1 the number
// of formats, entry 40 + code the kind, entry 196 + code the default width); CMNCHT classes
// the characters (2 letters, 3 digits, 26 the period).
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// The code (1-based index) of an 8-character, upper-case format name in the table, 0 when
// it is not there.
int32 QMTCH8(const char* name, const char* table, const int32& count);

// width characters of text for value in the format with that code; status 0, or 1 when the
// code is not a format. A system-missing value shows as "."; a value that does not fit fills
// the field with "*". Code 2 takes the 8 bytes of value and shows them in hexadecimal.
void OBOCV(const real64& value, const int32& code, const int32& width, const int32& decimals,
           char* text, int32& status);
