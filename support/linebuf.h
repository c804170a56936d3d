// Counted line buffer: character 1 holds the number of characters in use, the text follows.
// Capacity is the declared length less one; every append is clipped there.
#pragma once
#include "host/koratypes.h"

void LBCLR(Text buf);
void LBSTR(Text buf, CText text);
void LBNUMC(Text buf, const void* src, const int32& pos, const int32& count);
void LBFILL(Text buf, const int32& count, CText pattern);
void LBINT(Text buf, const int32& value, const int32& width);
void LBREAL(Text buf, const real64& x, const int32& width, const int32& digits, const real64& extra);
void LBPRT(const int32& kind, const int32& advance, CText buf);

// Number of characters in use.
inline int32 LBLEN(CText buf) { return static_cast<unsigned char>(buf.p[0]); }
