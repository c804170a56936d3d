// Predicted means of an analysis: per PMEANS variable and non-empty cell the observed mean,
// the mean adjusted for the covariates at their average over the cells, the estimated mean at
// the cell's own covariate means, and the raw and standardized residuals of the cell, as the
// table "Adjusted and Estimated Means" and, with PLOT PMEANS, its two plots.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/control/workarea.h"

using mnv::R8;
using mnv::I4;

namespace {

// 8-character name k of a list in numeric storage.
const char* name8(const void* base, int32 k) { return static_cast<const char*>(base) + 8 * (k - 1); }

// Appends x right-justified in `width` with `decimals`; a value that is zero prints as 0,
// never as a negative zero.
void put_value(real64 x, int32 width, int32 decimals) {
  MnvCtl& C = MNVCTL;
  if (x != C.MISVAL && !(std::fabs(x) > 0.0)) x = 0.0;
  ENCDCC(x, C.PFIELD, 1, width, decimals, 0.0);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, width);
}

void print_row() {
  MnvCtl& C = MNVCTL;
  if (CMNGLB.LINLFT < 2) NEEDLN(0);
  PSBEND(C.PLINE, C.PLEN);
  PRTSTR(C.PLINE, C.PLEN);
  NEEDLN(1);
  C.BANJST = C.LFALSE;
}

}  // namespace

void PMNHDG(const char* label, const int32& length, const int32& mode, void* W, int32& left,
            const char* name) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  left = CMNGLB.LINLFT;
  if (mode == 1) {
    SETTTL("Adjusted and Estimated Means", 28);
    H.HDLEN2 = H.HDLEN3 = H.HDLEN4 = 0;
    PSBSET(C.PLINE2, C.PLEN2);
    if (!C.NARROW) {
      PSBX(C.PLINE2, C.PLEN2, 6);
      PSBH(C.PLINE2, C.PLEN2, " Factor", 7);
      PSBX(C.PLINE2, C.PLEN2, 10);
      PSBH(C.PLINE2, C.PLEN2, "Code  ", 6);
      PSBX(C.PLINE2, C.PLEN2, 16);
      PSBH(C.PLINE2, C.PLEN2, "Obs. Mean", 9);
      PSBX(C.PLINE2, C.PLEN2, 5);
      PSBH(C.PLINE2, C.PLEN2, "Adj. Mean", 9);
      PSBX(C.PLINE2, C.PLEN2, 5);
      PSBH(C.PLINE2, C.PLEN2, "Est. Mean", 9);
      PSBX(C.PLINE2, C.PLEN2, 4);
      PSBH(C.PLINE2, C.PLEN2, "Raw Resid.", 10);
      PSBX(C.PLINE2, C.PLEN2, 3);
      PSBH(C.PLINE2, C.PLEN2, "Std. Resid.", 11);
    } else {
      PSBH(C.PLINE2, C.PLEN2, "  CELL ", 7);
      PSBX(C.PLINE2, C.PLEN2, 8);
      PSBH(C.PLINE2, C.PLEN2, "Obs. Mean", 9);
      PSBX(C.PLINE2, C.PLEN2, 3);
      PSBH(C.PLINE2, C.PLEN2, "Adj. Mean", 9);
      PSBX(C.PLINE2, C.PLEN2, 3);
      PSBH(C.PLINE2, C.PLEN2, "Est. Mean", 9);
      PSBH(C.PLINE2, C.PLEN2, "  Raw Resid. Std. Resid.", 24);
    }
    PSBEND(C.PLINE2, C.PLEN2);
    return;
  }
  if (mode == 2) {
    PSBSET(H.HDLIN3, H.HDLEN3);
    PSBH(H.HDLIN3, H.HDLEN3, " Variable .. ", 13);
    APTEXT(H.HDLIN3, H.HDLEN3, name, 8);
    if (!C.TRNONL && !C.WSDFLG) {
      PSBX(H.HDLIN3, H.HDLEN3, 10);
      PSBH(H.HDLIN3, H.HDLEN3, label, std::min<int32>(length, 40));
    }
    PSBEND(H.HDLIN3, H.HDLEN3);
    if (CMNGLB.LINLFT >= 11) {
      PRTBLK(1);
      NEEDLN(1);
      HDCONT(C.LTRUE);
    } else {
      NEEDLN(0);
    }
    left = CMNGLB.LINLFT;
    return;
  }
  PSBSET(C.PLINE, C.PLEN);
  if (mode == 3) {
    H.HDLEN4 = 0;
    PSBH(C.PLINE, C.PLEN, " Plot of Observed(O), Adjusted(A), and Estimated(E) Means", 57);
    PSBH(C.PLINE, C.PLEN, "   VARIABLE:  ", 14);
  } else {
    DSPLST(1, 1, " ", 1);
    PSBH(C.PLINE, C.PLEN, " Plot of Standardized Mean Residuals     ", 40);
    PSBX(C.PLINE, C.PLEN, 22);
    PSBH(C.PLINE, C.PLEN, "VARIABLE:  ", 11);
  }
  PSBH(C.PLINE, C.PLEN, name, 8);
  PSBEND(C.PLINE, C.PLEN);
}

void PMNCEL(const real64* P, const real64* G, real64* Wr, const int32& s, const int32& j,
            const int32& ncelne, real64* out, const int32& L, const int32& D, const int32& k,
            const int32& r) {
  const MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  const int32 nv = C.NVARTE + C.NCOV;
  auto p = [&](int32 cell, int32 v) { return P[(cell - 1) + (v - 1) * ncelne]; };
  // Element (row, v) of the coefficient array at location L, leading dimension D.
  auto b = [&](int32 row, int32 v) { return Wr[(L - 1) + (row - 1) + (v - 1) * D]; };
  const real64* cellm = R8(Wr, K.ICELLM);
  const real64* gmean = R8(Wr, K.IGMEAN);
  const real64 observed = cellm[(s - 1) + (k - 1) * ncelne];
  const real64 predicted = p(s, k);
  real64 adjusted = predicted, estimated = predicted;
  if (C.NCOV > 0) {
    for (int32 i = C.NVARTE + 1; i <= nv; ++i) adjusted -= (p(s, i) - G[i - 1]) * b(r, i);
    for (int32 i = C.NVARTE + 1; i <= nv; ++i) estimated -= (p(s, i) - gmean[i - 1]) * b(r, i);
    for (int32 i = C.NVARTE + 1; i <= nv; ++i)
      estimated += (cellm[(s - 1) + (i - 1) * ncelne] - gmean[i - 1]) * b(r, i);
  }
  const real64 raw = observed - estimated;
  const real64 sd = Wr[(K.ISVSDE - 1) + (k - 1) + (j - 1) * C.NDEP];
  const real64 standardized = sd != 0.0 ? raw / sd : C.MISVAL;
  Wr[(K.IWORK1 - 1) + (s - 1)] = estimated;
  Wr[(K.IWORK2 - 1) + (s - 1)] = standardized;
  out[0] = observed;
  out[1] = adjusted;
  out[2] = estimated;
  out[3] = raw;
  out[4] = standardized;
}

void PMNOUT(const real64* design, const real64* estim, real64* prdmn, real64* Wr, int32* Wi,
            real64* G, const int32& ncelne, const int32& ncells, const int32& ndep,
            const void* catnm, const int32& maxlev) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  MnvHdg& H = MNVHDG;
  if (C.CSPEFF != 0) {   // the constant is part of an effect: there is no mean to adjust
    ERROR(12165, 1, 1);
    return;
  }
  int32 left = 0;
  PMNHDG("", 0, 1, Wr, left, "        ");
  H.CVFRST = C.NVARTE + 1;
  if (H.NERRT == 0) return;
  const int32 p = C.NVARTE, nv = C.NVARTE + C.NCOV;

  // Coefficients of the covariates: per error slot in a univariate analysis, per dependent
  // variable in a multivariate one, both from the first pass of the error term in progress
  // (an averaged pass leaves its own matrix behind in the working block).
  int32 L = K.ISVRGU, D = 13, j = 1;
  if (p <= 1) {
    for (int32 slot = 1; slot <= H.NERRT; ++slot)
      if (H.ERRCDS[slot - 1] == C.PMERRT) {
        j = slot;
        break;
      }
  } else {
    D = ndep;
    j = H.NERRT;   // the standard deviations of the same error term as the coefficients
  }

  const int32 one = 1;
  for (int32 k = 1; k <= nv; ++k) {
    real64 sum = 0.0;
    for (int32 s = 1; s <= ncelne; ++s) {
      const real64 v = DOTP(0.0, design + (s - 1), ncelne, ncells, estim + (k - 1) * ncells, one);
      prdmn[(s - 1) + (k - 1) * ncelne] = v;
      sum += v;
    }
    G[k - 1] = sum / ncelne;
  }

  // The variables of the PMEANS list, by their place in the variable list; none named: all
  // dependent variables.
  std::vector<int32> list;
  const int32* given = H.IPMVRK > 0 ? I4(Wi, H.IPMVRK) : nullptr;
  if (H.PMNVAR > 0 && given != nullptr)
    list.assign(given, given + H.PMNVAR);
  else
    for (int32 v = 1; v <= C.NDEP; ++v) list.push_back(v);
  if (p == 0) list.clear();

  const int32* position = I4(Wi, K.IVRPOS);
  const int32* incell = I4(Wi, K.INCELL);
  const int32* dicidx = I4(Wi, K.IDEPVX);
  const void* names = I4(Wi, K.IDEPNM);
  const void* fnames = I4(Wi, K.IFACNM);
  const int32 nbfac = C.NBFAC;
  std::vector<real64> adjusted(static_cast<size_t>(ncelne));
  for (const int32 entry : list) {
    if (entry < 1 || entry > C.NDEP) continue;
    const int32 k = position[entry - 1];
    if (k < 1 || k > p) continue;   // a covariate, or not in this analysis
    std::memcpy(H.HDLIN4, C.PLINE2, sizeof H.HDLIN4);
    H.HDLEN4 = C.PLEN2;
    const char* name = name8(names, k);
    if (C.PMEANF) {
      char label[40];
      DICGET(dicidx[k - 1], Wr);
      VARLAB(40, label);
      PMNHDG(label, 40, 2, Wr, left, name);
    }
    const int32 r = p > 1 ? k : j;
    real64 largest_mean = 0.0, largest_residual = 0.0;
    int32 levels[20] = {0}, previous[20] = {0};
    for (int32 s = 1; s <= ncelne; ++s) {
      CELLEV(incell[s - 1], levels, C.LFALSE);
      real64 v[5];
      PMNCEL(prdmn, G, Wr, s, j, ncelne, v, L, D, k, r);
      adjusted[s - 1] = v[1];
      // Once every cell is done, the column holds the adjusted means for the combined tables.
      if (s == ncelne) std::copy(adjusted.begin(), adjusted.end(), prdmn + (k - 1) * ncelne);
      largest_mean = std::max(largest_mean, std::fabs(v[0]));
      largest_residual = std::max(largest_residual, std::fabs(v[3]));
      if (!C.PMEANF) continue;
      if (C.NARROW) {
        PSBSET(C.PLINE, C.PLEN);
        ENCDIC(s, C.PFIELD, 1, 6);
        PSBH(C.PLINE, C.PLEN, C.PFIELD, 6);
        PSBX(C.PLINE, C.PLEN, 4);
        for (const real64 x : v) put_value(x, 12, 3);
        print_row();
        continue;
      }
      if (CMNGLB.LINLFT < nbfac + 2) NEEDLN(0);
      int32 f0 = 1;
      if (s > 1)
        while (f0 < nbfac && levels[f0 - 1] == previous[f0 - 1]) ++f0;
      if (f0 < nbfac) {
        if (f0 == 1) {
          PRTBLK(1);
          NEEDLN(1);
        }
        for (int32 f = f0; f <= nbfac - 1; ++f) {
          PSBSET(C.PLINE, C.PLEN);
          PSBX(C.PLINE, C.PLEN, f + 1);
          PSBH(C.PLINE, C.PLEN, name8(fnames, f), 8);
          PSBX(C.PLINE, C.PLEN, 8);
          APTEXT(C.PLINE, C.PLEN, name8(catnm, (f - 1) * maxlev + levels[f - 1]), 8);
          print_row();
        }
      }
      PSBSET(C.PLINE, C.PLEN);
      PSBX(C.PLINE, C.PLEN, nbfac + 1);
      if (C.DUMFAC) {   // no factor: one cell, named by nothing
        PSBX(C.PLINE, C.PLEN, 24);
      } else {
        PSBH(C.PLINE, C.PLEN, name8(fnames, nbfac), 8);
        PSBX(C.PLINE, C.PLEN, 8);
        PSBH(C.PLINE, C.PLEN, name8(catnm, (nbfac - 1) * maxlev + levels[nbfac - 1]), 8);
      }
      PSBX(C.PLINE, C.PLEN, 13 - nbfac);
      for (const real64 x : v) put_value(x, 14, 5);
      print_row();
      std::memcpy(previous, levels, sizeof levels);
    }
    if (C.PLPME) {
      if (QZRDIF(largest_mean + largest_residual, largest_mean, 1.0)) {
        PRTBLK(1);
        PSBSET(C.PLINE, C.PLEN);
        PSBH(C.PLINE, C.PLEN, "Saturated design specified, PMEANS plot skipped.", 48);
        mnv::print_line();
        NEEDLN(2);
      } else {
        PMNPLS(R8(Wr, K.ICELLM) + (k - 1) * ncelne, adjusted.data(), R8(Wr, K.IWORK1),
               R8(Wr, K.IWORK2), ncelne, name, Wr);
      }
    }
    SECRUL();
  }
  C.PMNDON = C.LTRUE;
  SETTTL(C.PLINE, 0);
}
