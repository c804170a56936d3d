// Cell matrices of a split group: per non-empty cell the SSCP, covariance and correlation
// matrices and the determinant of the covariance matrix of the dependent variables, then the
// pooled within-cells covariance matrix and Box's M test of equal dispersion matrices.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::print_line;

namespace {

// Turns the binary exponent e of CHOLDT into a natural logarithm: ln(D * 2^e) = ln D + e * LN2.
constexpr real64 LN2 = 0.693147180559944;
constexpr real64 EXPMAX = 709.0;   // largest log determinant whose exponential is formed

constexpr int32 CELL_FEW = 12170;      // a cell's weighted count is below 2
constexpr int32 CELL_SINGULAR = 12171;
constexpr int32 NO_USABLE_CELL = 12172;
constexpr int32 POOLED_SINGULAR = 12173;
constexpr int32 NO_WITHIN_DF = 12169;

void warn(int32 number) { ERROR(number, 1, 1); }

// Appends to the line being built in PLINE, so the caller must have opened it with PSBSET. PFIELD
// is overwritten as scratch.
void put_real(real64 x, int32 width, int32 decimals) {
  MnvCtl& C = MNVCTL;
  ENCDCC(x, C.PFIELD, 1, width, decimals, 0.0);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, width);
}

// Row and column labels are kept apart because they can come from different name lists; see the
// choice in CELMAT.
struct Labels {
  const int32* rows;
  const int32* cols;
};

void print_matrix(const real64* a, const Labels& lab, const char* head2, int32 n2) {
  MnvCtl& C = MNVCTL;
  PRTMAT(a, C.NDEP, C.NDEP, C.NDEP, 2, lab.rows, 8, 2, lab.cols, 8, " ", 0, " ", 0, head2, n2,
         &C.MATWID, &C.MATDEC, C.LTRUE);
}

// " <count> cell(s)<words>" with the count right-justified in 10 characters.
void count_line(int32 count, const char* words, int32 n) {
  MnvCtl& C = MNVCTL;
  ENCDIC(count, C.PFIELD, 1, 10);
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, 10);
  PSBH(C.PLINE, C.PLEN, " cell", 5);
  if (count != 1) PSBH(C.PLINE, C.PLEN, "s", 1);
  PSBH(C.PLINE, C.PLEN, words, n);
  print_line();
}

void cannot_test() {
  PRTBLK(1);
  PRTSTR(" Boxs M-test cannot be performed.", 33);
  PRTBLK(1);
  NEEDLN(6);
}

}  // namespace

// Element (j, i) with j <= i lies at (j - 1) + i(i - 1)/2, so (2, 3) is at 1 + 3 = 4. P and A must
// not overlap, because A is written while P is still being read.
void TRIFUL(const real64* P, real64* A, const int32& n) {
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = 1; j <= i; ++j) {
      const real64 x = P[(j - 1) + i * (i - 1) / 2];
      A[(j - 1) + (i - 1) * n] = x;
      A[(i - 1) + (j - 1) * n] = x;
    }
}

// Forms the upper factor U of P = U'U row by row over the input. With n <= 0, D and e are left as
// they were; after a later failure P is partly overwritten.
void CHOLDT(real64* P, const int32& n, real64& D, int32& e, const real64& tol, int32& status) {
  if (n <= 0) {
    status = -1;
    return;
  }
  D = 1.0;
  e = 0;
  status = 0;
  auto at = [P](int32 r, int32 c) -> real64& { return P[(r - 1) + c * (c - 1) / 2]; };
  for (int32 i = 1; i <= n; ++i) {
    // The tolerance is relative to the input diagonal. That element is still intact here, because
    // earlier steps wrote only to rows above i.
    const real64 tau = std::fabs(at(i, i) * tol);
    real64 recip = 0.0;
    for (int32 j = i; j <= n; ++j) {
      real64 t = at(i, j);
      // Removes what the finished rows above explain. On the diagonal, t is then the part of
      // variable i not accounted for by the variables before it.
      for (int32 m = 1; m < i; ++m) t -= at(m, i) * at(m, j);
      if (j == i) {
        // An overflowed element has no determinant: the scaling below would never end.
        if (!std::isfinite(t)) {
          status = -1;
          return;
        }
        if (t <= tau) {
          if (t <= 0.0) {
            status = -1;
            return;
          }
          // The first weak pivot is kept and the factorisation goes on, so a weak pivot 3 gives
          // status 2. Pivot 1 equals its own input element, so with a tolerance below 1 it can
          // fail only by not being positive.
          if (status == 0) status = i - 1;
        }
        // D is held between 0.0625 and 1 so that a long product of pivots stays in range. A value
        // of 40 becomes 2.5 and then 0.15625 with e = 8, and 0.15625 * 256 = 40.
        D *= t;
        while (std::fabs(D) >= 1.0) {
          D *= 0.0625;
          e += 4;
        }
        while (std::fabs(D) < 0.0625) {
          D *= 16.0;
          e -= 4;
        }
        at(i, i) = std::sqrt(t);
        // The diagonal is handled first in the row, so its reciprocal is ready for the elements to
        // its right.
        recip = 1.0 / at(i, i);
      } else {
        at(i, j) = t * recip;
      }
    }
  }
}

// The caller must supply at least two cells with a log determinant, since m - 1 is a divisor, and
// those cells need a count above 1.
void BOXMT(const int32& p, const int32& k, const real64* N, const real64* lgdet, const real64& L,
           real64& M, real64& F, int32& df1, real64& df2, real64& chi, const real64& missing) {
  real64 total = 0.0, weighted = 0.0, s1 = 0.0, s2 = 0.0;
  int32 m = 0;
  for (int32 c = 1; c <= k; ++c) {
    if (lgdet[c - 1] == missing) continue;
    ++m;
    const real64 n = N[c - 1] - 1.0;
    total += N[c - 1];
    weighted += n * lgdet[c - 1];
    s1 += 1.0 / n;
    s2 += 1.0 / (n * n);
  }
  // This is the sum of n - 1 over the cells used, which matches the divisor CELMAT applied to the
  // pooled matrix behind L.
  const real64 nu = total - m;
  M = nu * L - weighted;
  const real64 f1 = p * (p + 1) * (m - 1) / 2.0;
  const real64 a1 = (2.0 * p * p + 3.0 * p - 1.0) * (s1 - 1.0 / nu) / (6.0 * (p + 1) * (m - 1));
  const real64 a2 = (p - 1.0) * (p + 2.0) * (s2 - 1.0 / (nu * nu)) / (6.0 * (m - 1));
  // The sign of delta selects the form of F below. For p = 2 and two cells of 11 cases, a1 =
  // 0.10833, a2 = 0.011667 and delta = -1/14400, so with f1 = 3 the second degrees of freedom are
  // 5 * 14400 = 72000.
  const real64 delta = a2 - a1 * a1;
  df1 = static_cast<int32>(f1);
  df2 = 0.0;
  // A difference of exactly 0 gives no second degrees of freedom: no F approximation either.
  if (a2 + 0.0001 * delta == a1 || delta == 0.0) {
    F = missing;
  } else {
    const real64 f2 = (f1 + 2.0) / std::fabs(delta);
    df2 = f2;
    // Cells of large case weights give a huge f2, which is still a sound F approximation (it
    // nears the chi-square one); only an f2 past the reals leaves no F.
    if (!std::isfinite(f2)) {
      F = missing;
      df2 = 0.0;
    } else if (delta > 0.0) {
      const real64 b = f1 / (1.0 - a1 - f1 / f2);
      F = M / b;
    } else {
      const real64 b = f2 / (1.0 - a1 + 2.0 / f2);
      F = f2 * M / (f1 * (b - M));
    }
  }
  // The chi-square form needs neither delta nor f2, so it is available even when F is missing. It
  // is used with df1 degrees of freedom.
  chi = (1.0 - a1) * M;
}

// P holds one packed SSCP of length T per cell and is overwritten by the factorisations; A and C
// are full work matrices, and Q collects the pooled triangle. A cell found too small or singular
// stays out of the pool and out of Box's M.
void CELMAT(real64* Wr, real64* A, real64* C, real64* lgdet, real64* P, real64* Q,
            const int32& ndep, int32* Wi) {
  MnvCtl& G = MNVCTL;
  MnvWka& K = MNVWKA;
  const int32 ncells = G.NCELNE;
  if (ncells <= 1 || ndep <= 1) return;
  if (G.DFWITH <= 0) {
    warn(NO_WITHIN_DF);
    return;
  }
  // Determinants cover the first p variables, while the printed matrices cover ndep. Packing by
  // columns puts the leading p variables first in the triangle, so CHOLDT can take p without
  // repacking.
  const int32 p = G.NVARTE;
  const int32 T = ndep * (ndep + 1) / 2;
  const real64 misval = G.MISVAL;
  const real64* xnobs = Wr + (K.IXNOBS - 1);
  const flag old = K.WSFGIV || K.RENGIV;
  const Labels lab{Wi + ((old ? K.IDPOLD : K.IDEPNM) - 1),
                   Wi + ((old ? K.IDPOLD : K.IDPNMR) - 1)};
  auto full = [ndep](real64* m, int32 i, int32 j) -> real64& {
    return m[(i - 1) + (j - 1) * ndep];
  };

  std::fill(Q, Q + T, 0.0);
  int32 n_one = 0, n_sing = 0, n_use = 0;
  real64 sumdf = 0.0;
  for (int32 c = 1; c <= ncells; ++c) {
    // The offset is widened before multiplying, since cells times T could pass the int32 range.
    real64* block = P + static_cast<size_t>(c - 1) * T;
    const real64 nc = xnobs[c - 1];
    // Set to missing before the checks, so a cell left early is skipped by BOXMT.
    lgdet[c - 1] = misval;
    real64 D = 0.0;
    int32 e = 0, status = 0;
    NEEDPG(12);
    PSBSET(G.PLINE, G.PLEN);
    PSBH(G.PLINE, G.PLEN, "Cell Number .. ", 15);
    PSBI(G.PLINE, G.PLEN, c);
    PSBEND(G.PLINE, G.PLEN);
    SETTTL(G.PLINE, G.PLEN);
    HDCONT(G.LTRUE);
    G.BANJST = G.LFALSE;

    TRIFUL(block, A, ndep);
    if (G.PCSSCP) print_matrix(A, lab, "Sum of Squares and Cross-Products matrix", 40);
    // The count is a sum of weights and may be fractional. This bound keeps the divisor nc - 1 at
    // 1 or more. The SSCP has been printed already, as it needs no divisor.
    if (nc < 2.0) {
      warn(CELL_FEW);
      ++n_one;
      // Both early exits and the normal end of the loop body pass length 0 to SETTTL, to undo the
      // cell title set above.
      SETTTL(G.PLINE, 0);
      continue;
    }
    for (int32 i = 0; i < ndep * ndep; ++i) C[i] = A[i] / (nc - 1.0);
    if (G.PCCOV) print_matrix(C, lab, "Variance-Covariance matrix", 26);
    if (G.PCCOR) {
      // Every standard deviation is formed before the correlations that divide by it.
      for (int32 i = 1; i <= ndep; ++i) full(A, i, i) = std::sqrt(std::max(0.0, full(C, i, i)));
      for (int32 i = 1; i <= ndep; ++i)
        for (int32 j = i + 1; j <= ndep; ++j) {
          real64 r = 0.0;
          // A variable without variance gets correlation 0 instead of a division by zero.
          if (std::fabs(full(A, i, i)) > G.DZERO && std::fabs(full(A, j, j)) > G.DZERO)
            r = full(C, i, j) / full(A, i, i) / full(A, j, j);
          full(A, i, j) = r;
          full(A, j, i) = r;
        }
      print_matrix(A, lab, "Correlation matrix with Standard Deviations on Diagonal", 55);
    }
    if (p > 1) {
      CHOLDT(block, p, D, e, G.TOLEPS, status);
      if (status != 0) {
        warn(CELL_SINGULAR);
        ++n_sing;
        SETTTL(G.PLINE, 0);
        continue;
      }
      ++n_use;
      // The block factored is the SSCP, not the covariance matrix, so p * ln(nc - 1) is taken off.
      // With p = 2 and 11 cases that is 2 * ln 10 = 4.605.
      lgdet[c - 1] = std::log(D) + e * LN2 - p * std::log(nc - 1.0);
      // From here D is the determinant itself, or misval when its exponential would overflow. The
      // logarithm stays usable for Box's M in both cases.
      D = lgdet[c - 1] > EXPMAX ? misval : std::exp(lgdet[c - 1]);
    } else {
      ++n_use;
    }
    int32 t = 0;
    // The SSCP is rebuilt from C because the factorisation may have replaced the block. The loops
    // run in packed order, so t simply counts up.
    for (int32 i = 1; i <= ndep; ++i)
      for (int32 j = 1; j <= i; ++j) Q[t++] += full(C, i, j) * (nc - 1.0);
    sumdf += nc - 1.0;

    if (p > 1) {
      NEEDPG(10);
      PRTBLK(1);
      if (D == misval) {
        PRTSTR(" Determinant overflows machine capacity.", 40);
        PRTBLK(1);
      } else {
        PSBSET(G.PLINE, G.PLEN);
        PSBH(G.PLINE, G.PLEN, " Determinant of ", 16);
        PSBH(G.PLINE, G.PLEN, "Covariance matrix of dependent variables = ", 43);
        put_real(D, 16, 5);
        print_line();
      }
      PSBSET(G.PLINE, G.PLEN);
      PSBH(G.PLINE, G.PLEN, " LOG(Determinant) = ", 20);
      PSBT(G.PLINE, G.PLEN, 60);
      put_real(lgdet[c - 1], 16, 5);
      print_line();
    }
    PRTBLK(1);
    PRTSTR(" - - - - - - - - - -", 20);
    PRTBLK(1);
    NEEDLN(p > 1 ? 7 : 3);
    SETTTL(G.PLINE, 0);
  }

  // Must come before the division by sumdf, which is 0 when no cell was pooled.
  if (n_use == 0) {
    warn(NO_USABLE_CELL);
    if (G.PHBOXM) cannot_test();
    SECRUL();
    return;
  }

  // Two pooled cells of 11 and 13 cases give a divisor of 10 + 12 = 22.
  for (int32 t = 0; t < T; ++t) Q[t] /= sumdf;
  // The full copy is made before CHOLDT overwrites Q below, so C can still be printed as the
  // pooled covariance matrix.
  TRIFUL(Q, C, ndep);
  PSBSET(G.PLINE, G.PLEN);
  PSBH(G.PLINE, G.PLEN, "Pooled within-cells Variance-Covariance matrix", 46);
  if (n_use < ncells) PSBH(G.PLINE, G.PLEN, " (non-singular cells)", 21);
  PSBEND(G.PLINE, G.PLEN);
  if (G.PCCOV) {
    char title[256];
    const int32 n = G.PLEN;
    // The title is copied out of the shared line buffer, so the printing does not depend on PLINE
    // staying unchanged.
    std::copy(G.PLINE, G.PLINE + n, title);
    print_matrix(C, lab, title, n);
  }

  real64 D = 0.0;
  int32 e = 0, status = 0;
  if (p > 1) {
    CHOLDT(Q, p, D, e, G.TOLEPS, status);
    if (status != 0) {
      warn(POOLED_SINGULAR);
      SECRUL();
      return;
    }
  }
  if (n_use < ncells) {
    NEEDPG(7);
    PRTBLK(1);
    count_line(n_one, " with only one observation.", 27);
    count_line(n_sing, " with singular Variance-Covariance matrix.", 42);
    // One usable cell leaves nothing to compare, and BOXMT would divide by m - 1 = 0.
    if (G.PHBOXM && n_use <= 1) {
      cannot_test();
      SECRUL();
      return;
    }
  }
  // With p at most 1 nothing was factored and D is still 0, so the logarithm below must not be
  // reached.
  if (p <= 1) {
    SECRUL();
    return;
  }

  // Q was already divided by its degrees of freedom, so the correction applied to the cell
  // logarithms is not needed here.
  const real64 L = std::log(D) + e * LN2;
  const real64 dp = L > EXPMAX ? misval : std::exp(L);
  PRTBLK(1);
  if (dp == misval) {
    PRTSTR(" Determinant overflows machine capacity.", 40);
    PRTBLK(1);
  } else {
    PSBSET(G.PLINE, G.PLEN);
    PSBH(G.PLINE, G.PLEN, " Determinant of ", 16);
    PSBH(G.PLINE, G.PLEN, "pooled Covariance matrix of dependent vars. = ", 46);
    PSBT(G.PLINE, G.PLEN, 63);
    put_real(dp, 15, 5);
    print_line();
  }
  PSBSET(G.PLINE, G.PLEN);
  PSBH(G.PLINE, G.PLEN, " LOG(Determinant) = ", 20);
  PSBT(G.PLINE, G.PLEN, 63);
  put_real(L, 15, 5);
  print_line();
  PRTBLK(1);

  if (G.PHBOXM) {
    real64 M = 0.0, F = 0.0, df2 = 0.0, chi = 0.0;
    int32 df1 = 0;
    // The full cell count is passed, not n_use, because BOXMT indexes the slots directly and
    // passes over those whose log determinant is misval.
    BOXMT(p, ncells, xnobs, lgdet, L, M, F, df1, df2, chi, misval);
    const real64 pf = F == misval ? misval : mnv::probability(SIGF(F, df1, df2));
    const real64 pchi = mnv::probability(SIGCHI(chi, df1));
    const char sep = CMNLOC.SEPCHR;
    SECRUL();
    NEEDPG(8);
    PRTBLK(1);
    PRTSTR(" Multivariate test for Homogeneity of Dispersion matrices", 57);
    PRTBLK(2);
    PSBSET(G.PLINE, G.PLEN);
    PSBH(G.PLINE, G.PLEN, " Boxs M = ", 10);
    PSBT(G.PLINE, G.PLEN, 31);
    put_real(M, 12, 5);
    print_line();
    if (F != misval) {
      PSBSET(G.PLINE, G.PLEN);
      PSBH(G.PLINE, G.PLEN, " F WITH (", 9);
      PSBI(G.PLINE, G.PLEN, df1);
      PSBH(G.PLINE, G.PLEN, &sep, 1);
      // The second degrees of freedom can be huge, so they are printed as a whole real and not
      // converted to int32. The probability above was taken with the untruncated value.
      PSBCNT(G.PLINE, G.PLEN, std::trunc(df2));
      PSBH(G.PLINE, G.PLEN, ") DF = ", 7);
      PSBT(G.PLINE, G.PLEN, 31);
      put_real(F, 12, 5);
      PSBH(G.PLINE, G.PLEN, ", P = ", 6);
      put_real(pf, 6, 3);
      PSBH(G.PLINE, G.PLEN, " (Approx.)", 10);
      print_line();
    }
    // Printed whether or not an F could be formed.
    PSBSET(G.PLINE, G.PLEN);
    PSBH(G.PLINE, G.PLEN, " Chi-Square with ", 17);
    PSBI(G.PLINE, G.PLEN, df1);
    PSBH(G.PLINE, G.PLEN, " DF = ", 6);
    PSBT(G.PLINE, G.PLEN, 31);
    put_real(chi, 12, 5);
    PSBH(G.PLINE, G.PLEN, ", P = ", 6);
    put_real(pchi, 6, 3);
    PSBH(G.PLINE, G.PLEN, " (Approx.)", 10);
    print_line();
    PRTBLK(1);
    NEEDLN(7);
  }
  SECRUL();
}
