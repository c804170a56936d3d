// Per-design option reset after the data pass: the DESIGN cycle of a group re-reads the
// command from its first subcommand, starting from the settings the command set-up gave.
#include <initializer_list>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::I4;

void PASRST(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  MnvHdg& H = MNVHDG;
  const flag yes = C.LTRUE, no = C.LFALSE;

  K.ERRTRM = 0;
  H.DSROT = 0;
  H.PCROT = 0;
  C.PCMINE = 0.0;
  C.TRNNV = 0;
  C.NCOMP = 0;

  K.NDSGNS = K.DSGTOT - K.DSGCNT;
  K.DSGTOT = 0;
  K.DSGCNT = 0;

  SSETPT(Wi, K.TOKSTA, C.VLSTOK - 1);
  SSNXT1(Wi, K.TOKSTA);

  C.DISALP = 0.25;
  C.NVARTE = C.VLNDEP;
  C.NCOV = C.VLNCOV;
  C.ANLNVR = C.NVARTE + C.NCOV;

  for (int32 k = 1; k <= C.NBFAC; ++k) C.CONTYP[k - 1] = 1;
  for (int32 k = C.NBFAC + 1; k <= C.NBFAC + C.NWFAC; ++k) C.CONTYP[k - 1] = 3;

  for (int32 j = 1; j <= C.NDEP; ++j) {
    const int32* name = I4(Wi, K.IDPNM2) + 2 * (j - 1);
    int32* plain = I4(Wi, K.IDEPNM) + 2 * (j - 1);
    int32* right = I4(Wi, K.IDPNMR) + 2 * (j - 1);
    CHMVNN(name, 1, plain, 1, 8);
    CHMVNN(name, 1, right, 1, 8);
    RJUST8(right);
    I4(Wi, K.IANLND)[j - 1] = j;
    I4(Wi, K.IVRPOS)[j - 1] = j;
    I4(Wi, K.IVRREC)[j - 1] = j;
    I4(Wi, K.IDEPVX)[j - 1] = I4(Wi, K.IVARIX)[j - 1];
  }

  C.INCMIS = CMNGLB.KWFLAG[1] != 0 ? yes : no;
  C.NARROW = (C.NARROW || C.NARPAG || C.NOBANR) ? yes : no;

  // The TRANSFORM reader's own design-step flag is cleared with DSGFLG once that reader exists.
  for (flag* f : {&C.CRMD2F, &C.PSBRIF, &C.ANLEAC, &C.DSCFLG, &C.PPCOR, &C.PDOVER, &C.PECOR,
                  &C.PECOV, &C.PESSCP, &C.PSHYP, &C.PSSTEP, &C.PSAVER, &C.PSAVO, &C.DSRAW,
                  &C.DSSTAN, &C.DSESTM, &C.DSCOR, &C.PCCOVF, &C.PPCOMP, &C.PRDMNF, &C.PMEANF,
                  &C.PLPME, &C.PLRES, &C.PLZCOR, &C.PDONEW, &C.PDDECO, &C.PDCOLL, &C.PDREDU,
                  &C.PDSOLN, &C.TRNBAS, &C.DSNLST, &C.WSELST, &C.PSGG, &C.PSHF, &C.PDBIAS,
                  &C.PPORTH, &C.PPOPT, &C.TRNDON, &C.ANLSPC, &C.ANLDSN, &K.DSGFLG, &C.PSEFSZ,
                  &C.PSEFSP, &C.PPEFSZ, &C.PPTSQ, &C.CIMULT, &C.CHOLES})
    *f = no;
  for (flag* f : {&C.CONINC, &C.PPNOES, &C.SSUNIQ, &C.PSMULT, &C.CIINDV, &C.PWRAPP}) *f = yes;

  C.PLTWID = C.NARROW ? 70 : 133;
  if (C.NARROW) {
    C.MATWID = -10;
    C.MATDEC = -3;
  }
  // A single cell, of one case or more, has nothing to plot against.
  C.PLCELL = (C.PLCELL && C.NCELNE != 1) ? yes : no;
  if (C.CELFIL) FRWIND(CMNGLB.WRKUNT);

  C.PMERRT = 0;
  C.RSERRT = 0;
  H.PMNVAR = 0;
  H.PMNTBL = 0;

  int32* start = I4(Wi, K.ILEVCU);
  int32* size = I4(Wi, K.ILEVSZ);
  const int32 none = 0;
  for (int32 k = 1; k <= C.NFACT; ++k) CONDEF(size, start, nullptr, none, k, nullptr);

  C.CIMETH = 1;
  C.CIALPH = 0.95;
  C.PWRALF = -1.0;
  C.PWRTAL = -1.0;

  C.PSUNIV = yes;
  if (K.WSFGIV) {
    C.PSAVER = yes;
    C.PSUNIV = no;
  }
}
