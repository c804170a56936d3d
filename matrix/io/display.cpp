// DISPLAY DICTIONARY lists the defined matrix variables with their sizes; DISPLAY STATUS how
// full the interpreter's tables are. Neither changes anything.
#include <algorithm>
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

// The product is formed in 64 bits because entries above 21474836 times 100 would overflow 32. The
// division truncates, so 199 of 200 shows 99, and 100 appears only for a full table.
int32 percent(int32 entries, int32 total) {
  if (total <= 0) return 0;   // a table of no capacity is shown as empty
  return static_cast<int32>(int64_t{entries} * 100 / total);
}

// Both layouts bring the total to column 40, so the percentages line up: 21 + 5 + 8 + 6 in the
// narrow one, 17 + 9 + 5 + 9 in the wide one. The wide layout does not pad, so it depends on a
// name of 17 characters; a narrow name may have at most 21.
void status_line(CText name, int32 entries, int32 total, bool wide, bool last) {
  char line[133];
  const int32 pct = percent(entries, total);
  LBCLR(line);
  LBSTR(line, name);
  if (wide) {
    LBINT(line, entries, 9);
    LBFILL(line, 5, " ");
    LBINT(line, total, 9);
  } else {
    LBFILL(line, 21 - name.n, " ");
    LBINT(line, entries, 5);
    LBFILL(line, 8, " ");
    LBINT(line, total, 6);
  }
  LBFILL(line, 9, " ");
  LBINT(line, pct, 4);
  if (!last) DSPLCK(1, 1);
  LBPRT(1, 1, line);
}

}  // namespace

void XQTDSD(void* W) {
  char line[133];
  LINECK(2);
  LBCLR(line);
  LBSTR(line, "Variables ---   Name");
  LBFILL(line, 13, " ");
  LBSTR(line, "#Rows   #Columns");
  LBPRT(1, 2, line);
  for (int32 k = 1; k <= MXCMN.OTNVAR; ++k) {
    char name[8];
    flag found = 0;
    GODNAM(name, k, found, W);
    // Variables without a value are passed over before LINECK, so that only printed lines are
    // counted.
    if (!found || ODKIND(W, k) != OD_DIRECT) continue;
    LINECK(1);
    LBCLR(line);
    LBFILL(line, 16, " ");
    LBNUMC(line, name, 1, 8);
    LBFILL(line, 10, " ");
    // The two numbers end in columns 38 and 49, under the ends of their headings.
    LBINT(line, ODROWS(W, k), 4);
    LBFILL(line, 7, " ");
    LBINT(line, ODCOLS(W, k), 4);
    LBPRT(1, 1, line);
  }
}

void XQTDSS(void* W) {
  char line[133];
  DSPLCK(1, 2);
  LBCLR(line);
  LBSTR(line, "Internal status --- entries    total-entries");
  LBSTR(line, "    %full");
  LBPRT(1, 2, line);
  int64_t resident = 0, paged = 0;
  for (int32 k = 1; k <= MXCMN.OTNVAR; ++k) {
    // Record numbers up to NSLOTS have no entry in the allocation table; above that, NSLOTS + 3
    // means entry 3. The check against ATCAP keeps ARTYPE from being read beyond the table.
    if (ODKIND(W, k) != OD_DIRECT || ODALR(W, k) <= NSLOTS) continue;
    const int32 r = ODALR(W, k) - NSLOTS;
    if (r > MXCMN.ATCAP) continue;
    const int64_t n = int64_t{ODROWS(W, k)} * ODCOLS(W, k);
    if (ARTYPE(W, r) == AR_RESIDENT) resident += n;
    if (ARTYPE(W, r) == AR_SECONDARY) paged += n;
  }
  if (CMNGLB.STMODE) {
    status_line("Symbol table", MXCMN.STNEXT, MXCMN.STCAP, false, false);
    status_line("Semantic stack", MXCMN.SETOP, MXCMN.SECAP, false, false);
  }
  status_line("Operand stack", MXCMN.OTTOP, MXCMN.OTCAP, false, false);
  status_line("Instruction stack", MXCMN.ITCNT, MXCMN.ITCAP, false, false);
  status_line("Control register", MXCMN.CRTOP, MXCMN.CRCAP, false, false);
  status_line("Allocation table", MXCMN.ATHWM, MXCMN.ATCAP, false, false);
  // The sums are 64-bit but status_line takes 32, so a larger sum is shown as INT32_MAX instead of
  // wrapping.
  const auto fit = [](int64_t n) { return static_cast<int32>(std::min<int64_t>(n, INT32_MAX)); };
  status_line("Primary workspace", fit(resident), MXCMN.ATAVL, true, false);
  status_line("Secondary storage", fit(paged), MXCMN.SSCAPL, true, true);
}

