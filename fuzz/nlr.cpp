// NLR's and CNLR's parser and run: the input is the text after the command name, on a small
// active file with a model program of two parameters.
#include <cctype>
#include "fuzz/driver.h"

namespace {

// A bootstrap of thousands of samples only runs the same fits for longer than the fuzzer's
// time limit: counts of four digits or more after BOOTSTRAP are passed over.
bool long_bootstrap(const std::string& text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t at = upper.find("BOOT");
  if (at == std::string::npos) return false;
  size_t run = 0;
  for (size_t i = at; i < upper.size(); ++i) {
    run = std::isdigit(static_cast<unsigned char>(upper[i])) ? run + 1 : 0;
    if (run >= 4) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text) || size < 1 || long_bootstrap(text)) return 0;
  // The first byte chooses the command, the rest is its text.
  const char* command = data[0] & 1 ? "CNLR " : "NLR ";
  fuzz::run(std::string(fuzz::kActiveFile) +
            "MODEL PROGRAM B0=1 B1=0.1.\nCOMPUTE PRED = B0 * EXP(B1 * X).\n" + command +
            text.substr(1) + "\n");
  return 0;
}
