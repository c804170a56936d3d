// Ranking and sorting. The comparisons order NaN after every number, so a stray NaN can
// neither break the sort nor lose a value.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>
#include "host/koractl.h"

namespace {

// Gives entries of tied cases their mean ranks, and sorts arrays ascending in place, alone or with
// companion arrays. The companion sorts order an index vector, gather through it into buffers,
// then copy back, so rows stay together.
inline bool before(real32 a, real32 b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

void ORDRNK(const int32& k, const real64* weights, const int32& rule, real64* ranks, int32& status) {
  if (k < 1) {
    status = 1;
    return;
  }
  if (rule != 3) {
    status = 2;
    return;
  }
  // Checked in full before the first write, so a failure leaves ranks untouched.
  for (int32 i = 0; i < k; ++i) {
    if (!std::isfinite(weights[i])) {
      status = 3;
      return;
    }
  }
  // Entry i covers weights[i] consecutive ranks and gets their mean: weights 2 and 3 give 1.5
  // (ranks 1, 2) and 4 (ranks 3 to 5).
  real64 below = 0.0;
  for (int32 i = 0; i < k; ++i) {
    ranks[i] = below + (weights[i] + 1.0) / 2.0;
    below += weights[i];
  }
  status = 0;
}

void SRTR(real32* values, const int32& n) {
  if (n > 1) std::sort(values, values + n, before);
}

void SRTR1(const int32& n, real32* values, real32* weights) {
  if (n <= 1) return;
  std::vector<int32> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Stable, so equal values keep their input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int32 a, int32 b) { return before(values[a], values[b]); });
  std::vector<real32> v(n), w(n);
  for (int32 i = 0; i < n; ++i) {
    v[i] = values[order[i]];
    w[i] = weights[order[i]];
  }
  std::copy(v.begin(), v.end(), values);
  std::copy(w.begin(), w.end(), weights);
}

void SRTL1(const int32& n, real64* values, real64* first, real64* second) {
  if (n <= 1) return;
  std::vector<int32> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Values 3, NaN, 1 give order 2, 0, 1, which then permutes first and second alike.
  std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) {
    return values[a] < values[b] || (!std::isnan(values[a]) && std::isnan(values[b]));
  });
  std::vector<real64> v(n), f(n), s(n);
  for (int32 i = 0; i < n; ++i) {
    v[i] = values[order[i]];
    f[i] = first[order[i]];
    s[i] = second[order[i]];
  }
  std::copy(v.begin(), v.end(), values);
  std::copy(f.begin(), f.end(), first);
  std::copy(s.begin(), s.end(), second);
}
