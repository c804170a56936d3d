// Casewise residuals of an analysis: the cell scratch file is read back case by case, each
// used case predicted from its cell's estimates moved along the within-cell regression to the
// case's own covariate values, and per dependent variable the observed and predicted values
// with the raw and standardized residuals are listed (RESIDUALS CASEWISE).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/casepass/casepass.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/signif/charttext.h"
#include "manova/control/workarea.h"

using mnv::R8;
using mnv::I4;

namespace {

using mnv::blank;
using mnv::text;
using mnv::text_length;

constexpr char COLUMNS[4][13] = {"   Observed ", "  Predicted ", " Raw Resid. ", " Std Resid. "};

// The cases of the analysis, as RESCAS leaves them. data has ld rows: column 1 the case
// number, 2 to 5 the variable in progress, 2i + 4 and 2i + 5 observed and predicted of
// dependent i, 2p + 6 the weight (1-based columns). Values stay real64, so that the listing
// shows them as they were computed.
struct Cases {
  real64* data = nullptr;
  real64* listing = nullptr;   // ld rows, 5 columns; columns 2 to 5 are printed
  int32* labels = nullptr;     // 8 characters per case
  int32 ld = 0;
  int32 n = 0;
  real64& at(int32 r, int32 c) const { return data[(r - 1) + static_cast<size_t>(c - 1) * ld]; }
};



// The chart of observed values, predicted values and standardized residuals of a variable:
// three coordinates a point, which the host draws as a matrix of scatterplots.
void HRRESP(void* W, real64 olow, real64 ohigh, real64 plow, real64 phigh, real64 slow,
            real64 shigh, int32 n, const char* name, int32 varix, const real32* observed,
            const real32* predicted, const real32* standardized, const real32* weights) {
  int32& id = CMNXY.CHRTID;
  id = 0;
  const bool weighted = CMNGLB.WGTVAR >= 1;
  XYICIB(W);
  XYIDN2(id, 18, 1, 14, W);
  XYSPHD(id);
  XYSINS(id, 3, 550);
  blank(7);
  if (varix >= 1) {
    XYVTTL(varix, CMNXY.XYTLIM, text(7), text_length(7), W);
  } else {
    text_length(7) = 8;
    std::memcpy(text(7), name, 8);
  }
  blank(1);
  GETTXS(61406, text(7), text_length(7), 1, text(1), 85, text_length(1));
  XYTITL(id, text(1), text_length(1), 110);
  blank(1);
  GETTXS(61420, text(7), text_length(7), 1, text(1), 85, text_length(1));
  XYFLOM(id, text(1), text_length(1), W);
  for (int32 k = 1; k <= 3; ++k) {
    char line[85];
    int32 length = 0, scratch = 0;
    std::memset(line, ' ', sizeof line);
    GETTXT(61420 + k, line, 85, length, scratch);
    XY222S(id, k, 1, line, length, 560);
  }
  XYNCAS(id, n, W);
  XYNSER(id, 1, W);
  for (int32 k = 1; k <= 3; ++k) XYSRTY(id, k, 0, 0, 0);
  static const int32 ATTRIBUTES[3] = {1, 2, 3};
  XYSINA(id, 3, ATTRIBUTES, 490);
  XYCONS(id, 0, -3, 6, olow, 230);
  XYCONS(id, 0, -4, 7, ohigh, 230);
  XYCONS(id, 0, -5, 6, plow, 240);
  XYCONS(id, 0, -6, 7, phigh, 240);
  XYCONS(id, 0, -7, 6, slow, 241);
  XYCONS(id, 0, -8, 7, shigh, 241);
  mnv::weight_titles(id, W, 1, weighted);
  for (int32 r = 1; r <= n; ++r) {
    const real64 point[3] = {observed[r - 1], predicted[r - 1], standardized[r - 1]};
    XYVECT(id, r, 1, 3, point, 570);
    if (weighted) XY28(id, r, weights[r - 1], 580);
  }
  XYSCIB(id, 20, n, W);
}

void produce(bool& refused, int32& first, void* W) {
  XYENDC(CMNXY.CHRTID, W);
  if (XYOKHI(CMNXY.CHRTID, W) >= 0) {
    XYPROM(CMNXY.CHRTID, first, 0, W);
    first = 0;
  } else {
    refused = true;
  }
}

// The character plots of a block, when the host wants them or refused its chart.
void print_block(int32* Wi, bool refused, bool first_block, int32 height) {
  if (!QXYLOW(0) && !refused) return;
  if (first_block)
    NEEDLN(0);
  else if (height + 9 > CMNGLB.LINLFT)
    NEEDLN(0);
  else
    PRTBLK(3);
  const int32 locs[2] = {MNVWKA.IPLOTR, MNVWKA.IPLOTR + MNVWKA.PLGRSZ};
  const int32 indents[2] = {1, 1};
  const int32 two = 2;
  CHPGRD(Wi, locs, indents, two, NEEDPG, NEEDLN);
}

// One scatterplot into a grid: title "<what><name>", the ranges and axis labels.
void scatter(int32* grid, const char* what, int32 nwhat, const char* name, real32 xlow,
             real32 xhigh, real32 ylow, real32 yhigh, const char* xlabel, int32 nx,
             const char* ylabel, int32 ny) {
  const MnvCtl& C = MNVCTL;
  char title[64];
  int32 length = 0;
  PSBSET(title, length);
  PSBH(title, length, what, nwhat);
  APNAME(title, length, name);
  PSBEND(title, length);
  int32 status = 0;
  const int32 width = C.PLTSIZ[7][0], height = C.PLTSIZ[7][1];
  CHPLOT(grid, MNVWKA.PLGRSZ, xlow, xhigh, ylow, yhigh, 0, 0, width, height, xlabel, nx, ylabel,
         ny, title, length, " --::+    ", status);
}

// The four scatterplots, the chart of observed and predicted values, the chart of the
// standardized residuals by case, and the normal and detrended normal plots of the
// standardized residuals of dependent variable j.
void residual_plots(real64* Wr, int32* Wi, Cases& cases, real64 u, const char* name) {
  const MnvCtl& C = MNVCTL;
  const int32 n = cases.n;
  void* W = Wr;
  if (u == 0.0) {
    ERROR(12127, 4, 1);   // no error variance: nothing to standardize by
    return;
  }
  if (MNVWKA.IPLOTR == 0 || n < 1) return;
  // Copies of the columns in the plots' precision. The normal plots sort theirs in place, so
  // each variable's cases keep their own weights.
  std::vector<real32> number(n), observed(n), predicted(n), standardized(n), weight(n),
      sorted(n), sorted_weight(n), scratch(n);
  real32 low[4], high[4];
  for (int32 t = 0; t < 4; ++t) low[t] = FLT_MAX, high[t] = -FLT_MAX;
  for (int32 r = 1; r <= n; ++r) {
    const real32 v[4] = {static_cast<real32>(cases.at(r, 1)), static_cast<real32>(cases.at(r, 2)),
                         static_cast<real32>(cases.at(r, 3)), static_cast<real32>(cases.at(r, 5))};
    number[r - 1] = v[0];
    observed[r - 1] = v[1];
    predicted[r - 1] = v[2];
    standardized[r - 1] = v[3];
    weight[r - 1] = static_cast<real32>(cases.at(r, 2 * C.NVARTE + 6));
    for (int32 t = 0; t < 4; ++t) low[t] = std::min(low[t], v[t]), high[t] = std::max(high[t], v[t]);
  }
  SETTTL("Plots of Observed, Predicted, and Standardized Residual Case Values", 67);
  int32* grid1 = Wi + (MNVWKA.IPLOTR - 1);
  int32* grid2 = grid1 + MNVWKA.PLGRSZ;
  const int32 height = C.PLTSIZ[7][1];
  scatter(grid1, "Observed VS. Predicted Values for ", 34, name, low[1], high[1], low[2], high[2],
          "OBSERVED", 8, "PREDICTED", 9);
  scatter(grid2, "Observed Values VS. Std Resid. for ", 35, name, low[1], high[1], low[3], high[3],
          "OBSERVED", 8, "STANDARDIZED RESIDUALS", 22);
  bool refused = false;
  int32 first = 1;
  HRRESP(W, low[1], high[1], low[2], high[2], low[3], high[3], n, name, -1, observed.data(),
         predicted.data(), standardized.data(), weight.data());
  produce(refused, first, W);
  CHPLAX(grid1, observed.data(), 1, predicted.data(), 1, 0, 0, n, " ", 0);
  CHPLAX(grid2, observed.data(), 1, standardized.data(), 1, 0, 0, n, " ", 0);
  if ((QXYLOW(0) || refused) && CMNGLB.WGTVAR >= 1) ERROR(12267, 4, 2);
  print_block(Wi, refused, true, height);

  scatter(grid1, "Predicted Values VS Std Resid. for ", 35, name, low[2], high[2], low[3], high[3],
          "PREDICTED", 9, "STANDARDIZED RESIDUALS", 22);
  scatter(grid2, "Case Number VS. Std. Residuals for ", 35, name, low[0], high[0], low[3], high[3],
          "CASE NO.", 8, "STANDARDIZED RESIDUALS", 22);
  CHPLAX(grid1, predicted.data(), 1, standardized.data(), 1, 0, 0, n, " ", 0);
  HRCHRT(W, 9, low[0], high[0], low[3], high[3], n, name, -1, number.data(), standardized.data(),
         weight.data());
  produce(refused, first, W);
  CHPLAX(grid2, number.data(), 1, standardized.data(), 1, 0, 0, n, " ", 0);
  if ((QXYLOW(0) || refused) && CMNGLB.WGTVAR >= 1) ERROR(12267, 4, 2);
  print_block(Wi, refused, false, height);

  char label[33];
  std::memcpy(label, "Standardized Residual of ", 25);
  std::memcpy(label + 25, name, 8);
  const int32 width = C.PLTSIZ[7][0];
  flag normal = 0, detrended = 0;
  sorted = standardized;
  sorted_weight = weight;
  const real32 zero = 0.0f, one = 1.0f;
  NPPLOT(sorted.data(), n, low[3], high[3], zero, one, scratch.data(), grid1, MNVWKA.PLGRSZ, 1,
         C.LTRUE, label, 33, width, height, W, name, normal, sorted_weight.data(), 10, Wr, -1, Wi);
  sorted = standardized;
  sorted_weight = weight;
  NPPLOT(sorted.data(), n, low[3], high[3], zero, one, scratch.data(), grid2, MNVWKA.PLGRSZ, 3,
         C.LFALSE, label, 33, width, height, W, name, detrended, sorted_weight.data(), 11, Wr, -1,
         Wi);
  // Each normal plot produces its own chart and says whether the host refused it.
  refused = normal || detrended;
  if (QXYLOW(0) || refused) {
    print_block(Wi, refused, false, height);
    SECRUL();
  }
}


void RESCAS(real64* Wr, int32* Wi, const real64* adjes, const int32& ncells, const int32& p,
            Cases& cases, const int32& q) {
  const MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const real64* svcov = R8(Wr, MNVWKA.ISVCOV);
  const int32 m = C.NCOV;
  std::vector<real64> row(static_cast<size_t>(std::max(ncells, 1)));
  std::vector<real64> values(static_cast<size_t>(std::max(C.NDEP, 1)));
  const int32 one = 1;
  for (;;) {
    real64 weight = 0.0;
    CELRRD(Wr, Wi, Wr, row.data(), values.data(), weight);
    if (H.CRDONE || C.ABORT || CMNGLB.ERRFLG) return;
    if (weight < 0.0) continue;   // left out of the analysis
    if (cases.n >= cases.ld) return;
    const int32 r = ++cases.n;
    cases.at(r, 1) = H.CRCASN;
    const real64 number = std::trunc(H.CRCASN);
    ENCDIN(std::fabs(number) < 2.0e9 ? static_cast<int32>(number) : 0,
           cases.labels + 2 * (r - 1), 1, 8);
    for (int32 i = 1; i <= p; ++i) {
      real64 predicted = DOTP(0.0, row.data(), one, ncells, adjes + (i - 1) * ncells, one);
      if (q > 0) predicted = DOTP(predicted, values.data() + p, one, m, svcov + (i - 1), p);
      cases.at(r, 2 * i + 4) = values[i - 1];
      cases.at(r, 2 * i + 5) = predicted;
    }
    cases.at(r, 2 * p + 6) = H.CRWGHT;
  }
}

void casewise_table(real64* Wr, int32* Wi, int32 j, Cases& cases, const char* names,
                    const int32* dicidx, char (&columns)[4][12]);

// The listing and the plots of each dependent variable.
void RESPLT(real64* Wr, int32* Wi, const int32& p, Cases& cases, const int32& slot) {
  MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  const real64* svsde = R8(Wr, K.ISVSDE);
  const real64* sstot = R8(Wr, K.ISSTOT);
  const int32* dicidx = I4(Wi, K.IDEPVX);
  const char* names = reinterpret_cast<const char*>(I4(Wi, K.IDEPNM));
  char columns[4][12];
  for (int32 k = 0; k < 4; ++k) std::memcpy(columns[k], COLUMNS[k], 12);
  for (int32 j = 1; j <= p; ++j) {
    // A standard deviation that is rounding noise beside the variable's spread standardizes
    // nothing: the column stays blank.
    const real64 sd = svsde[(j - 1) + (slot - 1) * C.NDEP];
    const real64 total = C.TOTWGT > 1.0 ? std::sqrt(std::fabs(sstot[(j - 1) + (j - 1) * C.NDEP]) /
                                                    (C.TOTWGT - 1.0))
                                        : 0.0;
    const real64 u = sd > C.DZERO * total && sd > 0.0 ? 1.0 / sd : 0.0;
    for (int32 r = 1; r <= cases.n; ++r) {
      const real64 observed = cases.at(r, 2 * j + 4), predicted = cases.at(r, 2 * j + 5);
      cases.at(r, 2) = observed;
      cases.at(r, 3) = predicted;
      cases.at(r, 4) = observed - predicted;
      cases.at(r, 5) = (observed - predicted) * u;
      real64* line = cases.listing + (r - 1);
      line[1 * cases.ld] = observed;
      line[2 * cases.ld] = predicted;
      line[3 * cases.ld] = observed - predicted;
      line[4 * cases.ld] = u == 0.0 ? C.MISVAL : (observed - predicted) * u;
    }
    if (C.RSCASE) casewise_table(Wr, Wi, j, cases, names, dicidx, columns);
    if (C.PLRES) residual_plots(Wr, Wi, cases, u, names + 8 * (j - 1));
  }
}

void casewise_table(real64* Wr, int32* Wi, int32 j, Cases& cases, const char* names,
                    const int32* dicidx, char (&columns)[4][12]) {
  MnvCtl& C = MNVCTL;
  SETTTL("Observed and Predicted Values for Each Case", 43);
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "Dependent Variable.. ", 21);
  APTEXT(C.PLINE, C.PLEN, names + 8 * (j - 1), 8);
  char label[40];
  DICGET(dicidx[j - 1], Wr);
  VARLAB(40, label);
  PSBX(C.PLINE, C.PLEN, 10);
  PSBH(C.PLINE, C.PLEN, label, 40);
  PSBEND(C.PLINE, C.PLEN);
  NEEDLN(0);
  const int32 ncol = 4;
  PRTMAT(cases.listing + cases.ld, cases.ld, cases.n, ncol, 2, cases.labels, 8, 3, columns,
         11, "Case No.", 8, "", 0, C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);
  SECRUL();
}

}  // namespace

void RESANL(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  MnvHdg& H = MNVHDG;
  void* W = Wr;
  const int32 p = C.NVARTE, ncells = C.NCELLS;
  const int32 ncasrc = std::max(C.NRECWR, 1);
  int32 data = 0, listing = 0, labels = 0;
  const bool held = !WKALOC("IDATA", data, (2 * p + 6) * ncasrc, 8, W) &&
                    !WKALOC("IWDATA", listing, 5 * ncasrc, 8, W) &&
                    !WKALOC("IRCASN", labels, 2 * ncasrc, 4, W);
  if (!held) {
    if (!CMNGLB.ERRFLG) {
      WARNBX(CText("NOT enough memory to calculate residuals,/Skip resid. analysis.$"));
      C.ABORT = C.LFALSE;
    }
  } else if (C.CSPEFF != 0) {
    ERROR(12166, 1, 1);   // the constant is part of an effect: no cell has its own prediction
  } else {
    // The error term of the residuals: its slot gives the coefficients and the standard
    // deviations.
    int32 slot = 1;
    for (int32 s = 1; s <= H.NERRT; ++s)
      if (H.ERRCDS[s - 1] == C.RSERRT) {
        slot = s;
        break;
      }
    H.CRMODE = 2;
    H.CRFRST = C.LTRUE;
    H.CRMEAN = C.LTRUE;
    SETTTL("Observed and Predicted Values for Each Case", 43);
    // The dependent variables' estimates adjusted for the covariates.
    real64* adjes = R8(Wr, K.IADJES);
    const real64* estim = R8(Wr, K.IESTIM);
    const real64* svcov = R8(Wr, K.ISVCOV);
    const int32 q = C.NCOV - C.NCOVDR;
    for (int32 i = 1; i <= p; ++i)
      for (int32 j = 1; j <= ncells; ++j) {
        real64 a = estim[(j - 1) + (i - 1) * ncells];
        if (q > 0)
          for (int32 k = p + 1; k <= p + C.NCOV; ++k)
            a -= svcov[(i - 1) + (k - p - 1) * p] * estim[(j - 1) + (k - 1) * ncells];
        adjes[(j - 1) + (i - 1) * ncells] = a;
      }
    Cases cases;
    cases.data = R8(Wr, data);
    cases.listing = R8(Wr, listing);
    cases.labels = I4(Wi, labels);
    cases.ld = ncasrc;
    RESCAS(Wr, Wi, adjes, ncells, p, cases, q);
    if (!C.ABORT && !CMNGLB.ERRFLG) RESPLT(Wr, Wi, p, cases, slot);
    H.CRMEAN = C.LFALSE;
  }
  SETTTL(C.PLINE, 0);
  WKFREE("IDATA", W);
  WKFREE("IWDATA", W);
  WKFREE("IRCASN", W);
}
