// The SURVIVAL entry and its run driver: parse, life-table file, charting, the work-array plan,
// then per split-file subfile the data pass and the output. Every way out closes what was
// opened and gives back every work array exactly once.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "support/linebuf.h"
#include "support/version.h"
#include "survival/blocks.h"

SrvCtl SRVCTL;
SrvWka SRVWKA;
SrvTxt SRVTXT;
SrvOpen SRVOPN;

namespace {

void show(int32 kind, int32 advance, const char* text) {
  DSPLST(kind, advance, text, static_cast<int32>(std::strlen(text)));
}

// A work array of count real64 elements; false (13184 reported, the run stopped) when it
// cannot be had. With NOEXEC nothing is obtained.
bool obtain(WorkArray& a, int64_t count, void* W) {
  a.count = static_cast<int32>(std::clamp<int64_t>(count, 1, INT32_MAX));
  if (CMNGLB.NOEXEC) return true;
  if (count > INT32_MAX || QNOMEM(a.loc, 8, a.count, 8, W)) {
    a.loc = 0;
    a.count = 0;
    ERROR(13184, 1, 3);
    SRVCTL.SRABRT = 1;
    return false;
  }
  return true;
}

}  // namespace

void release(WorkArray& a, void* W) {
  if (a.loc > 0 && a.count > 0) FREMEM(a.loc, 8, 8, a.count, W);
  a.loc = 0;   // released once: a second call finds nothing
  a.count = 0;
}

extern "C" KORA_EXPORT void SRSURV(void* W) {
  SRINIT();
  int32 ncol = 0, nobx = 0, nrow = 0, ncel = 0;
  SRPARS(W, ncol, nobx, nrow);
  const bool write = kwflag(8) || kwflag(9);
  // A check-only run still shows what the command would need; it obtains nothing.
  if (!SRVCTL.SRABRT && !CMNGLB.ERRFLG && CMNGLB.NOEXEC) SRWKSP(W, ncol, nobx, nrow, ncel);
  if (!SRVCTL.SRABRT && !CMNGLB.ERRFLG && !CMNGLB.NOEXEC) {
    if (write) {
      BCD2IN(W);
      SRVOPN.file = !CMNGLB.ERRFLG;
    }
    if (!CMNGLB.ERRFLG) {
      int32 status = 0;
      XYBEG(W, 4, status);
      SRVOPN.charts = true;
      SRWKSP(W, ncol, nobx, nrow, ncel);
      if (!SRVCTL.SRABRT) SRLOOP(W, ncol, nobx, nrow, ncel);
    }
  }
  // The file, the charting and the pass are closed on every path, not only after a full run.
  if (SRVOPN.file) BCD2X();
  if (SRVOPN.charts) XYENDF(W);
  if (SRVOPN.pass) OBPEND(W);
  SRVOPN = SrvOpen{};
  SRFREE(W);
  // A command stopped by a line of its own (no numbered error) has failed all the same.
  if (SRVCTL.SRABRT) CMNGLB.ERRFLG = 1;
}

void SRINIT() {
  SRVCTL = SrvCtl{};
  SRVWKA = SrvWka{};
  SRVTXT = SrvTxt{};
  SRVOPN = SrvOpen{};
  SRVWKA.WKSTOT = 1;
  SRVCTL.CELLA = SRVCTL.CELLB = 1;
  SRVCTL.STFPOS = 1;
  SRVWKA.PLTSIZ = 426;
  std::memcpy(SRVWKA.PLTCOL, "*   ", 4);
  SRVWKA.CLKIND = 1;
}

void SRWKSP(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  SHOMEM(W);
  // Many wide ranges can make more cells than can be counted: that is a shortage too.
  const int64_t cells = static_cast<int64_t>(SRVTXT.TABNSV) * c.CELLA * c.CELLB;
  if (cells > INT32_MAX / 2 || c.CELLA < 1 || c.CELLB < 1) {
    ERROR(13184, 1, 3);
    c.SRABRT = 1;
    return;
  }
  ncel = static_cast<int32>(cells);
  if (c.TABREQ) {
    if (!obtain(k.CNTARR, 2LL * ncel * nrow, W)) return SRFREE(W);
    if (!obtain(k.LIFTAB, 11LL * nrow, W)) return SRFREE(W);
    k.NPLTYP = 0;
    if (c.PLTREQ)
      for (int t = 1; t <= 4; ++t) k.NPLTYP += c.PLTTYP[t] ? 1 : 0;
    k.WKSTOT = k.CNTARR.count + k.LIFTAB.count + 1;
    if (k.NPLTYP > 0) {
      if (!obtain(k.PLTWRK, 426LL * k.NPLTYP, W)) return SRFREE(W);
      k.WKSTOT += k.PLTWRK.count;
    }
  }
  k.MXLEVS = 0;
  if (c.CMPREQ) {
    for (int32 m = 1; m <= c.CMPNC1; ++m)
      k.MXLEVS = std::max(k.MXLEVS, static_cast<int32>(c.CTLNLV[c.CMPCTL[m]]));
    if (k.MXLEVS <= 1) {
      show(1, 1, "         *** Only one category in any first by on the compare card.");
      show(1, 1, "           Therefore variable comparisons will not be attempted ***");
      LINECT(2);
      k.MXLEVS = 0;
      c.CMPREQ = c.EXACTF = 0;
    } else {
      if (c.EXACTF) {
        const int64_t n = std::max<int64_t>(8LL * (c.CMPNSV + c.CMPNC1 + c.CMPNC2 + 1), 5LL * k.MXLEVS);
        if (!obtain(k.XWORK, n, W)) return SRFREE(W);
        k.WKSTOT += k.XWORK.count;
      }
      if (c.APPROX) {
        if (!obtain(k.AWORK, 5LL * k.MXLEVS, W)) return SRFREE(W);
        k.WKSTOT += k.AWORK.count;
        if (!obtain(k.PSEUDO, 6LL * k.MXLEVS * nrow, W)) return SRFREE(W);
        k.WKSTOT += k.PSEUDO.count;
      }
    }
  }
  ncol = c.CMPNSV + c.CMPNC1 + c.CMPNC2 + 1;
  int64_t x = std::max<int64_t>(k.WKSTOT - 1, 5LL * k.MXLEVS);
  if (c.EXACTF) x = std::max<int64_t>(x, 2LL * ncol);
  if (c.CMPREQ && (kwflag(5) || kwflag(6)))
    x = std::max<int64_t>(x, (3LL * nrow + 5) * k.MXLEVS + k.CNTARR.count);
  const int64_t bytes = 8 * x;
  char line[133];
  LBCLR(line);
  LBSTR(line, "SURVIVAL analysis requires ");
  {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(bytes));
    LBSTR(line, CText(digits, n));
  }
  LBSTR(line, " bytes of memory for requested");
  DSPLCK(3, 2);
  LBPRT(3, 2, line);
  LBCLR(line);
  LBSTR(line, "tables and plots.");
  DSPLCK(3, 1);
  LBPRT(3, 1, line);
  nobx = 1;
  if (c.CMPREQ && c.EXACTF && !CMNGLB.NOEXEC) {
    int32 got = 0;
    GETMEM(k.OBSMAT.loc, 8, -1, 8, got, W);
    k.OBSMAT.count = got;
    nobx = ncol > 0 && got > 0 ? got / ncol : 0;
    LBCLR(line);
    LBSTR(line, "Available workspace allows for exact comparisons of");
    // A count of eight digits or more (the usual work area) would touch "of".
    if (nobx >= 10000000) LBSTR(line, " ");
    LBINT(line, nobx, 8);
    LBSTR(line, " observations");
    LBPRT(1, 2, line);
    LINECT(2);
    if (nobx <= 0) {
      release(k.OBSMAT, W);
      c.EXACTF = c.CMPREQ = 0;
    }
  }
}

void SRLOOP(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel) {
  int32 valid[MAXSV + 1] = {};
  bool subfile = false;
  do {
    int32 ncases = 0;
    SRDATA(W, ncol, nobx, nrow, ncel, ncases, valid);
    // A file without any case ends before its first subfile: say so rather than print nothing.
    if (CMNGLB.EODATA && !subfile && !SRVCTL.SRABRT) ERROR(13169, 4, 1);
    if (SRVCTL.SRABRT || CMNGLB.EODATA) break;
    subfile = true;
    if (ncases >= 1) SROUTP(W, ncol, nobx, nrow, ncel, valid);
    if (SRVCTL.SRABRT) break;
  } while (!CMNGLB.ERRFLG);
}

void SROUTP(void* W, int32& ncol, int32& nobx, int32& nrow, int32& ncel, const int32* valid) {
  SrvCtl& c = SRVCTL;
  SrvWka& k = SRVWKA;
  real64* cntarr = warea(W, k.CNTARR.loc);
  real64* liftab = warea(W, k.LIFTAB.loc);
  c.STEPFL = !kwflag(3) && (!kwflag(4) || kwflag(8) || kwflag(9));
  if ((c.STEPFL || (c.PLTREQ && !kwflag(3))) && k.LIFTAB.loc > 0) {
    // Interval start times into column 11: each pair's widths from the previous limit.
    real64* starts = liftab + 10 * nrow;
    real64 p = 0;
    int32 r = 0;
    for (int32 i = 1; i <= SRVTXT.INTNPR; ++i) {
      const int32 n = static_cast<int32>((c.INTUPL[i] - p) / c.INTWID[i] + 0.5);
      c.PRNINT = n;
      for (int32 t = 1; t <= n && r + t <= nrow; ++t) starts[r + t - 1] = p + (t - 1) * c.INTWID[i];
      r += n;
      p = c.INTUPL[i];
    }
    if (SRVTXT.INTNPR > 0 && r < nrow) starts[r] = p;
  }
  if (c.STEPFL && k.CNTARR.loc > 0) SRTABL(W, liftab, cntarr, nrow, ncel, valid);
  if (CMNGLB.ERRFLG) return;
  c.STEPFL = c.PLTREQ && !kwflag(3);
  if (c.STEPFL && k.PLTWRK.loc > 0)
    SRPLOT(liftab + 10 * nrow, W, warea(W, k.PLTWRK.loc), cntarr, liftab, nrow, ncel);
  c.STEPFL = c.CMPREQ && !c.APPROX;
  if (c.STEPFL && k.OBSMAT.loc > 0 && k.XWORK.loc > 0)
    SRCMPX(W, warea(W, k.OBSMAT.loc), warea(W, k.XWORK.loc), ncol, nobx);
  c.STEPFL = c.CMPREQ && c.APPROX;
  if (c.STEPFL && k.AWORK.loc > 0 && k.PSEUDO.loc > 0 && k.CNTARR.loc > 0)
    SRCMPA(W, cntarr, warea(W, k.AWORK.loc), warea(W, k.PSEUDO.loc), nrow);
}

void SRFREE(void* W) {
  SrvWka& k = SRVWKA;
  for (WorkArray* a : {&k.CNTARR, &k.LIFTAB, &k.PLTWRK, &k.XWORK, &k.AWORK, &k.PSEUDO, &k.OBSMAT})
    release(*a, W);
}
