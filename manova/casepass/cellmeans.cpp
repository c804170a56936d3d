// Cell means table of a split group: mean, standard deviation, count and a 95 percent
// confidence interval per non-empty cell and variable, then the entire sample.
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::print_counted_line;

namespace {

// Appends x with 3 decimals, or an int32, in 11 characters behind the current position.
void put_real(real64 x) {
  // C.PFIELD is a shared scratch field, so the encoded number must go onto the print line before
  // the next value is encoded.
  MnvCtl& C = MNVCTL;
  ENCDCC(x, C.PFIELD, 1, 11, 3, 0.0);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, 11);
}

// A count made from case weights, which may pass the int32 range.
void put_count(real64 n) {
  MnvCtl& C = MNVCTL;
  // The bound is tested before the cast, because converting a real outside the int32 range is
  // undefined. Larger counts are encoded as reals with no decimals in the same 11 characters, so
  // the column keeps its width.
  if (std::fabs(n) < 2147483647.0)
    ENCDIC(static_cast<int32>(n), C.PFIELD, 1, 11);
  else
    ENCDCC(n, C.PFIELD, 1, 11, 0, 0.0);
  PSBH(C.PLINE, C.PLEN, C.PFIELD, 11);
}

// Name k of a list of 8-character names in numeric storage.
const void* slot(const void* base, int32 k) { return static_cast<const char*>(base) + 8 * (k - 1); }

}  // namespace

// M and S hold one column per variable but have different leading dimensions: ncelne for the means
// and ncelmx for the standard deviations. Mixing them up would read another cell's or variable's
// value whenever fewer than ncelmx cells are filled.
void CELMNS(const real64* M, const real64* S, const int32& ncelne, const int32& ndep,
            const int32* cellno, const real64* N, const real64* tsd, const int32& ncelmx,
            const int32* dicidx, const real64* gmean, const void* codes, const int32& maxlev,
            const void* names, const void* fnames, void* W) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const int32 nbfac = C.NBFAC;
  const flag wide = CMNGLB.PAGWID > 101 && !C.MATIN;
  const real64 sysmis = CMNGLB.SYSMVL;

  NEEDPG(8);
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "Cell Means and Standard Deviations ", 35);
  SETTTL(C.PLINE, C.PLEN);
  HDCONT(C.LTRUE);
  C.BANJST = C.LFALSE;

  PSBSET(H.HDLIN4, H.HDLEN4);
  PSBT(H.HDLIN4, H.HDLEN4, 6);
  // With a dummy factor the captions become blanks of equal width, which keeps the later headings
  // in their columns.
  PSBH(H.HDLIN4, H.HDLEN4, C.DUMFAC ? "       " : " FACTOR", 7);
  PSBX(H.HDLIN4, H.HDLEN4, 11);
  PSBH(H.HDLIN4, H.HDLEN4, C.DUMFAC ? "    " : "CODE", 4);
  PSBX(H.HDLIN4, H.HDLEN4, 18);
  PSBH(H.HDLIN4, H.HDLEN4, "Mean", 4);
  PSBX(H.HDLIN4, H.HDLEN4, 2);
  PSBH(H.HDLIN4, H.HDLEN4, "Std. Dev.", 9);
  PSBX(H.HDLIN4, H.HDLEN4, 10);
  PSBH(H.HDLIN4, H.HDLEN4, "N", 1);
  if (CMNGLB.PAGWID > 101) PSBH(H.HDLIN4, H.HDLEN4, "   95 percent Conf. Interval ", 29);
  PSBEND(H.HDLIN4, H.HDLEN4);
  // The length is kept because the end of each variable sets HDLEN4 to zero. Restoring it brings
  // back the heading text without rebuilding it.
  const int32 head4 = H.HDLEN4;

  const int32* omvars = static_cast<const int32*>(W) + (H.IOMVRK - 1);
  int32 levels[20], previous[20];
  for (int32 v = 1; v <= H.OMNVAR; ++v) {
    // The list is read only if it selects a subset; when all ndep variables are wanted they run in
    // their natural order.
    const int32 k = H.OMNVAR == ndep ? v : omvars[v - 1];
    H.HDLEN4 = head4;
    char label[40];
    DICGET(dicidx[k - 1], W);
    VARLAB(40, label);
    PSBSET(H.HDLIN3, H.HDLEN3);
    PSBH(H.HDLIN3, H.HDLEN3, " Variable .. ", 13);
    APTEXT(H.HDLIN3, H.HDLEN3, slot(names, k), 8);
    PSBT(H.HDLIN3, H.HDLEN3, 31);
    PSBH(H.HDLIN3, H.HDLEN3, label, 40);
    PSBEND(H.HDLIN3, H.HDLEN3);
    HDCONT(C.LFALSE);

    real64 total = 0.0;
    if (!C.DUMFAC) {
      for (int32 c = 1; c <= ncelne; ++c) {
        // Weighted counts are rounded to the nearest whole number, so 12.5 shows as 13, and the
        // sample total adds up these rounded counts.
        const real64 n = std::floor(N[c - 1] + 0.5);
        total += n;
        const real64 mean = M[(c - 1) + (k - 1) * ncelne];
        const real64 sd = S[(c - 1) + (k - 1) * ncelmx];
        CELLEV(cellno[c - 1], levels, C.LFALSE);
        // f0 becomes the first factor whose level changed since the previous cell. With three
        // factors, going from levels (1,2,3) to (1,3,1) gives 2, so factor 2 gets its own line and
        // factor 3 stands on the cell line. The first cell has no predecessor and names every
        // factor.
        int32 f0 = 1;
        if (c > 1)
          while (f0 < nbfac && levels[f0 - 1] == previous[f0 - 1]) ++f0;
        if (f0 < nbfac) {
          // Space is tested once for the factor lines and their cell line together, so the test
          // does not fall between them.
          if (CMNGLB.LINLFT < nbfac + 2) NEEDLN(0);
          for (int32 f = f0; f <= nbfac - 1; ++f) {
            PSBSET(C.PLINE, C.PLEN);
            PSBX(C.PLINE, C.PLEN, f + 1);
            APTEXT(C.PLINE, C.PLEN, slot(fnames, f), 8);
            PSBX(C.PLINE, C.PLEN, 8);
            APTEXT(C.PLINE, C.PLEN, slot(codes, (f - 1) * maxlev + levels[f - 1]), 8);
            print_counted_line();
          }
        }
        PSBSET(C.PLINE, C.PLEN);
        PSBX(C.PLINE, C.PLEN, nbfac + 1);
        APTEXT(C.PLINE, C.PLEN, slot(fnames, nbfac), 8);
        PSBX(C.PLINE, C.PLEN, 8);
        APTEXT(C.PLINE, C.PLEN, slot(codes, (nbfac - 1) * maxlev + levels[nbfac - 1]), 8);
        // The indent of nbfac + 1 and this gap add up to 14, so the numbers start after 38
        // characters for any number of factors, as in the entire-sample line.
        PSBX(C.PLINE, C.PLEN, 13 - nbfac);
        put_real(mean);
        put_real(C.MATIN ? sysmis : sd);
        put_count(n);
        // An interval needs at least one degree of freedom: none for counts below 2.
        if (wide && n >= 2) {
          const real64 se = sd / std::sqrt(N[c - 1]);
          const real64 t = DTPER(n - 1.0);
          put_real(mean - t * se);
          put_real(mean + t * se);
        }
        if (CMNGLB.LINLFT <= 1) NEEDLN(0);
        print_counted_line();
        std::memcpy(previous, levels, sizeof levels);
      }
    }

    // With a dummy factor the cell loop is skipped and total is still zero, so the count comes
    // from the single cell here.
    if (ncelne == 1) total = std::floor(N[0] + 0.5);
    const real64 sd = tsd[k - 1];
    real64 lower = sysmis, upper = sysmis;
    if (total >= 2) {
      const real64 se = sd / std::sqrt(total);
      // A variable without spread has a zero standard error; its bounds stay system-missing, as
      // they do for totals below 2.
      if (se > 0.0) {
        const real64 t = DTPER(total - 1.0);
        lower = gmean[k - 1] - t * se;
        upper = gmean[k - 1] + t * se;
      }
    }
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, " For entire sample", 18);
    PSBX(C.PLINE, C.PLEN, 20);
    put_real(gmean[k - 1]);
    put_real(C.MATIN ? sysmis : sd);
    put_count(total);
    if (wide) {
      put_real(lower);
      put_real(upper);
    }
    print_counted_line();

    // Zero lengths take this variable's heading lines out of use before any page change below.
    H.HDLEN3 = 0;
    H.HDLEN4 = 0;
    if (CMNGLB.LINLFT >= 10) SECRUL();
    if (CMNGLB.LINLFT <= 5 && v < H.OMNVAR) NEEDLN(0);
  }
  SETTTL(C.PLINE, 0);
}
