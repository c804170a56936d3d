// The Givens row update of NLR's case store: each case's row is folded into a scaled
// triangular factor without square roots, rescaling by powers of two so nothing under- or
// overflows however far the weights lie apart. The block fold reduces a block of rows to a
// triangle by Householder reflections, whose loops run down contiguous columns, and folds
// only the triangle's rows with the Givens update.
#include <algorithm>
#include <cmath>
#include <vector>
#include "support/dot.h"
#include "nlr/givens.h"
#include "nlr/nlrctl.h"

void GIVUPD(const real64& weight, const int32& n, real64* x, const int32& nrhs, real64* y,
            real64* d, const int32& ld, real64* R, real64* qtf) {
  nlr::givens(weight, n, x, nrhs, y, d, ld, R, qtf);
}

namespace nlr {

namespace {

// The Euclidean norm of x[0..m): the plain sum of squares where it neither overflows nor
// loses digits to underflow, scaled by the largest magnitude otherwise.
real64 column_norm(int32 m, const real64* x) {
  real64 sum = dot4(m, x, x);
  if (std::isfinite(sum) && sum > 1e-280) return std::sqrt(sum);
  real64 big = 0;
  for (int32 i = 0; i < m; ++i) big = std::max(big, std::fabs(x[i]));
  if (big == 0 || !std::isfinite(big)) return big;
  const real64 inv = 1 / big;
  sum = 0;
  for (int32 i = 0; i < m; ++i) sum += (x[i] * inv) * (x[i] * inv);
  return big * std::sqrt(sum);
}

}  // namespace

void fold_block(int32 m, int32 n, real64* A, int32 lda, const real64* weights, real64* d,
                int32 ld, real64* R, real64* qtf) {
  auto col = [&](int32 j) { return A + static_cast<int64_t>(j) * lda; };
  if (weights != nullptr) {
    // Rows of no weight are dropped; the others are scaled by the root of their weight.
    int32 kept = 0;
    for (int32 i = 0; i < m; ++i) {
      const real64 w = weights[i];
      if (!(w > 0)) continue;
      const real64 s = std::sqrt(w);
      for (int32 j = 0; j <= n; ++j) col(j)[kept] = col(j)[i] * s;
      ++kept;
    }
    m = kept;
  }
  const int32 steps = std::min(m, n);
  for (int32 j = 0; j < steps; ++j) {
    real64* v = col(j) + j;
    const int32 len = m - j;
    const real64 norm = column_norm(len, v);
    if (norm == 0) continue;   // nothing below the diagonal to reflect away
    // H = I + v v' / (beta v0) with v = x - beta e1 takes the column to beta e1; two
    // divisions, not one by the product, which could under- or overflow.
    const real64 alpha = v[0];
    const real64 beta = alpha < 0 ? norm : -norm;
    v[0] = alpha - beta;
    for (int32 k = j + 1; k <= n; ++k) {
      real64* a = col(k) + j;
      const real64 f = dot4(len, v, a) / beta / v[0];
      for (int32 i = 0; i < len; ++i) a[i] += f * v[i];
    }
    v[0] = beta;
  }
  // The triangle's rows, each a case of weight 1.
  std::vector<real64> x(static_cast<size_t>(n));
  for (int32 j = 0; j < steps; ++j) {
    for (int32 i = 0; i < n; ++i) x[static_cast<size_t>(i)] = i < j ? 0.0 : col(i)[j];
    real64 y = col(n)[j];
    givens(1.0, n, x.data(), 1, &y, d, ld, R, qtf);
  }
}

}  // namespace nlr
