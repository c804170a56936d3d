// Host routines: distribution functions and their inverses, log gamma, power with a status.
// No routine throws or returns NaN: an argument it cannot evaluate (NaN, degrees of freedom
// not positive, probability outside its range) gives the failure value stated beside it.
// Results declared real32 are computed in double and rounded once.
#pragma once
#include "host/koratypes.h"
#include "host/koracom.h"

// Upper-tail probabilities; 2.0 when they cannot be evaluated.
real32 SIGF(const real64& f, const int32& df1, const real64& df2);     // P(F > f)
real64 DSIGFR(const real64& f, const real64& df1, const real64& df2);  // P(F > f), real df
real32 SIGT(const real64& t, const real64& df);                       // P(|T| > |t|)
real32 SIGCHI(const real64& chi, const int32& df);                    // P(X > chi)

// Distribution functions; 2.0 when they cannot be evaluated (CDFF: status 1 as well).
real64 PRBCHI(const real64& x, const real64& df);
real64 PRBNRM(const real64& x);
real64 CDFNRM(const real64& x);
real64 CDFF(const real64& x, const real64& df1, const real64& df2, int32& status);

// Standard normal quantile. p <= 0 (or NaN) gives -FLT_MAX and p >= 1 gives FLT_MAX, the
// finite ends of real32, in place of the infinite quantiles.
real32 CNPER(const real64& p);

// t for a two-sided 95 % interval with df degrees of freedom (real df > 0); the
// system-missing value when df is not positive.
real64 DTPER(const real64& df);
// Two-sided critical t: the quantile at (1 + P) / 2 for 0 <= P < 1; -1.0 on failure.
real64 DTINVR(const real64& p, const real64& df);
// F quantile with distribution function P, 0 < P < 1; -1.0 on failure.
real64 DFINVR(const real64& p, const real64& df1, const real64& df2);

// Noncentral F distribution function at x: exact, and by Patnaik's two-moment approximation
// (the noncentral chi-square as a scaled central one). ncp = 0 gives the central F.
// -1.0 on failure (df not positive, ncp negative or not finite). f is accepted, not read.
real64 DSGFNE(const real64& x, const real64& df1, const real64& df2, const real64& ncp,
              const flag& f);
real64 DSGFNA(const real64& x, const real64& df1, const real64& df2, const real64& ncp);

// Regularised incomplete beta I_x(a, b); -1.0 when a or b is not positive.
real64 CDBETA(const real64& x, const real64& a, const real64& b);
// ln |Gamma(x)|; DBL_MAX at the poles (0, -1, -2, ...), for NaN and beyond the range.
real64 DLGAMA(const real64& x);

// base ** exponent. status 0 success; 1 negative base with a non-integer exponent; 2 zero
// base with a negative exponent; 5 overflow, or an operand that is NaN or infinite.
// The result is always set: missing1 after status 1 or 2, missing2 after status 5.
void YPOWER(const real64& base, const real64& exponent, real64& result, int32& status,
            const real64& missing1, const real64& missing2);
