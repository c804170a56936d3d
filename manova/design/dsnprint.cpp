// Design-matrix prints of PRINT DESIGN: which columns of the design matrix belong to each
// effect, and the design matrix itself with the factor levels of every row. Neither changes
// the design; both number the step's factors from 1.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "manova/control/workarea.h"

using mnv::I4;

namespace {

constexpr int32 CHUNK = 50;   // characters of an effect name per line

bool within() { return MNVWKA.DSGFLG != 0; }

// The title of the effect-column table, with the blank lines and headings below it.
void effcol_headings(const char* title, int32 length) {
  static constexpr char FIRST[] = "  Starting  Ending ";
  static constexpr char SECOND[] = "   Column   Column   Effect Name ";
  static_assert(sizeof FIRST - 1 == 19 && sizeof SECOND - 1 == 33);
  PRTBLK(1);
  PRTSTR(title, length);
  PRTBLK(1);
  PRTSTR(FIRST, 19);
  PRTSTR(SECOND, 33);
  PRTBLK(1);
  NEEDLN(6);
}

// Design columns per block of the design-matrix print, by the number of factors of the step.
int32 columns_per_block(int32 factors) {
  static constexpr int32 TABLE[10] = {10, 9, 9, 8, 8, 8, 7, 7, 6, 6};
  const int32 narrow = MNVCTL.NARROW ? 5 : 0;
  if (factors <= 10) return TABLE[std::max(factors, 1) - 1] - narrow;
  // Past the table: its last entry, fewer when the factor values leave no room, at least one.
  const int32 room = (CMNGLB.PAGWID - 6 - 4 * factors) / 10;
  return std::max(1, std::min(TABLE[9] - narrow, room));
}

}  // namespace

// The numbers heading one block of a cell table: 1 .. factors over the level columns, then
// the numbers of the block's value columns, first .. last, in fields of 10.
void print_block_heading(int32 factors, int32 first, int32 last) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  PSBSET(H.HDLIN4, H.HDLEN4);
  PSBX(H.HDLIN4, H.HDLEN4, 1);
  for (int32 i = 1; i <= factors; ++i) {
    ENCDIC(i, C.PFIELD, 1, 4);
    PSBH(H.HDLIN4, H.HDLEN4, C.PFIELD, 4);
  }
  PSBX(H.HDLIN4, H.HDLEN4, 5);
  for (int32 j = first; j <= last; ++j) {
    ENCDIC(j, C.PFIELD, 1, 10);
    PSBH(H.HDLIN4, H.HDLEN4, C.PFIELD, 10);
  }
  PSBEND(H.HDLIN4, H.HDLEN4);
  PRTBLK(1);
  PRTSTR(H.HDLIN4, H.HDLEN4);
  PRTBLK(1);
  NEEDLN(3);
  C.BANJST = C.LFALSE;
}

// One row of a cell table: the cell's factor levels in fields of 4, then `count` values in
// fields of 10 taken `stride` apart, values below the zero threshold shown as 0.
void print_level_row(const int32* levels, int32 factors, const real64* first, std::ptrdiff_t stride,
                     int32 count, int32 decimals) {
  MnvCtl& C = MNVCTL;
  PSBSET(C.PLINE, C.PLEN);
  PSBX(C.PLINE, C.PLEN, 1);
  for (int32 i = 1; i <= factors; ++i) {
    ENCDIC(levels[i - 1], C.PFIELD, 1, 4);
    PSBH(C.PLINE, C.PLEN, C.PFIELD, 4);
  }
  PSBX(C.PLINE, C.PLEN, 5);
  for (int32 k = 0; k < count; ++k) {
    real64 x = first[k * stride];
    if (std::fabs(x) < C.DZERO) x = 0.0;
    ENCDCC(x, C.PFIELD, 1, 10, decimals, 0.0);
    PSBH(C.PLINE, C.PLEN, C.PFIELD, 10);
  }
  PSBEND(C.PLINE, C.PLEN);
  PRTSTR(C.PLINE, C.PLEN);
  NEEDLN(1);
  C.BANJST = C.LFALSE;
}

void EFFCOL(real64* /*Wr*/, int32* Wi) {
  MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  const flag no = C.LFALSE;
  EFFNAM(1, nullptr, Wi, no);
  if (C.PLEN / CHUNK + 7 >= CMNGLB.LINLFT || K.DSGTOT > 1) NEEDLN(0);

  char title[256];
  int32 length = 0;
  PSBSET(title, length);
  PSBH(title, length, " Correspondence between Effects and Columns of ", 47);
  if (within())
    PSBH(title, length, "WITHIN-Subjects", 15);
  else
    PSBH(title, length, "BETWEEN-Subjects", 16);
  PSBH(title, length, " DESIGN ", 8);
  PSBI(title, length, within() ? K.DSGCNT : K.DSGTOT - K.DSGCNT);
  PSBEND(title, length);
  effcol_headings(title, length);

  const int32* columns = I4(Wi, K.INDFTS);
  int32 total = 0;
  for (int32 e = 1; e <= C.NEFFCT; ++e) {
    const int32 first = total + 1;
    total += columns[e - 1];
    EFFNAM(e, nullptr, Wi, no);
    if (C.PLEN / CHUNK + 1 >= CMNGLB.LINLFT) {
      NEEDLN(0);
      effcol_headings(title, length);
    }
    PSBSET(C.PLINE2, C.PLEN2);
    ENCDIC(first, C.PFIELD, 1, 7);
    PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 7);
    ENCDIC(total, C.PFIELD, 1, 9);
    PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 9);
    PSBX(C.PLINE2, C.PLEN2, 5);
    // Every part of the name starts in column 22.
    int32 at = 1;
    for (; C.PLEN - at + 1 > CHUNK; at += CHUNK) {
      PSBHO(C.PLINE2, C.PLEN2, C.PLINE, at, CHUNK);
      PSBEND(C.PLINE2, C.PLEN2);
      PRTSTR(C.PLINE2, C.PLEN2);
      NEEDLN(1);
      PSBSET(C.PLINE2, C.PLEN2);
      PSBT(C.PLINE2, C.PLEN2, 22);
    }
    if (C.PLEN - at + 1 > 0) PSBHO(C.PLINE2, C.PLEN2, C.PLINE, at, C.PLEN - at + 1);
    PSBEND(C.PLINE2, C.PLEN2);
    PRTSTR(C.PLINE2, C.PLEN2);
    NEEDLN(1);
  }
  SECRUL();
}

void DSNPRT(const real64* X, const int32& ldx, const int32& ncol, const int32* cells, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const MnvWka& K = MNVWKA;
  const int32 factors = K.NFACDS;
  const int32 rows = within() ? C.WSPROD : C.NCELNE;
  const int32 perblock = columns_per_block(factors);

  char title[64];
  int32 length = 0;
  PSBSET(title, length);
  if (within())
    PSBH(title, length, "Within-Subjects", 15);
  else
    PSBH(title, length, "Between-Subjects", 16);
  PSBH(title, length, " Design Matrix (Reduced Model) ", 31);
  PSBEND(title, length);
  SETTTL(title, length);

  // Heading line 2, the factor legend; line 3 puts PARAMETER over the design columns.
  PSBSET(H.HDLIN2, H.HDLEN2);
  for (int32 i = 1; i <= factors; ++i) {
    ENCDIC(i, C.PFIELD, 1, 3);
    PSBH(H.HDLIN2, H.HDLEN2, C.PFIELD, 3);
    PSBH(H.HDLIN2, H.HDLEN2, "-", 1);
    APNAME(H.HDLIN2, H.HDLEN2, I4(Wi, K.IFACNM) + 2 * (K.FACOFF + i - 1));
  }
  PSBEND(H.HDLIN2, H.HDLEN2);
  PSBSET(H.HDLIN3, H.HDLEN3);
  PSBH(H.HDLIN3, H.HDLEN3, " Factor", 7);
  PSBT(H.HDLIN3, H.HDLEN3, 12 + 4 * (10 - factors));
  PSBH(H.HDLIN3, H.HDLEN3, "PARAMETER", 9);
  PSBEND(H.HDLIN3, H.HDLEN3);
  if (CMNGLB.LINLFT < 11)
    NEEDLN(0);
  else
    HDCONT(C.LTRUE);
  C.BANJST = C.LFALSE;

  const int32 decimals = C.NARROW ? 3 : 5;
  int32 levels[20] = {0}, lowest[20], highest[20];
  for (int32 first = 1; first <= ncol; first += perblock) {
    const int32 last = std::min(first + perblock - 1, ncol);
    print_block_heading(factors, first, last);

    // The odometer stands one step before the first within-subjects cell.
    const int32 nwfac = C.NWFAC;
    if (within()) {
      for (int32 i = 1; i <= nwfac; ++i) {
        levels[i - 1] = 1;
        lowest[i - 1] = 1;
        highest[i - 1] = C.NLEVS[C.NBFAC + i - 1];
      }
      if (nwfac > 0) levels[nwfac - 1] = 0;
    }
    for (int32 r = 1; r <= rows; ++r) {
      if (CMNGLB.LINLFT <= 1) NEEDLN(0);
      if (within()) {
        flag done = C.LFALSE;
        CELCOL(levels, lowest, highest, nwfac, done);
      } else {
        CELLEV(cells[r - 1], levels, C.LTRUE);
      }
      print_level_row(levels, factors, &X[(r - 1) + static_cast<std::ptrdiff_t>(first - 1) * ldx],
                      ldx, last - first + 1, decimals);
    }
  }
  SETTTL(title, 0);
  SECRUL();
}
