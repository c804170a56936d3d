// The symbol table: 8-character upper-case names hashed into 17 chains, the built-ins entered
// before the first statement. Entries 1-17 are the chains' home entries; overflow from 18 on.
#include <cstring>
#include "host/koractl.h"
#include "matrix/core/compiler.h"

namespace mtc {
namespace {

constexpr char UNDEF[] = "--UNDEF-";
constexpr int32 CHAINS = 17;
constexpr int32 FIRST_OVERFLOW = 18;

// The sum of the eight character codes picks the chain: a sum of 530 leaves 3 after division by
// 17, so home 4. Names with the same letters in another order share a chain.
int32 home_of(const char name[8]) {
  int32 h = 0;
  for (int32 i = 1; i <= 8; ++i) h += ICNUMC(name, i);
  return h % CHAINS + 1;
}

// The order must match WIDTHS, as INTSYM and SYMGRO walk the two together.
int32* const* columns() {
  static int32* const cols[] = {&MXCMN.SYNAME, &MXCMN.SYMTYP, &MXCMN.SYODNO, &MXCMN.SYNARG,
                                &MXCMN.SYOPNO, &MXCMN.SYBIF,  &MXCMN.SYLINK};
  return cols;
}
constexpr int32 WIDTHS[] = {2, 1, 1, 1, 1, 1, 1};

}  // namespace

// On a miss `last` is the final entry visited, which is where SYMENT attaches a new name.
bool SYMFND(const char name[8], int32& entry, int32& last, int32 home, int32& visited, void* W) {
  entry = home;
  last = home;
  visited = 0;
  while (entry > 0 && entry < MXCMN.STCAP) {
    last = entry;
    ++visited;
    if (QCMPCC(SYNAM(W, entry), 1, name, 1, 8)) return true;
    if (visited > MXCMN.STCAP) break;  // a damaged chain never loops forever
    entry = SYLNK(W, entry);
  }
  return false;
}

// True means the name is in the table, found or just added; a new entry is known by type SY_NEW.
// The name is upper-cased in the caller's own buffer.
bool SYMENT(char name[8], int32& entry, void* W) {
  CHUPRC(name, 8);
  int32 last = 0, visited = 0;
  if (SYMFND(name, entry, last, home_of(name), visited, W)) return true;
  if (MXCMN.STNEXT >= MXCMN.STCAP && SYMGRO(W) == 0) return false;
  int32 e = last;
  // A home entry still holding UNDEF is filled in place; otherwise the name goes to the next
  // overflow entry, linked from the end of the chain.
  if (!QCMPCC(SYNAM(W, e), 1, UNDEF, 1, 8)) {
    SYLNK(W, e) = MXCMN.STNEXT;
    e = MXCMN.STNEXT++;
  }
  std::memcpy(SYNAM(W, e), name, 8);
  SYTYP(W, e) = SY_NEW;
  SYOD(W, e) = 0;
  entry = e;
  return true;
}

int32 SYMGRO(void* W) {
  if (MXCMN.STCAP == 0 || MXCMN.SYNAME == 0) return 0;
  return TBGROW(W, columns(), WIDTHS, 7, nullptr, MXCMN.STCAP, ST_STEP);
}

void INTSYM(void* W) {
  MxCmn& m = MXCMN;
  const int32 cap = 140;
  const int32 want = ST_WORDS * cap;
  int32 loc = 0, got = 0;
  GETMEM(loc, 4, want, 4, got, W);
  if (got < want) {
    if (got > 0) FREMEM(loc, 4, 4, got, W);
    TBSHRT();
    return;
  }
  IZERO(&IW(W, loc), want);
  // One less than the start, because entries count from 1. With 140 entries, names take 280 words,
  // so SYMTYP is loc - 1 + 280.
  int32 at = loc - 1;
  for (int32 k = 0; k < 7; ++k) {
    *columns()[k] = at;
    at += WIDTHS[k] * cap;
  }
  m.STCAP = cap;
  m.STNEXT = FIRST_OVERFLOW;
  for (int32 i = 1; i <= cap; ++i) {
    std::memcpy(SYNAM(W, i), UNDEF, 8);
    SYTYP(W, i) = SY_NEW;
    SYOD(W, i) = SYNRG(W, i) = SYOP(W, i) = SYBI(W, i) = SYLNK(W, i) = 0;
  }
  for (int32 k = 0; k < NBIF; ++k) {
    char name[8];
    // Copied because SYMENT writes to the name it is given.
    std::memcpy(name, BIFTAB[k].BFNAME, 8);
    int32 e = 0;
    if (!SYMENT(name, e, W)) {
      INTERR("INTSYM: UNABLE TO INITIALIZE SYMBOL TABLE", 41);
      return;
    }
    // Kept so that SMAFIX can recognise this entry by number.
    if (std::memcmp(name, "EOF     ", 8) == 0) m.STEOF = e;
    SYTYP(W, e) = BIFTAB[k].BFKIND;
    SYOD(W, e) = 0;
    SYNRG(W, e) = BIFTAB[k].BFNARG;
    SYOP(W, e) = BIFTAB[k].BFOPNO;
    SYBI(W, e) = 1;
  }
}

}  // namespace mtc
