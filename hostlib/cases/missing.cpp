// The host's missing-value tests, QAMISS, QLMISS and MSCOPY: each variable's rule resolved
// once from the dictionary that is current, and kept until the dictionary code says that
// something changed (missing_rules_changed) or another dictionary is made current.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "host/ctl/casepass.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/dictionary/state.h"

namespace {

using host::Variable;

// Values a slot may have to be compared with: three discrete values and the system-missing
// value.
constexpr int kColumns = 4;

// A variable's rule for one value at a time, without a count or a flag: the values that are
// missing when equal (NaN where unused) and a range (empty: lo above hi). "Not below lo and
// not above hi" holds for NaN as well, which is no value either; a number without a range
// of its own takes the system-missing value as its range, else that value is one of the
// equal ones. A slot that starts no variable (inside a long string) holds only that value.
struct Rule {
  real64 eq[kColumns] = {NAN, NAN, NAN, NAN};
  real64 lo = INFINITY, hi = -INFINITY;
  bool string = false;   // eq holds its nmiss values, compared bitwise; no system-missing value
  int32 nmiss = 0;
};

struct Rules;
using ListTest = bool (*)(const Rules& r, const real64* values, int32 n, const int32* list,
                          bool include);

// The rules of the dictionary that is current, by value slot.
struct Rules {
  bool valid = false;
  int32 curdic = 0;
  int32 nvals = 0;
  real64 sysmis = 0;   // the system-missing value they were resolved with
  std::vector<Rule> byslot;
  // The numeric rules again, one array per part, for a run of slots tested at once.
  std::vector<real64> eq[kColumns], lo, hi;
  std::vector<int32> strings;   // strings[k]: the slots before k that start a string
  ListTest list = nullptr;      // QLMISS's test, for as many equal values as a slot here needs
};

Rules g_rules;
bool g_narrow = false;   // two values at a time wherever QLMISS runs

bool same_bits(real64 a, real64 b) {
  uint64_t x, y;
  std::memcpy(&x, &a, 8);
  std::memcpy(&y, &b, 8);
  return x == y;
}

__attribute__((noinline)) bool string_missing(const Rule& u, real64 value, bool include) {
  if (include) return false;
  for (int32 k = 0; k < u.nmiss; ++k)
    if (std::memcmp(&value, &u.eq[k], 8) == 0) return true;
  return false;
}

// Without a branch per test: a value is rarely missing, and which one is, is not foreseen.
inline bool missing(const Rules& r, real64 x, int32 index, bool include) {
  const uint32_t k = static_cast<uint32_t>(index) - 1u;   // 0 and below wrap past every slot
  if (__builtin_expect(k >= static_cast<uint32_t>(r.nvals), 0)) return (x == r.sysmis) | (x != x);
  const Rule& u = r.byslot[k];
  if (__builtin_expect(u.string, 0)) return string_missing(u, x, include);
  if (include) return (x == r.sysmis) | (x != x);
  const bool in = !(x < u.lo) & !(x > u.hi);
#ifdef __SSE2__
  const __m128d xx = _mm_set1_pd(x);
  const __m128d eq = _mm_or_pd(_mm_cmpeq_pd(xx, _mm_loadu_pd(u.eq)),
                               _mm_cmpeq_pd(xx, _mm_loadu_pd(u.eq + 2)));
  return in | (_mm_movemask_pd(eq) != 0);
#else
  return in | (x == u.eq[0]) | (x == u.eq[1]) | (x == u.eq[2]) | (x == u.eq[3]);
#endif
}

// Any list, one value at a time; an index below 1 stands for no variable.
__attribute__((noinline)) bool list_missing(const Rules& r, const real64* values, int32 n,
                                            const int32* list, bool include) {
  for (int32 k = 0; k < n; ++k)
    if (list[k] >= 1 && missing(r, values[list[k] - 1], list[k], include)) return true;
  return false;
}

// The slots of a run from k on, one value at a time.
template <int kEq>
inline bool run_rest(const Rules& r, const real64* v, size_t at, int32 k, int32 n,
                     bool include) {
  bool gone = false;
  for (; k < n; ++k) {
    const real64 x = v[k];
    if (include) {
      gone |= (x == r.sysmis) | (x != x);
      continue;
    }
    const real64 lo = r.lo[at + k], hi = r.hi[at + k];
    bool t = !((x < lo) | (x > hi));
    for (int c = 0; c < kEq; ++c) t |= x == r.eq[c][at + k];
    gone |= t;
  }
  return gone;
}

#ifdef __x86_64__
// QLMISS's usual list is a run of numeric variables side by side: its values are tested at
// once against the run's slots, two at a time on every processor of the family.
template <int kEq>
bool list_sse2(const Rules& r, const real64* values, int32 n, const int32* list,
               bool include) {
  if (n <= 0) return false;
  const int32 first = list[0];
  if (first < 1 || n > r.nvals - first + 1) return list_missing(r, values, n, list, include);
  int32 k = 0;
  __m128i want = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
  __m128i diff = _mm_setzero_si128();
  for (; k + 4 <= n; k += 4) {
    diff = _mm_or_si128(
        diff, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(list + k)), want));
    want = _mm_add_epi32(want, _mm_set1_epi32(4));
  }
  bool run = _mm_movemask_epi8(_mm_cmpeq_epi32(diff, _mm_setzero_si128())) == 0xFFFF;
  for (; k < n && run; ++k) run = list[k] == first + k;
  const size_t at = static_cast<size_t>(first - 1);
  if (!run || r.strings[at + static_cast<size_t>(n)] != r.strings[at])
    return list_missing(r, values, n, list, include);
  const real64* v = values + at;
  __m128d out = _mm_setzero_pd();
  k = 0;
  if (include) {
    const __m128d sys = _mm_set1_pd(r.sysmis);
    for (; k + 2 <= n; k += 2) {
      const __m128d x = _mm_loadu_pd(v + k);
      out = _mm_or_pd(out, _mm_or_pd(_mm_cmpeq_pd(x, sys), _mm_cmpunord_pd(x, x)));
    }
  } else {
    const real64 *lo = r.lo.data() + at, *hi = r.hi.data() + at;
    for (; k + 2 <= n; k += 2) {
      const __m128d x = _mm_loadu_pd(v + k);
      __m128d t = _mm_and_pd(_mm_cmpnlt_pd(x, _mm_loadu_pd(lo + k)),
                             _mm_cmpngt_pd(x, _mm_loadu_pd(hi + k)));
      for (int c = 0; c < kEq; ++c)
        t = _mm_or_pd(t, _mm_cmpeq_pd(x, _mm_loadu_pd(r.eq[c].data() + at + k)));
      out = _mm_or_pd(out, t);
    }
  }
  return (_mm_movemask_pd(out) | static_cast<int>(run_rest<kEq>(r, v, at, k, n, include))) != 0;
}

// The same four values at a time, where the processor has the wider registers.
template <int kEq>
__attribute__((target("avx2"))) bool list_avx2(const Rules& r, const real64* values, int32 n,
                                                const int32* list, bool include) {
  if (n <= 0) return false;
  const int32 first = list[0];
  if (first < 1 || n > r.nvals - first + 1) return list_missing(r, values, n, list, include);
  int32 k = 0;
  __m256i want =
      _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  __m256i diff = _mm256_setzero_si256();
  for (; k + 8 <= n; k += 8) {
    diff = _mm256_or_si256(
        diff,
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(list + k)), want));
    want = _mm256_add_epi32(want, _mm256_set1_epi32(8));
  }
  bool run = _mm256_testz_si256(diff, diff) != 0;
  for (; k < n && run; ++k) run = list[k] == first + k;
  const size_t at = static_cast<size_t>(first - 1);
  if (!run || r.strings[at + static_cast<size_t>(n)] != r.strings[at])
    return list_missing(r, values, n, list, include);
  const real64* v = values + at;
  __m256d out = _mm256_setzero_pd();
  k = 0;
  if (include) {
    const __m256d sys = _mm256_set1_pd(r.sysmis);
    for (; k + 4 <= n; k += 4) {
      const __m256d x = _mm256_loadu_pd(v + k);
      out = _mm256_or_pd(out, _mm256_or_pd(_mm256_cmp_pd(x, sys, _CMP_EQ_OQ),
                                           _mm256_cmp_pd(x, x, _CMP_UNORD_Q)));
    }
  } else {
    const real64 *lo = r.lo.data() + at, *hi = r.hi.data() + at;
    for (; k + 4 <= n; k += 4) {
      const __m256d x = _mm256_loadu_pd(v + k);
      __m256d t = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_loadu_pd(lo + k), _CMP_NLT_UQ),
                                _mm256_cmp_pd(x, _mm256_loadu_pd(hi + k), _CMP_NGT_UQ));
      for (int c = 0; c < kEq; ++c)
        t = _mm256_or_pd(t, _mm256_cmp_pd(x, _mm256_loadu_pd(r.eq[c].data() + at + k), _CMP_EQ_OQ));
      out = _mm256_or_pd(out, t);
    }
  }
  return (_mm256_movemask_pd(out) | static_cast<int>(run_rest<kEq>(r, v, at, k, n, include))) != 0;
}

#else
// QLMISS's usual list is a run of numeric variables side by side, tested without a lookup.
template <int kEq>
bool list_plain(const Rules& r, const real64* values, int32 n, const int32* list,
                bool include) {
  if (n <= 0) return false;
  const int32 first = list[0];
  if (first < 1 || n > r.nvals - first + 1) return list_missing(r, values, n, list, include);
  for (int32 k = 0; k < n; ++k)
    if (list[k] != first + k) return list_missing(r, values, n, list, include);
  const size_t at = static_cast<size_t>(first - 1);
  if (r.strings[at + static_cast<size_t>(n)] != r.strings[at])
    return list_missing(r, values, n, list, include);
  return run_rest<kEq>(r, values + at, at, 0, n, include);
}
#endif

ListTest list_test(int columns) {
#ifndef __x86_64__
  static const ListTest plain[kColumns + 1] = {list_plain<0>, list_plain<1>, list_plain<2>,
                                               list_plain<3>, list_plain<4>};
  return plain[columns];
#else
  static const ListTest narrow[kColumns + 1] = {list_sse2<0>, list_sse2<1>, list_sse2<2>,
                                                list_sse2<3>, list_sse2<4>};
  static const ListTest wide[kColumns + 1] = {list_avx2<0>, list_avx2<1>, list_avx2<2>,
                                              list_avx2<3>, list_avx2<4>};
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && !g_narrow ? wide[columns] : narrow[columns];
#endif
}

__attribute__((noinline)) const Rules& resolve_rules() {
  Rules& r = g_rules;
  r.curdic = CMNDIC.CURDIC;
  r.sysmis = CMNGLB.SYSMVL;
  const host::Dictionary* dict = host::dictionary_of(r.curdic);
  // With no dictionary current the active file's judges, as it always has.
  if (dict == nullptr && host::active().defined) dict = &host::active().dict;
  r.nvals = dict == nullptr ? 0 : dict->nvals();
  const size_t nv = static_cast<size_t>(r.nvals);
  r.byslot.assign(nv, Rule());
  const bool sysnum = r.sysmis == r.sysmis;   // a NaN falls in every range test already
  if (sysnum)
    for (Rule& u : r.byslot) u.lo = u.hi = r.sysmis;
  int columns = 0;
  if (dict != nullptr) {
    for (const Variable& v : dict->vars) {
      if (v.slot < 0 || v.slot >= r.nvals) continue;
      Rule& u = r.byslot[static_cast<size_t>(v.slot)];
      u.string = v.width > 0;
      u.nmiss = std::clamp(v.nmiss, 0, 3);
      int used = 0;
      for (int32 m = 0; m < u.nmiss; ++m) u.eq[used++] = v.miss[m];
      if (u.string) {
        u.lo = INFINITY;
        u.hi = -INFINITY;
        continue;
      }
      if (v.hasrange && v.lo <= v.hi) {   // else no number lies inside
        u.lo = v.lo;
        u.hi = v.hi;
        if (sysnum) u.eq[used++] = r.sysmis;
      }
      columns = std::max(columns, used);
    }
  }
  for (std::vector<real64>& column : r.eq) column.assign(nv, NAN);
  r.lo.assign(nv, INFINITY);
  r.hi.assign(nv, -INFINITY);
  r.strings.assign(nv + 1, 0);
  for (size_t k = 0; k < nv; ++k) {
    const Rule& u = r.byslot[k];
    r.strings[k + 1] = r.strings[k] + (u.string ? 1 : 0);
    if (u.string) continue;
    for (int c = 0; c < kColumns; ++c) r.eq[c][k] = u.eq[c];
    r.lo[k] = u.lo;
    r.hi[k] = u.hi;
  }
  r.list = list_test(columns);
  r.valid = dict != nullptr;   // without one, looked for again at every test
  return r;
}

// The rules stand while the dictionary and the system-missing value they came from do.
inline bool current(const Rules& r) {
  return r.valid && r.curdic == CMNDIC.CURDIC && same_bits(r.sysmis, CMNGLB.SYSMVL);
}

__attribute__((noinline)) bool value_resolving(real64 value, int32 index, bool include) {
  return missing(resolve_rules(), value, index, include);
}

__attribute__((noinline)) bool list_resolving(const real64* values, int32 n, const int32* list,
                                              bool include) {
  const Rules& r = resolve_rules();
  return r.list(r, values, n, list, include);
}

}  // namespace

namespace host {
void missing_rules_changed() {
  g_rules.valid = false;
  case_layout_changed();
}
void missing_tests_narrow(bool narrow) {
  g_narrow = narrow;
  missing_rules_changed();
}

}  // namespace host

// Judged by the dictionary that is current: after SFDICR, the saved file's own.
bool QAMISS(const real64& value, const int32& index, const flag& include, void* W) {
  const Rules& r = g_rules;
  if (__builtin_expect(!current(r), 0)) return value_resolving(value, index, include != 0);
  return missing(r, value, index, include != 0);
}

bool QLMISS(const real64* values, const int32& n, const int32* list, const flag& include,
            void* W) {
  const Rules& r = g_rules;
  if (__builtin_expect(!current(r), 0)) return list_resolving(values, n, list, include != 0);
  return r.list(r, values, n, list, include != 0);
}

// include has QAMISS's meaning: true counts only system-missing values as missing.
void MSCOPY(const real64* values, real64* destination, const int32& n, const int32* list,
            const flag& include, int32& missing, void* W) {
  missing = 0;
  for (int32 k = 0; k < n; ++k) {
    if (list[k] < 1) {
      destination[k] = CMNGLB.SYSMVL;
      ++missing;
      continue;
    }
    destination[k] = values[list[k] - 1];
    if (QAMISS(destination[k], list[k], include, W)) ++missing;
  }
}
