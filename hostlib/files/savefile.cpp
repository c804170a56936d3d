// Saved data files as CSV: header row of names, one record per case, RFC 4180 quoting.
// Reading streams the file through one reused buffer; numeric cells never become strings.
#include "hostlib/files/savefile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>
#include "host/koracom.h"
#include "hostlib/messages/messages.h"
#include "hostlib/listing/utf8.h"

namespace host {
namespace {

constexpr size_t kChunk = 4u << 20;       // bytes read per read() call
constexpr int32 kMaxWidth = 32767;        // longest string a column may hold
constexpr int32 kMaxColumns = 32767;
constexpr int32 kStopped = 11;            // the user's stop key
constexpr int32 kMaxDecimals = 16;        // print decimals of a column read from a file
constexpr int32 kMaxWholeDigits = 15;     // larger values print in exponent form
constexpr int32 kMaxPrintWidth = 40;

std::string os_error() { return std::strerror(errno); }

// One field of the record being parsed. Quoted fields whose text had to be rewritten
// ("" inside) live in the record's scratch string, the others in the read buffer.
struct Field {
  size_t off = 0, n = 0;
  bool quoted = false, owned = false;
};

// A CSV file read record by record through a buffer that is refilled as it drains.
class RecordSource {
 public:
  ~RecordSource() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open(const std::string& path, SaveFileError& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error = {200, path + ": " + os_error()};
      return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        error = {200, path + ": is a directory"};
        return false;
      }
      size_ = st.st_size;
    }
    buf_.resize(kChunk);
    return true;
  }
  int64_t size() const { return size_; }
  int64_t consumed() const { return consumed_; }
  int64_t record() const { return record_; }
  int64_t line() const { return line_; }          // physical line the last record began on
  bool overflow() const { return overflow_; }     // the last record had more than `limit` fields
  void limit(size_t fields) { limit_ = fields; }

  // 1: a record is in fields; 0: end of file; -1: a read error (in error).
  int next(std::vector<Field>& fields, SaveFileError& error) {
    for (;;) {
      const char* base = buf_.data();
      size_t used = 0;
      if (parse(base + begin_, base + end_, fields, used)) {
        line_ = nextline_;
        nextline_ += std::count(base + begin_, base + begin_ + used, '\n');
        begin_ += used;
        consumed_ += static_cast<int64_t>(used);
        ++record_;
        return 1;
      }
      if (eof_) {                       // parse() takes a last record without its newline
        if (begin_ == end_) return 0;
        error = {201, "line " + std::to_string(nextline_) + ": a quoted field is not closed"};
        return -1;
      }
      if (!refill(error)) return -1;
    }
  }
  const char* text(const Field& f) const {
    return f.owned ? scratch_.data() + f.off : buf_.data() + f.off;
  }
  // Skips a UTF-8 byte-order mark at the very start.
  bool skip_bom(SaveFileError& error) {
    while (end_ - begin_ < 3 && !eof_)
      if (!refill(error)) return false;
    if (end_ - begin_ >= 3 && std::memcmp(buf_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
    return true;
  }
  bool binary() const { return std::memchr(buf_.data() + begin_, '\0', end_ - begin_) != nullptr; }

 private:
  int fd_ = -1;
  std::vector<char> buf_;
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  int64_t size_ = 0, consumed_ = 0, record_ = 0;
  int64_t line_ = 0, nextline_ = 1;
  size_t limit_ = static_cast<size_t>(-1);
  bool overflow_ = false;
  std::string scratch_;

  bool refill(SaveFileError& error) {
    if (begin_ > 0) {
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);   // a record longer than the buffer
    ssize_t got;
    do {
      if (attention_pending()) {   // the stop key: the reading ends, the caller reports it
        error = {kStopped, "reading was stopped"};
        return false;
      }
      got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      error = {200, "read error: " + os_error()};
      return false;
    }
    if (got == 0) eof_ = true;
    end_ += static_cast<size_t>(got);
    return true;
  }

  // Parses one record of [p, end). False when the record is not complete in the buffer
  // (more can be read), or when nothing is left at the end of the file.
  bool parse(const char* p, const char* end, std::vector<Field>& fields, size_t& used) {
    const char* const start = p;
    const char* const base = buf_.data();
    fields.clear();
    scratch_.clear();
    overflow_ = false;
    if (p == end) return false;
    for (;;) {
      Field f;
      const char* q = p;
      while (q < end && (*q == ' ' || *q == '\t')) ++q;
      if (q < end && *q == '"') {
        // Quoted: runs to the closing quote; "" stands for one quote; may hold , and newlines.
        f.quoted = true;
        const char* s = q + 1;
        const char* run = s;
        bool owned = false;
        size_t ownstart = scratch_.size();
        for (;;) {
          if (s == end) return false;   // the closing quote is beyond the buffer
          if (*s == '"') {
            if (s + 1 == end && !eof_) return false;
            if (s + 1 < end && s[1] == '"') {
              if (!owned) owned = true;
              scratch_.append(run, s + 1);
              s += 2;
              run = s;
              continue;
            }
            break;
          }
          ++s;
        }
        if (owned) {
          scratch_.append(run, s);
          f.owned = true;
          f.off = ownstart;
          f.n = scratch_.size() - ownstart;
        } else {
          f.off = static_cast<size_t>(q + 1 - base);
          f.n = static_cast<size_t>(s - q - 1);
        }
        p = s + 1;
        // Text between the closing quote and the separator is kept, as written.
        const char* t = p;
        while (t < end && *t != ',' && *t != '\n' && *t != '\r') ++t;
        const char* u = p;
        while (u < t && (*u == ' ' || *u == '\t')) ++u;
        if (u < t) {
          if (!f.owned) {
            scratch_.append(base + f.off, f.n);
            f.off = scratch_.size() - f.n;
            f.owned = true;
          }
          scratch_.append(p, t);
          f.n = scratch_.size() - f.off;
        }
        p = t;
      } else {
        const char* t = q;
        while (t < end && *t != ',' && *t != '\n' && *t != '\r') ++t;
        const char* e = t;
        while (e > q && (e[-1] == ' ' || e[-1] == '\t')) --e;
        f.off = static_cast<size_t>(q - base);
        f.n = static_cast<size_t>(e - q);
        p = t;
      }
      fields.push_back(f);
      // A record with more fields than the header is refused at once, before the rest of a
      // long malformed record is buffered and split.
      if (fields.size() > limit_) {
        overflow_ = true;
        used = static_cast<size_t>(p - start);
        return true;
      }
      if (p == end) {
        if (!eof_) return false;
        used = static_cast<size_t>(p - start);
        return true;
      }
      if (*p == ',') {
        ++p;
        continue;
      }
      // End of the record: \n, \r\n or a lone \r.
      if (*p == '\r') {
        if (p + 1 == end && !eof_) return false;
        ++p;
        if (p < end && *p == '\n') ++p;
      } else {
        ++p;
      }
      used = static_cast<size_t>(p - start);
      return true;
    }
  }
};

bool is_empty_record(const std::vector<Field>& fields) {
  return fields.size() == 1 && fields[0].n == 0 && !fields[0].quoted;
}

// Plain decimals ("-123.4567") whose digits fit 2^53 are one exact integer divided by an
// exact power of ten: a single correctly rounded division gives the nearest real64, the same
// value from_chars gives. Everything else goes to from_chars.
constexpr real64 kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool plain_decimal(const char* p, const char* end, real64& value, int& intdigits, int& decimals) {
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t m = 0;
  int digits = 0;
  decimals = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) m = m * 10 + static_cast<uint64_t>(*p - '0');
  if (p < end && *p == '.')
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, ++decimals)
      m = m * 10 + static_cast<uint64_t>(*p - '0');
  if (p != end || digits == 0 || digits > 19 || m > (uint64_t{1} << 53) || decimals > 22) return false;
  intdigits = digits - decimals;
  value = static_cast<real64>(m) / kPow10[decimals];
  if (negative) value = -value;
  return true;
}

// What a cell holds. Words other tools write for "no value" and numbers beyond the range of
// a real become system-missing and are counted; a quoted number is a number unless it has a
// leading zero that a number would lose ("007" is a code).
enum CellKind { CELL_EMPTY, CELL_NUMBER, CELL_NA, CELL_INFINITE, CELL_RANGE, CELL_TEXT };

struct Shape {
  int intdigits = 1, decimals = 0;   // as written, for the print format
  bool negative = false;
};

bool same_word(const char* p, size_t n, const char* word) {
  if (n != std::strlen(word)) return false;
  for (size_t k = 0; k < n; ++k)
    if (std::toupper(static_cast<unsigned char>(p[k])) != word[k]) return false;
  return true;
}

// The decimals and integer digits a number written in exponent form needs in fixed form.
void exponent_shape(const char* p, const char* end, Shape& shape) {
  const char* e = p;
  while (e < end && *e != 'e' && *e != 'E') ++e;
  int before = 0, after = 0;
  const char* q = p;
  if (q < e && (*q == '-' || *q == '+')) ++q;
  for (; q < e && *q != '.'; ++q) ++before;
  if (q < e && *q == '.') after = static_cast<int>(e - q - 1);
  int power = 0;
  if (e < end) std::from_chars(e + 1 + (e + 1 < end && e[1] == '+'), end, power);
  power = std::clamp(power, -400, 400);
  shape.intdigits = std::max(1, before + power);
  shape.decimals = std::max(0, after - power);
}

CellKind classify(const char* p, size_t n, bool quoted, real64& value, Shape& shape) {
  if (n == 0) return quoted ? CELL_TEXT : CELL_EMPTY;   // "" is an empty string
  const char* end = p + n;
  const char* q = p;
  shape.negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  if (!quoted) {
    if (same_word(p, n, "NA") || same_word(p, n, "NAN")) return CELL_NA;
    if (same_word(q, static_cast<size_t>(end - q), "INF") ||
        same_word(q, static_cast<size_t>(end - q), "INFINITY"))
      return CELL_INFINITE;
  }
  if (quoted && end - q > 1 && q[0] == '0' && q[1] >= '0' && q[1] <= '9') return CELL_TEXT;
  const char* start = *p == '+' ? p + 1 : p;
  if (start == end) return CELL_TEXT;
  if (plain_decimal(start, end, value, shape.intdigits, shape.decimals)) {
    shape.intdigits = std::max(shape.intdigits, 1);
    return CELL_NUMBER;
  }
  auto [ptr, ec] = std::from_chars(start, end, value);
  if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range)) return CELL_TEXT;
  if (std::isnan(value)) return quoted ? CELL_TEXT : CELL_NA;
  if (std::isinf(value)) return CELL_INFINITE;
  exponent_shape(start, end, shape);
  if (ec == std::errc::result_out_of_range) {
    if (shape.intdigits > 300) return CELL_RANGE;   // too large for a real
    value = 0.0;                                    // too small: nearer zero than any real
  }
  return CELL_NUMBER;
}



bool name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '@' || c == '#' || c == '$';
}
bool name_char(char c) {
  return name_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

struct Column {
  bool text = false;   // holds text somewhere: a string variable
  int32 width = 0;     // longest cell
  int64_t na = 0, infinite = 0, range = 0;   // cells read as system-missing, by kind
  int intdigits = 1, decimals = 0;
  bool negative = false;
  void shape(const Shape& s) {
    intdigits = std::max(intdigits, s.intdigits);
    decimals = std::max(decimals, s.decimals);
    negative = negative || s.negative;
  }
};

void put_text(real64* slots, int32 nslots, const char* p, size_t n) {
  char* dst = reinterpret_cast<char*>(slots);
  const size_t room = static_cast<size_t>(nslots) * 8;
  const size_t k = utf8_cut(p, n, room);
  std::memcpy(dst, p, k);
  std::memset(dst + k, ' ', room - k);
}

constexpr const char* kReserved[] = {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE",
                                     "LT",  "NE",  "NOT", "OR", "TO", "WITH"};

bool reserved_word(const std::string& upper) {
  for (const char* r : kReserved)
    if (upper == r) return true;
  return false;
}

// A valid name made from a header cell: characters a name may not hold become "_", a
// first character that may not start one gets a "V" before it, then the first 8 are kept.
std::string fitted_name(const std::string& upper, int32 column) {
  std::string name;
  for (char c : upper) name.push_back(name_char(c) ? c : '_');
  if (name.empty()) name = std::to_string(column);
  if (!name_start(name[0])) name.insert(0, 1, 'V');
  if (name.size() > 8) name.resize(8);
  if (reserved_word(name)) name += "_";
  return name;
}

// The 8-character names of the header cells, unique, with the changed ones in `changed`.
bool header_names(const std::vector<std::string>& cells, int32 first,
                  std::vector<std::string>& names, std::string& changed) {
  std::unordered_set<std::string> taken;
  taken.reserve(cells.size() * 2);
  names.clear();
  int32 nchanged = 0;
  for (size_t j = 0; j < cells.size(); ++j) {
    std::string upper = cells[j];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int32 column = static_cast<int32>(j) + first + 1;
    std::string name = valid_name(upper) ? upper : fitted_name(upper, column);
    // A clash keeps the first characters and ends in the lowest number that makes it new.
    const std::string base = name;
    for (int32 k = 1; taken.count(name) != 0; ++k) {
      if (k > 9999999) return false;
      const std::string suffix = std::to_string(k);
      name = base.substr(0, std::min<size_t>(base.size(), 8 - suffix.size())) + suffix;
    }
    taken.insert(name);
    if (name != upper) {
      if (++nchanged <= 40) {
        if (!changed.empty()) changed += ", ";
        changed += (cells[j].empty() ? "(column " + std::to_string(column) + ")" : cells[j]) +
                   " -> " + name;
      }
    }
    names.push_back(name);
  }
  if (nchanged > 40) changed += " and " + std::to_string(nchanged - 40) + " more";
  return true;
}

std::string where(const std::string& path, int64_t line) {
  return path + ", line " + std::to_string(line);
}

}  // namespace

bool valid_name(const std::string& name) {
  if (name.empty() || name.size() > 8 || !name_start(name[0])) return false;
  for (char c : name)
    if (!name_char(c)) return false;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return !reserved_word(upper);
}

bool read_savefile(const std::string& path, ActiveFile& file, SaveFileError& error,
                   std::vector<SaveFileError>* notes) {
  file.reset();
  std::vector<Field> fields;
  std::vector<std::string> names;
  std::vector<Column> columns;
  int32 ncols = 0;
  int32 skip = 0;            // 1 when the first column holds row labels
  std::string renamed;
  std::vector<std::string> originals;   // the header cells as written

  // First pass: the header, the shape of every record, and the numbers of an all-numeric
  // file. A text cell turns its column into a string variable; a second pass then reads
  // the values with the types and widths known.
  int64_t ncases = 0;
  bool numeric = true;
  std::vector<real64> data;
  {
    RecordSource in;
    if (!in.open(path, error) || !in.skip_bom(error)) return false;
    in.limit(static_cast<size_t>(kMaxColumns) + 1);
    int got = in.next(fields, error);
    if (got < 0) {
      error.detail = path + ", " + error.detail;
      return false;
    }
    if (got == 0 || is_empty_record(fields)) {
      error = {201, path + ": no header row of variable names"};
      return false;
    }
    if (in.binary()) {
      error = {201, path + ": not a text file"};
      return false;
    }
    if (in.overflow()) {
      error = {203, path + ": more than 32767 columns"};
      return false;
    }
    std::vector<std::string> cells;
    for (const Field& f : fields) cells.emplace_back(in.text(f), f.n);
    if (cells.size() == 1 && cells[0].find(';') != std::string::npos) {
      error = {212, path + ": the header row \"" + cells[0].substr(0, 60) +
                        "\" is one field with semicolons in it"};
      return false;
    }
    // Many tools write the row names first, under an empty header cell.
    if (cells.size() > 1 && cells[0].empty()) {
      skip = 1;
      cells.erase(cells.begin());
    }
    if (!header_names(cells, skip, names, renamed)) {
      error = {203, path + ": the header names cannot be made unique"};
      return false;
    }
    originals = cells;
    ncols = static_cast<int32>(names.size());
    columns.resize(ncols);
    in.limit(static_cast<size_t>(ncols + skip));

    // Room for every case, estimated from the length of the first records; pages never
    // written are not touched, so a generous estimate costs no memory.
    std::vector<real64> row(ncols);
    const real64 sysmis = CMNGLB.SYSMVL;
    int64_t first = in.consumed();
    bool sized = false;
    Shape shape;
    for (;;) {
      got = in.next(fields, error);
      if (got < 0) {
        error.detail = path + ", " + error.detail;
        return false;
      }
      if (got == 0) break;
      if (ncols + skip > 1 && is_empty_record(fields) && !in.overflow()) continue;
      if (in.overflow() || fields.size() != static_cast<size_t>(ncols + skip)) {
        error = {204, where(path, in.line()) + " (record " + std::to_string(in.record()) +
                          ") has " + (in.overflow() ? "more than " + std::to_string(ncols + skip)
                                                    : std::to_string(fields.size())) +
                          " fields, the header " + std::to_string(ncols + skip)};
        return false;
      }
      for (int32 j = 0; j < ncols; ++j) {
        const Field& f = fields[j + skip];
        Column& col = columns[j];
        if (f.n > static_cast<size_t>(kMaxWidth)) {
          error = {201, where(path, in.line()) + ": a field longer than " +
                            std::to_string(kMaxWidth) + " characters"};
          return false;
        }
        col.width = std::max(col.width, static_cast<int32>(f.n));
        if (col.text) continue;
        switch (classify(in.text(f), f.n, f.quoted, row[j], shape)) {
          case CELL_NUMBER: col.shape(shape); break;
          case CELL_EMPTY: row[j] = sysmis; break;
          case CELL_NA: row[j] = sysmis; ++col.na; break;
          case CELL_INFINITE: row[j] = sysmis; ++col.infinite; break;
          case CELL_RANGE: row[j] = sysmis; ++col.range; break;
          case CELL_TEXT:
            col.text = true;
            numeric = false;
            break;
        }
      }
      ++ncases;
      if (!numeric) continue;
      if (!sized && ncases == 64) {
        const int64_t per = std::max<int64_t>(1, (in.consumed() - first) / 64);
        const int64_t estimate = in.size() / per + 64;
        data.reserve(static_cast<size_t>(std::min<int64_t>(estimate * 5 / 4, INT32_MAX)) * ncols);
        sized = true;
      }
      data.insert(data.end(), row.begin(), row.end());
    }
  }

  for (int32 j = 0; j < ncols; ++j) {
    Variable v;
    name8(names[j], v.name);
    if (originals[j].size() > 8) v.longname = originals[j];   // the name it goes on answering to
    const Column& col = columns[j];
    if (col.text) {
      v.width = std::max(1, col.width);
      v.fmtw = v.width;
      v.fmtd = 0;
    } else {
      // Decimals as written, and room for the widest value in that form; values that a
      // fixed form would show as a long row of digits, or as zero, take the exponent form.
      if (col.intdigits > kMaxWholeDigits || col.decimals > kMaxDecimals) {
        v.expfmt = true;
        v.fmtd = 4;
        v.fmtw = 11 + (col.negative ? 1 : 0);
      } else {
        v.fmtd = col.decimals;
        v.fmtw = std::clamp(col.intdigits + (col.negative ? 1 : 0) + (v.fmtd > 0 ? v.fmtd + 1 : 0), 1,
                            kMaxPrintWidth);
      }
    }
    file.dict.add(v);
  }

  if (!numeric) {
    data.clear();
    data.shrink_to_fit();
    const int32 nvals = file.dict.nvals();
    data.resize(static_cast<size_t>(ncases) * nvals);
    RecordSource in;
    if (!in.open(path, error) || !in.skip_bom(error)) return false;
    int got = in.next(fields, error);   // the header again
    const real64 sysmis = CMNGLB.SYSMVL;
    int64_t c = 0;
    Shape shape;
    while (got > 0 && c < ncases) {
      got = in.next(fields, error);
      if (got < 0) return false;
      if (got == 0) break;
      if (ncols + skip > 1 && is_empty_record(fields)) continue;
      if (fields.size() != static_cast<size_t>(ncols + skip)) break;   // changed under our feet
      real64* out = data.data() + static_cast<size_t>(c) * nvals;
      for (int32 j = 0; j < ncols; ++j) {
        const Variable& v = file.dict.vars[j];
        const Field& f = fields[j + skip];
        real64* slot = out + v.slot;
        if (v.width > 0) put_text(slot, v.slots(), in.text(f), f.n);
        else if (classify(in.text(f), f.n, f.quoted, *slot, shape) != CELL_NUMBER) *slot = sysmis;
      }
      ++c;
    }
    if (c != ncases) {
      error = {201, path + ": the file changed while it was read"};
      file.reset();
      return false;
    }
  }
  file.data = std::move(data);
  file.ncases = ncases;
  file.defined = true;

  if (notes != nullptr) {
    if (skip) notes->push_back({220, path});
    if (!renamed.empty()) notes->push_back({221, renamed});
    std::string missing, text;
    int64_t total = 0;
    for (int32 j = 0; j < ncols; ++j) {
      const Column& col = columns[j];
      const std::string name = file.dict.vars[j].trimmed();
      if (col.text) {
        text += (text.empty() ? "" : ", ") + name + " (A" + std::to_string(file.dict.vars[j].width) + ")";
        continue;
      }
      const int64_t n = col.na + col.infinite + col.range;
      if (n == 0) continue;
      total += n;
      std::string kinds;
      auto add = [&](int64_t k, const char* what) {
        if (k > 0) kinds += (kinds.empty() ? "" : ", ") + std::to_string(k) + " " + what;
      };
      add(col.na, "NA or NaN");
      add(col.infinite, "infinite");
      add(col.range, "beyond the range of numbers");
      missing += (missing.empty() ? "" : "; ") + name + ": " + kinds;
    }
    if (total > 0)
      notes->push_back({222, std::to_string(total) + (total == 1 ? " cell" : " cells") + " of " +
                                 path + " became system-missing: " + missing});
    if (!text.empty()) notes->push_back({223, text});
  }
  return true;
}

namespace {

// Buffered writer that remembers the first failure.
class Writer {
 public:
  explicit Writer(FILE* f) : f_(f) { buf_.reserve(1 << 20); }
  void put(const char* p, size_t n) {
    buf_.append(p, n);
    if (buf_.size() >= (1u << 20)) flush();
  }
  void put(char c) { buf_.push_back(c); }
  void put(const std::string& s) { put(s.data(), s.size()); }
  void flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) failed_ = true;
    buf_.clear();
  }
  bool failed() const { return failed_; }

 private:
  FILE* f_;
  std::string buf_;
  bool failed_ = false;
};

}  // namespace

bool write_savefile(const std::string& path, const ActiveFile& file, SaveFileError& error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = {202, path + ": " + os_error()};
    return false;
  }
  Writer out(f);
  const auto& vars = file.dict.vars;
  for (size_t j = 0; j < vars.size(); ++j) {
    if (j) out.put(',');
    out.put(vars[j].trimmed());
  }
  out.put("\r\n", 2);
  const int32 nvals = file.dict.nvals();
  const real64 sysmis = CMNGLB.SYSMVL;
  char number[32];
  for (int64_t c = 0; c < file.ncases; ++c) {
    if ((c & 4095) == 0 && attention_pending()) {
      std::fclose(f);
      error = {kStopped, path + ": writing was stopped"};
      return false;
    }
    const real64* row = file.data.data() + static_cast<size_t>(c) * nvals;
    for (size_t j = 0; j < vars.size(); ++j) {
      if (j) out.put(',');
      const Variable& v = vars[j];
      if (v.width > 0) {
        // Strings always quoted (a quoted cell reads back as text), trailing blanks dropped.
        const char* p = reinterpret_cast<const char*>(row + v.slot);
        size_t n = static_cast<size_t>(v.width);
        while (n > 0 && p[n - 1] == ' ') --n;
        out.put('"');
        for (size_t i = 0; i < n; ++i) {
          if (p[i] == '"') out.put('"');
          out.put(p[i]);
        }
        out.put('"');
      } else {
        const real64 x = row[v.slot];
        // System-missing, and values that are not numbers at all, are written as empty cells.
        if (x == sysmis || !std::isfinite(x)) continue;
        auto [end, ec] = std::to_chars(number, number + sizeof number, x);
        out.put(number, static_cast<size_t>(end - number));
      }
    }
    out.put("\r\n", 2);
  }
  out.flush();
  const bool bad = out.failed() || std::ferror(f);
  if (std::fclose(f) != 0 || bad) {
    error = {202, path + ": " + os_error()};
    return false;
  }
  return true;
}

}  // namespace host
