// Host routines: vector routines (BLAS level 1 argument lists; a negative increment walks
// backwards as in BLAS), copies and fills of n values (n <= 0 does nothing), two helpers.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

real64 DOTP(const real64& start, const real64* x, const int32& incx, const int32& n,
            const real64* y, const int32& incy);
real64 YDOT(const int32& n, const real64* x, const int32& incx, const real64* y, const int32& incy);
void YAXPY(const int32& n, const real64& a, const real64* x, const int32& incx, real64* y,
           const int32& incy);
void YSCAL(const int32& n, const real64& a, real64* x, const int32& incx);
real64 YASUM(const int32& n, const real64* x, const int32& incx);
void YSWAP(const int32& n, real64* x, const int32& incx, real64* y, const int32& incy);
int32 IYAMAX(const int32& n, const real64* x, const int32& incx);
real64 YNRM2(const int32& n, const real64* x, const int32& incx);
void YCOPY(const int32& n, const real64* x, const int32& incx, real64* y, const int32& incy);
real64 DDOT(const int32& n, const real64* x, const int32& incx, const real64* y, const int32& incy);
void DAXPY(const int32& n, const real64& a, const real64* x, const int32& incx, real64* y,
           const int32& incy);
void IMOVE(const int32* from, int32* to, const int32& n);
void LRMOVE(const real64* from, real64* to, const int32& n);
void RMOVE(const real32* from, real32* to, const int32& n);
void SIMOVE(const int32* from, int32* to, const int32& n);
void LRZERO(real64* a, const int32& n);
void LRZERO(const int32& n, real64* a);
void RZERO(const int32& n, real32* a);
void IZERO(int32* a, const int32& n);
void SIZERO(int32* a, const int32& n);
void LRINIV(real64* a, const int32& n, const real64& value);
// True when a and b agree within rounding: |a - b| <= scale * 1E-12 * max(|a|, |b|).
bool QZRDIF(const real64& a, const real64& b, const real64& scale);
// cross / sqrt(ssa ssb), kept within [-1, 1]; the system-missing value when a sum of squares
// is not positive (the correlation does not exist).
real64 CORREL(const real64& ssa, const real64& ssb, const real64& cross);
