// Start values of the shared data blocks. The range ends and BIGNUM are sentinels that no
// datum reaches and that stay clear of the system-missing value -DBL_MAX.
#include "app/startup.h"
#include <cfloat>
#include <climits>
#include <cstring>
#include "host/koracom.h"
#include "hostlib/files/files.h"

namespace kora {

void koracom_start() {
  CMNGLB.SYSMVL = -DBL_MAX;
  CMNGLB.CASWGT = 1.0;
  CMNGLB.LSTUNT = 6;
  CMNGLB.WGTVAR = 0;
  CMNGLB.NSPLIT = 0;

  CMNMCH.RNGLO = -1.0e300;
  CMNMCH.RNGHI = 1.0e300;
  CMNMCH.SMLNUM = DBL_MIN;
  CMNMCH.BIGNUM = 1.0e300;     // 0.9 of it is the optimiser's infinite bound
  CMNMCH.EPSMCH = DBL_EPSILON;
  CMNMCH.CNVLIM = 2147483647.0;
  CMNMCH.R4LOW = -FLT_MAX;
  CMNMCH.R4HIGH = FLT_MAX;
  CMNMCH.R4EPS = FLT_EPSILON;
  CMNMCH.INTLOW = INT_MIN;
  CMNMCH.INTHIGH = INT_MAX;
  CMNMCH.RNGMAX = 32767;

  CMNLOC.DECCHR = '.';
  CMNLOC.SEPCHR = ',';
  // 1 horizontal, 2 vertical border, 3 crossing, 4-7 corners, 8-11 ticks.
  std::memcpy(CMNBOX.BOXCHR, "-|+++++++++", 11);
  CMNXY.XYTLIM = 80;   // longest variable title a chart takes

  CMNSYS.MXLOOP = 40;
  host::files_startup();   // ACTHDL and the scratch handle
}

}  // namespace kora
