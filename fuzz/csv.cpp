// The CSV reader: the input is a file GET FILE reads; what it read is saved as CSV and read
// again, and must come back the same.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::scratch_file("in.csv", data, size);
  fuzz::round_trip("in.csv", "copy.csv");
  return 0;
}
