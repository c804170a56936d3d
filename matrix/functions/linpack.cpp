// LINPACK factorisations, condition estimates, inverses, determinants and solves, written for
// row-by-row storage: a(i, j) is element (i, j) of the row-by-row matrix, so a column runs
// with step n and a row with step 1. Every routine returns at once for n <= 0.
#include <cmath>
#include "host/koractl.h"
#include "matrix/functions/kernels.h"

namespace mtc {

namespace {

// Element (i, j), both from 1, of a matrix whose rows are `len` long.
inline real64& at(real64* a, int32 len, int32 i, int32 j) {
  return a[static_cast<long>(i - 1) * len + (j - 1)];
}
inline const real64& at(const real64* a, int32 len, int32 i, int32 j) {
  return a[static_cast<long>(i - 1) * len + (j - 1)];
}
// The symmetric kernels work down the columns of the upper triangle: they take the matrix
// column by column, element (i, j) at (j - 1) n + i - 1, so that a column is stored in order.
inline real64& cm(real64* a, int32 len, int32 i, int32 j) {
  return a[static_cast<long>(j - 1) * len + (i - 1)];
}
inline const real64& cm(const real64* a, int32 len, int32 i, int32 j) {
  return a[static_cast<long>(j - 1) * len + (i - 1)];
}
inline real64 sign(real64 a, real64 b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

void scale_all(int32 n, real64 s, real64* z) {
  const int32 one = 1;
  YSCAL(n, s, z, one);
}
real64 asum(int32 n, const real64* z) {
  const int32 one = 1;
  return YASUM(n, z, one);
}

}  // namespace

void GEFACT(real64* a, const int32& n, int32* ipvt, int32& info) {
  info = 0;
  if (n <= 0) return;
  for (int32 k = 1; k <= n - 1; ++k) {
    const int32 len = n - k + 1;
    const int32 l = IYAMAX(len, &at(a, n, k, k), n) + k - 1;
    ipvt[k - 1] = l;
    if (at(a, n, l, k) == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(at(a, n, l, k), at(a, n, k, k));
    const real64 t = -1.0 / at(a, n, k, k);
    YSCAL(n - k, t, &at(a, n, k + 1, k), n);
    for (int32 j = k + 1; j <= n; ++j) {
      const real64 u = at(a, n, l, j);
      if (l != k) {
        at(a, n, l, j) = at(a, n, k, j);
        at(a, n, k, j) = u;
      }
      YAXPY(n - k, u, &at(a, n, k + 1, k), n, &at(a, n, k + 1, j), n);
    }
  }
  ipvt[n - 1] = n;
  if (at(a, n, n, n) == 0.0) info = n;
}

void GECOND(real64* a, const int32& n, int32* ipvt, real64& rcond, real64* z) {
  rcond = 0.0;
  if (n <= 0) return;
  real64 anorm = 0.0;
  for (int32 j = 1; j <= n; ++j) anorm = std::fmax(anorm, YASUM(n, &at(a, n, 1, j), n));
  int32 info = 0;
  GEFACT(a, n, ipvt, info);

  // Solve trans(A) y = e, choosing e to make y large.
  real64 ek = 1.0;
  for (int32 j = 0; j < n; ++j) z[j] = 0.0;
  for (int32 k = 1; k <= n; ++k) {
    if (z[k - 1] != 0.0) ek = sign(ek, -z[k - 1]);
    if (std::fabs(ek - z[k - 1]) > std::fabs(at(a, n, k, k))) {
      const real64 s = std::fabs(at(a, n, k, k)) / std::fabs(ek - z[k - 1]);
      scale_all(n, s, z);
      ek *= s;
    }
    real64 wk = ek - z[k - 1];
    real64 wkm = -ek - z[k - 1];
    real64 s = std::fabs(wk);
    real64 sm = std::fabs(wkm);
    if (at(a, n, k, k) != 0.0) {
      wk /= at(a, n, k, k);
      wkm /= at(a, n, k, k);
    } else {
      wk = 1.0;
      wkm = 1.0;
    }
    if (k + 1 <= n) {
      for (int32 j = k + 1; j <= n; ++j) {
        sm += std::fabs(z[j - 1] + wkm * at(a, n, k, j));
        z[j - 1] += wk * at(a, n, k, j);
        s += std::fabs(z[j - 1]);
      }
      if (s < sm) {
        const real64 t = wkm - wk;
        wk = wkm;
        for (int32 j = k + 1; j <= n; ++j) z[j - 1] += t * at(a, n, k, j);
      }
    }
    z[k - 1] = wk;
  }
  scale_all(n, 1.0 / asum(n, z), z);

  // Solve trans(L) y = w.
  for (int32 kb = 1; kb <= n; ++kb) {
    const int32 k = n + 1 - kb;
    if (k < n) z[k - 1] += YDOT(n - k, &at(a, n, k + 1, k), n, &z[k], 1);
    if (std::fabs(z[k - 1]) > 1.0) scale_all(n, 1.0 / std::fabs(z[k - 1]), z);
    const int32 l = ipvt[k - 1];
    std::swap(z[l - 1], z[k - 1]);
  }
  scale_all(n, 1.0 / asum(n, z), z);
  real64 ynorm = 1.0;

  // Solve L v = y.
  for (int32 k = 1; k <= n; ++k) {
    const int32 l = ipvt[k - 1];
    const real64 t = z[l - 1];
    z[l - 1] = z[k - 1];
    z[k - 1] = t;
    if (k < n) YAXPY(n - k, t, &at(a, n, k + 1, k), n, &z[k], 1);
    if (std::fabs(z[k - 1]) > 1.0) {
      const real64 s = 1.0 / std::fabs(z[k - 1]);
      scale_all(n, s, z);
      ynorm *= s;
    }
  }
  {
    const real64 s = 1.0 / asum(n, z);
    scale_all(n, s, z);
    ynorm *= s;
  }

  // Solve U z = v.
  for (int32 kb = 1; kb <= n; ++kb) {
    const int32 k = n + 1 - kb;
    if (std::fabs(z[k - 1]) > std::fabs(at(a, n, k, k))) {
      const real64 s = std::fabs(at(a, n, k, k)) / std::fabs(z[k - 1]);
      scale_all(n, s, z);
      ynorm *= s;
    }
    if (at(a, n, k, k) != 0.0) z[k - 1] /= at(a, n, k, k);
    if (at(a, n, k, k) == 0.0) z[k - 1] = 1.0;
    const real64 t = -z[k - 1];
    YAXPY(k - 1, t, &at(a, n, 1, k), n, z, 1);
  }
  {
    const real64 s = 1.0 / asum(n, z);
    scale_all(n, s, z);
    ynorm *= s;
  }
  rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

void GEINVD(real64* a, const int32& n, const int32* ipvt, real64* det, real64* work,
            const int32& job) {
  if (n <= 0) return;
  if (job / 10 != 0) {
    const real64 ten = 10.0;
    det[0] = 1.0;
    det[1] = 0.0;
    for (int32 i = 1; i <= n; ++i) {
      if (ipvt[i - 1] != i) det[0] = -det[0];
      det[0] *= at(a, n, i, i);
      if (det[0] == 0.0) break;
      while (std::fabs(det[0]) < 1.0) {
        det[0] *= ten;
        det[1] -= 1.0;
      }
      while (std::fabs(det[0]) >= ten) {
        det[0] /= ten;
        det[1] += 1.0;
      }
    }
  }
  if (job % 10 == 0) return;
  // inverse(U)
  for (int32 k = 1; k <= n; ++k) {
    at(a, n, k, k) = 1.0 / at(a, n, k, k);
    const real64 t = -at(a, n, k, k);
    YSCAL(k - 1, t, &at(a, n, 1, k), n);
    for (int32 j = k + 1; j <= n; ++j) {
      const real64 u = at(a, n, k, j);
      at(a, n, k, j) = 0.0;
      YAXPY(k, u, &at(a, n, 1, k), n, &at(a, n, 1, j), n);
    }
  }
  // inverse(U) inverse(L)
  for (int32 kb = 1; kb <= n - 1; ++kb) {
    const int32 k = n - kb;
    for (int32 i = k + 1; i <= n; ++i) {
      work[i - 1] = at(a, n, i, k);
      at(a, n, i, k) = 0.0;
    }
    for (int32 j = k + 1; j <= n; ++j)
      YAXPY(n, work[j - 1], &at(a, n, 1, j), n, &at(a, n, 1, k), n);
    const int32 l = ipvt[k - 1];
    if (l != k) YSWAP(n, &at(a, n, 1, k), n, &at(a, n, 1, l), n);
  }
}

void GESOLV(const real64* a, const int32& n, const int32* ipvt, real64* b, const int32& job) {
  if (n <= 0) return;
  // JOB 0, the only one used: solve A x = b.
  if (job == 0) {
    for (int32 k = 1; k <= n - 1; ++k) {
      const int32 l = ipvt[k - 1];
      const real64 t = b[l - 1];
      if (l != k) {
        b[l - 1] = b[k - 1];
        b[k - 1] = t;
      }
      YAXPY(n - k, t, &at(a, n, k + 1, k), n, &b[k], 1);
    }
    for (int32 kb = 1; kb <= n; ++kb) {
      const int32 k = n + 1 - kb;
      b[k - 1] /= at(a, n, k, k);
      const real64 t = -b[k - 1];
      YAXPY(k - 1, t, &at(a, n, 1, k), n, b, 1);
    }
  }
}

void SIFACT(real64* a, const int32& n, int32* kpvt, int32& info) {
  info = 0;
  if (n <= 0) return;
  const real64 alpha = (1.0 + std::sqrt(17.0)) / 8.0;
  int32 k = n;
  while (k > 0) {
    if (k == 1) {
      kpvt[0] = 1;
      if (a[0] == 0.0) info = 1;
      break;
    }
    const int32 km1 = k - 1;
    const real64 absakk = std::fabs(cm(a, n, k, k));
    const int32 imax = IYAMAX(k - 1, &cm(a, n, 1, k), 1);
    const real64 colmax = std::fabs(cm(a, n, imax, k));
    int32 kstep = 1;
    bool swap = false;
    if (absakk < alpha * colmax) {
      // The largest off-diagonal element in row imax.
      real64 rowmax = 0.0;
      for (int32 j = imax + 1; j <= k; ++j) rowmax = std::fmax(rowmax, std::fabs(cm(a, n, imax, j)));
      if (imax != 1) {
        const int32 jmax = IYAMAX(imax - 1, &cm(a, n, 1, imax), 1);
        rowmax = std::fmax(rowmax, std::fabs(cm(a, n, jmax, imax)));
      }
      if (std::fabs(cm(a, n, imax, imax)) >= alpha * rowmax) {
        kstep = 1;
        swap = true;
      } else if (absakk >= alpha * colmax * (colmax / rowmax)) {
        kstep = 1;
        swap = false;
      } else {
        kstep = 2;
        swap = imax != km1;
      }
    }
    if (std::fmax(absakk, colmax) == 0.0) {
      // Column k is zero: a zero pivot.
      kpvt[k - 1] = k;
      info = k;
    } else if (kstep == 1) {
      if (swap) {
        YSWAP(imax, &cm(a, n, 1, imax), 1, &cm(a, n, 1, k), 1);
        for (int32 jj = imax; jj <= k; ++jj) {
          const int32 j = k + imax - jj;
          std::swap(cm(a, n, j, k), cm(a, n, imax, j));
        }
      }
      for (int32 jj = 1; jj <= km1; ++jj) {
        const int32 j = k - jj;
        const real64 mulk = -cm(a, n, j, k) / cm(a, n, k, k);
        YAXPY(j, mulk, &cm(a, n, 1, k), 1, &cm(a, n, 1, j), 1);
        cm(a, n, j, k) = mulk;
      }
      kpvt[k - 1] = swap ? imax : k;
    } else {
      if (swap) {
        YSWAP(imax, &cm(a, n, 1, imax), 1, &cm(a, n, 1, k - 1), 1);
        for (int32 jj = imax; jj <= km1; ++jj) {
          const int32 j = km1 + imax - jj;
          std::swap(cm(a, n, j, k - 1), cm(a, n, imax, j));
        }
        std::swap(cm(a, n, k - 1, k), cm(a, n, imax, k));
      }
      const int32 km2 = k - 2;
      if (km2 != 0) {
        const real64 ak = cm(a, n, k, k) / cm(a, n, k - 1, k);
        const real64 akm1 = cm(a, n, k - 1, k - 1) / cm(a, n, k - 1, k);
        const real64 denom = 1.0 - ak * akm1;
        for (int32 jj = 1; jj <= km2; ++jj) {
          const int32 j = km1 - jj;
          const real64 bk = cm(a, n, j, k) / cm(a, n, k - 1, k);
          const real64 bkm1 = cm(a, n, j, k - 1) / cm(a, n, k - 1, k);
          const real64 mulk = (akm1 * bk - bkm1) / denom;
          const real64 mulkm1 = (ak * bkm1 - bk) / denom;
          YAXPY(j, mulk, &cm(a, n, 1, k), 1, &cm(a, n, 1, j), 1);
          YAXPY(j, mulkm1, &cm(a, n, 1, k - 1), 1, &cm(a, n, 1, j), 1);
          cm(a, n, j, k) = mulk;
          cm(a, n, j, k - 1) = mulkm1;
        }
      }
      kpvt[k - 1] = swap ? -imax : 1 - k;
      kpvt[k - 2] = kpvt[k - 1];
    }
    k -= kstep;
  }
}

namespace {

// The 2 by 2 pivot block solve shared by the condition estimate.
void block_solve(const real64* a, int32 n, int32 k, real64* z) {
  const real64 ak = cm(a, n, k, k) / cm(a, n, k - 1, k);
  const real64 akm1 = cm(a, n, k - 1, k - 1) / cm(a, n, k - 1, k);
  const real64 bk = z[k - 1] / cm(a, n, k - 1, k);
  const real64 bkm1 = z[k - 2] / cm(a, n, k - 1, k);
  const real64 denom = ak * akm1 - 1.0;
  z[k - 1] = (akm1 * bk - bkm1) / denom;
  z[k - 2] = (ak * bkm1 - bk) / denom;
}

// Solve trans(U) y = w, forward over the pivot blocks.
void forward_ut(const real64* a, int32 n, const int32* kpvt, real64* z) {
  int32 k = 1;
  while (k <= n) {
    const int32 ks = kpvt[k - 1] < 0 ? 2 : 1;
    if (k != 1) {
      z[k - 1] += YDOT(k - 1, &cm(a, n, 1, k), 1, z, 1);
      if (ks == 2) z[k] += YDOT(k - 1, &cm(a, n, 1, k + 1), 1, z, 1);
      const int32 kp = std::abs(kpvt[k - 1]);
      if (kp != k) std::swap(z[k - 1], z[kp - 1]);
    }
    k += ks;
  }
}

}  // namespace

void SICOND(real64* a, const int32& n, int32* kpvt, real64& rcond, real64* z) {
  rcond = 0.0;
  if (n <= 0) return;
  // 1-norm from the upper triangle.
  for (int32 j = 1; j <= n; ++j) {
    z[j - 1] = YASUM(j, &cm(a, n, 1, j), 1);
    for (int32 i = 1; i <= j - 1; ++i) z[i - 1] += std::fabs(cm(a, n, i, j));
  }
  real64 anorm = 0.0;
  for (int32 j = 0; j < n; ++j) anorm = std::fmax(anorm, z[j]);
  int32 info = 0;
  SIFACT(a, n, kpvt, info);

  // Solve U D w = e.
  real64 ek = 1.0;
  for (int32 j = 0; j < n; ++j) z[j] = 0.0;
  int32 k = n;
  while (k > 0) {
    const int32 ks = kpvt[k - 1] < 0 ? 2 : 1;
    const int32 kp = std::abs(kpvt[k - 1]);
    const int32 kps = k + 1 - ks;
    if (kp != kps) std::swap(z[kps - 1], z[kp - 1]);
    if (z[k - 1] != 0.0) ek = sign(ek, z[k - 1]);
    z[k - 1] += ek;
    YAXPY(k - ks, z[k - 1], &cm(a, n, 1, k), 1, z, 1);
    if (ks != 1) {
      if (z[k - 2] != 0.0) ek = sign(ek, z[k - 2]);
      z[k - 2] += ek;
      YAXPY(k - ks, z[k - 2], &cm(a, n, 1, k - 1), 1, z, 1);
    }
    if (ks == 1) {
      if (std::fabs(z[k - 1]) > std::fabs(cm(a, n, k, k))) {
        const real64 s = std::fabs(cm(a, n, k, k)) / std::fabs(z[k - 1]);
        scale_all(n, s, z);
        ek *= s;
      }
      if (cm(a, n, k, k) != 0.0) z[k - 1] /= cm(a, n, k, k);
      if (cm(a, n, k, k) == 0.0) z[k - 1] = 1.0;
    } else {
      block_solve(a, n, k, z);
    }
    k -= ks;
  }
  scale_all(n, 1.0 / asum(n, z), z);
  forward_ut(a, n, kpvt, z);
  scale_all(n, 1.0 / asum(n, z), z);
  real64 ynorm = 1.0;

  // Solve U D v = y.
  k = n;
  while (k > 0) {
    const int32 ks = kpvt[k - 1] < 0 ? 2 : 1;
    if (k != ks) {
      const int32 kp = std::abs(kpvt[k - 1]);
      const int32 kps = k + 1 - ks;
      if (kp != kps) std::swap(z[kps - 1], z[kp - 1]);
      YAXPY(k - ks, z[k - 1], &cm(a, n, 1, k), 1, z, 1);
      if (ks == 2) YAXPY(k - ks, z[k - 2], &cm(a, n, 1, k - 1), 1, z, 1);
    }
    if (ks == 1) {
      if (std::fabs(z[k - 1]) > std::fabs(cm(a, n, k, k))) {
        const real64 s = std::fabs(cm(a, n, k, k)) / std::fabs(z[k - 1]);
        scale_all(n, s, z);
        ynorm *= s;
      }
      if (cm(a, n, k, k) != 0.0) z[k - 1] /= cm(a, n, k, k);
      if (cm(a, n, k, k) == 0.0) z[k - 1] = 1.0;
    } else {
      block_solve(a, n, k, z);
    }
    k -= ks;
  }
  {
    const real64 s = 1.0 / asum(n, z);
    scale_all(n, s, z);
    ynorm *= s;
  }
  forward_ut(a, n, kpvt, z);
  {
    const real64 s = 1.0 / asum(n, z);
    scale_all(n, s, z);
    ynorm *= s;
  }
  rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

void SIINVD(real64* a, const int32& n, const int32* kpvt, real64* det, int32* inert,
            real64* work, const int32& job) {
  if (n <= 0) return;
  const bool noinv = job % 10 == 0;
  const bool nodet = (job % 100) / 10 == 0;
  const bool noert = (job % 1000) / 100 == 0;
  if (!nodet || !noert) {
    if (!noert) inert[0] = inert[1] = inert[2] = 0;
    const real64 ten = 10.0;
    if (!nodet) {
      det[0] = 1.0;
      det[1] = 0.0;
    }
    real64 t = 0.0;
    for (int32 k = 1; k <= n; ++k) {
      real64 d = cm(a, n, k, k);
      if (kpvt[k - 1] <= 0) {
        // A 2 by 2 block: det of (d s; s c) = (d / t c - t) t with t = |s|, taken at its
        // first row; the second row then contributes t.
        if (t == 0.0) {
          t = std::fabs(cm(a, n, k, k + 1));
          d = (d / t) * cm(a, n, k + 1, k + 1) - t;
        } else {
          d = t;
          t = 0.0;
        }
      }
      if (!noert) {
        if (d > 0.0) ++inert[0];
        if (d < 0.0) ++inert[1];
        if (d == 0.0) ++inert[2];
      }
      if (!nodet) {
        det[0] *= d;
        if (det[0] != 0.0) {
          while (std::fabs(det[0]) < 1.0) {
            det[0] *= ten;
            det[1] -= 1.0;
          }
          while (std::fabs(det[0]) >= ten) {
            det[0] /= ten;
            det[1] += 1.0;
          }
        }
      }
    }
  }
  if (noinv) return;
  int32 k = 1;
  while (k <= n) {
    const int32 km1 = k - 1;
    int32 kstep = 1;
    if (kpvt[k - 1] >= 0) {
      cm(a, n, k, k) = 1.0 / cm(a, n, k, k);
      if (km1 >= 1) {
        YCOPY(km1, &cm(a, n, 1, k), 1, work, 1);
        for (int32 j = 1; j <= km1; ++j) {
          cm(a, n, j, k) = YDOT(j, &cm(a, n, 1, j), 1, work, 1);
          YAXPY(j - 1, work[j - 1], &cm(a, n, 1, j), 1, &cm(a, n, 1, k), 1);
        }
        cm(a, n, k, k) += YDOT(km1, work, 1, &cm(a, n, 1, k), 1);
      }
    } else {
      const real64 t = std::fabs(cm(a, n, k, k + 1));
      const real64 ak = cm(a, n, k, k) / t;
      const real64 akp1 = cm(a, n, k + 1, k + 1) / t;
      const real64 akkp1 = cm(a, n, k, k + 1) / t;
      const real64 d = t * (ak * akp1 - 1.0);
      cm(a, n, k, k) = akp1 / d;
      cm(a, n, k + 1, k + 1) = ak / d;
      cm(a, n, k, k + 1) = -akkp1 / d;
      if (km1 >= 1) {
        YCOPY(km1, &cm(a, n, 1, k + 1), 1, work, 1);
        for (int32 j = 1; j <= km1; ++j) {
          cm(a, n, j, k + 1) = YDOT(j, &cm(a, n, 1, j), 1, work, 1);
          YAXPY(j - 1, work[j - 1], &cm(a, n, 1, j), 1, &cm(a, n, 1, k + 1), 1);
        }
        cm(a, n, k + 1, k + 1) += YDOT(km1, work, 1, &cm(a, n, 1, k + 1), 1);
        cm(a, n, k, k + 1) += YDOT(km1, &cm(a, n, 1, k), 1, &cm(a, n, 1, k + 1), 1);
        YCOPY(km1, &cm(a, n, 1, k), 1, work, 1);
        for (int32 j = 1; j <= km1; ++j) {
          cm(a, n, j, k) = YDOT(j, &cm(a, n, 1, j), 1, work, 1);
          YAXPY(j - 1, work[j - 1], &cm(a, n, 1, j), 1, &cm(a, n, 1, k), 1);
        }
        cm(a, n, k, k) += YDOT(km1, work, 1, &cm(a, n, 1, k), 1);
      }
      kstep = 2;
    }
    // Undo the interchanges.
    const int32 ks = std::abs(kpvt[k - 1]);
    if (ks != k) {
      YSWAP(ks, &cm(a, n, 1, ks), 1, &cm(a, n, 1, k), 1);
      for (int32 jb = ks; jb <= k; ++jb) {
        const int32 j = k + ks - jb;
        std::swap(cm(a, n, j, k), cm(a, n, ks, j));
      }
      if (kstep != 1) std::swap(cm(a, n, ks, k + 1), cm(a, n, k, k + 1));
    }
    k += kstep;
  }
}

void SISOLV(const real64* a, const int32& n, const int32* kpvt, real64* b) {
  if (n <= 0) return;
  // Backward: the transformations and D inverse.
  int32 k = n;
  while (k > 0) {
    if (kpvt[k - 1] >= 0) {
      if (k != 1) {
        const int32 kp = kpvt[k - 1];
        if (kp != k) std::swap(b[k - 1], b[kp - 1]);
        YAXPY(k - 1, b[k - 1], &cm(a, n, 1, k), 1, b, 1);
      }
      b[k - 1] /= cm(a, n, k, k);
      k -= 1;
    } else {
      if (k != 2) {
        const int32 kp = std::abs(kpvt[k - 1]);
        if (kp != k - 1) std::swap(b[k - 2], b[kp - 1]);
        YAXPY(k - 2, b[k - 1], &cm(a, n, 1, k), 1, b, 1);
        YAXPY(k - 2, b[k - 2], &cm(a, n, 1, k - 1), 1, b, 1);
      }
      block_solve(a, n, k, b);
      k -= 2;
    }
  }
  // Forward: the transformations.
  k = 1;
  while (k <= n) {
    if (kpvt[k - 1] >= 0) {
      if (k != 1) {
        b[k - 1] += YDOT(k - 1, &cm(a, n, 1, k), 1, b, 1);
        const int32 kp = kpvt[k - 1];
        if (kp != k) std::swap(b[k - 1], b[kp - 1]);
      }
      k += 1;
    } else {
      if (k != 1) {
        b[k - 1] += YDOT(k - 1, &cm(a, n, 1, k), 1, b, 1);
        b[k] += YDOT(k - 1, &cm(a, n, 1, k + 1), 1, b, 1);
        const int32 kp = std::abs(kpvt[k - 1]);
        if (kp != k) std::swap(b[k - 1], b[kp - 1]);
      }
      k += 2;
    }
  }
}

void PDFACT(real64* a, const int32& n, int32& info) {
  info = 0;
  if (n <= 0) return;
  for (int32 j = 1; j <= n; ++j) {
    info = j;
    real64 s = 0.0;
    for (int32 k = 1; k <= j - 1; ++k) {
      real64 t = at(a, n, k, j) - YDOT(k - 1, &at(a, n, 1, k), n, &at(a, n, 1, j), n);
      t /= at(a, n, k, k);
      at(a, n, k, j) = t;
      s += t * t;
    }
    s = at(a, n, j, j) - s;
    if (s <= 0.0) return;
    at(a, n, j, j) = std::sqrt(s);
  }
  info = 0;
}

void QRDECO(real64* x, const int32& n, const int32& p, real64* qraux, int32* jpvt, real64* work,
            const int32& job) {
  if (n <= 0 || p <= 0) return;
  // No pivoting (job 0): the column norms only start the updates pivoting would use.
  for (int32 j = 1; j <= p; ++j) qraux[j - 1] = YNRM2(n, &at(x, p, 1, j), p);
  const int32 lup = std::min(n, p);
  for (int32 l = 1; l <= lup; ++l) {
    if (l == n) break;  // no reflection for the last row
    qraux[l - 1] = 0.0;
    real64 nrmxl = YNRM2(n - l + 1, &at(x, p, l, l), p);
    if (nrmxl == 0.0) continue;
    if (at(x, p, l, l) != 0.0) nrmxl = sign(nrmxl, at(x, p, l, l));
    YSCAL(n - l + 1, 1.0 / nrmxl, &at(x, p, l, l), p);
    at(x, p, l, l) = 1.0 + at(x, p, l, l);
    for (int32 j = l + 1; j <= p; ++j) {
      const real64 t = -YDOT(n - l + 1, &at(x, p, l, l), p, &at(x, p, l, j), p) / at(x, p, l, l);
      YAXPY(n - l + 1, t, &at(x, p, l, l), p, &at(x, p, l, j), p);
    }
    qraux[l - 1] = at(x, p, l, l);
    at(x, p, l, l) = -nrmxl;
  }
}

void QRAPPL(real64* x, const int32& n, const int32& p, const int32& k, const real64* qraux,
            const real64* y, real64* qy, real64* qty, real64* b, real64* rsd, real64* xb,
            const int32& job, int32& info) {
  info = 0;
  if (n <= 0 || k <= 0) return;
  const bool cqy = job / 10000 != 0;
  const bool cqty = job % 10000 != 0;
  const bool cb = (job % 1000) / 100 != 0;
  const bool cr = (job % 100) / 10 != 0;
  const bool cxb = job % 10 != 0;
  const int32 ju = std::min(k, n - 1);
  if (ju == 0) {
    if (cqy) qy[0] = y[0];
    if (cqty) qty[0] = y[0];
    if (cxb) xb[0] = y[0];
    if (cb) {
      if (x[0] == 0.0)
        info = 1;
      else
        b[0] = y[0] / x[0];
    }
    if (cr) rsd[0] = 0.0;
    return;
  }
  if (cqy && qy != y) YCOPY(n, y, 1, qy, 1);
  if (cqty && qty != y) YCOPY(n, y, 1, qty, 1);
  if (cqy) {
    for (int32 jj = 1; jj <= ju; ++jj) {
      const int32 j = ju - jj + 1;
      if (qraux[j - 1] == 0.0) continue;
      const real64 temp = at(x, p, j, j);
      at(x, p, j, j) = qraux[j - 1];
      const real64 t = -YDOT(n - j + 1, &at(x, p, j, j), p, &qy[j - 1], 1) / at(x, p, j, j);
      YAXPY(n - j + 1, t, &at(x, p, j, j), p, &qy[j - 1], 1);
      at(x, p, j, j) = temp;
    }
  }
  if (cqty) {
    for (int32 j = 1; j <= ju; ++j) {
      if (qraux[j - 1] == 0.0) continue;
      const real64 temp = at(x, p, j, j);
      at(x, p, j, j) = qraux[j - 1];
      const real64 t = -YDOT(n - j + 1, &at(x, p, j, j), p, &qty[j - 1], 1) / at(x, p, j, j);
      YAXPY(n - j + 1, t, &at(x, p, j, j), p, &qty[j - 1], 1);
      at(x, p, j, j) = temp;
    }
  }
  if (cb && b != qty) YCOPY(k, qty, 1, b, 1);
  if (cxb) YCOPY(k, qty, 1, xb, 1);
  if (cr && k < n) YCOPY(n - k, &qty[k], 1, &rsd[k], 1);
  if (cxb)
    for (int32 i = k; i < n; ++i) xb[i] = 0.0;
  if (cr)
    for (int32 i = 0; i < k; ++i) rsd[i] = 0.0;
  if (cb) {
    for (int32 jj = 1; jj <= k; ++jj) {
      const int32 j = k - jj + 1;
      if (at(x, p, j, j) == 0.0) {
        info = j;
        break;
      }
      b[j - 1] /= at(x, p, j, j);
      if (j != 1) YAXPY(j - 1, -b[j - 1], &at(x, p, 1, j), p, b, 1);
    }
  }
  // The residual and fit of DQRSL are not needed by any caller here.
}

}  // namespace mtc
