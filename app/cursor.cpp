// Reading a host command's tokens: the cursor, variable lists with TO, and the shared blocks
// that describe the active file to the procedures.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include "app/session.h"
#include "host/koracom.h"
#include "hostlib/messages/messages.h"

namespace kora {

// What cur() hands out past the last token, so that callers can test class, code and text without
// checking for the end first. Its class fails the word, symbol, number and string tests alike.
const Token Cursor::end_token_ = [] {
  Token t;
  t.cls = TK_END;
  return t;
}();

const Token& Cursor::cur() const { return end() ? end_token_ : cmd_.tokens[i_]; }

bool Cursor::is_word(const char* w) const {
  const Token& t = cur();
  return t.cls == TK_WORD && t.text == w;
}

// Moves on only when the word matches. A failed test leaves the position alone, so callers can try
// alternatives in turn.
bool Cursor::word(const char* w) {
  if (!is_word(w)) return false;
  advance();
  return true;
}

bool Cursor::is_symbol(int32 code) const {
  const Token& t = cur();
  return t.cls == TK_SYMBOL && t.code == code;
}

bool Cursor::symbol(int32 code) {
  if (!is_symbol(code)) return false;
  advance();
  return true;
}

// TO is refused by code and by text, which is what stops parse_varlist at it. Other keywords pass
// as names, so a command that expects one must test for it first, as cmd_list does with CASES.
bool Cursor::is_name() const {
  const Token& t = cur();
  return t.cls == TK_WORD && t.code != TC_TO && t.text != "TO";
}

// The sign is a token of its own: a minus and then 5 give -5. On failure neither the position nor
// `value` has changed.
bool Cursor::number(real64& value) {
  const size_t start = i_;
  real64 sign = 1;
  if (is_symbol(TC_MINUS)) {
    sign = -1;
    advance();
  } else if (is_symbol(TC_PLUS)) {
    advance();
  }
  if (cur().cls != TK_NUMBER) {
    // Give back a sign already passed, so that describe() names it in the caller's message.
    i_ = start;
    return false;
  }
  value = sign * cur().val;
  advance();
  return true;
}

bool Cursor::string(std::string& text) {
  if (cur().cls != TK_STRING) return false;
  text = cur().text;
  advance();
  return true;
}

std::string Cursor::describe() const {
  const Token& t = cur();
  if (t.cls == TK_END) return "the end of the command";
  if (t.cls == TK_STRING) return "'" + t.text + "'";
  return "\"" + t.text + "\"";
}

// The result is false in every case, so a caller can report and leave in one statement.
bool fail(int32 number, const std::string& detail) {
  host::report(number, 3, 3, detail);
  return false;
}

void warn(int32 number, const std::string& detail) { host::report(number, 3, 2, detail); }

bool unknown_variable(const std::string& name) { return fail(name.size() > 8 ? 708 : 701, name); }

// Appends dictionary indexes in the order written and keeps duplicates. Reading stops at the first
// token that is not a name, and the caller decides whether that token may stand there. After a
// failure `list` may be partly filled.
bool parse_varlist(Cursor& c, const host::Dictionary& dict, std::vector<int32>& list) {
  list.clear();
  while (c.is_name()) {
    const std::string first = c.cur().text;
    const int32 from = dict.find(first);
    if (from < 0) return unknown_variable(first);
    c.advance();
    if (c.cur().cls == TK_WORD && (c.cur().code == TC_TO || c.cur().text == "TO")) {
      c.advance();
      if (!c.is_name()) return fail(702, "after TO: " + c.describe());
      const std::string last = c.cur().text;
      const int32 to = dict.find(last);
      if (to < 0) return unknown_variable(last);
      // A range follows dictionary order, not the numbers in the names: ends at indexes 2 and 4
      // give 2, 3, 4. Equal ends give one variable.
      if (to < from) return fail(703, first + " TO " + last);
      c.advance();
      for (int32 k = from; k <= to; ++k) list.push_back(k);
    } else {
      list.push_back(from);
    }
  }
  if (list.empty()) return fail(702, c.describe());
  return true;
}

// These blocks are copies, so this must run after the active file, its weight or its split
// variables change. Variables are given as one-based value slots, with 0 for none: slot 0 is
// stored as 1.
void refresh_blocks() {
  const host::ActiveFile& file = host::active();
  const auto& vars = file.dict.vars;
  CMNDIC.CURDIC = file.defined ? 1 : 0;
  CMNDIC.NVALS = file.dict.nvals();
  CMNDIC.NVARS = static_cast<int32>(vars.size());
  CMNSYS.NACTVR = file.dict.nvals();
  CMNGLB.WGTVAR = file.weight >= 0 ? vars[file.weight].slot + 1 : 0;
  const int32 nsplit = static_cast<int32>(std::min<size_t>(file.split.size(), 8));
  CMNGLB.NSPLIT = nsplit;
  for (int32 k = 0; k < 8; ++k) CMNGLB.SPLVAR[k] = k < nsplit ? vars[file.split[k]].slot + 1 : 0;
  // The active file's label; a file a procedure writes is dated when it is written.
  std::memset(CMAFIL.FILLAB, ' ', sizeof CMAFIL.FILLAB);
  std::memcpy(CMAFIL.FILLAB, file.label.data(), std::min(file.label.size(), sizeof CMAFIL.FILLAB));
  std::memset(CMAFIL.FILDAT, ' ', sizeof CMAFIL.FILDAT);
  std::memset(CMAFIL.FILTIM, ' ', sizeof CMAFIL.FILTIM);
}

// The whole text must be one finite number. from_chars takes no leading plus, hence the skip.
// `value` may be overwritten even when the result is false: "12x" stores 12 and then fails at the
// x.
bool parse_number(const std::string& text, real64& value) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p < end && *p == '+') ++p;
  if (p == end) return false;
  auto [ptr, ec] = std::from_chars(p, end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace kora
