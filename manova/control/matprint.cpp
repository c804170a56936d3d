// Labelled matrix printer: columns in blocks that fit the page, a heading line per block, a row
// label per row. Its sub-headings and column headings live in heading lines 2 to 4, so a page
// break inside the table repeats them; line 1, the title, belongs to the caller.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"

namespace {

constexpr int32 FIELDMAX = 200;   // widest number field

void clear_subheadings() {
  MNVHDG.HDCNT2 = MNVHDG.HDCNT3 = MNVHDG.HDCNT4 = 0;
  MNVHDG.HDLEN2 = MNVHDG.HDLEN3 = MNVHDG.HDLEN4 = 0;
  std::memset(MNVHDG.HDLIN2, ' ', 255);
  std::memset(MNVHDG.HDLIN3, ' ', 255);
  std::memset(MNVHDG.HDLIN4, ' ', 255);
}

// Labels are 4-byte words per entry; label i starts at word (i - 1) * words + 1.
const void* label(const void* labels, int32 words, int32 i) {
  return static_cast<const char*>(labels) + static_cast<size_t>(i - 1) * words * 4;
}

}  // namespace

void PRTMAT(const real64* a, const int32& lda, const int32& nrow, const int32& ncol,
            const int32& lrw, const void* rlab, const int32& rlkind, const int32& lcw,
            const void* clab, const int32& cllen, const char* corner, const int32& ncorn,
            const char* head3, const int32& nhead3, const char* head2, const int32& nhead2,
            const int32* width, const int32* ndec, const flag& lower) {
  TRNPRT(a, lda, nrow, ncol, lrw, rlab, rlkind, lcw, clab, cllen, corner, ncorn, head3, nhead3,
         head2, nhead2, width, ndec, lower, nullptr, nullptr);
}

int32 NEXTPS(const int32& i, const int32& n, const int32* list) {
  if (i < 1 || i > n) return n + 1;
  if (!list) return i;   // no list: every row or column is printed
  for (int32 j = i; j <= n; ++j)
    if (list[j - 1] >= 0) return j;
  return n + 1;
}

// The printer proper. Rows and columns whose list entry is negative are stepped over (a null
// list prints them all); the labels shown are those of the rows and columns printed.
void TRNPRT(const real64* a, const int32& lda, const int32& nrow, const int32& ncol,
            const int32& lrw, const void* rlab, const int32& rlkind, const int32& lcw,
            const void* clab, const int32& cllen, const char* corner, const int32& ncorn,
            const char* head3, const int32& nhead3, const char* head2, const int32& nhead2,
            const int32* width, const int32* ndec, const flag& lower, const int32* clist,
            const int32* rlist) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  clear_subheadings();
  if (nhead2 != 0) {
    PSBSET(H.HDLIN2, H.HDLEN2);
    PSBX(H.HDLIN2, H.HDLEN2, 1);
    PSBH(H.HDLIN2, H.HDLEN2, head2, nhead2);
    PSBEND(H.HDLIN2, H.HDLEN2);
  }
  const int32 rw = rlkind <= 0 ? 10 : std::min(rlkind + 2, 20);
  if (nhead3 != 0) {
    PSBSET(H.HDLIN3, H.HDLEN3);
    PSBX(H.HDLIN3, H.HDLEN3, rw + 1);
    PSBH(H.HDLIN3, H.HDLEN3, head3, nhead3);
    PSBEND(H.HDLIN3, H.HDLEN3);
  }

  // A negative first entry is one setting for every column; the heading slot always takes
  // its width from the first entry.
  const bool onewidth = width[0] < 0, onedec = ndec[0] < 0;
  const int32 w = std::clamp(std::abs(width[0]), 1, FIELDMAX);
  const int32 d = std::abs(ndec[0]);
  const int32 slot = w + 1;
  const int32 perblock = std::clamp((CMNGLB.PAGWID - rw) / slot, 1, FIELDMAX);
  const int32 cl = std::min(slot, cllen);
  const int32 nc = std::min(ncorn, rw);

  if (CMNGLB.LINLFT < 10)
    NEEDLN(0);
  else
    HDCONT(0);

  char field[FIELDMAX + 1];
  for (int32 c1 = NEXTPS(1, ncol, clist); c1 <= ncol;) {
    int32 cols[FIELDMAX], colwid[FIELDMAX], coldec[FIELDMAX];
    int32 count = 0;
    int32 j = c1;
    for (; j <= ncol && count < perblock; j = NEXTPS(j + 1, ncol, clist)) cols[count++] = j;
    const int32 next = j;

    PSBSET(H.HDLIN4, H.HDLEN4);
    PSBX(H.HDLIN4, H.HDLEN4, 1);
    if (nc > 0) {
      PSBH(H.HDLIN4, H.HDLEN4, corner, nc);
      PSBX(H.HDLIN4, H.HDLEN4, rw - nc);
    } else {
      PSBX(H.HDLIN4, H.HDLEN4, rw);
    }
    for (int32 m = 0; m < count; ++m) {
      const int32 col = cols[m];
      if (cllen == 0) {
        ENCDIC(col, field, 1, slot);
        PSBH(H.HDLIN4, H.HDLEN4, field, slot);
      } else {
        if (slot - cl > 0) PSBX(H.HDLIN4, H.HDLEN4, slot - cl);
        APTEXT(H.HDLIN4, H.HDLEN4, label(clab, lcw, col), cl);
      }
      colwid[m] = onewidth ? w : std::clamp(width[col - 1], 1, FIELDMAX);
      coldec[m] = onedec ? d : std::max(ndec[col - 1], 0);
    }
    PSBEND(H.HDLIN4, H.HDLEN4);

    if (CMNGLB.LINLFT <= 5) {   // the new page repeats the column headings
      NEEDLN(0);
    } else {
      PRTBLK(1);
      PRTSTR(H.HDLIN4, H.HDLEN4);
      PRTBLK(1);
      NEEDLN(3);
      C.BANJST = 0;
    }

    // In the lower form a row starts at the block's first column and stops at its own index.
    for (int32 i = NEXTPS(lower ? c1 : 1, nrow, rlist); i <= nrow;
         i = NEXTPS(i + 1, nrow, rlist)) {
      PSBSET(C.PLINE, C.PLEN);
      PSBX(C.PLINE, C.PLEN, 1);
      if (rlkind > 0) {
        APTEXT(C.PLINE, C.PLEN, label(rlab, lrw, i), rlkind);
      } else {
        const int32 number = rlkind == 0 ? i : i - rlkind - 1;
        ENCDIC(number, field, 1, 8);
        PSBH(C.PLINE, C.PLEN, field, 8);
      }
      PSBX(C.PLINE, C.PLEN, 2);
      for (int32 m = 0; m < count && !(lower && cols[m] > i); ++m) {
        real64 x = a[(i - 1) + static_cast<std::size_t>(cols[m] - 1) * lda];
        if (!ISSYSM(x) && std::fabs(x) <= C.DZERO) x = 0.0;
        ENCDCC(x, field, 1, colwid[m], coldec[m], 0.0);
        PSBX(C.PLINE, C.PLEN, 1);
        PSBH(C.PLINE, C.PLEN, field, colwid[m]);
      }
      PSBEND(C.PLINE, C.PLEN);
      if (CMNGLB.LINLFT <= 0) NEEDLN(0);
      PRTSTR(C.PLINE, C.PLEN);
      NEEDLN(1);
      C.BANJST = 0;
    }
    c1 = next;
  }
  H.HDLEN2 = H.HDLEN3 = H.HDLEN4 = 0;
}
