// Small matrix kernels of the error terms and hypotheses: the pivot-tolerant Cholesky factor,
// triangular solves and the block traces of the averaged tests.
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"

void CHOLRF(real64* A, const int32& ld, const int32& n, const flag& upper, const real64& tol,
            int32& nrej, const real64* r) {
  auto a = [&](int32 i, int32 j) -> real64& { return A[(i - 1) + (j - 1) * ld]; };
  nrej = 0;
  for (int32 i = 1; i <= n; ++i) {
    const int32 len = i - 1;
    // The scale of the pivot: the variable's own sum of squares in the matrix being factored
    // (which covers models without the constant) plus the reference given (which shows
    // rounding noise for what it is).
    const real64 scale = r[i - 1] + std::fabs(a(i, i));
    real64 g = 0.0;
    for (int32 k = i; k <= n; ++k) {
      real64 s;
      if (upper)
        s = a(i, k) - (len > 0 ? DOTP(0.0, &a(1, k), 1, len, &a(1, i), 1) : 0.0);
      else
        s = a(k, i) - (len > 0 ? DOTP(0.0, &a(k, 1), ld, len, &a(i, 1), ld) : 0.0);
      if (k == i) {
        if (s < 0.0) s = 0.0;
        if (scale == 0.0 || tol * scale >= s) {
          a(i, i) = 0.0;
          g = 0.0;
          ++nrej;
        } else {
          a(i, i) = std::sqrt(s);
          g = 1.0 / a(i, i);
        }
      } else if (upper) {
        a(i, k) = s * g;
      } else {
        a(k, i) = s * g;
      }
    }
  }
}

void REFSCL(real64* r, const int32& first, const int32& n, const real64* Wr) {
  const MnvCtl& C = MNVCTL;
  const int32 ndep = C.NDEP;
  const real64* sstot = Wr + (MNVWKA.ISSTOT - 1);
  // In the averaged pass variable I stands for the block of variables (I-1)K+1 .. IK.
  const int32 k = C.AVGPAS && C.NAVBLK > 0 ? C.NAVBLK : 1;
  for (int32 i = 0; i < n; ++i) {
    const int32 block = first + i;
    real64 s = 0.0;
    for (int32 v = (block - 1) * k + 1; v <= block * k && v <= ndep; ++v)
      s += std::fabs(sstot[(v - 1) + (v - 1) * ndep]);
    r[i] = s;
  }
}

void TRIINV(const real64* T, real64* B, const int32& ld, const int32& n, const int32& m,
            const int32& mode, real64* w) {
  auto t = [&](int32 i, int32 j) { return T[(i - 1) + (j - 1) * ld]; };
  auto b = [&](int32 i, int32 j) -> real64& { return B[(i - 1) + (j - 1) * ld]; };
  for (int32 i = 1; i <= n; ++i) {
    const real64 d = t(i, i);
    w[i - 1] = std::fabs(d) + 1.0 == 1.0 ? 0.0 : 1.0 / d;
  }
  if (n < 1) return;
  for (int32 j = 1; j <= m; ++j) {
    switch (mode) {
      case 2:   // B := U^-1 B, column j
        for (int32 i = n; i >= 1; --i) {
          const int32 len = n - i;
          const real64 s = len > 0 ? DOTP(0.0, &T[(i - 1) + i * ld], ld, len, &b(i + 1, j), 1) : 0.0;
          b(i, j) = w[i - 1] * (b(i, j) - s);
        }
        break;
      case 3:   // B := B U^-1, row j
        for (int32 i = 1; i <= n; ++i) {
          const int32 len = i - 1;
          const real64 s = len > 0 ? DOTP(0.0, &b(j, 1), ld, len, &T[(i - 1) * ld], 1) : 0.0;
          b(j, i) = w[i - 1] * (b(j, i) - s);
        }
        break;
      case 4:   // B := L^-1 B, column j
        for (int32 i = 1; i <= n; ++i) {
          const int32 len = i - 1;
          const real64 s = len > 0 ? DOTP(0.0, &T[i - 1], ld, len, &b(1, j), 1) : 0.0;
          b(i, j) = w[i - 1] * (b(i, j) - s);
        }
        break;
      default:   // rows of B by U^-1: B(j, .) := U^-1 B(j, .)'
        for (int32 i = n; i >= 1; --i) {
          const int32 len = n - i;
          const real64 s = len > 0 ? DOTP(0.0, &T[(i - 1) + i * ld], ld, len, &b(j, i + 1), ld) : 0.0;
          b(j, i) = w[i - 1] * (b(j, i) - s);
        }
        break;
    }
  }
}

void DIAGSM(const real64* A, const int32& ld, const int32& n, real64& t) {
  t = 0.0;
  for (int32 i = 0; i < n; ++i) t += A[i + i * ld];
}

void AVGBLK(real64* M, const int32& ld, const int32& n, const int32& m) {
  if (m < 1) return;
  const int32 k = n / m;
  for (int32 I = 1; I <= m; ++I)
    for (int32 J = 1; J <= I; ++J) {
      real64 t = 0.0;
      DIAGSM(&M[(I - 1) * k + (J - 1) * k * ld], ld, k, t);
      M[(I - 1) + (J - 1) * ld] = t;
      M[(J - 1) + (I - 1) * ld] = t;
    }
}
