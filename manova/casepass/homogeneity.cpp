// Univariate homogeneity of variance tests of a split group: Cochran's C and the Bartlett-Box F
// of each dependent variable over the non-empty cells.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::print_line;

namespace {

constexpr real64 TINY = 1.0e-20;   // guard against division by (near) zero

void put_real(real64 x, int32 width, int32 decimals) {
  MnvCtl& C = MNVCTL;
  ENCDCC(x, C.PFIELD, 1, width, decimals, 0.0);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, width);
}

}  // namespace

// One pass over the cells gathers the sums for both tests. Results are filled in step by step, so
// where a guard stops a step, its fields keep the values that UnivariateHomogeneity starts with.
UnivariateHomogeneity HOMSTA(const real64* xnobs, const real64* sd, const int32& ncelne,
                             const real64& dfwith, const real64& sswth) {
  UnivariateHomogeneity h;
  real64 sumn = 0.0, suminv = 0.0, sumvar = 0.0, sumlog = 0.0;
  real64 smax = CMNMCH.R4LOW;
  for (int32 c = 1; c <= ncelne; ++c) {
    // The cell's degrees of freedom, n - 1. Cells with n of 1 or less must leave here, before the
    // division by d below.
    const real64 d = xnobs[c - 1] - 1.0;
    if (d <= 0.0) {
      ++h.nlow;
      continue;
    }
    // Counted before the variance is checked, so a zero-variance cell still enters k and the mean
    // cell size for Cochran's C. It only skips the logarithm, which has no finite value at zero.
    ++h.k;
    sumn += d + 1.0;
    suminv += 1.0 / d;
    const real64 var = sd[c - 1] * sd[c - 1];
    if (var <= 0.0) {
      ++h.nzero;
      continue;
    }
    smax = std::max(smax, var);
    sumvar += var;
    sumlog += d * std::log(var);
  }
  h.sumvar = sumvar;
  const real64 f1 = h.k - 1;
  if (f1 < 1.0) return h;
  h.f1 = static_cast<int32>(f1);
  if (sumvar >= TINY) {
    h.cochran = smax / sumvar;
    // The mean cell size rounded to the nearest whole number, less one: 32 cases in 3 cells give
    // trunc(10.667 - 0.5) = 10.
    h.dfc = std::trunc(sumn / h.k - 0.5);
    if (1.0 - h.cochran >= TINY) {
      // C is turned into an F ratio of the largest variance against the others: k = 3 and C = 0.5
      // give 2 * 0.5 / 0.5 = 2.
      const real64 x = f1 * h.cochran / (1.0 - h.cochran);
      // Weighted cells may hold more cases than an int32 degrees of freedom can count.
      const real64 p = mnv::probability(
          h.dfc < COUNTCAP ? SIGF(x, static_cast<int32>(h.dfc), h.dfc * f1)
                           : DSIGFR(x, h.dfc, h.dfc * f1));
      // The largest of k variances was picked, so the tail probability is multiplied by k and
      // capped at 1: k = 4 turns 0.02 into 0.08. A missing value must pass through unscaled.
      h.pcochran = p == MNVCTL.MISVAL ? p : std::min(1.0, h.k * p);
    }
  }
  if (sumvar >= TINY && sswth > MNVCTL.DZERO) {
    const real64 D = dfwith;
    // Compares the log of the pooled variance with the cells' own logs. Two cells with d = 10 and
    // variances 2 and 4 (pooled 3) give m = 1.178, a = 0.05, f2 = 1200 and F = 1.122.
    const real64 m = D * std::log(sswth / D) - sumlog;
    const real64 a = (suminv - 1.0 / D) / (3.0 * (ncelne - 1));
    if (std::fabs(a) >= TINY && f1 >= TINY) {
      h.f2 = (f1 + 2.0) / (a * a);
      const real64 d = 1.0 - a + 2.0 / h.f2;
      if (std::fabs(d) >= TINY) {
        // Equal variances make m zero, and rounding can push it slightly below, hence the floor at
        // 0.
        h.bartlett = std::max(0.0, h.f2 * m / ((h.f2 / d - m) * f1));
        h.pbartlett = mnv::probability(SIGF(h.bartlett, h.f1, h.f2));
      }
    }
  }
  return h;
}

void UNIHOM(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  // HOMSTA divides by the within-cells degrees of freedom and by ncelne - 1, so neither may be
  // zero.
  if (C.DFWITH <= 0 || C.NCELNE <= 1) return;
  const char sep = CMNLOC.SEPCHR;

  NEEDPG(9);
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "Univariate Homogeneity of Variance Tests", 40);
  SETTTL(C.PLINE, C.PLEN);
  HDCONT(C.LTRUE);

  const real64* xnobs = Wr + (K.IXNOBS - 1);
  // In a balanced design the first cell's count stands for every cell.
  if (C.BALNCD && xnobs[0] <= 1.0) {
    PRTBLK(1);
    PRTSTR(" No tests can be performed as each cell contains only one observation.", 70);
    PRTBLK(1);
    NEEDLN(3);
  } else {
    const int32* names = Wi + ((K.WSFGIV || K.RENGIV ? K.IDPOLD : K.IDEPNM) - 1);
    const int32* dicidx = Wi + (K.IDEPVX - 1);
    for (int32 v = 1; v <= C.NVARTE; ++v) {
      const real64* sd = Wr + (K.ICELSD - 1) + (v - 1) * C.NCELMX;
      // Diagonal element v of an NDEP by NDEP matrix: v = 2 with NDEP = 3 is offset 4.
      const real64 ss = Wr[(K.ISSWTH - 1) + (v - 1) + (v - 1) * C.NDEP];
      const UnivariateHomogeneity h = HOMSTA(xnobs, sd, C.NCELNE, C.DFWTHR, ss);

      // nlow depends on the cell counts alone, so it is the same for each variable and is reported
      // once.
      if (v == 1 && h.nlow > 0) {
        PSBSET(C.PLINE, C.PLEN);
        PSBX(C.PLINE, C.PLEN, 7);
        PSBI(C.PLINE, C.PLEN, h.nlow);
        PSBH(C.PLINE, C.PLEN, " Cell", 5);
        PSBH(C.PLINE, C.PLEN, h.nlow == 1 ? " contains " : "s contain ", 10);
        PSBH(C.PLINE, C.PLEN, "only one observation, Barlett-Box test cannot be performed. ", 60);
        PRTBLK(1);
        print_line();
        PSBSET(C.PLINE, C.PLEN);
        PSBX(C.PLINE, C.PLEN, 9);
        if (h.nlow == 1)
          PSBH(C.PLINE, C.PLEN, "This cell is", 12);
        else
          PSBH(C.PLINE, C.PLEN, "These cells are", 15);
        PSBH(C.PLINE, C.PLEN, " omitted from the Cochran test.", 31);
        print_line();
        PRTBLK(1);
        NEEDLN(4);
      }

      NEEDPG(8);
      char label[40];
      DICGET(dicidx[v - 1], Wi);
      VARLAB(40, label);
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, " Variable .. ", 13);
      // Each name takes two int32 words, 8 characters, hence the step of 2.
      APTEXT(C.PLINE, C.PLEN, names + 2 * (v - 1), 8);
      PSBX(C.PLINE, C.PLEN, 12);
      PSBH(C.PLINE, C.PLEN, label, 40);
      PRTBLK(1);
      print_line();
      PRTBLK(1);
      NEEDLN(3);

      if (std::fabs(h.sumvar) <= C.DZERO) {
        PRTSTR(" This variable has no variance.", 31);
        NEEDLN(1);
        continue;
      }
      if (C.PHCOCH) {
        PSBSET(C.PLINE, C.PLEN);
        PSBH(C.PLINE, C.PLEN, "       Cochrans C(", 18);
        PSBCNT(C.PLINE, C.PLEN, h.dfc);
        PSBH(C.PLINE, C.PLEN, &sep, 1);
        PSBI(C.PLINE, C.PLEN, h.k);
        PSBH(C.PLINE, C.PLEN, ") = ", 4);
        PSBT(C.PLINE, C.PLEN, 42);
        put_real(h.cochran, 16, 5);
        PSBH(C.PLINE, C.PLEN, ", P =", 5);
        put_real(h.pcochran, 6, 3);
        PSBH(C.PLINE, C.PLEN, " (approx.)", 10);
        print_line();
        NEEDLN(1);
      }
      // Bartlett-Box needs the log variance of every cell, so one omitted or zero-variance cell
      // rules it out.
      if (h.nlow + h.nzero == 0) {
        PSBSET(C.PLINE, C.PLEN);
        PSBH(C.PLINE, C.PLEN, "       Bartlett-Box F(", 22);
        PSBI(C.PLINE, C.PLEN, h.f1);
        PSBH(C.PLINE, C.PLEN, &sep, 1);
        // Rounded for display only; the probability was taken with the fractional f2.
        PSBCNT(C.PLINE, C.PLEN, std::floor(h.f2 + 0.5));
        PSBH(C.PLINE, C.PLEN, ") = ", 4);
        PSBT(C.PLINE, C.PLEN, 42);
        put_real(h.bartlett, 16, 5);
        PSBH(C.PLINE, C.PLEN, ", P =", 5);
        put_real(h.pbartlett, 6, 3);
        print_line();
        NEEDLN(1);
      }
      // With single-observation cells present, the message before the first variable has already
      // explained the absent test.
      if (h.nlow == 0 && h.nzero > 0) {
        PSBSET(C.PLINE, C.PLEN);
        PSBX(C.PLINE, C.PLEN, 7);
        PSBI(C.PLINE, C.PLEN, h.nzero);
        PSBH(C.PLINE, C.PLEN, " Cell", 5);
        if (h.nzero == 1)
          PSBH(C.PLINE, C.PLEN, " has", 4);
        else
          PSBH(C.PLINE, C.PLEN, "s have", 6);
        PSBH(C.PLINE, C.PLEN, " zero variance, Bartlett-Box test cannot be done. ", 50);
        print_line();
        PRTBLK(1);
        NEEDLN(2);
      }
    }
  }
  SECRUL();
  SETTTL(C.PLINE, 0);
}
