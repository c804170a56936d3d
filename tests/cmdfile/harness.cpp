// Runs kora as a child process with the listing in a file, and standard error beside it.
// Sanitizer reports get exit codes of their own, so that they never pass for "a command failed".
#include "harness.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX leaves this declaration to the program; invoke reads it to build the child's environment.
extern char** environ;

namespace cmdtest {
namespace {

// Appends after a colon so that options already set stay: detect_leaks=0 becomes
// detect_leaks=0:exitcode=97. The old text is copied before setenv, which may invalidate the
// pointer from getenv.
void add_option(const char* variable, const char* option) {
  const char* old = std::getenv(variable);
  std::string value = old && *old ? std::string(old) + ":" + option : option;
  setenv(variable, value.c_str(), 1);
}

// Static initialisation changes this process's own environment before the tests run; invoke copies
// that environment at each run and so hands the settings to kora.
const bool environment_ready = [] {
  if (*KORA_TESTPROC) setenv("KORA_TESTPROC", KORA_TESTPROC, 1);
  else unsetenv("KORA_TESTPROC");
  unsetenv("KORA_LIBDIR");
  // Both codes lie outside 0 and 1, the statuses that Clean accepts.
  add_option("ASAN_OPTIONS", "exitcode=97");
  add_option("UBSAN_OPTIONS", "exitcode=98:print_stacktrace=1");
  return true;
}();

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

// A negative start is raised to 0, so the -1 of a failed search, passed on, searches from the top
// again.
int Result::find(const std::string& text, int from) const {
  for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

std::vector<int> Result::messages() const {
  std::vector<int> numbers;
  for (const std::string& line : lines)
    for (const char* kind : {"Error ", "Warning ", "Note "}) {
      const size_t n = std::strlen(kind);
      if (line.compare(0, n, kind) != 0) continue;
      size_t end = n;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      // At least one digit and then a colon are needed: "Error 708: ..." gives 708, while a line
      // of text that begins "Error in" gives nothing.
      if (end > n && end < line.size() && line[end] == ':') numbers.push_back(std::stoi(line.substr(n, end - n)));
    }
  return numbers;
}

Workspace::Workspace() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kora-test-XXXXXX";
  // mkdtemp writes the unique name over the X's in place, so pattern holds the real directory
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

Workspace::~Workspace() {
  std::error_code ignored;
  // The error_code form does not throw when the removal fails, as a throw from a destructor would
  // end the test program.
  std::filesystem::remove_all(dir_, ignored);
}

void Workspace::write(const std::string& name, const std::string& text) const {
  std::ofstream out(path(name), std::ios::binary);
  out << text;
}

std::string Workspace::read(const std::string& name) const { return slurp(path(name)); }

Result Workspace::invoke(const std::vector<std::string>& args, const std::string& input) const {
  // Standard input is a file even when empty, so kora meets end of file instead of waiting on a
  // terminal.
  write("stdin.txt", input);
  const std::string out = path("stdout.txt"), err = path("stderr.txt"), in = path("stdin.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{KORA_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into the strings of all, so it must be complete before this loop and
  // unchanged until the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Names set or removed through env are left out here; those with a value are added below, so
    // the old value never stands beside the new one.
    if (!env_.count(entry.substr(0, entry.find('=')))) variables.push_back(entry);
  }
  for (const auto& [name, value] : env_)
    if (value) variables.push_back(name + "=" + *value);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  Result r;
  pid_t pid = 0;
  const int started = posix_spawn(&pid, KORA_BIN, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message is made from that and not from
  // errno.
  if (started != 0) throw std::runtime_error(std::string("cannot start kora: ") + std::strerror(started));
  int status = 0;
  // A signal to the test process can interrupt the wait; it is then repeated, as the output files
  // are complete only once kora has ended.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.listing = slurp(out);
  r.errors = slurp(err);
  r.lines = split_lines(r.listing);
  return r;
}

Result Workspace::run(const std::string& commands, const std::vector<std::string>& args) const {
  write("commands.cmd", commands);
  std::vector<std::string> all{"-o", path("listing.txt")};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(path("commands.cmd"));
  Result r = invoke(all);
  // Replaces the standard output that invoke stored as the listing, since -o sends the listing to
  // a file.
  r.listing = read("listing.txt");
  r.lines = split_lines(r.listing);
  return r;
}

bool have_testproc() { return *KORA_TESTPROC != '\0'; }

::testing::AssertionResult Clean(const Result& r) {
  if (r.signal) return ::testing::AssertionFailure() << "kora died of signal " << r.signal << "\n" << r.errors;
  if (r.status != 0 && r.status != 1)
    return ::testing::AssertionFailure() << "kora exited with " << r.status << "\n" << r.errors;
  // UBSan by default prints its report and lets the program go on, so the status can still be 0
  // and the text has to be searched.
  for (const char* bad : {"Sanitizer", "runtime error", "LeakSanitizer"})
    if (r.errors.find(bad) != std::string::npos) return ::testing::AssertionFailure() << r.errors;
  return ::testing::AssertionSuccess();
}

}  // namespace cmdtest
