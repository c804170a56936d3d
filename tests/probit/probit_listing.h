// Reading PROBIT's listing in tests: the numbers of a line found by its text, and the data
// sets the tests share.
#pragma once
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "kora_run.h"

namespace probittest {

// The numbers on the nth line (0-based) holding `key`, read after the key; empty when there
// is no such line. A system-missing value printed as "." reads as NaN.
// A key that begins with '^' must begin the line. With an offset, the numbers of the whole line that many lines further on.
inline std::vector<double> numbers(const koratest::Result& r, const std::string& key,
                                   int nth = 0, int offset = 0) {
  const bool anchored = !key.empty() && key[0] == '^';
  const std::string text = anchored ? key.substr(1) : key;
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const size_t at = anchored ? (r.lines[i].rfind(text, 0) == 0 ? 0 : std::string::npos)
                               : r.lines[i].find(text);
    if (at == std::string::npos || nth-- > 0) continue;
    if (i + offset >= r.lines.size()) return {};
    const std::string& line = r.lines[i + offset];
    std::vector<double> found;
    const char* p = offset ? line.c_str() : line.c_str() + at + text.size();
    while (*p) {
      while (*p == ' ') ++p;
      if (!*p) break;
      if (*p == '.' && (p[1] == ' ' || p[1] == '\0')) {
        found.push_back(NAN);
        ++p;
        continue;
      }
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) {
        while (*p && *p != ' ') ++p;   // a word
        continue;
      }
      found.push_back(v);
      p = end;
    }
    return found;
  }
  return {};
}

// kora on the commands; without a charts folder the charts are turned off, so that a test
// leaves no files behind.
inline koratest::Result run(const std::string& commands, const std::string& options = "") {
  const bool charts = options.find("--charts") != std::string::npos;
  return koratest::run(charts ? commands : "SET CHARTS=OFF.\n" + commands, options);
}

// The rotenone bioassay: dose (mg/l), insects, insects killed.
inline const char* kRotenone =
    "DATA LIST FREE / dose n r.\n"
    "BEGIN DATA\n"
    "10.2 50 44\n7.7 49 42\n5.1 46 24\n3.8 48 16\n2.6 50 6\n"
    "END DATA.\n";

// Tobacco budworm moths killed by a pyrethroid, 20 per dose, by sex (1 male, 2 female).
inline const char* kBudworm =
    "DATA LIST FREE / sex dose n r.\n"
    "BEGIN DATA\n"
    "1 1 20 1\n1 2 20 4\n1 4 20 9\n1 8 20 13\n1 16 20 18\n1 32 20 20\n"
    "2 1 20 0\n2 2 20 2\n2 4 20 6\n2 8 20 10\n2 16 20 12\n2 32 20 16\n"
    "END DATA.\n"
    "VALUE LABELS sex 1 'male' 2 'female'.\n";

// A bioassay with an untreated control group (dose 0) that responds at about 10 %.
inline const char* kControl =
    "DATA LIST FREE / dose n r.\n"
    "BEGIN DATA\n"
    "0 40 4\n1 40 6\n2 40 10\n4 40 18\n8 40 29\n16 40 37\n"
    "END DATA.\n";

}  // namespace probittest
