// QR decomposition of a DESIGN by modified Givens rotations: the weighted cell rows are fed
// one at a time into the host's square-root-free factorisation, redundant columns are found
// in column order and removed, and the estimates follow by back substitution.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/design/design.h"

namespace {

// Packed upper triangle, column by column: (i, j), i <= j, at j(j-1)/2 + i (1-based).
inline real64& tri(real64* T, int32 i, int32 j) { return T[j * (j - 1) / 2 + i - 1]; }

// Start of row i (1-based) of a p by p upper triangle packed row by row.
inline long row_start(long i, long p) { return (i - 1) * p - (i - 1) * (i - 2) / 2; }

// The cell rows are folded into the triangle a batch at a time, with the triangle held row by
// row meanwhile: each pivot row is then read once a batch, in storage order, where one row at a
// time would walk the column-packed triangle across a new cache line for every element. At each
// pivot the rows' rotations are found first, in row order, from the pivot's diagonal; then they
// are applied a stretch of the pivot row at a time, the stretch held while every row passes.
// Every element meets the same operations in the same order as with one call of the host's
// rotation routine a row, so the triangle comes out the same to the bit. A cell row of a
// contrast basis is zero after a stretch, and so is each triangle row until such rows reach it:
// the steps are applied only as far as either may hold a non-zero, beyond which they would
// leave zeros as they are.
class Fold {
 public:
  Fold(int32 p, int32 q)
      : p_(p), q_(q), rows_(static_cast<size_t>(p) * (p + 1) / 2, 0.0), reach_(p + 1) {
    for (int32 i = 1; i <= p; ++i) rows_[row_start(i, p)] = 1.0;
    for (long i = 1; i <= p; ++i) reach_[i] = i;
    x_.resize(static_cast<size_t>(kBatch) * p);
    y_.resize(static_cast<size_t>(kBatch) * q);
  }

  void add(const real64* x, const real64* y, real64 w, real64* d, real64* Z) {
    std::copy(x, x + p_, x_.begin() + static_cast<long>(count_) * p_);
    std::copy(y, y + q_, y_.begin() + static_cast<long>(count_) * q_);
    long last = p_;
    while (last > 0 && x[last - 1] == 0.0) --last;
    reach_x_[count_] = last;
    w_[count_++] = w;
    if (count_ == kBatch) flush(d, Z);
  }

  // Folds the rows held; x and y are left as the last row's call would leave them.
  void flush(real64* d, real64* Z) {
    if (count_ == 0) return;
    for (int32 r = 0; r < count_; ++r) active_[r] = true;
    // Pivots a block at a time: the block's rotations are found on its own columns first, then
    // applied to the columns right of it a stretch at a time, the stretch of every row's x
    // staying in cache while the block's pivot rows pass over it.
    for (long i0 = 1; i0 <= p_; i0 += kBlock) {
      const long i1 = std::min(p_, i0 + kBlock - 1);
      long reach = i1;
      for (long i = i0; i <= i1; ++i) {
        counts_[i - i0] = rotations(i, &rows_[row_start(i, p_)], d, Z, block_[i - i0]);
        apply(i0, i, i, i + 1, std::min(i1, reach_[i]));
        reach = std::max(reach, reach_[i]);
      }
      apply(i0, i0, i1, i1 + 1, std::min(p_, reach));
    }
    last_x_.assign(x_.begin() + static_cast<long>(count_ - 1) * p_,
                   x_.begin() + static_cast<long>(count_) * p_);
    last_y_.assign(y_.begin() + static_cast<long>(count_ - 1) * q_,
                   y_.begin() + static_cast<long>(count_) * q_);
    count_ = 0;
  }

  // The triangle back in column-packed form, and the scratch rows as the host routine leaves them.
  void finish(real64* d, real64* Z, real64* T, real64* x, real64* y) {
    flush(d, Z);
    for (long i = 1; i <= p_; ++i) {
      const real64* row = &rows_[row_start(i, p_)];
      for (long k = i; k <= p_; ++k) T[k * (k - 1) / 2 + i - 1] = row[k - i];
    }
    if (!last_x_.empty()) {
      std::copy(last_x_.begin(), last_x_.end(), x);
      std::copy(last_y_.begin(), last_y_.end(), y);
    }
  }

 private:
  static constexpr int32 kBatch = 32;
  static constexpr long kStretch = 32;
  static constexpr long kBlock = 32;
  static constexpr long kWide = 64;

  // What one row does to the rest of pivot row i: first the pivot row is cleared or rescaled,
  // then either cleared for good (the row cancels the pivot) or rotated and perhaps rescaled.
  enum : unsigned { kClear = 1, kScale = 2, kCancel = 4, kRescale = 8 };
  struct Step {
    unsigned what = 0;
    int32 row = 0;
    real64 scale = 0, xi = 0, cbar = 0, sbar = 0, rescale = 0;
  };

  // Runs pivot i's arithmetic on the diagonal, d and Z for each row in turn, as the host's
  // routine does, and notes each row's step for the rest of the pivot row; the number of steps.
  int32 rotations(long i, real64* row, real64* d, real64* Z, Step* steps) {
    int32 n = 0;
    long& reach = reach_[i];
    for (int32 r = 0; r < count_; ++r) {
      if (!active_[r]) continue;
      const real64 weight = w_[r];
      if (weight == 0.0) {
        active_[r] = false;
        continue;
      }
      const real64 xi = x_[static_cast<long>(r) * p_ + i - 1];
      if (xi == 0.0) continue;
      real64* y = &y_[static_cast<long>(r) * q_];
      Step& s = steps[n++];
      s = Step{};
      s.row = r;
      // The pivot row takes in the row's non-zeros, and the row the pivot row's.
      reach = std::max(reach, reach_x_[r]);
      reach_x_[r] = reach;
      const bool ordinary = d[i - 1] == 1.0;
      real64 di;
      const real64 t = row[0];
      if (t == 0.0) {
        di = 0.0;
        s.what = kClear;
        for (long c = 0; c < q_; ++c) Z[i - 1 + c * p_] = 0.0;
      } else {
        di = d[i - 1] * t * t;
        if (t != 1.0) {
          s.what = kScale;
          s.scale = 1.0 / t;
          for (long c = 0; c < q_; ++c) Z[i - 1 + c * p_] *= s.scale;
        }
      }
      row[0] = 1.0;
      const real64 dn = di + weight * xi * xi;
      if (dn == 0.0) {
        d[i - 1] = 0.0;
        s.what |= kCancel;
        for (long c = 0; c < q_; ++c) Z[i - 1 + c * p_] = 0.0;
        active_[r] = false;
        continue;
      }
      const real64 cbar = di / dn, sbar = weight * xi / dn;
      s.xi = xi;
      s.cbar = cbar;
      s.sbar = sbar;
      for (long c = 0; c < q_; ++c) {
        real64& z = Z[i - 1 + c * p_];
        const real64 yc = y[c];
        y[c] = yc - xi * z;
        z = cbar * z + sbar * yc;
      }
      w_[r] = weight * cbar;
      d[i - 1] = dn;
      if (ordinary && dn > 0.0) {
        s.what |= kRescale;
        s.rescale = std::sqrt(dn);
        row[0] *= s.rescale;
        for (long c = 0; c < q_; ++c) Z[i - 1 + c * p_] *= s.rescale;
        d[i - 1] = 1.0;
      }
    }
    return n;
  }

  // One step on m elements of the pivot row with the matching elements of its row's x.
  static inline void step(const Step& s, real64* t, real64* x, long m) {
    if (s.what & kClear)
      for (long e = 0; e < m; ++e) t[e] = 0.0;
    else if (s.what & kScale)
      for (long e = 0; e < m; ++e) t[e] *= s.scale;
    if (s.what & kCancel) {
      for (long e = 0; e < m; ++e) t[e] = 0.0;
      return;
    }
    for (long e = 0; e < m; ++e) {
      const real64 xk = x[e];
      x[e] = xk - s.xi * t[e];
      t[e] = s.cbar * t[e] + s.sbar * xk;
    }
    if (s.what & kRescale)
      for (long e = 0; e < m; ++e) t[e] *= s.rescale;
  }

  // Four lanes of elements at a time, one lane's arithmetic the same as one element's.
  typedef real64 Lanes __attribute__((vector_size(32)));
  static void load(Lanes& v, const real64* p) { std::memcpy(&v, p, sizeof v); }
  static void store(real64* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }

  // The steps of pivots first to last of the block starting at pivot `block`, on columns from
  // `from` to `to`, right of all of those pivots.
  __attribute__((target_clones("avx2", "default"))) void apply(long block, long first, long last,
                                                                long from, long to) {
    // Whole stretches up to `end`, a few of them at a time; the columns after, one by one.
    const long end = to < from ? from : from + (to - from + 1) / kStretch * kStretch;
    for (long wide = from; wide < end; wide += kWide)
      for (long i = first; i <= last; ++i) {
        const int32 steps = counts_[i - block];
        for (long k = wide; steps > 0 && k < std::min(end, wide + kWide); k += kStretch)
          stretch(block_[i - block], steps, &rows_[row_start(i, p_) + (k - i)], k);
      }
    if (end <= to)
      for (long i = first; i <= last; ++i)
        for (int32 n = 0; n < counts_[i - block]; ++n) {
          const Step& s = block_[i - block][n];
          step(s, &rows_[row_start(i, p_) + (end - i)], &x_[static_cast<long>(s.row) * p_ + end - 1],
               to - end + 1);
        }
  }

  // A pivot's steps on one stretch of its row from column k, the stretch held in registers.
  __attribute__((always_inline)) void stretch(const Step* steps, int32 count, real64* rest,
                                              long k) {
    constexpr int kVectors = kStretch / 4;
    Lanes t[kVectors];
    for (int v = 0; v < kVectors; ++v) load(t[v], rest + 4 * v);
    real64* x0 = x_.data() + k - 1;
    for (int32 n = 0; n < count; ++n) {
      // The step's fields are read before x is stored to, which could otherwise be taken to
      // change them.
      const Step& s = steps[n];
      const unsigned what = s.what;
      real64* x = x0 + static_cast<long>(s.row) * p_;
      if (what & (kClear | kScale | kCancel | kRescale)) {
        if (what & kClear)
          for (int v = 0; v < kVectors; ++v) t[v] = Lanes{};
        else if (what & kScale)
          for (int v = 0; v < kVectors; ++v) t[v] *= s.scale;
        if (what & kCancel) {
          for (int v = 0; v < kVectors; ++v) t[v] = Lanes{};
          continue;
        }
      }
      const real64 a = s.xi, b = s.cbar, c = s.sbar, rescale = s.rescale;
      const Lanes xi = {a, a, a, a}, cbar = {b, b, b, b}, sbar = {c, c, c, c};
      for (int v = 0; v < kVectors; ++v) {
        Lanes xk;
        load(xk, x + 4 * v);
        store(x + 4 * v, xk - xi * t[v]);
        t[v] = cbar * t[v] + sbar * xk;
      }
      if (what & kRescale)
        for (int v = 0; v < kVectors; ++v) t[v] *= rescale;
    }
    for (int v = 0; v < kVectors; ++v) store(rest + 4 * v, t[v]);
  }

  const long p_, q_;
  std::vector<real64> rows_, x_, y_, last_x_, last_y_;
  std::vector<long> reach_;          // last column where each triangle row may not be zero
  long reach_x_[kBatch] = {};        // the same for each row held
  real64 w_[kBatch] = {};
  bool active_[kBatch] = {};
  Step block_[kBlock][kBatch];
  int32 counts_[kBlock] = {};
  int32 count_ = 0;
};

}  // namespace

void QRGIVN(real64* Wr, int32* Wi, real64* x, real64* y, real64* d, real64* T, real64* B,
            real64* Z, const int32& p, int32* G) {
  MnvCtl& C = MNVCTL;
  const int32 q = C.NDEP;
  MNVHDG.CRMEAN = C.LFALSE;
  MNVHDG.CRFRST = C.LTRUE;
  MNVHDG.CRMODE = C.CRMD2F ? 2 : 1;

  LRZERO(d, p);
  LRZERO(Z, p * q);
  LRZERO(T, p * (p + 1) / 2);
  for (int32 j = 1; j <= p; ++j) tri(T, j, j) = 1.0;

  real64 w = 0.0;
  Fold fold(p, q);
  for (;;) {
    CELRRD(Wr, Wi, Wr, x, y, w);
    if (CMNGLB.ERRFLG || C.ABORT) {
      fold.finish(d, Z, T, x, y);
      return;
    }
    if (MNVHDG.CRDONE) break;
    fold.add(x, y, w, d, Z);
  }
  fold.finish(d, Z, T, x, y);
  MNVGRS(p, q, d, T, Z);
  for (int32 j = 0; j < p; ++j) d[j] = 1.0;
  if (C.PDCOLL) {
    const int32 packed = p * (p + 1) / 2;
    CLDIAG(T, packed, p, Wr, Wi);
    if (CMNGLB.ERRFLG || C.ABORT) return;
  }

  C.NRANK = 0;
  flag first = C.LTRUE;
  const int32 one = 1;
  for (int32 j = 1; j <= p; ++j) {
    real64* column = &tri(T, 1, j);
    const real64 s = DOTP(0.0, column, one, j, column, one);
    const real64 t = tri(T, j, j);
    if (s * C.TOLEPS >= t * t) {
      if (C.PDREDU) REDEQN(T, x, p, j, first);
      // The unit row carries column j out of the factor; its right-hand side is zero for
      // every such row, and the rotations use y as scratch, so it is cleared each time.
      LRZERO(x, p);
      LRZERO(y, q);
      x[j - 1] = 1.0;
      MNVGVI(p, 1.0, x, y, q, d, T, Z);
      LRZERO(column, j);
      d[j - 1] = 0.0;
    } else {
      G[C.NRANK++] = j;
    }
  }
  if (C.NRANK != p) MNVGRS(p, q, d, T, Z);
  if (!first) SECRUL();

  // Every dependent variable's back substitution at once, so that the row of the
  // column-packed triangle is walked once and not once a variable.
  std::vector<real64> sums(static_cast<size_t>(std::max(q, 1)));
  for (int32 j = p; j >= 1; --j) {
    for (int32 k = 0; k < q; ++k) B[static_cast<long>(k) * p + j - 1] = 0.0;
    const real64 diag = tri(T, j, j);
    if (diag == 0.0) continue;
    for (int32 k = 0; k < q; ++k) sums[k] = Z[static_cast<long>(k) * p + j - 1];
    for (int32 m = j + 1; m <= p; ++m) {
      const real64 t = tri(T, j, m);
      for (int32 k = 0; k < q; ++k) sums[k] -= B[static_cast<long>(k) * p + m - 1] * t;
    }
    for (int32 k = 0; k < q; ++k) B[static_cast<long>(k) * p + j - 1] = sums[k] / diag;
  }

  if (C.NRANK != p) {
    int32 next = 0;
    for (int32 b = 1; b <= C.NRANK; ++b)
      for (int32 m = 1; m <= b; ++m) T[next++] = tri(T, G[m - 1], G[b - 1]);
  }
  SETTTL(C.PLINE, 0);
}
