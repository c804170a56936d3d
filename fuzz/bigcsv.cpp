// The multi-core CSV reader: the input is a CSV file whose rows after the first line are
// repeated until the file passes the size the reader splits into pieces; what it read is
// saved and read again, and must come back the same.
#include <string>
#include "fuzz/driver.h"

namespace {
constexpr size_t kPast = (4u << 20) + 4096;   // the reader's piece size, and a little more
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const std::string head = eol == std::string::npos ? std::string() : input.substr(0, eol + 1);
  std::string rows = eol == std::string::npos ? input + "\n" : input.substr(eol + 1);
  if (rows.empty()) rows = head;
  std::string file = head;
  file.reserve(kPast + rows.size());
  while (file.size() < kPast) file += rows;
  fuzz::scratch_file("in.csv", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  fuzz::round_trip("in.csv", "copy.csv");
  return 0;
}
