// The token stack of the procedure in progress, keyword matching and the name routines.
// A position is a 1-based token index; 0 is before the command name, count + 1 its end.
#include "host/ctl/tokens.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "hostlib/dictionary/state.h"
#include "hostlib/tokens/tokens.h"

namespace host {

StackedCommand& stacked() {
  static StackedCommand command;
  return command;
}

void stack_command(const std::vector<Token>& tokens) {
  StackedCommand& s = stacked();
  s.tokens = tokens;
  s.open = false;
}

void unstack() {
  StackedCommand& s = stacked();
  s.tokens.clear();
  s.open = false;
}

}  // namespace host

namespace {

constexpr int32 TEXTMAX = static_cast<int32>(sizeof CMASYM.TOKTXT);

int32 token_count() {
  const host::StackedCommand& s = host::stacked();
  return s.open ? static_cast<int32>(s.tokens.size()) : 0;
}

// Makes token `index` current; past the last token the current token is the end.
void load(int32 index) {
  const host::StackedCommand& s = host::stacked();
  const int32 count = token_count();
  std::memset(CMASYM.TOKTXT, ' ', sizeof CMASYM.TOKTXT);
  CMNSYM.TOKIDX = index;
  if (index < 1 || index > count) {
    CMNSYM.TOKIDX = count + 1;
    CMNSYM.TOKVAL = 0;
    CMNSYM.TOKCLS = TK_END;
    CMNSYM.TOKLEN = 0;
    CMNSYM.TOKCOD = 0;
    CMNSYM.TOKLIN = count > 0 ? s.tokens.back().line : 0;
    CMNSYM.TOKCOL = 0;
    return;
  }
  const host::Token& t = s.tokens[static_cast<size_t>(index - 1)];
  const int32 n = std::min(static_cast<int32>(t.text.size()), TEXTMAX);
  std::memcpy(CMASYM.TOKTXT, t.text.data(), static_cast<size_t>(n));
  CMNSYM.TOKVAL = t.val;
  CMNSYM.TOKCLS = t.cls;
  CMNSYM.TOKLEN = n;
  CMNSYM.TOKCOD = t.code;
  CMNSYM.TOKLIN = t.line;
  CMNSYM.TOKCOL = t.col;
}

char up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// A text argument without its trailing blanks, upper-cased.
std::string word_of(CText t) {
  int32 n = std::max(t.n, 0);
  while (n > 0 && t.p[n - 1] == ' ') --n;
  std::string w(t.p, static_cast<size_t>(n));
  for (char& c : w) c = up(c);
  return w;
}

std::string entry_of(KeyTable table, int32 k) {
  const char* e = table.p + static_cast<size_t>(k) * static_cast<size_t>(table.stride);
  int32 n = 8;
  while (n > 0 && e[n - 1] == ' ') --n;
  std::string w(e, static_cast<size_t>(n));
  for (char& c : w) c = up(c);
  return w;
}

// An exact match on the first 8 characters goes before any abbreviation, so that a keyword
// that is a prefix of an earlier entry (TABLE after TABLES) can still be given.
int32 keyword_index(CText token, KeyTable table, int32 n) {
  std::string word = word_of(token);
  if (word.empty() || n <= 0) return 0;
  std::string key = word.substr(0, 8);
  for (int32 k = 0; k < n; ++k)
    if (entry_of(table, k) == key) return k + 1;
  if (word.size() < 3 || word.size() > 8) return 0;
  for (int32 k = 0; k < n; ++k) {
    std::string entry = entry_of(table, k);
    if (entry.size() >= word.size() && entry.compare(0, word.size(), word) == 0) return k + 1;
  }
  return 0;
}

const char* bytes(const void* p) { return static_cast<const char*>(p); }

}  // namespace

void SSTACK(void* W, int32& pos, const flag& reread, int32& status) {
  host::StackedCommand& s = host::stacked();
  s.open = !s.tokens.empty();
  pos = 0;
  status = s.open ? 0 : 1;
}

bool QSTACK(void* W, int32& pos, const flag& reread, const int32& mode) {
  int32 status = 0;
  SSTACK(W, pos, reread, status);
  return status == 0;
}

void STATOP(CText name1, const int32& i1, CText name2, const int32& i2, void* W) {}

void SSNXT1(void* W, int32& pos) {
  const int32 count = token_count();
  pos = std::clamp(pos, 0, count) + 1;
  load(pos);
  pos = CMNSYM.TOKIDX;
}

void SSETPT(void* W, int32& pos, const int32& k) { pos = std::clamp(k, 0, token_count()); }

void SSDIRS(void* W, int32& pos, const int32& index) {
  SSETPT(W, pos, index > 0 ? index - 1 : 0);
  SSNXT1(W, pos);
}

void SSDELS(void* W, int32& pos) {
  host::stacked().open = false;
  pos = 0;
}

bool QABMCH(CText token, KeyTable table, const int32& n, int32& index) {
  index = keyword_index(token, table, n);
  return index != 0;
}

bool QABEQL(CText token, CText keyword, const int32& n) {
  for (int32 i = 0; i < n; ++i) {
    char a = i < token.n ? up(token.p[i]) : ' ';
    char b = i < keyword.n ? up(keyword.p[i]) : ' ';
    if (a != b) return false;
  }
  return true;
}

// Sub-keywords are words; a quoted string or a symbol never matches one.
bool QEQUAL(CText word3) {
  if (CMNSYM.TOKCLS != TK_WORD) return false;
  for (int32 i = 0; i < 3; ++i) {
    char a = up(CMASYM.TOKTXT[i]);
    char b = i < word3.n ? up(word3.p[i]) : ' ';
    if (a != b) return false;
  }
  return true;
}

int32 IABNDX(CText word, KeyTable table, const int32& n) { return keyword_index(word, table, n); }

int32 IW8NDX(CText word, KeyTable table, const int32& n) { return keyword_index(word, table, n); }

// Exact and case-sensitive; the shorter of key and entry counts as blank-padded.
int32 IWDNDX(CText key, const char* table, const int32& keylen, const int32& entlen,
             const int32& n) {
  if (entlen <= 0 || keylen < 0) return 0;
  const int32 width = std::max(keylen, entlen);
  for (int32 k = 0; k < n; ++k) {
    const char* e = table + static_cast<size_t>(k) * static_cast<size_t>(entlen);
    bool same = true;
    for (int32 i = 0; i < width && same; ++i) {
      char a = i < keylen && i < key.n ? key.p[i] : ' ';
      char b = i < entlen ? e[i] : ' ';
      same = a == b;
    }
    if (same) return k + 1;
  }
  return 0;
}

bool QMTQI8(const void* name, const void* list, const int32& n, int32& index) {
  index = 0;
  // The current word handed over whole when it is longer than 8 characters: it matches as
  // the variable made from a column of that name, never by its first 8 characters.
  char made[8];
  const int32 toklen = std::clamp(CMNSYM.TOKLEN, 0, static_cast<int32>(sizeof CMASYM.TOKTXT));
  if (name == CMASYM.TOKTXT && CMNSYM.TOKCLS == TK_WORD && toklen > 8) {
    const host::Dictionary& dict = host::active().dict;
    const int32 at = host::active().defined
                         ? dict.find(std::string(CMASYM.TOKTXT, static_cast<size_t>(toklen)))
                         : -1;
    if (at < 0) return false;
    std::memcpy(made, dict.vars[static_cast<size_t>(at)].name, 8);
    name = made;
  }
  for (int32 k = 0; k < n; ++k)
    if (std::memcmp(name, bytes(list) + 8 * static_cast<size_t>(k), 8) == 0) {
      index = k + 1;
      return true;
    }
  return false;
}

bool QMTQI8(const void* name, const void* list, const int32& n) {
  int32 index = 0;
  return QMTQI8(name, list, n, index);
}

bool QSIMTC(const int32& value, const int32* list, const int32& n, int32& index) {
  index = 0;
  for (int32 k = 0; k < n; ++k)
    if (list[k] == value) {
      index = k + 1;
      return true;
    }
  return false;
}

bool QIMTC(const int32& value, const int32* list, const int32& n, int32& index) {
  return QSIMTC(value, list, n, index);
}

bool QDINT(const real64& x) { return std::isfinite(x) && x == std::floor(x); }

int32 INAMCP(const void* a, const void* b) {
  int c = std::memcmp(a, b, 8);
  return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

namespace {
bool same_text(const char* a, int32 posa, const char* b, int32 posb, int32 n) {
  if (n <= 0) return true;
  if (posa < 1 || posb < 1) return false;
  return std::memcmp(a + posa - 1, b + posb - 1, static_cast<size_t>(n)) == 0;
}
}  // namespace

bool QCMPNN(const void* a, const int32& posa, const void* b, const int32& posb, const int32& n) {
  return same_text(bytes(a), posa, bytes(b), posb, n);
}

bool QCMPCC(const char* a, const int32& posa, const char* b, const int32& posb, const int32& n) {
  return same_text(a, posa, b, posb, n);
}

bool QCMPCN(const char* a, const int32& posa, const void* b, const int32& posb, const int32& n) {
  return same_text(a, posa, bytes(b), posb, n);
}

bool QCMPNC(const void* a, const int32& posa, const char* b, const int32& posb, const int32& n) {
  return same_text(bytes(a), posa, b, posb, n);
}

bool QCHEQL(const char& a, const char& b) { return a == b; }

bool QCHNEQ(const char& a, const char& b) { return a != b; }

bool QBLNKC(const char* text, const int32& n) {
  for (int32 i = 0; i < n; ++i)
    if (text[i] != ' ') return false;
  return true;
}

bool QBLNKN(const void* text, const int32& n) { return QBLNKC(bytes(text), n); }

// Records are equal value by value; identical bit patterns count as equal too.
bool QOBVEQ(const real64* a, const real64* b, const int32& n) {
  for (int32 i = 0; i < n; ++i)
    if (!(a[i] == b[i]) && std::memcmp(&a[i], &b[i], sizeof(real64)) != 0) return false;
  return true;
}

// The number is the trailing run of digits without leading zeros ("X007" is X00 and 7,
// "X0" is X and 0), so that JOIN of the two parts gives the name back; -1 when none.
void SPLIT(const void* name, void* root, int32& number) {
  char text[8];
  std::memcpy(text, name, 8);
  int32 n = 8;
  while (n > 0 && text[n - 1] == ' ') --n;
  int32 start = n;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  while (start < n - 1 && text[start] == '0') ++start;
  number = -1;
  if (start < n && start > 0) {
    number = 0;
    for (int32 i = start; i < n; ++i) number = number * 10 + (text[i] - '0');
  } else {
    start = n;
  }
  char out[8];
  std::memset(out, ' ', 8);
  std::memcpy(out, text, static_cast<size_t>(start));
  std::memcpy(root, out, 8);
}

// Root and number side by side; when they do not fit into 8 characters the root gives up
// its last characters, so that distinct numbers still give distinct names.
void JOIN(const void* root, const int32& number, void* name) {
  char text[8];
  std::memcpy(text, root, 8);
  int32 n = 8;
  while (n > 0 && text[n - 1] == ' ') --n;
  std::string digits = number >= 0 ? std::to_string(number) : std::string();
  int32 keep = std::min(n, std::max(8 - static_cast<int32>(digits.size()), 1));
  std::string result = std::string(text, static_cast<size_t>(keep)) + digits;
  result.resize(8, ' ');
  std::memcpy(name, result.data(), 8);
}

// 0 a valid name; 2 bad first character (a name starts with a letter or @); 3 a bad
// character later, or a final period; 4 longer than 8; 5 a reserved word. Whether the name
// exists already is the caller's question: the callers report or resolve a clash themselves.
int32 DIVART(const int32& length, CText name) {
  int32 n = std::clamp(length, 0, std::max(name.n, 0));
  while (n > 0 && name.p[n - 1] == ' ') --n;
  if (n == 0) return 2;
  if (n > 8) return 4;
  std::string w(name.p, static_cast<size_t>(n));
  for (char& c : w) c = up(c);
  if (!std::isalpha(static_cast<unsigned char>(w[0])) && w[0] != '@') return 2;
  for (char c : w)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '@' &&
        c != '#' && c != '$')
      return 3;
  if (w.back() == '.') return 3;
  static const char* const RESERVED[] = {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE",
                                         "LT", "NE", "NOT", "OR", "TO", "WITH"};
  for (const char* r : RESERVED)
    if (w == r) return 5;
  return 0;
}
