// SURVIVAL's parser and run: the input is the text after the command name, on a small active file.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text)) return 0;
  fuzz::run(std::string(fuzz::kActiveFile) + "SURVIVAL " + text + "\n");
  return 0;
}
