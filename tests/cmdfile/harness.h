// Running kora on a small command file in a private directory and reading its listing.
#pragma once
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cmdtest {

struct Result {
  int status = -1;                  // exit status; -1 when kora did not exit normally
  int signal = 0;                   // the signal that ended it, 0 when none
  std::string listing;              // the listing file
  std::vector<std::string> lines;   // the listing, line by line
  std::string errors;               // standard error

  // Index of the first line at or after `from` that contains `text`, -1 when none.
  int find(const std::string& text, int from = 0) const;
  bool has(const std::string& text) const { return find(text) >= 0; }
  // The message numbers printed as "Error N:", "Warning N:" or "Note N:", in order.
  std::vector<int> messages() const;
};

// A directory of its own for one test, removed with it.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  // Sets (or, with nullptr, removes) an environment variable for the runs of this workspace.
  void env(const std::string& name, const char* value) {
    env_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }

  // Runs kora on `commands` (written to a command file) with extra arguments.
  Result run(const std::string& commands, const std::vector<std::string>& args = {}) const;
  // Runs kora with exactly these arguments (no command file added).
  Result invoke(const std::vector<std::string>& args, const std::string& input = "") const;

 private:
  std::string dir_;
  std::map<std::string, std::optional<std::string>> env_;
};

// The run ended by itself with status 0 or 1 and no sanitizer report.
::testing::AssertionResult Clean(const Result& r);

// Whether the test procedure library was built.
bool have_testproc();

}  // namespace cmdtest
