// Host routines: distribution functions.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

real32 SIGF(const real64& f, const int32& df1, const real64& df2);     // upper tail
real64 DSIGFR(const real64& f, const real64& df1, const real64& df2);
real32 SIGT(const real64& t, const real64& df);                       // two-tailed
real32 SIGCHI(const real64& chi, const int32& df);                    // upper tail
real64 PRBCHI(const real64& x, const real64& df);                     // 2.0: cannot evaluate
real64 PRBNRM(const real64& x);
real64 CDFNRM(const real64& x);
real64 CDFF(const real64& x, const real64& df1, const real64& df2, int32& status);
real32 CNPER(const real64& p);
real64 DTPER(const real64& df);
real64 DTINVR(const real64& p, const real64& df);
real64 DFINVR(const real64& p, const real64& df1, const real64& df2);
real64 DSGFNE(const real64& x, const real64& df1, const real64& df2, const real64& ncp,
              const flag& f);
real64 DSGFNA(const real64& x, const real64& df1, const real64& df2, const real64& ncp);
real64 CDBETA(const real64& x, const real64& a, const real64& b);
real64 DLGAMA(const real64& x);
void YPOWER(const real64& base, const real64& exponent, real64& result, int32& status,
            const real64& missing1, const real64& missing2);
