// Interpreter tables in work-area blocks: the allocation order of the first compile call,
// growth by fixed steps, the switch from compile-time to run-time tables, and the release.
// A column location of 0 means "not allocated": every release step tests exactly that.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"

namespace mtc {
namespace {

// Obtains one int32 block of words x cap and, when rcol is given, a real64 block of cap.
// On a shortage gives back what it got, reports 12569 and returns false.
bool obtain(void* W, int32 words, int32 cap, int32& iloc, int32* rloc) {
  const int32 want = words * cap;
  int32 got = 0;
  GETMEM(iloc, 4, want, 4, got, W);
  // A partial grant counts as a shortage. It is given back with the size received, not the size
  // wanted.
  if (got < want) {
    if (got > 0) FREMEM(iloc, 4, 4, got, W);
    TBSHRT();
    return false;
  }
  IZERO(&IW(W, iloc), want);
  if (rloc) {
    int32 rgot = 0;
    GETMEM(*rloc, 8, cap, 8, rgot, W);
    if (rgot < cap) {
      if (rgot > 0) FREMEM(*rloc, 8, 8, rgot, W);
      // The int32 block goes back too, so a table has both of its blocks or neither.
      FREMEM(iloc, 4, 4, want, W);
      TBSHRT();
      return false;
    }
    LRZERO(&RW(W, *rloc), cap);
  }
  return true;
}

// Sets the column locations of a fresh block; a width of 2 takes two words per entry.
void place(int32 loc, int32 cap, int32* const* cols, const int32* widths, int32 ncols) {
  // A column location is one less than its first word, so entry k, counted from 1, is at column +
  // k. With loc 101, cap 20 and widths of 1, the columns are 100 and 120, and entry 1 of the
  // second is word 121.
  int32 at = loc - 1;
  for (int32 k = 0; k < ncols; ++k) {
    *cols[k] = at;
    at += widths[k] * cap;
  }
}

int32 words_of(const int32* widths, int32 ncols) {
  int32 w = 0;
  for (int32 k = 0; k < ncols; ++k) w += widths[k];
  return w;
}

// Allocates a table; its column locations stay 0 on a shortage.
bool allocate(void* W, int32* const* cols, const int32* widths, int32 ncols, int32* rcol,
              int32& cap, int32 initial) {
  // The column locations and cap are written only after every block has been obtained.
  int32 loc = 0, rloc = 0;
  if (!obtain(W, words_of(widths, ncols), initial, loc, rcol ? &rloc : nullptr)) return false;
  place(loc, initial, cols, widths, ncols);
  if (rcol) *rcol = rloc - 1;
  cap = initial;
  return true;
}

void release(void* W, int32* const* cols, const int32* widths, int32 ncols, int32* rcol,
             int32 cap) {
  // The int32 columns share one block that starts at the first column, so a single FREMEM returns
  // them all. Widths and cap must be those of the allocation. The zeroed locations make a second
  // release do nothing.
  if (*cols[0] > 0) {
    FREMEM(*cols[0] + 1, 4, 4, words_of(widths, ncols) * cap, W);
    for (int32 k = 0; k < ncols; ++k) *cols[k] = 0;
  }
  if (rcol && *rcol > 0) {
    FREMEM(*rcol + 1, 8, 8, cap, W);
    *rcol = 0;
  }
}

#define COLS(...) int32* const cols[] = {__VA_ARGS__}
// Serves tables whose columns all take one word, up to nine columns.
constexpr int32 ONE[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

}  // namespace

// The new block is obtained before the old one is freed, so a shortage returns 0 with the table
// intact. Both blocks exist for a while. Afterwards, pointers and references into the old block
// are stale.
int32 TBGROW(void* W, int32* const* cols, const int32* widths, int32 ncols, int32* rcol,
             int32& cap, int32 step) {
  if (cap <= 0 || *cols[0] <= 0) return 0;
  const int32 newcap = cap + step;
  int32 loc = 0, rloc = 0;
  if (!obtain(W, words_of(widths, ncols), newcap, loc, rcol ? &rloc : nullptr)) return 0;
  int32 at = loc - 1;
  // Saved because the loop overwrites the first column location, which is still needed to free the
  // old block.
  const int32 oldbase = *cols[0];
  for (int32 k = 0; k < ncols; ++k) {
    // Columns move one at a time because their offsets depend on the capacity. Growing from 20 to
    // 30 entries moves the second single-word column from offset 20 to offset 30.
    IMOVE(&IW(W, *cols[k] + 1), &IW(W, at + 1), widths[k] * cap);
    *cols[k] = at;
    at += widths[k] * newcap;
  }
  FREMEM(oldbase + 1, 4, 4, words_of(widths, ncols) * cap, W);
  if (rcol) {
    // 8 raw bytes per entry, moved as characters: a column may hold text.
    CHMVNN(&RW(W, *rcol + 1), 1, &RW(W, rloc), 1, 8 * cap);
    FREMEM(*rcol + 1, 8, 8, cap, W);
    *rcol = rloc - 1;
  }
  // Set last, since the moves and releases above need the old capacity.
  cap = newcap;
  return newcap;
}

// Words are four raw bytes, padded with blanks and without a terminator. The seven alternate
// spellings follow the NOPER regular ones.
void OPWTAB() {
  for (int32 i = 0; i < NOPER; ++i) std::memcpy(MXCMN.OPWORDS[i], OPRTAB[i], 4);
  const char* alternates[] = {"&/  ", "LT  ", "LE  ", "GT  ", "GE  ", "EQ  ", "NE  "};
  for (int32 i = 0; i < 7; ++i) std::memcpy(MXCMN.OPWORDS[NOPER + i], alternates[i], 4);
}

// The allocation table's heads: 1 the free list, 2 the resident list with its empty
// recency ring, 3 the secondary-storage list; the rest are free.
void ATALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.ARTYPE, &m.ARLOC, &m.ARLEN, &m.ARNEXT, &m.ARFWD, &m.ARBACK, &m.ARASGN);
  if (!allocate(W, cols, ONE, AT_WORDS, nullptr, m.ATCAP, 160)) return;
  m.ATHWM = 0;
  // Every record starts as type 1 and links to the next, with 0 ending the chain.
  for (int32 r = 1; r <= m.ATCAP; ++r) {
    COL(W, m.ARTYPE, r) = 1;
    COL(W, m.ARNEXT, r) = r < m.ATCAP ? r + 1 : 0;
  }
  // The free list skips the heads 2 and 3, so with 160 records it runs from 4 to 160.
  COL(W, m.ARNEXT, 1) = 4;
  COL(W, m.ARTYPE, 2) = 2;
  COL(W, m.ARNEXT, 2) = 0;
  // An empty ring is a head that points to itself both ways.
  COL(W, m.ARFWD, 2) = 2;
  COL(W, m.ARBACK, 2) = 2;
  COL(W, m.ARTYPE, 3) = 3;
  COL(W, m.ARNEXT, 3) = 0;
}

void ODALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.ODNSUB, &m.ODKIND, &m.ODROWS, &m.ODCOLS, &m.ODNAME, &m.ODALR, &m.ODTEMP, &m.ODLOCK);
  // ODNAME takes two words, so an entry is 9 words and 80 entries are 720. TBRELS repeats these
  // widths and must agree with them.
  const int32 widths[] = {1, 1, 1, 1, 2, 1, 1, 1};
  if (allocate(W, cols, widths, 8, nullptr, m.OTCAP, 80)) m.OTNVAR = 0;
}

void BJALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.BJTGT, &m.BJCNT);
  if (allocate(W, cols, ONE, 2, nullptr, m.BJCAP, 20)) m.BJNUM = 0;
}

void EXALOC(void* W) {
  MxCmn& m = MXCMN;
  int32 loc = 0;
  if (!obtain(W, EX_WORDS, EX_FIRST, loc, nullptr)) return;
  // EXLOC is the first word of the block itself, not one less as for a column, so TBRELS frees it
  // without adding 1.
  m.EXLOC = loc;
  m.EXCAP = EX_FIRST;
}

void INALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.INTYPE, &m.INOP1, &m.INOP2, &m.INJMP);
  if (!allocate(W, cols, ONE, 4, &m.INRVAL, m.ITCAP, 560)) return;
  m.ITCNT = 0;
  m.ITPC = 1;
}

void LTALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.LTINST);
  if (!allocate(W, cols, ONE, 1, nullptr, m.LTCAP, 140)) return;
  LTIN(W, 1) = 1;
  m.LTLAST = 1;
  m.RUNFLG = 0;
}

void SEALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.SEMTYP, &m.SEMV1, &m.SEMV2, &m.SEMV3);
  if (allocate(W, cols, ONE, 4, nullptr, m.SECAP, 80)) m.SETOP = 0;
}

void ENALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.ENTYPE, &m.ENCODE, &m.ENARG1, &m.ENARG2);
  if (allocate(W, cols, ONE, 4, &m.ENRVAL, m.ENCAP, 200)) m.ENCNT = 0;
}

void SKALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.SKCHN, &m.SKTYPE, &m.SKCOND, &m.SKNOBY, &m.SKBYTO, &m.SKLTOP);
  if (allocate(W, cols, ONE, 6, nullptr, m.SKCAP, 12)) m.SKTOP = 0;
}

void CGALOC(void* W) {
  MxCmn& m = MXCMN;
  COLS(&m.CGNODE, &m.CGSTAT, &m.CGAUX1, &m.CGAUX2, &m.CGAUX3);
  if (allocate(W, cols, ONE, 5, nullptr, m.CGCAP, 40)) m.CGTOP = 0;
}

namespace {
// These tables serve compilation only. Each step runs only while ERRFLG is clear, so the first
// shortage ends the group.
void compile_group(void* W) {
  INTSYM(W);
  if (!CMNGLB.ERRFLG) SEALOC(W);
  if (!CMNGLB.ERRFLG) ENALOC(W);
  if (!CMNGLB.ERRFLG) SKALOC(W);
  if (!CMNGLB.ERRFLG) CGALOC(W);
}
}  // namespace

// Every step depends on ERRFLG being clear after the one before. Statement mode allocates the
// compile tables before the instruction and line tables and calls RUNARE at once, because MXCOMP
// does not reach GOEXEC in that mode. Otherwise the compile tables come last and GOEXEC releases
// them before the run.
void MXTABS(void* W) {
  const bool stmode = CMNGLB.STMODE != 0;
  PRGINP(W);
  if (CMNGLB.ERRFLG) return;
  OPWTAB();
  ATALOC(W);
  if (CMNGLB.ERRFLG) return;
  SSINIT(W);
  if (CMNGLB.ERRFLG) return;
  ODALOC(W);
  if (CMNGLB.ERRFLG) return;
  BJALOC(W);
  if (CMNGLB.ERRFLG) return;
  EXALOC(W);
  if (CMNGLB.ERRFLG) return;
  if (stmode) compile_group(W);
  if (CMNGLB.ERRFLG) return;
  INALOC(W);
  if (CMNGLB.ERRFLG) return;
  LTALOC(W);
  if (CMNGLB.ERRFLG) return;
  if (!stmode) compile_group(W);
  if (CMNGLB.ERRFLG) return;
  if (stmode) RUNARE(W);
}

// The compile tables are released first, so their space is back before RUNARE is called.
void GOEXEC(void* W) {
  RELCTB(W);
  RUNARE(W);
}

// Releases in the reverse order of compile_group. It may run again from TBRELS after GOEXEC: the
// locations are then 0 and nothing is freed twice.
void RELCTB(void* W) {
  MxCmn& m = MXCMN;
  {
    COLS(&m.CGNODE, &m.CGSTAT, &m.CGAUX1, &m.CGAUX2, &m.CGAUX3);
    release(W, cols, ONE, 5, nullptr, m.CGCAP);
  }
  {
    COLS(&m.SKCHN, &m.SKTYPE, &m.SKCOND, &m.SKNOBY, &m.SKBYTO, &m.SKLTOP);
    release(W, cols, ONE, 6, nullptr, m.SKCAP);
  }
  {
    COLS(&m.ENTYPE, &m.ENCODE, &m.ENARG1, &m.ENARG2);
    release(W, cols, ONE, 4, &m.ENRVAL, m.ENCAP);
  }
  {
    COLS(&m.SEMTYP, &m.SEMV1, &m.SEMV2, &m.SEMV3);
    release(W, cols, ONE, 4, nullptr, m.SECAP);
  }
  {
    COLS(&m.SYNAME, &m.SYMTYP, &m.SYODNO, &m.SYNARG, &m.SYOPNO, &m.SYBIF, &m.SYLINK);
    // The name column takes two words, so this table cannot use ONE.
    const int32 widths[] = {2, 1, 1, 1, 1, 1, 1};
    release(W, cols, widths, 7, nullptr, m.STCAP);
  }
}

// Goes through the tables in the reverse of the statement-mode order in MXTABS, with the
// allocation table last. Tables that were never obtained, or that GOEXEC has released, have
// location 0 and are skipped.
void TBRELS(void* W) {
  MxCmn& m = MXCMN;
  {
    COLS(&m.CRVAR, &m.CRCUR, &m.CRSTEP, &m.CREND);
    release(W, cols, ONE, 4, nullptr, m.CRCAP);
  }
  {
    COLS(&m.LTINST);
    release(W, cols, ONE, 1, nullptr, m.LTCAP);
  }
  {
    COLS(&m.INTYPE, &m.INOP1, &m.INOP2, &m.INJMP);
    release(W, cols, ONE, 4, &m.INRVAL, m.ITCAP);
  }
  RELCTB(W);
  if (m.EXLOC > 0) FREMEM(m.EXLOC, 4, 4, EX_WORDS * m.EXCAP, W);
  m.EXLOC = 0;
  {
    COLS(&m.BJTGT, &m.BJCNT);
    release(W, cols, ONE, 2, nullptr, m.BJCAP);
  }
  {
    COLS(&m.ODNSUB, &m.ODKIND, &m.ODROWS, &m.ODCOLS, &m.ODNAME, &m.ODALR, &m.ODTEMP, &m.ODLOCK);
    const int32 widths[] = {1, 1, 1, 1, 2, 1, 1, 1};
    release(W, cols, widths, 8, nullptr, m.OTCAP);
  }
  if (m.SSBUF2 > 0) FREMEM(m.SSBUF2, 4, 8, 128, W);
  if (m.SSBUF > 0) FREMEM(m.SSBUF, 4, 8, 128, W);
  {
    COLS(&m.ARTYPE, &m.ARLOC, &m.ARLEN, &m.ARNEXT, &m.ARFWD, &m.ARBACK, &m.ARASGN);
    release(W, cols, ONE, AT_WORDS, nullptr, m.ATCAP);
  }
}

}  // namespace mtc
