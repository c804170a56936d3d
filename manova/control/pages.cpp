// Page control and continued headings: every MANOVA line is counted here, and a new page repeats
// the banner and the headings of the table in progress (title and first sub-heading " (Cont.)").
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "support/linebuf.h"

namespace {

constexpr int32 HDMAX = 256;      // characters of a heading line
constexpr int32 LINEMAX = 255;    // longest line the host prints
constexpr char CONT[] = " (Cont.)";

struct Heading {
  int32& len;
  flag& cont;
  char* text;
};

Heading heading(int32 k) {
  switch (k) {
    case 1: return {MNVHDG.HDLEN1, MNVHDG.HDCNT1, MNVHDG.HDLIN1};
    case 2: return {MNVHDG.HDLEN2, MNVHDG.HDCNT2, MNVHDG.HDLIN2};
    case 3: return {MNVHDG.HDLEN3, MNVHDG.HDCNT3, MNVHDG.HDLIN3};
    default: return {MNVHDG.HDLEN4, MNVHDG.HDCNT4, MNVHDG.HDLIN4};
  }
}

// Stores text(1:n) behind one leading blank; a length of 0 or less stores nothing printable.
void store(Heading h, const char* text, int32 n, int32 blanked) {
  std::memset(h.text, ' ', static_cast<size_t>(blanked));
  if (n > 0) {
    const int32 k = std::min(n, HDMAX - 1);
    std::memcpy(h.text + 1, text, static_cast<size_t>(k));
    h.len = k + 1;
  } else {
    h.len = n;
  }
}

}  // namespace

void NEEDLN(const int32& n) {
  MNVCTL.BANJST = 0;
  // A page with at most three lines used is already fresh: do not throw it away.
  if (!(n == 0 && CMNGLB.PAGLEN - CMNGLB.LINLFT <= 3)) LINECT(n);
  // Counted lines leave LINLFT below PAGLEN; it is PAGLEN again only on a new page, which
  // may come sooner than this count says when the page holds lines nobody counted.
  if (n == 0 || CMNGLB.LINLFT == CMNGLB.PAGLEN) PAGBAN();
}

void NEEDPG(const int32& n) {
  if (n <= CMNGLB.LINLFT) return;
  LINECT(0);
  PAGBAN();
}

void PAGBAN() {
  MNVCTL.BANJST = 1;
  int32 design = MNVWKA.DSGFLG ? MNVWKA.DSGCNT : MNVWKA.DSGTOT - MNVWKA.DSGCNT;
  if (design == 0) design = 1;

  static constexpr char WIDE[] = "* * * * * * * * * * * * * * * * * ";
  static constexpr char WIDE_END[] = " * * * * * * * * * * * * * * * * *";
  static constexpr char SHORT[] = "* * * * * * ";
  static constexpr char SHORT_END[] = " * * * * * *";
  static constexpr char TITLE[] = "A n a l y s i s   o f   V a r i a n c e";

  char buf[133];
  Text line(buf);
  LBCLR(line);
  LBSTR(line, MNVCTL.NARROW ? CText(SHORT) : CText(WIDE));
  LBSTR(line, TITLE);
  if (MNVCTL.INDSGN) {
    LBSTR(line, MNVCTL.NARROW ? CText(" -- design ") : CText(" -- Design "));
    LBINT(line, design, 3);
  }
  LBSTR(line, MNVCTL.NARROW ? CText(SHORT_END) : CText(WIDE_END));
  LBPRT(1, 1, line);
  DSPLST(1, 1, " ", 1);
  LINECT(3);
  HDCONT(1);
}

void HDCONT(const flag& first) {
  for (int32 k = first ? 1 : 2; k <= 4; ++k) {
    Heading h = heading(k);
    if (h.len <= 0) continue;
    PRTSTR(h.text, h.len);
    LINECT(1);
    // The first printing shows the plain heading; every repetition carries " (Cont.)" once.
    if (k <= 2 && !h.cont) {
      h.cont = 1;
      if (h.len + 8 <= LINEMAX) {
        CHMVCC(CONT, 1, h.text, h.len + 1, 8);
        h.len += 8;
      }
      PSBEND(h.text, h.len);
    }
  }
  if (MNVHDG.HDLEN4 != 0) {
    PRTBLK(1);
    LINECT(1);
  }
}

void SECRUL() {
  if (MNVCTL.BANJST) return;
  PRTBLK(1);
  if (CMNGLB.LINLFT < 10) {   // no rule near the foot of a page
    NEEDLN(1);
    return;
  }
  static constexpr char PAIRS[] = " - - - - - - - - - - - - - - - - - - - -";
  PSBSET(MNVCTL.PLINE, MNVCTL.PLEN);
  for (int32 i = 0; i < 3; ++i) PSBH(MNVCTL.PLINE, MNVCTL.PLEN, PAIRS, 40);
  PSBEND(MNVCTL.PLINE, MNVCTL.PLEN);
  MNVCTL.PLEN = MNVCTL.NARROW ? 74 : 120;
  PRTSTR(MNVCTL.PLINE, MNVCTL.PLEN);
  NEEDLN(2);
}

void SETTTL(const char* text, const int32& n) {
  for (int32 k = 1; k <= 4; ++k) std::memset(heading(k).text, ' ', LINEMAX);
  store(heading(1), text, n, LINEMAX);
  MNVHDG.HDCNT1 = 0;
  for (int32 k = 2; k <= 4; ++k) {
    heading(k).len = 0;
    heading(k).cont = 0;
  }
}

void SETHDG(const char* text, const int32& n, const int32& k) {
  if (k <= 1) {
    for (int32 j = 1; j <= 4; ++j) {
      heading(j).len = 0;
      heading(j).cont = 0;
    }
  }
  if (k < 1 || k > 4) return;   // only four heading lines exist
  Heading h = heading(k);
  store(h, text, n, HDMAX);
  h.cont = 0;
}
