// The in-process run of kora: its own main on files in a scratch folder of the harness, the
// folder emptied after each run, and the checks of every run.
#include "fuzz/driver.h"
#include <dirent.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <vector>
#include <sstream>
#include <fcntl.h>
#include "hostlib/dictionary/state.h"
#include "hostlib/memory/memory.h"

int kora_app_main(int argc, char** argv);   // kora's main, renamed in the harness build

namespace fuzz {
namespace {

void remove_folder();

// Never destroyed: the handler that removes it runs after the statics are gone.
const std::string& folder() {
  static const std::string* const path = [] {
    char dir[] = "/tmp/kora-fuzz-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    std::atexit(remove_folder);
    return new std::string(dir);
  }();
  return *path;
}

// At the end of the fuzzing the scratch folder goes, with whatever the last run left there.
void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder(), ignored);
}

// What a run wrote (SAVE, WRITE, charts, results, a chart folder) goes, so that no run sees
// the last one's; but files named keep-, which the next run reads.
void empty_folder() {
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(folder(), ignored)) {
    if (e.path().filename().string().rfind("keep-", 0) == 0) continue;
    std::filesystem::remove_all(e.path(), ignored);
  }
}

// The internal-error line MATRIX prescribes for CALL ERROR with a code that is no integer
// constant: asked for by the program, so no finding.
constexpr const char* kCallErrorLine = "**ERROR** CGNHLT.";

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The numbers of the messages of a kind ("Error", "Warning", "Note") in the listing.
std::vector<int> numbers(const std::string& listing, const std::string& kind) {
  std::vector<int> found;
  const std::string head = kind + " ";
  for (size_t at = listing.find(head); at != std::string::npos; at = listing.find(head, at + 1)) {
    size_t end = at + head.size();
    int number = 0;
    while (end < listing.size() && std::isdigit(static_cast<unsigned char>(listing[end])) &&
           number < 1000000)
      number = number * 10 + (listing[end++] - '0');
    if (end > at + head.size() && end < listing.size() && listing[end] == ':')
      found.push_back(number);
  }
  return found;
}

void check(const Run& r, bool usage) {
  const std::vector<int> errors = numbers(r.listing, "Error");
  size_t internal = 0;
  for (const char* kind : {"Error", "Warning", "Note"})
    for (const int number : numbers(r.listing, kind)) {
      // Every internal error ("**ERROR**" and its routine) reports 12301.
      if (number == 12301) ++internal;
      if (number == 10) finding("a work-area block left behind", r.listing);
    }
  if (internal > count(r.listing, kCallErrorLine))
    finding("an internal consistency failure", r.listing);
  // MANOVA refuses a name given as both factor and variable with an unnumbered line.
  const bool unnumbered = r.listing.find(" *** ERROR ***  ") != std::string::npos;
  if (r.status == 1 && errors.empty() && !unnumbered)
    finding("a failed run without a message number", r.listing);
  if (r.status == 0 && !errors.empty()) finding("an error in a run that succeeded", r.listing);
  if (r.status == 2 && usage) return;
  if (r.status != 0 && r.status != 1) finding("an exit status other than 0 or 1", r.listing);
  const host::ActiveFile& file = host::active();
  if (!file.defined) return;
  const int32 width = file.dict.nvals();
  for (const host::Variable& v : file.dict.vars) {
    if (v.width != 0) continue;
    for (int64_t c = 0; c < file.ncases; ++c) {
      const real64 x = file.data[static_cast<size_t>(c * width + v.slot)];
      if (!std::isfinite(x)) finding("a value that is not finite in the active file", r.listing);
    }
  }
}

}  // namespace

const char* const kActiveFile =
    "DATA LIST FREE / Y1 Y2 A X STATUS TIME.\n"
    "BEGIN DATA\n"
    "3.1 2.0 1 0.5 1 4\n4.2 2.5 1 1.5 0 7\n5.0 3.1 2 2.5 1 2\n6.3 2.9 2 3.0 1 9\n"
    "2.2 4.0 3 4.5 0 5\n7.5 4.4 3 5.5 1 3\n4.4 1.0 1 6.0 1 8\n5.9 3.3 2 1.0 0 6\n"
    "6.6 2.2 3 2.0 1 1\n3.9 3.8 1 7.0 1 10\n"
    "END DATA.\n";

[[noreturn]] void finding(const char* what, const std::string& listing) {
  std::fprintf(stderr, "==== kora fuzz finding: %s\n%s\n====\n", what, listing.c_str());
  std::abort();
}

std::string scratch_file(const char* name, const uint8_t* data, size_t size) {
  const std::string path = folder() + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                               static_cast<std::streamsize>(size));
  return name;
}

bool usable(const uint8_t* data, size_t size, std::string& text) {
  text.assign(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return false;
  char quote = 0;
  for (const char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
      else if (c == '/' || c == '\n') return false;
    } else if (c == '\'' || c == '"') {
      quote = c;
    }
  }
  return true;
}

namespace {

// A block still held after the run would make the next run's work area fail: the finding
// names it here, blaming this input, and the work area starts afresh.
void check_blocks(const Run& r) {
  const std::vector<host::HeldBlock> held = host::work_held();
  if (held.empty()) return;
  std::string what = "a work-area block held after the run:";
  for (const host::HeldBlock& b : held)
    what += " location " + std::to_string(b.loc) + " of " + std::to_string(b.bytes) +
            " bytes" + (b.host ? " (the host's)" : "") + ";";
  host::work_reset();
  finding(what.c_str(), r.listing);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

const std::string& scratch() { return folder(); }

Run run(const std::string& commands, const char* option) {
  Invocation how;
  if (option) how.options.push_back(option);
  return run(commands, how);
}

Run run(const std::string& commands, const Invocation& how) {
  const std::string& dir = folder();
  std::ofstream(dir + "/run.cmd", std::ios::binary) << commands;
  // kora runs in the scratch folder with its listing on standard output, caught in a file:
  // the sanitizers' reports stay on standard error.
  const int home = ::open(".", O_RDONLY | O_DIRECTORY);
  const int saved = ::dup(1);
  const int listing = ::open((dir + "/run.lst").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (home < 0 || saved < 0 || listing < 0 || ::chdir(dir.c_str()) != 0) std::abort();
  std::fflush(stdout);
  ::dup2(listing, 1);
  ::close(listing);
  std::vector<std::string> args = {"kora", "--workspace=1M", "run.cmd"};
  args.insert(args.end(), how.options.begin(), how.options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Run r;
  r.status = kora_app_main(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  if (::fchdir(home) != 0) std::abort();
  ::close(home);
  r.listing = slurp(dir + "/run.lst");
  if (!how.listing.empty()) r.listing += slurp(dir + "/" + how.listing);
  check(r, how.usage);
  check_blocks(r);
  empty_folder();
  return r;
}

void round_trip(const char* input, const char* copy) {
  const std::string name = std::string("keep-") + copy;
  const Run first = run(std::string("GET FILE='") + input + "'.\nSAVE OUTFILE='" + name + "'.\n");
  if (first.status != 0) {
    std::remove((folder() + "/" + name).c_str());
    return;
  }
  const host::ActiveFile before = host::active();
  const Run second = run("GET FILE='" + name + "'.\n");
  std::remove((folder() + "/" + name).c_str());
  if (second.status != 0) finding("GET refuses the file SAVE wrote", second.listing);
  const host::ActiveFile& after = host::active();
  const std::string both = first.listing + second.listing;
  if (after.dict.vars.size() != before.dict.vars.size() || after.ncases != before.ncases)
    finding("the copy has other variables or cases", both);
  for (size_t k = 0; k < before.dict.vars.size(); ++k) {
    const host::Variable &a = before.dict.vars[k], &b = after.dict.vars[k];
    if (std::memcmp(a.name, b.name, sizeof a.name) != 0 || a.width != b.width)
      finding("the copy has another name or type", both);
  }
  if (before.data.size() != after.data.size() ||
      (!before.data.empty() &&
       std::memcmp(before.data.data(), after.data.data(), before.data.size() * sizeof(real64)) != 0))
    finding("the copy has other values", both);
}

}  // namespace fuzz
