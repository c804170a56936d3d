// The multivariate tests of one error term: the regression on the covariates left in the error
// term, then every effect tested against it (last to first, first to last in the brief form),
// then the single-df tests of each design column of a multi-column effect.
#include <algorithm>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "manova/signif/signif.h"

namespace {

// Work arrays of one hypothesis: locations of MNVWKA seen through the two views.
struct Arrays {
  real64 *vec, *hyp, *ead, *err, *uni, *res, *mod, *reg, *sse, *unc, *orthe, *eigen, *gmean,
      *sstot, *corwrk;
  int32 *utabh, *xmtbh, *dpnmr, *depnm;
};

Arrays arrays(real64* Wr, int32* Wi) {
  const MnvWka& w = MNVWKA;
  auto r = [Wr](int32 loc) { return Wr + (loc - 1); };
  auto i = [Wi](int32 loc) { return Wi + (loc - 1); };
  return {r(w.ISSVEC), r(w.IWKSCR), r(w.ISSEAD), r(w.ISSMD3), r(w.IWTABL), r(w.ISSRES),
          r(w.ISSMOD), r(w.ISVREG), r(w.ISSE),   r(w.ISSE2),  r(w.IORTHE), r(w.IEIGEN),
          r(w.IGMEAN), r(w.ISSTOT), r(w.IWORK3), i(w.IUTABH), i(w.IXMTBH), i(w.IDPNMR),
          i(w.IDEPNM)};
}

// Statistics and tables of the hypothesis now in the hypothesis block.
void test(const Arrays& a, real64* Wr, int32* Wi, real64* es, const flag& pass, bool print) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  const int32 n = c.NDEP, nt = c.NDEP + 1, size = n * (n + 1);
  real64* saved = Wr + (MNVWKA.ISSMD4 - 1);
  LRMOVE(a.hyp, saved, size);
  HYPTST(a.vec, a.hyp, a.ead, a.err, a.uni, a.utabh, a.res, a.xmtbh, a.mod, a.dpnmr, n, nt, Wr,
         a.eigen, c.NVARTE, h.EIGERR, Wi, es, pass, a.unc, a.gmean, a.sstot);
  if (print)
    MVRSLT(a.vec, saved, a.ead, a.err, a.uni, a.utabh, a.res, a.xmtbh, a.mod, a.dpnmr, n, nt, Wr,
           a.eigen, h.EIGERR, c.NVARTE, a.depnm, Wi, es, pass);
  c.ESTFRS = 0;   // the result table now fills ISSRES
}

// The discriminant or canonical analysis of a hypothesis that has roots to show; without a
// root significant at the DISCRIM alpha there is only the note.
void roots_note(const Arrays& a, real64* Wr, int32* Wi) {
  const MnvCtl& c = MNVCTL;
  const MnvHdg& h = MNVHDG;
  if (h.EIGERR != 0 || h.DFHYP == 0 || ISSYSM(c.RACCUM) || !c.DSCFLG) return;
  if (h.NSIGRT == 0) {
    HDCONT(1);
    ERROR(12188, 1, 1);
  } else if (h.REGEFF) {
    CANREG(a.vec, a.mod, a.res, a.err, a.unc, a.corwrk, c.NDEP, c.NCELLS,
           Wr + (MNVWKA.IEIGN2 - 1), Wi, Wr);
  } else {
    DISCAN(Wr, a.vec, a.err, a.res, Wr + (MNVWKA.IESTIM - 1), a.ead, c.NDEP, c.NCELLS,
           Wr + (MNVWKA.IWORK4 - 1), Wi, std::max(c.NVARTE, h.DFHYP));
  }
}

}  // namespace

void MVTEST(real64* Wr, int32* Wi) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  const MnvWka& w = MNVWKA;
  const Arrays a = arrays(Wr, Wi);
  const int32 n = c.NDEP;
  real64 es[9] = {};
  const flag pass = 0;   // handed through to the power routine
  h.EIGERR = 0;
  h.BRFHDR = 1;
  h.PARLIN = 0;
  const int32 nq = c.NCOV - c.NCOVDR;
  const int32* ierrs = Wi + (w.IERRS - 1);
  const int32* indfcu = Wi + (w.INDFCU - 1);
  const int32* indft1 = Wi + (w.INDFT1 - 1);
  const int32* indfts = Wi + (w.INDFTS - 1);
  const real64* saver = Wr + (w.ISAVER - 1);

  if (nq > 0) {
    if (!c.PSBRIF) {
      PSBSET(c.PLINE, c.PLEN);
      if (c.AVGPAS) PSBH(c.PLINE, c.PLEN, "AVERAGED ", 9);
      PSBH(c.PLINE, c.PLEN, "EFFECT .. ", 10);
      APNAM9(c.PLINE, c.PLEN, h.ERRNAM[h.NERRT - 1]);
      PSBH(c.PLINE, c.PLEN, " Regression", 11);
      PSBEND(c.PLINE, c.PLEN);
      SETTTL(c.PLINE, c.PLEN);
    }
    h.REGEFF = 1;
    h.HCFRST = 0;
    test(a, Wr, Wi, es, pass, true);
    if (!c.PSBRIF) {
      SETTTL("", 0);
      roots_note(a, Wr, Wi);
    }
    if (!c.PSBRIF && !c.AVGPAS) COVREG(Wr, Wi, a.uni, n);
  }

  for (int32 k = 1; k <= c.NEFFCT; ++k) {
    const int32 e = c.PSBRIF ? k - 1 : c.NEFFCT - k;
    h.CUREFF = e;
    h.REGEFF = 0;
    h.PARLIN = 0;
    if (ierrs[e] != h.ERRCOD) continue;
    const int32 block = c.AVGPAS ? c.NAVBLK : 1;   // an averaged df covers a block of variables
    h.HCFRST = indfcu[e];
    h.DFHYP = indft1[e] * block;
    h.HCLAST = indfts[e] + h.HCFRST - 1;
    // With within-subjects factors the effects print only when their tests are asked for.
    const bool shown = !w.WSFGIV || c.PSAVER || c.PSMULT;
    if (shown && !c.PSBRIF) {
      EFFNAM(e + 1, nullptr, Wi, c.LTRUE);
      SETTTL(c.PLINE, c.PLEN);
    }
    if (h.HCFRST == 0 || !c.ESTFRS) LRMOVE(a.reg, a.res, n * (n + 1));
    HYPSSC(a.res, a.hyp, a.sse, a.ead, a.orthe, a.corwrk, n, c.NCELLS, Wi, a.gmean, a.sstot);
    test(a, Wr, Wi, es, pass, shown);
    roots_note(a, Wr, Wi);
    if (!c.PSBRIF) SETTTL("", 0);   // the brief heading stays for the whole error term

    if (!(h.PSSING && h.HCFRST != h.HCLAST && h.DFHYP > 0 && h.HCFRST != 0)) continue;
    const int32 c1 = h.HCFRST, c2 = h.HCLAST;
    h.CURPAR = 0;
    h.PARLIN = 1;
    for (int32 col = c1; col <= c2; ++col) {
      h.HCFRST = h.HCLAST = col;
      ++h.CURPAR;
      h.DFHYP = saver[col - 1] == 0.0 ? 0 : block;
      if (!c.PSBRIF) {
        EFFNAM(e + 1, nullptr, Wi, c.LFALSE);
        PSBSET(c.PLINE2, c.PLEN2);
        PSBH(c.PLINE2, c.PLEN2, "EFFECT .. ", 10);
        ORDNUM(c.PLINE2, c.PLEN2, h.CURPAR);
        PSBH(c.PLINE2, c.PLEN2, " Parameter of ", 14);
        PSBH(c.PLINE2, c.PLEN2, c.PLINE, c.PLEN);
        PSBEND(c.PLINE2, c.PLEN2);
        SETTTL(c.PLINE2, c.PLEN2);
      }
      HYPSSC(a.res, a.hyp, a.sse, a.ead, a.orthe, a.corwrk, n, c.NCELLS, Wi, a.gmean, a.sstot);
      test(a, Wr, Wi, es, pass, true);
      roots_note(a, Wr, Wi);
    }
    if (!c.PSBRIF) SETTTL("", 0);
  }

  if (c.PSBRIF) {
    SECRUL();
    if (nq > 0) COVREG(Wr, Wi, a.uni, n);
    SETTTL("", 0);
  }
}
