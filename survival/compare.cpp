// Survival comparisons with the Wilcoxon (Gehan) statistic: exact from the observations (sorted
// once by time, then scored in one scan over tie blocks) or approximate from the interval counts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>
#include "support/linebuf.h"
#include "survival/blocks.h"

namespace {

struct Line {
  char buf[133];
  Line() { LBCLR(buf); }
  Line& s(CText t) { LBSTR(buf, t); return *this; }
  Line& b(int32 n) { LBFILL(buf, n, " "); return *this; }
  Line& i(int32 v, int32 w) { LBINT(buf, v, w); return *this; }
  Line& r(real64 x, int32 w, int32 d) { LBREAL(buf, x, w, d, 0.0); return *this; }
  void out(int32 advance) { LBPRT(1, advance, buf); }
};

struct Vectors {
  real64 *v1, *v2, *v3, *v4, *v5;
};

void statistic_line(const char* title, real64 stat, int32 df) {
  const real64 p = SIGCHI(stat, df);
  Line().s(CText(title, 34)).r(stat, 12, 3).s("  D.F. ").i(df, 5).s("   Prob.  ").r(p, 6, 4).out(2);
}

void group_header() {
  Line().s("  Group  label").b(16).s("Total N   Uncen").b(5).s("Cen  Pct Cen  Mean Score").out(2);
  DSPLST(1, 1, " ", 1);
  srcount(3);
}

void group_line(int32 vm, int32 level, const Vectors& v) {
  SrvWka& k = SRVWKA;
  const int32 g = level - 1;
  const real64 total = v.v1[g] + v.v2[g];
  k.GRPVAL = static_cast<int32>(SRVCTL.CTLMIN[vm]) + level - 1;
  srvalue(SRVCTL.CTDICX[vm], k.GRPVAL, k.GRPLAB, nullptr);
  DSPLCK(1, 1);
  Line()
      .b(1).i(k.GRPVAL, 6).b(2).s(CText(k.GRPLAB, 20))
      .i(static_cast<int32>(total + 0.5), 8)
      .i(static_cast<int32>(v.v2[g] + 0.5), 8)
      .i(static_cast<int32>(v.v1[g] + 0.5), 8)
      .r(static_cast<real32>(100 * v.v1[g] / total), 9, 2)
      .r(v.v5[g] / total, 12, 4)
      .out(1);
  srcount(1);
}

// The overall statistic of one comparison with its group table and, on request, the pairs.
void report(const real64* data, int32 ncols, int32 nrows, int32 timecol, int32 groupcol,
            int32 condcol, real64 condval, int32 vm, const Vectors& v) {
  const int32 nlev = static_cast<int32>(SRVCTL.CTLNLV[vm]);
  real64 stat = 0;
  int32 df = 0;
  bool fail = false;
  WILCST(data, ncols, nrows, timecol, groupcol, condcol, condval, false, 1, nlev, v.v1, v.v2,
         v.v3, v.v4, v.v5, stat, df, fail);
  SRHEAD();
  if (fail) {
    Line().s("Comparisons not possible because at most ").s("one group had valid observations").out(2);
    return;
  }
  DSPLCK(1, 2);
  statistic_line("  Overall comparison    statistic ", stat, df);
  for (int32 L = 1; L <= nlev; ++L) {
    if (L == 1 || CMNGLB.LINLFT <= 1) {
      DSPLCK(1, 3);
      group_header();
    }
    if (v.v1[L - 1] + v.v2[L - 1] > 0) group_line(vm, L, v);
  }
  if (!kwflag(7) || df <= 1) return;
  for (int32 J = 2; J <= nlev; ++J) {
    if (!(v.v1[J - 1] + v.v2[J - 1] > 0)) continue;
    for (int32 I = 1; I < J; ++I) {
      if (!(v.v1[I - 1] + v.v2[I - 1] > 0)) continue;
      real64 pstat = 0;
      int32 pdf = 0;
      bool pfail = false;
      WILCST(data, ncols, nrows, timecol, groupcol, condcol, condval, true, I, J, v.v1, v.v2,
             v.v3, v.v4, v.v5, pstat, pdf, pfail);
      if (pfail) continue;
      DSPLCK(1, 7);
      statistic_line("  Pairwise comparison   statistic ", pstat, pdf);
      group_header();
      group_line(vm, I, v);
      group_line(vm, J, v);
    }
  }
}

// The loops over survival variables, second-order values and first-order variables.
template <typename Each>
void combinations(void* W, Each each) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  SrvTxt& t = SRVTXT;
  for (int32 i = 1; i <= c.CMPNSV; ++i) {
    srnames(c.SVDICX[c.CMPSVL[i]], t.SVNAM, t.SVLBL, W);
    each(i, 0, 0, 0, true);
    auto firsts = [&](int32 j, int32 vj, int32 level) {
      for (int32 m = 1; m <= c.CMPNC1; ++m) {
        srnames(c.CTDICX[c.CMPCTL[m]], t.CT1NAM, t.CT1LBL, W);
        each(i, m, j, level, false);
        (void)vj;
      }
    };
    if (c.CMPNC2 > 0) {
      for (int32 j = 1; j <= c.CMPNC2; ++j) {
        const int32 vj = c.CMPCTL[c.CMPNC1 + j];
        srnames(c.CTDICX[vj], t.CT2NAM, t.CT2LBL, W);
        for (int32 level = 1; level <= static_cast<int32>(c.CTLNLV[vj]); ++level) {
          k.CT2VAL = static_cast<int32>(c.CTLMIN[vj]) + level - 1;
          srvalue(c.CTDICX[vj], k.CT2VAL, k.CT2LAB, W);
          firsts(j, vj, level);
        }
      }
    } else {
      firsts(0, 0, 0);
    }
  }
}

}  // namespace

void WILCST(const real64* data, int32 ncols, int32 nrows, int32 timecol, int32 groupcol,
            int32 condcol, real64 condval, bool pairwise, int32 first, int32 last, real64* v1,
            real64* v2, real64* v3, real64* v4, real64* v5, real64& stat, int32& df, bool& fail) {
  fail = false;
  stat = 0;
  df = pairwise ? 1 : last - 1;
  const int32 step = pairwise ? last - first : 1;
  auto group = [&](const real64* row) -> int32 {
    if (row[timecol - 1] == SRMISS) return 0;
    if (condval != 0.0 && row[condcol - 1] != condval) return 0;
    const int32 g = static_cast<int32>(row[groupcol - 1]);
    if (g < first || g > last) return 0;
    if (pairwise && g != first && g != last) return 0;
    return g;
  };
  if (!pairwise) {
    for (int32 g = first; g <= last; ++g) v1[g - 1] = v2[g - 1] = 0;
    for (int32 r = 0; r < nrows; ++r) {
      const real64* row = data + static_cast<int64_t>(r) * ncols;
      const int32 g = group(row);
      if (g <= 0) continue;
      (row[timecol - 1] < 0 ? v1 : v2)[g - 1] += row[0];
    }
  }
  real64 C = 0, E = 0;
  for (int32 g = first; g <= last && step > 0; g += step) {
    if (v1[g - 1] + v2[g - 1] < 1e-10) --df;
    if (df <= 0) {
      fail = true;
      return;
    }
    C += v1[g - 1];
    E += v2[g - 1];
    v3[g - 1] = v4[g - 1] = v5[g - 1] = 0;
  }
  if (step <= 0) {
    fail = true;
    return;
  }
  real64 Q = 0, Cc = 0, Ec = 0, Cb = 0, Eb = 0;
  auto score = [&] {
    const real64 uc = Ec, ue = (Ec - Eb) - (C - Cc + Cb) - (E - Ec);
    for (int32 g = first; g <= last; g += step) {
      v5[g - 1] += v3[g - 1] * uc + v4[g - 1] * ue;
      Q += v3[g - 1] * uc * uc + v4[g - 1] * ue * ue;
      v3[g - 1] = v4[g - 1] = 0;
    }
    Cb = Eb = 0;
  };
  bool open = false;
  real32 block = 0;
  for (int32 r = 0; r < nrows; ++r) {
    const real64* row = data + static_cast<int64_t>(r) * ncols;
    const int32 g = group(row);
    if (g <= 0 || !(v1[g - 1] + v2[g - 1] > 0)) continue;
    const real64 time = row[timecol - 1];
    const real32 here = static_cast<real32>(std::fabs(time));
    if (open && here != block) score();
    block = here;
    open = true;
    const real64 w = row[0];
    if (static_cast<real32>(time) < 0) {
      v3[g - 1] += w;
      Cc += w;
      Cb += w;
    } else {
      v4[g - 1] += w;
      Ec += w;
      Eb += w;
    }
  }
  if (open) score();
  real64 S = 0;
  int32 groups = 0;
  for (int32 g = first; g <= last; g += step) {
    const real64 n = v1[g - 1] + v2[g - 1];
    if (n > 0) S += v5[g - 1] * v5[g - 1] / n;
    if (n >= 1e-10) ++groups;
  }
  if (Q > 0) {
    stat = (C + E - 1) * S / Q;
  } else {
    stat = 0;
    fail = true;
  }
  df = pairwise ? 1 : groups - 1;
}

namespace {

// The order of the sort as one unsigned number: ascending absolute time, then an event
// (positive) before a censored time (negative). The bits of a non-negative real ascend
// with it; the sign goes in the lowest bit.
inline uint64_t sort_key(real64 x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits & ~(uint64_t{1} << 63)) << 1) | (bits >> 63);
}

inline bool before(real64 x, real64 y) { return sort_key(x) < sort_key(y); }

// A heap sort of the rows in place, moved through `scratch`: the introsort's last resort.
void heap_sort_rows(real64* data, int32 ncols, int32 nrows, int32 keycol, real64* scratch) {
  const size_t w = static_cast<size_t>(ncols);
  const size_t bytes = sizeof(real64) * w;
  auto row = [&](int64_t r) { return data + static_cast<size_t>(r) * w; };
  auto key = [&](int64_t r) { return row(r)[keycol - 1]; };
  auto sift = [&](int64_t top, int64_t n) {
    std::memcpy(scratch, row(top), bytes);
    const real64 k = scratch[keycol - 1];
    int64_t r = top;
    for (;;) {
      int64_t child = 2 * r + 1;
      if (child >= n) break;
      if (child + 1 < n && before(key(child), key(child + 1))) ++child;
      if (!before(k, key(child))) break;
      std::memcpy(row(r), row(child), bytes);
      r = child;
    }
    std::memcpy(row(r), scratch, bytes);
  };
  for (int64_t r = nrows / 2 - 1; r >= 0; --r) sift(r, nrows);
  for (int64_t n = nrows - 1; n > 0; --n) {
    std::memcpy(scratch, row(0), bytes);
    std::memmove(row(0), row(n), bytes);
    std::memcpy(row(n), scratch, bytes);
    sift(0, n);
  }
}

inline void copy_row(real64* to, const real64* from, size_t w) {
  for (size_t k = 0; k < w; ++k) to[k] = from[k];
}

// Without room for the keys: an introsort of the rows in place, moved through `scratch`.
// The partitions scan the rows in order; short runs are finished by insertion, and a range
// whose splits go badly by the heap sort, so that the time stays n log n.
void sort_rows_in_place(real64* data, int32 ncols, int64_t nrows, int32 keycol, real64* scratch) {
  const size_t w = static_cast<size_t>(ncols);
  auto row = [&](int64_t r) { return data + static_cast<size_t>(r) * w; };
  auto key = [&](int64_t r) { return sort_key(row(r)[keycol - 1]); };
  auto swap_rows = [&](int64_t a, int64_t b) {
    copy_row(scratch, row(a), w);
    copy_row(row(a), row(b), w);
    copy_row(row(b), scratch, w);
  };
  constexpr int64_t kShort = 16;
  int depth = 0;
  for (int64_t n = nrows; n > 1; n >>= 1) depth += 2;
  struct Range {
    int64_t lo, hi;   // rows lo to hi - 1
    int depth;
  };
  std::vector<Range> pending{{0, nrows, depth}};
  while (!pending.empty()) {
    Range r = pending.back();
    pending.pop_back();
    while (r.hi - r.lo > kShort) {
      if (r.depth-- == 0) {
        heap_sort_rows(row(r.lo), ncols, static_cast<int32>(r.hi - r.lo), keycol, scratch);
        r.hi = r.lo;
        break;
      }
      // The median of the first, middle and last keys goes first and is the pivot.
      const int64_t mid = r.lo + (r.hi - r.lo) / 2, last = r.hi - 1;
      if (key(mid) < key(r.lo)) swap_rows(mid, r.lo);
      if (key(last) < key(r.lo)) swap_rows(last, r.lo);
      if (key(last) < key(mid)) swap_rows(last, mid);
      swap_rows(r.lo, mid);
      const uint64_t pivot = key(r.lo);
      int64_t i = r.lo - 1, j = r.hi;
      for (;;) {
        do ++i; while (key(i) < pivot);
        do --j; while (key(j) > pivot);
        if (i >= j) break;
        swap_rows(i, j);
      }
      // Rows lo to j hold keys up to the pivot, j + 1 to hi - 1 keys from it: the shorter
      // side waits, the longer goes on here, so that the list of waiting ranges stays short.
      Range left{r.lo, j + 1, r.depth}, right{j + 1, r.hi, r.depth};
      if (left.hi - left.lo < right.hi - right.lo) std::swap(left, right);
      pending.push_back(right);
      r = left;
    }
    for (int64_t k = r.lo + 1; k < r.hi; ++k) {
      const uint64_t kk = key(k);
      if (!(kk < key(k - 1))) continue;
      copy_row(scratch, row(k), w);
      int64_t to = k;
      for (; to > r.lo && kk < key(to - 1); --to) copy_row(row(to), row(to - 1), w);
      copy_row(row(to), scratch, w);
    }
  }
}

struct Pair {
  uint64_t key, row;
};

// Sorts the pairs by key, equal keys in the order of their rows, through `spare` (as many
// pairs again): a byte of the key a pass, the passes where every key has the same byte left
// out. Returns the buffer that holds the result.
Pair* radix_sort(Pair* pairs, Pair* spare, int64_t n) {
  static_assert(sizeof(uint64_t) == 8);
  std::vector<int64_t> counts(8 * 256, 0);
  for (int64_t r = 0; r < n; ++r)
    for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b * 256 + ((pairs[r].key >> (8 * b)) & 255))];
  for (int b = 0; b < 8; ++b) {
    int64_t* count = counts.data() + b * 256;
    if (count[(pairs[0].key >> (8 * b)) & 255] == n) continue;   // one value of this byte
    int64_t at = 0;
    for (int d = 0; d < 256; ++d) {
      const int64_t c = count[d];
      count[d] = at;
      at += c;
    }
    for (int64_t r = 0; r < n; ++r) spare[count[(pairs[r].key >> (8 * b)) & 255]++] = pairs[r];
    std::swap(pairs, spare);
  }
  return pairs;
}

}  // namespace

void SRSORT(real64* data, int32 ncols, int32 nrows, int32 keycol, real64* scratch, int64_t room) {
  if (nrows < 2 || ncols < 1) return;
  std::vector<real64> own;   // a caller without a scratch row: one row of its own
  if (scratch == nullptr) {
    own.resize(static_cast<size_t>(ncols));
    scratch = own.data();
  }
  const size_t w = static_cast<size_t>(ncols);
  const int64_t n = nrows;
  // The keys with their rows, sorted side by side, take two reals a row of the room left
  // after the rows; without it the rows are sorted where they are.
  static_assert(sizeof(Pair) == 2 * sizeof(real64));
  if (room < 2 * n) return sort_rows_in_place(data, ncols, nrows, keycol, scratch);
  real64* tail = data + static_cast<size_t>(n) * w;
  Pair* pairs = reinterpret_cast<Pair*>(tail);
  for (int64_t r = 0; r < n; ++r)
    pairs[r] = {sort_key(data[static_cast<size_t>(r) * w + static_cast<size_t>(keycol - 1)]),
                static_cast<uint64_t>(r)};
  // Equal keys keep their order, so the result does not depend on how the sort goes.
  Pair* other = pairs + n;   // the room for a second set of pairs, or for the rows in order
  if (room >= 4 * n) {
    if (radix_sort(pairs, other, n) != pairs) std::swap(pairs, other);
  } else {
    std::sort(pairs, pairs + n, [](const Pair& a, const Pair& b) {
      return a.key != b.key ? a.key < b.key : a.row < b.row;
    });
  }
  // Row r of the result is row pairs[r].row of the data.
  const int64_t at = pairs == reinterpret_cast<Pair*>(tail) ? 2 * n : 4 * n;
  if (at + n * ncols <= room) {
    real64* rows = tail + at;
    // Room for the rows in their new order: gathered there, the next ones fetched ahead.
    for (int64_t r = 0; r < n; ++r) {
      if (r + 16 < n) __builtin_prefetch(data + pairs[r + 16].row * w);
      copy_row(rows + static_cast<size_t>(r) * w, data + pairs[r].row * w, w);
    }
    std::memcpy(data, rows, sizeof(real64) * static_cast<size_t>(n) * w);
    return;
  }
  // Else each cycle of the permutation is followed once through the scratch row, and its
  // places marked done.
  constexpr uint64_t kDone = ~uint64_t{0};
  for (int64_t start = 0; start < n; ++start) {
    if (pairs[start].key == kDone) continue;
    if (pairs[start].row == static_cast<uint64_t>(start)) {
      pairs[start].key = kDone;
      continue;
    }
    copy_row(scratch, data + static_cast<size_t>(start) * w, w);
    int64_t to = start;
    for (;;) {
      const int64_t from = static_cast<int64_t>(pairs[to].row);
      pairs[to].key = kDone;
      if (from == start) {
        copy_row(data + static_cast<size_t>(to) * w, scratch, w);
        break;
      }
      copy_row(data + static_cast<size_t>(to) * w, data + static_cast<size_t>(from) * w, w);
      to = from;
    }
  }
}

void SRCMPX(void* W, real64* obsmat, real64* xwork, int32 ncols, int32 /*nrows*/) {
  SrvCtl& c = SRVCTL;
  c.HDKIND = 6;
  if (c.NOBS < 2) {
    DPHEAD();
    DSPLCK(1, 2);
    Line().s("All comparisons omitted because there is at ").s("most one valid observation").out(2);
    return;
  }
  const int32 M = SRVWKA.MXLEVS;
  const Vectors v{xwork, xwork + M, xwork + 2 * M, xwork + 3 * M, xwork + 4 * M};
  combinations(W, [&](int32 i, int32 m, int32 j, int32 level, bool start) {
    if (start) {
      // The room after the rows in the block of observations; XWORK holds the scratch row.
      const int64_t room = static_cast<int64_t>(SRVWKA.OBSMAT.count) - static_cast<int64_t>(c.NOBS) * ncols;
      return SRSORT(obsmat, ncols, c.NOBS, i + 1, xwork, room);
    }
    const int32 vm = c.CMPCTL[m];
    c.GRPCOL = 1 + c.CMPNSV + m;
    real64 cond = 0;
    c.FLTCOL = 1;
    if (SRVWKA.BYDPTH == 2 && j > 0) {
      c.FLTCOL = 1 + c.CMPNSV + c.CMPNC1 + j;
      cond = level;
    }
    report(obsmat, ncols, c.NOBS, i + 1, c.GRPCOL, c.FLTCOL, cond, vm, v);
  });
}

void SRCMPA(void* W, const real64* cntarr, real64* awork, real64* pseudo, int32 nint) {
  SrvCtl& c = SRVCTL;
  const SrvTxt& t = SRVTXT;
  c.HDKIND = 7;
  if (SRVWKA.BYDPTH == 0) return;
  const int32 M = SRVWKA.MXLEVS;
  const Vectors v{awork, awork + M, awork + 2 * M, awork + 3 * M, awork + 4 * M};
  combinations(W, [&](int32 i, int32 m, int32 j, int32 level, bool start) {
    if (start) return;
    const int32 vm = c.CMPCTL[m], s = c.CMPSVL[i];
    const int32 nlev = static_cast<int32>(c.CTLNLV[vm]);
    int32 base = (s - 1) * c.CELLA * c.CELLB + t.CELOFF[vm];
    if (SRVWKA.BYDPTH == 2 && j > 0) base += (t.CELOFF[c.CMPCTL[c.CMPNC1 + j]] + level - 1) * c.CELLA;
    c.NOBS = 0;
    c.PSPOS = 0;
    for (int32 l = 1; l <= nint; ++l) {
      for (int kind = 0; kind < 2; ++kind) {
        for (int32 L = 1; L <= nlev; ++L) {
          const real64 n = cntarr[2 * ((static_cast<int64_t>(base + L) - 1) * nint + l - 1) + kind];
          if (!(n > 0.0)) continue;
          real64* row = pseudo + 3LL * c.NOBS;
          row[0] = n;
          row[1] = kind == 0 ? l : -l;
          row[2] = L;
          ++c.NOBS;
          c.PSPOS += 3;
        }
      }
    }
    if (c.NOBS < 2) return;
    report(pseudo, 3, c.NOBS, 2, 3, 1, 0.0, vm, v);
  });
}
