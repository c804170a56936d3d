// The transformation compiler and evaluator: the input is the expression of a COMPUTE and
// the condition of an IF on a small active file, whose results LIST shows.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text) || text.find('\n') != std::string::npos) return 0;
  fuzz::run(std::string(fuzz::kActiveFile) + "COMPUTE Z = " + text + ".\nIF (" + text +
            ") Y1 = Y1 + 1.\nLIST.\n");
  return 0;
}
