// User messages (12300 + n), run-time errors with their source line, and the internal
// consistency failures that print "**ERROR** " and report 12301.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "support/linebuf.h"

namespace mtc {

void USRERR(const int32& n, const int32& kind, const int32& level) {
  int32 cls = 2;
  if (kind == 3) cls = 1;
  else if (kind == 1 || kind == 2) cls = 3;
  else if (MXCMN.RUNFLG) cls = 1;
  ERROR(12300 + n, cls, level);
}

void TBSHRT() {
  if (!STMBEG.shortage) ERROR(12569, 1, 3);   // once: the rest of the statement meets it too
  STMBEG.shortage = 1;
}

void USRER1(int32 n, int32 level) { USRERR(n, 1, level); }
void USRER2(int32 n, int32 level) { USRERR(n, 2, level); }

int32 SRCLIN(void* W) {
  int32 result = MXCMN.LTLAST;
  if (MXCMN.LTINST != 0) {
    for (int32 i = 2; i <= MXCMN.LTLAST; ++i) {
      if (LTIN(W, i) > MXCMN.ITPC) {
        result = i - 1;
        break;
      }
    }
  }
  return result == 1 ? MXCMN.LTFRST : result;
}

void ERRLIN(const int32& n, const int32& level, void* W) {
  const int32 line = SRCLIN(W);
  MXCMN.ERLWRD = line;
  char buf[133];
  LBCLR(buf);
  // The heading says what the host will call the message: levels 3, -4 and 5 are errors.
  if (level == 3 || level == -4 || level == 5) LBSTR(buf, ">Error encountered in source line #");
  else LBSTR(buf, ">Warning encountered in source line #");
  LBINT(buf, line, 6);
  DSPLCK(2, 1);
  LBPRT(2, 1, buf);
  USRERR(n, 3, level);
}

namespace {

// The print line: "**ERROR** " and the text, cut at the page width.
void error_line(CText text, int32 n) {
  char* line = CMNPRL.TXTBUF[2];
  const int32 width = std::clamp(CMNGLB.PAGWID, 11, 255);
  std::memset(line, ' ', 255);
  std::memcpy(line, "**ERROR** ", 10);
  const int32 k = std::clamp(std::min(n, text.n), 0, width - 10);
  std::memcpy(line + 10, text.p, static_cast<size_t>(k));
  PRTLCC(CMNGLB.LSTUNT, 1, line, width);
}

void value_line(int32 value1, bool two, int32 value2) {
  char* line = CMNPRL.TXTBUF[2];
  const int32 width = std::clamp(CMNGLB.PAGWID, 23, 255);
  std::memset(line, ' ', 255);
  ENCDIC(value1, line, 1, 11);
  if (two) ENCDIC(value2, line, 13, 11);
  PRTLCC(CMNGLB.LSTUNT, 1, line, width);
}

}  // namespace

void INTERR(CText text, const int32& n) {
  error_line(text, n);
  LINECT(1);
  ERROR(12301, 1, 3);
}

void INTER1(CText text, const int32& n, const int32& value) {
  error_line(text, n);
  value_line(value, false, 0);
  LINECT(2);
  ERROR(12301, 1, 3);
}

void INTER2(CText text, const int32& n, const int32& value1, const int32& value2) {
  error_line(text, n);
  value_line(value1, true, value2);
  LINECT(2);
  ERROR(12301, 1, 3);
}

}  // namespace mtc
