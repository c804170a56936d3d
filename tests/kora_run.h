// Running kora on a command file and reading what it printed (listing and messages).
#pragma once
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace koratest {

struct Result {
  int status = -1;                  // exit status, -1 when kora did not exit by itself
  std::string out;                  // listing and standard error together
  std::vector<std::string> lines;
  bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
  int count(const std::string& text) const {
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  }
};

// Runs kora with the options on the command file text, in a directory of its own, so that
// files a command writes beside the listing (charts, the results file) go there and go away.
inline Result run(const std::string& commands, const std::string& options = "") {
  char dir[] = "/tmp/kora_run_XXXXXX";
  if (!::mkdtemp(dir)) return {};
  const std::string path = std::string(dir) + "/run.cmd";
  std::ofstream(path) << commands;
  const std::string line =
      std::string("cd ") + dir + " && " + KORA_BIN + " " + options + " " + path + " 2>&1";
  Result r;
  if (std::FILE* p = ::popen(line.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) r.out.append(chunk, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) r.lines.push_back(l);
  return r;
}

// Every message number printed, in order.
inline std::vector<int> numbers(const std::string& out) {
  static const std::regex kMessage("(Error|Warning|Note) ([0-9]+):");
  std::vector<int> found;
  for (std::sregex_iterator it(out.begin(), out.end(), kMessage), end; it != end; ++it)
    found.push_back(std::stoi((*it)[2]));
  return found;
}

}  // namespace koratest
