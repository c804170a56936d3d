// Statistics of the error term in progress: the error standard deviations and correlations,
// Bartlett's test of sphericity and F(max), the sphericity block of a within-subject effect,
// the error matrices PRINT ERROR asks for, and the Cholesky factor the multivariate tests use.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/control/workarea.h"

using mnv::print_line;

namespace {

// ERRSTA reads the error SSCP that ERRMAT leaves in sserr and derives standard deviations,
// correlations and tests from it, printing as it goes through helpers that build each line in the
// shared PLINE buffer. The order matters because matrices are reused: ssead holds correlations,
// then a Cholesky factor, then the SSCP again, and sserr itself is factored last. Results for
// later steps go to the shared control blocks, chiefly RACCUM, NNZERR and NCVREJ, and to svsde and
// diage.
void append_real(const real64& x, int32 width, int32 decimals) {
  MnvCtl& C = MNVCTL;
  ENCDCC(x, C.PFIELD, 1, width, decimals, 0.0);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, width);
}

// "Tests involving ..." above the statistics of a within-subjects analysis.
void tests_heading() {
  MnvCtl& C = MNVCTL;
  NEEDLN(0);
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "Tests involving ", 16);
  // HDGSEL is both the switch and the number of characters of WSENAM to print; zero selects the
  // between-subjects wording.
  if (MNVHDG.HDGSEL > 0) {
    PSBH(C.PLINE, C.PLEN, "'", 1);
    PSBH(C.PLINE, C.PLEN, MNVWKA.WSENAM, MNVHDG.HDGSEL);
    PSBH(C.PLINE, C.PLEN, "'", 1);
    PSBH(C.PLINE, C.PLEN, " Within-Subject Effect.", 23);
  } else {
    PSBH(C.PLINE, C.PLEN, "Between-Subjects Effects.", 25);
  }
  print_line();
  PRTBLK(1);
  NEEDLN(2);
}

// Box for a singular error matrix, listing the variables whose pivots were rejected.
void singular_box(const real64* L, int32 ndep, int32 p, const void* depnm) {
  MnvCtl& C = MNVCTL;
  NEEDPG(12);
  BOXBOT();
  BOXTOP();
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "The ", 4);
  APNAM9(C.PLINE, C.PLEN, MNVHDG.ERRNAM[MNVHDG.NERRT - 1]);
  PSBH(C.PLINE, C.PLEN, " error matrix is SINGULAR./", 27);
  PSBH(C.PLINE, C.PLEN, "These variables are LINEARLY DEPENDENT/", 39);
  PSBH(C.PLINE, C.PLEN, "on preceding ones ..$", 21);
  PSBEND(C.PLINE, C.PLEN);
  BOXLIN(CText(C.PLINE, C.PLEN), 1);
  const int32* names = static_cast<const int32*>(depnm);
  for (int32 i = 1; i <= p; ++i) {
    // A zero on the factor's diagonal marks a rejected pivot; the other variables are not listed.
    if (L[(i - 1) + (i - 1) * ndep] != 0.0) continue;
    PSBSET(C.PLINE, C.PLEN);
    PSBX(C.PLINE, C.PLEN, 2);
    APNAME(C.PLINE, C.PLEN, names + 2 * (i - 1));
    PSBH(C.PLINE, C.PLEN, "$", 1);
    PSBEND(C.PLINE, C.PLEN);
    BOXLIN(CText(C.PLINE, C.PLEN), 2);
  }
  BOXLIN("Multivariate tests will be skipped.$", 2);
  BOXTOP();
  BOXBOT();
  SECRUL();
}

}  // namespace

// Prints the leading p by p part of X, where p is NVARTE and ndep is only the stride between
// columns. The title is built in PLINE and handed to PRTMAT, so nothing may write to PLINE between
// the two.
void ERRPRM(int32* Wi, const real64* X, const int32& ndep, const void* colnames,
            const int32& kind) {
  MnvCtl& C = MNVCTL;
  static constexpr const char* KIND[3] = {"Sum-of-Squares and Cross-Products",
                                          "Variances and Covariances",
                                          "Correlations with Std. Devs. on Diagonal"};
  // Keeps the title index inside KIND: 0 is taken as 1 and 7 as 3.
  const int32 k = std::clamp(kind, 1, 3);
  PSBSET(C.PLINE, C.PLEN);
  if (C.AVGPAS) PSBH(C.PLINE, C.PLEN, "AVERAGED ", 9);
  if (C.NCOV > 0) PSBH(C.PLINE, C.PLEN, "Adjusted ", 9);
  APNAM9(C.PLINE, C.PLEN, MNVHDG.ERRNAM[MNVHDG.NERRT - 1]);
  PSBX(C.PLINE, C.PLEN, 1);
  PSBH(C.PLINE, C.PLEN, KIND[k - 1], static_cast<int32>(std::strlen(KIND[k - 1])));
  PSBEND(C.PLINE, C.PLEN);
  const int32 p = C.NVARTE;
  const void* rows = Wi + (MNVWKA.IDEPNM - 1);
  PRTMAT(X, ndep, p, p, 2, rows, C.MATLBW, 2, colnames, C.MATLBW, "", 0, "", 0, C.PLINE,
         C.PLEN, &C.MATWID, &C.MATDEC, C.LTRUE);
  SECRUL();
}

// Expects sserr as an ndep by ndep matrix stored by columns, with the adjusted values in its upper
// triangle. Call it after ERRMAT, which also settles ERRDFR and DFERR when covariates are dropped.
// With a single variable, no error degrees of freedom or printing held back it returns before the
// final factorization, so sserr then still holds sums of squares.
void ERRSTA(real64* sserr, real64* ssead, real64* svsde, real64* stdev, const void* dpnmr,
            const int32& ndep, real64* ssvec, real64* ssmod, real64* wtabl,
            real64* diage, int32* Wi, const real64* /*sswth*/, const real64* /*ssres*/,
            const real64* /*orthe*/, const int32& /*ncells*/, const real64* /*errunc*/,
            const void* depnm, const real64* /*gmean*/, const real64* /*sstot*/,
            const flag& varcov) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const int32 n = ndep;
  const int32 p = C.NVARTE;
  const int32 slot = H.NERRT;
  // The integer and real work areas are addressed as one storage here, so the real view is taken
  // from Wi.
  const real64* Wr = reinterpret_cast<const real64*>(Wi);
  auto at = [n](real64* a, int32 i, int32 j) -> real64& { return a[(i - 1) + (j - 1) * n]; };
  // Without positive degrees of freedom the factor is 0, which makes every standard deviation 0
  // instead of dividing by zero. With 25 degrees of freedom t is 0.04 and ERRDFS 0.2, so a sum of
  // squares of 100 gives a standard deviation of 2.
  const real64 t = H.ERRDFR > 0.0 ? 1.0 / H.ERRDFR : 0.0;
  const bool pr = C.AVGPAS || !(C.PSAVO && C.WSDFLG);

  H.ERRDFS = std::sqrt(t);
  // A missing value set by the caller for too few degrees of freedom is kept. Otherwise this is
  // the error sum of squares of the first variable, which stands when there is only one.
  if (!ISSYSM(C.RACCUM)) C.RACCUM = at(sserr, 1, 1);
  C.NNZERR = CAPCNT(H.ERRDFR);
  // The singular count belongs to this error term: a count left by an earlier hypothesis
  // must not cancel the regression test of this one.
  H.NCVREJ = 0;
  bool header = false;

  // Standard deviations. An error sum of squares negligible beside the variable's total
  // about its mean is rounding noise and taken as 0.
  std::vector<real64> sd(static_cast<size_t>(std::max(p, 1)), 0.0);
  {
    std::vector<real64> scale(static_cast<size_t>(std::max(p, 1)));
    if (p >= 1) REFSCL(scale.data(), 1, p, Wr);
    for (int32 i = 1; i <= p; ++i) {
      const real64 s = at(sserr, i, i);
      const real64 d = scale[i - 1];
      sd[i - 1] = s > 0.0 && !QZRDIF(s + d, d, 1.0) ? std::sqrt(s) * H.ERRDFS : 0.0;
      stdev[i - 1] = sd[i - 1];
      at(ssead, i, i) = sd[i - 1];
      // The averaged pass must not write here: ERRSDV and PESTAB read this table later and need
      // the values of the untouched variables.
      if (!C.AVGPAS && slot >= 1 && slot <= C.MXERDF) at(svsde, i, slot) = sd[i - 1];
    }
  }
  // Reset in the first pass only, so that whatever that pass leaves here is still present in the
  // averaged one.
  if (!C.AVGPAS) {
    C.EPSGG = C.MISVAL;
    C.EPSHF = C.MISVAL;
    C.EPSLB = C.MISVAL;
  }

  // The dependent block is made symmetric from its adjusted upper triangle before anything
  // reads its lower one: the sphericity block works on the adjusted matrix throughout.
  for (int32 j = 1; j <= p; ++j)
    for (int32 i = 1; i < j; ++i) at(sserr, j, i) = at(sserr, i, j);

  const bool wanted = C.PECOR || C.PPCOMP || C.PCCOVF || C.PLZCOR || C.WSDFLG;
  if (p > 1 && H.DFERR > 0 && wanted) {
    for (int32 j = 2; j <= p; ++j)
      for (int32 i = 1; i < j; ++i) {
        // With a cross-product of 30, t 0.04 and standard deviations 2 and 1.5, this is 1.2 / 2 /
        // 1.5 = 0.4. A zero standard deviation gives a missing correlation.
        const real64 r = sd[i - 1] != 0.0 && sd[j - 1] != 0.0
                             ? at(sserr, i, j) * t / sd[i - 1] / sd[j - 1]
                             : C.MISVAL;
        at(ssead, i, j) = r;
        at(ssead, j, i) = r;
      }
    // Printed before the diagonal is replaced below, while it still holds the standard deviations
    // the title announces.
    if (C.PECOR && pr) ERRPRM(Wi, ssead, n, dpnmr, 3);

    real64 smax = sd[0], smin = sd[0];
    for (int32 i = 1; i <= p; ++i) {
      smax = std::max(smax, sd[i - 1]);
      smin = std::min(smin, sd[i - 1]);
      // From here on ssead is a true correlation matrix with a unit diagonal. A variable without
      // error variance gets a row and column of zeros, which also clears the missing values stored
      // above.
      if (sd[i - 1] != 0.0) {
        at(ssead, i, i) = 1.0;
      } else {
        for (int32 k = 1; k <= p; ++k) {
          at(ssead, i, k) = 0.0;
          at(ssead, k, i) = 0.0;
        }
      }
    }
    // The ratio of the largest to the smallest variance: standard deviations 6 and 2 give 9. It is
    // missing when the smallest is 0.
    const real64 fmax = smin != 0.0 ? (smax / smin) * (smax / smin) : C.MISVAL;
    if (C.PPCOMP && pr) ERRPCA(ssead, ssvec, ssmod, wtabl, stdev, n, 1, Wi);

    const bool bartlett = C.PECOR && !(C.WSDFLG && !C.AVGPAS && H.HDGSEL > 0);
    const int32 dfb = p * (p - 1) / 2;
    real64 chi = C.MISVAL, sig = C.MISVAL, logdet = C.MISVAL;
    if (bartlett) {
      // A correlation matrix is judged on its own unit diagonal, not on the raw variables.
      const std::vector<real64> none(static_cast<size_t>(p), 0.0);
      int32 nrej = 0;
      // The factor replaces the correlations in ssead, so ERRPCA has to have used them already. If
      // a pivot is rejected, the determinant, chi-square and significance stay missing.
      CHOLRF(ssead, n, p, C.LFALSE, C.TOLEPS, nrej, none.data());
      if (nrej == 0) {
        logdet = 0.0;
        for (int32 i = 1; i <= p; ++i) logdet += std::log(at(ssead, i, i));
        // The determinant is the square of the product of the factor's diagonal, hence twice the
        // sum of logs.
        logdet *= 2.0;
        // With p 4, 25 degrees of freedom and a log determinant of -0.5 this is (13/6 - 25) *
        // -0.5, about 11.42, on 6 degrees of freedom.
        chi = ((2.0 * p + 5.0) / 6.0 - H.ERRDFR) * logdet;
        const real32 s = SIGCHI(chi, dfb);
        sig = s <= 1.0f ? static_cast<real64>(s) : C.MISVAL;
      }
    }

    if (MNVWKA.WSFGIV && (C.PSAVER || H.HDGSEL > 0) && !varcov) {
      tests_heading();
      header = true;
    }
    if (bartlett) {
      PRTBLK(1);
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " Statistics for ", 16);
      if (C.AVGPAS) PSBH(C.PLINE, C.PLEN, "AVERAGED ", 9);
      if (C.NCOV > 0) PSBH(C.PLINE, C.PLEN, "ADJUSTED ", 9);
      APNAM9(C.PLINE, C.PLEN, H.ERRNAM[slot - 1]);
      PSBH(C.PLINE, C.PLEN, " correlations", 13);
      print_line();
      PRTBLK(1);
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " Log(Determinant) =       ", 26);
      append_real(logdet, 16, 5);
      print_line();
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " Bartlett test of sphericity = ", 31);
      append_real(chi, 10, 5);
      PSBH(C.PLINE, C.PLEN, " with ", 6);
      PSBI(C.PLINE, C.PLEN, dfb);
      PSBH(C.PLINE, C.PLEN, " D. F.", 6);
      print_line();
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " Significance =           ", 26);
      append_real(sig, 15, 3);
      print_line();
      PRTBLK(1);
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " F(max) criterion =           ", 30);
      append_real(fmax, 11, 5);
      PSBH(C.PLINE, C.PLEN, " with ", 6);
      PSBH(C.PLINE, C.PLEN, "(", 1);
      PSBI(C.PLINE, C.PLEN, p);
      PSBH(C.PLINE, C.PLEN, &CMNLOC.SEPCHR, 1);
      PSBCNT(C.PLINE, C.PLEN, H.ERRDFR);
      PSBH(C.PLINE, C.PLEN, ") D. F.", 7);
      print_line();
      NEEDLN(9);
      SECRUL();
    }

    if (C.WSDFLG && !C.AVGPAS && H.HDGSEL > 0 && !varcov) {
      if (!header) tests_heading();
      SPHTST(sserr, ssvec, n, Wr);
    }
  }

  // Puts the SSCP back into the lower triangle of ssead, over the correlations or their factor,
  // before sserr is itself factored below.
  for (int32 j = 1; j <= p; ++j)
    for (int32 i = 1; i <= j; ++i) at(ssead, j, i) = at(sserr, i, j);

  if (p <= 1 || H.DFERR <= 0 || !pr) return;
  if (C.PCCOVF) ERRPCA(ssead, ssvec, ssmod, wtabl, stdev, n, 2, Wi);
  if (C.PECOV) {
    // The covariances are built in ssvec so that sserr stays unscaled for the SSCP print and the
    // factorization.
    for (int32 j = 1; j <= p; ++j)
      for (int32 i = 1; i <= p; ++i) at(ssvec, i, j) = at(sserr, i, j) * t;
    ERRPRM(Wi, ssvec, n, dpnmr, 2);
  }
  if (C.PESSCP) ERRPRM(Wi, sserr, n, dpnmr, 1);

  // The factor of the error SSCP for the multivariate tests.
  std::vector<real64> scale(static_cast<size_t>(p));
  REFSCL(scale.data(), 1, p, Wr);
  CHOLRF(sserr, n, p, C.LFALSE, C.TOLEPS, H.NCVREJ, scale.data());
  // The missing RACCUM makes PESTAB show coefficients without standard errors or tests, and the
  // driver sets DFHYP to 0 on a non-zero NCVREJ.
  if (H.NCVREJ > 0) {
    singular_box(sserr, n, p, depnm);
    C.RACCUM = C.MISVAL;
    return;
  }
  C.RACCUM = 0.0;
  C.NNZERR = 0;
  // Replaces the degrees-of-freedom count in NNZERR by the number of non-zero pivots, and RACCUM
  // by half the log determinant: pivots 2 and 5 give log 10, where the determinant is 100.
  for (int32 i = 1; i <= p; ++i) {
    const real64 l = at(sserr, i, i);
    diage[i - 1] = l;
    if (l != 0.0) {
      ++C.NNZERR;
      C.RACCUM += std::log(l);
    }
  }
}
