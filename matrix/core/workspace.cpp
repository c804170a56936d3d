// Workspace allocation records: resident in the work area or paged out to the scratch file,
// least recently used first. A record is handed out as r + 200; 1..200 are scratch-area slots.
#include <algorithm>
#include <cstring>
#include <string>
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

constexpr int32 FREE_HEAD = 1, RES_HEAD = 2, SEC_HEAD = 3;

bool failed() { return CMNGLB.ERRFLG != 0; }

// A data record number inside the table.
bool valid_record(void* W, int32 r) {
  return MXCMN.ARTYPE > 0 && r > SEC_HEAD && r <= MXCMN.ATCAP;
}

// The 200-location scratch area as a heap of its own for the host's block routines.
void* scratch_area(void* W) {
  const int32 r = MXCMN.ATSCR - NSLOTS;
  if (MXCMN.ATSCR <= NSLOTS || !valid_record(W, r) || ARTYPE(W, r) != AR_RESIDENT)
    return nullptr;
  return WLOC(W, ARLOC(W, r));
}

// A request may pass the int32 range: the counts are printed from 64 bits.
void shortage(int64_t requested, int64_t available, void* W) {
  char line[133];
  DSPLCK(2, 2);
  const int64_t counts[2] = {requested, available};
  const char* heads[2] = {"Number of locations requested = ", "Number of locations available = "};
  for (int32 i = 0; i < 2; ++i) {
    const std::string count = std::to_string(counts[i]);
    LBCLR(line);
    LBSTR(line, CText(heads[i], static_cast<int32>(std::strlen(heads[i]))));
    LBSTR(line, CText(count.data(), static_cast<int32>(count.size())));
    LBPRT(2, 1, line);
  }
  ERRLIN(177, 3, W);
}

// Locations free on the scratch file: a record longer than that cannot be paged out.
int32 file_room(void* W) {
  if (MXCMN.SSBUF <= 0) return 0;
  int32 words = 0;
  SSBEG(W);
  SSRDWD(0, words, W);
  SSEND(W);
  return words / 2;
}

// A record that paging out would help with: unpinned, holding data, and small enough for
// what the scratch file has left.
bool candidate(int32 r, int32 room, void* W) {
  return ARASGN(W, r) == 0 && ARLEN(W, r) > 0 && ARLEN(W, r) <= room;
}

// Pages out the least recently used unpinned record that holds data; false when none.
bool page_lru(void* W) {
  int32 steps = 0;
  const int32 room = file_room(W);
  for (int32 r = ARBACK(W, RES_HEAD); r != RES_HEAD && valid_record(W, r);
       r = ARBACK(W, r)) {
    if (candidate(r, room, W)) {
      PAGOUT(r, W);
      return ARTYPE(W, r) == AR_SECONDARY;
    }
    if (++steps > MXCMN.ATCAP) break;
  }
  return false;
}

}  // namespace

int32 GETWS(const int32& n, void* W) {
  if (n < 0) {
    inter1("GETWS: NEGATIVE NUMBER OF LOCATIONS REQUESTED", n);
    return 0;
  }
  if (n == 1) {
    const int32 slot = SCRGET(W);
    if (slot > 0) return slot;
  }
  const int32 r = GETFR(W);
  if (r <= 0) return 0;
  int32 loc = 0;
  GETPWS(loc, n, W);
  if (loc <= 0) {
    ARFREE(r, W);
    return 0;
  }
  RESINS(r, loc, n, W);
  return r + NSLOTS;
}

void ASGNWS(const int32& rec, void* W) {
  if (rec <= NSLOTS) return;
  const int32 r = rec - NSLOTS;
  const int32 type = valid_record(W, r) ? ARTYPE(W, r) : 0;
  if (type == AR_RESIDENT) {
    ARASGN(W, r) = 1;
    RCYUNL(r, W);
    RCYINS(r, W);
  } else if (type == AR_SECONDARY) {
    PAGEIN(r, W);
    if (ARTYPE(W, r) == AR_RESIDENT) ARASGN(W, r) = 1;
  } else {
    inter1("ASGNWS: EMPTY ALLOCATION RECORD NUMBER ", r);
  }
}

int32 GTWLOC(const int32& rec, void* W) {
  if (rec == 0) return 0;
  if (rec > 0 && rec <= NSLOTS) {
    void* area = scratch_area(W);
    if (area == nullptr) {
      interr("GTWLOC: INVALID ALLOCATION RECORD TYPE");
      return 0;
    }
    return ARLOC(W, MXCMN.ATSCR - NSLOTS) + rec - 1;
  }
  const int32 r = rec - NSLOTS;
  if (valid_record(W, r) && ARTYPE(W, r) == AR_RESIDENT) return ARLOC(W, r);
  interr("GTWLOC: INVALID ALLOCATION RECORD TYPE");
  return 0;
}

void FREEWS(const int32& rec, void* W) {
  if (rec <= NSLOTS) return;
  const int32 r = rec - NSLOTS;
  if (!valid_record(W, r)) {
    inter1("FREEWS: ALLOCATION RECORD OF INCORRECT TYPE-VALUE=", 0);
    return;
  }
  // A record still on the scratch file after an error is the clean-up of a read-back that
  // found no room: it was never pinned, and the shortage is already reported.
  if (ARTYPE(W, r) == AR_SECONDARY && CMNGLB.ERRFLG) return;
  if (ARTYPE(W, r) != AR_RESIDENT)
    inter1("FREEWS: ALLOCATION RECORD OF INCORRECT TYPE-VALUE=", ARTYPE(W, r));
  ARASGN(W, r) = 0;
}

void DALCWS(const int32& rec, void* W) {
  if (rec <= 0) return;
  if (rec <= NSLOTS) {
    SCRFRE(rec, W);
    return;
  }
  const int32 r = rec - NSLOTS;
  const int32 type = valid_record(W, r) ? ARTYPE(W, r) : 0;
  if (type == AR_RESIDENT) {
    FREWSP(ARLOC(W, r), ARLEN(W, r), W);
    DELWS(r, W);
    ARFREE(r, W);
  } else if (type == AR_SECONDARY) {
    DELVSP(ARLOC(W, r), ARLEN(W, r), W);
    DELVS(r, W);
    ARFREE(r, W);
  } else {
    inter1("DALCWS: RECORD TYPE IS FREE - VALUE=", r);
  }
}

void WSSHRT(int64_t requested, void* W) { shortage(requested, MEMAVL(W), W); }

int32 MEMAVL(void* W) {
  const int32 bytes = MEMUNS(static_cast<int32*>(W)[1], 4);
  return static_cast<int32>((int64_t{bytes} + 7) / 8);
}

// n contiguous locations of the work area, paging out unpinned records when they are short.
// A page-out may free space that does not join the largest free run; the request is then
// retried after paging out the next least recently used record, and refused only when no
// unpinned record is left.
void GETPWS(int32& loc, const int32& n, void* W) {
  loc = 0;
  int32 got = 0;
  if (n > MEMAVL(W) && !MKROOM(n, W)) return;
  for (;;) {
    GETMEM(loc, 8, n, 8, got, W);
    if (got >= n) return;
    if (got > 0) FREMEM(loc, 8, 8, got, W);
    loc = 0;
    if (!page_lru(W)) break;
    if (failed()) return;
  }
  shortage(n, got, W);
}

// --- Lists -------------------------------------------------------------------------------

int32 GETFR(void* W) {
  int32 r = ARNEXT(W, FREE_HEAD);
  if (r == 0) {
    if (ATGROW(W) <= 0) return 0;
    r = ARNEXT(W, FREE_HEAD);
  }
  if (r > MXCMN.ATCAP || r < 1) {
    inter1("GETFR: FREPTR EXCEEDS ALLOC TABLE INDEX RANGE", r);
    return 0;
  }
  if (ARTYPE(W, r) != AR_FREE) {
    inter1("GETFR: FREPTR IS NOT A FREE RECORD", r);
    return 0;
  }
  ARNEXT(W, FREE_HEAD) = ARNEXT(W, r);
  MXCMN.ATHWM = std::max(MXCMN.ATHWM, r);
  return r;
}

void ARFREE(const int32& r, void* W) {
  ARTYPE(W, r) = AR_FREE;
  ARNEXT(W, r) = ARNEXT(W, FREE_HEAD);
  ARNEXT(W, FREE_HEAD) = r;
  ARLOC(W, r) = 0;
  ARLEN(W, r) = 0;
  ARFWD(W, r) = 0;
  ARBACK(W, r) = 0;
  ARASGN(W, r) = 0;
}

namespace {
// Inserts r into the list from head in ascending ARLOC.
void insert_sorted(int32 head, int32 r, int32 loc, void* W) {
  int32 prev = head, steps = 0;
  for (int32 cur = ARNEXT(W, head); cur != 0; cur = ARNEXT(W, cur)) {
    if (ARLOC(W, cur) >= loc || ++steps > MXCMN.ATCAP) break;
    prev = cur;
  }
  ARNEXT(W, r) = ARNEXT(W, prev);
  ARNEXT(W, prev) = r;
}

// Removes r from the list from head; false when it is not on it.
bool unlink_list(int32 head, int32 r, void* W) {
  int32 prev = head, steps = 0;
  for (int32 cur = ARNEXT(W, head); cur != 0; cur = ARNEXT(W, cur)) {
    if (cur == r) {
      ARNEXT(W, prev) = ARNEXT(W, cur);
      ARNEXT(W, r) = 0;
      return true;
    }
    if (++steps > MXCMN.ATCAP) break;
    prev = cur;
  }
  return false;
}
}  // namespace

void RESINS(const int32& r, const int32& loc, const int32& n, void* W) {
  insert_sorted(RES_HEAD, r, loc, W);
  ARTYPE(W, r) = AR_RESIDENT;
  ARLOC(W, r) = loc;
  ARLEN(W, r) = n;
  ARASGN(W, r) = 0;
  RCYINS(r, W);
}

void SECINS(const int32& r, const int32& loc, const int32& n, void* W) {
  insert_sorted(SEC_HEAD, r, loc, W);
  ARTYPE(W, r) = AR_SECONDARY;
  ARLOC(W, r) = loc;
  ARLEN(W, r) = n;
  ARFWD(W, r) = 0;
  ARBACK(W, r) = 0;
}

void RCYINS(const int32& r, void* W) {
  const int32 first = ARFWD(W, RES_HEAD);
  ARFWD(W, r) = first;
  ARBACK(W, r) = RES_HEAD;
  ARBACK(W, first) = r;
  ARFWD(W, RES_HEAD) = r;
}

void RCYUNL(const int32& r, void* W) {
  const int32 fwd = ARFWD(W, r), back = ARBACK(W, r);
  if (fwd < 1 || back < 1) return;   // not on the ring
  ARBACK(W, fwd) = back;
  ARFWD(W, back) = fwd;
  ARFWD(W, r) = 0;
  ARBACK(W, r) = 0;
}

void DELWS(const int32& r, void* W) {
  if (!unlink_list(RES_HEAD, r, W)) inter1("DELWS: INDEX NOT FOUND IN WSPACE LIST-INDEX=", r);
  RCYUNL(r, W);
}

void DELVS(const int32& r, void* W) {
  if (!unlink_list(SEC_HEAD, r, W)) inter1("DELVS:  INDEX NOT FOUND IN LIST - VALUE=", r);
}

void FREWSP(const int32& loc, const int32& n, void* W) { FREMEM(loc, 8, 8, n, W); }

int32 ATGROW(void* W) {
  if (MXCMN.ARTYPE <= 0) return 0;
  const int32 old = MXCMN.ATCAP, cap = old + AT_STEP;
  const int32 words = AT_WORDS * cap;
  int32 loc = 0, got = 0;
  GETMEM(loc, 4, words, 4, got, W);
  if (got < words) {
    if (got > 0) FREMEM(loc, 4, 4, got, W);
    TBSHRT();
    return 0;
  }
  int32* base = static_cast<int32*>(W) + (loc - 1);
  std::fill(base, base + words, 0);
  int32* columns[AT_WORDS] = {&MXCMN.ARTYPE, &MXCMN.ARLOC, &MXCMN.ARLEN, &MXCMN.ARNEXT,
                              &MXCMN.ARFWD, &MXCMN.ARBACK, &MXCMN.ARASGN};
  const int32 oldblock = MXCMN.ARTYPE + 1;
  for (int32 k = 0; k < AT_WORDS; ++k) {
    const int32 newcol = loc - 1 + k * cap;
    std::copy_n(static_cast<int32*>(W) + *columns[k], old, static_cast<int32*>(W) + newcol);
    *columns[k] = newcol;
  }
  FREMEM(oldblock, 4, 4, AT_WORDS * old, W);
  for (int32 r = old + 1; r <= cap; ++r) {
    ARTYPE(W, r) = AR_FREE;
    ARNEXT(W, r) = r < cap ? r + 1 : ARNEXT(W, FREE_HEAD);
  }
  ARNEXT(W, FREE_HEAD) = old + 1;
  MXCMN.ATCAP = cap;
  return cap;
}

// --- Paging ------------------------------------------------------------------------------

// Records too long for what is left of the scratch file are passed over: paging them out
// would fail where a smaller one could have made the room.
flag MKROOM(const int32& n, void* W) {
  int64_t sum = MEMAVL(W);
  int32 counted = 0, last = 0, steps = 0;
  int64_t room = file_room(W);
  for (int32 r = ARBACK(W, RES_HEAD); r != RES_HEAD && sum < n; r = ARBACK(W, r)) {
    if (!valid_record(W, r) || ++steps > MXCMN.ATCAP) break;
    if (candidate(r, static_cast<int32>(room), W)) {
      room -= ARLEN(W, r);
      ++counted;
      last = r;
      sum += ARLEN(W, r);
    }
  }
  if (sum < n) {
    shortage(n, sum, W);
    return 0;
  }
  if (last != 0 && ARLEN(W, last) >= n) {
    PAGOUT(last, W);
    return !failed();
  }
  room = file_room(W);
  for (int32 r = ARBACK(W, RES_HEAD); r != RES_HEAD && counted > 0;) {
    if (!valid_record(W, r)) break;
    const int32 next = ARBACK(W, r);   // PAGOUT takes r off the ring
    if (candidate(r, static_cast<int32>(room), W)) {
      room -= ARLEN(W, r);
      PAGOUT(r, W);
      if (failed()) return 0;
      --counted;
    }
    r = next;
  }
  return 1;
}

void PAGOUT(const int32& r, void* W) {
  const int32 n = ARLEN(W, r), loc = ARLOC(W, r);
  int32 a = 0;
  GETVSP(a, n, W);
  if (a <= 0) return;
  SSWRRC(a, loc, n, W);
  if (failed()) {
    DELVSP(a, n, W);
    return;
  }
  FREWSP(loc, n, W);
  DELWS(r, W);
  SECINS(r, a, n, W);
}

// A failed read-back leaves the record on the scratch file: its data are not lost. Making
// room may compact the scratch file, which moves this record too: its place there is taken
// only afterwards.
void PAGEIN(const int32& r, void* W) {
  if (failed()) return;
  const int32 n = ARLEN(W, r);
  int32 loc = 0;
  GETPWS(loc, n, W);
  if (loc <= 0) return;
  const int32 a = ARLOC(W, r);
  SSRDRC(a, loc, n, W);
  if (failed()) {
    FREWSP(loc, n, W);
    return;
  }
  DELVSP(a, n, W);
  DELVS(r, W);
  RESINS(r, loc, n, W);
}

// --- Scratch-area slots --------------------------------------------------------------------

namespace {
// While a program runs, the slot given back last is kept for the next one-location request: a
// scalar statement gives back one slot and takes another, and the area's heap need see
// neither. Kept only between SCRKEP's start and stop, so it never outlives the area.
struct SlotKeep {
  bool on = false;
  int32 slot = 0;
};
SlotKeep keep;
}  // namespace

void SCRKEP(const flag& on, void* W) {
  if (keep.slot > 0) {
    if (void* area = scratch_area(W)) FREMEM(keep.slot, 8, 8, 1, area);
    keep.slot = 0;
  }
  keep.on = on != 0;
}

int32 SCRGET(void* W) {
  void* area = scratch_area(W);
  if (area == nullptr) return 0;
  if (keep.slot > 0) {
    const int32 kept = keep.slot;
    keep.slot = 0;
    return kept;
  }
  int32 slot = 0, got = 0;
  GETMEM(slot, 8, 1, 8, got, area);
  return got >= 1 ? slot : 0;
}

void SCRFRE(const int32& slot, void* W) {
  void* area = scratch_area(W);
  if (area == nullptr) return;
  if (keep.on && keep.slot == 0) {
    keep.slot = slot;
    return;
  }
  FREMEM(slot, 8, 8, 1, area);
}

