// The two services of the significance tests that the run driver calls once per analysis.
// The tests themselves are not built yet: VARORD only names the within-subjects effect of the
// analysis (which effect names rely on), and ANLTST computes and prints nothing.
#include <algorithm>
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"

void VARORD(const int32& curanl, int32* /*ianlnd*/, int32* /*ianlvr*/, int32* /*ianlst*/,
            int32* /*ianlcv*/, void* /*idpnm2*/, real64* /*iwork1*/, real64* /*Wr*/, int32* Wi) {
  MNVHDG.HDGSEL = 0;
  if (!MNVCTL.WSDFLG || MNVCTL.NEFFWS <= 0) return;
  // Name the within-subjects effect of this analysis with the within design's tables.
  MNVHDG.HDGSEL = -1;
  const int32 iefnam = MNVWKA.IEFNAM, iefnml = MNVWKA.IEFNML;
  MNVWKA.FACOFF = MNVCTL.NBFAC;
  MNVWKA.NFACDS = MNVCTL.NWFAC;
  MNVWKA.IEFNAM = MNVWKA.IEFNWS;
  MNVWKA.IEFNML = MNVWKA.IEFLWS;
  const int32 effect = 1 + (curanl - 1) % MNVCTL.NEFFWS;
  EFFNAM(effect, nullptr, Wi, 0);
  // WSENAM holds 120 characters; a longer name is kept to that.
  MNVHDG.HDGSEL = std::min(MNVCTL.PLEN, static_cast<int32>(sizeof MNVWKA.WSENAM));
  if (MNVHDG.HDGSEL > 0)
    std::memcpy(MNVWKA.WSENAM, MNVCTL.PLINE, static_cast<size_t>(MNVHDG.HDGSEL));
  MNVWKA.IEFNAM = iefnam;
  MNVWKA.IEFNML = iefnml;
  MNVWKA.NFACDS = MNVCTL.NBFAC;
  MNVWKA.FACOFF = 0;
}

void ANLTST(real64* /*Wr*/, int32* /*Wi*/, int32* /*Wc*/, int32* /*Wp*/) {}
