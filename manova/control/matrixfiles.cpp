// Matrix materials of a command, set up before any data are read: the matrix-format output is
// opened and its columns described to the host, the input's dictionary is checked for the
// layout the command needs (group variables, ROWTYPE_, the factors, VARNAME_, the analysed
// variables), and the input's records are opened in place of the case pass.
#include <cstring>
#include "host/koractl.h"
#include "host/ctl/dictionary.h"
#include "host/ctl/files.h"
#include "host/ctl/mtxfiles.h"
#include "manova/control/control.h"
#include "support/linebuf.h"

namespace {

int32 factor_count() { return MNVCTL.DUMFAC ? 0 : MNVCTL.NBFAC; }

// Output, first step: the active file is opened for writing; a named file later, by MTXDIC.
void MTXOPA(void* W) {
  if (!CMNMTX.MTXACT) {
    CMNOBV.OBVFLG = 1;
    return;
  }
  CMNMTX.MTXUNT = CMNSYS.ACTHDL;
  CMNMTX.MTXFLG = CMNSYS.MTXACF;
  std::memset(&CMNIO, 0, 16);
  CMNIO.FKIND = 2;
  if (!CMNGLB.ERRFLG) FIOPEN(CMNSYS.ACTHDL, 2);
  CMNOBV.OBVFLG = 0;
}

// Output, second step: the columns, and a named file's dictionary.
void MTXODF(void* W, const int32* variables, const int32& nf, const int32* factors) {
  const int32 level = -4;
  MTXMRD(MNVCTL.NDEP, W, nf, factors, level);
  if (CMNGLB.ERRFLG) return;
  for (int32 i = 1; i <= MNVCTL.NDEP; ++i) {
    flag notfound = 0;
    MTXVAR(variables[i - 1], notfound, W);
    if (notfound) {
      ERROR(12229, 1, -4);
      return;
    }
    if (CMNGLB.ERRFLG) return;
  }
  if (CMNMTX.MTXACT) return;
  MTXDIC(W);
  if (CMNGLB.ERRFLG) return;
  int32 code = 0;
  FCLCHN(W, CMNMTX.MTXUNT, code);
  if (code != 0) ERROR(code, 1, 3);
}

// The layout of the current dictionary; 0 when it is the one the command needs.
int32 layout(void* W, int32 nf, int32& cells) {
  int32 r = 0, v = 0;
  DICSCH(r, CText("ROWTYPE_"), W);
  CMNMTI.MTI092 = r;
  if (r <= 0) return 12227;
  DICSCH(v, CText("VARNAME_"), W);
  if (v <= 0) return 12242;
  cells = v - r - 1;
  if (v != r + nf + 1) return 12243;
  DICGNV(W);
  if (CMNDIC.NVALS - v != MNVCTL.NDEP) return 12244;
  return 0;
}

void layout_failure(int32 code, int32 nf, int32 cells) {
  ERROR(code, 1, -4);
  if (code != 12243) return;
  char line[133];
  LBCLR(line);
  LBSTR(line, CText(" Number of factor variables = "));
  LBINT(line, nf, 0);
  LBPRT(1, 1, line);
  LBCLR(line);
  LBSTR(line, CText(" Number of matrix cell id variables = "));
  LBINT(line, cells, 0);
  LBPRT(1, 1, line);
  LINECT(2);
}

// Input check. The active dictionary is the current one again on every way out.
void MTXIDC(void* W) {
  const int32 nf = factor_count();
  DICGNV(W);
  if (CMNGLB.ERRFLG) return;
  int32 cells = 0;
  if (CMNMTI.MTIACT) {
    CMNMTI.MTIDIC = CMNDIC.CURDIC;
    CMNMTI.MTINVL = CMNDIC.NVALS;
    const int32 code = layout(W, nf, cells);
    if (code != 0) return layout_failure(code, nf, cells);
    if (!QMXSVM(W)) ERROR(12228, 1, -4);
    return;
  }
  const int32 kept = CMNDIC.CURDIC;
  auto restore = [&]() {
    CMNDIC.CURDIC = kept;
    DICGNV(W);
  };
  CMNDIC.CURDIC = 0;
  char name[8];
  FINFO2(CMNMTI.MTIUNT, name);
  if (CMNGLB.ERRFLG) return restore();
  CMNIO.FKIND = 2;
  FIOPEN(CMNMTI.MTIUNT, 1);
  if (CMNGLB.ERRFLG) return restore();
  int32 code = 0;
  FCLCHN(W, CMNMTI.MTIUNT, code);
  if (code != 0) ERROR(code, 1, 3);
  if (CMNGLB.ERRFLG) return restore();
  flag ok = 0;
  int32 header[4] = {0, 0, 0, 0};
  char label[64];
  int32 err = 0;
  const flag yes = 1, no = 0;
  SFDICR(CMNMTI.MTIUNT, yes, yes, no, ok, header, label, err, W);
  if (err != 0) ERROR(err, 1, -4);
  if (CMNGLB.ERRFLG || !ok) return restore();
  code = layout(W, nf, cells);
  if (code != 0) {
    layout_failure(code, nf, cells);
    return restore();
  }
  CMNMTI.MTIDIC = CMNDIC.CURDIC;
  DICGNV(W);
  CMNMTI.MTINVL = CMNDIC.NVALS;
  restore();
  if (!QMXSVM(W)) {
    ERROR(12228, 1, -4);
    return;
  }
  CMNMTI.MTIFLG = header[3] == 1 ? 1 : 0;
}

}  // namespace

void MTXMAT(void* W, const int32* variables) {
  if (MNVCTL.MATOUT) MTXOPA(W);
  if (MNVCTL.MATIN) MTXIDC(W);
  if (CMNGLB.ERRFLG) return;
  if (MNVCTL.MATOUT) MTXODF(W, variables, factor_count(), MNVCTL.FACVIX);
}

void MTXOPI(void* W, flag& failed) {
  MTXOPN(W, failed);
  if (failed) return;   // the entry reports 12217
  const int32 ngroup = CMNMTI.MTI092 - 1;
  if (ngroup > 0) {
    const real64* first = static_cast<real64*>(W) + (CMNMTI.MTI072 - 1);
    OBMOVE(first, CMNMTI.MTIGRP, ngroup);
    OBMOVE(first, CMNGLB.SPLVAL, ngroup);
  }
}
