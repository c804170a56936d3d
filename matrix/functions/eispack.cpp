// Symmetric eigenproblem: Householder reduction to tridiagonal form (TRED2) and the implicit QL
// method (IMTQL2), both of 1972, in place on a row-by-row matrix. The QL step carries the
// later EISPACK guard against a rotation of two zeros.
#include <algorithm>
#include <cmath>
#include <vector>
#include "matrix/functions/kernels.h"

namespace mtc {

namespace {
inline real64& at(real64* a, int32 n, int32 i, int32 j) {
  return a[static_cast<long>(i - 1) * n + (j - 1)];
}
inline real64 sign(real64 a, real64 b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }
}  // namespace

void EIGPCK(real64* a, const int32& n, real64* d, real64* e, int32& ierr) {
  ierr = 0;
  if (n <= 0) return;
  const int32 pairs = n * (n + 1) / 2;
  const real64 tol = static_cast<real64>(pairs + 1) * 2.2e-16;
  HHTRID(a, n, d, e);
  TRIQLV(a, n, d, e, ierr);
  // An absolute test: the scale of the matrix does not enter.
  for (int32 i = 0; i < n; ++i)
    if (std::fabs(d[i]) <= tol) d[i] = 0.0;
  if (ierr != 0) ierr = 1;
}

// The body, compiled for AVX2 and for any x86-64 and chosen when the program starts; a
// static helper, since a function declared elsewhere cannot take the clones afterwards.
static __attribute__((target_clones("avx2", "default")))
void hhtrid_kernel(real64* z, const int32& n, real64* d, real64* e) {
  if (n <= 0) return;
  std::vector<real64> sums(static_cast<size_t>(n));
  if (n > 1) {
    for (int32 ii = 2; ii <= n; ++ii) {
      const int32 i = n + 2 - ii;
      const int32 l = i - 1;
      real64 h = 0.0;
      real64 scale = 0.0;
      if (l >= 2)
        for (int32 k = 1; k <= l; ++k) scale += std::fabs(at(z, n, i, k));
      if (l < 2 || scale == 0.0) {
        e[i - 1] = at(z, n, i, l);
        d[i - 1] = h;
        continue;
      }
      for (int32 k = 1; k <= l; ++k) {
        at(z, n, i, k) /= scale;
        h += at(z, n, i, k) * at(z, n, i, k);
      }
      real64 f = at(z, n, i, l);
      real64 g = -sign(std::sqrt(h), f);
      e[i - 1] = scale * g;
      h -= f * g;
      at(z, n, i, l) = f - g;
      // Each sum runs over row j of the lower triangle and then on down its column j; the
      // column part is taken a row at a time, every sum still adding its terms in k order.
      const real64* u = &at(z, n, i, 1);
      for (int32 j = 1; j <= l; ++j) {
        at(z, n, j, i) = u[j - 1] / h;
        const real64* row = &at(z, n, j, 1);
        g = 0.0;
        for (int32 k = 0; k < j; ++k) g += row[k] * u[k];
        sums[j - 1] = g;
      }
      for (int32 k = 2; k <= l; ++k) {
        const real64* row = &at(z, n, k, 1);
        const real64 uk = u[k - 1];
        for (int32 j = 0; j < k - 1; ++j) sums[j] += row[j] * uk;
      }
      f = 0.0;
      for (int32 j = 1; j <= l; ++j) {
        e[j - 1] = sums[j - 1] / h;
        f += e[j - 1] * u[j - 1];
      }
      const real64 hh = f / (h + h);
      for (int32 j = 1; j <= l; ++j) {
        f = at(z, n, i, j);
        g = e[j - 1] - hh * f;
        e[j - 1] = g;
        for (int32 k = 1; k <= j; ++k) at(z, n, j, k) -= f * e[k - 1] + g * at(z, n, i, k);
      }
      d[i - 1] = h;
    }
  }
  d[0] = 0.0;
  e[0] = 0.0;
  // Accumulate the transformations.
  for (int32 i = 1; i <= n; ++i) {
    const int32 l = i - 1;
    if (d[i - 1] != 0.0 && l >= 1) {
      // Column j's sum reads no other column, and its update changes column j alone: all the
      // sums are formed first and the columns updated after, both a row at a time.
      std::fill(sums.begin(), sums.begin() + l, 0.0);
      for (int32 k = 1; k <= l; ++k) {
        const real64 a = at(z, n, i, k);
        const real64* row = &at(z, n, k, 1);
        for (int32 j = 0; j < l; ++j) sums[j] += a * row[j];
      }
      for (int32 k = 1; k <= l; ++k) {
        const real64 b = at(z, n, k, i);
        real64* row = &at(z, n, k, 1);
        for (int32 j = 0; j < l; ++j) row[j] -= sums[j] * b;
      }
    }
    d[i - 1] = at(z, n, i, i);
    at(z, n, i, i) = 1.0;
    for (int32 j = 1; j <= l; ++j) {
      at(z, n, i, j) = 0.0;
      at(z, n, j, i) = 0.0;
    }
  }
}

void HHTRID(real64* z, const int32& n, real64* d, real64* e) { hhtrid_kernel(z, n, d, e); }

// The body, compiled for AVX2 and for any x86-64 and chosen when the program starts; a
// static helper, since a function declared elsewhere cannot take the clones afterwards.
static __attribute__((target_clones("avx2", "default")))
void triqlv_kernel(real64* z, const int32& n, real64* d, real64* e, int32& ierr) {
  ierr = 0;
  if (n <= 1) return;
  // The rotations combine two columns of z down their length: they run on the transpose, where
  // a column is stored in order, and the result is put back at every exit.
  std::vector<real64> t(static_cast<size_t>(n) * n);
  for (int32 r = 0; r < n; ++r)
    for (int32 c = 0; c < n; ++c) t[static_cast<size_t>(c) * n + r] = z[static_cast<size_t>(r) * n + c];
  auto column = [&](int32 j) { return &t[static_cast<size_t>(j - 1) * n]; };
  auto put_back = [&] {
    for (int32 r = 0; r < n; ++r)
      for (int32 c = 0; c < n; ++c) z[static_cast<size_t>(r) * n + c] = t[static_cast<size_t>(c) * n + r];
  };
  const real64 machep = std::ldexp(1.0, -47);
  for (int32 i = 2; i <= n; ++i) e[i - 2] = e[i - 1];
  e[n - 1] = 0.0;
  for (int32 l = 1; l <= n; ++l) {
    int32 j = 0;
    for (;;) {
      int32 m = l;
      for (; m < n; ++m)
        if (std::fabs(e[m - 1]) <= machep * (std::fabs(d[m - 1]) + std::fabs(d[m]))) break;
      real64 p = d[l - 1];
      if (m == l) break;
      if (j == 60) {
        ierr = l;
        put_back();
        return;
      }
      ++j;
      real64 g = (d[l] - p) / (2.0 * e[l - 1]);
      real64 r = std::sqrt(g * g + 1.0);
      g = d[m - 1] - p + e[l - 1] / (g + sign(r, g));
      real64 s = 1.0, c = 1.0;
      p = 0.0;
      bool underflow = false;
      for (int32 i = m - 1; i >= l; --i) {
        const real64 f = s * e[i - 1];
        const real64 b = c * e[i - 1];
        if (f == 0.0 && g == 0.0) {
          // Both parts of the rotation vanished: restart the search from here.
          d[i] -= p;
          e[m - 1] = 0.0;
          underflow = true;
          break;
        }
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1.0);
          e[i] = f * r;
          s = 1.0 / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1.0);
          e[i] = g * r;
          c = 1.0 / r;
          s *= c;
        }
        g = d[i] - p;
        r = (d[i - 1] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i] = g + p;
        g = c * r - b;
        real64* left = column(i);
        real64* right = column(i + 1);
        for (int32 k = 0; k < n; ++k) {
          const real64 next = right[k];
          right[k] = s * left[k] + c * next;
          left[k] = c * left[k] - s * next;
        }
      }
      if (underflow) continue;
      d[l - 1] -= p;
      e[l - 1] = g;
      e[m - 1] = 0.0;
    }
  }
  // Largest first; a tie keeps its order.
  for (int32 i = 1; i <= n - 1; ++i) {
    int32 k = i;
    real64 p = d[i - 1];
    for (int32 jj = i + 1; jj <= n; ++jj)
      if (d[jj - 1] > p) {
        k = jj;
        p = d[jj - 1];
      }
    if (k != i) {
      d[k - 1] = d[i - 1];
      d[i - 1] = p;
      std::swap_ranges(column(i), column(i) + n, column(k));
    }
  }
  put_back();
}

void TRIQLV(real64* z, const int32& n, real64* d, real64* e, int32& ierr) {
  triqlv_kernel(z, n, d, e, ierr);
}

}  // namespace mtc
