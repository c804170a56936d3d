// The MANOVA entry and its run driver: set-up and first pass, memory plan, model arrays, then
// per split group the data pass and the cell report, and per design step the design set-up,
// the estimation and the analyses. Every stop goes through the end steps, which give back
// every block, the token stack and the work file.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include "host/koractl.h"
#include "host/ctl/mtxfiles.h"
#include "manova/casepass/casepass.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"
#include "manova/design/design.h"
#include "support/version.h"

namespace {

struct Run {
  int32* Wi;
  real64* Wr;
  void* W;
  flag done = 0;       // the matrix-format input is exhausted
  flag closeout = 0;   // matrix output is to be closed at the end
  flag empty = 0;      // the group has no cell: it is passed over
};

bool failed() { return CMNGLB.ERRFLG || MNVCTL.ABORT; }

// A driver array under its name. A failure reports 12017: the caller stops the run.
bool obtain(CText name, int32& loc, int64_t count, int32 elsize, Run& run) {
  const int64_t n = std::max<int64_t>(count, 1);
  if (n > INT32_MAX || WKALOC(name, loc, static_cast<int32>(n), elsize, run.W)) {
    ERROR(12017, 1, 3);
    return false;
  }
  return true;
}

// An optional array: false when it cannot be had (no message here).
bool optional(CText name, int32& loc, int64_t count, int32 elsize, Run& run) {
  const int64_t n = std::max<int64_t>(count, 1);
  return n <= INT32_MAX && !WKALOC(name, loc, static_cast<int32>(n), elsize, run.W);
}

int32 design_number() {
  return MNVWKA.DSGFLG ? MNVWKA.DSGCNT : MNVWKA.DSGTOT - MNVWKA.DSGCNT;
}

// Set-up, first pass, memory plan, model arrays and the data pass: false when the run stops.
bool setup(Run& run) {
  MNVCTL.PMNDON = 0;
  MNVWKA.MEMTOT = 0;
  MTXINI();
  run.closeout = 0;
  CMDSET(run.Wi, run.Wr, run.W);
  if (MNVCTL.ABORT) return false;
  SUBCMD(run.Wi, run.Wr);
  MNVWKA.LATPAS = 1;
  if (failed()) return false;
  MEMPLN(run.W);
  if (MNVCTL.ABORT || CMNGLB.NOEXEC) return false;   // a check-only run has had its plan
  MDLARR(run.Wi, run.Wi);
  if (failed()) return false;
  MTXMAT(run.W, run.Wi + MNVWKA.IDEPVX - 1);
  if (CMNGLB.ERRFLG) return false;
  OBINIT(run.W);
  if (CMNGLB.ERRFLG) return false;
  if (!MNVCTL.MATIN) {
    OBPINI(run.W);
    if (MNVCTL.MATOUT && CMNMTX.MTXACT) CMNOBV.OBVFLG = 0;
  } else {
    flag failed = 0;
    MTXOPI(run.W, failed);
    if (failed) ERROR(12217, 1, 3);
  }
  if (CMNGLB.ERRFLG) return false;
  run.done = 0;
  int32 status = 0;
  XYBEG(run.W, 1, status);
  return true;
}

// The design-dependent part of the plan, now that the cells of the group are known.
bool probe(Run& run) {
  const int64_t size = static_cast<int64_t>(MNVCTL.MXCOLS) *
                       std::max(MNVCTL.NCELNE, MNVCTL.MXCOLS);
  int32 loc = 0;
  const bool fits = size >= 0 && size <= INT32_MAX / 8;
  if (fits && !QNOMEM(loc, 4, static_cast<int32>(size), 8, run.W)) {
    FREMEM(loc, 4, 8, static_cast<int32>(size), run.W);
    MNVWKA.MEMTOT += MEMALU(static_cast<int32>(size), 8);
    if (MNVCTL.MATOUT) run.closeout = 1;
    return true;
  }
  if (CMNGLB.LINLFT < 3) LINECT(0);
  CMNGLB.LINLFT -= 3;
  const int64_t bytes = fits ? MEMALU(static_cast<int32>(size), 8) : size * 8;
  ERROR(12196, 1, 3);
  char number[24];
  const int32 digits = std::snprintf(number, sizeof number, "%" PRId64, bytes);
  char line[256];
  int32 pos = 0;
  PSBSET(line, pos);
  PSBH(line, pos, ">Additional ", 12);
  PSBH(line, pos, number, digits);
  PSBH(line, pos, " bytes", 6);
  PSBH(line, pos, " of memory are needed.", 22);
  PSBEND(line, pos);
  DSPLST(2, 0, line, pos);
  MNVCTL.ABORT = 1;
  return false;
}

// The data pass of one group, its cell report and per-group arrays. False when the run stops.
bool group(Run& run) {
  const int32 ndep = MNVCTL.NDEP;
  WKFREE("IWORK1", run.W);
  if (!obtain("IWORK1", MNVWKA.IWORK1, std::max(MNVCTL.NCELMX, 2 * ndep), 8, run)) return false;
  MNVWKA.IWORK2 = MNVWKA.IWORK1 + ndep;   // the old place went with the old IWORK1

  DATPAS(run.Wr, run.Wi, run.Wr, run.done);
  if (CMNGLB.EODATA && !CMNMTI.MTIACT) return false;   // no further group
  if (run.done || failed()) return false;
  run.empty = MNVCTL.NCELFD == 0;
  if (run.empty) return true;   // warned by the data pass; the next group follows
  if (!probe(run)) return false;

  int32 celpt = 0;
  if (!obtain("ICELPT", celpt, 12 * MNVCTL.NBFAC, 4, run)) return false;
  CELINF(run.Wr, run.Wi, run.W, run.Wi + celpt - 1);
  WKFREE("ICELPT", run.W);
  if (MNVCTL.PLCELL || MNVCTL.PLNORM || MNVCTL.PLBOXP || MNVCTL.PLCHI) {
    PLTDRV(run.Wr, run.Wi, run.W);
    if (failed()) return false;
  }

  const int64_t ncelne = MNVCTL.NCELNE;
  if (MNVCTL.TRNCNT > 0) {
    // Copies that the transformation steps restore before each step.
    if (!obtain("ISVCLM", MNVWKA.ISVCLM, ndep * ncelne, 8, run)) return false;
    if (!obtain("ISVWRS", MNVWKA.ISVWRS, int64_t{ndep} * (ndep + 1), 8, run)) return false;
    LRMOVE(run.Wr + MNVWKA.ICELLM - 1, run.Wr + MNVWKA.ISVCLM - 1, ndep * MNVCTL.NCELNE);
    LRMOVE(run.Wr + MNVWKA.ISSRES - 1, run.Wr + MNVWKA.ISVWRS - 1, ndep * (ndep + 1));
  } else {
    if (!obtain("ISVCLM", MNVWKA.ISVCLM, 1, 8, run)) return false;
    if (!obtain("ISVWRS", MNVWKA.ISVWRS, 1, 8, run)) return false;
  }

  MNVCTL.MAXDIM = std::max({ndep + 1, MNVCTL.MXCOL1, MNVCTL.NCELNE, MNVCTL.NCELMX});
  const int64_t maxdim = MNVCTL.MAXDIM;
  const int64_t maxlev = MNVCTL.MAXLEV;
  if (!obtain("IESTIM", MNVWKA.IESTIM, ndep * maxdim, 8, run)) return false;
  if (!obtain("IORTHE", MNVWKA.IORTHE, ndep * maxdim, 8, run)) return false;
  if (!obtain("IORTSV", MNVWKA.IORTSV, ndep * maxdim, 8, run)) return false;
  if (!obtain("IXKONE", MNVWKA.IXKONE,
              maxlev * maxlev * (std::max(MNVCTL.NBFAC, MNVCTL.NWFAC) + 1), 8, run))
    return false;
  WKFREE("IWORK1", run.W);
  if (!obtain("IWORK1", MNVWKA.IWORK1, 4 * maxdim, 8, run)) return false;
  MNVWKA.IWORK2 = MNVWKA.IWORK1 + MNVCTL.MAXDIM;
  MNVWKA.IWORK3 = MNVWKA.IWORK1 + 2 * MNVCTL.MAXDIM;
  MNVWKA.IWORK4 = MNVWKA.IWORK1 + 3 * MNVCTL.MAXDIM;
  if (!obtain("IESTWK", MNVWKA.IESTWK,
              std::max(ndep * std::max<int64_t>(ncelne, 9), 9 * int64_t{MNVCTL.MXEDF}), 8, run))
    return false;

  MNVCTL.MAXDIM = std::max(MNVCTL.NCELNE, MNVCTL.MXCOL1);
  if (failed()) return false;
  if (MNVHDG.OMNTBL > 0) {
    MNVHDG.MNSMOD = 1;
    OBSMNS(run.Wr, run.Wi, run.Wr);
    if (MNVCTL.ABORT) return false;
  }
  return true;
}

// The arrays of one design. False when the run stops.
bool design_arrays(Run& run) {
  const int64_t ncells = MNVCTL.NCELLS;
  if (!obtain("ISAVER", MNVWKA.ISAVER, ncells * (ncells + 1) / 2 + 2 * ncells, 8, run))
    return false;
  MNVWKA.ITRISV = MNVWKA.ISAVER + MNVCTL.NCELLS;
  MNVWKA.ITRIPK = MNVWKA.ISAVER + 2 * MNVCTL.NCELLS;

  if (MNVCTL.PDBIAS) {
    const int64_t neffct = MNVCTL.NEFFCT;
    if (!optional("IEXMSQ", MNVWKA.IEXMSQ, neffct * neffct, 8, run)) {
      if (CMNGLB.ERRFLG) return false;   // the registry is full
      ERROR(12157, 1, 2);
      MNVCTL.PDBIAS = 0;
    }
  }

  const int64_t ndep = MNVCTL.NDEP;
  if (MNVCTL.PLRES || MNVCTL.RSCASE) {
    if (optional("IADJES", MNVWKA.IADJES, ndep * ncells, 8, run) &&
        optional("ISVCOV", MNVWKA.ISVCOV, ndep * ndep, 8, run))
      return true;
    if (CMNGLB.ERRFLG) return false;
    ERROR(12158, 1, 2);
    // One-element arrays hold no residuals: the residual plots go with the casewise listing.
    MNVCTL.RSCASE = 0;
    MNVCTL.PLRES = 0;
    WKFREE("IADJES", run.W);
  }
  if (!obtain("IADJES", MNVWKA.IADJES, 1, 8, run)) return false;
  if (!obtain("ISVCOV", MNVWKA.ISVCOV, 1, 8, run)) return false;
  return true;
}

// The analyses of the design. False when the run stops.
bool analyses(Run& run) {
  int32 count = 1;
  if (MNVCTL.ANLSPC) count = MNVCTL.NANLYS - (MNVCTL.ANLNXT != 0 ? 1 : 0);
  for (MNVCTL.CURANL = 1; MNVCTL.CURANL <= count; ++MNVCTL.CURANL) {
    if (MNVCTL.ANLSPC) {
      int32* Wi = run.Wi;
      VARORD(MNVCTL.CURANL, Wi + MNVWKA.IANLND - 1, Wi + MNVWKA.IANLVR - 1,
             Wi + MNVWKA.IANLST - 1, Wi + MNVWKA.IANLCV - 1, Wi + MNVWKA.IDPNM2 - 1,
             run.Wr + MNVWKA.IWORK1 - 1, run.Wr, Wi);
      REORDR(run.Wr, Wi);
      if (failed()) return false;
    }
    if (MNVCTL.PRDMNF) {
      // One array per analysis: the previous analysis's array goes first.
      WKFREE("IPRDMN", run.W);
      if (!optional("IPRDMN", MNVWKA.IPRDMN, int64_t{MNVCTL.NDEP} * MNVCTL.NCELNE, 8, run)) {
        if (CMNGLB.ERRFLG) return false;
        ERROR(12159, 1, 2);
        MNVCTL.PRDMNF = 0;
      }
    }
    MNVCTL.PMNDON = 0;   // the adjusted tables show this analysis's means only
    ANLTST(run.Wr, run.Wi, run.Wi, run.Wi);
    if (MNVCTL.ABORT) return false;
    if (MNVHDG.PMNTBL > 0 && MNVCTL.CSPEFF == 0 && !(MNVCTL.PSAVO && MNVCTL.WSDFLG)) {
      MNVHDG.MNSMOD = 0;
      OBSMNS(run.Wr, run.Wi, run.Wr);
    }
  }
  return true;
}

// The design steps of one group: false when the run stops, true when the group is done.
bool designs(Run& run) {
  // Each later pass reads at least one design step; more than the command can hold means the
  // token stream is not moving.
  for (int32 steps = 0;; ++steps) {
    if (steps > 2 * MAXDSG + 2) {
      ASSERT("MANOVA", "design steps do not advance");
      return false;
    }
    const int32 before = std::max(design_number(), 1);
    SUBCMD(run.Wi, run.Wr);
    if (design_number() > before) NEEDLN(0);   // a new design starts on a new page
    if (failed()) return false;

    if (MNVWKA.DSGFLG || MNVCTL.TRNONL) {   // a step that only sets up a transformation
      MNVCTL.TRNONL = 1;
      TRNDES(run.Wr, run.Wi);
      if (failed()) return false;
      MNVCTL.TRNDON = 1;
      continue;
    }

    if (!design_arrays(run)) return false;
    MNVCTL.MAXDIM = std::max(MNVCTL.NCELNE, MNVCTL.NCELLS);
    if (failed()) return false;
    MNVCTL.TRNONL = 0;
    TRNDES(run.Wr, run.Wi);
    WKFREE("IDPTR2", run.W);
    if (failed()) return false;
    DECOMP(run.Wr, run.Wi);
    if (failed()) return false;
    if (!analyses(run)) return false;

    FREDES(run.W);
    if (CMNGLB.EODATA && !CMNMTI.MTIACT) return false;
    if (run.done) return false;
    MNVCTL.ABORT = 0;
    if (MNVCTL.ANLSPC) {
      // Back to the order of the variable list before the next design, and after the group's
      // last design too: the next group's data pass does not put the measure names back.
      int32* order = run.Wi + MNVWKA.IANLND - 1;
      bool changed = false;
      for (int32 k = 1; k <= MNVCTL.NDEP; ++k) {
        if (order[k - 1] != k) changed = true;
        order[k - 1] = k;
      }
      if (changed) REORDR(run.Wr, run.Wi);
      if (failed()) return false;
    }
    if (CMNSYM.TOKCLS == TK_END) {
      FREANL(run.W);
      return true;
    }
  }
}

// The end steps, whatever stopped the run; the memory note only after a run that went through.
void finish(Run& run) {
  XYENDF(run.W);
  PRCEND(run.W);
  if (MNVCTL.MATOUT && CMNMTX.MTXACT && !CMNGLB.ERRFLG && !MNVCTL.ABORT) MTXNDI(run.W);
  // A named output is closed whatever stopped the run, so that no file is left open.
  if (run.closeout || (MNVCTL.MATOUT && !CMNMTX.MTXACT)) MTXCLS(run.W);
  // A run that stopped on its own abort flag has failed, also when the step that set the flag
  // printed an error line of its own instead of a numbered message.
  if (MNVCTL.ABORT) CMNGLB.ERRFLG = 1;
  if (CMNGLB.ERRFLG || CMNGLB.NOEXEC) return;
  if (CMNGLB.LINLFT < 3) LINECT(0);
  char line[256];
  int32 pos = 0;
  PSBSET(line, pos);
  PSBI(line, pos, MNVWKA.WKPEAK);
  PSBH(line, pos, " bytes", 6);
  PSBH(line, pos, " of memory are needed for MANOVA execution.", 43);
  PSBEND(line, pos);
  DSPLCK(3, 2);
  DSPLST(3, 2, line, pos);
}

}  // namespace

extern "C" KORA_EXPORT void MANOVA(int32* Wi, real64* Wr) {
  Run run{Wi, Wr, Wi};
  if (setup(run)) {
    while (group(run) && (run.empty || designs(run))) {
    }
  }
  finish(run);
}
