// The scale and the weighted statistics behind the exploratory plots.
#include "host/ctl/plotstats.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

void NELSCL(const real32& low, const real32& high, int32& n, real32& newlow, real32& step,
            real32& newhigh, int32& status) {
  status = 1;
  if (n < 1) return;
  status = 2;
  real64 lo = low, hi = high;
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return;
  if (lo == hi) {
    // One value: a scale a tenth of its size either side (one unit either side of 0).
    const real64 half = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
    lo -= half;
    hi += half;
  }
  const real64 raw = (hi - lo) / n;
  real64 magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // The smallest nice step whose n intervals from a multiple of it reach the high end.
  for (int32 tries = 0; tries < 4; ++tries, magnitude *= 10.0) {
    for (real64 m : {1.0, 2.0, 5.0}) {
      const real64 s = m * magnitude;
      const real64 first = std::floor(lo / s) * s;
      if (first + n * s < hi) continue;
      const real64 top = std::max(std::fabs(first), std::fabs(first + n * s));
      if (!(top < FLT_MAX)) return void(status = 3);
      // A step no wider than the spacing of real32 values at the ends cannot be shown.
      const real32 end = static_cast<real32>(top);
      if (s <= static_cast<real64>(std::nextafter(end, FLT_MAX)) - end) return void(status = 3);
      status = 0;
      newlow = static_cast<real32>(first);
      step = static_cast<real32>(s);
      newhigh = static_cast<real32>(first + n * s);
      return;
    }
  }
  status = 3;
}

real64 WVMEAN(const int32& k, const real64* values, const real64* weights, const real64& total) {
  if (total == 0.0) return 0.0;
  real64 sum = 0.0;
  for (int32 i = 0; i < k; ++i) sum += weights[i] * values[i];
  return sum / total;
}

real64 WVVAR(const int32& k, const int32& /*n*/, const real64* values, const real64* weights,
             const real64& total, const real64& mean, int32& status) {
  status = 1;
  if (!(total > 1.0)) return 0.0;
  real64 sum = 0.0;
  for (int32 i = 0; i < k; ++i) {
    const real64 d = values[i] - mean;
    sum += weights[i] * d * d;
  }
  status = std::isfinite(sum) ? 0 : 2;
  return status == 0 ? sum / (total - 1.0) : 0.0;
}

namespace {

// The p-quantile of the weighted values: the first value whose cumulative weight reaches
// p W; on an exact tie the mean of that value and the next one that carries weight.
real64 quantile(int32 k, const real64* v, const real64* w, real64 total, real64 p) {
  const real64 target = p * total, tol = 1e-12 * total;
  real64 cum = 0.0;
  for (int32 i = 0; i < k; ++i) {
    if (w[i] <= 0.0) continue;
    cum += w[i];
    if (cum < target - tol) continue;
    if (cum <= target + tol) {
      for (int32 j = i + 1; j < k; ++j)
        if (w[j] > 0.0) return (v[i] + v[j]) / 2.0;
    }
    return v[i];
  }
  for (int32 i = k - 1; i >= 0; --i)
    if (w[i] > 0.0) return v[i];
  return v[k - 1];
}

}  // namespace

void BOXCFS(const int32& k, const real64* values, const real64* weights, const real64& total,
            real64* result, int32& status) {
  status = 1;
  if (k < 1) return;
  status = 3;
  for (int32 i = 0; i < k; ++i)
    if (!std::isfinite(values[i]) || !std::isfinite(weights[i])) return;
  if (!std::isfinite(total)) return;
  status = 4;
  for (int32 i = 0; i < k; ++i)
    if (weights[i] < 0.0) return;
  status = 5;
  for (int32 i = 1; i < k; ++i)
    if (values[i] < values[i - 1]) return;
  status = 2;
  if (!(total > 0.0)) return;
  real64 carried = 0.0;
  for (int32 i = 0; i < k; ++i) carried += weights[i];
  if (!(carried > 0.0)) return;
  const real64 q1 = quantile(k, values, weights, carried, 0.25);
  const real64 med = quantile(k, values, weights, carried, 0.5);
  const real64 q3 = quantile(k, values, weights, carried, 0.75);
  const real64 r = q3 - q1;
  // e(1) .. e(12): the result elements counted from 1.
  auto e = [result](int32 at) -> real64& { return result[at - 1]; };
  e(1) = values[0];
  e(2) = values[k - 1];
  e(3) = r;
  e(4) = med;
  e(5) = q1;
  e(6) = q3;
  e(7) = q1 - 1.5 * r;
  e(10) = q3 + 1.5 * r;
  e(11) = q3 + 3.0 * r;
  e(12) = q1 - 3.0 * r;
  // Whisker ends: the outermost values within the inner fences (the quartiles at least).
  e(8) = q3;
  e(9) = q1;
  for (int32 i = 0; i < k; ++i) {
    if (values[i] <= e(10)) e(8) = std::max(e(8), values[i]);
    if (values[i] >= e(7)) e(9) = std::min(e(9), values[i]);
  }
  status = 0;
}
