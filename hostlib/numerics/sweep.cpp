// The sweep of a packed symmetric matrix and its pivot list. A list is K + 2 int32 in the
// work area: its capacity K, the number of pivots recorded, then one flag per pivot.
#include "host/ctl/sweep.h"

#include <cstdint>
#include "host/ctl/memory.h"

namespace {

inline int64_t at(int64_t s, int64_t t) {   // 0-based index of (s, t), 1-based s, t
  if (t > s) { const int64_t u = s; s = t; t = u; }
  return s * (s - 1) / 2 + t - 1;
}

}  // namespace

int32 XSTNEW(void* W, const int32& zero, const int32& K) {
  (void)zero;
  if (K < 1) return 0;
  int32 loc = 0;
  if (QNOMEM(loc, 4, K + 2, 4, W)) return 0;
  int32* list = static_cast<int32*>(W) + loc - 1;
  list[0] = K;
  XSTCLR(list[0], K);
  return loc;
}

void XSTCLR(int32& list, const int32& K) {
  int32* l = &list;
  l[1] = 0;
  for (int32 p = 1; p <= l[0] && p <= K; ++p) l[1 + p] = 0;
}

int32 XSTSIZ(const int32& list) { return (&list)[1]; }

void XSTDSP(void* W, const int32& zero, const int32& handle) {
  (void)zero;
  if (handle < 1) return;
  const int32 K = static_cast<int32*>(W)[handle - 1];
  FREMEM(handle, 4, 4, K + 2, W);
}

void LTRTOL(const real64* packed, const real64* saved, const int32& list, const int32& p,
            real64& tol) {
  const int32* l = &list;
  tol = 0;
  if (p < 1 || p > l[0] || l[1 + p]) return;
  const real64 base = saved[p - 1];
  if (!(base > 0)) return;
  tol = packed[at(p, p)] / base;
}

// In the swept rows the matrix is kept as minus the inverse so that every step stays
// symmetric; the sign is turned when the last pivot is recorded.
void LTRSWP(const int32& K, real64* packed, const int32& p, int32& list) {
  int32* l = &list;
  if (p < 1 || p > K || p > l[0] || l[1 + p]) return;
  const real64 d = packed[at(p, p)];
  if (d == 0) return;
  for (int32 i = 1; i <= K; ++i) {
    if (i == p) continue;
    const real64 aip = packed[at(i, p)];
    if (aip == 0) continue;
    for (int32 j = 1; j <= i; ++j) {
      if (j == p) continue;
      packed[at(i, j)] -= aip * packed[at(j, p)] / d;
    }
  }
  for (int32 i = 1; i <= K; ++i)
    if (i != p) packed[at(i, p)] /= d;
  packed[at(p, p)] = -1.0 / d;
  l[1 + p] = 1;
  if (++l[1] == K)
    for (int64_t e = 0; e < int64_t{K} * (K + 1) / 2; ++e) packed[e] = -packed[e];
}
