// SET: page width and length, the work-area size, the seed of the random numbers, the loop
// limit of the matrix language, the file procedures write their tables to (RESULTS='path'),
// and whether charts and character plots are drawn.
// Every setting of the command is checked before any of them takes effect.
#include <cmath>
#include "app/session.h"
#include "host/koracom.h"
#include "hostlib/files/files.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/numerics/random.h"
#include "hostlib/charts/svg.h"

namespace kora {
namespace {

struct Setting {
  const char* keyword;
  real64 low, high;   // accepted whole values
};
constexpr Setting kSettings[] = {
    {"WIDTH", 40, 255},
    {"LENGTH", 10, 99999},
    {"WORKSPACE", 64, 8388607},        // kilobytes
    {"SEED", 0, 2147483647},
    {"MXLOOPS", 1, 2147483647},        // backward jumps a MATRIX loop may take per entry
};

// Switches: CHARTS the SVG files of charts, TEXTPLOTS the character plots in the listing.
struct Switch {
  const char* keyword;
  void (*apply)(bool);
};
constexpr Switch kSwitches[] = {
    {"CHARTS", host::charts_enable},
    {"TEXTPLOTS", host::textplots_enable},
};

}  // namespace

bool cmd_set(const CommandText& cmd, Session& s) {
  Cursor c(cmd, 1);
  if (c.end()) return fail(7, "a setting such as WIDTH, LENGTH, WORKSPACE, SEED, RESULTS, CHARTS or TEXTPLOTS");
  real64 values[std::size(kSettings)];
  bool given[std::size(kSettings)] = {};
  std::string results;
  bool results_given = false;
  int switched[std::size(kSwitches)] = {};   // 0 not given, 1 on, 2 off
  while (!c.end()) {
    if (c.symbol(TC_SLASH) || c.symbol(TC_COMMA)) continue;
    if (c.word("RESULTS")) {
      c.symbol(TC_EQ);
      if (!c.string(results) || results.empty())
        return fail(305, "RESULTS takes a quoted file name");
      results_given = true;
      continue;
    }
    size_t w = 0;
    while (w < std::size(kSwitches) && !c.is_word(kSwitches[w].keyword)) ++w;
    if (w < std::size(kSwitches)) {
      c.advance();
      c.symbol(TC_EQ);
      if (c.word("ON") || c.word("YES")) switched[w] = 1;
      else if (c.word("OFF") || c.word("NO")) switched[w] = 2;
      else return fail(305, std::string(kSwitches[w].keyword) + " takes ON or OFF");
      continue;
    }
    size_t k = 0;
    while (k < std::size(kSettings) && !c.is_word(kSettings[k].keyword)) ++k;
    if (k == std::size(kSettings)) return fail(305, c.describe() + " is not a setting");
    c.advance();
    c.symbol(TC_EQ);
    real64 v = 0;
    if (!c.number(v) || v != std::floor(v) || v < kSettings[k].low || v > kSettings[k].high)
      return fail(305, std::string(kSettings[k].keyword) + " takes a whole number from " +
                           std::to_string(static_cast<int64_t>(kSettings[k].low)) + " to " +
                           std::to_string(static_cast<int64_t>(kSettings[k].high)));
    values[k] = v;
    given[k] = true;
  }
  if (given[2]) {
    const int64_t bytes = static_cast<int64_t>(values[2]) * 1024;
    if (!host::work_init(bytes)) return fail(12, std::to_string(bytes) + " bytes");
    s.workspace = bytes;
  }
  if (given[0] || given[1])
    host::page_settings(given[1] ? static_cast<int32>(values[1]) : host::page_length_setting(),
                        given[0] ? static_cast<int32>(values[0]) : CMNGLB.PAGWID);
  for (size_t w = 0; w < std::size(kSwitches); ++w)
    if (switched[w]) kSwitches[w].apply(switched[w] == 1);
  if (given[3]) host::urand_seed(static_cast<std::uint64_t>(values[3]));
  if (results_given) host::results_path(results);
  if (given[4]) CMNSYS.MXLOOP = static_cast<int32>(values[4]);
  return true;
}

}  // namespace kora
