// Orthomax rotation (VARIMAX, EQUAMAX, QUARTIMAX) of a loading matrix to simple structure:
// pairwise plane rotations of the raw loadings, then signs fixed so every factor sums to a
// non-negative number, and the factors ordered by their sums of squares.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"

namespace {

// Each pair of factor columns is turned in its plane by the angle that most raises a simplicity
// criterion, sweep after sweep, until the criterion settles or the sweep limit is reached. Every
// turn, sign change and column swap made on the loadings is repeated on a transformation that
// starts as the identity, so the original loadings times T still give the final ones. The printing
// entry point takes its settings from the shared control blocks, fixes the factor count first,
// rotates, then prints both matrices.
constexpr int32 MAXSWEEPS = 50;
constexpr real64 CONVERGED = 1.0e-4;
constexpr real64 TINYSIN = 1.0e-15;
constexpr real64 TINYANGLE = 2.0e-15;

// The orthomax criterion; w receives the sums of fourth powers.
real64 criterion(const real64* L, int32 ld, int32 p, int32 k, real64 gamma, bool quartimax,
                 real64* w) {
  // For each column this adds p times the sum of fourth powers less gamma times the squared sum of
  // squares. With gamma 0, dividing by p leaves the plain sum of fourth powers.
  real64 c = 0.0;
  for (int32 j = 0; j < k; ++j) {
    real64 q = 0.0, f = 0.0;
    for (int32 i = 0; i < p; ++i) {
      const real64 x2 = L[i + static_cast<std::size_t>(j) * ld] * L[i + static_cast<std::size_t>(j) * ld];
      q += x2;
      f += x2 * x2;
    }
    w[j] = f;
    c += p * f - gamma * q * q;
  }
  return quartimax ? c / p : c;
}

void rotate_pair(real64* M, int32 ld, int32 rows, int32 j, int32 m, real64 c, real64 s) {
  real64* a = M + static_cast<std::size_t>(j) * ld;
  real64* b = M + static_cast<std::size_t>(m) * ld;
  for (int32 i = 0; i < rows; ++i) {
    // Both old values are read before either is written, since each new value needs both.
    const real64 x = a[i], y = b[i];
    a[i] = x * c + y * s;
    b[i] = y * c - x * s;
  }
}

void swap_columns(real64* M, int32 ld, int32 rows, int32 j, int32 m) {
  for (int32 i = 0; i < rows; ++i)
    std::swap(M[i + static_cast<std::size_t>(j) * ld], M[i + static_cast<std::size_t>(m) * ld]);
}

}  // namespace

void ORTHMX(real64* T, real64* L, real64* s, real64* w, const int32& ld1, const int32& ld2,
            const int32& p, const int32& k, const int32& code) {
  const bool quartimax = code == 4;
  // EQUAMAX's weight follows the number of factors: k = 3 gives 1.5, and k = 2 gives 1, the same
  // as VARIMAX.
  const real64 gamma = code == 3 ? k / 2.0 : quartimax ? 0.0 : 1.0;
  for (int32 j = 0; j < k; ++j)
    for (int32 i = 0; i < k; ++i) T[i + static_cast<std::size_t>(j) * ld1] = i == j ? 1.0 : 0.0;

  real64 previous = 0.0;
  for (int32 sweep = 1;;) {
    // The criterion is taken before each sweep, so the test compares the state after the last
    // sweep with the one before it; the tolerance is absolute, not relative.
    const real64 c = criterion(L, ld2, p, k, gamma, quartimax, w);
    // The first sweep always runs: a criterion of 0 is a starting point, not convergence.
    if (sweep > MAXSWEEPS || (sweep > 1 && std::fabs(c - previous) <= CONVERGED)) break;
    ++sweep;
    previous = c;
    for (int32 j = 0; j < k - 1; ++j)
      for (int32 m = j + 1; m < k; ++m) {
        real64 A = 0.0, B = 0.0, Cs = 0.0, D = 0.0;
        for (int32 i = 0; i < p; ++i) {
          const real64 x = L[i + static_cast<std::size_t>(j) * ld2];
          const real64 y = L[i + static_cast<std::size_t>(m) * ld2];
          const real64 u = x * x - y * y, v = 2.0 * x * y;
          A += u;
          B += v;
          Cs += u * u - v * v;
          D += u * v;
        }
        const real64 num = 2.0 * D - 2.0 * gamma * A * B / p;
        const real64 den = Cs - gamma * (A * A - B * B) / p;
        // Here atan2 keeps the quadrant, so phi lies within 45 degrees either way and points to
        // the maximum, not the minimum. With one row x = y = 1 and gamma 0, num = 0 and den = -4
        // give 45 degrees, and the pair becomes 1.414 and 0. When both terms vanish no angle is
        // preferred, and the pair stays put.
        const real64 phi =
            std::fabs(num) + std::fabs(den) <= TINYANGLE ? 0.0 : std::atan2(num, den) / 4.0;
        const real64 sn = std::sin(phi);
        if (std::fabs(sn) <= TINYSIN) continue;
        const real64 cs = std::cos(phi);
        rotate_pair(L, ld2, p, j, m, cs, sn);
        rotate_pair(T, ld1, k, j, m, cs, sn);
      }
  }

  for (int32 j = 0; j < k; ++j) {
    real64* l = L + static_cast<std::size_t>(j) * ld2;
    real64 sum = 0.0;
    for (int32 i = 0; i < p; ++i) sum += l[i];
    // Negating the column in T as well keeps the two matrices consistent; the sum of squares is
    // unaffected.
    if (sum < 0.0) {
      for (int32 i = 0; i < p; ++i) l[i] = -l[i];
      real64* t = T + static_cast<std::size_t>(j) * ld1;
      for (int32 i = 0; i < k; ++i) t[i] = -t[i];
    }
    real64 q = 0.0;
    for (int32 i = 0; i < p; ++i) q += l[i] * l[i];
    s[j] = q;
  }
  // Exchange sort into descending order: sums 1, 3, 2 become 3, 1, 2 and then 3, 2, 1. Equal sums
  // are not exchanged.
  for (int32 j = 0; j < k - 1; ++j)
    for (int32 m = j + 1; m < k; ++m)
      if (s[j] < s[m]) {
        std::swap(s[j], s[m]);
        swap_columns(L, ld2, p, j, m);
        swap_columns(T, ld1, k, j, m);
      }
}

void ROTCAN(real64* T, real64* L, const real64* lambda, real64* s, real64* w, const int32& ld1,
            const int32& ld2, const int32& mode, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  // In the canonical analysis against the covariates the rows are the covariates.
  const bool covariates = mode == 3;
  const int32 p = covariates ? C.NCOV : C.NVARTE;
  if (mode == 1) {
    // More components than variables cannot be had: the loadings hold p of them.
    if (C.NCOMP >= 1) {
      H.NDISFN = std::min(C.NCOMP, p);
    } else {
      // Counting stops at the first eigenvalue below the minimum, so lambda must be in descending
      // order: 2.1, 1.3, 0.4 with a minimum of 1 keep two.
      int32 k = 0;
      while (k < p && lambda[k] >= C.PCMINE) ++k;
      H.NDISFN = k;
    }
  }
  const int32 k = H.NDISFN;
  // A single factor has no plane to turn in, so L, T and s are left untouched and nothing is
  // printed.
  if (k <= 1) return;
  const int32 code = mode == 1 ? H.PCROT : H.DSROT;
  ORTHMX(T, L, s, w, ld1, ld2, p, k, code);

  static constexpr const char* NAMES[3] = {"VARIMAX", "EQUAMAX", "QUARTIMAX"};
  const char* name = NAMES[code == 3 ? 1 : code == 4 ? 2 : 0];
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, name, static_cast<int32>(std::strlen(name)));
  PSBH(C.PLINE, C.PLEN, " rotated correlations between ", 30);
  if (mode == 1) {
    PSBH(C.PLINE, C.PLEN, "components", 10);
  } else if (mode == 2) {
    PSBH(C.PLINE, C.PLEN, "canonical", 9);
    PSBH(C.PLINE, C.PLEN, " and DEPENDENT variables", 24);
  } else {
    PSBH(C.PLINE, C.PLEN, "canonical variables", 19);
    PSBH(C.PLINE, C.PLEN, " and COVARIATES", 15);
  }
  PSBEND(C.PLINE, C.PLEN);
  const int32 none = 0;
  // Covariate names follow those of the dependent variables, two int32 slots each: with NVARTE = 3
  // they start 6 slots further on.
  const int32* names = Wi + (MNVWKA.IDEPNM - 1) + (covariates ? 2 * C.NVARTE : 0);
  PRTMAT(L, ld2, p, k, 2, names, 8, 0, nullptr, none, covariates ? "COVARIATE " : "DEP. VAR. ", 10,
         "Can. Var. ", 10, C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);
  SECRUL();
  static constexpr char TRANSFORMATION[] = "Transformation Matrix";
  PRTMAT(T, ld1, k, k, 0, nullptr, 0, 0, nullptr, none, "", 0, "", 0, TRANSFORMATION,
         sizeof TRANSFORMATION - 1, &C.MATWID, &C.MATDEC, C.LFALSE);
  SECRUL();
}
