// The parameter estimates of every effect, per dependent variable and error term: coefficient,
// standard error, t, its significance, confidence limits, and on request the partial eta
// squared and the observed power of the t test.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/control/workarea.h"

namespace {

// Prints a table of parameter estimates for each effect, within each dependent variable. PAREST
// walks the variables, error terms and effects, works out the error degrees of freedom and the
// critical value, and sets the headings; PESTAB then fills and prints one table. Both depend on
// what ERRMAT and ERRSTA left in the work area: standard deviations, column factors and covariate
// coefficients. They pass the effect's column range and constant flag through the shared control
// blocks.
constexpr int32 NCODES = 13;
// Each name sits in a field of 11 characters starting with a blank, so method 3 begins at position
// 2 * 11 + 1 = 23. A change of spacing here breaks the lookup in interval_heading.
constexpr char METHODS[] = " SCHEFFE    BONFERRONI ROY        WILKS      HOTELLING  PILLAI";
constexpr int32 METHOD_LEN[6] = {8, 11, 4, 6, 10, 7};

// The two digits of the confidence level in percent ("95"; "05" below ten percent).
void level_digits(real64 level, char (&out)[2]) {
  // The small addition guards against products that fall just short of a whole number: 100 * 0.29
  // comes out slightly under 29 and would show as 28.
  const int32 pct = std::clamp(static_cast<int32>(std::floor(100.0 * level + 1e-9)), 0, 99);
  out[0] = static_cast<char>('0' + pct / 10);
  out[1] = static_cast<char>('0' + pct % 10);
}

// "--- Individual univariate 0.9500 confidence intervals" and its joint and multivariate forms.
// The level takes 7 columns so that it stands apart from the word before it.
void interval_heading(char* line, int32& len, bool indiv, bool multiv, int32 method) {
  MnvCtl& C = MNVCTL;
  PSBSET(line, len);
  PSBH(line, len, "--- ", 4);
  if (indiv)
    PSBH(line, len, "Individual", 10);
  else
    PSBH(line, len, "Joint", 5);
  if (multiv)
    PSBH(line, len, " multivariate", 13);
  else
    PSBH(line, len, " univariate", 11);
  ENCDCC(C.CIALPH, C.PFIELD, 1, 7, 4, 0.0);
  PSBH(line, len, C.PFIELD, 7);
  if (multiv || !indiv) PSBHO(line, len, METHODS, 11 * (method - 1) + 1, METHOD_LEN[method - 1]);
  PSBH(line, len, " confidence intervals", 21);
  PSBEND(line, len);
}

// Error degrees of freedom of error-term code `code` once the nq covariates left in it are
// taken out (the entries count design columns only, the RESIDUAL one too).
real64 error_df(int32 code, const int32* Wi) {
  const MnvCtl& C = MNVCTL;
  real64 d = TRMDFR(code);
  if (code > 3) {
    // For codes above 3, DFTERM gives the effect that serves as error term; a number outside the
    // design counts as no degrees of freedom.
    const int32 e = C.DFTERM[code - 1];
    d = e >= 1 && e <= C.NEFFCT ? Wi[MNVWKA.INDFT1 - 1 + e - 1] : 0;
  }
  // Dropped covariates cost nothing, in step with ERRMAT: 20 with 3 covariates of which 1 was
  // dropped gives 18.
  const int32 nq = C.NCOV - C.NCOVDR;
  return d - nq;
}

// Dependent variables the multivariate intervals cover: the non-zero pivots of the error
// factor. An averaged pass leaves its own count behind, which is no rank of this error term.
real64 error_rank() {
  const MnvCtl& C = MNVCTL;
  return C.NNZERR >= 1 && C.NNZERR <= C.NVARTE ? C.NNZERR : C.NVARTE;
}

}  // namespace

// Needs at least one error-term slot already processed. It overwrites the current column range and
// CONCUR, and with one dependent variable ERRCOD too, so callers cannot count on those afterwards.
void PAREST(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const MnvWka& K = MNVWKA;
  const int32 p = C.NVARTE;
  if (p < 1 || H.NERRT < 1) return;
  H.CVFRST = p + 1;
  // A single dependent variable is reported once for all the slots, several variables only for the
  // slot just finished, because svrgu then holds that term alone.
  const int32 e1 = p == 1 ? 1 : H.NERRT, e2 = H.NERRT;
  // Critical values by error-term code, with -1 for one not yet computed. They are reused for
  // individual intervals only, since a joint one also depends on the degrees of freedom of the
  // effect.
  real64 cache[15];
  std::fill(std::begin(cache), std::end(cache), -1.0);
  // Methods above 2 are not used with a single variable; they fall back to the first one.
  const int32 method = p == 1 && C.CIMETH > 2 ? 1 : std::clamp(C.CIMETH, 1, 6);
  const bool multiv = C.CIMULT && p > 1;
  const bool indiv = C.CIINDV != 0;
  const int32* ierrs = Wi + (K.IERRS - 1);
  const int32* indfcu = Wi + (K.INDFCU - 1);
  const int32* indfts = Wi + (K.INDFTS - 1);
  const int32* indft1 = Wi + (K.INDFT1 - 1);
  const int32* depnm = Wi + (K.IDEPNM - 1);

  for (int32 k = 1; k <= p; ++k) {
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, "Estimates for ", 14);
    APNAME(C.PLINE, C.PLEN, depnm + 2 * (k - 1));
    PSBX(C.PLINE, C.PLEN, 1);
    if (C.NCOV - C.NCOVDR > 0 && H.DFERR >= 0) {
      PSBH(C.PLINE, C.PLEN, "adjusted for ", 13);
      PSBI(C.PLINE, C.PLEN, C.NCOV);
      PSBH(C.PLINE, C.PLEN, " covariate", 10);
      if (C.NCOV > 1) PSBH(C.PLINE, C.PLEN, "s", 1);
    }
    PSBEND(C.PLINE, C.PLEN);
    SETHDG(C.PLINE, C.PLEN, 1);
    SETHDG(C.PLINE, C.PLEN, 2);
    if (C.PWRTAL > 0.0) {
      PSBSET(C.PLINE2, C.PLEN2);
      PSBH(C.PLINE2, C.PLEN2, "--- two-tailed observed power taken at", 38);
      ENCDCC(1.0 - C.PWRTAL, C.PFIELD, 1, 7, 4, 0.0);
      PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 7);
      PSBH(C.PLINE2, C.PLEN2, " level", 6);
      PSBEND(C.PLINE2, C.PLEN2);
      SETHDG(C.PLINE2, C.PLEN2, 3);
    }

    bool headings = true;
    for (int32 e = e1; e <= e2; ++e) {
      // ERRCOD still holds the driver's last value here, so the code of the slot is put back
      // before its effects are matched.
      if (p == 1) H.ERRCOD = H.ERRCDS[e - 1];
      const int32 code = H.ERRCOD;
      if (code < 1 || code > NCODES) continue;
      for (int32 j = 1; j <= C.NEFFCT; ++j) {
        C.CONCUR = j == C.CSPEFF ? C.LTRUE : C.LFALSE;
        if (ierrs[j - 1] > NCODES || ierrs[j - 1] != code || indfcu[j - 1] == 0) continue;
        H.HCFRST = indfcu[j - 1];
        H.HCLAST = H.HCFRST + indfts[j - 1] - 1;

        const real64 dfa = error_df(code, Wi);
        real64 crit = cache[code - 1];
        if (!(crit > 0.0 && indiv)) {
          // Goes into CRTVAL as the hypothesis degrees of freedom and comes back as the critical
          // value.
          crit = indiv ? 1.0 : static_cast<real64>(indft1[j - 1]);
          const real64 dfe = dfa, nnz = error_rank();
          const flag mv = multiv ? 1 : 0;
          CRTVAL(C.CIALPH, crit, dfe, nnz, C.CIINDV, mv, method, crit);
          cache[code - 1] = crit;
        }
        interval_heading(C.PLINE2, C.PLEN2, indiv, multiv, method);
        SETHDG(C.PLINE2, C.PLEN2, 2);

        EFFNAM(j, nullptr, Wi, C.LFALSE);
        // EFFNAM leaves the effect's name in PLINE, so this test has to come before anything else
        // is written there.
        const bool constant = C.PLEN == 8 && std::memcmp(C.PLINE, "CONSTANT", 8) == 0;
        if (constant && C.NEFFCT > 1 && C.WSDFLG && C.CONINC) continue;
        // Done at the first table of a variable, so a variable whose effects are all skipped
        // starts no heading here.
        if (headings) {
          if (CMNGLB.LINLFT < 10)
            NEEDLN(0);
          else
            HDCONT(C.LTRUE);
          headings = false;
        }
        PESTAB(Wr, Wi, k, e, dfa, crit);
      }
    }
    SETHDG("", 0, 1);
    SECRUL();
  }
}

// Fills a table with one row per design column of the effect, from HCFRST to HCLAST, for variable
// k and slot e. A crit that is not positive leaves the limits missing.
void PESTAB(real64* Wr, int32* Wi, const int32& k, const int32& e, const real64& dfa,
            const real64& crit) {
  MnvCtl& C = MNVCTL;
  const MnvHdg& H = MNVHDG;
  const MnvWka& K = MNVWKA;
  const int32 p = C.NVARTE, q = C.NCOV, n = C.NDEP, ncells = C.NCELLS;
  const bool power = C.PWRTAL > 0.0, eta = C.PPEFSZ != 0;
  int32 w = std::abs(C.MATWID);
  // Each optional group of columns narrows the others by 2, down to 10: a width of 14 becomes 12
  // with one group and 10 with both.
  if (power || eta) w = std::max(10, w - 2);
  if (power && eta) w = std::max(10, w - 2);

  // Columns, their labels (10 characters in three words), widths and decimals.
  std::vector<int32> width(6, w), dec(6, 5);
  dec[0] = 10;
  std::vector<std::string> labels = {"    Coeff.", " Std. Err.", "   t-Value", "    Sig. t"};
  char digits[2];
  level_digits(C.CIALPH, digits);
  labels.push_back(std::string("Lower -") + digits[0] + digits[1] + "%");
  labels.push_back(" CL- Upper");
  if (eta) {
    labels.push_back("   ETA Sq.");
    width.push_back(10);
    dec.push_back(5);
  }
  real64 fc = -1.0;
  if (power) {
    labels.push_back("  Noncent.");
    labels.push_back("     Power");
    width.push_back(w);
    dec.push_back(5);
    width.push_back(10);
    dec.push_back(3);
    // The critical F for one hypothesis degree of freedom at level PWRTAL. The value -1 means
    // there is none, and the power stays missing.
    fc = dfa > 0 ? DFINVR(C.PWRTAL, 1.0, dfa) : -1.0;
  }
  const int32 ncol = static_cast<int32>(labels.size());
  std::vector<int32> collab(3 * ncol);
  for (int32 c = 0; c < ncol; ++c) CHMVCN(labels[c].c_str(), 1, collab.data() + 3 * c, 1, 10);

  const int32 first = std::max(H.HCFRST, 1), last = std::min(H.HCLAST, ncells);
  const int32 params = std::max(last - first + 1, 0);
  // The extra row is left out for the constant effect and for an effect with a single parameter.
  const bool negsum = C.PPNEGS && !C.CONCUR && params > 1;
  const int32 nrow = params + (negsum ? 1 : 0);
  if (nrow == 0) return;
  // Every cell starts as missing, so the early exits in the loop below need not fill the rest of
  // their row.
  std::vector<real64> T(static_cast<size_t>(nrow) * ncol, C.MISVAL);
  std::vector<int32> rowlab(2 * nrow);
  auto at = [&](int32 r, int32 c) -> real64& { return T[(r - 1) + static_cast<size_t>(c - 1) * nrow]; };

  const real64* estim = Wr + (K.IESTIM - 1);
  const real64* saver = Wr + (K.ISAVER - 1);
  const real64* svsde = Wr + (K.ISVSDE - 1);
  const real64* svrgu = Wr + (K.ISVRGU - 1);
  const real64* gmean = Wr + (K.IGMEAN - 1);
  // Must match the way ERRMAT stores svrgu: by variable in an n by n matrix, or by slot in 13 rows
  // when there is one variable.
  const int32 rgcld = p > 1 ? n : 13, row = p > 1 ? k : e;
  const int32 nq = q - C.NCOVDR;
  real64 sum = 0.0;

  for (int32 c = first, r = 1; c <= last; ++c, ++r) {
    CHBLKN(rowlab.data() + 2 * (r - 1), 1, 8);
    ENCDIN(c, rowlab.data() + 2 * (r - 1), 1, 8);
    real64 coef = estim[(c - 1) + static_cast<size_t>(k - 1) * ncells];
    if (nq > 0 && dfa > 0)
      for (int32 m = p + 1; m <= p + q; ++m) {
        const real64 g = C.CONCUR ? gmean[m - 1] : 0.0;
        const real64 B = svrgu[(row - 1) + static_cast<size_t>(m - 1) * rgcld];
        // Takes out the covariate's part: an estimate of 5, a covariate estimate of 2 and a
        // coefficient of 0.5 leave 4.
        coef -= (estim[(c - 1) + static_cast<size_t>(m - 1) * ncells] - g) * B;
      }
    at(r, 1) = coef;
    sum += coef;
    if (dfa <= 0 || ISSYSM(C.RACCUM)) continue;
    // The standard deviation of the slot times the column's factor, which already contains the
    // covariate share from ERRMAT.
    const real64 se = svsde[(k - 1) + static_cast<size_t>(e - 1) * n] * saver[c - 1];
    if (!(se > C.DZERO)) continue;
    const real64 t = coef / se;
    at(r, 2) = se;
    at(r, 3) = t;
    at(r, 4) = mnv::probability(SIGT(t, dfa));
    if (crit > 0.0) {
      at(r, 5) = coef - se * crit;
      at(r, 6) = coef + se * crit;
    }
    int32 col = 7;
    // Partial eta squared from t alone: t 2 on 16 degrees of freedom gives 4 / 20 = 0.2. The
    // column number moves on only here, so the power columns follow directly whether or not this
    // one is present.
    if (eta) at(r, col++) = t * t / (dfa + t * t);
    if (power) {
      at(r, col) = t * t;
      if (fc > 0.0) {
        // The probability of staying below the critical F when the noncentrality is t squared; its
        // complement is the power. A negative result leaves the cell missing.
        const real64 below = FSIGNF(fc, 1.0, dfa, t * t, C.PWRAPP, C.LFALSE);
        if (below >= 0.0) at(r, col + 1) = 1.0 - below;
      }
    }
  }
  if (negsum) {
    CHMVCN("  NEGSUM", 1, rowlab.data() + 2 * params, 1, 8);
    // The negative of the sum of the adjusted coefficients above: 1.5 and -0.5 give -1. It has no
    // standard error or test.
    at(nrow, 1) = -sum;
  }

  PRTBLK(1);
  PRTMAT(T.data(), nrow, nrow, ncol, 2, rowlab.data(), 8, 3, collab.data(), 10, " Parameter", 10,
         "", 0, C.PLINE, C.PLEN, width.data(), dec.data(), C.LFALSE);
}
