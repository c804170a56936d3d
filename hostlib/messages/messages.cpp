// Numbered messages on the listing, the ERRFLG rule, consistency failures, numbered texts.
// Levels 3, -4 and 5 are errors and set ERRFLG; 12545 is reported as a note and never sets it.
#include "hostlib/messages/messages.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include "host/ctl/messages.h"
#include "hostlib/files/files.h"
#include "hostlib/listing/listing.h"
#include "hostlib/dictionary/state.h"

namespace host {
namespace {

constexpr int32 QUIET_ERROR = 12545;
constexpr int32 CONSISTENCY = 12301;
constexpr int32 MATH_ERROR = 13;
constexpr int32 TEXTMAX = 85;          // longest numbered text handed to a caller
constexpr const char* NO_TEXT = "Message text not available.";

struct Context {
  std::string command;
  int32 line = 0;
  int32 errors = 0;
};
Context& context() {
  static Context current;
  return current;
}

bool error_level(int32 level) { return level == 3 || level == -4 || level == 5; }

const char* label(int32 number, int32 cls, int32 level) {
  if (error_level(level) && number != QUIET_ERROR) return "Error";
  if (level == 1 || cls == 4 || number == QUIET_ERROR) return "Note";
  return "Warning";
}

int32 trimmed(const char* text, int32 n) {
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// Where a parse-time message arose: the stacked command's current token, else the command.
std::string context_line() {
  const StackedCommand& stack = stacked();
  std::string command = context().command;
  int32 line = context().line, column = 0;
  std::string token;
  const bool tokens = stack.open && !stack.tokens.empty();
  if (tokens) {
    command = stack.tokens.front().text;
    line = CMNSYM.TOKLIN;
    column = CMNSYM.TOKCOL;
    if (CMNSYM.TOKCLS != TK_END) {
      const int32 n = std::clamp(CMNSYM.TOKLEN, 0, static_cast<int32>(sizeof CMASYM.TOKTXT));
      token.assign(CMASYM.TOKTXT, static_cast<size_t>(trimmed(CMASYM.TOKTXT, n)));
    }
  }
  if (command.empty()) return std::string();
  std::string text = "  in " + command;
  if (line > 0) text += " at line " + std::to_string(line);
  if (column > 0) text += ", column " + std::to_string(column);
  if (!token.empty()) text += ", near \"" + token + "\"";
  return text;
}

}  // namespace

namespace {
std::map<int32, std::string>& pending() {
  static std::map<int32, std::string> details;
  return details;
}
}  // namespace

void pending_detail(int32 number, const std::string& detail) { pending()[number] = detail; }

void report(int32 number, int32 cls, int32 level, const std::string& given) {
  std::string detail = given;
  if (auto it = pending().find(number); it != pending().end()) {
    if (detail.empty()) detail = it->second;   // the caller knows only the number
    pending().erase(it);
  }
  const char* text = message_text(number);
  std::string body = text ? text : NO_TEXT;
  if (!detail.empty()) {
    if (!body.empty() && body.back() == '.') body.pop_back();
    body += ": " + detail;
  }
  const char* kind = label(number, cls, level);
  const std::string head = std::string(kind) + " " + std::to_string(number) + ": ";
  const int32 indent = static_cast<int32>(head.size());
  listing_message(head + body, indent);
  std::string where = cls == 3 ? context_line() : std::string();
  if (!where.empty()) listing_message(where, indent);
  // With the listing in a file, the terminal still learns what went wrong, and where.
  if (listing_copies_on() && std::strcmp(kind, "Note") != 0) {
    if (where.empty() && !context().command.empty()) {
      where = std::string("  in ").append(context().command);
      if (context().line > 0) where.append(" at line ").append(std::to_string(context().line));
    }
    size_t lead = where.find_first_not_of(' ');
    if (lead != std::string::npos) where = " (" + where.substr(lead) + ")";
    std::fprintf(stderr, "kora: %s%s\n", (head + body).c_str(), where.c_str());
  }
  if (error_level(level) && number != QUIET_ERROR) {
    CMNGLB.ERRFLG = 1;
    ++context().errors;
  }
}

void command_context(const std::string& command, int32 line) {
  pending().clear();
  context().command = command;
  context().line = line;
  context().errors = 0;
}

int32 error_count() { return context().errors; }

std::string folder_note(const std::string& path) {
  if (path.empty() || path[0] == '/') return std::string();
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return " (in the current folder)";
  return " (in the current folder, " + std::string(here) + ")";
}

}  // namespace host

namespace {
// Messages about the active file are read away from the command that raised them: they name
// the command line, and a message about one variable names the dictionary entry in hand.
constexpr int32 kNoActiveFile = 4096;
constexpr int32 kStringNotAllowed = 705;
constexpr int32 kNotInDictionary = 701;
constexpr int32 kReservedWord = 12040;   // MANOVA: the word is in the entry's name
}  // namespace

void ERROR(const int32& number, const int32& cls, const int32& level) {
  std::string detail;
  int32 shown = cls;
  if (number == kNoActiveFile || number == kStringNotAllowed) {
    shown = 3;
    const int32 n = host::trimmed(CMADIC.VARNAM, 8);
    if (number == kStringNotAllowed && n > 0)
      detail = std::string("variable ").append(CMADIC.VARNAM, static_cast<size_t>(n));
  }
  if (number == kReservedWord) {
    const int32 n = host::trimmed(CMADIC.VARNAM, 8);
    detail = std::string(CMADIC.VARNAM, static_cast<size_t>(n)).append("; rename the variable");
  }
  // A procedure that looked the current word up itself: the word is the unknown name.
  if (number == kNotInDictionary && CMNSYM.TOKCLS == TK_WORD)
    detail.assign(CMASYM.TOKTXT, static_cast<size_t>(host::trimmed(CMASYM.TOKTXT,
                                                                    std::clamp(CMNSYM.TOKLEN, 0, 255))));
  host::report(number, shown, level, detail);
}

void FIOER1(const int32& handle, const int32& status, const int32& level) {
  host::report(status, 1, level, std::string());
}

void ASSERT(CText routine, CText condition) {
  const std::string line = "**ERROR** " +
      std::string(routine.p, static_cast<size_t>(host::trimmed(routine.p, routine.n))) + " " +
      std::string(condition.p, static_cast<size_t>(host::trimmed(condition.p, condition.n)));
  host::listing_line(line.data(), static_cast<int32>(line.size()));
  ERROR(host::CONSISTENCY, 1, 3);
}

void GETTXT(const int32& number, char* line, const int32& maxlen, int32& length, int32& unused) {
  const char* text = host::message_text(number);
  length = 0;
  unused = text ? 0 : 1;
  if (!text) return;
  const int32 limit = std::min(maxlen, host::TEXTMAX);
  length = std::min(static_cast<int32>(std::strlen(text)), std::max(limit, 0));
  std::memcpy(line, text, static_cast<size_t>(length));
}

// Each "%s" takes the next insert; `count` inserts of `inslen` characters lie side by side.
void GETTXS(const int32& number, const char* insert, const int32& inslen, const int32& count,
            char* line, const int32& maxlen, int32& length) {
  length = 0;
  const char* text = host::message_text(number);
  if (!text) return;
  std::string result;
  int32 used = 0;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (used < std::max(count, 1)) {
        const char* given = insert + static_cast<size_t>(used) * std::max(inslen, 0);
        result.append(given, static_cast<size_t>(host::trimmed(given, std::max(inslen, 0))));
      }
      ++used;
      ++p;
    } else {
      result.push_back(*p);
    }
  }
  const int32 limit = std::max(std::min(maxlen, host::TEXTMAX), 0);
  length = std::min(static_cast<int32>(result.size()), limit);
  std::memcpy(line, result.data(), static_cast<size_t>(length));
}

void XCPWRT(CText text) {
  std::fwrite(text.p, 1, static_cast<size_t>(host::trimmed(text.p, text.n)), stderr);
  std::fputc('\n', stderr);
}

int32 FMATHERRQQ(CText routine, const real64& argument) {
  host::report(host::MATH_ERROR, 1, 2,
               std::string(routine.p, static_cast<size_t>(host::trimmed(routine.p, routine.n))));
  return 0;
}
