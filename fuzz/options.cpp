// kora's command-line options: the input's first line is the options, split at blanks and
// given after the command file, the rest is the command file.
#include <getopt.h>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>
#include "fuzz/driver.h"

namespace {

// kora's own table, for the harness to know where -o sends the listing.
constexpr struct option kOptions[] = {
    {"output", required_argument, nullptr, 'o'},     {"workspace", required_argument, nullptr, 'w'},
    {"charts", required_argument, nullptr, 'c'},     {"check", no_argument, nullptr, 'k'},
    {"statements", no_argument, nullptr, 's'},       {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},          {nullptr, 0, nullptr, 0},
};

// Bytes a work-area size asks for, as kora reads it; 0 when it does not read as one.
uint64_t bytes(const char* text) {
  uint64_t value = 0;
  size_t i = 0;
  for (; std::isdigit(static_cast<unsigned char>(text[i])) && value < (1ull << 40); ++i)
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  switch (std::toupper(static_cast<unsigned char>(text[i]))) {
    case 'K': return value << 10;
    case 'M': return value << 20;
    case 'G': return value << 30;
    default: return value;
  }
}

// The options parsed as kora parses them: false for a work area past the fuzzer's memory;
// `listing` is the file the last -o names.
bool look(std::vector<std::string> args, std::string& listing) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  opterr = 0;
  optind = 0;   // a full restart, whatever the last parse left
  bool fits = true;
  for (int code; (code = getopt_long(static_cast<int>(args.size()), argv.data(), ":ho:",
                                     kOptions, nullptr)) != -1;) {
    if (code == 'o') listing = optarg;
    if (code == 'w' && bytes(optarg) > (64u << 20)) fits = false;
  }
  optind = 0;
  return fits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  if (!fuzz::usable(data, size, text)) return 0;
  const size_t eol = text.find('\n');
  const std::string line = text.substr(0, eol);
  // No option names a file outside the scratch folder.
  if (line.find('/') != std::string::npos) return 0;
  fuzz::Invocation how;
  for (size_t at = 0; at < line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) how.options.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  std::vector<std::string> args = {"kora", "--workspace=1M", "run.cmd"};
  args.insert(args.end(), how.options.begin(), how.options.end());
  if (!look(args, how.listing)) return 0;
  how.usage = true;
  fuzz::run(eol == std::string::npos ? std::string() : text.substr(eol + 1), how);
  return 0;
}
