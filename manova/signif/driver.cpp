// The tests of one analysis of the current design: every error term that some effect is
// tested against, in ascending code order, each in a first pass and, for the averaged tests of
// a within-subjects design, an averaged pass over blocks of the transformed variables.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/fzplot.h"
#include "manova/signif/multivar.h"
#include "manova/signif/signif.h"
#include "manova/control/workarea.h"

using mnv::R8;

using mnv::I4;

namespace {

constexpr int32 NCODES = 13;


// Name i (from 1) of a list of 8-character names, two int32 words each.
int32* name_at(int32* Wi, int32 loc, int32 i) { return Wi + (loc - 1) + 2 * (i - 1); }

void swap_names(int32* a, int32* b) {
  int32 t[2];
  std::memcpy(t, a, sizeof t);
  std::memcpy(a, b, sizeof t);
  std::memcpy(b, t, sizeof t);
}

// The printable name of error term code kerr.
void error_name(char (&name)[16], int32 kerr) {
  static constexpr const char* FIXED[3] = {"WITHIN CELLS", "RESIDUAL", "WITHIN+RESIDUAL"};
  std::memset(name, ' ', sizeof name);
  if (kerr <= 3) {
    std::memcpy(name, FIXED[kerr - 1], std::strlen(FIXED[kerr - 1]));
    return;
  }
  std::memcpy(name, "Error ", 6);
  ENCDIC(kerr - 3, name, 7, kerr - 3 >= 10 ? 2 : 1);
}

// What the averaged pass changes, put back after it.
struct Saved {
  int32 ndvspc, ndvar, ncovar, istdev, ncvspc, idpnmr, isvsde;
  real64 erldet;
};

}  // namespace

void ANLTST(real64* Wr, int32* Wi, int32* /*Wc*/, int32* /*Wp*/) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  MnvHdg& H = MNVHDG;
  void* W = Wi;
  const int32 neffs = C.NEFFCT;
  const int32* ierrs = I4(Wi, K.IERRS);

  bool numbered = false;
  for (int32 e = 0; e < neffs; ++e)
    if (ierrs[e] >= 4 && ierrs[e] <= NCODES) numbered = true;

  H.NCVREJ = 0;
  H.CVFRST = C.NVARTE + 1;
  H.NERRT = 0;
  H.HCFRST = 0;
  H.HCLAST = 0;
  C.RACCUM = 0.0;
  const int32 pmerrt = C.PMERRT, rserrt = C.RSERRT;
  int32 at_code = 0;
  const flag psavo = C.PSAVO;

  WKFREE("INDFPW", W);
  if (WKALOC("INDFPW", K.INDFPW, std::max(C.MXEFFS, 1), 4, W)) {
    C.ABORT = C.LTRUE;
    return;
  }
  // The error terms start from the decomposition's standard-error factors, kept behind them
  // before the first analysis of the design changes them.
  if (C.CURANL == 1) LRMOVE(R8(Wr, K.ISAVER), R8(Wr, K.ITRISV), C.NCELLS);

  if (C.PRDMNF && C.PMERRT == 0) C.PMERRT = K.DEFERR;
  if ((C.PLRES || C.RSCASE) && C.RSERRT == 0) C.RSERRT = K.DEFERR;
  // The residuals take their coefficients from an error term that is run: when no effect is
  // tested against the default, from the first one that is.
  if ((C.PLRES || C.RSCASE) && !FINDI4(C.RSERRT, ierrs, neffs, at_code)) {
    for (int32 code = 1; code <= NCODES; ++code)
      if (FINDI4(code, ierrs, neffs, at_code)) {
        C.RSERRT = code;
        break;
      }
  }

  int32 passes = C.WSDFLG && C.PSAVER ? 2 : 1;
  C.NAVTST = 1;
  int32 blk = C.NVARTE;
  C.NAVBLK = blk;
  if (C.WSDFLG) {
    const int32 effect = C.NEFFWS > 0 ? 1 + (C.CURANL - 1) % C.NEFFWS : 1;
    blk = std::max(I4(Wi, K.INFTWS)[effect - 1], 1);
    C.NAVBLK = blk;
    C.NAVTST = C.ANLNVR / blk;
    if (blk == 1 && !C.PSAVO) {
      passes = 1;
      if (!K.WSFGIV) C.PSMULT = C.LTRUE;
    }
  }

  bool means_noted = false;
  auto predicted_means = [&]() {
    if (!C.PRDMNF) return;
    if (numbered) {
      if (!means_noted) ERROR(12281, 1, 1);
      means_noted = true;
    }
    if (numbered) return;
    PMNOUT(R8(Wr, K.ISVDES), R8(Wr, K.IESTIM), R8(Wr, K.IPRDMN), Wr, Wi, R8(Wr, K.IWORK3),
           C.NCELNE, C.NCELLS, C.NDEP, R8(Wr, K.ICATNM), C.MAXLEV);
  };

  for (int32 kerr = 1; kerr <= NCODES; ++kerr) {
    H.ERRCOD = kerr;
    int32 at = 0;
    if (!FINDI4(kerr, ierrs, neffs, at)) continue;
    flag varcov = C.LFALSE;
    Saved saved{};
    int32 m = 0;

    for (int32 pass = 1; pass <= passes; ++pass) {
      C.AVGPAS = pass == 2 ? C.LTRUE : C.LFALSE;
      if (C.AVGPAS) {
        saved = {C.ANLNDV, C.NVARTE, C.NCOV, K.ISTDEV, C.ANLNCV, K.IDPNMR, K.ISVSDE, C.RACCUM};
        K.ISTDEV += C.NDEP;
        C.NVARTE /= blk;
        C.NCOV /= blk;
        H.CVFRST = C.NVARTE + 1;
        // Each averaged variable is labelled by the first variable of its block; the lists
        // hold as many names as there are measures.
        m = std::min(C.NVARTE + C.NCOV, (K.IAVDN2 - K.IAVDNS) / 2);
        for (int32 i = 1; i <= m; ++i) {
          std::memcpy(name_at(Wi, K.IAVDNS, i), name_at(Wi, K.IAVDPN, (i - 1) * blk + 1), 8);
          std::memcpy(name_at(Wi, K.IAVDN2, i), name_at(Wi, K.IAVDP2, (i - 1) * blk + 1), 8);
        }
        for (int32 i = 1; i <= m; ++i)
          swap_names(name_at(Wi, K.IDEPNM, i), name_at(Wi, K.IAVDNS, i));
        K.IDPNMR = K.IAVDN2;
      } else {
        ++H.NERRT;
        C.RACCUM = 0.0;
      }
      const int32 slot = H.NERRT;
      H.DFHYP = C.NCOV;

      if (kerr > 3) {
        error_name(H.ERRNAM[slot - 1], kerr);
        H.ERRDFR = 0.0;
        H.HCFRST = 0;
        H.HCLAST = 0;
        const int32 e = C.DFTERM[kerr - 1];
        if (e >= 1 && e <= neffs) {
          H.ERRDFR = I4(Wi, K.INDFT1)[e - 1];
          H.HCFRST = I4(Wi, K.INDFCU)[e - 1];
          H.HCLAST = H.HCFRST + I4(Wi, K.INDFTS)[e - 1] - 1;
        }
      } else {
        error_name(H.ERRNAM[slot - 1], kerr);
        H.ERRDFR = TRMDFR(kerr);
      }
      if (!C.AVGPAS) H.ERRCDS[slot - 1] = kerr;
      if (C.AVGPAS) H.ERRDFR *= blk;
      // Every error term gives up one degree of freedom per covariate: the decomposition's
      // RESIDUAL count (cells less rank) does not leave them out either.
      H.ERRDFR -= C.NCOV;
      H.DFERR = CAPCNT(H.ERRDFR);

      if (H.DFERR < C.NVARTE) {
        PSBSET(C.PLINE, C.PLEN);
        PSBH(C.PLINE, C.PLEN, " Too few degrees of freedom in ", 31);
        APNAM9(C.PLINE, C.PLEN, H.ERRNAM[slot - 1]);
        PSBH(C.PLINE, C.PLEN, "/", 1);
        PSBH(C.PLINE, C.PLEN, " error term for the", 19);
        PSBH(C.PLINE, C.PLEN, " following test(s) (DF = ", 25);
        PSBI(C.PLINE, C.PLEN, H.DFERR);
        PSBH(C.PLINE, C.PLEN, ").$", 3);
        PSBEND(C.PLINE, C.PLEN);
        WARNBX(CText(C.PLINE, C.PLEN));
        C.RACCUM = C.MISVAL;
      }

      const int32 n = C.NDEP;
      if (!C.ESTFRS) LRMOVE(R8(Wr, K.ISVREG), R8(Wr, K.ISSRES), n * (n + 1));
      ERRMAT(R8(Wr, K.ISSWTH), R8(Wr, K.ISSRES), R8(Wr, K.IORTHE), R8(Wr, K.ISSMD3),
             R8(Wr, K.ISSE), R8(Wr, K.ISSE2), R8(Wr, K.IWKSCR), R8(Wr, K.ISVRGU),
             R8(Wr, K.ISVSDE), R8(Wr, K.ISVCOV), R8(Wr, K.ISSTOT), Wr, Wi, n, C.NCELLS,
             C.NVARTE);

      varcov = C.WSDFLG && C.NCOV >= 2 && H.DFHYP >= 1 ? C.LTRUE : C.LFALSE;
      if (varcov && passes == 2 && pass == 1) C.PSAVO = C.LTRUE;
      ERRSTA(R8(Wr, K.ISSMD3), R8(Wr, K.ISSEAD), R8(Wr, K.ISVSDE), R8(Wr, K.ISTDEV),
             I4(Wi, K.IDPNMR), n, R8(Wr, K.ISSVEC), R8(Wr, K.ISSMOD), R8(Wr, K.IWTABL),
             R8(Wr, K.IDIAGE), Wi, R8(Wr, K.ISSWTH), R8(Wr, K.ISSRES), R8(Wr, K.IORTHE),
             C.NCELLS, R8(Wr, K.ISSE2), I4(Wi, K.IDEPNM), R8(Wr, K.IGMEAN), R8(Wr, K.ISSTOT),
             varcov);
      if (H.NCVREJ != 0) H.DFHYP = 0;
      if (pass == 1 && passes == 2 && C.PSAVO) continue;
      if (C.PLZCOR && C.NVARTE > 1)
        FZPLOT(R8(Wr, K.ISSEAD), n, C.NVARTE, R8(Wr, K.ISTDEV), I4(Wi, K.IPLOTR), K.PLGRSZ,
               reinterpret_cast<real32*>(R8(Wr, K.ISSMOD)),
               reinterpret_cast<real32*>(R8(Wr, K.ISSVEC)), Wi);
      if (C.NVARTE <= 1) {
        UNIANV(Wr, Wi, I4(Wi, K.INDFPW), C.NCELLS, R8(Wr, K.IORTSV));
        SETTTL("", 0);
      } else {
        MVTEST(Wr, Wi);
      }
    }

    if (passes == 2) {
      C.ANLNDV = saved.ndvspc;
      C.NVARTE = saved.ndvar;
      C.NCOV = saved.ncovar;
      K.ISTDEV = saved.istdev;
      C.ANLNCV = saved.ncvspc;
      K.IDPNMR = saved.idpnmr;
      K.ISVSDE = saved.isvsde;
      C.RACCUM = saved.erldet;
      C.AVGPAS = C.LFALSE;
      H.CVFRST = C.NVARTE + 1;
      for (int32 i = 1; i <= m; ++i)
        swap_names(name_at(Wi, K.IDEPNM, i), name_at(Wi, K.IAVDNS, i));
    }
    if (C.NVARTE <= 1) continue;
    if (!varcov && !C.PPNOES && !(C.PSAVO && C.WSDFLG)) {
      const int32 n = C.NDEP;
      LRMOVE(R8(Wr, K.ISVRGU), R8(Wr, K.ISSMD3), n * n);
      PAREST(Wr, Wi);
      if (H.DFERR < 0) continue;
    }
    predicted_means();
  }

  C.PSAVO = psavo;
  const bool stop = C.PSAVO && C.WSDFLG;
  if (!stop && C.NVARTE <= 1 && H.NERRT != 0) {
    if (C.PECOR) ERRSDV(Wr, Wi);
    if (!C.PPNOES) PAREST(Wr, Wi);
    COVREG(Wr, Wi, R8(Wr, K.IWTABL), C.NDEP);
    predicted_means();
  }
  if (!stop && (C.NVARTE > 1 || H.NERRT != 0) && (C.RSCASE || C.PLRES)) {
    if (numbered)
      ERROR(12282, 1, 1);
    else if (!C.MATIN)   // matrix input has no cases to list
      RESANL(Wr, Wi);
  }

  C.PMERRT = pmerrt;
  C.RSERRT = rserrt;
  if (!C.ESTFRS) LRMOVE(R8(Wr, K.ISVREG), R8(Wr, K.ISSRES), C.NDEP * (C.NDEP + 1));
}
