// The matrix-format readers: the input is the file MATRIX's MGET reads, by every row type,
// and the file MANOVA reads its cell statistics from.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::scratch_file("in.sav", data, size);
  fuzz::run(
      "MATRIX.\nMGET /FILE='in.sav'.\nDISPLAY.\nEND MATRIX.\n"
      "MATRIX.\nMGET /FILE='in.sav' /TYPE=COV CORR MEAN STDDEV N COUNT.\nEND MATRIX.\n" +
      std::string(fuzz::kActiveFile) + "MANOVA Y1 Y2 BY A(1,3) /MATRIX=IN('in.sav') /DESIGN.\n");
  return 0;
}
