// The life-table file: fixed 80-character records per table (placeholder until the host's text
// output file is available: nothing is written and the listing says so).
#include "support/linebuf.h"
#include "survival/blocks.h"

void SRLTWR(const real64*, int32, const real64*, real64, int32, bool, int32) {}
void BCD2IN(void*) {
  const char text[] = "The life-table file is not written: WRITE is not available yet.";
  DSPLST(1, 2, text, sizeof text - 1);
}
void BCD2X() {}
