// Dictionary commands: missing values, variable and value labels, weight and split variables.
// Each command checks everything first and changes the dictionary only when all of it is sound.
#include <cmath>
#include <cstring>
#include <limits>
#include "app/session.h"
#include "hostlib/listing/utf8.h"

namespace kora {
namespace {

// Counted in characters, not bytes.
constexpr size_t kMaxLabel = 255;

// Reports the missing file itself, so callers just return false on null. The pointer is to the
// live active file: a write through it takes effect at once, which is why the commands collect
// their changes first.
host::ActiveFile* need_active() {
  host::ActiveFile& file = host::active();
  if (!file.defined) {
    fail(4096);
    return nullptr;
  }
  return &file;
}

// A short string value as the 8 characters of one real64 slot, blank-padded, bitwise.
real64 string_slot(const std::string& text) {
  char eight[8];
  // The blanks go in first, so "AB" becomes AB and six blanks. CaseBuilder::put pads string cells
  // the same way, which lets the two agree bit for bit.
  std::memset(eight, ' ', 8);
  std::memcpy(eight, text.data(), std::min<size_t>(text.size(), 8));
  real64 value;
  // Copied as bytes, since the result is a carrier for text and has no meaning as a number.
  // Compare such values bitwise.
  std::memcpy(&value, eight, 8);
  return value;
}

// Cut by characters, so that a label stays valid UTF-8.
std::string cut_label(const std::string& text) {
  if (host::utf8_length(text) <= kMaxLabel) return text;
  warn(107, "a label is cut to 255 characters");
  // The limit is in characters but substr counts bytes, so the prefix length has to be worked out
  // from the text.
  return text.substr(0, host::utf8_prefix(text.data(), text.size(), kMaxLabel));
}

// One missing-value set: up to three values, or a range and at most one value.
struct MissingSet {
  // Left at zero with no range, as "()" does, the set clears a variable's missing values.
  int32 nvalues = 0;
  real64 values[3] = {0, 0, 0};
  bool range = false;
  real64 lo = 0, hi = 0;
  // Which kinds of value were seen; a range counts as numbers. Both being true is an error that
  // parse_missing finds at the end.
  bool strings = false, numbers = false;
  size_t longest = 0;   // the longest string value
};

// Reads either end of a range; `low` picks the words allowed there, so LO cannot close a range nor
// HI open one. `given` is true only for a typed number, which lets the caller refuse an open end
// outside a range. On failure the cursor has not moved.
bool range_end(Cursor& c, bool low, real64& value, bool& given) {
  given = false;
  if (c.word(low ? "LO" : "HI") || c.word(low ? "LOWEST" : "HIGHEST")) {
    value = low ? -std::numeric_limits<real64>::infinity() : std::numeric_limits<real64>::infinity();
    return true;
  }
  if (c.number(value)) {
    given = true;
    return true;
  }
  return false;
}

// The values between "(" and ")", the "(" already passed.
bool parse_missing(Cursor& c, MissingSet& set) {
  while (!c.symbol(TC_RPAREN)) {
    if (c.end()) return fail(300, "the closing parenthesis is missing");
    // Commas are optional, so (1,2,9) and (1 2 9) mean the same.
    if (c.symbol(TC_COMMA)) continue;
    std::string text;
    real64 first = 0;
    bool given = false;
    if (c.string(text)) {
      // Tested before the store, so `values` is never indexed past 2.
      if (set.nvalues == 3 || (set.range && set.nvalues == 1)) return fail(300, "too many values");
      set.strings = true;
      set.longest = std::max(set.longest, text.size());
      set.values[set.nvalues++] = string_slot(text);
      continue;
    }
    // A single number is read as a low end too, because only a THRU after it tells the two apart.
    if (!range_end(c, true, first, given)) return fail(300, c.describe());
    if (c.word("THRU")) {
      real64 last = 0;
      bool last_given = false;
      if (!range_end(c, false, last, last_given)) return fail(300, "after THRU: " + c.describe());
      if (set.range) return fail(300, "only one range may be given");
      // Values may come before the range: (9, 1 THRU 5) passes with one, while (8, 9, 1 THRU 5) is
      // refused.
      if (set.nvalues > 1) return fail(300, "a range allows one further value only");
      if (first > last) return fail(300, "the range runs backwards");
      set.range = true;
      set.lo = first;
      set.hi = last;
      set.numbers = true;
      continue;
    }
    if (!given) return fail(300, "LO and HI stand only in a range");
    if (set.nvalues == 3 || (set.range && set.nvalues == 1)) return fail(300, "too many values");
    set.numbers = true;
    set.values[set.nvalues++] = first;
  }
  // Left to the end so that the order of strings and numbers in the list does not matter.
  if (set.strings && set.numbers) return fail(300, "numbers and strings mixed");
  return true;
}

}  // namespace

bool cmd_missing_values(const CommandText& cmd) {
  host::ActiveFile* file = need_active();
  if (!file) return false;
  Cursor c(cmd, 2);
  if (c.end()) return fail(7, "a variable list and its values");
  std::vector<std::pair<std::vector<int32>, MissingSet>> groups;
  while (!c.end()) {
    std::vector<int32> list;
    if (!parse_varlist(c, file->dict, list)) return false;
    if (!c.symbol(TC_LPAREN)) return fail(300, "\"(\" expected after the variables, not " + c.describe());
    MissingSet set;
    if (!parse_missing(c, set)) return false;
    for (int32 k : list) {
      const host::Variable& v = file->dict.vars[k];
      // A variable wider than one 8-byte slot accepts only the empty set.
      if (v.width > 8 && (set.nvalues > 0 || set.range)) return fail(301, v.trimmed());
      if (v.width > 0 && set.numbers) return fail(300, v.trimmed() + " is a string variable");
      if (v.width == 0 && set.strings) return fail(300, v.trimmed() + " is numeric");
      if (v.width > 0 && set.longest > static_cast<size_t>(v.width))
        return fail(300, "a value is longer than " + v.trimmed());
    }
    groups.emplace_back(std::move(list), set);
    // The slash is optional here, since the closing parenthesis already ends a group.
    c.symbol(TC_SLASH);
  }
  // Groups apply in the order written, so a variable named twice keeps the last set.
  for (const auto& [list, set] : groups)
    for (int32 k : list) {
      host::Variable& v = file->dict.vars[k];
      v.nmiss = set.nvalues;
      // Unused entries are zeroed so that nothing of an earlier, longer set remains.
      for (int32 i = 0; i < 3; ++i) v.miss[i] = i < set.nvalues ? set.values[i] : 0;
      v.hasrange = set.range;
      v.lo = set.range ? set.lo : 0;
      v.hi = set.range ? set.hi : 0;
    }
  host::missing_rules_changed();
  return true;
}

bool cmd_variable_labels(const CommandText& cmd) {
  host::ActiveFile* file = need_active();
  if (!file) return false;
  Cursor c(cmd, 2);
  if (c.end()) return fail(7, "a variable and its label");
  // One variable and its label at a time, so that a label without quotes is reported as such.
  std::vector<std::pair<int32, std::string>> labels;
  while (!c.end()) {
    if (!c.is_name()) return fail(702, c.describe());
    const int32 k = file->dict.find(c.cur().text);
    if (k < 0) return unknown_variable(c.cur().text);
    c.advance();
    std::string label;
    if (!c.string(label)) return fail(302, c.describe());
    // The cut happens while reading, so its warning can appear even when a later error refuses the
    // command.
    labels.emplace_back(k, cut_label(label));
    c.symbol(TC_SLASH);
  }
  // For a variable named twice the later label wins.
  for (const auto& [k, label] : labels) file->dict.vars[k].label = label;
  return true;
}

bool cmd_value_labels(const CommandText& cmd) {
  host::ActiveFile* file = need_active();
  if (!file) return false;
  Cursor c(cmd, 2);
  if (c.end()) return fail(7, "variables with values and labels");
  std::vector<std::pair<std::vector<int32>, std::vector<host::ValueLabel>>> groups;
  while (!c.end()) {
    std::vector<int32> list;
    if (!parse_varlist(c, file->dict, list)) return false;
    // -1 stands for no variable seen yet. parse_varlist never succeeds with an empty list, so
    // after the loop this is 0 or the widest string's width: 2 and 4 give 4.
    int32 width = -1;   // of the variables: all numeric (0), or all short strings
    for (int32 k : list) {
      const host::Variable& v = file->dict.vars[k];
      if (v.width > 8) return fail(705, v.trimmed() + ": value labels need a numeric or short string");
      if (width >= 0 && (width == 0) != (v.width == 0)) return fail(5, "numeric and string variables mixed");
      width = std::max(width, v.width);
    }
    std::vector<host::ValueLabel> pairs;
    // Only a slash or the end closes a group here; a variable name without a slash before it is
    // reported as not a value.
    while (!c.end() && !c.is_symbol(TC_SLASH)) {
      host::ValueLabel pair;
      std::string text;
      if (c.string(text)) {
        if (width == 0) return fail(5, "'" + text + "': the variables are numeric");
        if (text.size() > static_cast<size_t>(width)) return fail(5, "'" + text + "' is longer than the variables");
        pair.value = string_slot(text);
      } else if (c.number(pair.value)) {
        if (width > 0) return fail(5, "a number for string variables");
      } else {
        return fail(5, c.describe() + " is not a value");
      }
      if (!c.string(text)) return fail(302, c.describe());
      pair.label = cut_label(text);
      bool replaced = false;
      // Bitwise, because the slot may hold text. A repeated value keeps its first place and takes
      // the later label.
      for (host::ValueLabel& old : pairs)
        if (std::memcmp(&old.value, &pair.value, 8) == 0) {
          old.label = pair.label;
          replaced = true;
        }
      if (!replaced) pairs.push_back(pair);
    }
    groups.emplace_back(std::move(list), std::move(pairs));
    c.symbol(TC_SLASH);
  }
  // The new pairs replace a variable's former labels and are not merged with them. A group without
  // pairs therefore clears them.
  for (const auto& [list, pairs] : groups)
    for (int32 k : list) file->dict.vars[k].vlabels = pairs;
  return true;
}

bool cmd_weight(const CommandText& cmd) {
  host::ActiveFile* file = need_active();
  if (!file) return false;
  Cursor c(cmd, 1);
  if (c.word("OFF")) {
    // Checked before the change, so OFF with anything after it leaves the weight as it was.
    if (!c.end()) return fail(5, c.describe());
    file->weight = -1;
    refresh_blocks();
    return true;
  }
  if (!c.word("BY")) return fail(7, "BY and a variable, or OFF");
  if (!c.is_name()) return fail(702, c.describe());
  const int32 k = file->dict.find(c.cur().text);
  if (k < 0) return unknown_variable(c.cur().text);
  c.advance();
  if (!c.end()) return fail(5, c.describe());
  if (file->dict.vars[k].width > 0) return fail(303, file->dict.vars[k].trimmed());
  // Kept as a dictionary index, with -1 for none; refresh_blocks turns it into the slot number the
  // procedures see.
  file->weight = k;
  refresh_blocks();
  return true;
}

bool cmd_split_file(const CommandText& cmd) {
  host::ActiveFile* file = need_active();
  if (!file) return false;
  Cursor c(cmd, 2);
  if (c.word("OFF")) {
    if (!c.end()) return fail(5, c.describe());
    file->split.clear();
    refresh_blocks();
    return true;
  }
  if (!c.word("BY")) return fail(7, "BY and the split variables, or OFF");
  std::vector<int32> list;
  if (!parse_varlist(c, file->dict, list)) return false;
  if (!c.end()) return fail(5, c.describe());
  // SPLVAR in the shared blocks has eight entries. The count is taken after TO is expanded, so one
  // range can exceed it.
  if (list.size() > 8) return fail(304, std::to_string(list.size()) + " variables");
  for (int32 k : list)
    if (file->dict.vars[k].width > 8) return fail(705, file->dict.vars[k].trimmed() + " is a long string");
  // The order written is kept and passed on to the shared blocks.
  file->split = list;
  refresh_blocks();
  return true;
}

}  // namespace kora
