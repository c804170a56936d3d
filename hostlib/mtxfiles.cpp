// Matrix-format files of MANOVA. The command's MATRIX subcommand fills CMNMTI/CMNMTX afresh.
#include "host/ctl/mtxfiles.h"
#include "host/koracom.h"

void MTXINI() {
  CMNMTI = CmnMti{};
  CMNMTX = CmnMtx{};
}
