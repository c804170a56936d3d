// Shape queries, truth tests, column, row and whole-matrix reductions, transpose, diagonal,
// trace, cross-products, ranks and CALL SETDIAG. Maxima and minima replace the running value
// only when strictly greater or smaller, so the first of equal elements is the one kept.
#include <algorithm>
#include <numeric>
#include <vector>
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"

using namespace mtc;

namespace {

// The one operand of a function of one matrix; 0 after reporting `missing` and, when `pop`,
// popping it with an undefined descriptor in its place.
int32 single(int32 missing, bool pop, void* W) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(missing, W);
    if (pop) pop_undefined(1, W);
  }
  return od;
}

// The upper triangle of X'X, row-major c by c: each sum starts at zero and adds its products in
// row order, as a dot product down the two columns would, but X is read once a band of rows of
// the result, so the band's sums stay in cache while the rows of X stream past.
void cross_products(const real64* x, int32 r, int32 c, real64* out) {
  const int64_t width = c;
  const int32 band = std::max<int32>(1, static_cast<int32>(32768 / std::max<int64_t>(width, 1)));
  for (int32 first = 0; first < c; first += band) {
    const int32 last = std::min(c, first + band);
    for (int32 i = first; i < last; ++i)
      for (int32 j = i; j < c; ++j) out[i * width + j] = 0.0;
    for (int32 row = 0; row < r; ++row) {
      const real64* v = x + row * width;
      for (int32 i = first; i < last; ++i) {
        const real64 a = v[i];
        real64* sum = out + i * width;
        for (int32 j = i; j < c; ++j) sum[j] += a * v[j];
      }
    }
  }
}

// A 1 by 1 result.
void push_scalar(real64 value, void* W) {
  const int32 rec = obtain(1, W);
  real64* p = rec ? pin(rec, W) : nullptr;
  if (!p) {
    release(rec, W);
    return;
  }
  *p = value;
  unpin(rec, W);
  push_result(1, 1, rec, W);
}

void shape_query(bool rows, void* W) {
  const int32 od = single(45, true, W);
  if (od == 0) return;
  const real64 value = rows ? rows_of(od, W) : cols_of(od, W);
  POPOPS(1, W);
  push_scalar(value, W);
}

void all_any(bool all, void* W) {
  const int32 od = single(37, true, W);
  if (od == 0) return;
  const int64_t n = size_of(od, W);
  const real64* x = pin_od(od, W);
  if (!x) return;
  bool result = all;
  for (int64_t k = 0; k < n; ++k) {
    if (all && x[k] == 0.0) {
      result = false;
      break;
    }
    if (!all && x[k] != 0.0) {
      result = true;
      break;
    }
  }
  unpin(GODWST(od, W), W);
  POPOPS(1, W);
  push_scalar(result ? 1.0 : 0.0, W);
}

// Runs reduction `subclass` over count elements from x with the given step.
real64 reduce(int32 subclass, const real64* x, int64_t count, int64_t step) {
  real64 value = subclass == 3 ? x[0] * x[0] : x[0];
  for (int64_t k = 1; k < count; ++k) {
    const real64 v = x[k * step];
    switch (subclass) {
      case 1: if (v > value) value = v; break;
      case 2: if (v < value) value = v; break;
      case 3: value += v * v; break;
      case 4: value += v; break;
    }
  }
  return value;
}

// kind 1 columns (1 by c), 2 rows (r by 1), 3 whole matrix (1 by 1).
void reduction(int32 kind, int32 subclass, void* W) {
  const int32 missing[] = {0, 96, 122, 119}, empty[] = {0, 97, 123, 120};
  const int32 od = single(missing[kind], true, W);
  if (od == 0) return;
  const int32 r = rows_of(od, W), c = cols_of(od, W);
  if (r < 1 || c < 1) {
    error(empty[kind], W);
    pop_undefined(1, W);
    return;
  }
  if (subclass < 1 || subclass > 4) {
    if (kind == 1) inter1("MXQTCX. UNKNOWN SUBCLASS", subclass);
    if (kind == 2) inter1("XQTRX. UNKNOWN SUBCLASS", subclass);
    if (kind == 3) inter1("XQTMX. UNKNOWN SUBCLASS", subclass);
    pop_undefined(1, W);
    return;
  }
  const int32 rr = kind == 2 ? r : 1, rc = kind == 1 ? c : 1;
  const int32 rec = obtain(static_cast<int64_t>(rr) * rc, W);
  if (rec == 0) return;
  const real64* x = pin_od(od, W);
  real64* out = x ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  if (kind == 1)
    for (int32 j = 0; j < c; ++j) out[j] = reduce(subclass, x + j, r, c);
  if (kind == 2)
    for (int32 i = 0; i < r; ++i) out[i] = reduce(subclass, x + static_cast<int64_t>(i) * c, c, 1);
  if (kind == 3) {
    const int64_t n = static_cast<int64_t>(r) * c;
    if (subclass <= 2) {
      out[0] = reduce(subclass, x, n, 1);
    } else {
      real64 sum = 0.0;
      for (int64_t k = 0; k < n; ++k) sum += subclass == 3 ? x[k] * x[k] : x[k];
      out[0] = sum;
    }
  }
  unpin(rec, W);
  unpin(GODWST(od, W), W);
  POPOPS(1, W);
  push_result(rr, rc, rec, W);
}

}  // namespace

void XQTNRW(real64* W) { shape_query(true, W); }
void XQTNCL(real64* W) { shape_query(false, W); }
void XQTALL(real64* W) { all_any(true, W); }
void XQTANY(real64* W) { all_any(false, W); }
void MXQTCX(const int32& subclass, real64* W, int32* IW) { reduction(1, subclass, W); }
void XQTRX(const int32& subclass, real64* W, int32* IW) { reduction(2, subclass, W); }
void XQTMX(const int32& subclass, real64* W, int32* IW) { reduction(3, subclass, W); }

void XQTTRN(real64* W, int32* IW) {
  const int32 od = single(59, true, W);
  if (od == 0) return;
  const int32 r = rows_of(od, W), c = cols_of(od, W);
  const int32 rec = obtain(size_of(od, W), W);
  if (rec == 0) return;
  const real64* x = pin_od(od, W);
  real64* out = x ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  for (int32 i = 0; i < r; ++i)
    for (int32 j = 0; j < c; ++j)
      out[static_cast<int64_t>(j) * r + i] = x[static_cast<int64_t>(i) * c + j];
  unpin(rec, W);
  unpin(GODWST(od, W), W);
  POPOPS(1, W);
  push_result(c, r, rec, W);
}

void XQTDIA(real64* W) {
  const int32 od = single(66, false, W);
  if (od == 0) return;
  const int32 r = rows_of(od, W), c = cols_of(od, W), k = std::min(r, c);
  const int32 rec = obtain(k, W);
  if (rec == 0) return;
  const real64* x = pin_od(od, W);
  real64* out = x ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  for (int32 i = 0; i < k; ++i) out[i] = x[static_cast<int64_t>(i) * (c + 1)];
  unpin(rec, W);
  unpin(GODWST(od, W), W);
  POPOPS(1, W);
  push_result(k, 1, rec, W);
}

void XQTTRC(real64* W, int32* IW) {
  const int32 od = single(288, false, W);
  if (od == 0) return;
  const int32 r = rows_of(od, W), c = cols_of(od, W), k = std::min(r, c);
  const real64* x = pin_od(od, W);
  if (!x) return;
  real64 sum = 0.0;
  for (int32 i = 0; i < k; ++i) sum += x[static_cast<int64_t>(i) * (c + 1)];
  unpin(GODWST(od, W), W);
  POPOPS(1, W);
  push_scalar(sum, W);
}

void XQTSCP(real64* W, int32* IW) {
  const int32 od = single(83, true, W);
  if (od == 0) return;
  const int32 r = rows_of(od, W), c = cols_of(od, W);
  const int32 rec = obtain(static_cast<int64_t>(c) * c, W);
  if (rec == 0) return;
  const real64* x = pin_od(od, W);
  real64* out = x ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  cross_products(x, r, c, out);
  for (int32 i = 0; i < c; ++i)
    for (int32 j = 0; j < i; ++j)
      out[static_cast<int64_t>(i) * c + j] = out[static_cast<int64_t>(j) * c + i];
  unpin(rec, W);
  unpin(GODWST(od, W), W);
  POPOPS(1, W);
  push_result(c, c, rec, W);
}

namespace {

// GRADE: distinct ascending ranks, equal values in storage order. RNKORDER: tied values share
// the mean of the ranks they span. Both come from one stable sort of the element numbers.
void ranks(bool average, void* W) {
  const int32 od = single(average ? 185 : 62, true, W);
  if (od == 0) return;
  const int32 r = rows_of(od, W), c = cols_of(od, W);
  const int64_t n = size_of(od, W);
  const int32 rec = obtain(n, W);
  if (rec == 0) return;
  const real64* x = pin_od(od, W);
  real64* out = x ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  std::vector<int64_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [x](int64_t a, int64_t b) { return x[a] < x[b]; });
  for (int64_t k = 0; k < n;) {
    int64_t end = k + 1;
    if (average)
      while (end < n && x[order[end]] == x[order[k]]) ++end;
    // Positions k .. end - 1 (ranks k + 1 .. end) share their mean rank.
    const real64 mean = 0.5 * static_cast<real64>(k + 1 + end);
    for (int64_t t = k; t < end; ++t) out[order[t]] = average ? mean : static_cast<real64>(t + 1);
    k = end;
  }
  unpin(rec, W);
  unpin(GODWST(od, W), W);
  POPOPS(1, W);
  push_result(r, c, rec, W);
}

}  // namespace

void XQTGRD(real64* W, int32* IW) { ranks(false, W); }
void XQTRKO(real64* W, int32* IW) { ranks(true, W); }

void XQTSTD(real64* W) {
  const int32 m = GETOPD(slot(1, 2), W);
  const int32 v = GETOPD(slot(2, 2), W);
  if (m == 0 || v == 0) {
    error(71, W);
    return;
  }
  if (!ISVAR(m, W)) {
    error(72, W);
    return;
  }
  const int32 vr = rows_of(v, W), vc = cols_of(v, W);
  if (vr >= 2 && vc >= 2) {
    error(73, W);
    return;
  }
  const int32 mr = rows_of(m, W), mc = cols_of(m, W);
  int64_t k = std::min(mr, mc);
  const bool scalar = vr == 1 && vc == 1;
  if (!scalar) k = std::min<int64_t>(k, static_cast<int64_t>(vr) * vc);
  const int32 mrec = GODWST(m, W), vrec = GODWST(v, W);
  real64* target = pin(mrec, W);
  const real64* values = target ? pin(vrec, W) : nullptr;
  if (target && values)
    for (int64_t i = 0; i < k; ++i) target[i * (mc + 1)] = values[scalar ? 0 : i];
  if (values) unpin(vrec, W);
  if (target) unpin(mrec, W);
  if (failed()) return;
  POPOPS(2, W);
}

