// DATA LIST: the variables, their formats, and the cases from inline data or a text file.
// Values are separated by blanks or commas; "." or an empty field between commas is missing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_set>
#include "app/session.h"
#include "host/koracom.h"
#include "hostlib/messages/messages.h"
#include "hostlib/files/csvfile.h"
#include "hostlib/listing/utf8.h"

namespace kora {
namespace {

constexpr int32 kMaxValues = 32767;   // value slots a case may hold
constexpr int32 kMaxString = 32767;

struct NewVariable {
  std::string name;
  int32 width = 0, fmtw = 8, fmtd = 2;
};

// "X1 TO X5": the names between two numbered names with the same root.
bool expand_range(const std::string& first, const std::string& last,
                  std::vector<std::string>& names) {
  auto digits = [](const std::string& s) {
    size_t k = s.size();
    while (k > 0 && std::isdigit(static_cast<unsigned char>(s[k - 1]))) --k;
    return k;
  };
  const size_t a = digits(first), b = digits(last);
  if (a == first.size() || b == last.size() || first.substr(0, a) != last.substr(0, b))
    return fail(100, first + " TO " + last + ": a range needs two numbered names with one root");
  const std::string root = first.substr(0, a);
  const std::string from = first.substr(a), to = last.substr(b);
  if (from.size() > 8 || to.size() > 8) return fail(106, first + " TO " + last);
  const long lo = std::stol(from), hi = std::stol(to);
  if (hi < lo) return fail(703, first + " TO " + last);
  if (hi - lo >= kMaxValues) return fail(704, first + " TO " + last);
  for (long k = lo; k <= hi; ++k) {
    std::string number = std::to_string(k);
    if (number.size() < from.size()) number.insert(0, from.size() - number.size(), '0');
    names.push_back(root + number);
  }
  return true;
}

// "A8", "F8.2", "F5": a string width or a numeric print format.
bool parse_format(const std::string& text, NewVariable& v) {
  auto whole = [](const std::string& s, int32& out) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(s);
    return true;
  };
  if (text.size() >= 2 && text[0] == 'A') {
    int32 w = 0;
    if (!whole(text.substr(1), w) || w < 1 || w > kMaxString) return fail(102, text);
    v.width = w;
    v.fmtw = w;
    v.fmtd = 0;
    return true;
  }
  if (text.size() >= 2 && text[0] == 'F') {
    const size_t dot = text.find('.');
    int32 w = 0, d = 0;
    if (!whole(text.substr(1, dot == std::string::npos ? std::string::npos : dot - 1), w) ||
        (dot != std::string::npos && !whole(text.substr(dot + 1), d)) || w < 1 || w > 40 ||
        d > 16 || d >= w)
      return fail(102, text);
    v.width = 0;
    v.fmtw = w;
    v.fmtd = d;
    return true;
  }
  return fail(102, text);
}

// The variable list after the slash: names, TO ranges, and formats in parentheses that
// apply to the names since the previous format.
bool parse_variables(Cursor& c, std::vector<NewVariable>& vars) {
  size_t group = 0;
  std::unordered_set<std::string> seen;   // a list may name tens of thousands
  while (!c.end()) {
    if (c.symbol(TC_SLASH)) continue;
    if (c.symbol(TC_LPAREN)) {
      std::string text;
      while (!c.end() && !c.is_symbol(TC_RPAREN)) {
        text += c.cur().text;
        c.advance();
      }
      if (!c.symbol(TC_RPAREN)) return fail(102, "(" + text + ": no closing parenthesis");
      if (group == vars.size()) return fail(102, "(" + text + ") follows no variable");
      NewVariable format;
      if (!parse_format(text, format)) return false;
      for (size_t k = group; k < vars.size(); ++k) {
        vars[k].width = format.width;
        vars[k].fmtw = format.fmtw;
        vars[k].fmtd = format.fmtd;
      }
      group = vars.size();
      continue;
    }
    if (c.cur().cls != TK_WORD || c.cur().code == TC_TO || c.cur().text == "TO")
      return fail(100, c.describe() + " is not a variable name");
    const std::string first = c.cur().text;
    std::vector<std::string> names{first};
    c.advance();
    if (c.cur().cls == TK_WORD && (c.cur().code == TC_TO || c.cur().text == "TO")) {
      c.advance();
      if (c.cur().cls != TK_WORD) return fail(100, "TO must be followed by a name");
      const std::string last = c.cur().text;
      c.advance();
      names.clear();
      if (!expand_range(first, last, names)) return false;
    }
    if (vars.size() + names.size() > static_cast<size_t>(kMaxValues))
      return fail(704, "more than 32767 variables");
    for (const std::string& name : names) {
      if (!host::valid_name(name)) return fail(106, name);
      if (!seen.insert(name).second) return fail(101, name);
      NewVariable v;
      v.name = name;
      vars.push_back(v);
    }
  }
  if (vars.empty()) return fail(100, "no variables are named");
  return true;
}


struct DataField {
  std::string text;
  bool quoted = false;
};

// The fields of one data line. Blanks separate, and so does a comma with blanks around it;
// two commas in a row, or a comma at the start of the line, enclose an empty field.
// A field may be quoted with ' or " to hold blanks and commas ('' is one quote).
bool split_fields(const std::string& line, std::vector<DataField>& fields, std::string& error) {
  fields.clear();
  const size_t n = line.size();
  size_t i = 0;
  bool after_comma = true;   // an empty field can stand here
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  for (;;) {
    while (i < n && blank(line[i])) ++i;
    if (i == n) break;
    if (line[i] == ',') {
      if (after_comma) fields.push_back({});
      after_comma = true;
      ++i;
      continue;
    }
    DataField f;
    if (line[i] == '\'' || line[i] == '"') {
      const char quote = line[i++];
      f.quoted = true;
      for (;;) {
        if (i == n) {
          error = "a quoted value is not closed";
          return false;
        }
        if (line[i] == quote) {
          if (i + 1 < n && line[i + 1] == quote) {
            f.text.push_back(quote);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        f.text.push_back(line[i++]);
      }
    } else {
      const size_t start = i;
      while (i < n && !blank(line[i]) && line[i] != ',') ++i;
      f.text = line.substr(start, i - start);
    }
    fields.push_back(std::move(f));
    after_comma = false;
    while (i < n && blank(line[i])) ++i;
    if (i < n && line[i] == ',') {
      after_comma = true;
      ++i;
    }
  }
  return true;
}

// Builds the cases of the new file from its data lines.
class CaseBuilder {
 public:
  // `source` names the data file, empty for inline data (whose lines are the command file's).
  CaseBuilder(host::ActiveFile& file, const std::string& source)
      : file_(file), nvals_(file.dict.nvals()), source_(source) {}

  std::string where(int32 line) const {
    return (source_.empty() ? "" : source_ + ", ") + "line " + std::to_string(line);
  }
  // Cells read as system-missing because they held NA, NaN or Inf, for the note.
  int64_t words() const { return words_; }
  const std::string& word_columns() const { return word_columns_; }

  // One field into the next value; false with a message reported when it cannot be read.
  bool put(const DataField& f, int32 line) {
    const host::Variable& v = file_.dict.vars[next_];
    if (next_ == 0) file_.data.resize(file_.data.size() + static_cast<size_t>(nvals_));
    real64* slot = file_.data.data() + file_.data.size() - nvals_ + v.slot;
    if (v.width > 0) {
      char* text = reinterpret_cast<char*>(slot);
      const size_t room = static_cast<size_t>(v.width);
      const size_t k = host::utf8_cut(f.text.data(), f.text.size(), room);
      std::memcpy(text, f.text.data(), k);
      std::memset(text + k, ' ', static_cast<size_t>(v.slots()) * 8 - k);
      if (f.text.size() > room && !cut_) {
        warn(107, where(line) + ": " + v.trimmed() + " = \"" + f.text + "\"");
        cut_ = true;
      }
    } else if (!f.quoted && (f.text.empty() || f.text == ".")) {
      *slot = CMNGLB.SYSMVL;
    } else if (!f.quoted && no_number(f.text)) {
      *slot = CMNGLB.SYSMVL;
      ++words_;
      if (std::find(columns_.begin(), columns_.end(), next_) == columns_.end()) {
        columns_.push_back(next_);
        word_columns_ += (word_columns_.empty() ? " " : ", ") + v.trimmed();
      }
    } else if (!parse_number(f.text, *slot)) {
      return fail(103, where(line) + ": " + v.trimmed() + " = \"" + f.text + "\"");
    }
    if (++next_ == static_cast<int32>(file_.dict.vars.size())) {
      next_ = 0;
      ++file_.ncases;
    }
    return true;
  }
  bool partial() const { return next_ != 0; }
  int32 filled() const { return next_; }

 private:
  host::ActiveFile& file_;
  int32 nvals_;
  std::string source_;
  int32 next_ = 0;
  bool cut_ = false;
  int64_t words_ = 0;
  std::vector<int32> columns_;
  std::string word_columns_;

  // The words other tools write where there is no number: NA, NaN, Inf (any case, signed).
  static bool no_number(const std::string& text) {
    std::string t;
    for (char ch : text) t.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    if (t == "NA" || t == "NAN") return true;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
    return t == "INF" || t == "INFINITY";
  }
};

bool read_lines(const std::string& path, std::vector<host::DataLine>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const std::string why = std::strerror(errno);
    return fail(200, path + host::folder_note(path) + ": " + why);
  }
  std::string text;
  int32 number = 0;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (number == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    lines.push_back({text, ++number});
  }
  if (in.bad()) return fail(200, path + ": read error");
  return true;
}

}  // namespace

bool cmd_data_list(const CommandText& cmd, const CommandText* inline_data, bool& used_data) {
  used_data = false;
  Cursor c(cmd, 2);
  std::string path;
  bool has_file = false, list_mode = false, ok = true;
  while (ok && !c.is_symbol(TC_SLASH)) {
    if (c.word("FILE")) {
      c.symbol(TC_EQ);
      if (!c.string(path)) ok = fail(7, "FILE needs a quoted file name");
      has_file = true;
    } else if (c.word("FREE")) {
      list_mode = false;
    } else if (c.word("LIST")) {
      list_mode = true;
    } else if (c.end()) {
      ok = fail(100, "a slash and the variable names are missing");
    } else if (c.cur().cls == TK_WORD) {
      ok = fail(100, "a slash must come before the variable names, not " + c.describe());
    } else {
      ok = fail(5, c.describe());
    }
  }
  std::vector<NewVariable> vars;
  ok = ok && parse_variables(c, vars);

  // The inline data belongs to this command whether or not the command is sound.
  const CommandText* data = nullptr;
  if (!has_file && inline_data) {
    data = inline_data;
    used_data = true;
  }
  if (!ok) return false;
  if (!has_file && !data) return fail(105);
  if (data && data->unterminated) return fail(4);

  host::ActiveFile file;
  file.defined = true;
  for (const NewVariable& nv : vars) {
    host::Variable v;
    host::name8(nv.name, v.name);
    v.width = nv.width;
    v.fmtw = nv.fmtw;
    v.fmtd = nv.fmtd;
    file.dict.add(v);
  }
  if (file.dict.nvals() > kMaxValues) return fail(704, "the cases would hold more than 32767 values");

  std::vector<host::DataLine> from_file;
  if (has_file && !read_lines(path, from_file)) return false;
  const std::vector<host::DataLine>& lines = has_file ? from_file : data->data;

  CaseBuilder cases(file, has_file ? path : std::string());
  std::vector<DataField> fields;
  std::string error;
  const int32 nvars = static_cast<int32>(vars.size());
  for (const host::DataLine& line : lines) {
    if (host::attention_stop()) return false;
    if (!split_fields(line.text, fields, error)) return fail(2, cases.where(line.line) + ": " + error);
    if (list_mode) {
      if (fields.empty()) continue;
      if (static_cast<int32>(fields.size()) != nvars)
        return fail(104, cases.where(line.line) + " has " + std::to_string(fields.size()) +
                             (fields.size() == 1 ? " value, not " : " values, not ") +
                             std::to_string(nvars));
    }
    for (const DataField& f : fields)
      if (!cases.put(f, line.line)) return false;
  }
  if (cases.partial())
    return fail(104, (has_file ? path + ": the last case has " : "the last case has ") +
                         std::to_string(cases.filled()) + " of its " + std::to_string(nvars) + " values");
  if (cases.words() > 0)
    host::report(222, 4, 1, std::to_string(cases.words()) + (cases.words() == 1 ? " value" : " values") +
                                " NA, NaN or Inf became system-missing, in" + cases.word_columns());

  host::active() = std::move(file);
  refresh_blocks();
  return true;
}

}  // namespace kora
