// What every fuzz harness shares: kora run in-process on a command text in a scratch folder,
// and the invariants a run must keep, each an abort when broken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct Run {
  int status = 0;        // kora's exit status
  std::string listing;   // the listing with its messages
};

// How kora is invoked: options after the command file, the file -o names (the listing is
// read from there), and whether a bad invocation (exit status 2) is an answer.
struct Invocation {
  std::vector<std::string> options;
  std::string listing;
  bool usage = false;
};

// Runs the commands (with kora's options, e.g. "--statements") and checks the invariants:
// no internal error and no work-area block held after the run; a run that failed names a
// message number and one that printed an error did not succeed; every numeric value of the
// active file is finite (the missing value is no NaN or infinity).
Run run(const std::string& commands, const Invocation& how);
Run run(const std::string& commands, const char* option = nullptr);

// The scratch folder's path, for a harness that makes pipes and links in it.
const std::string& scratch();

// Writes bytes into a file of the scratch folder; its name, for a command to read.
std::string scratch_file(const char* name, const uint8_t* data, size_t size);

// The input as text for a command, or false when it could reach a file outside the scratch
// folder (a quoted text holding a slash) or holds a NUL byte.
bool usable(const uint8_t* data, size_t size, std::string& text);

// GET FILE on the scratch file `input`, SAVE OUTFILE to `copy`, GET FILE on the copy: the
// second reading has the first one's names, types and values, bit for bit.
void round_trip(const char* input, const char* copy);

// Aborts with the text and the listing.
[[noreturn]] void finding(const char* what, const std::string& listing);

// A small active file every procedure harness starts from: a numeric response, a
// second one, a factor of three levels, a covariate, a status and a time.
extern const char* const kActiveFile;

}  // namespace fuzz
