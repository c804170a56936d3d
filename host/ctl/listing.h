// Host routines: listing and display.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// A print-string line is caller-owned text of at least 255 characters and its position
// (the last character used); appends are clipped at 255.
void PSBSET(char* line, int32& pos);
void PSBEND(char* line, int32& pos);
// Text goes in after pos, so the same pos must be carried from one append to the next; at pos 250
// a 10-character text keeps 5 characters and ends at 255.
void PSBH(char* line, int32& pos, const char* text, const int32& n);
void PSBHO(char* line, int32& pos, const char* text, const int32& first, const int32& n);
void PSBHR(char* line, int32& pos, const char* text, const int32& width);
void PSBI(char* line, int32& pos, const int32& value);
void PSBIR(char* line, int32& pos, const int32& value, const int32& width);
void PSBX(char* line, int32& pos, const int32& n);
void PSBT(char* line, int32& pos, const int32& col);
void PSBA(char* line, int32& pos, CText text);
void PSBCH(char* line, int32& pos, CText text);
void PSBRR(char* line, int32& pos, const real64& x, const int32& width, const int32& decimals,
           const real64& eps);
// Both line and pos are passed writable, so a caller cannot count on either keeping its value
// across the call.
void PSBPRT(char* line, int32& pos, const int32& unit, const int32& spacing);
// Takes neither unit nor spacing; a caller that has to choose them needs PRTLNC or PRTLCC.
void PRTSTR(const char* text, const int32& n);
void PRTBLK(const int32& n);
void PRTLNC(const int32& unit, const int32& spacing, const char* text, const int32& n);
void PRTLCC(const int32& unit, const int32& spacing, const char* text, const int32& n);
void LINECT(const int32& n);
void LINECK(const int32& n);
void DPHEAD();
void DSPLCK(const int32& kind, const int32& n);
void DSPLST(const int32& kind, const int32& advance, const char* text, const int32& n);
void OBSPHD(void* W, const int32& width, const int32& zero);
// No position goes in or out, so a caller that goes on appending to this line must set its own
// pos.
void MEMPSB(char* line, const char* text, const int32& length, const int32& bytes);
