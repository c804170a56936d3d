// The listing: whole lines, print-string lines, page control and the page banner.
// No printing routine counts against LINLFT; procedures count with LINECT and test LINLFT
// themselves. The host also knows every line written on the current page, its banner's too,
// so LINECT never leaves more room than the page has and a full page is broken anyway.
#include "hostlib/listing/listing.h"
#include <algorithm>
#include <cfloat>
#include <cstring>
#include "host/ctl/convert.h"
#include "host/ctl/listing.h"
#include "hostlib/dictionary/state.h"

namespace host {
namespace {

constexpr int32 LINEMAX = 255;   // longest print-string line
constexpr char BLANK = ' ';
constexpr int32 BANNER = 2;      // lines that start a page: a blank line and the banner

struct Listing {
  std::FILE* out = nullptr;
  int32 length = 59;
  int32 width = 132;
  int32 page = 1;               // the listing starts on page 1, without a banner
  int32 used = 0;               // lines written on the current page, its banner's too
  int32 top = 0;                // of which its banner's: none on the listing's first page
  bool pending = false;         // a new page was asked for: its banner comes with its first line
  std::string command;
  int32 indent = -1;             // text column of the message just shown, -1 when none
  bool copies = false;
  bool failed = false;
};
Listing& state() {
  static Listing listing;
  return listing;
}

std::FILE* out() { return state().out ? state().out : stdout; }

void put_line(const char* text, int32 n) {
  while (n > 0 && text[n - 1] == BLANK) --n;
  if (n > 0 && std::fwrite(text, 1, static_cast<size_t>(n), out()) != static_cast<size_t>(n))
    state().failed = true;
  if (std::fputc('\n', out()) == EOF) state().failed = true;
}

// Procedures may overwrite the page fields; fall back on the settings when they make no sense.
// PAGLEN is the room of a page below its banner.
int32 body_length(int32 length) { return std::max(length - BANNER, 1); }
int32 page_length() { return CMNGLB.PAGLEN >= 1 ? CMNGLB.PAGLEN : body_length(state().length); }
int32 page_width() {
  return (CMNGLB.PAGWID >= 1 && CMNGLB.PAGWID <= LINEMAX) ? CMNGLB.PAGWID : state().width;
}

// One blank line, then the banner: the command at the left, "Page N" at the right margin.
void banner() {
  Listing& s = state();
  ++s.page;
  s.pending = false;
  put_line("", 0);
  const std::string number = "Page " + std::to_string(s.page);
  std::string line = s.command;
  const int32 room = page_width() - static_cast<int32>(line.size() + number.size());
  line.append(static_cast<size_t>(std::max(room, 1)), BLANK).append(number);
  put_line(line.data(), static_cast<int32>(line.size()));
  s.used = s.top = BANNER;
}

// Lines the current page can still take.
int32 room() {
  const Listing& s = state();
  return s.pending ? page_length() : page_length() + BANNER - s.used;
}

void write_line(const char* text, int32 n) {
  Listing& s = state();
  if (!s.pending && s.used >= page_length() + BANNER) {   // full, though nobody counted
    s.pending = true;
    CMNGLB.LINLFT = page_length();
  }
  if (s.pending) banner();
  put_line(text, n);
  ++s.used;
}

}  // namespace

// A new listing starts on a page of its own, without a banner.
void listing_open(std::FILE* file) {
  if (state().out) std::fflush(state().out);
  state().out = file;
  state().indent = -1;
  state().used = state().top = 0;
  state().pending = false;
}

void listing_copies(bool on) { state().copies = on; }
bool listing_copies_on() { return state().copies; }
bool listing_failed() { return state().failed || std::ferror(out()) != 0; }

void listing_line(const char* text, int32 n) {
  state().indent = -1;
  write_line(text, std::max(n, 0));
}

void listing_message(const std::string& line, int32 indent) {
  write_line(line.data(), static_cast<int32>(line.size()));
  state().indent = std::max(indent, 0);
}

void page_settings(int32 length, int32 width) {
  state().length = std::max(length, 1);
  state().width = std::clamp(width, 1, LINEMAX);
  CMNGLB.PAGLEN = body_length(state().length);
  CMNGLB.PAGWID = state().width;
  if (CMNGLB.LINLFT > CMNGLB.PAGLEN) CMNGLB.LINLFT = CMNGLB.PAGLEN;
}

void command_start(const std::string& name) {
  state().command = name;
  CMNGLB.PAGLEN = body_length(state().length);
  CMNGLB.PAGWID = state().width;
  if (CMNGLB.LINLFT < 1 || CMNGLB.LINLFT > CMNGLB.PAGLEN) CMNGLB.LINLFT = CMNGLB.PAGLEN;
  CMNGLB.LINLFT = lines_left();
  if (CMNGLB.LINLFT < 1) new_page();
}

int32 page_length_setting() { return state().length; }

// The page the next line goes on.
int32 page_number() { return state().page + (state().pending ? 1 : 0); }

int32 continuation_indent() { return state().indent; }

// The banner waits for the page's first line, so a request on a page that holds nothing yet
// (but its banner) changes nothing and no page is left empty.
void new_page() {
  Listing& s = state();
  if (s.used > s.top) s.pending = true;
  CMNGLB.LINLFT = page_length();
}

// The lines left, never more than the page really has.
int32 lines_left() { return std::min(CMNGLB.LINLFT, room()); }

}  // namespace host

using host::listing_line;

namespace {

constexpr int32 LINEMAX = 255;
constexpr char BLANK = ' ';

void clamp_pos(int32& pos) { pos = std::clamp(pos, 0, LINEMAX); }

void append(char* line, int32& pos, const char* text, int32 n) {
  clamp_pos(pos);
  const int32 k = std::min(n, LINEMAX - pos);
  if (k <= 0) return;
  std::memmove(line + pos, text, static_cast<size_t>(k));
  pos += k;
}

void append_blanks(char* line, int32& pos, int32 n) {
  clamp_pos(pos);
  const int32 k = std::min(n, LINEMAX - pos);
  if (k <= 0) return;
  std::memset(line + pos, BLANK, static_cast<size_t>(k));
  pos += k;
}

int32 trimmed(const char* text, int32 n) {
  while (n > 0 && text[n - 1] == BLANK) --n;
  return n;
}

void spaced_line(const int32& spacing, const char* text, int32 n) {
  for (int32 i = 1; i < spacing; ++i) listing_line("", 0);
  listing_line(text, std::clamp(n, 0, LINEMAX));
}

// Split values print in their shortest decimal form: 2.50 shows as 2.5, 3.00 as 3.
std::string split_value(const host::Variable& v, real64 value) {
  if (v.width > 0) {
    char text[8];
    std::memcpy(text, &value, sizeof text);
    return std::string(text, static_cast<size_t>(trimmed(text, 8)));
  }
  if (value == -DBL_MAX || (CMNGLB.SYSMVL != 0 && value == CMNGLB.SYSMVL)) return ".";
  char field[40];
  const int32 width = 39, decimals = std::clamp(v.fmtd, 0, 16);
  ENCDCC(value, field, 1, width, decimals, 0.0);
  std::string text(field, static_cast<size_t>(width));
  text.erase(0, text.find_first_not_of(BLANK));
  const char dec = (CMNLOC.DECCHR == '\0' || CMNLOC.DECCHR == BLANK) ? '.' : CMNLOC.DECCHR;
  if (text.find(dec) != std::string::npos && text.find('E') == std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == dec) text.pop_back();
    if (text.empty() || text == "-") text.assign(1, '0');
  }
  return text;
}

}  // namespace

void PSBSET(char* line, int32& pos) { pos = 0; }

void PSBEND(char* line, int32& pos) { clamp_pos(pos); }

void PSBH(char* line, int32& pos, const char* text, const int32& n) { append(line, pos, text, n); }

void PSBHO(char* line, int32& pos, const char* text, const int32& first, const int32& n) {
  if (first < 1) return;
  append(line, pos, text + first - 1, n);
}

void PSBHR(char* line, int32& pos, const char* text, const int32& width) {
  const int32 n = trimmed(text, width);
  append_blanks(line, pos, width - n);
  append(line, pos, text, n);
}

void PSBI(char* line, int32& pos, const int32& value) {
  char field[16];
  int32 width = 0;
  ENCODL(value, field, 1, width);
  append(line, pos, field, width);
}

void PSBIR(char* line, int32& pos, const int32& value, const int32& width) {
  if (width <= 0) return;
  char field[LINEMAX];
  const int32 w = std::min(width, LINEMAX);
  ENCDIC(value, field, 1, w);
  append(line, pos, field, w);
}

void PSBX(char* line, int32& pos, const int32& n) { append_blanks(line, pos, n); }

// Tab: the next character goes into column col; a column behind the position moves back.
void PSBT(char* line, int32& pos, const int32& col) {
  clamp_pos(pos);
  const int32 target = std::clamp(col - 1, 0, LINEMAX);
  if (target > pos) append_blanks(line, pos, target - pos);
  pos = target;
}

void PSBA(char* line, int32& pos, CText text) { append(line, pos, text.p, trimmed(text.p, text.n)); }

void PSBCH(char* line, int32& pos, CText text) { append(line, pos, text.p, text.n); }

void PSBRR(char* line, int32& pos, const real64& x, const int32& width, const int32& decimals,
           const real64& eps) {
  if (width <= 0) return;
  char field[LINEMAX];
  const int32 w = std::min(width, LINEMAX);
  ENCDCC(x, field, 1, w, decimals, eps);
  append(line, pos, field, w);
}

// Every unit is the listing.
void PSBPRT(char* line, int32& pos, const int32& unit, const int32& spacing) {
  clamp_pos(pos);
  spaced_line(spacing, line, pos);
  pos = 0;
}

void PRTSTR(const char* text, const int32& n) { listing_line(text, std::clamp(n, 0, LINEMAX)); }

void PRTBLK(const int32& n) {
  for (int32 i = 0; i < n; ++i) listing_line("", 0);
}

void PRTLNC(const int32& unit, const int32& spacing, const char* text, const int32& n) {
  spaced_line(spacing, text, n);
}

void PRTLCC(const int32& unit, const int32& spacing, const char* text, const int32& n) {
  spaced_line(spacing, text, n);
}

// Lines a procedure did not count are on the page all the same: what is left is never more
// than the page really has.
void LINECT(const int32& n) {
  if (n < 0) return;
  const int32 left = n == 0 ? 0 : std::min(CMNGLB.LINLFT - n, host::room());
  if (left <= 0)
    host::new_page();
  else
    CMNGLB.LINLFT = left;
}

// A check comes before the lines it is for: the lines already shown are all on the page, so
// LINLFT is brought down to the room the page really has.
void LINECK(const int32& n) {
  if (n < 0) return;
  CMNGLB.LINLFT = host::lines_left();
  if (n == 0 || n >= CMNGLB.LINLFT) host::new_page();
}

void DPHEAD() { listing_line("", 0); }

void DSPLCK(const int32& kind, const int32& n) {
  CMNGLB.LINLFT = host::lines_left();
  if (n < 0 || (n > 0 && n >= CMNGLB.LINLFT) || CMNGLB.LINLFT < 1) host::new_page();
}

void DSPLST(const int32& kind, const int32& advance, const char* text, const int32& n) {
  const int32 k = std::clamp(n, 0, LINEMAX);
  const int32 indent = host::continuation_indent();
  if (advance == 0 && indent >= 0) {
    std::string line(static_cast<size_t>(indent), BLANK);
    line.append(text, static_cast<size_t>(k));
    host::listing_message(line, indent);
    return;
  }
  for (int32 i = 1; i < advance; ++i) listing_line("", 0);
  listing_line(text, k);
}

void host::split_heading(const host::Dictionary& dict, const std::vector<int32>& vars,
                         const real64* values, int32 width) {
  if (vars.empty()) return;
  std::string line = "Split file: ";
  const size_t count = std::min<size_t>(vars.size(), 8);
  for (size_t i = 0; i < count; ++i) {
    const int32 at = vars[i];
    if (at < 0 || at >= static_cast<int32>(dict.vars.size())) continue;
    const host::Variable& v = dict.vars[static_cast<size_t>(at)];
    if (i > 0) line += ", ";
    line.append(v.trimmed()).append(" = ").append(split_value(v, values[i]));
  }
  const int32 limit = (width >= 1 && width <= LINEMAX) ? width : LINEMAX;
  listing_line(line.data(), std::min(static_cast<int32>(line.size()), limit));
}

void OBSPHD(void* W, const int32& width, const int32& zero) {
  const host::ActiveFile& file = host::active();
  if (!file.defined || file.split.empty()) return;
  const std::vector<int32> vars(file.split.begin(), file.split.end());
  host::split_heading(file.dict, vars, CMNGLB.SPLVAL, width);
}

void MEMPSB(char* line, const char* text, const int32& length, const int32& bytes) {
  const std::string who(text, static_cast<size_t>(trimmed(text, std::max(length, 0))));
  const std::string note = who + " needs " + std::to_string(bytes) + " bytes of memory.";
  listing_line(note.data(), static_cast<int32>(note.size()));
}
