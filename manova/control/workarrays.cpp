// Named work arrays: every block MANOVA takes from the work area is registered under a
// six-character name in one of 119 slots, so any routine can release it by name and the end of
// the command can give everything back in one sweep. The peak is the memory the run needed.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"

namespace {

// The name blank-padded (or cut) to six characters.
void name6(CText name, char out[6]) {
  std::memset(out, ' ', 6);
  std::memcpy(out, name.p, static_cast<size_t>(std::clamp(name.n, 0, 6)));
}

void release(int32 slot, void* W) {
  const int32 s = slot - 1;
  FREMEM(MNVWKA.WKLOC[s], MNVWKA.WKSIZ[s], MNVWKA.WKSIZ[s], MNVWKA.WKCNT[s], W);
}

}  // namespace

bool WKALOC(CText name, int32& loc, const int32& count, const int32& elsize, void* W) {
  static const char FREE[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  const int32 slot = IWDNDX(CText(FREE, 6), &MNVCTL.WKNAME[0][0], 6, 6, MNVWKA.WKNSLT);
  if (slot <= 0) {
    MNVCTL.ABORT = 1;
    ERROR(12264, 1, 3);
    return true;
  }
  if (QNOMEM(loc, elsize, count, elsize, W)) return true;
  const int32 s = slot - 1;
  name6(name, MNVCTL.WKNAME[s]);
  MNVWKA.WKSIZ[s] = elsize;
  MNVWKA.WKCNT[s] = count;
  MNVWKA.WKLOC[s] = loc;
  MNVWKA.WKBYTE += MEMALU(count, elsize);
  MNVWKA.WKPEAK = std::max(MNVWKA.WKPEAK, MNVWKA.WKBYTE);
  MNVWKA.WKHIGH = std::max(MNVWKA.WKHIGH, slot);
  return false;
}

void WKFREE(CText name, void* W) {
  char key[6];
  name6(name, key);
  const int32 slot = IWDNDX(CText(key, 6), &MNVCTL.WKNAME[0][0], 6, 6, MNVWKA.WKHIGH);
  if (slot <= 0) return;
  const int32 s = slot - 1;
  release(slot, W);
  MNVWKA.WKBYTE -= MEMALU(MNVWKA.WKCNT[s], MNVWKA.WKSIZ[s]);
  MNVWKA.WKLOC[s] = 0;
  MNVWKA.WKSIZ[s] = 0;
  MNVWKA.WKCNT[s] = 0;
  CHBLKC(MNVCTL.WKNAME[s], 1, 6);
}

void FREANL(void* W) {
  static constexpr char NAMES[][7] = {"ISVCLM", "ISVWRS", "IESTIM", "IORTHE",
                                      "IORTSV", "IXKONE", "IWORK1", "IESTWK"};
  for (const auto& name : NAMES) WKFREE(CText(name, 6), W);
}

void FREDES(void* W) {
  static constexpr char NAMES[][7] = {"ISAVER", "IEXMSQ", "IADJES", "ISVCOV", "IPRDMN",
                                      "ISVDES", "IDESDV", "IDESMN", "IDESGN"};
  for (const auto& name : NAMES) WKFREE(CText(name, 6), W);
}

void PRCEND(void* W) {
  if (!CMNGLB.ERRFLG && !MNVCTL.ABORT && !CMNGLB.NOEXEC && !MNVCTL.MATIN) OBPEND(W);
  SSDELS(W, MNVWKA.TOKSTA);
  // The slots keep their names and counts until the next command's set-up; only the
  // location goes, so that nothing is given back twice.
  for (int32 slot = 1; slot <= MNVWKA.WKHIGH; ++slot) {
    if (MNVWKA.WKLOC[slot - 1] == 0) continue;
    release(slot, W);
    MNVWKA.WKLOC[slot - 1] = 0;
  }
  if (MNVCTL.CELFIL) WCLOS2();
}
