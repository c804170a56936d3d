// The regression of each dependent variable on the covariates within an error term: B, Beta,
// the standard error of B, t, its significance, confidence limits, and on request the partial
// eta squared and the observed power of the t test.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/control/workarea.h"

namespace {

constexpr int32 NCODES = 13;
constexpr char METHODS[] = " SCHEFFE    BONFERRONI ROY        WILKS      HOTELLING  PILLAI";
constexpr int32 METHOD_LEN[6] = {8, 11, 4, 6, 10, 7};

// Dependent variables the multivariate intervals cover: the non-zero pivots of the error
// factor. An averaged pass leaves its own count behind, which is no rank of this error term.
real64 error_rank() {
  const MnvCtl& C = MNVCTL;
  return C.NNZERR >= 1 && C.NNZERR <= C.NVARTE ? C.NNZERR : C.NVARTE;
}

}  // namespace

void COVREG(real64* Wr, int32* Wi, real64* T, const int32& ldt) {
  MnvCtl& C = MNVCTL;
  const MnvHdg& H = MNVHDG;
  const MnvWka& K = MNVWKA;
  const int32 p = C.NVARTE, q = C.NCOV, n = C.NDEP;
  const int32 nq = q - C.NCOVDR;
  if (nq <= 0 || H.NERRT == 0 || p < 1 || ldt < q) return;

  real64 cache[15];
  std::fill(std::begin(cache), std::end(cache), -1.0);
  const int32 method = p == 1 && C.CIMETH > 2 ? 1 : std::clamp(C.CIMETH, 1, 6);
  const flag multiv = C.CIMULT && p > 1 ? 1 : 0;
  const bool indiv = C.CIINDV != 0;
  const bool power = C.PWRALF > 0.0, eta = C.PSEFSZ != 0;
  const int32 ncol = 7 + (eta ? 1 : 0) + (power ? 2 : 0);
  const int32 width = C.NARROW ? -11 : -14;
  static constexpr int32 WIDE[10] = {10, 10, 5, 5, 3, 5, 5, 5, 5, 5};
  static constexpr int32 SLIM[10] = {5, 5, 3, 3, 3, 3, 3, 3, 3, 3};
  const int32* dec = C.NARROW ? SLIM : WIDE;

  // Column labels in 12-character slots; the lower limit carries the level in percent.
  const int32 pct = std::clamp(static_cast<int32>(std::floor(100.0 * C.CIALPH + 1e-9)), 0, 99);
  std::string lower = "Lower -";
  lower += static_cast<char>('0' + pct / 10);
  lower += static_cast<char>('0' + pct % 10);
  lower += '%';
  std::vector<std::string> labels = {"         B", "      Beta", " Std. Err.", "   t-Value",
                                     " Sig. of t", lower,        "CL- Upper "};
  if (eta) labels.push_back("  ETA Sq. ");
  if (power) {
    labels.push_back("  Noncent.");
    labels.push_back("     Power");
  }
  std::vector<int32> collab(3 * ncol);
  for (int32 c = 0; c < ncol; ++c) {
    CHBLKN(collab.data() + 3 * c, 1, 12);
    CHMVCN(labels[c].c_str(), 1, collab.data() + 3 * c, 1, 10);
  }

  const int32 s1 = p == 1 ? 1 : H.NERRT, s2 = H.NERRT;
  const real64* svrgu = Wr + (K.ISVRGU - 1);
  const real64* svsde = Wr + (K.ISVSDE - 1);
  const real64* svsdt = Wr + (K.ITOTSD - 1);
  const int32* depnm = Wi + (K.IDEPNM - 1);
  auto sde = [&](int32 v, int32 s) { return svsde[(v - 1) + static_cast<size_t>(s - 1) * n]; };
  auto sdt = [&](int32 v, int32 s) { return svsdt[(v - 1) + static_cast<size_t>(s - 1) * n]; };
  // One dependent variable: a row per slot of 13; several: the coefficient block of the error
  // term in progress as the error-term step left it.
  auto coef = [&](int32 i, int32 j, int32 s) {
    return p == 1 ? svrgu[(s - 1) + static_cast<size_t>(p + j - 1) * 13]
                  : svrgu[(i - 1) + static_cast<size_t>(p + j - 1) * n];
  };

  for (int32 s = s1; s <= s2; ++s) {
    const int32 code = H.ERRCDS[s - 1];
    if (code < 1 || code > NCODES) continue;
    // The entries count design columns only, the RESIDUAL one too.
    real64 d = TRMDFR(code);
    if (code > 3) {
      const int32 e = C.DFTERM[code - 1];
      d = e >= 1 && e <= C.NEFFCT ? Wi[K.INDFT1 - 1 + e - 1] : 0;
    }
    const real64 f = d - nq;
    if (f <= 0) continue;

    real64 crit = cache[code - 1];
    if (!(crit > 0.0 && indiv)) {
      crit = indiv ? 1.0 : static_cast<real64>(q);
      const real64 dfe = f, nnz = error_rank();
      CRTVAL(C.CIALPH, crit, dfe, nnz, C.CIINDV, multiv, method, crit);
      cache[code - 1] = crit;
    }
    PSBSET(C.PLINE2, C.PLEN2);
    PSBH(C.PLINE2, C.PLEN2, "--- ", 4);
    if (indiv)
      PSBH(C.PLINE2, C.PLEN2, "Individual", 10);
    else
      PSBH(C.PLINE2, C.PLEN2, "Joint", 5);
    if (multiv)
      PSBH(C.PLINE2, C.PLEN2, " Multivariate", 13);
    else
      PSBH(C.PLINE2, C.PLEN2, " Univariate", 11);
    // The level takes 7 columns so that it stands apart from the word before it.
    ENCDCC(C.CIALPH, C.PFIELD, 1, 7, 4, 0.0);
    PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 7);
    if (multiv || !indiv)
      PSBHO(C.PLINE2, C.PLEN2, METHODS, 11 * (method - 1) + 1, METHOD_LEN[method - 1]);
    PSBH(C.PLINE2, C.PLEN2, " confidence intervals", 21);
    PSBEND(C.PLINE2, C.PLEN2);

    NEEDPG(10);
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, "Regression analysis for ", 24);
    APNAM9(C.PLINE, C.PLEN, H.ERRNAM[s - 1]);
    PSBH(C.PLINE, C.PLEN, " error term ", 12);
    PSBEND(C.PLINE, C.PLEN);
    SETTTL(C.PLINE, C.PLEN);
    SETHDG(C.PLINE2, C.PLEN2, 2);
    if (power) {
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, "--- two-tailed observed power taken at", 38);
      ENCDCC(1.0 - C.PWRALF, C.PFIELD, 1, 7, 4, 0.0);
      PSBH(C.PLINE, C.PLEN, C.PFIELD, 7);
      PSBH(C.PLINE, C.PLEN, " level", 6);
      PSBEND(C.PLINE, C.PLEN);
      SETHDG(C.PLINE, C.PLEN, 3);
    }
    HDCONT(C.LTRUE);
    // The critical F of the power on the slot's own error degrees of freedom.
    const real64 fc = power ? DFINVR(C.PWRALF, 1.0, f) : -1.0;

    for (int32 i = 1; i <= p; ++i) {
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, "Dependent variable .. ", 22);
      APTEXT(C.PLINE, C.PLEN, depnm + 2 * (i - 1), 8);
      if (!C.TRNONL && !C.WSDFLG && K.IDEPVX > 0) {
        char label[40];
        DICGET(Wi[K.IDEPVX - 1 + i - 1], Wi);
        VARLAB(40, label);
        PSBX(C.PLINE, C.PLEN, 10);
        PSBH(C.PLINE, C.PLEN, label, 40);
      }
      PSBEND(C.PLINE, C.PLEN);

      for (int32 j = 1; j <= q; ++j) {
        const int32 v = p + j;
        auto t_at = [&](int32 c) -> real64& { return T[(j - 1) + static_cast<size_t>(c - 1) * ldt]; };
        const real64 B = coef(i, j, s);
        t_at(1) = B;
        t_at(2) = sdt(i, s) != 0.0 ? B * sdt(v, s) / sdt(i, s) : C.MISVAL;
        const real64 se = sde(i, s) * sde(v, s);
        t_at(3) = se;
        for (int32 c = 4; c <= 10; ++c) t_at(c) = C.MISVAL;
        if (se == 0.0) continue;
        const real64 t = B / se;
        t_at(4) = t;
        t_at(5) = mnv::probability(SIGT(t, f));
        if (crit > 0.0) {
          t_at(6) = B - se * crit;
          t_at(7) = B + se * crit;
        }
        int32 col = 8;
        if (eta) t_at(col++) = t * t / (f + t * t);
        if (power) {
          t_at(col) = t * t;
          if (fc > 0.0) {
            const real64 below = FSIGNF(fc, 1.0, f, t * t, C.PWRAPP, C.LFALSE);
            if (below >= 0.0) t_at(col + 1) = 1.0 - below;
          }
        }
      }
      PRTMAT(T, ldt, q, ncol, 2, depnm + 2 * p, 8, 3, collab.data(), 10, "COVARIATE", 9, "", 0,
             C.PLINE, C.PLEN, &width, dec, C.LFALSE);
    }
    SECRUL();
  }
  SETTTL("", 0);
}
