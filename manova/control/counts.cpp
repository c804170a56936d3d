// Counts that come from case weights: held as reals, with int32 copies for the fixed fields.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/control/control.h"

int32 CAPCNT(const real64& x) {
  if (std::isnan(x)) return 0;
  const real64 c = std::clamp(x, -static_cast<real64>(COUNTCAP), static_cast<real64>(COUNTCAP));
  return static_cast<int32>(std::lround(c));
}

real64 TRMDFR(const int32& code) {
  const MnvCtl& C = MNVCTL;
  switch (code) {
    case 1: return C.DFWTHR;
    case 2: return C.DFRES;
    case 3: return C.DFRES + C.DFWTHR;
    default: return 0.0;   // a numbered error term counts its defining effect's columns
  }
}

void PSBCNT(char* line, int32& pos, const real64& x) {
  if (std::fabs(x) < 2147483647.0) {
    PSBI(line, pos, static_cast<int32>(std::lround(x)));
    return;
  }
  // Whole digits while they stay as short as the widest int32; past that the host's exponent
  // form, so that a huge count does not run over the text after it.
  constexpr int32 WIDTH = 10;
  char field[WIDTH];
  ENCDCC(x, field, 1, WIDTH, 0, 0.0);
  const char* start = field;
  while (start < field + WIDTH && *start == ' ') ++start;
  PSBH(line, pos, start, static_cast<int32>(field + WIDTH - start));
}
