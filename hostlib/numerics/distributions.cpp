// Distribution functions on Boost.Math. Every call goes through `guarded`: Boost reports a
// bad argument by NaN or infinity under our policy, and anything it throws is caught too, so
// the failure value of the routine comes back instead.
#include <cfloat>
#include <cmath>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include "host/koractl.h"

namespace {

namespace bp = boost::math::policies;
using Policy = bp::policy<bp::domain_error<bp::errno_on_error>, bp::pole_error<bp::errno_on_error>,
                          bp::overflow_error<bp::errno_on_error>,
                          bp::evaluation_error<bp::errno_on_error>>;
using FDist = boost::math::fisher_f_distribution<double, Policy>;
using TDist = boost::math::students_t_distribution<double, Policy>;
using ChiDist = boost::math::chi_squared_distribution<double, Policy>;
using NormDist = boost::math::normal_distribution<double, Policy>;
using NcfDist = boost::math::non_central_f_distribution<double, Policy>;

// A probability lies between 0 and 1, so 2 cannot be mistaken for a result.
constexpr real64 kCannot = 2.0;   // "cannot evaluate" of the probabilities
// The distribution functions that use this value return 0 to 1 and the quantiles served here are
// not negative, so -1 stays distinct.
constexpr real64 kFailed = -1.0;  // failure of the quantiles and of CDBETA, DSGFNE, DSGFNA

// The caller passes the failure value, since the routines differ in what they return for it.
template <class Fn>
real64 guarded(Fn fn, real64 fail) {
  try {
    real64 r = fn();
    // NaN and both infinities become the failure value, so a routine whose true answer is infinite
    // must settle that case before it comes here.
    return std::isfinite(r) ? r : fail;
  } catch (...) {
    return fail;
  }
}

// NaN fails the first comparison. Infinite degrees of freedom are refused too, unlike in the t
// routines, which switch to the normal distribution.
bool positive(real64 df) { return df > 0.0 && std::isfinite(df); }

// P(F > f) for real degrees of freedom, or kCannot.
real64 ftail(real64 f, real64 df1, real64 df2) {
  if (std::isnan(f) || !positive(df1) || !positive(df2)) return kCannot;
  if (f <= 0.0) return 1.0;
  if (std::isinf(f)) return 0.0;
  // The complement computes the upper tail directly; 1 - cdf would lose the digits of a very small
  // significance.
  return guarded([&] { return cdf(complement(FDist(df1, df2), f)); }, kCannot);
}

// P(|T| > |t|), or kCannot. Infinite df is the normal distribution.
real64 ttail2(real64 t, real64 df) {
  // Infinite df passes this test on purpose and is handled below.
  if (std::isnan(t) || std::isnan(df) || !(df > 0.0)) return kCannot;
  const real64 a = std::fabs(t);
  if (std::isinf(a)) return 0.0;
  // erfc(a / sqrt(2)) is already the two-sided normal tail: a = 1.96 gives about 0.05.
  if (std::isinf(df)) return std::erfc(a / std::sqrt(2.0));
  return guarded([&] { return 2.0 * cdf(complement(TDist(df), a)); }, kCannot);
}

// Upper t quantile with upper-tail area q (0 < q <= 0.5 in practice), or kFailed.
real64 tupper(real64 q, real64 df) {
  if (!(df > 0.0) || std::isnan(df)) return kFailed;
  if (std::isinf(df)) return guarded([&] { return quantile(complement(NormDist(), q)); }, kFailed);
  return guarded([&] { return quantile(complement(TDist(df), q)); }, kFailed);
}

bool ncf_args(real64 x, real64 df1, real64 df2, real64 ncp) {
  return !std::isnan(x) && positive(df1) && positive(df2) && ncp >= 0.0 && std::isfinite(ncp);
}

}  // namespace

// The failure value 2 is exact in single precision, so a caller can still compare with it after
// the narrowing.
real32 SIGF(const real64& f, const int32& df1, const real64& df2) {
  return static_cast<real32>(ftail(f, static_cast<real64>(df1), df2));
}

real64 DSIGFR(const real64& f, const real64& df1, const real64& df2) { return ftail(f, df1, df2); }

real32 SIGT(const real64& t, const real64& df) { return static_cast<real32>(ttail2(t, df)); }

// Gives the upper tail, where PRBCHI gives the lower one; a chi of 0 or less therefore yields 1
// here and 0 there.
real32 SIGCHI(const real64& chi, const int32& df) {
  if (std::isnan(chi) || df <= 0) return static_cast<real32>(kCannot);
  if (chi <= 0.0) return 1.0f;
  if (std::isinf(chi)) return 0.0f;
  return static_cast<real32>(
      guarded([&] { return cdf(complement(ChiDist(static_cast<real64>(df)), chi)); }, kCannot));
}

real64 PRBCHI(const real64& x, const real64& df) {
  if (std::isnan(x) || !positive(df)) return kCannot;
  if (x <= 0.0) return 0.0;
  if (std::isinf(x)) return 1.0;
  return guarded([&] { return cdf(ChiDist(df), x); }, kCannot);
}

// erfc keeps the relative accuracy of the lower tail.
real64 PRBNRM(const real64& x) {
  if (std::isnan(x)) return kCannot;
  // Infinite x needs no branch: erfc gives 2 or 0, hence a probability of 1 or 0.
  return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

real64 CDFNRM(const real64& x) { return PRBNRM(x); }

real64 CDFF(const real64& x, const real64& df1, const real64& df2, int32& status) {
  // Status starts as failure and is cleared just before the normal return, so the early returns
  // need not set it.
  status = 1;
  if (std::isnan(x) || !positive(df1) || !positive(df2)) return kCannot;
  real64 p = 0.0;
  if (std::isinf(x)) {
    p = x > 0.0 ? 1.0 : 0.0;
  } else if (x > 0.0) {
    p = guarded([&] { return cdf(FDist(df1, df2), x); }, kCannot);
    // The exact comparison works because a computed probability cannot equal 2.
    if (p == kCannot) return kCannot;
  }
  status = 0;
  return p;
}

real32 CNPER(const real64& p) {
  // Written as a negation so that NaN also ends here, with the lowest value.
  if (!(p > 0.0)) return -FLT_MAX;
  if (p >= 1.0) return FLT_MAX;
  // If the quantile fails, the result goes to the extreme on the side of the median where p lies.
  real64 z = guarded([&] { return quantile(NormDist(), p); }, p < 0.5 ? -FLT_MAX : FLT_MAX);
  // Limits are applied in double precision, because converting a value outside the float range is
  // undefined.
  if (z > FLT_MAX) return FLT_MAX;
  if (z < -FLT_MAX) return -FLT_MAX;
  return static_cast<real32>(z);
}

real64 DTPER(const real64& df) {
  // An upper area of 0.025 gives the multiplier of a 95% two-sided interval, about 2.228 for df =
  // 10. Failure is turned into the system-missing value.
  real64 t = tupper(0.025, df);
  return t == kFailed ? CMNGLB.SYSMVL : t;
}

real64 DTINVR(const real64& p, const real64& df) {
  // Here p is the central area between -t and t, so p = 0.95 leaves 0.025 in the upper tail. p = 1
  // is refused because its quantile is infinite.
  if (!(p >= 0.0 && p < 1.0)) return kFailed;
  if (p == 0.0) return (df > 0.0) ? 0.0 : kFailed;
  return tupper((1.0 - p) / 2.0, df);
}

real64 DFINVR(const real64& p, const real64& df1, const real64& df2) {
  if (!(p > 0.0 && p < 1.0) || !positive(df1) || !positive(df2)) return kFailed;
  return guarded([&] { return quantile(FDist(df1, df2), p); }, kFailed);
}

// Lower tail of the noncentral F; the unnamed flag has no effect. Zero noncentrality goes to the
// central distribution.
real64 DSGFNE(const real64& x, const real64& df1, const real64& df2, const real64& ncp,
              const flag&) {
  if (!ncf_args(x, df1, df2, ncp)) return kFailed;
  if (x <= 0.0) return 0.0;
  if (std::isinf(x)) return 1.0;
  if (ncp == 0.0) return guarded([&] { return cdf(FDist(df1, df2), x); }, kFailed);
  return guarded([&] { return cdf(NcfDist(df1, df2, ncp), x); }, kFailed);
}

// Patnaik: chi'^2(df1, ncp) ~ c chi^2(nu) with c = (df1 + 2 ncp) / (df1 + ncp) and
// nu = (df1 + ncp)^2 / (df1 + 2 ncp); then F' < x exactly when F(nu, df2) < x df1 / (c nu).
real64 DSGFNA(const real64& x, const real64& df1, const real64& df2, const real64& ncp) {
  if (!ncf_args(x, df1, df2, ncp)) return kFailed;
  if (x <= 0.0) return 0.0;
  if (std::isinf(x)) return 1.0;
  const real64 nu = (df1 + ncp) * (df1 + ncp) / (df1 + 2.0 * ncp);
  // c times nu reduces to df1 + ncp, which is the divisor here. With x = 3, df1 = 2 and ncp = 4,
  // nu is 36 / 10 = 3.6 and xs is 6 / 6 = 1.
  const real64 xs = x * df1 / (df1 + ncp);
  return guarded([&] { return cdf(FDist(nu, df2), xs); }, kFailed);
}

real64 CDBETA(const real64& x, const real64& a, const real64& b) {
  if (std::isnan(x) || !positive(a) || !positive(b)) return kFailed;
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return guarded([&] { return boost::math::ibeta(a, b, x, Policy()); }, kFailed);
}

real64 DLGAMA(const real64& x) {
  // Zero and the negative integers are poles of the gamma function; other negative arguments go
  // through and give the logarithm of its absolute value.
  if (std::isnan(x) || (x <= 0.0 && x == std::floor(x))) return DBL_MAX;
  return guarded([&] { return boost::math::lgamma(x, Policy()); }, DBL_MAX);
}

void YPOWER(const real64& base, const real64& exponent, real64& result, int32& status,
            const real64& missing1, const real64& missing2) {
  if (!std::isfinite(base) || !std::isfinite(exponent)) {
    status = 5;
    result = missing2;
    return;
  }
  // A zero base is settled before pow: a negative exponent is status 2, and 0 to the power 0
  // counts as 1.
  if (base == 0.0) {
    if (exponent < 0.0) {
      status = 2;
      result = missing1;
    } else {
      status = 0;
      result = exponent == 0.0 ? 1.0 : 0.0;
    }
    return;
  }
  // A negative base has a real power just for whole exponents: -2 to the 3 passes, -2 to the 0.5
  // gives status 1.
  if (base < 0.0 && exponent != std::floor(exponent)) {
    status = 1;
    result = missing1;
    return;
  }
  const real64 r = std::pow(base, exponent);
  // Overflow, such as 10 to the 400, shares status 5 and missing2 with non-finite input. Underflow
  // to zero is finite and is returned as a result.
  if (!std::isfinite(r)) {
    status = 5;
    result = missing2;
    return;
  }
  status = 0;
  result = r;
}
