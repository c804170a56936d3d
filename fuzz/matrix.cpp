// A whole MATRIX program through the procedure's entry, on a small active file; the first
// byte chooses statement mode.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  // The mode byte is no part of the text: it may be any byte, a NUL too.
  if (size < 1 || !fuzz::usable(data + 1, size - 1, text)) return 0;
  fuzz::run(std::string(fuzz::kActiveFile) + "MATRIX.\n" + text + "\nEND MATRIX.\n",
            data[0] & 1 ? "--statements" : nullptr);
  return 0;
}
