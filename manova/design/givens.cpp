// QR decomposition of a DESIGN by modified Givens rotations: the weighted cell rows are fed
// one at a time into the host's square-root-free factorisation, redundant columns are found
// in column order and removed, and the estimates follow by back substitution.
#include <algorithm>
#include <cmath>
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
// time would walk the column-packed triangle across a new cache line for every element. Every
// row meets the pivots in the same order with the same operations as one call of the host's
// rotation routine a row, so the triangle comes out the same to the bit.
class Fold {
 public:
  Fold(int32 p, int32 q) : p_(p), q_(q), rows_(static_cast<size_t>(p) * (p + 1) / 2, 0.0) {
    for (int32 i = 1; i <= p; ++i) rows_[row_start(i, p)] = 1.0;
    x_.resize(static_cast<size_t>(kBatch) * p);
    y_.resize(static_cast<size_t>(kBatch) * q);
  }

  void add(const real64* x, const real64* y, real64 w, real64* d, real64* Z) {
    std::copy(x, x + p_, x_.begin() + static_cast<long>(count_) * p_);
    std::copy(y, y + q_, y_.begin() + static_cast<long>(count_) * q_);
    w_[count_++] = w;
    if (count_ == kBatch) flush(d, Z);
  }

  // Folds the rows held; x and y are left as the last row's call would leave them.
  void flush(real64* d, real64* Z) {
    if (count_ == 0) return;
    for (int32 r = 0; r < count_; ++r) active_[r] = true;
    for (long i = 1; i <= p_; ++i) {
      real64* row = &rows_[row_start(i, p_)];
      const long len = p_ - i + 1;
      for (int32 r = 0; r < count_; ++r)
        if (active_[r]) active_[r] = pivot(i, row, len, r, d, Z);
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
  static constexpr int32 kBatch = 16;

  void scale(real64* row, long len, long i, real64 s, real64* Z) const {
    for (long k = 0; k < len; ++k) row[k] *= s;
    for (long c = 0; c < q_; ++c) Z[i - 1 + c * p_] *= s;
  }
  void clear(real64* row, long len, long i, real64* Z) const {
    row[0] = 1.0;
    for (long k = 1; k < len; ++k) row[k] = 0.0;
    for (long c = 0; c < q_; ++c) Z[i - 1 + c * p_] = 0.0;
  }

  // Pivot i of batch row r, as in the host's routine; false once the row is used up.
  bool pivot(long i, real64* row, long len, int32 r, real64* d, real64* Z) {
    real64 weight = w_[r];
    if (weight == 0.0) return false;
    real64* x = &x_[static_cast<long>(r) * p_];
    real64* y = &y_[static_cast<long>(r) * q_];
    const real64 xi = x[i - 1];
    if (xi == 0.0) return true;
    const bool ordinary = d[i - 1] == 1.0;
    real64 di;
    const real64 t = row[0];
    if (t == 0.0) {
      di = 0.0;
      clear(row, len, i, Z);
    } else {
      di = d[i - 1] * t * t;
      if (t != 1.0) scale(row, len, i, 1.0 / t, Z);
      row[0] = 1.0;
    }
    const real64 dn = di + weight * xi * xi;
    if (dn == 0.0) {
      d[i - 1] = 0.0;
      clear(row, len, i, Z);
      return false;
    }
    const real64 cbar = di / dn, sbar = weight * xi / dn;
    real64* rest = x + i;
    for (long k = 1; k < len; ++k) {
      const real64 xk = rest[k - 1];
      rest[k - 1] = xk - xi * row[k];
      row[k] = cbar * row[k] + sbar * xk;
    }
    for (long c = 0; c < q_; ++c) {
      real64& z = Z[i - 1 + c * p_];
      const real64 yc = y[c];
      y[c] = yc - xi * z;
      z = cbar * z + sbar * yc;
    }
    weight *= cbar;
    w_[r] = weight;
    d[i - 1] = dn;
    if (ordinary && dn > 0.0) {
      scale(row, len, i, std::sqrt(dn), Z);
      d[i - 1] = 1.0;
    }
    return true;
  }

  const long p_, q_;
  std::vector<real64> rows_, x_, y_, last_x_, last_y_;
  real64 w_[kBatch] = {};
  bool active_[kBatch] = {};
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

  for (int32 k = 1; k <= q; ++k) {
    real64* b = B + (k - 1) * p;
    const real64* z = Z + (k - 1) * p;
    for (int32 j = p; j >= 1; --j) {
      b[j - 1] = 0.0;
      const real64 diag = tri(T, j, j);
      if (diag == 0.0) continue;
      real64 s = z[j - 1];
      for (int32 m = j + 1; m <= p; ++m) s -= b[m - 1] * tri(T, j, m);
      b[j - 1] = s / diag;
    }
  }

  if (C.NRANK != p) {
    int32 next = 0;
    for (int32 b = 1; b <= C.NRANK; ++b)
      for (int32 m = 1; m <= b; ++m) T[next++] = tri(T, G[m - 1], G[b - 1]);
  }
  SETTTL(C.PLINE, 0);
}
