// Casewise residuals of an analysis: the cell scratch file is read back case by case, each
// used case predicted from its cell's estimates moved along the within-cell regression to the
// case's own covariate values, and per dependent variable the observed and predicted values
// with the raw and standardized residuals are listed (RESIDUALS CASEWISE).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "host/koractl.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "manova/control/workarea.h"

using mnv::R8;
using mnv::I4;

namespace {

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

// The table of each dependent variable.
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
    if (!C.RSCASE) continue;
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
