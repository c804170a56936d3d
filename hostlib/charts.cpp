// Charting state of the command in progress: open or closed, and how many charts may be open.
// Closing is idempotent, because procedures reach it on every path, early failures included.
#include "host/ctl/charts.h"

namespace {
struct Charting {
  bool open = false;
  int32 limit = 0;
};
Charting charting;
}  // namespace

void XYBEG(void* /*W*/, const int32& n, int32& status) {
  charting.open = true;
  charting.limit = n > 0 ? n : 1;
  status = 0;
}

void XYENDF(void* /*W*/) {
  charting.open = false;
  charting.limit = 0;
}
