// The standard deviation of the single dependent variable under every error term the
// analysis used, one row per error-term slot.
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"

namespace {

// Prints one row for each error-term slot from 1 to NERRT: the name of the term and its standard
// deviation. The values come from the svsde table that ERRSTA fills during its first pass for each
// term, so this has to run after the error terms have been processed.
constexpr char COLUMNS[] = " Error Term                    Std. Dev.";

void column_heading() {
  PRTSTR(COLUMNS, static_cast<int32>(sizeof COLUMNS - 1));
}

}  // namespace

void ERRSDV(real64* Wr, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  NEEDPG(6);
  if (C.NARROW) PRTBLK(1);

  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "Standard deviations for dependent variable ", 43);
  APNAME(C.PLINE, C.PLEN, Wi + (MNVWKA.IDEPNM - 1));
  PSBEND(C.PLINE, C.PLEN);
  SETTTL(C.PLINE, C.PLEN);
  HDCONT(C.LTRUE);
  PRTBLK(1);
  column_heading();
  NEEDLN(4);

  const real64* svsde = Wr + (MNVWKA.ISVSDE - 1);
  for (int32 k = 1; k <= H.NERRT; ++k) {
    if (C.BANJST) {
      column_heading();
      NEEDLN(2);
    }
    PSBSET(C.PLINE2, C.PLEN2);
    PSBX(C.PLINE2, C.PLEN2, 1);
    APNAM9(C.PLINE2, C.PLEN2, H.ERRNAM[k - 1]);
    PSBT(C.PLINE2, C.PLEN2, 24);
    // The table holds NDEP values per slot and the single dependent variable comes first: with
    // NDEP 3, slot 2 is read at offset 3. Slots past MXERDF have no column in it and print as
    // missing.
    const real64 sd = k <= C.MXERDF ? svsde[C.NDEP * (k - 1)] : C.MISVAL;
    ENCDCC(sd, C.PFIELD, 1, 16, 5, 0.0);
    PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 16);
    PSBEND(C.PLINE2, C.PLEN2);
    PRTSTR(C.PLINE2, C.PLEN2);
    NEEDLN(1);
  }
  SECRUL();
  SETTTL("", 0);
}
