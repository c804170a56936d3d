// State carried from one command to the next: the input is a few procedure commands, run
// on a small active file twice over in one run, so that every procedure also runs after
// every other and after itself.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text)) return 0;
  fuzz::run(std::string(fuzz::kActiveFile) + text + "\n" + text + "\n");
  return 0;
}
