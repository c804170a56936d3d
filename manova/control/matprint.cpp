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
  clear_subheadings();
  if (nhead2 != 0) {
    PSBSET(MNVHDG.HDLIN2, MNVHDG.HDLEN2);
    PSBX(MNVHDG.HDLIN2, MNVHDG.HDLEN2, 1);
    PSBH(MNVHDG.HDLIN2, MNVHDG.HDLEN2, head2, nhead2);
    PSBEND(MNVHDG.HDLIN2, MNVHDG.HDLEN2);
  }
  const int32 rw = rlkind <= 0 ? 10 : std::min(rlkind + 2, 20);
  if (nhead3 != 0) {
    PSBSET(MNVHDG.HDLIN3, MNVHDG.HDLEN3);
    PSBX(MNVHDG.HDLIN3, MNVHDG.HDLEN3, rw + 1);
    PSBH(MNVHDG.HDLIN3, MNVHDG.HDLEN3, head3, nhead3);
    PSBEND(MNVHDG.HDLIN3, MNVHDG.HDLEN3);
  }

  // A negative first entry is one setting for every column. The heading slot always takes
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
  for (int32 c1 = 1; c1 <= ncol; c1 += perblock) {
    const int32 c2 = std::min(c1 + perblock - 1, ncol);
    int32 colwid[FIELDMAX], coldec[FIELDMAX];
    PSBSET(MNVHDG.HDLIN4, MNVHDG.HDLEN4);
    PSBX(MNVHDG.HDLIN4, MNVHDG.HDLEN4, 1);
    if (nc > 0) {
      PSBH(MNVHDG.HDLIN4, MNVHDG.HDLEN4, corner, nc);
      PSBX(MNVHDG.HDLIN4, MNVHDG.HDLEN4, rw - nc);
    } else {
      PSBX(MNVHDG.HDLIN4, MNVHDG.HDLEN4, rw);
    }
    for (int32 j = c1; j <= c2; ++j) {
      if (cllen == 0) {
        ENCDIC(j, field, 1, slot);
        PSBH(MNVHDG.HDLIN4, MNVHDG.HDLEN4, field, slot);
      } else {
        if (slot - cl > 0) PSBX(MNVHDG.HDLIN4, MNVHDG.HDLEN4, slot - cl);
        APTEXT(MNVHDG.HDLIN4, MNVHDG.HDLEN4, label(clab, lcw, j), cl);
      }
      colwid[j - c1] = onewidth ? w : std::clamp(width[j - 1], 1, FIELDMAX);
      coldec[j - c1] = onedec ? d : std::max(ndec[j - 1], 0);
    }
    PSBEND(MNVHDG.HDLIN4, MNVHDG.HDLEN4);

    if (CMNGLB.LINLFT <= 5) {   // the new page repeats the column headings
      NEEDLN(0);
    } else {
      PRTBLK(1);
      PRTSTR(MNVHDG.HDLIN4, MNVHDG.HDLEN4);
      PRTBLK(1);
      NEEDLN(3);
      MNVCTL.BANJST = 0;
    }

    for (int32 i = lower ? c1 : 1; i <= nrow; ++i) {
      const int32 last = lower ? std::min(i, c2) : c2;
      PSBSET(MNVCTL.PLINE, MNVCTL.PLEN);
      PSBX(MNVCTL.PLINE, MNVCTL.PLEN, 1);
      if (rlkind > 0) {
        APTEXT(MNVCTL.PLINE, MNVCTL.PLEN, label(rlab, lrw, i), rlkind);
      } else {
        const int32 number = rlkind == 0 ? i : i - rlkind - 1;
        ENCDIC(number, field, 1, 8);
        PSBH(MNVCTL.PLINE, MNVCTL.PLEN, field, 8);
      }
      PSBX(MNVCTL.PLINE, MNVCTL.PLEN, 2);
      for (int32 j = c1; j <= last; ++j) {
        real64 x = a[(i - 1) + static_cast<size_t>(j - 1) * lda];
        if (!ISSYSM(x) && std::fabs(x) <= MNVCTL.DZERO) x = 0.0;
        const int32 fw = colwid[j - c1];
        ENCDCC(x, field, 1, fw, coldec[j - c1], 0.0);
        PSBX(MNVCTL.PLINE, MNVCTL.PLEN, 1);
        PSBH(MNVCTL.PLINE, MNVCTL.PLEN, field, fw);
      }
      PSBEND(MNVCTL.PLINE, MNVCTL.PLEN);
      if (CMNGLB.LINLFT <= 0) NEEDLN(0);
      PRTSTR(MNVCTL.PLINE, MNVCTL.PLEN);
      NEEDLN(1);
      MNVCTL.BANJST = 0;
    }
  }
  MNVHDG.HDLEN2 = MNVHDG.HDLEN3 = MNVHDG.HDLEN4 = 0;
}
