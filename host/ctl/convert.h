// Host routines: character moves, tests and number encoding.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Positions are 1-based. Names ending in N work on text held in numeric storage.
void CHMVCC(const char* src, const int32& spos, char* dst, const int32& dpos, const int32& n);
void CHMVNC(const void* src, const int32& spos, char* dst, const int32& dpos, const int32& n);
void CHMVCN(const char* src, const int32& spos, void* dst, const int32& dpos, const int32& n);
void CHMVNN(const void* src, const int32& spos, void* dst, const int32& dpos, const int32& n);
void CHBLKC(char* text, const int32& pos, const int32& n);
void CHBLKN(void* text, const int32& pos, const int32& n);
void CHFTC(const char* text, const int32& pos, char& c);
void CHFTN(const void* text, const int32& pos, char& c);
void CHSTRC(char* text, const int32& pos, CText chars);
void CHSTRN(void* text, const int32& pos, CText chars);
void CHNSTC(char* text, const int32& pos, const char& c);
void CHNSTN(void* text, const int32& pos, const char& c);
void CHUPRC(char* text, const int32& n);
int32 ICHWDC(const char* text, const int32& start, const int32& length, const int32& fill);
int32 ICHWDN(const void* text, const int32& start, const int32& length, const int32& fill);
int32 ICNUMC(const char* text, const int32& pos);
int32 ICNUMN(const void* text, const int32& pos);
int32 ICNDXC(const char* text, const int32& n, const char& c);   // 0 when absent
int32 LTRMC(const char* text, const int32& n);                   // first non-blank, 0 when blank
void ENCDIC(const int32& value, char* field, const int32& pos, const int32& width, int32& status);
void ENCDIC(const int32& value, char* field, const int32& pos, const int32& width);
void ENCDCC(const real64& x, char* field, const int32& pos, const int32& width,
            const int32& decimals, const real64& zero);
void ENCODL(const int32& value, char* field, const int32& pos, int32& width);
void ENCDIN(const int32& value, void* field, const int32& pos, const int32& width, int32& status);
void ENCDIN(const int32& value, void* field, const int32& pos, const int32& width);
void ENCDCN(const real64& x, void* field, const int32& pos, const int32& width, const int32& decimals);
void GCONVR(char* field, const real32& x, const int32& digits);
// A case sequence number as a label: the whole number left-justified in width characters
// (blank-padded); length 0 when it is not a finite whole number or does not fit.
void ENCDLC(const real64& value, char* field, const int32& width, int32& length);
int32 DIFENC(const int32& type, const int32& width, const int32& decimals);
