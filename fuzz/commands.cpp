// The command reader and every host command: the input is a whole command file.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text)) return 0;
  fuzz::run(text);
  return 0;
}
