// Small helpers every MANOVA step shares: element access in the work area, the shortage report,
// and the end of a print line. A location is 1-based, in units of the element's own size.
#pragma once
#include "host/koractl.h"
#include "manova/control/blocks.h"

namespace mnv {

inline real64* R8(real64* Wr, int32 loc) { return Wr + (loc - 1); }
inline int32* I4(int32* Wi, int32 loc) { return Wi + (loc - 1); }
// For an array that may not be held: location 0 gives nullptr, never the word before the area.
inline real64* R8held(real64* Wr, int32 loc) { return loc > 0 ? Wr + (loc - 1) : nullptr; }
inline int32* I4held(int32* Wi, int32 loc) { return loc > 0 ? Wi + (loc - 1) : nullptr; }

// A work array that the step needs could not be had: the command stops.
inline void shortage() {
  ERROR(12017, 1, 3);
  MNVCTL.ABORT = MNVCTL.LTRUE;
}

// Ends the print line PLINE and prints it.
inline void print_line() {
  PSBEND(MNVCTL.PLINE, MNVCTL.PLEN);
  PRTSTR(MNVCTL.PLINE, MNVCTL.PLEN);
}

// The same, counted against the page: a page break after it repeats the stored headings.
inline void print_counted_line() {
  print_line();
  NEEDLN(1);
  MNVCTL.BANJST = MNVCTL.LFALSE;
}

}  // namespace mnv
