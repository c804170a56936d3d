// The saved-data-file reader: the input is a file GET FILE reads; what it read is saved
// and read again, and must come back the same.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::scratch_file("in.sav", data, size);
  fuzz::round_trip("in.sav", "copy.sav");
  return 0;
}
