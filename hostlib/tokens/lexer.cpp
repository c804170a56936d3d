// The command reader and the tokenizer: lines into commands, commands into tokens.
// Column 1 decides where a command starts; BEGIN DATA takes the lines up to END DATA raw.
#include "hostlib/tokens/lexer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "host/koracom.h"

namespace host {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool word_start(char c) { return letter(c) || c == '_' || c == '$' || c == '#' || c == '@'; }
bool word_char(char c) { return word_start(c) || digit(c); }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool blank_line(const std::string& s) {
  for (char c : s)
    if (!blank(c)) return false;
  return true;
}

char last_nonblank(const std::string& s) {
  for (size_t i = s.size(); i > 0; --i)
    if (!blank(s[i - 1]) && s[i - 1] != '\n') return s[i - 1];
  return '\0';
}

// The words of a line, upper-cased; a period ending the last one is dropped.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) out.push_back(upper(line.substr(start, i - start)));
  }
  if (!out.empty() && out.back().size() > 1 && out.back().back() == '.') out.back().pop_back();
  else if (!out.empty() && out.back() == ".") out.pop_back();
  return out;
}

bool begin_data_line(const std::string& line) {
  std::vector<std::string> w = words(line);
  return w.size() == 2 && w[0] == "BEGIN" && w[1] == "DATA";
}

// END DATA ends the inline data: the trimmed, upper-cased line starts with END, blanks, DATA.
bool end_data_line(const std::string& line) {
  std::string s = upper(line);
  size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  if (s.compare(i, 3, "END") != 0) return false;
  i += 3;
  if (i >= s.size() || !blank(s[i])) return false;
  while (i < s.size() && blank(s[i])) ++i;
  if (s.compare(i, 4, "DATA") != 0) return false;
  i += 4;
  return i == s.size() || blank(s[i]) || s[i] == '.';
}

// A comment command starts with "*" or with the word COMMENT; its text is never tokenised,
// so that quotes in it cannot raise errors.
bool comment_command(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (blank(text[i]) || text[i] == '\n')) ++i;
  if (i < text.size() && text[i] == '*') return true;
  size_t start = i;
  while (i < text.size() && word_char(text[i])) ++i;
  return upper(text.substr(start, i - start)) == "COMMENT";
}

struct Symbol {
  const char* text;
  int32 code;
};
// Longest first, so that "&**" wins over "&*" and "**" over "*".
constexpr Symbol SYMBOLS[] = {
    {"&**", TC_AMPPOWER}, {"**", TC_POWER}, {"<=", TC_LE}, {">=", TC_GE}, {"<>", TC_NE},
    {"^=", TC_NE}, {"~=", TC_NE}, {"&*", TC_AMPSTAR}, {"&/", TC_AMPSLASH},
    {"<", TC_LT}, {">", TC_GT}, {"=", TC_EQ}, {".", TC_PERIOD}, {"+", TC_PLUS},
    {"-", TC_MINUS}, {"*", TC_STAR}, {"/", TC_SLASH}, {"(", TC_LPAREN}, {")", TC_RPAREN},
    {",", TC_COMMA}, {":", TC_COLON}, {";", TC_SEMI}, {"&", TC_AMP}, {"|", TC_BAR},
    {"~", TC_TILDE}, {"!", TC_BANG}, {"?", TC_QUERY}, {"{", TC_LBRACE}, {"}", TC_RBRACE},
    {"`", TC_GRAVE},
};

struct Reserved {
  const char* word;
  int32 code;
};
constexpr Reserved RESERVED[] = {
    {"TO", TC_TO}, {"WITH", TC_WITH}, {"BY", TC_BY}, {"ALL", TC_RESERVED},
    {"AND", TC_RESERVED}, {"EQ", TC_RESERVED}, {"GE", TC_RESERVED}, {"GT", TC_RESERVED},
    {"LE", TC_RESERVED}, {"LT", TC_RESERVED}, {"NE", TC_RESERVED}, {"NOT", TC_RESERVED},
    {"OR", TC_RESERVED},
};

int32 word_code(const std::string& w) {
  for (const Reserved& r : RESERVED)
    if (w == r.word) return r.code;
  return 0;
}

// Scans one command's text. `end` excludes the period that ends the command.
class Scanner {
 public:
  Scanner(const std::string& text, int32 firstline, bool wide = false)
      : s_(text), line_(firstline), wide_(wide) {
    end_ = s_.size();
    while (end_ > 0 && (blank(s_[end_ - 1]) || s_[end_ - 1] == '\n')) --end_;
    if (end_ > 0 && s_[end_ - 1] == '.') --end_;
  }

  std::vector<Token> run(std::string& error, int32& errnum) {
    std::vector<Token> out;
    error.clear();
    errnum = 0;
    while (true) {
      skip_blanks();
      if (i_ >= end_) break;
      Token t;
      t.line = line_;
      t.col = static_cast<int32>(i_ - linestart_) + 1;
      char c = s_[i_];
      bool ok = true;
      if (c == '\'' || c == '"') ok = string(t);
      else if (number_start()) ok = number(t);
      else if (word_start(c)) word(t);
      else symbol(t);
      if (!ok) {
        errnum = errnum_;
        error = "\"" + bad_ + "\" at line " + std::to_string(t.line) + ", column " +
                std::to_string(t.col);
        break;
      }
      out.push_back(std::move(t));
    }
    return out;
  }

 private:
  const std::string& s_;
  size_t i_ = 0, end_ = 0, linestart_ = 0;
  int32 line_;
  bool wide_;                    // a well-formed number beyond the real range is a token
  int32 errnum_ = 0;
  std::string bad_;

  char at(size_t k) const { return k < end_ ? s_[k] : '\0'; }

  void skip_blanks() {
    while (i_ < end_ && (blank(s_[i_]) || s_[i_] == '\n')) {
      if (s_[i_] == '\n') {
        ++line_;
        linestart_ = i_ + 1;
      }
      ++i_;
    }
  }

  // A character that ends an operand makes a following sign an operator: X-1 is X, -, 1.
  bool operand_before() const {
    if (i_ == 0) return false;
    char p = s_[i_ - 1];
    return word_char(p) || p == ')' || p == '}';
  }

  bool number_start() const {
    char c = at(i_);
    if (digit(c)) return true;
    if (c == '.' && digit(at(i_ + 1))) return true;
    if ((c == '-' || c == '+') && !operand_before())
      return digit(at(i_ + 1)) || (at(i_ + 1) == '.' && digit(at(i_ + 2)));
    return false;
  }

  bool fail(int32 number, size_t from) {
    errnum_ = number;
    size_t stop = i_;
    while (stop < end_ && !blank(s_[stop]) && s_[stop] != '\n' && stop - from < 40) ++stop;
    bad_ = s_.substr(from, stop - from);
    return false;
  }

  bool number(Token& t) {
    size_t start = i_;
    if (s_[i_] == '-' || s_[i_] == '+') ++i_;
    while (digit(at(i_))) ++i_;
    if (at(i_) == '.') {
      ++i_;
      while (digit(at(i_))) ++i_;
    }
    if (at(i_) == 'E' || at(i_) == 'e') {
      ++i_;
      if (at(i_) == '+' || at(i_) == '-') ++i_;
      if (!digit(at(i_))) return fail(LEX_NUMBER, start);
      while (digit(at(i_))) ++i_;
    }
    // A second decimal point or a letter glued to the number is no number at all.
    if (word_char(at(i_)) || at(i_) == '.') return fail(LEX_NUMBER, start);
    t.cls = TK_NUMBER;
    t.text = s_.substr(start, i_ - start);
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    bool negative = *first == '-';
    if (*first == '-' || *first == '+') ++first;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    const bool range = wide_ && ec == std::errc::result_out_of_range && ptr == last;
    if (range) value = HUGE_VAL;   // no real: the reader converts the text and reports it
    else if (ec != std::errc() || ptr != last) return fail(LEX_NUMBER, start);
    t.val = negative ? -value : value;
    return true;
  }

  // Quoted text ends on its own line; a doubled quote stands for one.
  bool string(Token& t) {
    size_t start = i_;
    char quote = s_[i_++];
    std::string text;
    while (true) {
      if (i_ >= end_ || s_[i_] == '\n') {
        // The period that ends the command may have been the last character of the text.
        return fail(LEX_STRING, start);
      }
      if (s_[i_] == quote) {
        if (at(i_ + 1) == quote) {
          text.push_back(quote);
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      text.push_back(s_[i_++]);
    }
    t.cls = TK_STRING;
    t.text = std::move(text);
    return true;
  }

  // Letters, digits, _ $ # @ and inner periods; a period must be followed by a word character.
  void word(Token& t) {
    size_t start = i_;
    while (i_ < end_) {
      if (word_char(s_[i_])) ++i_;
      else if (s_[i_] == '.' && word_char(at(i_ + 1))) ++i_;
      else break;
    }
    t.cls = TK_WORD;
    t.text = upper(s_.substr(start, i_ - start));
    t.code = word_code(t.text);
  }

  void symbol(Token& t) {
    t.cls = TK_SYMBOL;
    for (const Symbol& sym : SYMBOLS) {
      size_t n = std::strlen(sym.text);
      if (i_ + n <= end_ && s_.compare(i_, n, sym.text) == 0) {
        t.code = sym.code;
        t.text = sym.text;
        i_ += n;
        return;
      }
    }
    // Anything else is one character; a multi-byte character stays whole.
    size_t start = i_++;
    while (i_ < end_ && (static_cast<unsigned char>(s_[i_]) & 0xC0) == 0x80) ++i_;
    t.code = TC_OTHER;
    t.text = s_.substr(start, i_ - start);
  }
};

}  // namespace

std::vector<Token> tokenize(const std::string& text, int32 firstline, std::string& error,
                            int32& errnum) {
  return Scanner(text, firstline).run(error, errnum);
}

std::vector<Token> tokenize_wide(const std::string& text, int32 firstline, std::string& error,
                                 int32& errnum) {
  return Scanner(text, firstline, true).run(error, errnum);
}

std::vector<Token> tokenize(const std::string& text, int32 firstline, std::string& error) {
  int32 errnum = 0;
  return tokenize(text, firstline, error, errnum);
}

CommandReader::CommandReader(std::istream& in, CommandNames names) : in_(in), names_(names) {}

bool CommandReader::getline(std::string& s, int32& number) {
  if (pending_) {
    pending_ = false;
    s = std::move(pendtext_);
    number = pendline_;
    return true;
  }
  if (!std::getline(in_, s)) return false;
  if (!s.empty() && s.back() == '\r') s.pop_back();
  number = ++lineno_;
  if (number == 1 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);   // byte-order mark
  return true;
}

// Column 1 holds a comment's "*" or a word the command table knows.
bool CommandReader::starts_command(const std::string& line) const {
  if (line.empty() || blank(line[0])) return false;
  if (line[0] == '*') return true;
  if (!word_start(line[0])) return false;
  size_t n = 1;
  while (n < line.size() && word_char(line[n])) ++n;
  std::string word = upper(line.substr(0, n));
  return names_ == nullptr || word == "COMMENT" || names_(word);
}

// The lines of one command, joined; false at the end of the file. Blank lines inside the
// command stay in its text, so tokens keep the lines they stood on.
bool CommandReader::collect(std::string& text, int32& first) {
  std::string line;
  int32 number = 0;
  noperiod_ = false;
  do {
    if (!getline(line, number)) return false;
  } while (blank_line(line));
  text = line;
  first = number;
  if (last_nonblank(line) == '.' || begin_data_line(line)) return true;
  std::string blanks;
  while (getline(line, number)) {
    if (blank_line(line)) {
      blanks += '\n';
      continue;
    }
    if (starts_command(line)) {
      pending_ = true;
      pendtext_ = std::move(line);
      pendline_ = number;
      noperiod_ = true;
      return true;
    }
    text += blanks;
    blanks.clear();
    text += '\n';
    text += line;
    if (last_nonblank(line) == '.') return true;
  }
  return true;
}

void CommandReader::read_data(CommandText& cmd) {
  std::string line;
  int32 number = 0;
  while (getline(line, number)) {
    if (end_data_line(line)) return;
    cmd.data.push_back({line, number});
  }
  cmd.unterminated = true;
}

bool CommandReader::next(CommandText& cmd, std::string& error) {
  cmd = CommandText();
  error.clear();
  std::string text;
  int32 first = 0;
  while (collect(text, first)) {
    if (comment_command(text)) continue;
    std::vector<Token> tokens = tokenize(text, first, error, cmd.errnum);
    if (tokens.empty() && error.empty()) continue;  // a lone period
    cmd.tokens = std::move(tokens);
    cmd.line = first;
    cmd.noperiod = noperiod_ && !comment_command(text);
    cmd.text = std::move(text);
    if (error.empty() && cmd.tokens.size() == 2 && cmd.tokens[0].cls == TK_WORD &&
        cmd.tokens[0].text == "BEGIN" && cmd.tokens[1].text == "DATA")
      read_data(cmd);
    return true;
  }
  return false;
}

}  // namespace host
