// NLR's and CNLR's parser and run: the input is the text after the command name, on a small
// active file with a model program of two parameters.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text) || size < 1) return 0;
  // The first byte chooses the command, the rest is its text.
  const char* command = data[0] & 1 ? "CNLR " : "NLR ";
  fuzz::run(std::string(fuzz::kActiveFile) +
            "MODEL PROGRAM B0=1 B1=0.1.\nCOMPUTE PRED = B0 * EXP(B1 * X).\n" + command +
            text.substr(1) + "\n");
  return 0;
}
