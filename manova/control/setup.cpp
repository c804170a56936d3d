// Command set-up: every field of the private blocks starts from its default, the registry is
// emptied, the keyword tables are built, the command's tokens stacked and the variable list read.
#include <cstring>
#include <initializer_list>

#include "host/ctl/convert.h"
#include "host/ctl/messages.h"
#include "host/ctl/tokens.h"
#include "host/koracom.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"

namespace {

// Error-term combination codes (i, j): first keyword i, second keyword j (0 none), keywords
// numbered as in ERRNAM (1 WITHIN, 2 W, 3 RESIDUAL, 4 R, 5 RW, 6 WR); -1 is no valid pair.
// Stored as ERRCMB[j][i]; the table is symmetric.
constexpr int32 COMBINATIONS[7][7] = {
    {0, 1, 1, 2, 2, 3, 3},          // j = 0: one keyword
    {0, -1, -1, 3, 3, -1, -1},      // j = 1 WITHIN
    {0, -1, -1, 3, 3, -1, -1},      // j = 2 W
    {0, 3, 3, -1, -1, -1, -1},      // j = 3 RESIDUAL
    {0, 3, 3, -1, -1, -1, -1},      // j = 4 R
    {0, -1, -1, -1, -1, -1, -1},    // j = 5 RW
    {0, -1, -1, -1, -1, -1, -1},    // j = 6 WR
};

constexpr char ERROR_WORDS[6][9] = {"WITHIN  ", "W       ", "RESIDUAL", "R       ",
                                     "RW      ", "WR      "};
constexpr char CONTRAST_WORDS[8][9] = {"DEVIATIO", "SPECIAL ", "POLYNOMI", "DIFFEREN",
                                        "HELMERT ", "SIMPLE  ", "REPEATED", "NONE    "};

}  // namespace

void CMDSET(int32* Wi, real64* Wr, void* W) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  MnvHdg& h = MNVHDG;

  c.ABORT = 0;
  std::memcpy(w.ERRCMB, COMBINATIONS, sizeof w.ERRCMB);

  c.MISVAL = CMNGLB.SYSMVL;
  c.LISTUN = CMNGLB.LSTUNT;
  c.MAXFAC = 20;
  c.NCELNE = 0;
  c.TRNCON = 0;
  w.ERRTRM = 0;
  c.DZERO = 1.0e-8;
  c.TOLEPS = 1.0e-8;
  c.DISALP = 0.25;
  c.RACCUM = 0.0;
  c.LTRUE = 1;
  c.LFALSE = 0;
  int32* constants = &c.INT0;
  for (int32 k = 0; k <= 9; ++k) constants[k] = k;

  for (int32 k = 0; k < MAXDSG; ++k) {
    w.DSGMD2[k] = c.LFALSE;
    w.DSGCON[k] = c.LTRUE;
  }

  // The registry and every location field: nothing is held at the start of a command.
  std::memset(&w, 0, MNVWKA_LOCBYTES);
  w.WKBYTE = 0;
  w.WKPEAK = 0;
  w.WKHIGH = 0;
  w.WKNSLT = WKSLOTS;
  for (int32 k = 0; k < WKSLOTS; ++k) {
    w.WKLOC[k] = 0;
    w.WKCNT[k] = 0;
    w.WKSIZ[k] = 0;
    std::memset(c.WKNAME[k], ' ', sizeof c.WKNAME[k]);
  }
  h.IOMVRK = h.IOMKYK = h.IPMVRK = h.IPMKYK = 0;

  for (int32& e : c.ERRDEF) e = 0;
  for (int32& e : c.ERRXTR) e = 0;
  h.HDLEN1 = h.HDLEN2 = h.HDLEN3 = h.HDLEN4 = 0;
  h.HDCNT1 = h.HDCNT2 = h.HDCNT3 = h.HDCNT4 = c.LFALSE;

  c.MATLBW = 8;
  c.PLTWID = CMNGLB.PAGWID;
  c.LSTCPY = CMNGLB.LSTUNT;
  c.NOBANR = c.LFALSE;
  c.NARPAG = CMNGLB.PAGWID < 132;
  c.NARROW = c.NOBANR || c.NARPAG;
  c.INDSGN = c.LFALSE;

  const flag reread = c.LTRUE;
  int32 status = 0;
  SSTACK(Wi, w.TOKSTA, reread, status);
  if (status == 1) {
    ERROR(12002, 2, 3);
    c.ABORT = c.LTRUE;
  }
  const char blank8[9] = "        ";
  STATOP(CText(blank8, 8), c.INT0, CText(blank8, 8), c.INT0, Wi);
  if (c.ABORT) return;

  c.INCMIS = CMNGLB.KWFLAG[1] != 0;

  for (int32 k = 0; k < 6; ++k) std::memcpy(c.ERRNAM[k], ERROR_WORDS[k], 8);
  for (int32 k = 0; k < 8; ++k) std::memcpy(c.CONNAM[k], CONTRAST_WORDS[k], 8);

  // Options that start true; every other flag of the three blocks starts false.
  // CELFIL: the cell scratch file is written by the data pass and read back case by case by
  // RESIDUALS CASEWISE and PLOT RESIDUALS (RESANL), by the case plots of PLOT (CELLPLOTS,
  // NORMAL, BOXPLOTS, through PLTRDC) and by designs whose rows vary by case (continuous
  // terms: the re-reader's mode 2, DSGMD2); matrix input writes no records to it.
  for (flag* f : {&c.CONINC, &c.MCONST, &c.PPNOES, &c.CELFIL, &c.PSUNIV, &c.SSUNIQ, &c.PSMULT,
                  &c.CIINDV, &c.PWRAPP})
    *f = c.LTRUE;
  for (flag* f :
       {&c.ABORT,  &c.NOBANR, &c.INDSGN, &c.MATIN,  &c.MATOUT, &c.ORTFLG, &c.PSDIMR, &c.PPNEGS,
        &c.CRMD2F, &c.PSBRIF, &c.ANLEAC, &c.DSCFLG, &c.WSDFLG, &c.ANLCND, &c.PSGG,   &c.PSHF,
        &c.PCMEAN, &c.PPCOR,  &c.PDOVER, &c.PTRANS, &c.PECOR,  &c.PECOV,  &c.PESSCP, &c.PSHYP,
        &c.DUMFAC, &c.PSSTEP, &c.PSAVER, &c.PSAVO,  &c.DSRAW,  &c.DSSTAN, &c.DSESTM, &c.DSCOR,
        &c.PCSSCP, &c.PCCOV,  &c.PCCOR,  &c.PCCOVF, &c.PPCOMP, &c.PMEANF, &c.PLPME,  &c.PLRES,
        &c.PLCELL, &c.PLNORM, &c.PLBOXP, &c.PLCHI,  &c.CELSRC, &c.PHBOXM, &c.PRDMNF, &c.PPORTH,
        &c.PPOPT,  &c.DSGALC, &c.PDDECO, &c.PDBIAS, &c.PSEIGN, &c.TRNDON, &c.ANLSPC, &c.RSCASE,
        &c.PLSTEM, &c.PLZCOR, &c.CHOLES, &c.PHBART, &c.PHCOCH, &c.PDONEW, &c.PDCOLL, &c.PDREDU,
        &c.PDSOLN, &c.TRNBAS, &c.TRNORT, &c.PSEFSZ, &c.PSEFSP, &c.PPEFSZ, &c.PPTSQ,  &c.CIMULT,
        &h.PSSING, &h.HDCNT1, &h.HDCNT2, &h.HDCNT3, &h.HDCNT4, &w.RENGIV, &w.DSGFLG, &w.WSDLST,
        &w.WSMWIT, &w.LATPAS, &w.WSDGIV, &w.ANLGIV})
    *f = c.LFALSE;
  // State flags of the parser and the run that the Parts set before they read them; starting
  // them false keeps one command from seeing what the previous one left.
  for (flag* f : {&c.ANLPND, &c.MTINGV, &c.MISGIV, &c.MSMTWN, &c.CSPGIV, &c.BALNCD, &c.CELUNS,
                  &c.DSNLST, &c.ESTFRS, &c.ANLDSN, &c.BANJST, &c.TRNONL, &c.ANYPLT, &c.WSELST,
                  &c.PMNDON, &w.WSFGIV, &h.CRFRST, &h.CRDONE, &h.CRMEAN, &h.MNSMOD})
    *f = c.LFALSE;
  if (c.NARROW) c.PLTWID = 72;
  c.MATIN = c.LFALSE;

  c.CIMETH = 1;
  c.CIALPH = 0.95;
  c.PWRALF = -1.0;
  c.PWRTAL = -1.0;
  c.NCELNE = c.TRNCON = c.CSPEFF = c.MXEDF = c.MXCOL1 = c.MXEFFS = c.MXERDF = c.NCOMP = 0;
  c.TRNNV = c.NANLYS = c.ANLNXT = c.TRNCNT = c.PMERRT = c.RSERRT = c.NEFFWS = 0;
  w.IDPTRN = w.ERRTRM = w.NERRDF = w.MXTERM = w.SUBIDX = w.DSGTOT = w.DSGCNT = 0;
  h.OMNVAR = h.OMNTBL = h.PMNVAR = h.PMNTBL = h.PMNVMX = h.PMNTMX = 0;
  h.HDGSEL = 0;
  for (auto& pair : c.PLTSIZ) {
    pair[0] = 40;
    pair[1] = 25;
  }
  c.PLTSIZ[1][1] = 35;
  c.MATWID = CMNGLB.PAGWID < 100 ? -13 : CMNGLB.PAGWID < 132 ? -14 : -16;
  c.MATDEC = c.NARROW ? -3 : -5;

  w.LATPAS = c.LFALSE;
  c.TRNSTP = c.LFALSE;
  w.WSDGIV = c.LFALSE;
  w.ANLGIV = c.LFALSE;

  VARLST(Wi, Wr);
  if (c.ABORT) return;

  c.RECLEN = c.NDEP + 5;

  const int64_t labels = static_cast<int64_t>(c.MAXLEV) * c.NFACT;
  if (labels > INT32_MAX || WKALOC("ICATNM", w.ICATNM, static_cast<int32>(labels), 8, Wi)) {
    ERROR(12002, 1, 3);
    c.ABORT = c.LTRUE;
    return;
  }
  LEVLAB(Wr + (w.ICATNM - 1), c.MAXLEV, c.NFACT, Wi);

  if (c.NWFAC > 0) {
    const int32 measures = c.WSPROD > 0 ? c.NDEP / c.WSPROD : 0;
    if (measures >= 1) {
      MEASNM(Wi + (w.IDEPNM - 1), Wi + (w.IAVDPN - 1), Wi + (w.IAVDP2 - 1),
             Wi + (w.IAVDNS - 1), Wi + (w.IAVDN2 - 1), c.NDEP, measures);
    } else {
      ERROR(12042, 1, 3);
      c.ABORT = c.LTRUE;
    }
  }
}
