// Rows of the univariate tables, and the effect-size and observed-power table of one error
// term. The row layout (ROWWID, ROWDEC) and values (ROWVAL) live in the heading block; the
// sixth value is not printed: it carries the error mean square of the table in progress.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"

namespace {

// How many of the label's characters from `from` (0-based) go on one line of `width`: a long
// name breaks after a word, not inside one, when a blank lets it.
int32 label_part(int32 from, int32 width) {
  const MnvCtl& C = MNVCTL;
  const int32 left = C.PLEN - from;
  if (left <= width) return std::max(left, 0);
  for (int32 k = width; k > 0; --k)
    if (C.PLINE[from + k] == ' ') return k;
  return width;
}

}  // namespace

void UNIROW(const int32& n) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  NEEDPG(2);
  const int32 w0 = H.ROWWID[0];
  const int32 first = label_part(0, std::max(w0 - 1, 0));
  PSBSET(C.PLINE2, C.PLEN2);
  PSBX(C.PLINE2, C.PLEN2, 1);
  PSBH(C.PLINE2, C.PLEN2, C.PLINE, first);
  PSBT(C.PLINE2, C.PLEN2, w0 + 1);
  for (int32 k = 1; k <= std::min(n, 5); ++k) {
    real64 v = H.ROWVAL[k - 1];
    if (!ISSYSM(v) && v >= -1e-5 && v <= 1e-5) v = 0.0;
    // A significance of 0 is shown as a number, not as a blank 0.
    if (k == 5 && v == 0.0) v = 1e-6;
    const int32 w = H.ROWWID[k];
    ENCDCC(v, C.PFIELD, 1, w, H.ROWDEC[k], 0.0);
    PSBH(C.PLINE2, C.PLEN2, C.PFIELD, w);
    PSBX(C.PLINE2, C.PLEN2, 1);
  }
  PSBEND(C.PLINE2, C.PLEN2);
  PRTSTR(C.PLINE2, C.PLEN2);
  NEEDLN(1);
  // The rest of a long name on continuation lines from column 2, word by word; the blank
  // before a continued word stays, so that it stands indented under the name.
  for (int32 at = first; w0 > 1 && at < C.PLEN;) {
    int32 word = at;
    while (word < C.PLEN && C.PLINE[word] == ' ') ++word;
    if (word >= C.PLEN) break;   // only blanks are left
    const int32 part = label_part(at, w0 - 1);
    PSBSET(C.PLINE2, C.PLEN2);
    PSBT(C.PLINE2, C.PLEN2, 2);
    PSBHO(C.PLINE2, C.PLEN2, C.PLINE, at + 1, part);
    PSBEND(C.PLINE2, C.PLEN2);
    PRTSTR(C.PLINE2, C.PLEN2);
    NEEDLN(1);
    at += part;
  }
}

void EFSTAB(const int32* effects, const real64* ss, const int32& nrows, const real64& modss,
            const int32& /*moddf*/, const real64& regss, const int32& regdf, const int32* dfeff,
            real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const real64 msErr = H.ROWVAL[5];
  if (!(msErr > 0.0)) return;

  const int32 dec = C.NARROW ? 3 : 5;
  const real64 errSS = msErr * H.ERRDFR;
  const real64 total = modss + errSS;
  const bool power = C.PWRALF > 0.0;
  const bool sequential = !C.SSUNIQ;

  char lineC[256];
  int32 lenC = 0;
  PSBSET(C.PLINE, C.PLEN);
  PSBSET(C.PLINE2, C.PLEN2);
  PSBSET(lineC, lenC);
  const int32 w0 = H.ROWWID[0];
  PSBX(C.PLINE2, C.PLEN2, w0 - 1);
  PSBH(lineC, lenC, "Source of Variation", 19);
  if (w0 > 20) PSBX(lineC, lenC, w0 - 20);

  int32 col = 0;
  auto width = [&](int32 c) { return H.ROWWID[std::min(c, 5)]; };
  if (C.PSEFSZ) {
    PSBH(C.PLINE, C.PLEN, "Effect Size Measures", 20);
    const int32 w1 = width(++col);
    H.ROWDEC[col] = dec;
    PSBX(C.PLINE2, C.PLEN2, w1 - 7);
    PSBH(C.PLINE2, C.PLEN2, "Partial", 7);
    PSBX(lineC, lenC, w1 - 7);
    PSBH(lineC, lenC, "ETA Sqd", 7);
    if (sequential) {
      const int32 w2 = width(++col);
      H.ROWDEC[col] = dec;
      PSBX(C.PLINE2, C.PLEN2, w2);
      PSBX(lineC, lenC, w2 - 7 + 1);
      PSBH(lineC, lenC, "ETA Sqd", 7);
      const int32 w3 = width(++col);
      H.ROWDEC[col] = dec;
      PSBX(C.PLINE2, C.PLEN2, w3 - 5 + 2);
      PSBH(C.PLINE2, C.PLEN2, "Omega", 5);
      PSBX(lineC, lenC, w3 - 7 + 1);
      PSBH(lineC, lenC, "Squared", 7);
    }
  }
  int32 ncpcol = 0;
  if (power) {
    if (C.PSEFSZ) PSBH(C.PLINE, C.PLEN, " and ", 5);
    PSBH(C.PLINE, C.PLEN, "Observed Power at the", 21);
    // One column wider than the level needs, so that a blank parts it from "the".
    ENCDCC(1.0 - C.PWRALF, C.PFIELD, 1, 7, 4, 0.0);
    PSBH(C.PLINE, C.PLEN, C.PFIELD, 7);
    PSBH(C.PLINE, C.PLEN, " Level", 6);
    const int32 extra = C.PSEFSZ ? 1 : 0;
    ncpcol = ++col;
    const int32 w = width(col);
    H.ROWDEC[col] = dec;
    PSBX(C.PLINE2, C.PLEN2, w - 7 + extra);
    PSBH(C.PLINE2, C.PLEN2, "Noncen-", 7);
    PSBX(lineC, lenC, w - 7 + extra);
    PSBH(lineC, lenC, "trality", 7);
    const int32 wp = width(++col);
    H.ROWDEC[col] = 3;
    PSBX(C.PLINE2, C.PLEN2, wp);
    PSBX(lineC, lenC, wp - 5 + 1);
    PSBH(lineC, lenC, "Power", 5);
  }
  if (col == 0) return;
  PSBEND(C.PLINE, C.PLEN);
  PSBEND(C.PLINE2, C.PLEN2);
  PSBEND(lineC, lenC);
  SETHDG(C.PLINE, C.PLEN, 2);
  SETHDG(C.PLINE2, C.PLEN2, 3);
  SETHDG(lineC, lenC, 4);
  NEEDPG(6);
  if (!C.BANJST) HDCONT(C.LFALSE);

  for (int32 i = 0; i < nrows; ++i) {
    const int32 j = effects[i];
    real64 s;
    int32 df;
    if (j != 0) {
      H.CUREFF = j;
      EFFNAM(j, Wr, Wi, C.LFALSE);
      df = dfeff[j - 1];
      s = ss[i];
    } else {
      PSBSET(C.PLINE, C.PLEN);
      PSBH(C.PLINE, C.PLEN, "Regression", 10);
      PSBEND(C.PLINE, C.PLEN);
      df = regdf;
      s = regss;
    }
    for (int32 k = 0; k < 5; ++k) H.ROWVAL[k] = C.MISVAL;
    if (C.PSEFSZ) {
      if (s + errSS != 0.0) H.ROWVAL[0] = s / (s + errSS);
      if (sequential) {
        if (total != 0.0) H.ROWVAL[1] = s / total;
        if (msErr + total != 0.0) H.ROWVAL[2] = (s - msErr * df) / (msErr + total);
      }
    }
    if (power) {
      const real64 df1 = df;
      const real64 fc = DFINVR(C.PWRALF, df1, H.ERRDFR);
      const real64 ncp = s / msErr;
      H.ROWVAL[ncpcol - 1] = ncp;
      if (fc > 0.0) {
        const real64 below = FSIGNF(fc, df1, H.ERRDFR, ncp, C.PWRAPP, C.LFALSE);
        if (below >= 0.0 && below <= 1.0) H.ROWVAL[ncpcol] = 1.0 - below;
      }
    }
    UNIROW(col);
  }
}
