// The matrix-format reader: the input is the file MGET reads, by every row type.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::scratch_file("in.sav", data, size);
  fuzz::run(
      "MATRIX.\nMGET /FILE='in.sav'.\nDISPLAY.\nEND MATRIX.\n"
      "MATRIX.\nMGET /FILE='in.sav' /TYPE=COV CORR MEAN STDDEV N COUNT.\nEND MATRIX.\n");
  return 0;
}
