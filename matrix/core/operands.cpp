// Operand descriptors: the named variables at the bottom of the OD table, the operand stack
// above them. Popping a direct temporary gives its workspace back; named data are never popped.
#include <algorithm>
#include <cstring>
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

// Keeps the operand descriptor table, whose parallel columns are indexed from 1: named variables
// fill entries 1 to OTNVAR and the operand stack runs from there up to OTTOP. An indirect
// descriptor holds its target's number in ODROWS, and GACTOD follows such links for the lookups
// built on it. A direct descriptor holds a workspace record in ODALR, which FREEOD gives back and
// ODDTCH or MKREUS can hand to a result. Record data are read or written between ASGNWS and
// FREEWS, and helpers signal failure by returning 0 after the error is reported.
bool failed() { return CMNGLB.ERRFLG != 0; }

bool in_table(int32 k) { return MXCMN.ODKIND > 0 && k >= 1 && k <= MXCMN.OTCAP; }

bool is_direct(int32 k, void* W) { return in_table(k) && ODKIND(W, k) == OD_DIRECT; }

}  // namespace

// "Matrix - 'NAME    ' is undefined" for a named variable.
void UNDLIN(const int32& k, void* W) {
  // Stack entries have blank names, so nothing is printed for them.
  if (!in_table(k) || k > MXCMN.OTNVAR) return;
  char line[133];
  LBCLR(line);
  LBSTR(line, "Matrix - '");
  LBNUMC(line, ODNAME(W, k), 1, 8);
  LBSTR(line, "' is undefined");
  DSPLCK(2, 1);
  LBPRT(2, 1, line);
}

namespace {
// Every push starts a descriptor afresh; kept inline, as pushes come several per statement.
inline void init_od(int32 k, void* W) {
  ODNSUB(W, k) = 0;
  switch (ODKIND(W, k)) {
    case OD_INDIRECT:
    case OD_ROWMARK:
      // For an indirect entry this is the link. Until the caller stores a target, GACTOD reports
      // the 0 as a bad pointer.
      ODROWS(W, k) = 0;
      break;
    case OD_DIRECT:
      ODROWS(W, k) = 0;
      ODCOLS(W, k) = 0;
      ODLOCK(W, k) = 0;
      ODTEMP(W, k) = 0;
      // A popped entry that was not a temporary leaves its record number behind, so a reused entry
      // must not start with it.
      ODALR(W, k) = 0;
      break;
    default:
      break;
  }
}
}  // namespace

void INITOD(const int32& k, void* W) { init_od(k, W); }

int32 PSHOPS(const int32& kind, void* W) {
  if (MXCMN.ODKIND <= 0) return 0;
  // Growing moves every column, so a reference or name pointer taken from the table before a push
  // may be stale after it.
  if (MXCMN.OTTOP >= MXCMN.OTCAP && ODGROW(W) <= 0) return 0;
  const int32 k = ++MXCMN.OTTOP;
  // The kind goes in first because init_od chooses the fields to clear by it.
  ODKIND(W, k) = kind;
  init_od(k, W);
  std::memset(ODNAME(W, k), ' ', 8);   // stack entries have no name
  return k;
}

void POPOPS(const int32& n, void* W) {
  if (n <= 0) return;
  // Named variables stay whatever n is: with OTNVAR 5, OTTOP 7 and n 4 the floor is max(3, 5) = 5,
  // and two entries go.
  const int32 floor = std::max(MXCMN.OTTOP - n, MXCMN.OTNVAR);
  while (MXCMN.OTTOP > floor) {
    const int32 k = MXCMN.OTTOP;
    // Must come before the kind is overwritten, as ODREL acts only on a direct entry. Popping an
    // indirect entry leaves its target alone.
    if (ODKIND(W, k) == OD_DIRECT) ODREL(k, W);
    ODKIND(W, k) = OD_UNUSED;
    --MXCMN.OTTOP;
  }
}

void ODREL(const int32& k, void* W) {
  if (is_direct(k, W) && ODTEMP(W, k) == 1) FREEOD(k, W);
}

void FREEOD(const int32& k, void* W) {
  if (!is_direct(k, W)) {
    inter1("FREEOD: CALLED WITH NON-DIRECT OD NUMBER", k);
    return;
  }
  const int32 rec = ODALR(W, k);   // what GODWST gives for a direct descriptor
  if (rec != 0) {
    // Cleared before the record goes back, so the descriptor never names a record that is no
    // longer its own.
    ODALR(W, k) = 0;
    DALCWS(rec, W);
  }
  ODKIND(W, k) = OD_UNDEF;
}

// The record of a direct descriptor, taken from it; the descriptor is left undefined.
int32 ODDTCH(const int32& k, void* W) {
  if (!is_direct(k, W)) {
    GODWST(k, W);   // reports the bad descriptor
    return 0;
  }
  const int32 rec = ODALR(W, k);
  ODALR(W, k) = 0;
  ODKIND(W, k) = OD_UNDEF;
  return rec;
}

// The walk is bounded by the table's size, so a loop of several ODs ends as a self-reference.
int32 GACTOD(const int32& k, void* W) {
  if (k < 1) return k;
  int32 cur = k;
  for (int32 steps = 0;; ++steps) {
    if (!in_table(cur)) {
      inter1("GACTOD. HIT A BAD OD POINTER", cur);
      return 0;
    }
    // The result may still be undefined, empty or a row mark; callers that need data must test for
    // OD_DIRECT.
    if (ODKIND(W, cur) != OD_INDIRECT) return cur;
    const int32 next = ODROWS(W, cur);
    if (next == cur || steps > MXCMN.OTCAP) {
      inter1("GACTOD: INDIRECT OD POINTS TO ITSELF", cur);
      return 0;
    }
    if (next < 1) {
      inter1("GACTOD. HIT A BAD OD POINTER", next);
      return 0;
    }
    cur = next;
  }
}

int32 GDIROD(const int32& k, void* W) {
  const int32 a = GACTOD(k, W);
  if (a < 1) return a;
  // Gives 0 without a message when the chain ends at a descriptor with no data, unlike GETOPD,
  // which raises error 192. A k below 1 comes back unchanged.
  return ODKIND(W, a) == OD_DIRECT ? a : 0;
}

int32 GETOPD(const int32& k, void* W) {
  const int32 a = GACTOD(k, W);
  if (a < 1) return 0;
  if (ODKIND(W, a) == OD_DIRECT) return a;
  UNDLIN(a, W);
  ERRLIN(192, 3, W);
  return 0;
}

void GODNAM(char* name, const int32& k, flag& found, void* W) {
  found = 0;
  const int32 a = GACTOD(k, W);
  // When found stays 0, name has not been written.
  if (a < 1 || a > MXCMN.OTNVAR) return;
  std::memcpy(name, ODNAME(W, a), 8);
  found = 1;
}

int32 GODWST(const int32& k, void* W) {
  if (k < 1) {
    interr("GODWST: CALLED WITH UNDEFINED (ZERO) OD.");
    return 0;
  }
  if (!is_direct(k, W)) {
    inter1("GODWST: CALLED WITH NON-DIRECT OD NUMBER", k);
    return 0;
  }
  return ODALR(W, k);
}

int32 GSCLOD(const int32& k, void* W) {
  const int32 d = GETOPD(k, W);
  // A 0 means either an operand GETOPD rejected or one that is simply not 1 x 1; only the first
  // has been reported.
  return d > 0 && ODROWS(W, d) == 1 && ODCOLS(W, d) == 1 ? d : 0;
}

real64 GSCVAL(const int32& rec, void* W) {
  if (rec == 0) {
    interr("GSCVAL: CALLED WITH NO WORKSPACE RECORD.");
    return 0.0;
  }
  ASGNWS(rec, W);
  if (failed()) return 0.0;
  const int32 loc = GTWLOC(rec, W);
  const real64 value = loc > 0 ? *WLOC(W, loc) : 0.0;
  FREEWS(rec, W);
  return value;
}

flag ISSCAL(const int32& k, void* W) {
  // Looks at descriptor k itself and follows no link, so an indirect entry to a scalar gives 0.
  return k != 0 && is_direct(k, W) && ODROWS(W, k) == 1 && ODCOLS(W, k) == 1;
}

flag ISVAR(const int32& k, void* W) { return k >= 1 && k <= MXCMN.OTNVAR; }

void FINDOD(const char* name, int32& k, int32& kind, void* W) {
  k = 0;
  kind = 0;
  if (MXCMN.ODKIND <= 0 || MXCMN.OTTOP <= 0 || MXCMN.OTTOP > MXCMN.OTCAP) return;
  // The lowest match wins, so a named variable is found before any stack entry. A nonzero k may
  // still come with kind OD_UNDEF.
  for (int32 i = 1; i <= MXCMN.OTTOP; ++i) {
    if (std::memcmp(ODNAME(W, i), name, 8) == 0) {
      k = i;
      kind = ODKIND(W, i);
      return;
    }
  }
}

void CPYRLS(const int32& to, const int32& from, const int32& n, void* W) {
  real64* dst = WLOC(W, to);
  const real64* src = WLOC(W, from);
  // Copies upwards, so overlapping ranges need to at or below from; with to = from + 1 the first
  // value would spread through the range.
  for (int32 i = 0; i < n; ++i) dst[i] = src[i];
}

void CPYSTD(const int32& to, const int32& tostep, const int32& from, const int32& fromstep,
            const int32& n, void* W) {
  // A fromstep of 0 repeats one element; to = 10 with tostep 3 writes locations 10, 13 and 16.
  for (int32 i = 0; i < n; ++i)
    *WLOC(W, to + i * tostep) = *WLOC(W, from + i * fromstep);
}

// The source is pinned first, so that making room for the copy cannot page it out.
int32 DUPWSR(const int32& n, const int32& rec, const int32& step, void* W) {
  if (rec == 0 && n > 0) {
    interr("DUPWSR: CALLED WITH NO SOURCE RECORD.");
    return 0;
  }
  ASGNWS(rec, W);
  if (failed()) return 0;
  const int32 copy = GETWS(n, W);
  if (copy == 0 || failed()) {
    FREEWS(rec, W);
    if (copy != 0) DALCWS(copy, W);
    return 0;
  }
  ASGNWS(copy, W);
  const int32 to = GTWLOC(copy, W), from = GTWLOC(rec, W);
  if (!failed() && (n <= 0 || (to > 0 && from > 0))) CPYSTD(to, 1, from, step, n, W);
  FREEWS(copy, W);
  FREEWS(rec, W);
  return copy;
}

// A shape that is neither the operand's nor 1 x 1 gets no record: copying it would read past
// the operand's data.
void MKREUS(const int32& k, const int32& rows, const int32& cols, int32& rec, void* W) {
  rec = 0;
  if (!is_direct(k, W)) {
    inter1("MKREUS: CALLED WITH NON-DIRECT OD NUMBER", k);
    return;
  }
  const bool same = ODROWS(W, k) == rows && ODCOLS(W, k) == cols;
  const bool scalar = ODROWS(W, k) == 1 && ODCOLS(W, k) == 1;
  if (!same && !scalar) {
    interr("MKREUS: OPERAND SIZE MISMATCH.");
    return;
  }
  // Only a temporary of the exact shape is handed over without a copy. Its descriptor is undefined
  // afterwards, so a later pop cannot free the record.
  if (ODTEMP(W, k) == 1 && same) {
    rec = ODDTCH(k, W);
    return;
  }
  // Computed in 64 bits: 50000 x 50000 is 2500000000, above INT32_MAX. The signs are tested
  // separately because -2 x -3 gives a harmless-looking 6.
  const int64_t n = int64_t{rows} * cols;
  if (rows < 0 || cols < 0 || n > INT32_MAX) {
    inter2("MKREUS: RESULT SIZE OUT OF RANGE.", rows, cols);
    return;
  }
  // A step of 0 spreads a scalar: a 1 x 1 operand holding 7 fills a 2 x 3 result with six sevens.
  rec = DUPWSR(static_cast<int32>(n), GODWST(k, W), scalar ? 0 : 1, W);
  ODREL(k, W);
}

int32 ODGROW(void* W) {
  if (MXCMN.ODNSUB <= 0) return 0;
  const int32 old = MXCMN.OTCAP, cap = old + OD_STEP;
  // OD_WORDS has to cover the widths in the column list below, which add up to 9 per entry.
  const int32 words = OD_WORDS * cap;
  int32 loc = 0, got = 0;
  GETMEM(loc, 4, words, 4, got, W);
  if (got < words) {
    if (got > 0) FREMEM(loc, 4, 4, got, W);
    TBSHRT();
    return 0;
  }
  int32* base = static_cast<int32*>(W);
  std::fill(base + loc - 1, base + loc - 1 + words, 0);
  struct Column { int32* location; int32 width; };
  const Column columns[] = {{&MXCMN.ODNSUB, 1}, {&MXCMN.ODKIND, 1}, {&MXCMN.ODROWS, 1},
                            {&MXCMN.ODCOLS, 1}, {&MXCMN.ODNAME, 2}, {&MXCMN.ODALR, 1},
                            {&MXCMN.ODTEMP, 1}, {&MXCMN.ODLOCK, 1}};
  // Saved before the loop changes ODNSUB. The first column starts the block, and column locations
  // are one below their first entry, hence the + 1.
  const int32 oldblock = MXCMN.ODNSUB + 1;
  int32 at = loc - 1;
  for (const Column& c : columns) {
    // Columns are copied one by one because their starts spread out: growing from 40 to 60 entries
    // moves the second column from offset 40 to 60.
    std::copy_n(base + *c.location, old * c.width, base + at);
    *c.location = at;
    at += cap * c.width;
  }
  FREMEM(oldblock, 4, 4, OD_WORDS * old, W);
  MXCMN.OTCAP = cap;
  return cap;
}

