// The SSCP matrix of the error term in progress, and the covariates swept out of it: the
// adjusted error SSCP of the dependent variables, their regression on the covariates, and the
// covariates' share of the standard errors of the parameter estimates.
#include <cmath>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"

namespace {

// Box for covariates that depend linearly on earlier variables; none is listed when every
// rejected covariate is a later copy of a repeated one.
void dependent_box(const real64* R, int32 ndep, int32 p, int32 q, const int32* Wi) {
  MnvCtl& C = MNVCTL;
  const int32 k = C.AVGPAS && C.NAVBLK > 0 ? C.NAVBLK : 1;
  const int32* anlnd = Wi + (MNVWKA.IANLND - 1);
  const int32* group = Wi + (MNVWKA.IVRSEL - 1);
  std::vector<int32> listed;
  for (int32 i = 1; i <= q; ++i) {
    if (R[(i - 1) + (i - 1) * ndep] != 0.0) continue;
    // In the averaged pass each variable stands for a block of k, and the first of its block names
    // it. With p 2 and k 3, covariate 1 is at position 2 * 3 + 1 = 7; without averaging it is at
    // 3.
    const int32 position = C.AVGPAS ? (p + i - 1) * k + 1 : p + i;
    const int32 v = anlnd[position - 1];
    if (v >= 1 && v <= ndep && group[v - 1] >= 0) listed.push_back(position);
  }
  // Only the box is skipped; ERRMAT still returns the degrees of freedom of the rejected
  // covariates.
  if (listed.empty()) return;

  NEEDPG(11);
  BOXBOT();
  BOXTOP();
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "For ", 4);
  APNAM9(C.PLINE, C.PLEN, MNVHDG.ERRNAM[MNVHDG.NERRT - 1]);
  PSBH(C.PLINE, C.PLEN, " error matrix, these/", 21);
  PSBH(C.PLINE, C.PLEN, "covariates appear LINEARLY DEPENDENT on/", 40);
  PSBH(C.PLINE, C.PLEN, "preceding variables ...$", 24);
  PSBEND(C.PLINE, C.PLEN);
  BOXLIN(CText(C.PLINE, C.PLEN), 1);
  const int32* names = Wi + (MNVWKA.IDEPNM - 1);
  for (int32 position : listed) {
    PSBSET(C.PLINE, C.PLEN);
    PSBX(C.PLINE, C.PLEN, 2);
    APNAME(C.PLINE, C.PLEN, names + 2 * (position - 1));
    PSBH(C.PLINE, C.PLEN, "$", 1);
    PSBEND(C.PLINE, C.PLEN);
    BOXLIN(CText(C.PLINE, C.PLEN), 2);
  }
  PSBSET(C.PLINE, C.PLEN);
  PSBI(C.PLINE, C.PLEN, static_cast<int32>(listed.size()));
  PSBH(C.PLINE, C.PLEN, " D.F. will be returned to this error term.$", 43);
  PSBEND(C.PLINE, C.PLEN);
  BOXLIN(CText(C.PLINE, C.PLEN), 2);
  BOXTOP();
  BOXBOT();
  SECRUL();
  PRTBLK(1);
  NEEDLN(1);
}

}  // namespace

// Builds the error SSCP in sserr, factors its covariate block, and uses that factor to turn the
// dependent-by-covariate block first into the regression SSCP and then into coefficients. The
// caller must have set ERRCOD, NERRT, the error degrees of freedom and DFHYP; the last three
// counts are corrected here when covariates are dropped. On return only the upper triangle of the
// dependent block is adjusted, and ERRSTA mirrors it.
void ERRMAT(real64* sswth, real64* ssres, const real64* orthe, real64* sserr, real64* sse,
            real64* errunc, real64* sshyp, real64* svrgu, real64* svsde, real64* svcov,
            const real64* sstot, real64* Wr, int32* Wi, const int32& ndep, const int32& ncells,
            const int32& ndvar) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  MnvHdg& H = MNVHDG;
  const int32 n = ndep;
  const int32 p = ndvar, q = C.NCOV;
  const int32 slot = H.NERRT;
  const bool first_pass = !C.AVGPAS;
  auto at = [n](real64* a, int32 i, int32 j) -> real64& { return a[(i - 1) + (j - 1) * n]; };

  // Every error term starts from the decomposition's standard-error factors.
  real64* saver = Wr + (K.ISAVER - 1);
  // The covariate share is added to saver in place further down; without this copy it would pile
  // up from one error term to the next.
  LRMOVE(Wr + (K.ITRISV - 1), saver, ncells);

  // The error SSCP by its source.
  int32 source = H.ERRCOD >= 1 && H.ERRCOD <= 3 ? H.ERRCOD : 4;
  // With no error degrees of freedom the whole matrix is set to zero, whatever the code.
  if (H.DFERR <= 0) source = 5;
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= j; ++i) {
      real64 s = 0.0;
      switch (source) {
        case 1: s = at(sswth, i, j); break;
        // The residual SSCP is read from its lower triangle, the within-cells one from its upper,
        // so the subscripts are reversed on purpose.
        case 2: s = at(ssres, j, i); break;
        case 3: s = at(sswth, i, j) + at(ssres, j, i); break;
        case 4: {
          const int32 rows = H.HCLAST - H.HCFRST + 1;
          // An effect used as error term contributes the cross-products of its own rows of orthe:
          // rows 3 to 5 make a sum of three products. An empty range leaves 0.
          if (H.HCFRST >= 1 && rows >= 1)
            s = DOTP(0.0, &orthe[(H.HCFRST - 1) + (i - 1) * ncells], 1, rows,
                     &orthe[(H.HCFRST - 1) + (j - 1) * ncells], 1);
          break;
        }
        default: break;
      }
      at(sserr, i, j) = s;
      at(sserr, j, i) = s;
      // Copies from before the adjustment, upper triangle in errunc and lower in sse, since sserr
      // is changed in place.
      at(errunc, i, j) = s;
      at(sse, j, i) = s;
    }

  if (C.AVGPAS) {
    AVGBLK(sserr, n, C.ANLNVR, p + q);
    for (int32 j = 1; j <= n; ++j)
      for (int32 i = 1; i <= j; ++i) at(errunc, i, j) = at(sserr, i, j);
  }

  // Total standard deviations of the slot.
  if (slot >= 1 && slot <= C.MXERDF) {
    real64* totsd = Wr + (K.ITOTSD - 1) + n * (slot - 1);
    for (int32 i = 1; i <= n; ++i) {
      const real64 ss = sstot[(i - 1) + (i - 1) * n];
      totsd[i - 1] = C.TOTWGT > 1.0 && ss > 0.0 ? std::sqrt(ss / (C.TOTWGT - 1.0)) : 0.0;
    }
  }

  // Cleared before the early return, so that error_df and PESTAB do not use a count dropped from
  // an earlier term.
  C.NCOVDR = 0;
  if (q == 0) return;
  // R and T point into sserr, so factoring and solving them changes that matrix directly.
  real64* R = &at(sserr, p + 1, p + 1);   // covariate block
  real64* T = &at(sserr, 1, p + 1);       // dependent rows of the covariate columns
  real64* corwrk = Wr + (K.IWORK3 - 1);
  const bool residuals = (C.PLRES || C.RSCASE) && C.RSERRT == H.ERRCOD;

  if (H.DFERR > 0) {
    std::vector<real64> scale(static_cast<size_t>(q));
    const int32 first = p + 1;
    REFSCL(scale.data(), first, q, Wr);
    int32 nrej = 0;
    CHOLRF(R, n, q, C.LTRUE, C.TOLEPS, nrej, scale.data());

    bool share = first_pass;
    if (nrej != 0) {
      int32 nd = 0;
      for (int32 i = 1; i <= q; ++i)
        if (R[(i - 1) + (i - 1) * n] == 0.0) ++nd;
      dependent_box(R, n, p, q, Wi);
      // The caller took one degree of freedom per covariate, and a rejected one gives it back: 20
      // less 3 covariates is 17, and with one rejected 18, while DFHYP falls from 3 to 2.
      H.DFERR += nd;
      H.ERRDFR += nd;
      C.NCOVDR = nd;
      H.DFHYP -= nd;
      if (first_pass && H.DFHYP <= 0) {
        // No covariate is left: nothing is adjusted and every coefficient is 0.
        for (int32 j = p + 1; j <= p + q; ++j)
          for (int32 i = 1; i <= p; ++i) at(sserr, i, j) = 0.0;
        for (int32 j = 1; j <= p; ++j)
          for (int32 i = 1; i <= p; ++i) at(sshyp, i, j) = 0.0;
        if (p <= 1) {
          for (int32 i = 2; i <= n; ++i) svrgu[(slot - 1) + (i - 1) * 13] = 0.0;
        } else {
          LRMOVE(sserr, svrgu, n * n);
        }
        if (residuals)
          for (int32 j = 1; j <= q; ++j)
            for (int32 i = 1; i <= p; ++i) svcov[(i - 1) + (j - 1) * p] = 0.0;
        return;
      }
    }

    if (share) {
      // The inverse of R in the leading block of the hypothesis block.
      for (int32 j = 1; j <= q; ++j)
        for (int32 i = 1; i <= j; ++i) at(sshyp, i, j) = R[(i - 1) + (j - 1) * n];
      DOTMAT(sshyp, n, q, C.DZERO);
      // The root of the sum of squares along a row of the inverse factor is the covariate's
      // standard-error multiplier: a row of 0.3 and 0.4 gives 0.5.
      for (int32 i = 1; i <= q; ++i) {
        real64 s = 0.0;
        for (int32 j = i; j <= q; ++j) s += at(sshyp, i, j) * at(sshyp, i, j);
        if (slot >= 1 && slot <= C.MXERDF) at(svsde, p + i, slot) = std::sqrt(s);
      }
      // This starting range is empty, so no row counts as constant when there is no constant
      // effect.
      int32 cfirst = 0, clast = -1;
      if (C.CSPEFF >= 1) {
        cfirst = Wi[K.INDFCU - 1 + C.CSPEFF - 1];
        clast = cfirst + Wi[K.INDFTS - 1 + C.CSPEFF - 1] - 1;
      }
      const real64* estim = Wr + (K.IESTIM - 1);
      const real64* gmean = Wr + (K.IGMEAN - 1);
      real64* work = Wr + (K.IWORK1 - 1);
      std::vector<real64> x(static_cast<size_t>(q));
      for (int32 i = 1; i <= ncells; ++i) {
        const bool constant = i >= cfirst && i <= clast;
        // For the constant effect the covariates are measured from their grand means. PESTAB
        // centres the coefficients the same way, and the two must agree.
        for (int32 l = 1; l <= q; ++l)
          x[l - 1] = estim[(i - 1) + (p + l - 1) * ncells] - (constant ? gmean[p + l - 1] : 0.0);
        // Accumulates the squared length of x times the inverse factor, the variance added by
        // estimating the covariate coefficients.
        real64 w = 0.0;
        for (int32 j = 1; j <= q; ++j) {
          real64 s = 0.0;
          for (int32 l = 1; l <= j; ++l) s += x[l - 1] * at(sshyp, l, j);
          w += s * s;
        }
        work[i - 1] = w;
        // The two parts combine as variances: a factor of 0.3 and a share of 0.16 give the root of
        // 0.25, which is 0.5.
        saver[i - 1] = std::sqrt(saver[i - 1] * saver[i - 1] + w);
      }
    }

    const int32 mode3 = 3;
    // After this step the products of the rows of T are the regression SSCP, so the sums below
    // must run before the second TRIINV call turns T into coefficients.
    TRIINV(R, T, n, q, p, mode3, corwrk);
  }

  // The regression SSCP, the adjusted error SSCP (upper triangle) and the coefficients.
  for (int32 j = 1; j <= p; ++j)
    for (int32 i = 1; i <= j; ++i) {
      real64 s = 0.0;
      for (int32 l = 1; l <= q; ++l) s += at(sserr, i, p + l) * at(sserr, j, p + l);
      at(sshyp, i, j) = s;
      at(sshyp, j, i) = s;
      // Only the upper triangle is reduced; the lower one keeps the unadjusted values.
      at(sserr, i, j) -= s;
    }
  const int32 mode1 = 1;
  TRIINV(R, T, n, q, p, mode1, corwrk);

  // The averaged pass stops here, which leaves the first pass's coefficients in svrgu for PAREST.
  if (!first_pass) return;
  // One dependent variable keeps a row of coefficients per error-term slot in a table of 13 rows,
  // since PAREST covers all the terms at the end. Several variables keep only the matrix of the
  // current term.
  if (p <= 1) {
    for (int32 i = 2; i <= n; ++i) svrgu[(slot - 1) + (i - 1) * 13] = at(sserr, 1, i);
  } else {
    LRMOVE(sserr, svrgu, n * n);
  }
  if (residuals)
    for (int32 j = 1; j <= q; ++j)
      for (int32 i = 1; i <= p; ++i) svcov[(i - 1) + (j - 1) * p] = at(sserr, i, p + j);
}
