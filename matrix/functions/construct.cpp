// Construction functions: ranges, IDENT, MAKE, UNIFORM, MAGIC, MDIAG, BLOCK, KRONEKER, DESIGN
// and RESHAPE. Sizes are worked out in 64 bits, so a product that leaves the int32 range is
// refused as a workspace shortage instead of wrapping.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"

using namespace mtc;

namespace {

// Locations of a rows by cols result, held at the int64 limit instead of wrapping.
int64_t locations(int64_t rows, int64_t cols) {
  // The limit is tested by division before multiplying, because the overflow itself would be
  // undefined. The test on cols comes first to keep a zero out of the division.
  return cols > 0 && rows > INT64_MAX / cols ? INT64_MAX : rows * cols;
}

// The values of n 1 by 1 operands from `first` on; false (nothing reported) when one of them
// is not a direct 1 by 1 matrix.
bool scalars(int32 first, int32 n, real64* values, void* W) {
  for (int32 k = 0; k < n; ++k) {
    const int32 od = GSCLOD(first + k, W);
    if (od == 0) return false;
    values[k] = scalar_value(od, W);
    // A value that cannot be read also gives false, but with the error flag set. Callers therefore
    // test failed() before adding their own message.
    if (failed()) return false;
  }
  return true;
}

// A new zeroed record of n locations, pinned; 0 on shortage.
int32 zeroed(int64_t n, real64*& p, void* W) {
  p = nullptr;
  const int32 rec = obtain(n, W);
  if (rec == 0) return 0;
  p = pin(rec, W);
  if (!p) {
    release(rec, W);
    return 0;
  }
  // n is 0 when BLOCK gets only empty matrices. One location is still written then, so the record
  // must have at least one.
  std::fill(p, p + std::max<int64_t>(n, 1), 0.0);
  return rec;
}

}  // namespace

// Takes start, end and an optional step from the stack and pushes a row vector. The operands are
// popped only once the result is filled.
void XQTRNG(real64* W) {
  const int32 k = operand_count(W);
  if (k != 2 && k != 3) {
    error(33, W);
    error(34, W);
    return;
  }
  real64 v[3] = {0, 0, 0};
  if (!scalars(slot(1, k), k, v, W)) {
    if (!failed()) error(34, W);
    return;
  }
  int64_t a[3] = {0, 0, 0};
  bool fraction = false;
  for (int32 i = 0; i < k; ++i) {
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused
    // before it is converted to an integer.
    if (!(v[i] >= intlow() && v[i] <= inthigh())) {
      error(274, W);
      return;
    }
    if (!QDINT(v[i])) fraction = true;
    a[i] = round_range(v[i]);
  }
  // The step is tested after rounding, so a fraction that rounds to 0 is caught before it becomes
  // a divisor below.
  if (k == 3 && a[2] == 0) {
    if (fraction) warning(275, W);
    error(257, W);
    return;
  }
  if (fraction) warning(275, W);
  // Without a step the direction follows the bounds, so 5:1 counts down. An explicit step of the
  // wrong sign is reversed with a warning: 1 to 10 by -3 becomes 1, 4, 7, 10.
  int64_t step = k == 3 ? a[2] : (a[0] <= a[1] ? 1 : -1);
  if ((step > 0 && a[1] < a[0]) || (step < 0 && a[1] > a[0])) {
    step = -step;
    warning(35, W);
  }
  // The division truncates, so the end is never passed: 1 to 10 by 4 gives 9 / 4 + 1 = 3 entries,
  // 1, 5 and 9. Equal bounds give one entry.
  const int64_t n = std::llabs(a[1] - a[0]) / std::llabs(step) + 1;
  if (n < 1 || n > 100000) {
    error(36, W);
    return;
  }
  const int32 rec = obtain(n, W);
  real64* out = rec ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  for (int64_t i = 0; i < n; ++i) out[i] = static_cast<real64>(a[0] + i * step);
  unpin(rec, W);
  POPOPS(k, W);
  push_result(1, static_cast<int32>(n), rec, W);
}

void XQTIDN(real64* W, int32* IW) {
  const int32 k = operand_count(W);
  if (k < 1 || k > 2) {
    // No operand of its own: nothing below the call may size the result.
    error(115, W);
    pop_undefined(std::max(k, 0), W);
    return;
  }
  real64 v[2] = {0, 0};
  if (GSCLOD(MXCMN.OTTOP, W) == 0) {
    error(115, W);
    pop_undefined(k, W);
    return;
  }
  if (!scalars(slot(1, k), k, v, W)) {
    if (!failed()) error(114, W);
    pop_undefined(k, W);
    return;
  }
  // With one operand k - 1 is 0, so rows and columns both come from v[0] and the result is square.
  const real64 rv = v[0], cv = v[k - 1];
  if (!QDINT(rv) || !QDINT(cv)) warning(295, W);
  const int64_t rows = round_count(rv), cols = round_count(cv);
  if (rows < 1 || cols < 1) {
    error(200, W);
    pop_undefined(k, W);
    return;
  }
  // Once both dimensions are within int32, their product fits in int64 and can be formed directly
  // below.
  if (rows > INT32_MAX || cols > INT32_MAX) {
    WSSHRT(locations(rows, cols), W);
    pop_undefined(k, W);
    return;
  }
  real64* out = nullptr;
  const int32 rec = zeroed(rows * cols, out, W);
  if (rec == 0) {
    pop_undefined(k, W);
    return;
  }
  // Rows are stored one after another, so the diagonal is cols + 1 locations apart. A 2 by 3
  // result sets locations 0 and 4, and the shorter side ends the loop.
  for (int64_t i = 0; i < std::min(rows, cols); ++i) out[i * cols + i] = 1.0;
  unpin(rec, W);
  POPOPS(k, W);
  push_result(static_cast<int32>(rows), static_cast<int32>(cols), rec, W);
}

void XQTMAK(real64* W) {
  real64 v[3] = {0, 0, 0};
  // The two dimensions are read apart from the fill value so that each has its own message, 68 or
  // 69.
  if (!scalars(slot(1, 3), 2, v, W)) {
    if (!failed()) error(68, W);
    return;
  }
  if (!scalars(slot(3, 3), 1, v + 2, W)) {
    if (!failed()) error(69, W);
    return;
  }
  if (v[0] > inthigh()) {
    error(2033, W);
    return;
  }
  if (v[1] > inthigh()) {
    error(2034, W);
    return;
  }
  if (!QDINT(v[0]) || !QDINT(v[1])) warning(278, W);
  const int64_t rows = round_count(v[0]), cols = round_count(v[1]);
  if (rows < 1 || cols < 1) {
    error(70, W);
    return;
  }
  // The real64 product is tested first since it cannot wrap; the int64 product then checks the
  // rounded sizes.
  if (v[0] * v[1] > inthigh() || rows * cols > INT32_MAX) {
    error(2035, W);
    return;
  }
  const int32 rec = obtain(rows * cols, W);
  real64* out = rec ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  std::fill(out, out + rows * cols, v[2]);
  unpin(rec, W);
  POPOPS(3, W);
  push_result(static_cast<int32>(rows), static_cast<int32>(cols), rec, W);
}

void XQTUNF(real64* W, int32* IW) {
  real64 v[2] = {0, 0};
  if (!scalars(slot(1, 2), 2, v, W)) {
    if (!failed()) error(135, W);
    return;
  }
  if (!QDINT(v[0]) || !QDINT(v[1])) warning(297, W);
  const int64_t rows = round_count(v[0]), cols = round_count(v[1]);
  if (rows < 1 || cols < 1) {
    error(136, W);
    return;
  }
  if (rows > INT32_MAX || cols > INT32_MAX) {
    WSSHRT(locations(rows, cols), W);
    return;
  }
  const int32 rec = obtain(rows * cols, W);
  real64* out = rec ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  for (int64_t e = 0; e < rows * cols; ++e) {
    // The 1-based element number is handed to URAND, capped so that the cast to int32 stays in
    // range.
    const int32 number = static_cast<int32>(std::min<int64_t>(e + 1, INT32_MAX));
    out[e] = URAND(number);
  }
  unpin(rec, W);
  POPOPS(2, W);
  push_result(static_cast<int32>(rows), static_cast<int32>(cols), rec, W);
}

namespace {

// The odd square of order m by the stepping method into the top-left of a matrix whose rows
// are `len` long.
void odd_square(real64* M, int64_t m, int64_t len) {
  // The stride is len, not m, so the same code fills a whole matrix or only the top-left quarter
  // of a larger one.
  auto at = [&](int64_t i, int64_t j) -> real64& { return M[(i - 1) * len + (j - 1)]; };
  // Zero marks a cell as still empty in the stepping below, and the record arrives uncleared, so
  // this pass must come first.
  for (int64_t i = 1; i <= m; ++i)
    for (int64_t j = 1; j <= m; ++j) at(i, j) = 0.0;
  int64_t i = 1, j = (m + 1) / 2;
  at(i, j) = 1.0;
  for (int64_t k = 2; k <= m * m; ++k) {
    // The next number goes one row up and one column right, wrapping at the edges; if that cell is
    // taken, it goes just below the current one. For m = 3, 1 is at (1,2), 2 at (3,3), 3 at (2,1),
    // and 4 finds (1,2) taken and drops to (3,1). The rows end as 8 1 6, 3 5 7, 4 9 2.
    int64_t ni = i == 1 ? m : i - 1;
    int64_t nj = j == m ? 1 : j + 1;
    if (at(ni, nj) != 0.0) {
      ni = i == m ? 1 : i + 1;
      nj = j;
    }
    i = ni;
    j = nj;
    at(i, j) = static_cast<real64>(k);
  }
}

}  // namespace

namespace mtc {
// Magic square of order n >= 3 into M (n by n). status 0, or 1 when n is below 3.
void MAGSQR(real64* M, const int32& order, int32& status) {
  status = 1;
  const int64_t n = order;
  if (n < 3) return;
  status = 0;
  auto at = [&](int64_t i, int64_t j) -> real64& { return M[(i - 1) * n + (j - 1)]; };
  if (n % 2 == 1) {
    odd_square(M, n, n);
  } else if (n % 4 == 0) {
    for (int64_t i = 1; i <= n; ++i)
      for (int64_t j = 1; j <= n; ++j) {
        const int64_t v = (i - 1) * n + j;
        // Cells whose row and column fall in the same half of the 4-cycle (1 and 0, or 2 and 3)
        // take the complement n * n + 1 - v. For n = 4 the first row becomes 16 2 3 13, which sums
        // to 34.
        at(i, j) = static_cast<real64>(((i % 4) / 2 == (j % 4) / 2) ? n * n + 1 - v : v);
      }
  } else {
    // Here n is even but not a multiple of 4, so m is odd. The quarters are copies of one odd
    // square with offsets: for n = 6 they hold 1-9 top left, 10-18 bottom right, 19-27 top right
    // and 28-36 bottom left. Column sums are then right, but row sums are not.
    const int64_t m = n / 2, mm = m * m;
    odd_square(M, m, n);
    for (int64_t i = 1; i <= m; ++i)
      for (int64_t j = 1; j <= m; ++j) {
        const real64 a = at(i, j);
        at(i, j + m) = a + 2 * mm;
        at(i + m, j) = a + 3 * mm;
        at(i + m, j + m) = a + mm;
      }
    const int64_t k = (m - 1) / 2;
    // An exchange stays inside one column, so it mends row sums without disturbing column sums.
    // For n = 6, k is 1 and the second loop is empty: the first row goes from 8 1 6 26 19 24, sum
    // 84, to 35 1 6 26 19 24, sum 111.
    auto exchange = [&](int64_t i, int64_t j) { std::swap(at(i, j), at(i + m, j)); };
    for (int64_t i = 1; i <= m; ++i) {
      for (int64_t j = 1; j <= k; ++j) exchange(i, j);
      for (int64_t j = n - k + 2; j <= n; ++j) exchange(i, j);
    }
    const int64_t t = (m + 1) / 2;
    // In the middle row the exchange in column 1 is undone and one at column t made instead, which
    // keeps the row sum and corrects the diagonals. For n = 6 the second row ends as 3 32 7 21 23
    // 25, again 111.
    exchange(t, 1);
    exchange(t, t);
  }
}
}  // namespace mtc

void XQTMAG(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(194, W);
    return;
  }
  if (!ISSCAL(od, W)) {
    error(127, W);
    return;
  }
  const real64 v = scalar_value(od, W);
  if (failed()) return;
  if (!QDINT(v)) warning(276, W);
  const int64_t n = round_count(v);
  if (n < 3) {
    error(118, W);
    return;
  }
  // 46340 is the largest order whose square fits in int32: 46340 squared is 2147395600, while
  // 46341 squared exceeds 2147483647.
  if (n > 46340) {
    WSSHRT(locations(n, n), W);
    return;
  }
  const int32 rec = obtain(n * n, W);
  real64* out = rec ? pin(rec, W) : nullptr;
  if (!out) {
    release(rec, W);
    return;
  }
  int32 status = 0;
  // The status needs no test, since n is at least 3 here. MAGSQR writes each cell itself, so the
  // record need not be zeroed.
  MAGSQR(out, static_cast<int32>(n), status);
  unpin(rec, W);
  POPOPS(1, W);
  push_result(static_cast<int32>(n), static_cast<int32>(n), rec, W);
}

void XQTMDG(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(286, W);
    return;
  }
  const int32 r = rows_of(od, W), c = cols_of(od, W);
  const int64_t n = size_of(od, W);
  // Accepts a row or a column of two or more entries. Either shape is stored contiguously, so x[i]
  // reads it the same way below.
  if ((r != 1 && c != 1) || n < 2) {
    error(287, W);
    return;
  }
  if (n > 46340) {
    WSSHRT(locations(n, n), W);
    return;
  }
  real64* out = nullptr;
  const int32 rec = zeroed(n * n, out, W);
  if (rec == 0) return;
  // The operand's address is taken after the result is allocated, because GETPWS may page out
  // unpinned records to make room.
  const real64* x = pin_od(od, W);
  if (!x) {
    unpin(rec, W);
    release(rec, W);
    return;
  }
  for (int64_t i = 0; i < n; ++i) out[i * n + i] = x[i];
  unpin(GODWST(od, W), W);
  unpin(rec, W);
  POPOPS(1, W);
  push_result(static_cast<int32>(n), static_cast<int32>(n), rec, W);
}

void XQTBLK(real64* W) {
  const int32 k = operand_count(W);
  if (k < 1) {
    // BLOCK() has no blocks; nothing below the call belongs to it.
    error(60, W);
    return;
  }
  // The first pass keeps the descriptors and adds up the sizes; the second copies the blocks once
  // the result exists.
  std::vector<int32> ods(static_cast<size_t>(k));
  int64_t rows = 0, cols = 0;
  for (int32 i = 0; i < k; ++i) {
    ods[i] = GETOPD(slot(i + 1, k), W);
    if (ods[i] == 0) {
      error(60, W);
      return;
    }
    rows += rows_of(ods[i], W);
    cols += cols_of(ods[i], W);
  }
  if (rows > INT32_MAX || cols > INT32_MAX) {
    WSSHRT(locations(rows, cols), W);
    return;
  }
  real64* out = nullptr;
  const int32 rec = zeroed(rows * cols, out, W);
  if (rec == 0) return;
  int64_t row0 = 0, col0 = 0;
  for (int32 i = 0; i < k; ++i) {
    const int32 r = rows_of(ods[i], W), c = cols_of(ods[i], W);
    // An empty operand copies nothing but still moves the offsets below: a 0 by 3 matrix leaves
    // three zero columns in the result.
    if (static_cast<int64_t>(r) * c > 0) {
      const real64* x = pin_od(ods[i], W);
      if (!x) {
        unpin(rec, W);
        release(rec, W);
        return;
      }
      // Each block starts where the previous one ended in both directions. After a 2 by 2 block, a
      // 1 by 3 block in the 3 by 5 result starts at location 2 * 5 + 2 = 12.
      for (int32 a = 0; a < r; ++a)
        std::memcpy(out + (row0 + a) * cols + col0, x + static_cast<int64_t>(a) * c,
                    sizeof(real64) * static_cast<size_t>(c));
      unpin(GODWST(ods[i], W), W);
    }
    row0 += r;
    col0 += c;
  }
  unpin(rec, W);
  POPOPS(k, W);
  push_result(static_cast<int32>(rows), static_cast<int32>(cols), rec, W);
}

void XQTKRN(real64* W, int32* IW) {
  const int32 a = GETOPD(slot(1, 2), W);
  if (a == 0) {
    error(283, W);
    return;
  }
  const int32 b = GETOPD(slot(2, 2), W);
  if (b == 0) {
    error(284, W);
    return;
  }
  const int64_t ra = rows_of(a, W), ca = cols_of(a, W), rb = rows_of(b, W), cb = cols_of(b, W);
  const int64_t rows = ra * rb, cols = ca * cb;
  if (rows < 1 || cols < 1) {
    error(285, W);
    return;
  }
  if (rows > INT32_MAX || cols > INT32_MAX) {
    WSSHRT(locations(rows, cols), W);
    return;
  }
  const int32 rec = obtain(rows * cols, W);
  real64* out = rec ? pin(rec, W) : nullptr;
  const int32 arec = GODWST(a, W), brec = GODWST(b, W);
  // Each pointer stays null unless the one before it was obtained, so a non-null y means all three
  // are pinned, and the clean-up below unpins just those that were.
  const real64* x = out ? pin(arec, W) : nullptr;
  const real64* y = x ? pin(brec, W) : nullptr;
  if (y) {
    // The loop order i, k, j, l meets the result's locations row by row, so a running index is
    // enough: (1 2) with (3 4) gives 3 4 6 8.
    int64_t e = 0;
    for (int64_t i = 0; i < ra; ++i)
      for (int64_t k = 0; k < rb; ++k)
        for (int64_t j = 0; j < ca; ++j)
          for (int64_t l = 0; l < cb; ++l) out[e++] = x[i * ca + j] * y[k * cb + l];
  }
  if (y) unpin(brec, W);
  if (x) unpin(arec, W);
  if (out) unpin(rec, W);
  if (!y) {
    release(rec, W);
    return;
  }
  POPOPS(2, W);
  push_result(static_cast<int32>(rows), static_cast<int32>(cols), rec, W);
}

void XQTDSG(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od == 0) {
    error(98, W);
    POPOPS(1, W);
    return;
  }
  const int32 r = rows_of(od, W), c = cols_of(od, W);
  if (r < 1 || c < 1) {
    error(99, W);
    POPOPS(1, W);
    return;
  }
  const real64* x = pin_od(od, W);
  if (!x) return;
  // code[i * c + j]: the indicator column of row i for column j, 0 for a constant column.
  std::vector<int32> code(static_cast<size_t>(r) * c, 0);
  int32 count = 0, constant = 0;
  for (int32 j = 0; j < c; ++j) {
    // A single row makes every column constant. The codes stay 0, and the count of 0 leads to
    // error 100.
    if (r == 1) {
      ++constant;
      continue;
    }
    std::map<real64, int32> first;  // value -> code, in order of first appearance
    const int32 start = count;
    for (int32 i = 0; i < r; ++i) {
      const real64 v = x[static_cast<int64_t>(i) * c + j] + 0.0;  // -0.0 equals 0.0
      auto found = first.find(v);
      // Numbering runs on across columns, so each new value claims the next result column. Values
      // 5, 7, 5 in the first column get codes 1, 2, 1.
      if (found == first.end()) found = first.emplace(v, ++count).first;
      code[static_cast<size_t>(i) * c + j] = found->second;
    }
    // A column with one distinct value gives its number back for the next column to use, and its
    // codes return to 0 so that it sets no indicator.
    if (count - start == 1) {
      --count;
      ++constant;
      for (int32 i = 0; i < r; ++i) code[static_cast<size_t>(i) * c + j] = 0;
    }
  }
  // The codes now hold all that is needed from the operand, so it is unpinned before the result is
  // allocated and can be paged out to make room.
  unpin(GODWST(od, W), W);
  if (constant > 0) warning(277, W);
  if (count == 0) {
    error(100, W);
    POPOPS(1, W);
    return;
  }
  real64* out = nullptr;
  const int32 rec = zeroed(static_cast<int64_t>(r) * count, out, W);
  if (rec == 0) return;
  for (int32 i = 0; i < r; ++i)
    for (int32 j = 0; j < c; ++j) {
      const int32 k = code[static_cast<size_t>(i) * c + j];
      if (k > 0) out[static_cast<int64_t>(i) * count + k - 1] = 1.0;
    }
  unpin(rec, W);
  POPOPS(1, W);
  push_result(r, count, rec, W);
}

void XQTRSH(real64* W) {
  const int32 od = GETOPD(slot(1, 3), W);
  if (od == 0) {
    error(79, W);
    pop_undefined(3, W);
    return;
  }
  real64 v[2] = {0, 0};
  if (!scalars(slot(2, 3), 1, v, W)) {
    if (!failed()) error(80, W);
    pop_undefined(3, W);
    return;
  }
  if (!scalars(slot(3, 3), 1, v + 1, W)) {
    if (!failed()) error(81, W);
    pop_undefined(3, W);
    return;
  }
  if (!QDINT(v[0]) || !QDINT(v[1])) warning(296, W);
  const int64_t rows = round_count(v[0]), cols = round_count(v[1]);
  // The range tests come before the product, so it cannot wrap. The element count must match
  // exactly: a 2 by 6 matrix can become 3 by 4 but not 3 by 5.
  if (rows < 1 || cols < 1 || rows > INT32_MAX || cols > INT32_MAX ||
      rows * cols != size_of(od, W)) {
    error(82, W);
    pop_undefined(3, W);
    return;
  }
  int32 rec = 0;
  // The record is requested with the operand's old shape, and only push_result gets the new one.
  // No elements are rearranged here, so they keep their row-by-row order.
  MKREUS(od, rows_of(od, W), cols_of(od, W), rec, W);
  if (failed()) {
    release(rec, W);
    pop_undefined(3, W);
    return;
  }
  POPOPS(3, W);
  push_result(static_cast<int32>(rows), static_cast<int32>(cols), rec, W);
}

