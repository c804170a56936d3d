// The result tables of a least-squares solution: the analysis of variance with R squared,
// the estimates with asymptotic standard errors and 95% intervals, the correlations of the
// estimates, and the report of a failed derivative check. A value that is not available
// (the system-missing value) is left out, never printed as a number.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include "nlr/nlrctl.h"

using nlr::undefined;

namespace {

// Row i, column j, both from 0, stored column by column. The cast keeps the product j * n from
// overflowing 32 bits.
inline real64& el(real64* a, int32 n, int32 i, int32 j) { return a[static_cast<int64_t>(j) * n + i]; }

void put(char* line, int32& pos, const char* text) {
  PSBH(line, pos, text, static_cast<int32>(std::char_traits<char>::length(text)));
}

}  // namespace

// A real in w columns with d decimals, as PSBRR puts it, unless the fixed form would show
// fewer than 6 significant digits of a non-zero value (a small standard error would read as
// 0): that value takes the exponent form with as many digits as the columns hold.
void nlr::real(char* line, int32& pos, real64 x, int32 w, int32 d, real64 eps) {
  // These values have no usable logarithm, so they go to PSBRR before log10 is taken.
  if (undefined(x) || x == 0 || !std::isfinite(x)) {
    PSBRR(line, pos, x, w, d, eps);
    return;
  }
  // The significant digits the fixed form would show. With d = 9, 0.00123 gives 9 - 3 + 1 = 7 and
  // stays fixed; 0.000012 gives 9 - 5 + 1 = 5 and takes the exponent form.
  const int32 digits = d + static_cast<int32>(std::floor(std::log10(std::fabs(x)))) + 1;
  if (digits >= 6) {
    PSBRR(line, pos, x, w, d, eps);
    return;
  }
  // One more column for a three-digit exponent. The limit is 99 and not 100 because 5E-100 has a
  // logarithm of about -99.3.
  const int32 exp3 = std::fabs(std::log10(std::fabs(x))) >= 99 ? 1 : 0;
  // The 6 columns are the leading digit, the point, the E, the exponent's sign and two exponent
  // digits. In 12 columns -0.000012 keeps 12 - 1 - 6 = 5 places and prints as -1.20000E-05, which
  // fills them exactly.
  const int32 places = std::max(0, w - (x < 0 ? 1 : 0) - 6 - exp3);
  char text[64];
  std::snprintf(text, sizeof text, "%*.*E", w, places, x);
  PSBH(line, pos, text, static_cast<int32>(std::strlen(text)));
}

namespace {

void ANVROW(char* line, int32& pos, const char* label, int32 df, real64 ss, real64 ms,
            int32 spacing) {
  PSBSET(line, pos);
  PSBX(line, pos, 2);
  put(line, pos, label);
  PSBT(line, pos, 21);
  PSBIR(line, pos, df, 7);
  PSBX(line, pos, 2);
  // A missing sum of squares still takes its 13 columns, to keep the mean square in place. A
  // missing mean square is last on the line and needs no filler.
  if (undefined(ss)) PSBX(line, pos, 13);
  else nlr::real(line, pos, ss, 13, 5, 0.01);
  if (!undefined(ms)) {
    PSBX(line, pos, 2);
    nlr::real(line, pos, ms, 13, 5, 0.01);
  }
  PSBPRT(line, pos, CMNGLB.LSTUNT, spacing);
}

// The cases the degrees of freedom rest on: those with a prediction and a positive weight.
int32 used() { return NLRCTL.NUSED; }

// The norm is the square root of the residual sum of squares, so it is squared wherever a sum of
// squares is needed.
void NLRANV(int32 n, real64 norm) {
  const NlrCtl& c = NLRCTL;
  const real64 sys = CMNGLB.SYSMVL;
  const int32 cases = used();
  LINECK(10);
  char line[256];
  int32 pos = 0;
  const bool available = !undefined(c.YCSS) && !undefined(c.YMEAN) && !undefined(norm);
  real64 regss = sys, regms = sys;
  if (available) {
    // The uncorrected total less the residual. With WGTSUM 10, YMEAN 2, YCSS 25 and norm 3 this is
    // 40 - 9 + 25 = 56.
    regss = c.WGTSUM * c.YMEAN * c.YMEAN - norm * norm + c.YCSS;
    regms = regss / n;
  }
  // The residual is larger than the uncorrected total, so the message replaces the whole table, R
  // squared included.
  if (available && regss < 0) {
    nlr::prints("The solution results in negative sum of squares. Check model specifications.", 2);
    LINECT(2);
    return;
  }
  PSBSET(line, pos);
  put(line, pos, "  Source");
  PSBX(line, pos, 17);
  put(line, pos, CMNGLB.WGTVAR == 0 ? "DF  Sum of Squares  Mean Square" : "DF    Weighted SS   Weighted MS");
  PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
  const real64 resss = undefined(norm) ? sys : norm * norm;
  const int32 resdf = cases - n;
  // With no more cases than parameters there is nothing to divide by, and the mean square is left
  // blank.
  const real64 resms = undefined(resss) || resdf <= 0 ? sys : resss / resdf;
  const real64 total = available ? c.WGTSUM * c.YMEAN * c.YMEAN + c.YCSS : sys;
  ANVROW(line, pos, "Regression", n, regss, regms, 2);
  ANVROW(line, pos, "Residual", resdf, resss, resms, 1);
  ANVROW(line, pos, "Uncorrected Total", cases, total, sys, 1);
  ANVROW(line, pos, "(Corrected Total)", cases - 1, undefined(c.YCSS) ? sys : c.YCSS, sys, 2);
  LINECT(7);
  // A dependent variable that does not vary has YCSS 0, and the ratio would divide by zero. With a
  // residual of 9 and YCSS 25 the line shows 0.64; a residual above YCSS gives a negative value.
  if (!undefined(c.YCSS) && !undefined(resss) && c.YCSS > 0) {
    PSBSET(line, pos);
    put(line, pos, "  R squared = 1 - Residual SS / Corrected SS = ");
    PSBRR(line, pos, 1.0 - resss / c.YCSS, 10, 5, 0.0);
    PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
    LINECT(2);
  }
}

// Multiplies the diagonal of M by sigma without a square root, so the diagonal must hold unscaled
// standard errors, not variances.
void NLRPAR(void* W, int32 n, const real64* estimates, real64 norm, real64* M) {
  const real64 sys = CMNGLB.SYSMVL;
  const int32 cases = used();
  // Starts a new page when the table does not fit the rest of this one but would fit a whole page,
  // or when fewer than 15 lines are left.
  if (n + 5 > CMNGLB.LINLFT && (n + 5 <= CMNGLB.PAGLEN || CMNGLB.LINLFT < 15)) LINECT(0);
  const int32 df = cases - n;
  const real64 t = df > 0 ? DTINVR(0.95, static_cast<real64>(df)) : sys;
  // With norm 3 and 9 degrees of freedom sigma is 1, so a diagonal element of 0.2 gives a standard
  // error of 0.2. Without degrees of freedom neither sigma nor t exists, and only the estimates
  // are printed.
  const real64 sigma = !undefined(norm) && df > 0 ? norm / std::sqrt(static_cast<real64>(df)) : sys;
  char line[256];
  int32 pos = 0;
  for (int32 i = 0; i < n; ++i) {
    // The headings come again whenever a row is about to open a fresh page.
    if (i == 0 || CMNGLB.LINLFT == CMNGLB.PAGLEN) {
      PSBSET(line, pos);
      PSBT(line, pos, 44);
      put(line, pos, "Asymptotic 95 %");
      PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
      PSBSET(line, pos);
      PSBT(line, pos, 27);
      put(line, pos, "Asymptotic     Confidence Intervals");
      PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
      nlr::prints("  Parameter   Estimate    Std. Error     Lower         Upper", 1);
      nlr::prints("", 1);
      LINECT(5);
    }
    // Estimates, rows of M and parameter slots share one order, counted from PARFST.
    const std::string name = nlr::param_name(W, CMNMDL.PARFST + i);
    const real64 mii = el(M, n, i, i);
    const real64 se = !undefined(sigma) && !undefined(mii) ? sigma * mii : sys;
    PSBSET(line, pos);
    PSBX(line, pos, 2);
    PSBH(line, pos, name.data(), 8);
    PSBX(line, pos, 2);
    nlr::real(line, pos, estimates[i], 12, 9, 1e-5);
    PSBX(line, pos, 1);
    if (undefined(se)) PSBX(line, pos, 12);
    else nlr::real(line, pos, se, 12, 9, 1e-5);
    if (!undefined(estimates[i]) && !undefined(se) && !undefined(t)) {
      PSBX(line, pos, 1);
      nlr::real(line, pos, estimates[i] - t * se, 12, 9, 1e-5);
      PSBX(line, pos, 1);
      nlr::real(line, pos, estimates[i] + t * se, 12, 9, 1e-5);
    }
    PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
    LINECT(1);
  }
}

}  // namespace

// Whether the columns of the factor R (upper triangle of M) are independent: a diagonal
// element tiny beside the norm of its column means a parameter the data cannot tell from
// the others, whose standard error would be noise.
bool nlr::independent(int32 n, const real64* M) {
  // Each diagonal element is compared with its own column, so the scale of a parameter does not
  // matter. If the norm of a column is 3, a diagonal of 1e-10 lies below 3e-10 and fails.
  for (int32 j = 0; j < n; ++j) {
    real64 column = 0;
    for (int32 i = 0; i <= j; ++i) column += M[static_cast<int64_t>(j) * n + i] * M[static_cast<int64_t>(j) * n + i];
    const real64 diagonal = std::fabs(M[static_cast<int64_t>(j) * n + j]);
    // Written as a negated comparison so that NaN fails too; a column of zeros also fails, since 0
    // is not greater than 0.
    if (!(diagonal > 1e-10 * std::sqrt(column))) return false;
  }
  return true;
}

// Reads covariances from the lower triangle and standard errors from the diagonal, and writes the
// correlations into the upper triangle. What it reads is left unchanged, so the order of the pairs
// does not matter.
void COVCOR(const int32& n, real64* M) {
  for (int32 j = 1; j < n; ++j)
    for (int32 k = 0; k < j; ++k) {
      const real64 a = el(M, n, k, k), b = el(M, n, j, j), v = el(M, n, j, k);
      const real64 p = a * b;
      // Standard errors of 2 and 5 with a covariance of 4 give 4 / 10 = 0.4. A zero or missing
      // standard error makes the correlation missing, not a division by zero. A common sigma would
      // cancel out, so M can stay unscaled.
      el(M, n, k, j) = undefined(a) || undefined(b) || undefined(v) || p == 0 ? CMNGLB.SYSMVL : v / p;
    }
}

void CORPRT(void* W, const int32& n, real64* M, const int32& kind) {
  const int32 c = std::max(1, (CMNGLB.PAGWID - 10) / 10);   // a narrow page still takes one
  if (n + 5 > CMNGLB.LINLFT && (n + 5 > CMNGLB.PAGLEN || CMNGLB.LINLFT < 15)) LINECT(0);
  std::string title = std::string("  ") + (kind == 1 ? "Asymptotic" : "Bootstrap") +
                      " Correlation Matrix of the Parameter Estimates";
  bool first_title = true;
  char line[256];
  int32 pos = 0;
  // A wide matrix is printed in blocks of c columns. A page 80 wide takes (80 - 10) / 10 = 7, so 9
  // parameters give blocks of 7 and 2.
  for (int32 m = 0; m < n; m += c) {
    const int32 l = std::min(m + c, n);
    auto column_line = [&] {
      PSBSET(line, pos);
      // Ten blanks match the row label, and 2 + 8 columns for each name match the 1 + 9 of each
      // value below.
      PSBX(line, pos, 10);
      for (int32 j = m; j < l; ++j) {
        PSBX(line, pos, 2);
        const std::string name = nlr::param_name(W, CMNMDL.PARFST + j);
        PSBHR(line, pos, name.data(), 8);
      }
      PSBPRT(line, pos, CMNGLB.LSTUNT, 2);
      nlr::prints("", 1);
      LINECT(3);
    };
    if (n + 3 > CMNGLB.LINLFT && (n + 5 > CMNGLB.PAGLEN || CMNGLB.LINLFT < 15)) LINECT(0);
    for (int32 i = 0; i < n; ++i) {
      bool titled = false;
      // The title is printed before the first row and at the top of each fresh page; a later block
      // on the same page gets only its column names.
      if (CMNGLB.LINLFT == CMNGLB.PAGLEN || (m == 0 && i == 0)) {
        nlr::prints(title, 2);
        LINECT(2);
        titled = true;
        if (first_title) {
          title += " (continued)";
          first_title = false;
        }
      }
      // The title has just used 2 lines, so PAGLEN - 2 means that it opened a page in the middle
      // of a block, where the column names must be repeated.
      if (i == 0 || (titled && CMNGLB.LINLFT == CMNGLB.PAGLEN - 2)) column_line();
      PSBSET(line, pos);
      PSBX(line, pos, 2);
      const std::string name = nlr::param_name(W, CMNMDL.PARFST + i);
      PSBH(line, pos, name.data(), 8);
      for (int32 j = m; j < l; ++j) {
        PSBX(line, pos, 1);
        // Only the upper triangle is read. The diagonal is printed as 1 because M still holds
        // standard errors there.
        const real64 v = i == j ? 1.0 : i < j ? el(M, n, i, j) : el(M, n, j, i);
        if (undefined(v)) PSBX(line, pos, 9);
        else PSBRR(line, pos, v, 9, 4, 0.0);
      }
      PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
      LINECT(1);
    }
  }
}

// M is changed on return: when correlations are printed, COVCOR has overwritten its upper
// triangle.
void NLRSUM(void* W, const int32& n, const real64& norm, const real64* estimates, real64* M) {
  if (CMNGLB.LINLFT < 20) LINECT(0);
  // Loads the dependent variable's entry, from which the title takes VARNAM; the length of 8 is
  // given explicitly.
  DICGET(NLRCTL.DEPIDX, W);
  nlr::prints("Nonlinear Regression Summary Statistics     Dependent Variable " +
                  std::string(CMADIC.VARNAM, 8), 3);
  LINECT(3);
  NLRANV(n, norm);
  NLRPAR(W, n, estimates, norm, M);
  // Without a covariance matrix (the derivative matrix was singular) there are no
  // correlations to print.
  bool covariance = false;
  // One defined diagonal element is enough; pairs with a missing one are left blank in the matrix.
  for (int32 i = 0; i < n; ++i) covariance = covariance || !undefined(el(M, n, i, i));
  if (n > 1 && covariance) {
    COVCOR(n, M);
    CORPRT(W, n, M, 1);
  }
}

void DERCHK(void* W, const int32& n, const real64* agreements, const int32* derloc) {
  if (CMNGLB.LINLFT < 15) LINECT(0);
  nlr::prints("A difference has been found between the supplied derivatives and a", 2);
  nlr::prints("numerical estimate.  On the scale used below to rate derivative", 1);
  nlr::prints("accuracy, 1 is accurate, 0 is definitely wrong, and .5 or below", 1);
  nlr::prints("is probably wrong.  Highly correlated parameters often produce", 1);
  nlr::prints("scores below 1 for correct derivatives.", 1);
  LINECT(6);
  if (CMNGLB.WGTVAR != 0) {
    nlr::prints("If weights are recomputed, the derivatives are checked against those", 2);
    nlr::prints("of a weighted loss function.  Use INFO NLR to see details.", 1);
    LINECT(3);
  }
  nlr::prints("    Derivative     Score", 2);
  LINECT(2);
  char line[256];
  int32 pos = 0;
  bool first = true;
  for (int32 i = 0; i < n; ++i) {
    // 0 marks a derivative taken numerically, which has no supplied variable to score.
    if (derloc[i] == 0) continue;
    DICGET(derloc[i], W);
    PSBSET(line, pos);
    PSBX(line, pos, 4);
    PSBH(line, pos, CMADIC.VARNAM, 8);
    PSBX(line, pos, 4);
    PSBRR(line, pos, agreements[i], 8, 4, 0.0);
    // Follows the first row printed and not i == 0, because the leading parameters may have been
    // skipped.
    PSBPRT(line, pos, CMNGLB.LSTUNT, first ? 2 : 1);
    first = false;
    LINECT(1);
  }
}
