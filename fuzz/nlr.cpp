// NLR's and CNLR's parser and run: the input is the text after the command name, on a small
// active file with a model program of two parameters.
#include <cctype>
#include <cstdlib>
#include "fuzz/driver.h"

namespace {

// A bootstrap of thousands of samples only runs the same fits for longer than the fuzzer's
// time limit: a number of 1000 or more after BOOTSTRAP, in whatever form (2e4, 1000.0,
// 0001000), is passed over.
bool long_bootstrap(const std::string& text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t at = upper.find("BOOT");
  if (at == std::string::npos) return false;
  for (size_t i = at; i < upper.size();) {
    const unsigned char c = static_cast<unsigned char>(upper[i]);
    char* end = nullptr;
    const double count = std::isdigit(c) || c == '.' ? std::strtod(upper.c_str() + i, &end) : 0;
    if (end == nullptr || end == upper.c_str() + i) {
      ++i;
      continue;
    }
    if (!(count < 1000)) return true;
    i = static_cast<size_t>(end - upper.c_str());
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  // The first byte chooses the command and may be any byte, a NUL too.
  if (size < 1 || !fuzz::usable(data + 1, size - 1, text) || long_bootstrap(text)) return 0;
  const char* command = data[0] & 1 ? "CNLR " : "NLR ";
  fuzz::run(std::string(fuzz::kActiveFile) +
            "MODEL PROGRAM B0=1 B1=0.1.\nCOMPUTE PRED = B0 * EXP(B1 * X).\n" + command +
            text + "\n");
  return 0;
}
