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

// A probability from the host's distribution routines, or the missing value where they could
// not evaluate it (they say so with 2.0): nothing outside [0, 1] is ever printed as one.
inline real64 probability(real64 p) { return p >= 0.0 && p <= 1.0 ? p : MNVCTL.MISVAL; }

// The location of the work array registered under the six-character name, 0 when none is.
inline int32 held_location(const char* name) {
  const int32 slot = IWDNDX(CText(name, 6), &MNVCTL.WKNAME[0][0], 6, 6, MNVWKA.WKHIGH);
  return slot > 0 ? MNVWKA.WKLOC[slot - 1] : 0;
}

// The cell means of the data pass less an offset (the first accepted case of the group), kept
// to full precision for the decomposition, which a large common part of the values would
// otherwise rob of digits: NCELNE x NDEP means, then the NDEP offsets, then 1.0 when the
// values belong to the cells of the last pass (0.0 when not).
constexpr char CENTRED[] = "ICELCM";

}  // namespace mnv
