// The life-table report: all thirteen columns on one line of a wide page, or the first ten and
// then a block of the three standard errors on a narrow one, the median line between them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "support/linebuf.h"
#include "survival/blocks.h"

namespace {

constexpr const char* WIDE_HEAD[5][3] = {
    {"        Number  Number  Number  Number", "                  Cumul                   SE of   SE of", ""},
    {"Intrvl  Entrng  Wdrawn  Exposd    of    ", "Propn   Propn   Propn   Proba-          ", "Cumul   Proba-  SE of"},
    {"Start    this   During    to    Termnl  ", "Termi-  Sur-    Surv    bility  Hazard  ", "Sur-    bility  Hazard"},
    {"Time    Intrvl  Intrvl   Risk   Events  ", "nating  viving  at End  Densty   Rate   ", "viving  Densty   Rate"},
    {"------  ------  ------  ------  ------  ", "------  ------  ------  ------  ------  ", "------  ------  ------  "},
};
constexpr const char* NARROW_HEAD[5][2] = {
    {"        Number  Number  Number  Number", "                  Cumul"},
    {"Intrvl  Entrng  Wdrawn  Exposd    of    ", "Propn   Propn   Propn   Proba-"},
    {"Start    this   During    to    Termnl  ", "Termi-  Sur-    Surv    bility  Hazard"},
    {"Time    Intrvl  Intrvl   Risk   Events  ", "nating  viving  at End  Densty   Rate"},
    {"------  ------  ------  ------  ------  ", "------  ------  ------  ------  ------  "},
};
constexpr const char* SE_HEAD[5] = {"         SE of   SE of", " Intrvl  Cumul   Proba-  SE of",
                                    " Start   Sur-    bility  Hazard", " Time    viving  Densty   Rate",
                                    "-------  ------  ------  ------"};

CText text(const char* s) { return CText(s, static_cast<int32>(std::strlen(s))); }

// A value that fills its field would run into the field before it: it is written one
// character narrower after a blank, so that every column keeps its blank.
void column(Text buf, real64 x, int32 width, int32 decimals) {
  char field[25];
  const int32 w = std::clamp(width, 2, 25);
  ENCDCC(x, field, 1, w, decimals, 0.0);
  if (field[0] == ' ') return LBSTR(buf, CText(field, w));
  LBSTR(buf, " ");
  LBREAL(buf, x, w - 1, decimals, 0.0);
}

void heading(bool narrow) {
  for (int i = 0; i < 5; ++i) {
    char buf[133];
    LBCLR(buf);
    if (narrow) for (const char* piece : NARROW_HEAD[i]) LBSTR(buf, text(piece));
    else for (const char* piece : WIDE_HEAD[i]) LBSTR(buf, text(piece));
    LBPRT(1, i == 0 ? 2 : 1, buf);
    srcount(i == 0 ? 2 : 1);
  }
}

void se_heading() {
  for (int i = 0; i < 5; ++i) {
    char buf[133];
    LBCLR(buf);
    LBSTR(buf, text(SE_HEAD[i]));
    LBPRT(1, i == 0 ? 2 : 1, buf);
    srcount(i == 0 ? 2 : 1);
  }
}

}  // namespace

void SRLTPR(const real64* counts, int32 q, const real64* liftab, real64 median, int32 inttot) {
  auto col = [&](int c, int32 r) { return liftab[(c - 1) * static_cast<int64_t>(q) + r - 1]; };
  auto slot = [&](int c, int32 r) { return &liftab[(c - 1) * static_cast<int64_t>(q) + r - 1]; };
  const int32 width = std::min(CMNGLB.PAGWID, 132);
  const bool narrow = width < 104;
  const int ncol = narrow ? 7 : 10;
  char mark = '+';
  char buf[133];
  // Start times are shown with one decimal; limits such as 0.25 or 0.05 would then print as
  // 0.2 or two rows of 0.1, so the table takes the decimals (up to 4) its limits need.
  int32 tdec = 1;
  for (int32 r = 1; r <= q; ++r)
    while (tdec < 4) {
      const real64 scaled = std::fabs(col(11, r)) * std::pow(10.0, tdec);
      if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-6 * std::max(1.0, scaled)) break;
      ++tdec;
    }
  // The heading's six lines go with the first row: a heading alone at the foot of a page
  // would be printed again over the rows on the next.
  DSPLCK(1, 7);
  heading(narrow);
  bool complete = true;
  for (int32 r = 1; r <= inttot; ++r) {
    if (col(1, r) <= 0.0) {
      complete = false;
      break;
    }
    if (CMNGLB.LINLFT <= 1) {   // the row would not fit: DSPLCK (1, 1) breaks the page at 1
      DSPLCK(1, -1);
      DSPLCK(1, 7);
      heading(narrow);
    }
    DSPLCK(1, 1);
    LBCLR(buf);
    LBREAL(buf, col(11, r), 6, tdec, 0.0);
    column(buf, col(1, r), 8, 1);
    column(buf, counts[2 * (r - 1) + 1], 8, 1);
    column(buf, col(2, r), 8, 1);
    column(buf, counts[2 * (r - 1)], 8, 1);
    for (int c = 3; c <= ncol; ++c) column(buf, col(c, r), 8, 4);
    LBPRT(1, 1, buf);
    srcount(1);
  }
  if (complete && col(1, q) > 0.0) {
    DSPLCK(1, 3);
    LBCLR(buf);
    LBREAL(buf, col(11, q), 6, tdec, 0.0);
    LBSTR(buf, CText(&mark, 1));
    column(buf, col(1, q), 7, 1);
    column(buf, counts[2 * (q - 1) + 1], 8, 1);
    column(buf, col(2, q), 8, 1);
    column(buf, counts[2 * (q - 1)], 8, 1);
    for (int c = 3; c <= 5; ++c) column(buf, col(c, q), 8, 4);
    LBSTR(buf, "  ");
    LBNUMC(buf, slot(6, q), 1, 5);
    LBFILL(buf, 3, " ");
    LBNUMC(buf, slot(7, q), 1, 5);
    if (!narrow) {
      LBFILL(buf, 3, " ");
      LBREAL(buf, col(8, q), 6, 4, 0.0);
      LBFILL(buf, 2, " ");
      LBNUMC(buf, slot(9, q), 1, 5);
      LBFILL(buf, 3, " ");
      LBNUMC(buf, slot(10, q), 1, 5);
    }
    LBPRT(1, 1, buf);
    LBCLR(buf);
    LBSTR(buf, " **     These calculations for the last interval are meaningless.");
    LBPRT(1, 2, buf);
  }
  char shown = median >= 0.0 ? ' ' : '+';
  DSPLCK(1, 2);
  LBCLR(buf);
  LBSTR(buf, " The median survival time for these data is ");
  LBREAL(buf, std::fabs(median), 6, 2, 0.0);
  LBSTR(buf, CText(&shown, 1));
  LBPRT(1, 2, buf);
  if (!narrow) return;
  DSPLCK(1, 8);
  DSPLST(1, 2, " ", 1);
  se_heading();
  for (int32 r = 1; r <= inttot; ++r) {
    if (col(1, r) <= 0.0) return;
    if (CMNGLB.LINLFT <= 1) {   // the row would not fit: DSPLCK (1, 1) breaks the page at 1
      DSPLCK(1, -1);   // a new page, as in the main table, before the heading comes again
      DSPLCK(1, 6);
      se_heading();
    }
    DSPLCK(1, 1);
    LBCLR(buf);
    LBSTR(buf, " ");
    LBREAL(buf, col(11, r), 6, tdec, 0.0);
    for (int c = 8; c <= 10; ++c) column(buf, col(c, r), 8, 4);
    LBPRT(1, 1, buf);
    srcount(1);
  }
  if (col(1, q) > 0.0) {
    DSPLCK(1, 3);
    LBCLR(buf);
    LBSTR(buf, " ");
    LBREAL(buf, col(11, q), 6, tdec, 0.0);
    LBSTR(buf, CText(&mark, 1));
    LBSTR(buf, " ");
    LBREAL(buf, col(8, q), 6, 4, 0.0);
    LBSTR(buf, "  ");
    LBNUMC(buf, slot(9, q), 1, 5);
    LBSTR(buf, "   ");
    LBNUMC(buf, slot(10, q), 1, 5);
    LBPRT(1, 1, buf);
    DSPLST(1, 2, " ", 1);
  }
}
