// Redundant design columns: an equation through the earlier columns the moment QR finds one,
// or afterwards a table naming their effects; the retained columns are recounted per effect.
#include <cmath>
#include <cstring>
#include <string_view>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "manova/control/workarea.h"

using mnv::I4;

namespace {

// The warning that accompanies redundancies under UNIQUE sums of squares. In the box "/"
// starts a line and "$" ends the text.
constexpr std::string_view UNIQUE_WARNING =
    "UNIQUE sums-of-squares are obta" "ined assuming/the redundant" " effects (possibly caused by/"
    "missing cells) are actually " "null./The hypotheses tested " "may not be the/hypotheses of"
    " interest. " " Different reorderings/of the" " model or data, or different"
    " contrasts/may result in " "different UNIQUE sums-of-squares.$";
// Pins the text length, so an edit to any of the pieces above that adds or loses a character stops
// the build.
static_assert(UNIQUE_WARNING.size() == 298);

// Finishes the line collected in PLINE2 and prints it. The buffer is then spent: a caller that has
// more to write starts again with PSBSET, as REDEQN does for a continuation line.
void end_and_print() {
  MnvCtl& C = MNVCTL;
  PSBEND(C.PLINE2, C.PLEN2);
  PRTSTR(C.PLINE2, C.PLEN2);
  NEEDLN(1);
}

}  // namespace

// Writes column j as a combination of columns 1 to j-1. MNVFCC leaves the coefficients in x, and
// those within DZERO of zero are left out. The caller passes first as true before the first
// equation; it is cleared here, so HDCONT runs once for a series of calls.
void REDEQN(const real64* T, real64* x, const int32& p, const int32& j, flag& first) {
  MnvCtl& C = MNVCTL;
  // The equations are laid out for a narrower line; the host's own width is given back after.
  const int32 width = CMNGLB.PAGWID;
  CMNGLB.PAGWID = C.NARROW ? 62 : 110;
  SETTTL("Redundancies in Design Matrix ", 30);
  SETHDG("          ", 10, 3);
  if (first) HDCONT(C.LTRUE);
  first = C.LFALSE;

  PSBSET(C.PLINE2, C.PLEN2);
  PSBH(C.PLINE2, C.PLEN2, "   COLUMN ", 10);
  PSBI(C.PLINE2, C.PLEN2, j);
  PSBT(C.PLINE2, C.PLEN2, 18);
  PSBH(C.PLINE2, C.PLEN2, " = ", 3);
  // Running estimate of the printed width, not an exact count: a term adds 8 for its sign and
  // column name, plus 3 and the digits when a number follows.
  int32 w = 17;

  MNVFCC(T, x, j, p);
  bool any = false;
  for (int32 k = 1; k < j; ++k) {
    const real64 c = x[k - 1];
    if (std::fabs(c) <= C.DZERO) continue;
    if (c < 0.0)
      PSBH(C.PLINE2, C.PLEN2, " - ", 3);
    else if (any)
      PSBH(C.PLINE2, C.PLEN2, " + ", 3);
    // A coefficient whose reciprocal is nearly whole prints as a division. 0.3333333333 gives inv
    // 3 and prints "C2 / 3"; 0.4 gives 2.5, rounds to 3, misses by 0.5 and prints as a product; 1
    // or -1 prints the bare column. A huge coefficient rounds to 0, which the nonzero test keeps
    // from becoming a divisor.
    const real64 inv = 1.0 / c;
    const real64 rounded = std::trunc(inv + (inv < 0.0 ? -0.5 : 0.5));
    const bool reciprocal = rounded != 0.0 && std::fabs(rounded - inv) <= C.DZERO;
    PSBH(C.PLINE2, C.PLEN2, "C", 1);
    PSBI(C.PLINE2, C.PLEN2, k);
    w += 8;
    char number[32];
    int32 n = 0;
    if (!reciprocal) {
      PSBH(C.PLINE2, C.PLEN2, " * ", 3);
      NUMTXT(std::fabs(c), Text(number, 32), n);
    } else if (std::fabs(rounded) != 1.0) {
      PSBH(C.PLINE2, C.PLEN2, " / ", 3);
      NUMTXT(std::fabs(rounded), Text(number, 32), n);
    }
    if (n > 0) {
      PSBH(C.PLINE2, C.PLEN2, number, n);
      w += 3 + n;
    }
    any = true;
    if (CMNGLB.PAGWID <= w) {
      end_and_print();
      PSBSET(C.PLINE2, C.PLEN2);
      PSBT(C.PLINE2, C.PLEN2, 20);
      w = 20;
    }
  }
  if (!any) PSBH(C.PLINE2, C.PLEN2, "ALL ZEROS ", 10);
  end_and_print();
  CMNGLB.PAGWID = width;
}

// Shortest text of x, without a terminator; n returns its length. The 16-character field is
// trimmed from the right: one ending in 2.500000000E+00 loses the exponent's zeros, then "E+",
// then the remaining zeros, leaving 2.5.
void NUMTXT(const real64& x, Text text, int32& n) {
  if (x == 0.0) {
    text.p[0] = '0';
    n = 1;
    return;
  }
  char field[16];
  std::memset(field, ' ', sizeof field);
  ENCDCN(x, field, 1, 16, 9);
  int32 end = 16;   // characters in use
  for (;;) {
    while (end > 0 && field[end - 1] == '0') --end;
    // Leaving the loop here protects zeros before the decimal mark: "20." becomes "20", not "2".
    if (end > 0 && field[end - 1] == CMNLOC.DECCHR) {
      --end;
      break;
    }
    if (end > 0 && field[end - 1] == '+') {   // a zero exponent: drop it and look again
      end = end >= 2 ? end - 2 : 0;
      continue;
    }
    break;
  }
  int32 begin = 0;
  while (begin < end && field[begin] == ' ') ++begin;
  n = std::min(end - begin, text.n);
  std::memcpy(text.p, field + begin, n);
}

// G lists the r retained columns; a column of an effect not found there counts as redundant. The
// recount into INDFT1 and INDFC1 is made even when no table prints.
void REDRPT(real64* Wr, int32* Wi, const int32* G, const int32& r) {
  MnvCtl& C = MNVCTL;
  const bool table = !C.PDREDU || C.CHOLES;
  if (table) {
    SETTTL(C.PLINE, 0);
    NEEDPG(8);
    SETTTL("Redundancies in Design Matrix", 29);
    constexpr char COLUMNS[] = "    Column     Effect        ";
    std::memset(MNVHDG.HDLIN4, ' ', sizeof MNVHDG.HDLIN4);
    std::memcpy(MNVHDG.HDLIN4, COLUMNS, 29);
    MNVHDG.HDLEN4 = 29;
    MNVHDG.HDCNT4 = C.LFALSE;
    HDCONT(C.LTRUE);
  }
  const int32* first = I4(Wi, MNVWKA.INDFCU);
  const int32* count = I4(Wi, MNVWKA.INDFTS);
  int32* kept = I4(Wi, MNVWKA.INDFT1);
  int32* keptfirst = I4(Wi, MNVWKA.INDFC1);
  for (int32 e = 1; e <= C.NEFFCT; ++e) {
    int32 m = 0;
    if (first[e - 1] != 0) {
      char name[60];
      int32 namelen = 0;
      if (table) {
        EFFNAM(e, nullptr, Wi, C.LFALSE);
        // Kept locally, cut to 60 characters, so the rows do not rely on the shared PLINE staying
        // unchanged.
        namelen = std::min<int32>(C.PLEN, 60);
        std::memcpy(name, C.PLINE, namelen);
      }
      for (int32 k = first[e - 1]; k <= first[e - 1] + count[e - 1] - 1; ++k) {
        int32 index = 0;
        if (FINDI4(k, G, r, index)) continue;
        ++m;
        if (!table) continue;
        ENCDIC(k, C.PFIELD, 1, 10);
        PSBSET(C.PLINE2, C.PLEN2);
        PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 10);
        PSBT(C.PLINE2, C.PLEN2, 15);
        if (m == 1)
          PSBH(C.PLINE2, C.PLEN2, name, namelen);
        else
          PSBH(C.PLINE2, C.PLEN2, " (SAME) ", 8);
        end_and_print();
      }
    }
    kept[e - 1] = count[e - 1] - m;
  }
  // Retained columns are numbered consecutively: counts 1, 2, 2 with one column lost from the
  // second effect give kept 1, 1, 2 and first positions 1, 2, 3.
  if (C.NEFFCT >= 1) keptfirst[0] = 1;
  for (int32 e = 2; e <= C.NEFFCT; ++e) keptfirst[e - 1] = keptfirst[e - 2] + kept[e - 2];
  if (table) {
    SETTTL(C.PLINE, 0);
    SECRUL();
  }
  if (C.SSUNIQ) {
    NEEDPG(11);
    WARNBX(CText(UNIQUE_WARNING.data(), static_cast<int32>(UNIQUE_WARNING.size())));
  }
}
