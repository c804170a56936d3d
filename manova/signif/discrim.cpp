// Discriminant analysis of an effect and canonical analysis of the dependent variables against
// the covariates, both from the eigenvectors of the hypothesis just tested. Every table is
// computed whole and printed when its DISCRIM keyword asks for it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "manova/signif/signif.h"

namespace {

// The table title goes to PLINE, from where the matrix printer takes it as its heading.
void title(const char* text) {
  PSBSET(MNVCTL.PLINE, MNVCTL.PLEN);
  PSBH(MNVCTL.PLINE, MNVCTL.PLEN, text, static_cast<int32>(std::strlen(text)));
  PSBEND(MNVCTL.PLINE, MNVCTL.PLEN);
}

// A table of canonical variables: rows named (names != null) or numbered from `first`, columns
// numbered.
void print(const real64* a, int32 lda, int32 nrow, int32 ncol, const void* names, int32 first,
           const char* corner, const char* sub, const char* text) {
  MnvCtl& C = MNVCTL;
  real64 blank = 0.0;
  CHBLKN(&blank, 1, 8);
  title(text);
  const int32 kind = names ? 8 : -first;
  PRTMAT(a, lda, nrow, ncol, 2, names ? names : &blank, kind, 2, &blank, 0, corner,
         static_cast<int32>(std::strlen(corner)), sub, static_cast<int32>(std::strlen(sub)),
         C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);
}

// Variance explained: column `own` holds 100 * (sum of squared correlations) / nvar per
// canonical variable, the other plain column that share times r2; the cumulative columns follow
// each.
void variance(real64* T, int32 ldt, const real64* cor, int32 ldc, int32 nvar, int32 nfn,
              const real64* r2, int32 own, const char* text) {
  const int32 other = own == 1 ? 3 : 1;
  const real64 miss = MNVCTL.MISVAL;
  auto at = [T, ldt](int32 i, int32 j) -> real64& { return T[(i - 1) + (j - 1) * ldt]; };
  // A missing correlation leaves its row missing, and every running sum from there on.
  auto sum = [&](int32 j, int32 k) {
    if (ISSYSM(at(j, k - 1)) || (j > 1 && ISSYSM(at(j - 1, k)))) return miss;
    return at(j, k - 1) + (j > 1 ? at(j - 1, k) : 0.0);
  };
  for (int32 j = 1; j <= nfn; ++j) {
    real64 s = 0.0;
    bool known = true;
    for (int32 i = 1; i <= nvar && known; ++i) {
      const real64 x = cor[(i - 1) + (j - 1) * ldc];
      known = !ISSYSM(x);
      s += known ? x * x : 0.0;
    }
    at(j, own) = known ? 100.0 * s / nvar : miss;
    at(j, other) = known ? at(j, own) * r2[j - 1] : miss;
    at(j, 2) = sum(j, 2);
    at(j, 4) = sum(j, 4);
  }
  static const char LABELS[] = " Pct Var DEP Cum Pct DEP Pct Var COV Cum Pct COV";
  title(text);
  MnvCtl& C = MNVCTL;
  real64 blank = 0.0;
  CHBLKN(&blank, 1, 8);
  PRTMAT(T, ldt, nfn, 4, 2, &blank, 0, 3, LABELS, 12, "CAN. VAR.", 9, "", 0, C.PLINE, C.PLEN,
         &C.MATWID, &C.MATDEC, C.LFALSE);
  SECRUL();
}

}  // namespace

void DISCAN(real64* Wr, real64* V, const real64* B, real64* R, const real64* EST, const real64* E,
            const int32& ndep, const int32& ncells, real64* x, int32* Wi, const int32& L) {
  const MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  if (!C.DSCFLG) {
    SETTTL("", 0);
    return;
  }
  const int32 p = C.NVARTE, nfn = H.NDISFN, nsig = H.NSIGRT;
  const int32 nq = C.NCOV - C.NCOVDR;
  const real64* sd = Wr + (MNVWKA.ISTDEV - 1);
  const void* names = Wi + (MNVWKA.IDEPNM - 1);
  auto v = [V, ndep](int32 i, int32 j) { return V[(i - 1) + (j - 1) * ndep]; };
  auto r = [R, L](int32 i, int32 j) -> real64& { return R[(i - 1) + (j - 1) * L]; };
  HDCONT(1);

  if (C.DSRAW || C.DSSTAN) {
    for (int32 j = 1; j <= nfn; ++j)
      for (int32 i = 1; i <= p; ++i) r(i, j) = v(i, j) * H.ERRDFS;
    if (C.DSRAW) {
      print(R, L, p, nfn, names, 0, "Variable", "Function No.",
            "Raw discriminant function coefficients");
      SECRUL();
    }
  }
  if (C.DSSTAN) {
    for (int32 j = 1; j <= nfn; ++j)
      for (int32 i = 1; i <= p; ++i) r(i, j) *= sd[i - 1];
    print(R, L, p, nfn, names, 0, "Variable", "Function No.",
          "Standardized discriminant function coefficients");
    SECRUL();
  }

  if (nsig > 0) {
    if (C.DSESTM && H.HCFRST != 0 && !C.AVGPAS) {
      H.HCLAST = H.HCFRST + H.DFHYP - 1;
      const int32 m = C.NDEP - p;   // covariates among the analysis variables
      for (int32 col = H.HCFRST, k = 1; col <= H.HCLAST; ++col, ++k) {
        auto est = [EST, ncells, col](int32 i) { return EST[(col - 1) + (i - 1) * ncells]; };
        for (int32 i = 1; i <= p; ++i) {
          x[i - 1] = est(i);
          // The effect's parameters with the covariates' share taken out.
          if (nq > 0)
            for (int32 t = 1; t <= m; ++t) x[i - 1] -= est(p + t) * B[(i - 1) + (p + t - 1) * ndep];
        }
        for (int32 u = 1; u <= nsig; ++u) {
          real64 s = 0.0;
          for (int32 i = 1; i <= p; ++i) s += x[i - 1] * v(i, u);
          r(k, u) = s * H.ERRDFS;
        }
      }
      print(R, L, H.DFHYP, nsig, nullptr, H.HCFRST, " Parameter", "Canonical Variable",
            "Estimates of effects for canonical variables");
      SECRUL();
    }

    if (C.DSCOR) {
      auto e = [E, ndep](int32 i, int32 k) { return E[(i - 1) + (k - 1) * ndep]; };
      for (int32 u = 1; u <= nfn; ++u)
        for (int32 i = 1; i <= p; ++i) {
          real64 s = 0.0;
          for (int32 k = 1; k <= p; ++k) s += (k <= i ? e(i, k) : e(k, i)) * v(k, u);
          // A dependent without error variance has no correlation to show.
          r(i, u) = sd[i - 1] > 0.0 && H.ERRDFS > 0.0 ? s / sd[i - 1] / H.ERRDFS : C.MISVAL;
        }
      print(R, L, p, nfn, names, 0, "Variable", "Canonical Variable",
            "Correlations between DEPENDENT and canonical variables");
      if (H.DSROT < 2) SETTTL("", 0);
      SECRUL();
      // The rotation leaves its transformation matrix in V.
      if (H.DSROT >= 2)
        ROTCAN(V, R, Wr + (MNVWKA.IEIGEN - 1), Wr + (MNVWKA.IWORK1 - 1),
               Wr + (MNVWKA.IWORK2 - 1), ndep, L, 2, Wi);
    }
  }
  SETTTL("", 0);
}

void CANREG(real64* V, real64* M, real64* R, const real64* B, const real64* S, real64* d,
            const int32& ndep, const int32& ncells, const real64* r2, int32* Wi, real64* Wr) {
  (void)ncells;
  const MnvCtl& C = MNVCTL;
  const MnvHdg& H = MNVHDG;
  if (!C.DSCFLG) {
    SETTTL("", 0);
    return;
  }
  const int32 p = C.NVARTE, q = C.NCOV, n = p + q, nfn = H.NDISFN;
  const char* names = reinterpret_cast<const char*>(Wi + (MNVWKA.IDEPNM - 1));
  const char* cnames = names + 8 * p;
  auto at = [ndep](real64* A, int32 i, int32 j) -> real64& { return A[(i - 1) + (j - 1) * ndep]; };
  auto s = [S, ndep](int32 i, int32 k) { return S[(i - 1) + (k - 1) * ndep]; };
  auto v = [V, ndep](int32 i, int32 j) { return V[(i - 1) + (j - 1) * ndep]; };
  for (int32 i = 1; i <= n; ++i) d[i - 1] = std::sqrt(std::max(s(i, i), 0.0));
  const real64 c = std::sqrt(H.ERRDFR + H.DFHYP);

  // Dependent side.
  if (C.DSRAW) {
    for (int32 j = 1; j <= nfn; ++j)
      for (int32 i = 1; i <= p; ++i) at(M, i, j) = v(i, j) * c;
    print(M, ndep, p, nfn, names, 0, "Variable", "Function No.",
          "Raw canonical coefficients for DEPENDENT variables");
    SECRUL();
  }
  if (C.DSSTAN) {
    for (int32 j = 1; j <= nfn; ++j)
      for (int32 i = 1; i <= p; ++i) at(R, i, j) = v(i, j) * d[i - 1];
    print(R, ndep, p, nfn, names, 0, "Variable", "Function No.",
          "Standardized canonical coefficients for DEPENDENT variables");
    SECRUL();
  }
  if (C.DSCOR) {
    for (int32 j = 1; j <= nfn; ++j)
      for (int32 i = 1; i <= p; ++i) {
        real64 t = 0.0;
        for (int32 k = 1; k <= p; ++k) t += (k <= i ? s(k, i) : s(i, k)) * v(k, j);
        // A variable without error variance has no correlation to show.
        at(R, i, j) = d[i - 1] > 0.0 ? t / d[i - 1] : C.MISVAL;
      }
    print(R, ndep, p, nfn, names, 0, "Variable", "Function No.",
          "Correlations between DEPENDENT and canonical variables");
    SECRUL();
    variance(M, ndep, R, ndep, p, nfn, r2, 1,
             "Variance in dependent variables explained by canonical variables");
  }

  // Covariate side. A canonical variable without a positive squared correlation has no
  // covariate coefficients, nor anything derived from them.
  for (int32 j = 1; j <= nfn; ++j) {
    const real64 root = r2[j - 1] > 0.0 ? std::sqrt(r2[j - 1]) : 0.0;
    for (int32 i = 1; i <= q; ++i) {
      real64 t = 0.0;
      for (int32 k = 1; k <= p; ++k) t += B[(k - 1) + (p + i - 1) * ndep] * v(k, j);
      at(R, i, j) = root > 0.0 ? t * c / root : C.MISVAL;
    }
  }
  if (C.DSRAW) {
    print(R, ndep, q, nfn, cnames, 0, "COVARIATE", "Function No.",
          "Raw canonical coefficients for COVARIATES");
    SECRUL();
  }
  for (int32 j = 1; j <= nfn; ++j)
    for (int32 i = 1; i <= q; ++i)
      at(M, i, j) = c > 0.0 && !ISSYSM(at(R, i, j)) ? at(R, i, j) * d[p + i - 1] / c : C.MISVAL;
  if (C.DSSTAN) {
    print(M, ndep, q, nfn, cnames, 0, "COVARIATE", "CAN. VAR.",
          "Standardized canonical coefficients for COVARIATES");
    SECRUL();
  }
  if (C.DSCOR) {
    for (int32 j = 1; j <= nfn; ++j)
      for (int32 i = 1; i <= q; ++i) {
        real64 t = 0.0;
        bool known = d[p + i - 1] > 0.0 && c > 0.0;
        for (int32 k = 1; k <= q && known; ++k) {
          known = !ISSYSM(at(R, k, j));
          t += known ? (k >= i ? s(p + i, p + k) : s(p + k, p + i)) * at(R, k, j) : 0.0;
        }
        at(M, i, j) = known ? t / d[p + i - 1] / c : C.MISVAL;
      }
    print(M, ndep, q, nfn, cnames, 0, "Covariate", "CAN. VAR.",
          "Correlations between COVARIATES and canonical variables");
    SECRUL();
    variance(R, ndep, M, ndep, q, nfn, r2, 3,
             "Variance in covariates explained by canonical variables");
    // The rotation covers the covariate rows the table holds, under their own names; a
    // correlation that could not be formed leaves nothing to rotate.
    bool complete = true;
    for (int32 j = 1; j <= nfn; ++j)
      for (int32 i = 1; i <= q; ++i) complete = complete && !ISSYSM(at(M, i, j));
    if (H.DSROT >= 2 && complete)
      ROTCAN(V, M, r2, Wr + (MNVWKA.IWORK1 - 1), Wr + (MNVWKA.IWORK2 - 1), ndep, ndep, 3, Wi);
  }
  SETTTL("", 0);
}
