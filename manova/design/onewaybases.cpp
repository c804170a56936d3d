// One-way bases of the factors of a design step, from each factor's contrast code, with the
// PRINT DESIGN(ONEWAY) print of the basis and its partition table. Block i of IXKONE is the
// MAXLEV x MAXLEV basis of the step's i-th factor; the block after the last is the identity.
#include <cstring>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "manova/control/workarea.h"

using mnv::R8;

using mnv::I4;
using mnv::shortage;

namespace {

// The basis of factor k and its partition table under PRINT DESIGN(ONEWAY).
void print_basis(const real64* basis, int32 k, int32 levels, int32* Wi) {
  MnvCtl& C = MNVCTL;
  static constexpr char HEADING[] = "     Partition    DF    Columns ";
  static_assert(sizeof HEADING - 1 == 32);
  const char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "One-way Basis for factor ", 25);
  APNAME(C.PLINE, C.PLEN, I4(Wi, MNVWKA.IFACNM) + 2 * (k - 1));
  PSBEND(C.PLINE, C.PLEN);
  const int32 ld = C.MAXLEV, zero = 0, two = 2;
  PRTMAT(basis, ld, levels, levels, two, blank, zero, two, blank, zero, blank, zero, blank, zero,
         C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE);

  NEEDPG(4);
  PRTBLK(1);
  PRTSTR(HEADING, 32);
  PRTBLK(1);
  NEEDLN(3);
  const int32* start = I4(Wi, MNVWKA.ILEVCU);
  const int32* size = I4(Wi, MNVWKA.ILEVSZ);
  for (int32 j = 1; j <= levels; ++j) {
    const int32 n = size[k - 1 + 20 * j];
    if (n == 0) break;
    const int32 first = start[k - 1 + 20 * j] + 1;
    PSBSET(C.PLINE2, C.PLEN2);
    ENCDIC(j, C.PFIELD, 1, 14);
    PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 14);
    ENCDIC(n, C.PFIELD, 1, 6);
    PSBH(C.PLINE2, C.PLEN2, C.PFIELD, 6);
    PSBX(C.PLINE2, C.PLEN2, 5);
    PSBI(C.PLINE2, C.PLEN2, first);
    if (n > 1) {
      PSBH(C.PLINE2, C.PLEN2, " TO ", 4);
      PSBI(C.PLINE2, C.PLEN2, first + n - 1);
    }
    PSBEND(C.PLINE2, C.PLEN2);
    PRTSTR(C.PLINE2, C.PLEN2);
    NEEDLN(1);
  }
  SECRUL();
}

}  // namespace

void BASPAR(real64* Wr, real64* Wr2, int32* Wi) {
  MnvCtl& C = MNVCTL;
  const int32 maxlev = C.MAXLEV;
  const int32 block = maxlev * maxlev;
  real64* bases = R8(Wr2, MNVWKA.IXKONE);
  if (C.DUMFAC && !MNVWKA.DSGFLG) {
    bases[0] = 1.0;
    bases[1] = 1.0;
    return;
  }
  for (int32 i = 1; i <= MNVWKA.NFACDS; ++i) {
    const int32 k = MNVWKA.FACOFF + i;
    const int32 levels = C.NLEVS[k - 1];
    const int32 arg = C.CONARG[k - 1];
    real64* B = bases + (i - 1) * block;
    switch (C.CONTYP[k - 1]) {
      case 2:
        SPCCHK(B, maxlev, levels, R8(Wr, arg), reinterpret_cast<int32*>(R8(Wr, MNVWKA.IWORK1)),
               R8(Wr, MNVWKA.IWORK2), k, Wi);
        break;
      case 3: {
        // The work blocks live for one factor: a second POLYNOMIAL factor obtains them again.
        int32 work = 0, metric = 0;
        if (WKALOC("IDWORK", work, 3 * levels, 8, Wr)) {
          shortage();
          break;
        }
        const real64* scores = nullptr;
        if (arg <= 0) {
          if (WKALOC("IDFLEV", metric, levels, 8, Wr)) {
            WKFREE("IDWORK", Wr);
            shortage();
            break;
          }
          real64* v = R8(Wr, metric);
          for (int32 j = 1; j <= levels; ++j) v[j - 1] = j;
          scores = v;
        } else {
          scores = R8(Wr, arg);
        }
        const int32 first = 1;
        CONPOL(B, maxlev, levels, scores, R8(Wr, work), first);
        if (metric != 0) WKFREE("IDFLEV", Wr);
        WKFREE("IDWORK", Wr);
        break;
      }
      case 4: CONDIF(B, maxlev, levels); break;
      case 5: CONHLM(B, maxlev, levels); break;
      case 6: CONSMD(B, maxlev, levels); break;
      case 7: CONREP(B, maxlev, levels); break;
      case 8: CONNON(B, maxlev, levels); break;
      default: CONDVS(B, maxlev, levels); break;
    }
    if (C.ABORT || CMNGLB.ERRFLG) return;
    if (arg < 0) CONREF(B, maxlev, levels, -arg);
    if (C.PDONEW) print_basis(B, k, levels, Wi);
  }
  CONNON(bases + MNVWKA.NFACDS * block, maxlev, maxlev);
}
