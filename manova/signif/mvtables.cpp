// Result tables of one multivariate hypothesis. The full form prints a block of tables chosen
// by PRINT SIGNIF; the brief form one line per hypothesis under a heading kept for the whole
// error term, so that a page break inside the list repeats it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"

namespace {

// Column and row labels: texts in slots of `width` characters (3 int32 words for 12).
std::vector<char> slots(std::initializer_list<const char*> texts, size_t width) {
  std::vector<char> v;
  for (const char* t : texts) {
    std::string s(t);
    // Pads a short text with blanks and cuts a long one, so that label k starts exactly at k *
    // width; the tables find labels by that arithmetic, with no terminators between them.
    s.resize(width, ' ');
    v.insert(v.end(), s.begin(), s.end());
  }
  return v;
}

const std::vector<char>& tests() {
  // Static, because callers keep bare pointers into it. The first three slots follow the row order
  // of MVCTAB, and the last one labels the single effect size row printed when there is one root.
  static const std::vector<char> v =
      slots({"Pillais", "Hotellings", "Wilks", "Roys", "All", " (All)"}, 12);
  return v;
}

// Appends a literal without its terminating zero.
template <size_t N>
void put(char* line, int32& pos, const char (&text)[N]) {
  PSBH(line, pos, text, static_cast<int32>(N - 1));
}

// "(q<separator>dfe) D. F." of the test titles.
void degrees(char* line, int32& pos, int32 q, real64 dfe) {
  put(line, pos, " with (");
  PSBI(line, pos, q);
  PSBH(line, pos, &CMNLOC.SEPCHR, 1);
  PSBCNT(line, pos, dfe);
  put(line, pos, ") D. F.");
}

void print_line(const char* text, int32 n) {
  PRTSTR(text, n);
  NEEDLN(1);
}

// The six columns of a univariate table, then effect size, noncentrality and power.
std::vector<char> univariate_columns(bool rsquared) {
  // The order matters: full_form cuts this list by byte offset, taking slots 0 to 5 as the basic
  // table, slot 6 for the effect size and slots 7 and 8 for noncentrality and power.
  return slots({rsquared ? "Sq. Mul. R" : "Hypoth. SS", rsquared ? "Adj. R-sq." : "  Error SS",
                "Hypoth. MS", "  Error MS", "         F", " Sig. of F", "ETA Square", "  Noncent.",
                "     Power"},
               12);
}

void effect_size_table(const real64* ES, int32 s) {
  MnvCtl& c = MNVCTL;
  const bool size = c.PSEFSP, power = c.PWRALF > 0.0;
  PSBSET(c.PLINE, c.PLEN);
  if (size) put(c.PLINE, c.PLEN, "Multivariate Effect Size");
  if (size && power) put(c.PLINE, c.PLEN, " and ");
  if (power) {
    put(c.PLINE, c.PLEN, "Observed Power at");
    // One column wider than the level needs, so that a blank parts it from "at".
    ENCDCC(1.0 - c.PWRALF, c.PFIELD, 1, 7, 4, 0.0);
    PSBH(c.PLINE, c.PLEN, c.PFIELD, 7);
    put(c.PLINE, c.PLEN, " Level");
  }
  PSBEND(c.PLINE, c.PLEN);

  // One heading text cut into label slots: 20 characters wide, 12 narrow, where a column of
  // 11 characters stands under each label.
  std::string head;
  int32 slot = 20, shown = 20, width = c.MATWID;
  if (!c.NARROW) {
    if (size && power) head = "     ";
    if (size) head += " Effect Size";
    if (power) head += size ? "            Noncent.               Power" : "         Noncent.               Power";
  } else {
    slot = 12;
    shown = 11;
    width = -11;
    if (size) head = "Effect Size ";
    if (power) head += "   Noncent.       Power";
  }
  const int32 ncol = (size ? 1 : 0) + (power ? 2 : 0);
  // Padding to whole slots keeps the last label inside the text. With both options in the wide
  // layout the text has 57 characters and grows to 3 * 20 = 60.
  head.resize(static_cast<size_t>(slot) * ncol, ' ');
  const int32 magnitude = std::abs(c.MATDEC);
  std::vector<int32> dec;
  if (size) dec.push_back(magnitude);
  if (power) {
    dec.push_back(magnitude);
    dec.push_back(2);
  }
  // With a single root the criteria are equivalent, so one row under the " (All)" label stands for
  // all of them.
  const int32 rows = s <= 1 ? 1 : 3;
  const char* labels = tests().data() + (s <= 1 ? 5 * 12 : 0);
  // ES is a 3 x 3 table stored by columns, so skipping 3 elements starts at the noncentrality when
  // no effect size is wanted. The slot width is passed in int32 words: 20 characters are 5, 12 are
  // 3.
  PRTMAT(ES + (size ? 0 : 3), 3, rows, ncol, 3, labels, 10, slot / 4, head.data(), shown,
         "TEST NAME", 9, "", 0, c.PLINE, c.PLEN, &width, dec.data(), c.LFALSE);
  SECRUL();
}

void full_form(const real64* HS, const real64* UT, const real64* R, const void* colnames,
               int32 n, int32 nt, const int32& ierr, int32 p, const void* rownames, int32* Wi,
               const real64* ES) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  const int32 s = h.NROOTS;
  const int32 shortw = c.NARROW ? -11 : -14;
  bool fresh = true;   // the stored headings need not be repeated before the univariate table
  if (c.PSHYP || c.PSMULT) {
    if (c.BANJST)
      HDCONT(1);
    else
      NEEDLN(0);
  }
  if (c.PSHYP) {
    static constexpr char TITLE[] = "Adjusted Hypothesis Sum-of-Squares and Cross-Products";
    PRTMAT(HS, n, p, p, 2, rownames, c.MATLBW, 2, colnames, c.MATLBW, "", 0, "", 0, TITLE,
           sizeof TITLE - 1, &c.MATWID, &c.MATDEC, c.LTRUE);
    SECRUL();
    fresh = false;
  }
  // In each of these cases HYPTST returned before MVCRIT, so criteria and roots were not computed
  // for this hypothesis. A nonzero ierr stands for no convergence, a zero pivot in the factor, or
  // a squared canonical correlation not below 1.
  bool multivariate = !ISSYSM(c.RACCUM) && h.DFHYP != 0 && ierr == 0;
  if ((c.PSHYP || c.PSMULT) && ierr != 0) {
    WARNBX("Eigenvalue problem FAILED to converge.$");
    fresh = false;
  }
  if (multivariate) {
    if (c.PSUNIV) fresh = false;
    // Shared by the criteria and the dimension reduction table, whose five columns have the same
    // kinds of value in the same order.
    const int32 dimdec[5] = {5, 5, 2, 2, 3};
    if (c.PSMULT) {
      PSBSET(c.PLINE, c.PLEN);
      if (c.AVGPAS) put(c.PLINE, c.PLEN, "AVERAGED ");
      put(c.PLINE, c.PLEN, "Multivariate Tests of Significance (S = ");
      PSBI(c.PLINE, c.PLEN, s);
      put(c.PLINE, c.PLEN, ", M = ");
      HALFPR(c.PLINE, c.PLEN, h.MVCM);
      put(c.PLINE, c.PLEN, ", N = ");
      HALFPR(c.PLINE, c.PLEN, h.MVCN);
      put(c.PLINE, c.PLEN, ")");
      PSBEND(c.PLINE, c.PLEN);
      NEEDPG(9);
      const std::vector<char> cols = slots({"     Value", s == 1 ? "   Exact F" : " Approx. F",
                                            "Hypoth. DF", "  Error DF", " Sig. of F"},
                                           12);
      // Only three of the four rows go into the table. Roy's criterion has a value but no F test
      // here, so it gets a line of its own below.
      PRTMAT(&h.MVCTAB[0][0], 4, 3, 5, 3, tests().data(), 10, 3, cols.data(), 10, "Test Name", 9,
             "", 0, c.PLINE, c.PLEN, &c.MATWID, dimdec, c.LFALSE);
      PSBSET(c.PLINE, c.PLEN);
      put(c.PLINE, c.PLEN, " Roys   ");
      if (!c.NARROW) PSBX(c.PLINE, c.PLEN, 6);
      // MVCTAB is stored by columns, so [0][3] is the fourth row of the value column.
      ENCDCC(h.MVCTAB[0][3], c.PFIELD, 1, 16, 5, 0.0);
      PSBH(c.PLINE, c.PLEN, c.PFIELD, 16);
      PSBEND(c.PLINE, c.PLEN);
      print_line(c.PLINE, c.PLEN);
      if (s == 1) {
        static constexpr char NOTE[] = " Note.. F statistics are exact.";
        print_line(NOTE, sizeof NOTE - 1);
      } else if (s == 2) {
        static constexpr char NOTE[] = " Note.. F statistic for WILKS' Lambda is exact.";
        print_line(NOTE, sizeof NOTE - 1);
      }
      SECRUL();
      if (c.PSEFSP || c.PWRALF > 0.0) effect_size_table(ES, s);
    }
    if (c.PSEIGN) {
      static constexpr char TITLE[] = "Eigenvalues and Canonical Correlations";
      const std::vector<char> cols =
          slots({"Eigenvalue", "      Pct.", " Cum. Pct.", "Canon Cor.", "   Sq. Cor"}, 12);
      // Starts at column 7 of R. The squared correlation is a fifth column, shown only for the
      // covariate regression.
      PRTMAT(R + static_cast<long>(6) * n, n, s, h.REGEFF ? 5 : 4, 0, cols.data(), 0, 3,
             cols.data(), 10, "Root No. ", 9, "", 0, TITLE, sizeof TITLE - 1, &shortw, &c.MATDEC,
             c.LFALSE);
      SECRUL();
    }
    // With one root there is nothing to peel off, and the single row would repeat the overall
    // Wilks test. The table takes columns 2 to 6 of R.
    if (c.PSDIMR && s > 1) {
      static constexpr char TITLE[] = "Dimension Reduction Analysis";
      const std::vector<char> cols =
          slots({"  Wilks L.", "         F", "Hypoth. DF", "  Error DF", " Sig. of F"}, 12);
      PRTMAT(R + n, n, s, 5, 2, Wi + (MNVWKA.IXMTBH - 1), 8, 3, cols.data(), 10, "Roots", 5, "",
             0, TITLE, sizeof TITLE - 1, &c.MATWID, dimdec, c.LFALSE);
      SECRUL();
    }
  }

  // The last three entries are equal, so the list still fits when the effect size is left out and
  // the power columns move one place to the left.
  const int32 unidec[9] = {5, 5, 5, 5, 5, 3, 5, 5, 5};
  if (c.PSUNIV) {
    if (!fresh) HDCONT(1);
    PSBSET(c.PLINE, c.PLEN);
    put(c.PLINE, c.PLEN, "Univariate F-tests");
    degrees(c.PLINE, c.PLEN, h.DFHYP, h.ERRDFR);
    PSBEND(c.PLINE, c.PLEN);
    if (!h.REGEFF) {
      const std::vector<char> cols = univariate_columns(false);
      const int32 ncol = 6 + (c.PSEFSZ ? 1 : 0) + (c.PWRALF > 0.0 ? 2 : 0);
      // Without effect sizes the power columns follow the significance directly.
      std::vector<char> shown(cols.begin(), cols.begin() + 6 * 12);
      if (c.PSEFSZ) shown.insert(shown.end(), cols.begin() + 6 * 12, cols.begin() + 7 * 12);
      if (c.PWRALF > 0.0) shown.insert(shown.end(), cols.begin() + 7 * 12, cols.end());
      PRTMAT(UT + nt, nt, p, ncol, 2, rownames, 8, 3, shown.data(), 10, "Variable", 8, "", 0,
             c.PLINE, c.PLEN, &c.MATWID, unidec, c.LFALSE);
    } else {
      const std::vector<char> cols = univariate_columns(c.NWFAC == 0 && c.DUMFAC);
      PRTMAT(UT + nt, nt, p, 6, 2, rownames, 8, 3, cols.data(), 10, "Variable", 8, "", 0, c.PLINE,
             c.PLEN, &shortw, unidec, c.LFALSE);
    }
    SECRUL();
  }
  // The univariate table comes before this exit because UNIFTS runs even when the error matrix
  // could not be factored; the averaged and stepdown tables are skipped.
  if (ISSYSM(c.RACCUM) || ierr != 0 || h.DFHYP == 0) return;

  if (!h.REGEFF && c.PSAVER && !c.WSDFLG) {
    // Each averaged test pools p / NAVTST variables, and both degrees of freedom are multiplied by
    // that number. With p = 6, NAVTST = 2, DFHYP = 2 and ERRDFR = 20 the title shows 6 and 60. The
    // fallback avoids a division by zero.
    const int32 per = c.NAVTST > 0 ? p / c.NAVTST : p;
    PSBSET(c.PLINE, c.PLEN);
    put(c.PLINE, c.PLEN, "Averaged F-test");
    if (c.NAVTST > 1) put(c.PLINE, c.PLEN, "s");
    degrees(c.PLINE, c.PLEN, h.DFHYP * per, h.ERRDFR * per);
    PSBEND(c.PLINE, c.PLEN);
    const std::vector<char> cols = univariate_columns(false);
    // The averaged rows lie below the p univariate rows of the same table, hence the offset of p
    // rows after the first column. Their labels follow p names of two words each.
    PRTMAT(UT + p + nt, nt, c.NAVTST, 6, 2, Wi + (MNVWKA.IUTABH - 1) + 2 * p, 8, 3, cols.data(),
           10, "VARIABLES", 9, "", 0, c.PLINE, c.PLEN, &shortw, unidec, c.LFALSE);
    SECRUL();
  }
  if (c.PSSTEP) {
    // HYPTST sets STPFAI when the factorisation of H + E rejects a pivot, and then does not call
    // STPDWN, so columns 14 onward of R hold no stepdown results to print.
    if (h.STPFAI) {
      WARNBX("Can NOT compute Stepdown F-tests.$");
      return;
    }
    static constexpr char TITLE[] = "Roy-Bargman Stepdown F - tests";
    const std::vector<char> cols = slots(
        {"Hypoth. MS", "  Error MS", "StepDown F", "Hypoth. DF", "  Error DF", " Sig. of F"}, 12);
    const int32 dec[6] = {5, 5, 5, 0, 0, 3};
    PRTMAT(R + static_cast<long>(13) * n, n, p, 6, 2, rownames, 8, 3, cols.data(), 10,
           "Variable", 8, "", 0, TITLE, sizeof TITLE - 1, &c.MATWID, dec, c.LFALSE);
    SECRUL();
  }
}

void brief_form(const real64* R, int32 n, int32* Wi) {
  MnvCtl& c = MNVCTL;
  MnvHdg& h = MNVHDG;
  if (h.BRFHDR) {
    // BRFHDR stays set on this return, so the heading is still pending at the next call.
    if (!c.PSAVER) return;
    static constexpr char TITLE[] = "Multivariate Tests of Significance";
    SETTTL(TITLE, sizeof TITLE - 1);
    PSBSET(h.HDLIN2, h.HDLEN2);
    if (c.AVGPAS) put(h.HDLIN2, h.HDLEN2, " AVERAGED");
    put(h.HDLIN2, h.HDLEN2, " Tests");
    if (c.SSUNIQ)
      put(h.HDLIN2, h.HDLEN2, " using UNIQUE sums of squares and ");
    else if (h.REGEFF)
      put(h.HDLIN2, h.HDLEN2, " using Cov Adj SEQUENTIAL Sums of Squares and ");
    else
      put(h.HDLIN2, h.HDLEN2, " using SEQUENTIAL Sums of Squares and ");
    APNAM9(h.HDLIN2, h.HDLEN2, h.ERRNAM[h.NERRT - 1]);
    put(h.HDLIN2, h.HDLEN2, " error term");
    PSBEND(h.HDLIN2, h.HDLEN2);
    h.HDCNT2 = 0;
  }
  // The name takes stop - 1 columns after one blank; the numbers follow it.
  const bool wide = !c.NARROW;
  // The name gets 40 columns in the wide layout and 20 in the narrow one. The column widths below
  // add up to 72 and 50, and the heading texts are spaced by hand to match, so change them
  // together.
  const int32 stop = wide ? 41 : 21;
  static constexpr int32 WIDE_WIDTH[5] = {16, 14, 14, 14, 14}, WIDE_DEC[5] = {5, 5, 2, 2, 3};
  static constexpr int32 NARROW_WIDTH[5] = {10, 10, 10, 10, 10}, NARROW_DEC[5] = {3, 3, 2, 3, 3};
  const int32* width = wide ? WIDE_WIDTH : NARROW_WIDTH;
  const int32* dec = wide ? WIDE_DEC : NARROW_DEC;
  PSBSET(h.HDLIN4, h.HDLEN4);
  if (wide) {
    put(h.HDLIN4, h.HDLEN4, " Source of Variation                         Wilks Lambda");
    put(h.HDLIN4, h.HDLEN4, "       Mult. F    Hypoth. DF      Error DF     Sig. of F      ");
  } else {
    put(h.HDLIN4, h.HDLEN4, " Source of Variation       Wilks  Approx F   Hyp. DF  Err");
    put(h.HDLIN4, h.HDLEN4, "or DF  Sig of F               ");
  }
  PSBEND(h.HDLIN4, h.HDLEN4);
  h.HDCNT4 = 0;
  if (h.BRFHDR) {
    if (c.BANJST)
      HDCONT(1);
    else
      NEEDLN(0);
  }

  // Each branch must leave the row's name in PLINE and its length in PLEN, which the number line
  // and the wrapping below depend on.
  if (h.REGEFF) {
    PSBSET(c.PLINE, c.PLEN);
    APNAM9(c.PLINE, c.PLEN, h.ERRNAM[h.NERRT - 1]);
    put(c.PLINE, c.PLEN, " Regression");
    PSBEND(c.PLINE, c.PLEN);
  } else if (h.PARLIN) {
    PSBSET(c.PLINE, c.PLEN);
    PSBX(c.PLINE, c.PLEN, 2);
    ORDNUM(c.PLINE, c.PLEN, h.CURPAR);
    put(c.PLINE, c.PLEN, " Parameter");
    PSBEND(c.PLINE, c.PLEN);
  } else {
    EFFNAM(h.CUREFF + 1, nullptr, Wi, c.LFALSE);
  }
  h.BRFHDR = 0;

  // The row is built in the second buffer so that PLINE keeps the whole name for WRAPTX, which
  // deals with a name longer than its column once the numbers are printed.
  PSBSET(c.PLINE2, c.PLEN2);
  PSBX(c.PLINE2, c.PLEN2, 1);
  PSBH(c.PLINE2, c.PLEN2, c.PLINE, std::min(stop - 1, c.PLEN));
  PSBT(c.PLINE2, c.PLEN2, stop + 1);
  for (int32 k = 0; k < 5; ++k) {
    // Reads row 1 of columns 2 to 6 of R, the test of all roots together. HYPTST presets these
    // cells to missing, so a hypothesis that could not be tested shows missing values, and ierr is
    // not needed here.
    real64 v = R[static_cast<long>(k + 1) * n];
    // Values within 1e-5 of zero become a plain zero, so that rounding noise such as -0.000004 is
    // not printed with a sign.
    if (!ISSYSM(v) && v >= -1e-5 && v <= 1e-5) v = 0.0;
    ENCDCC(v, c.PFIELD, 1, width[k], dec[k], 0.0);
    PSBH(c.PLINE2, c.PLEN2, c.PFIELD, width[k]);
  }
  PSBEND(c.PLINE2, c.PLEN2);
  print_line(c.PLINE2, c.PLEN2);
  if (c.PLEN > stop - 1) WRAPTX(stop, 2, stop - 1);
}

}  // namespace

void MVRSLT(const real64* Z, const real64* HS, const real64* E, const real64* F,
            const real64* UT, const void* ULBL, const real64* R, const void* RLBL,
            const real64* T, const void* colnames, const int32& n, const int32& nt, real64* Wr,
            const real64* ev, const int32& ierr, const int32& p, const void* rownames,
            int32* Wi, const real64* ES, const flag& flg) {
  if (MNVCTL.PSBRIF)
    brief_form(R, n, Wi);
  else
    full_form(HS, UT, R, colnames, n, nt, ierr, p, rownames, Wi, ES);
}

void HALFPR(char* line, int32& pos, const real64& x) {
  // In reals: N comes from the error degrees of freedom, which case weights may take past
  // the int32 range.
  const real64 a = std::trunc(10.0 * x + 0.5);
  const real64 k = std::trunc(a / 10.0);
  if (k != 0) {
    PSBCNT(line, pos, k);
    PSBX(line, pos, 1);
  }
  if (k == 0 && a == 0) put(line, pos, "0");
  if (10 * k == a) return;
  // Reached with a negative a for x = -1/2: -5 + 0.5 is cut to -4 and k is zero, so no whole part
  // has carried the sign and it is written here.
  if (a < 0) put(line, pos, "-");
  put(line, pos, "1/2");
}
