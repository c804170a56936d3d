// A data file beside the command file: the input is the commands, a line "====", then the
// bytes of data.csv in the scratch folder, which the commands read and write.
#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find("\n====\n");
  if (cut == std::string::npos) return 0;
  std::string text;
  if (!fuzz::usable(data, cut + 1, text)) return 0;
  fuzz::scratch_file("data.csv", data + cut + 6, size - cut - 6);
  fuzz::run(text);
  return 0;
}
