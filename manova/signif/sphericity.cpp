// Sphericity of the transformed variables of a within-subject effect: Mauchly's test, and the
// Greenhouse-Geisser, Huynh-Feldt and lower-bound epsilons the averaged tests may use.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/control/workarea.h"

using mnv::print_line;

namespace {

void append_real(const real64& x, int32 width, int32 decimals, const real64& zero) {
  MnvCtl& C = MNVCTL;
  ENCDCC(x, C.PFIELD, 1, width, decimals, zero);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, width);
}

// Mauchly's W: below the threshold of its fixed form (1E-05) a W that is not 0 takes the
// exponent form, so that its value shows instead of 0.00000.
void append_w(const real64& w) {
  MnvCtl& C = MNVCTL;
  if (w > 0.0 && w < 1e-5 && w != C.MISVAL) {
    char text[32];
    std::snprintf(text, sizeof text, "%12.4E", w);
    for (char& c : text)
      if (c == '.') c = CMNLOC.DECCHR;
    PSBH(C.PLINE, C.PLEN, text, 12);
    return;
  }
  append_real(w, 12, 5, 1e-5);
}

void text_line(const char* text, int32 n) {
  PSBSET(MNVCTL.PLINE, MNVCTL.PLEN);
  PSBH(MNVCTL.PLINE, MNVCTL.PLEN, text, n);
  print_line();
}

}  // namespace

void SPHTST(real64* sserr, real64* ssvec, const int32& ndep, const real64* /*Wr*/) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const int32 n = ndep;
  const int32 p = C.NVARTE;
  auto at = [n](real64* a, int32 i, int32 j) -> real64& { return a[(i - 1) + (j - 1) * n]; };

  // The covariance matrix, made symmetric, and its trace.
  const real64 t = H.ERRDFR > 0.0 ? 1.0 / H.ERRDFR : 0.0;
  real64 tr = 0.0;
  for (int32 j = 1; j <= p; ++j)
    for (int32 i = j; i <= p; ++i) {
      const real64 v = at(sserr, i, j) * t;
      at(ssvec, i, j) = v;
      at(ssvec, j, i) = v;
    }
  for (int32 i = 1; i <= p; ++i) tr += at(ssvec, i, i);

  const int32 dfm = (p + 2) * (p - 1) / 2;
  real64 chi = C.MISVAL, sig = C.MISVAL, w = 0.0;
  // Covariances are judged on their own variances, not on the raw variables.
  const std::vector<real64> none(static_cast<size_t>(p), 0.0);
  int32 nrej = 0;
  CHOLRF(ssvec, n, p, C.LFALSE, C.TOLEPS, nrej, none.data());
  if (nrej == 0 && tr > 0.0) {
    real64 lnw = 0.0;
    for (int32 i = 1; i <= p; ++i) lnw += std::log(at(ssvec, i, i));
    lnw = 2.0 * lnw - p * std::log(tr / p);
    chi = -(H.ERRDFR - (2.0 * p * p + p + 2.0) / (6.0 * p)) * lnw;
    if (dfm > 0) {
      const real32 s = SIGCHI(chi, dfm);
      sig = s <= 1.0f ? static_cast<real64>(s) : C.MISVAL;
    }
    w = lnw > -708.0 && lnw < 709.0 ? std::exp(lnw) : C.MISVAL;
  }

  // More than one block of transformed variables: no test of one effect to show.
  const int32 k = std::max(C.NAVBLK, 1);
  if (p / k > 1) return;

  PRTBLK(1);
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, " Mauchly sphericity test, W =", 29);
  append_w(w);
  print_line();
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, " Chi-square approx. =", 21);
  PSBX(C.PLINE, C.PLEN, 10);
  append_real(chi, 10, 5, 0.0);
  PSBH(C.PLINE, C.PLEN, " with ", 6);
  PSBI(C.PLINE, C.PLEN, dfm);
  PSBH(C.PLINE, C.PLEN, " D. F.", 6);
  print_line();
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, " Significance = ", 16);
  PSBX(C.PLINE, C.PLEN, 10);
  append_real(sig, 15, 3, 0.0);
  print_line();
  NEEDLN(4);

  // The groups of the Huynh-Feldt correction are the cells that hold cases: empty cells of
  // the full factorial would give a negative epsilon.
  SPHEPS(sserr, n, p, C.NCASR, C.NCELNE, C.EPSGG, C.EPSHF, C.EPSLB);

  PRTBLK(1);
  static constexpr const char* LABEL[3] = {" Greenhouse-Geisser Epsilon =   ",
                                           " Huynh-Feldt Epsilon =          ",
                                           " Lower-bound Epsilon =          "};
  const real64 eps[3] = {C.EPSGG, C.EPSHF, C.EPSLB};
  for (int32 i = 0; i < 3; ++i) {
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, LABEL[i], 32);
    append_real(eps[i], 9, 5, 0.0);
    print_line();
  }
  PRTBLK(1);
  NEEDLN(5);

  if (C.PSAVER) {
    NEEDPG(3);
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, "AVERAGED Tests of Significance that follow ", 43);
    if (!C.PSAVO) PSBH(C.PLINE, C.PLEN, "multivariate tests ", 19);
    PSBH(C.PLINE, C.PLEN, "are equivalent to", 17);
    print_line();
    text_line("univariate or split-plot or mixed-model approach to repeated measures.", 70);
    text_line("Epsilons may be used to adjust d.f. for the AVERAGED results.", 61);
    NEEDLN(3);
    SECRUL();
  }
}

void SPHEPS(const real64* S, const int32& ld, const int32& p, const real64& n, const int32& g,
            real64& gg, real64& hf, real64& lb) {
  const real64 miss = CMNGLB.SYSMVL;
  const real64 eps = CMNMCH.EPSMCH;
  real64 tr = 0.0, ss = 0.0;
  for (int32 j = 1; j <= p; ++j) {
    tr += S[(j - 1) + (j - 1) * ld];
    for (int32 i = j; i <= p; ++i) {
      const real64 v = S[(i - 1) + (j - 1) * ld];
      ss += i == j ? v * v : 2.0 * v * v;
    }
  }
  gg = miss;
  if (std::fabs(p * ss) > eps) gg = tr * tr / (p * ss);
  hf = miss;
  if (gg != miss) {
    const real64 num = static_cast<real64>(n) * p * gg - 2.0;
    const real64 den = p * ((static_cast<real64>(n) - g) - p * gg);
    // An epsilon stays in its range, from the lower bound 1 / p up to 1.
    if (std::fabs(den) > eps * p * n * 10.0) hf = std::clamp(num / den, 1.0 / p, 1.0);
  }
  lb = miss;
  if (std::fabs(static_cast<real64>(p)) > eps) lb = 1.0 / p;
}
