// Design set-up of one design step: the one-way bases of its factors and, for a DESIGN that
// prints or keeps its design matrix, the design-matrix arrays with one row per non-empty cell.
// A transformation step builds and applies its matrix and keeps the step's effect tables as the
// within-subjects tables.
#include <algorithm>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/design/design.h"
#include "manova/control/workarea.h"

using mnv::R8;

using mnv::I4;

namespace {

// Copies the NCELNE leading rows of every design column from IDESGN into a held array.
void copy_design(real64* Wr, int32 target) {
  const MnvCtl& C = MNVCTL;
  if (target == 0 || MNVWKA.IDESGN == 0) return;
  const real64* from = R8(Wr, MNVWKA.IDESGN);
  real64* to = R8(Wr, target);
  for (int32 j = 0; j < C.NCELLS; ++j)
    std::copy(from + j * C.MAXDIM, from + j * C.MAXDIM + C.NCELNE, to + j * C.NCELNE);
}

// Transformation phase: the transformation matrix of the step, applied to the cell statistics;
// the step's effect tables become the within-subjects tables.
void transformation_step(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  int32 matrix = 0;
  if (WKALOC("IONTRN", matrix, std::max(C.TRNDIM * C.TRNDIM, 1), 8, Wr)) {
    mnv::shortage();
    return;
  }
  TRNMAT(Wr, Wr, Wi, R8(Wr, K.IDPTRN), C.NDEP, R8(Wr, matrix), C.TRNDIM, I4(Wi, K.ITRNVL));
  if (C.ABORT || CMNGLB.ERRFLG) {
    WKFREE("IONTRN", Wr);
    return;
  }
  const int32 n = C.NEFFCT, n1 = C.NEFFCT + 1;
  if (n > 0) {
    IMOVE(I4(Wi, K.INDFTS), I4(Wi, K.INFTWS), n);
    IMOVE(I4(Wi, K.INDFCU), I4(Wi, K.INFCWS), n1);
    IMOVE(I4(Wi, K.IEFNAM), I4(Wi, K.IEFNWS), n);
    IMOVE(I4(Wi, K.IEFNML), I4(Wi, K.IEFLWS), n);
  }
  C.NEFFWS = C.NEFFCT;
  C.TRNONL = C.LFALSE;
  K.DSGFLG = C.LFALSE;
  WKFREE("IONTRN", Wr);
}

}  // namespace

void TRNDES(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  if (C.TRNONL && !K.DSGFLG) {
    transformation_step(Wr, Wi);
    return;
  }
  BASPAR(Wr, Wr, Wi);
  if (C.ABORT || CMNGLB.ERRFLG) return;
  if (C.PDOVER || C.PDONEW || C.PDREDU || C.PDCOLL) EFFCOL(Wr, Wi);
  if (C.NEFFCT > 0) {
    const int32 n = C.NEFFCT, n1 = C.NEFFCT + 1;
    IMOVE(I4(Wi, K.INDFTS), I4(Wi, K.INDFT1), n);
    IMOVE(I4(Wi, K.INDFCU), I4(Wi, K.INDFC1), n1);
  }
  if (C.TRNONL) {
    transformation_step(Wr, Wi);
    return;
  }
  C.DSGALC = C.LFALSE;
  if (!(C.PDOVER || C.PDSOLN || C.PPOPT || C.PRDMNF)) return;
  DSNARR(Wr, Wi);
  if (C.ABORT || CMNGLB.ERRFLG) return;
  if (C.PDOVER) DSNPRT(R8(Wr, K.IDESGN), C.MAXDIM, C.NCELLS, I4(Wi, K.INCELL), Wi);
  if (C.PRDMNF) copy_design(Wr, K.ISVDES);
  if (C.PDSOLN || C.PPOPT) {
    copy_design(Wr, K.IDESDV);
    if (C.SSUNIQ && K.IDESMN != K.IDESDV) copy_design(Wr, K.IDESMN);
  }
}

void DSNARR(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  const int32 size = C.NCELNE * C.NCELLS;
  C.DSGALC = C.LFALSE;
  if (C.PRDMNF || C.PPOPT || (C.SSUNIQ && C.PDSOLN)) {
    if (WKALOC("ISVDES", K.ISVDES, size, 8, Wr)) {
      ERROR(12159, 1, 2);
      C.PRDMNF = C.LFALSE;
      K.ISVDES = 0;
    }
  }
  if (C.PDSOLN || C.PPOPT) {
    if (WKALOC("IDESDV", K.IDESDV, size, 8, Wr)) {
      ERROR(12175, 1, 2);
      C.PDSOLN = C.LFALSE;
      K.IDESDV = 0;
      K.IDESMN = 0;
    } else {
      K.IDESMN = K.IDESDV;
      if (C.SSUNIQ || C.PPOPT) {
        K.IDESMN = K.ISVDES;
        if (!C.PRDMNF && WKALOC("IDESMN", K.IDESMN, size, 8, Wr)) {
          ERROR(12175, 1, 2);
          C.PDSOLN = C.LFALSE;
          WKFREE("IDESDV", Wr);
          K.IDESDV = 0;
          K.IDESMN = 0;
        }
      }
    }
  }
  C.MAXDIM = std::max(C.NCELNE, C.NCELLS);
  if (WKALOC("IDESGN", K.IDESGN, C.MAXDIM * C.NCELLS, 8, Wr)) {
    mnv::shortage();
    return;
  }
  if (C.ABORT) return;

  MnvHdg& H = MNVHDG;
  H.CRMODE = 1;
  H.CRMEAN = C.LFALSE;
  H.CRFRST = C.LTRUE;
  real64* row = R8(Wr, K.IWORK1);
  real64* values = R8(Wr, K.IWORK2);
  real64 weight = 0.0;
  for (int32 r = 1;; ++r) {
    CELRRD(Wr, Wi, Wr, row, values, weight);
    if (C.ABORT || CMNGLB.ERRFLG) return;
    if (H.CRDONE) {
      C.DSGALC = C.LTRUE;
      return;
    }
    const bool solution = C.PDSOLN || C.PPOPT;
    const bool keep = solution && (C.SSUNIQ || C.PPOPT);
    for (int32 j = 1; j <= C.NCELLS; ++j) {
      R8(Wr, K.IDESGN)[(r - 1) + (j - 1) * C.MAXDIM] = row[j - 1];
      if (solution && K.IDESDV != 0) R8(Wr, K.IDESDV)[(r - 1) + (j - 1) * C.NCELNE] = row[j - 1];
      if (keep && K.IDESMN != 0) R8(Wr, K.IDESMN)[(r - 1) + (j - 1) * C.NCELNE] = row[j - 1];
    }
  }
}
