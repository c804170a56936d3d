// Warning boxes of stars with "W A R N I N G" in the left panel, and the small text and table
// utilities the reports share. In a message text "/" ends a row of the box and "$" the message.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"

namespace {

constexpr int32 BOXWID = 72;
constexpr int32 LINEMAX = 255;    // longest print line: appends stop there
constexpr int32 ROWTEXT = 48;     // message characters per row, columns 24 to 71

constexpr char STARS[] =
    " * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";
constexpr char EMPTY[] =
    " *                   *                                                 *";
constexpr char PANEL[] = " *   W A R N I N G   * ";
constexpr char NOPANEL[] = " *                   * ";
static_assert(sizeof STARS - 1 == BOXWID && sizeof EMPTY - 1 == BOXWID);
static_assert(sizeof PANEL - 1 == 23 && sizeof NOPANEL - 1 == 23);

// Characters of n that still fit behind position p.
int32 fit(int32 p, int32 n) { return std::clamp(n, 0, std::max(LINEMAX - p, 0)); }

void frame(const char* row) {
  PRTSTR(row, BOXWID);
}

// Prints the text rows of a message, each counted with NEEDLN(1).
void rows(CText text, bool warning) {
  int32 at = 0;
  for (bool first = true;; first = false) {
    char row[256];
    int32 pos = 0;
    PSBSET(row, pos);
    PSBH(row, pos, (first && warning) ? PANEL : NOPANEL, 23);
    bool last = false;
    int32 taken = 0;
    while (true) {
      if (at >= text.n) {
        last = true;
        break;
      }
      const char c = text.p[at++];
      if (c == '$') {
        last = true;
        break;
      }
      if (c == '/') break;
      PSBH(row, pos, &c, 1);
      if (++taken == ROWTEXT) {
        last = at >= text.n;
        break;
      }
    }
    PSBT(row, pos, BOXWID);
    PSBH(row, pos, "*", 1);
    PSBEND(row, pos);
    PRTSTR(row, pos);
    NEEDLN(1);
    if (last) return;
  }
}

}  // namespace

void WARNBX(CText text) {
  NEEDPG(8);
  frame(STARS);
  frame(EMPTY);
  NEEDLN(2);
  rows(text, true);
  frame(EMPTY);
  NEEDLN(2);     // counts the star row that follows as well
  frame(STARS);
  SECRUL();
}

void BOXBOT() {
  frame(STARS);
  NEEDLN(1);
}

void BOXTOP() {
  frame(EMPTY);
  NEEDLN(1);
}

void BOXLIN(CText text, const int32& k) { rows(text, k == 1); }

void APNAME(char* line, int32& p, const void* name) {
  const int32 w = fit(p, ICHWDN(name, 1, 8, ' '));
  CHMVNC(name, 1, line, p + 1, w);
  p += w;
}

void APTEXT(char* line, int32& p, const void* source, const int32& n) {
  const int32 k = fit(p, n);
  if (k <= 0) return;
  CHMVNC(source, 1, line, p + 1, k);
  p += k;
}

void APNAM9(char* line, int32& p, const char* name) {
  PSBA(line, p, CText(name, 8));
  const int32 w = fit(p, ICHWDC(name, 9, 8, ' '));
  if (w > 0) {
    CHMVCC(name, 9, line, p + 1, w);
    p += w;
  }
}

// The suffix follows n limited to 1..4, so 11 reads 11TH, 21 reads 21TH and 0 reads 0ST.
void ORDNUM(char* line, int32& p, const int32& n) {
  static constexpr char SUFFIX[4][3] = {"ST", "ND", "RD", "TH"};
  PSBI(line, p, n);
  PSBH(line, p, SUFFIX[std::clamp(n, 1, 4) - 1], 2);
}

void WRAPTX(const int32& first, const int32& col, const int32& width) {
  const int32 step = std::max(width, 1);   // a width below 1 would never finish the text
  int32 start = first;
  for (int32 left = MNVCTL.PLEN - first + 1; left > 0; left -= step, start += step) {
    PSBSET(MNVCTL.PLINE2, MNVCTL.PLEN2);
    PSBT(MNVCTL.PLINE2, MNVCTL.PLEN2, col);
    PSBHO(MNVCTL.PLINE2, MNVCTL.PLEN2, MNVCTL.PLINE, start, std::min(step, left));
    PSBEND(MNVCTL.PLINE2, MNVCTL.PLEN2);
    PRTSTR(MNVCTL.PLINE2, MNVCTL.PLEN2);
    NEEDLN(1);
  }
}

void RJUST8(void* name) {
  const int32 w = ICHWDN(name, 1, 8, ' ');
  char field[8];
  std::memset(field, ' ', sizeof field);
  if (w > 0) CHMVNC(name, 1, field, 9 - w, w);
  CHMVCN(field, 1, name, 1, 8);
}

bool FINDI4(const int32& value, const int32* table, const int32& n, int32& index) {
  index = 0;
  for (int32 i = 0; i < n; ++i) {
    if (table[i] == value) {
      index = i + 1;
      return true;
    }
  }
  return false;
}

void SKPSLS(void* W, int32& pos) {
  while (CMNSYM.TOKCOD == TC_SLASH) SSNXT1(W, pos);
}
