// Saved data files as CSV: header row of names, one record per case, RFC 4180 quoting.
// Reading streams the file through one reused buffer; numeric cells never become strings.
#include "hostlib/savefile.h"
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
#include <vector>
#include "host/koracom.h"

namespace host {
namespace {

constexpr size_t kChunk = 4u << 20;       // bytes read per read() call
constexpr int32 kMaxWidth = 32767;        // longest string a column may hold
constexpr int32 kMaxColumns = 32767;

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

  // 1: a record is in fields; 0: end of file; -1: a read error (in error).
  int next(std::vector<Field>& fields, SaveFileError& error) {
    for (;;) {
      const char* base = buf_.data();
      size_t used = 0;
      if (parse(base + begin_, base + end_, fields, used)) {
        begin_ += used;
        consumed_ += static_cast<int64_t>(used);
        ++record_;
        return 1;
      }
      if (eof_) {                       // parse() takes a last record without its newline
        if (begin_ == end_) return 0;
        error = {201, "record " + std::to_string(record_ + 1) + ": a quoted field is not closed"};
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

bool plain_decimal(const char* p, const char* end, real64& value) {
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t m = 0;
  int digits = 0, decimals = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) m = m * 10 + static_cast<uint64_t>(*p - '0');
  if (p < end && *p == '.')
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, ++decimals)
      m = m * 10 + static_cast<uint64_t>(*p - '0');
  if (p != end || digits == 0 || digits > 19 || m > (uint64_t{1} << 53) || decimals > 22) return false;
  value = static_cast<real64>(m) / kPow10[decimals];
  if (negative) value = -value;
  return true;
}

// A finite number written in full, with an optional leading plus.
bool parse_number(const char* p, size_t n, real64& value) {
  const char* end = p + n;
  if (p < end && *p == '+') ++p;
  if (p == end) return false;
  if (plain_decimal(p, end, value)) return true;
  auto [ptr, ec] = std::from_chars(p, end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '@' || c == '#' || c == '$';
}
bool name_char(char c) {
  return name_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

struct Column {
  bool text = false;
  int32 width = 0;     // longest text seen
};

void put_text(real64* slots, int32 nslots, const char* p, size_t n) {
  char* dst = reinterpret_cast<char*>(slots);
  const size_t room = static_cast<size_t>(nslots) * 8;
  const size_t k = std::min(n, room);
  std::memcpy(dst, p, k);
  std::memset(dst + k, ' ', room - k);
}

}  // namespace

bool valid_name(const std::string& name) {
  static const char* const reserved[] = {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE",
                                         "LT",  "NE",  "NOT", "OR", "TO", "WITH"};
  if (name.empty() || name.size() > 8 || !name_start(name[0])) return false;
  for (char c : name)
    if (!name_char(c)) return false;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* r : reserved)
    if (upper == r) return false;
  return true;
}

bool read_savefile(const std::string& path, ActiveFile& file, SaveFileError& error) {
  file.reset();
  std::vector<Field> fields;
  std::vector<std::string> names;
  std::vector<Column> columns;
  int32 ncols = 0;

  // First pass: the header, the shape of every record, and the numbers of an all-numeric
  // file. A text cell turns its column into a string variable; a second pass then reads
  // the values with the types and widths known.
  int64_t ncases = 0;
  bool numeric = true;
  std::vector<real64> data;
  {
    RecordSource in;
    if (!in.open(path, error) || !in.skip_bom(error)) return false;
    int got = in.next(fields, error);
    if (got < 0) return false;
    if (got == 0 || is_empty_record(fields)) {
      error = {201, path + ": no header row of variable names"};
      return false;
    }
    if (in.binary()) {
      error = {201, path + ": not a text file"};
      return false;
    }
    if (fields.size() > static_cast<size_t>(kMaxColumns)) {
      error = {203, "more than 32767 columns"};
      return false;
    }
    ncols = static_cast<int32>(fields.size());
    for (const Field& f : fields) {
      std::string name(in.text(f), f.n);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name.empty()) {
        error = {203, "column " + std::to_string(names.size() + 1) + " has no name"};
        return false;
      }
      if (!valid_name(name)) {
        error = {106, "\"" + name + "\" in the header row"};
        return false;
      }
      if (std::find(names.begin(), names.end(), name) != names.end()) {
        error = {203, name + " is named twice"};
        return false;
      }
      names.push_back(name);
    }
    columns.resize(ncols);

    // Room for every case, estimated from the length of the first records; pages never
    // written are not touched, so a generous estimate costs no memory.
    std::vector<real64> row(ncols);
    const real64 sysmis = CMNGLB.SYSMVL;
    int64_t first = in.consumed();
    bool sized = false;
    for (;;) {
      got = in.next(fields, error);
      if (got < 0) return false;
      if (got == 0) break;
      if (ncols > 1 && is_empty_record(fields)) continue;
      if (fields.size() != static_cast<size_t>(ncols)) {
        error = {204, "record " + std::to_string(in.record()) + " has " +
                          std::to_string(fields.size()) + " fields, the header " +
                          std::to_string(ncols)};
        return false;
      }
      for (int32 j = 0; j < ncols; ++j) {
        const Field& f = fields[j];
        Column& col = columns[j];
        if (f.n > static_cast<size_t>(kMaxWidth)) {
          error = {201, "record " + std::to_string(in.record()) + ": a field longer than " +
                            std::to_string(kMaxWidth) + " characters"};
          return false;
        }
        col.width = std::max(col.width, static_cast<int32>(f.n));
        if (f.n == 0) {
          row[j] = sysmis;
        } else if (f.quoted || !parse_number(in.text(f), f.n, row[j])) {
          // A quoted cell is text even when it reads as a number, so that string values
          // such as "007" survive a save and a get.
          col.text = true;
          numeric = false;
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
    if (columns[j].text) {
      v.width = std::max(1, columns[j].width);
      v.fmtw = v.width;
      v.fmtd = 0;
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
    while (got > 0 && c < ncases) {
      got = in.next(fields, error);
      if (got < 0) return false;
      if (got == 0) break;
      if (ncols > 1 && is_empty_record(fields)) continue;
      if (fields.size() != static_cast<size_t>(ncols)) break;   // changed under our feet
      real64* out = data.data() + static_cast<size_t>(c) * nvals;
      for (int32 j = 0; j < ncols; ++j) {
        const Variable& v = file.dict.vars[j];
        const Field& f = fields[j];
        real64* slot = out + v.slot;
        if (v.width > 0) {
          put_text(slot, v.slots(), in.text(f), f.n);
        } else if (f.n == 0 || !parse_number(in.text(f), f.n, *slot)) {
          *slot = sysmis;
        }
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
