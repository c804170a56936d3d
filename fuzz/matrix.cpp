// A whole MATRIX program through the procedure's entry, on a small active file; the first
// byte chooses statement mode.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text) || size < 1) return 0;
  fuzz::run(std::string(fuzz::kActiveFile) + "MATRIX.\n" + text.substr(1) + "\nEND MATRIX.\n",
            data[0] & 1 ? "--statements" : nullptr);
  return 0;
}
