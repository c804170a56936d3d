// Cell information report of a split group: the no-variance warning, the case summary and,
// when a later table names cells by number, the cell numbering table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/casepass/casepass.h"
#include "manova/control/workarea.h"

using mnv::R8;

using mnv::I4;

namespace {

// One line of the case summary: the count right-justified in columns 1 to 10, the words
// from column 11, n characters printed with the given spacing. The count of cases is a sum of
// case weights and may pass the int32 range.
void summary_line(real64 count, const char* words, int32 n, int32 spacing) {
  // The buffer is blanked first because n may run past the words. The singular out-of-range
  // wording ends in column 63, for example, yet 64 characters are printed.
  char text[255];
  std::memset(text, ' ', sizeof text);
  // The cast to int32 is made only within its range, and it drops a fraction: a weighted count of
  // 12.7 is shown as 12. Larger counts, and NaN, go through the real-number encoder instead.
  if (std::fabs(count) < 2147483647.0)
    ENCDIC(static_cast<int32>(count), text, 1, 10);
  else
    ENCDCC(count, text, 1, 10, 0, 0.0);
  std::memcpy(text + 10, words, std::strlen(words));
  PRTLNC(CMNGLB.LSTUNT, spacing, text, n);
}

// Prints the cells in blocks of 12 columns with one line per factor. celpt has room for one block
// and is refilled for the next, so it holds just the last block on return.
void cell_numbering(int32* Wi, int32* celpt) {
  MnvCtl& C = MNVCTL;
  const int32 nbfac = C.NBFAC;
  const int32* incell = I4(Wi, MNVWKA.INCELL);
  NEEDPG(nbfac + 3);
  const int32 blocks = (C.NCELNE + 11) / 12;
  char field[8];
  for (int32 b = 1; b <= blocks; ++b) {
    // With 25 cells there are (25 + 11) / 12 = 3 blocks, and the third runs from 25 to min(36, 25)
    // = 25.
    const int32 first = 12 * b - 11, last = std::min(12 * b, C.NCELNE);
    PSBSET(C.PLINE, C.PLEN);
    PSBX(C.PLINE, C.PLEN, 15);
    PSBH(C.PLINE, C.PLEN, "CELL NUMBER ", 12);
    if (b > 1) PSBH(C.PLINE, C.PLEN, "(Cont.)", 7);
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);

    PSBSET(C.PLINE, C.PLEN);
    PSBX(C.PLINE, C.PLEN, 13);
    for (int32 c = first; c <= last; ++c) {
      // The number shown is the slot position c, not the value in incell. CELMAT heads its
      // matrices with the same position, so this table is the key to them.
      ENCDIC(c, field, 1, 5);
      PSBH(C.PLINE, C.PLEN, field, 5);
    }
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);
    PRTSTR(" Variable           ", 20);

    // CELLEV yields the levels of one cell across the factors, while the lines below run across
    // the cells of one factor. The block is therefore collected in celpt before printing starts.
    for (int32 c = first; c <= last; ++c) {
      int32 levels[20];
      CELLEV(incell[c - 1], levels, C.LFALSE);
      for (int32 f = 1; f <= nbfac; ++f) celpt[(c - first) + 12 * (f - 1)] = levels[f - 1];
    }
    for (int32 f = 1; f <= nbfac; ++f) {
      PSBSET(C.PLINE, C.PLEN);
      PSBX(C.PLINE, C.PLEN, 3);
      // A factor name takes 8 characters, which is two int32 words, hence the step of 2.
      APNAME(C.PLINE, C.PLEN, I4(Wi, MNVWKA.IFACNM) + 2 * (f - 1));
      PSBT(C.PLINE, C.PLEN, 14);
      for (int32 c = first; c <= last; ++c) {
        ENCDIC(celpt[(c - first) + 12 * (f - 1)], field, 1, 5);
        PSBH(C.PLINE, C.PLEN, field, 5);
      }
      PSBEND(C.PLINE, C.PLEN);
      PRTSTR(C.PLINE, C.PLEN);
    }
    PRTBLK(1);
    NEEDLN(nbfac + 2);
  }
}

}  // namespace

// The variance warning comes first and is left out for matrix input. The tables then follow in an
// order that matters at the end, since CELMAT works destructively on some of its arguments.
void CELINF(real64* Wr, int32* Wi, void* W, int32* celpt) {
  MnvCtl& C = MNVCTL;
  if (!C.MATIN) NOVARW(Wr, Wi, R8(Wr, MNVWKA.ITOTSD));
  NEEDPG(8);
  summary_line(C.NCASR, " cases accepted.", 26, 2);
  summary_line(C.NREJRG,
               C.NREJRG == 1 ? " case rejected because of out-of-range factor values."
                             : " cases rejected because of out-of-range factor values.",
               64, 1);
  summary_line(C.NREJMS,
               C.NREJMS == 1 ? " case rejected because of missing data."
                             : " cases rejected because of missing data.",
               50, 1);
  summary_line(C.NCELNE, C.NCELNE == 1 ? " non-empty cell." : " non-empty cells.", 27, 1);
  // A count of 0 designs reads in the singular.
  const int32 designs = MNVWKA.NDSGNS;
  if (designs > 1)
    summary_line(designs, " designs will be processed.", 17 + 20, 2);
  else
    summary_line(designs, " design will be processed.", 17 + 19, 2);
  NEEDLN(8);
  SECRUL();
  C.INDSGN = C.LTRUE;

  if (C.PMEANF || C.PCSSCP || C.PCCOV || C.PCCOR || C.PHBOXM) cell_numbering(Wi, celpt);
  MnvWka& K = MNVWKA;
  // CELMAT chooses its labels by the same two flags, so the means table and the cell matrices name
  // the variables alike.
  const int32 names = K.RENGIV || K.WSFGIV ? K.IDPOLD : K.IDEPNM;
  if (C.PCMEAN)
    CELMNS(R8(Wr, K.ICELLM), R8(Wr, K.ICELSD), C.NCELNE, C.NDEP, I4(Wi, K.INCELL),
           R8(Wr, K.IXNOBS), R8(Wr, K.ITOTSD), C.NCELMX, I4(Wi, K.IDEPVX), R8(Wr, K.IGMEAN),
           R8(Wr, K.ICATNM), C.MAXLEV, I4(Wi, names), I4(Wi, K.IFACNM), W);
  if (!C.MATIN) {
    // Matrix input skips both the univariate tests and the cell matrices. An ILGDET of 0 also
    // keeps CELMAT from running, whatever the print flags ask for.
    if (C.PHBART || C.PHCOCH) UNIHOM(Wr, Wi);
    if ((C.PHBOXM || C.CELSRC) && K.ILGDET != 0)
      CELMAT(Wr, R8(Wr, K.IWKSCR), R8(Wr, K.ISSMOD), R8(Wr, K.ILGDET), R8(Wr, K.ISBCVR),
             R8(Wr, K.ISSVEC), C.NDEP, Wi);
  }
  // The output takes its SSCP from ISSWTH and not from the ISBCVR blocks, which CELMAT may have
  // overwritten with Cholesky factors by now.
  if (C.MATOUT)
    MOWRIT(R8(Wr, K.ICELLM), R8(Wr, K.IXNOBS), I4(Wi, K.INCELL), R8(Wr, K.ISSWTH), C.NCELNE,
           C.NDEP, W);
}

// Takes one pass to count and a second to print, so that no empty box appears when the variables
// do vary. A deviation counts as zero up to DZERO, not just at exactly 0.
void NOVARW(real64* Wr, int32* Wi, const real64* sd) {
  MnvCtl& C = MNVCTL;
  int32 count = 0;
  for (int32 k = 1; k <= C.NDEP; ++k)
    if (std::fabs(sd[k - 1]) <= C.DZERO) ++count;
  if (count == 0) return;
  NEEDPG(8);
  BOXBOT();
  BOXTOP();
  const int32 one = 1, two = 2;
  BOXLIN("These variables have NO variance ...$", one);
  for (int32 k = 1; k <= C.NDEP; ++k) {
    if (std::fabs(sd[k - 1]) > C.DZERO) continue;
    char line[256], name[8];
    int32 pos = 0;
    CHMVNC(I4(Wi, MNVWKA.IDPOLD) + 2 * (k - 1), 1, name, 1, 8);
    PSBSET(line, pos);
    PSBX(line, pos, 2);
    PSBA(line, pos, CText(name, 8));
    // The text handed to BOXLIN ends in a dollar sign, as in the heading above, so one is added
    // after the name.
    PSBH(line, pos, "$", 1);
    PSBEND(line, pos);
    BOXLIN(CText(line, pos), two);
  }
  BOXTOP();
  BOXBOT();
  SECRUL();
}
