// CSV files for other tools: header row of names, one record per case, RFC 4180 quoting.
// Reading maps the file, cuts it at record starts and parses the pieces on every core the
// process may use; numeric cells never become strings.
#include "hostlib/files/csvfile.h"
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "host/koracom.h"
#include "hostlib/messages/messages.h"
#include "hostlib/files/csvscan.h"
#include "hostlib/listing/utf8.h"

namespace host {
namespace {

constexpr int32 kMaxWidth = 32767;        // longest string a column may hold
constexpr int32 kMaxColumns = 32767;
constexpr int32 kStopped = 11;            // the user's stop key
constexpr int32 kMaxDecimals = 16;        // print decimals of a column read from a file
constexpr int32 kMaxWholeDigits = 15;     // larger values print in exponent form
constexpr int32 kMaxPrintWidth = 40;
constexpr size_t kPieceBytes = 4u << 20;  // the least text worth a piece of its own
constexpr size_t kWindow = 256u << 10;   // mapped text made present at once, given back after

std::string os_error() { return std::strerror(errno); }

// The file's whole text: mapped when it is a regular file, else read to its end.
class Text {
 public:
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() {
    if (map_ != nullptr) ::munmap(map_, size_);
    if (fd_ >= 0) ::close(fd_);
  }
  bool adopt(int fd, const std::string& path, SaveFileError& error) {
    fd_ = fd;
    return take(fd_, path, error);
  }
  bool open(const std::string& path, SaveFileError& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      const std::string why = os_error();
      error = {200, path + folder_note(path) + ": " + why};
      return false;
    }
    return take(fd_, path, error);
  }
  bool mapped() const { return map_ != nullptr; }
  // A copy of [from, from + n) of the mapped text read from the file, which costs no
  // mapping of pages; false when the file gives less.
  bool copy(const char* from, size_t n, char* out) const {
    off_t at = static_cast<off_t>(from - data_);
    while (n > 0) {
      const ssize_t got = ::pread(fd_, out, n, at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      at += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  const char* begin() const { return data_; }
  const char* end() const { return data_ + size_; }
  // Maps the pages of [from, to) at once rather than one fault at a time.
  void populate(const char* from, const char* to) const {
    if (map_ == nullptr || to <= from) return;
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t a = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
    const uintptr_t b = reinterpret_cast<uintptr_t>(to);
    ::madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_READ);
  }
  // Gives back the mapped pages that lie wholly inside [from, to); the text stays readable.
  void drop(const char* from, const char* to) const {
    if (map_ == nullptr) return;
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t a = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
    const uintptr_t b = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
    if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
  }

 private:
  int fd_ = -1;
  void* map_ = nullptr;
  const char* data_ = "";
  size_t size_ = 0;

  bool take(int fd, const std::string& path, SaveFileError& error) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        error = {200, path + ": is a directory"};
        return false;
      }
      if (S_ISREG(st.st_mode)) {
        if (st.st_size == 0) return true;
        void* m = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (m == MAP_FAILED) {
          error = {200, path + ": " + os_error()};
          return false;
        }
        map_ = m;
        data_ = static_cast<const char*>(m);
        size_ = static_cast<size_t>(st.st_size);
        return true;
      }
    }
    // A pipe or a device: copied in pieces to a file of its own, then mapped.
    const int spool = spool_stream(fd, std::string(), path, true, error);
    fd_ = spool;
    if (spool < 0) return false;
    return take(spool, path, error);
  }
};

// One field of a record. Quoted fields whose text had to be rewritten ("" inside, text
// after the closing quote) live in the record's scratch string, the others in the text.
struct Field {
  const char* p = nullptr;
  size_t off = 0, n = 0;
  bool quoted = false, owned = false;
};

struct Record {
  std::vector<Field> fields;
  std::string scratch;
  bool overflow = false;    // more fields than the limit: parsing stopped there
  bool unclosed = false;    // a quoted field runs to the end of the text
  int64_t newlines = 0;     // line ends inside the record and the one that ends it
  const char* text(const Field& f) const { return f.owned ? scratch.data() + f.off : f.p; }
  bool empty() const { return fields.size() == 1 && fields[0].n == 0 && !fields[0].quoted; }
};

// Parses the record that starts at p (p < end) and returns where the next one starts.
const char* parse_record(const char* p, const char* end, size_t limit, Record& r) {
  r.fields.clear();
  r.scratch.clear();
  r.overflow = r.unclosed = false;
  r.newlines = 0;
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
      const size_t ownstart = r.scratch.size();
      for (;;) {
        s = static_cast<const char*>(std::memchr(s, '"', static_cast<size_t>(end - s)));
        if (s == nullptr) {
          r.unclosed = true;
          return end;
        }
        if (s + 1 < end && s[1] == '"') {
          owned = true;
          r.scratch.append(run, s + 1);
          s += 2;
          run = s;
          continue;
        }
        break;
      }
      r.newlines += std::count(q + 1, s, '\n');
      if (owned) {
        r.scratch.append(run, s);
        f.owned = true;
        f.off = ownstart;
        f.n = r.scratch.size() - ownstart;
      } else {
        f.p = q + 1;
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
          f.off = r.scratch.size();
          r.scratch.append(f.p, f.n);
          f.owned = true;
        }
        r.scratch.append(p, t);
        f.n = r.scratch.size() - f.off;
      }
      p = t;
    } else {
      const char* t = q;
      while (t < end && *t != ',' && *t != '\n' && *t != '\r') ++t;
      const char* e = t;
      while (e > q && (e[-1] == ' ' || e[-1] == '\t')) --e;
      f.p = q;
      f.n = static_cast<size_t>(e - q);
      p = t;
    }
    r.fields.push_back(f);
    // A record with more fields than the header is refused at once, before the rest of a
    // long malformed record is split.
    if (r.fields.size() > limit) {
      r.overflow = true;
      return p;
    }
    if (p == end) return p;
    if (*p == ',') {
      ++p;
      continue;
    }
    // End of the record: \n, \r\n or a lone \r.
    if (*p == '\r') {
      ++p;
      if (p < end && *p == '\n') {
        ++p;
        ++r.newlines;
      }
    } else {
      ++p;
      ++r.newlines;
    }
    return p;
  }
}

// Plain decimals ("-123.4567") whose digits fit 2^53 are one exact integer divided by an
// exact power of ten: a single correctly rounded division gives the nearest real64, the same
// value from_chars gives. Everything else goes to from_chars.
constexpr real64 kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kExact = uint64_t{1} << 53;

inline bool digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

bool plain_decimal(const char* p, const char* end, real64& value, int& intdigits, int& decimals) {
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t m = 0;
  int digits = 0;
  decimals = 0;
  for (; p < end && digit(*p); ++p, ++digits) m = m * 10 + static_cast<uint64_t>(*p - '0');
  if (p < end && *p == '.')
    for (++p; p < end && digit(*p); ++p, ++digits, ++decimals)
      m = m * 10 + static_cast<uint64_t>(*p - '0');
  if (p != end || digits == 0 || digits > 19 || m > kExact || decimals > 22) return false;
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

// The cells that are neither empty nor plain decimals: words, exponents, quoted numbers.
__attribute__((noinline)) CellKind classify_other(const char* p, const char* end, bool quoted,
                                                  real64& value, Shape& shape) {
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  const size_t n = static_cast<size_t>(end - p);
  if (!quoted) {
    if (same_word(p, n, "NA") || same_word(p, n, "NAN")) return CELL_NA;
    if (same_word(q, static_cast<size_t>(end - q), "INF") ||
        same_word(q, static_cast<size_t>(end - q), "INFINITY"))
      return CELL_INFINITE;
  }
  const char* start = *p == '+' ? p + 1 : p;
  if (start == end) return CELL_TEXT;
  if (start != p && (*start == '+' || *start == '-')) return CELL_TEXT;   // "+-1" has two signs
  if ((quoted || *p == '+') && plain_decimal(start, end, value, shape.intdigits, shape.decimals)) {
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

inline CellKind classify(const char* p, size_t n, bool quoted, real64& value, Shape& shape) {
  // Blanks that end a quoted cell are a string's padding: "1  " holds what "1" does, and a
  // saved copy, which drops them, must read back as the same kind of variable.
  if (quoted)
    while (n > 0 && p[n - 1] == ' ') --n;
  if (n == 0) return quoted ? CELL_TEXT : CELL_EMPTY;   // "" is an empty string
  const char* end = p + n;
  shape.negative = *p == '-';
  if (quoted) {
    const char* q = p + (*p == '+' || *p == '-');
    if (end - q > 1 && q[0] == '0' && digit(q[1])) return CELL_TEXT;
  } else if (*p != '+' && plain_decimal(p, end, value, shape.intdigits, shape.decimals)) {
    // The common cell first: a plain decimal is none of the words below.
    shape.intdigits = std::max(shape.intdigits, 1);
    return CELL_NUMBER;
  }
  return classify_other(p, end, quoted, value, shape);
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
  int64_t na = 0, infinite = 0, range = 0, empty = 0;   // cells read as system-missing, by kind
  int intdigits = 1, decimals = 0;
  bool negative = false;
  void shape(const Shape& s) {
    intdigits = std::max(intdigits, s.intdigits);
    decimals = std::max(decimals, s.decimals);
    negative = negative || s.negative;
  }
  void merge(const Column& c) {
    text = text || c.text;
    width = std::max(width, c.width);
    na += c.na;
    infinite += c.infinite;
    range += c.range;
    empty += c.empty;
    intdigits = std::max(intdigits, c.intdigits);
    decimals = std::max(decimals, c.decimals);
    negative = negative || c.negative;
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
  // Per name that clashed, the number its search reached: names are only ever taken, so
  // every lower number is still taken and the next search goes on from there.
  std::unordered_map<std::string, int32> reached;
  names.clear();
  int32 nchanged = 0;
  for (size_t j = 0; j < cells.size(); ++j) {
    std::string upper = cells[j];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int32 column = static_cast<int32>(j) + first + 1;
    std::string name = valid_name(upper) ? upper : fitted_name(upper, column);
    // A clash keeps the first characters and ends in the lowest number that makes it new.
    if (taken.count(name) != 0) {
      const std::string base = name;
      int32& k = reached[base];
      for (;;) {
        if (++k > 9999999) return false;
        const std::string suffix = std::to_string(k);
        name = base.substr(0, std::min<size_t>(base.size(), 8 - suffix.size())) + suffix;
        if (taken.count(name) == 0) break;
      }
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

// A file written as UTF-16: its byte-order mark, or a NUL byte beside every character of
// its first line.
bool utf16(const char* p, size_t n) {
  if (n >= 2 && ((p[0] == '\xFF' && p[1] == '\xFE') || (p[0] == '\xFE' && p[1] == '\xFF')))
    return true;
  const size_t m = std::min<size_t>(n, 256) & ~size_t{1};
  if (m < 4) return false;
  size_t zeros[2] = {0, 0};
  for (size_t i = 0; i < m; ++i)
    if (p[i] == '\0') ++zeros[i & 1];
  return (zeros[0] == 0 && zeros[1] * 4 >= m) || (zeros[1] == 0 && zeros[0] * 4 >= m);
}

// The line of the first bytes of [p, end) that are not UTF-8, counted on from `line`;
// 0 when all of it is.
int64_t bad_utf8_line(const char* text, const char* end, int64_t line) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  while (p < e) {
    const unsigned c = *p;
    if (c < 0x80) {
      if (c == '\n') ++line;
      ++p;
      continue;
    }
    int len = 0;
    unsigned lo = 0x80, hi = 0xBF;   // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;      // no overlong forms
      if (c == 0xED) hi = 0x9F;      // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;      // nothing beyond U+10FFFF
    } else {
      return line;
    }
    if (e - p < len || p[1] < lo || p[1] > hi) return line;
    for (int k = 2; k < len; ++k)
      if ((p[k] & 0xC0) != 0x80) return line;
    p += len;
  }
  return 0;
}

using csv::Scan;

struct Piece {
  const char* begin = nullptr;
  const char* end = nullptr;
  Scan scan;
  int64_t line = 1;      // the line its first record begins on
  int64_t record = 0;    // records before it, the header's included
  int64_t bound = 0;     // most cases it can hold
  int64_t offset = 0;    // cases before it
  // What its parse found.
  int64_t rows = 0;
  std::vector<Column> columns;
  bool failed = false;
  SaveFileError error;
  int64_t badline = 0;   // first line that is not UTF-8, 0 none
};

// Record starts in a text whose quoted fields may hold line ends: one look from the start,
// cutting after the record that passes every `step` bytes.
std::vector<Piece> cut_quoted(const char* b, const char* e, size_t step) {
  std::vector<Piece> pieces;
  Piece piece;
  piece.begin = b;
  const char* target = b + step;
  const char* p = b;
  while (p < e) {
    const char* start = p;
    for (;;) {   // the fields of one record, as parse_record reads them
      while (p < e && (*p == ' ' || *p == '\t')) ++p;
      if (p < e && *p == '"') {
        ++p;
        for (;;) {
          const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(e - p)));
          if (q == nullptr) q = e;
          piece.scan.newlines += std::count(p, q, '\n');
          p = q == e ? e : q + 1;
          if (p < e && *p == '"') {
            ++p;
            continue;
          }
          break;
        }
      }
      while (p < e && *p != ',' && *p != '\n' && *p != '\r') ++p;
      if (p < e && *p == ',') {
        ++p;
        continue;
      }
      break;
    }
    if (p == start) ++piece.scan.blank;
    if (p < e) {
      if (*p == '\r') {
        ++p;
        if (p < e && *p == '\n') {
          ++p;
          ++piece.scan.newlines;
        }
      } else {
        ++p;
        ++piece.scan.newlines;
      }
    }
    ++piece.scan.records;
    if (p >= target && p < e) {
      piece.end = p;
      pieces.push_back(piece);
      piece = Piece();
      piece.begin = p;
      target = p + step;
    }
  }
  piece.end = e;
  pieces.push_back(piece);
  return pieces;
}

// The cores this process may run on.
size_t cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(k) for k = 0 .. n-1 on as many threads as there are cores and tasks.
template <class Work>
void parallel(size_t n, Work work) {
  std::atomic<size_t> next{0};
  auto loop = [&] {
    for (size_t k; (k = next.fetch_add(1)) < n;) work(k);
  };
  std::vector<std::thread> threads;
  const size_t more = std::min(n, cores()) - 1;
  for (size_t t = 0; t < more; ++t) {
    try {
      threads.emplace_back(loop);
    } catch (const std::system_error&) {   // no thread to be had: the others do its share
      break;
    }
  }
  loop();
  for (std::thread& t : threads) t.join();
}

template <class Work>
void each_piece(std::vector<Piece>& pieces, Work work) {
  parallel(pieces.size(), [&](size_t k) { work(pieces[k], k); });
}

// Room for `values` reals, in huge pages where the kernel has them to give.
void make_room(std::vector<real64>& data, size_t values) {
  data.clear();
  data.shrink_to_fit();
  data.reserve(values);
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t a = (reinterpret_cast<uintptr_t>(data.data()) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t b = reinterpret_cast<uintptr_t>(data.data() + values) & ~(kHuge - 1);
  if (b > a) {
    ::madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
    // The kernel's share of the first touch, on every core: the pages made present.
    const size_t n = std::min<size_t>(cores(), (b - a) / kHuge);
    const uintptr_t step = ((b - a) / n + kHuge - 1) & ~(kHuge - 1);
    parallel(n, [&](size_t k) {
      const uintptr_t from = a + k * step, to = std::min(b, from + step);
      if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
  }
  data.resize(values);
}

// What every piece's parse shares.
struct Layout {
  const std::string* path = nullptr;
  const Text* text = nullptr;
  int32 ncols = 0, skip = 0;
  size_t fields = 0;                 // ncols + skip
  real64 sysmis = 0;
  std::atomic<size_t>* failed = nullptr;   // the first piece that failed so far
};

constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The run of digits at s, eight at a time, taken into m (m * 10 + digit for each); where
// the run ends.
inline const char* digit_run(const char* s, const char* end, uint64_t& m) {
  while (end - s >= 8) {
    uint64_t x;
    std::memcpy(&x, s, 8);
    // A byte is a digit when its high half is 3 and adding 6 keeps it so; a byte after the
    // first one that is not can be anything, as it is shifted out.
    const uint64_t bad = ((x & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030) |
                         (((x + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030);
    const int n = bad == 0 ? 8 : __builtin_ctzll(bad) / 8;
    if (n == 0) return s;
    uint64_t v = (x << (8 * (8 - n))) & 0x0F0F0F0F0F0F0F0F;   // leading zeros in front
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
    m = m * kPow10Int[n] + v;
    s += n;
    if (n < 8) return s;
  }
  while (s < end && digit(*s)) m = m * 10 + static_cast<uint64_t>(*s++ - '0');
  return s;
}

// The stretch of a piece's mapped text that is present: the next one made present ahead
// of the parse, the one behind given back.
class Window {
 public:
  Window(const Text& text, const char* begin, const char* end)
      : text_(text), from_(begin), to_(begin), end_(end) {
    at(begin);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() { text_.drop(from_, to_); }
  void at(const char* p) {
    if (to_ - p > static_cast<ptrdiff_t>(kWindow / 2) || to_ == end_) return;
    text_.drop(from_, p);
    from_ = p;
    const char* to = end_ - to_ > static_cast<ptrdiff_t>(kWindow) ? to_ + kWindow : end_;
    text_.populate(to_, to);
    to_ = to;
  }

 private:
  const Text& text_;
  const char* from_;
  const char* to_;
  const char* end_;
};

// A record of plain decimals and nothing else ("12,-3.5,.25\r\n") in one sweep, with the
// row label before them passed over: where the next record starts, or nullptr when it
// holds anything else (the general parse then reads it).
inline const char* plain_record(const char* p, const char* end, const Layout& lay, real64* row,
                                Column* cols, int64_t& newlines) {
  if (lay.skip) {
    if (p < end && *p == '"') {
      const char* q = p + 1;
      while (q < end && *q != '"' && *q != '\n' && *q != '\r') ++q;
      if (end - q < 2 || *q != '"' || q[1] != ',') return nullptr;
      p = q + 2;
    } else {
      while (p < end && *p != ',' && *p != '\n' && *p != '\r' && *p != '"') ++p;
      if (p == end || *p != ',') return nullptr;
      ++p;
    }
  }
  for (int32 j = 0;; ++j) {
    const char* s = p;
    const bool negative = s < end && *s == '-';
    s += negative;
    uint64_t m = 0;
    const char* d = s;
    s = digit_run(s, end, m);
    const int whole = static_cast<int>(s - d);
    int decimals = 0;
    if (s < end && *s == '.') {
      const char* f = ++s;
      s = digit_run(s, end, m);
      decimals = static_cast<int>(s - f);
    }
    const int digits = whole + decimals;
    if (digits == 0 || digits > 19 || m > kExact || decimals > 22) return nullptr;
    const bool lastcol = j + 1 == lay.ncols;
    if (s < end && *s != (lastcol ? '\n' : ',') && (!lastcol || *s != '\r')) return nullptr;
    if (s == end && !lastcol) return nullptr;
    const real64 value = static_cast<real64>(m) / kPow10[decimals];
    row[j] = negative ? -value : value;
    Column& c = cols[j];
    c.width = std::max(c.width, static_cast<int32>(s - p));
    c.intdigits = std::max(c.intdigits, std::max(whole, 1));
    c.decimals = std::max(c.decimals, decimals);
    c.negative = c.negative || negative;
    if (!lastcol) {
      p = s + 1;
      continue;
    }
    if (s == end) return s;
    if (*s == '\r') {
      ++s;
      if (s < end && *s == '\n') {
        ++s;
        ++newlines;
      }
      return s;
    }
    ++newlines;
    return s + 1;
  }
}

#ifdef __SSE2__
// Where in the 64 bytes at p the bytes lie that are neither digits nor points, and the points.
inline void cell_marks(const char* p, uint64_t& stops, uint64_t& points) {
  const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8('9'), point = _mm_set1_epi8('.');
  stops = points = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i digit = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(c, zero), c),
                                        _mm_cmpeq_epi8(_mm_min_epu8(c, nine), c));
    const __m128i dot = _mm_cmpeq_epi8(c, point);
    stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(digit, dot))))
             << (16 * k);
    points |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(dot))) << (16 * k);
  }
  stops = ~stops;
}

// Eight digit characters (the first the most significant, missing ones as zero bytes) as
// their number.
inline uint64_t eight_digits(uint64_t x) {
  uint64_t v = x & 0x0F0F0F0F0F0F0F0F;
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

// plain_record where each cell's end is found from marks taken 64 bytes at a time, so that
// one cell's digits need not be read before the next cell's are: the same values and shapes,
// for cells of at most 16 characters after the sign. Anything else, and the last bytes of a
// piece, go to plain_record.
inline const char* plain_record_marked(const char* p, const char* end, const Layout& lay,
                                       real64* row, Column* cols, int64_t& newlines) {
  const char* const start = p;
  if (lay.skip || end - p < 80) return plain_record(start, end, lay, row, cols, newlines);
  const char* base = p;
  uint64_t stops, points;
  cell_marks(base, stops, points);
  for (int32 j = 0;; ++j) {
    const char* const from = p;
    const bool negative = *from == '-';
    const char* s = from + negative;
    size_t off = static_cast<size_t>(s - base);
    if (off > 47) {   // a cell of 16 characters and its end lie within the marks
      if (end - s < 80) return plain_record(start, end, lay, row, cols, newlines);
      base = s;
      cell_marks(base, stops, points);
      off = 0;
    }
    const uint64_t ahead = stops >> off;
    const int n = ahead == 0 ? 64 : __builtin_ctzll(ahead);
    if (n > 16) return plain_record(start, end, lay, row, cols, newlines);
    const uint64_t dots = (points >> off) & ((uint64_t{1} << n) - 1);
    if ((dots & (dots - 1)) != 0) return plain_record(start, end, lay, row, cols, newlines);
    const int whole = dots == 0 ? n : __builtin_ctzll(dots);
    const int digits = n - (dots != 0);
    const int decimals = digits - whole;
    if (digits == 0) return plain_record(start, end, lay, row, cols, newlines);
    unsigned __int128 x;
    std::memcpy(&x, s, 16);
    if (dots != 0) {   // the point taken out
      const unsigned __int128 keep = (static_cast<unsigned __int128>(1) << (8 * whole)) - 1;
      x = (x & keep) | ((x >> 8) & ~keep);
    }
    x <<= 8 * (16 - digits);   // leading zeros in front, what follows the digits shifted out
    const uint64_t m = eight_digits(static_cast<uint64_t>(x)) * 100000000 +
                       eight_digits(static_cast<uint64_t>(x >> 64));
    if (m > kExact) return plain_record(start, end, lay, row, cols, newlines);
    const char after = s[n];
    const bool lastcol = j + 1 == lay.ncols;
    if (after != (lastcol ? '\n' : ',') && (!lastcol || after != '\r'))
      return plain_record(start, end, lay, row, cols, newlines);
    const real64 value = static_cast<real64>(m) / kPow10[decimals];
    row[j] = negative ? -value : value;
    Column& c = cols[j];
    c.width = std::max(c.width, static_cast<int32>(s + n - from));
    c.intdigits = std::max(c.intdigits, std::max(whole, 1));
    c.decimals = std::max(c.decimals, decimals);
    c.negative = c.negative || negative;
    p = s + n + 1;
    if (!lastcol) continue;
    if (after == '\n') {
      ++newlines;
      return p;
    }
    if (*p == '\n') {
      ++newlines;
      return p + 1;
    }
    return p;
  }
}
#endif

// A column's plain cells as the wide road marked their shapes: the highest bit of each field.
void take_shape(uint64_t bits, Column& c) {
  if (bits == 0) return;
  auto top = [bits](int from, int to) {
    const uint64_t field = bits >> from & ((uint64_t{1} << (to - from)) - 1);
    return field == 0 ? 0 : 63 - __builtin_clzll(field);
  };
  c.intdigits = std::max({c.intdigits, 1, top(0, csv::kShapeDecimals)});
  c.decimals = std::max(c.decimals, top(csv::kShapeDecimals, csv::kShapeWidth));
  c.width = std::max(c.width, static_cast<int32>(top(csv::kShapeWidth, csv::kShapeNegative)));
  c.negative = c.negative || (bits >> csv::kShapeNegative & 1) != 0;
}

void fail(Piece& pc, size_t k, const Layout& lay, int32 number, const std::string& detail) {
  pc.failed = true;
  pc.error = {number, detail};
  size_t seen = lay.failed->load();
  while (k < seen && !lay.failed->compare_exchange_weak(seen, k)) {
  }
}

// The first reading of a piece: its cases' shape, its numbers into `data` (every column
// taken as numeric), its first fault.
void first_pass(Piece& pc, size_t k, const Layout& lay, real64* data) {
  const std::string& path = *lay.path;
  pc.columns.assign(static_cast<size_t>(lay.ncols), Column());
  if (pc.scan.high) pc.badline = bad_utf8_line(pc.begin, pc.end, pc.line);
  Column* cols = pc.columns.data();
  Record r;
  r.fields.reserve(lay.fields + 1);
  int64_t line = pc.line, record = pc.record, rows = 0;
  const size_t ncols = static_cast<size_t>(lay.ncols);
  real64* out = data + static_cast<size_t>(pc.offset) * ncols;
  const char* p = pc.begin;
  Window window(*lay.text, pc.begin, pc.end);
  Shape shape;
  // The wide road takes runs of plain records up to the next look at the stop key; its
  // shapes are bits per column, taken into the columns at the end.
  const bool wide = csv::wide() && lay.skip == 0;
  std::vector<uint64_t> shapes(wide ? ncols : 0);
  for (uint32_t count = 1; p < pc.end; ++count) {
    if ((count & 1023) == 0) {
      if (attention_pending()) return fail(pc, k, lay, kStopped, path + ", reading was stopped");
      if (lay.failed->load(std::memory_order_relaxed) < k) return;   // an earlier piece failed
      window.at(p);
    }
    if (wide && rows < pc.bound) {
      const int64_t most = std::min<int64_t>(1024 - (count & 1023), pc.bound - rows);
      const int64_t taken = csv::plain_rows(p, pc.end, lay.ncols, out + static_cast<size_t>(rows) * ncols,
                                            most, shapes.data(), line);
      if (taken > 0) {
        rows += taken;
        record += taken;
        count += static_cast<uint32_t>(taken - 1);
        continue;
      }
    }
    ++record;
    real64* row = out + static_cast<size_t>(rows) * ncols;
    if (rows < pc.bound) {
#ifdef __SSE2__
      const char* next = wide ? plain_record(p, pc.end, lay, row, cols, line)
                              : plain_record_marked(p, pc.end, lay, row, cols, line);
#else
      const char* next = plain_record(p, pc.end, lay, row, cols, line);
#endif
      if (next != nullptr) {
        p = next;
        ++rows;
        continue;
      }
    }
    p = parse_record(p, pc.end, lay.fields, r);
    if (r.unclosed)
      return fail(pc, k, lay, 201, where(path, line) + ": a quoted field is not closed");
    const int64_t at = line;
    line += r.newlines;
    if (lay.fields > 1 && r.empty() && !r.overflow) continue;
    if (r.overflow || r.fields.size() != lay.fields) {
      return fail(pc, k, lay, 204,
                  where(path, at) + " (record " + std::to_string(record) + ") has " +
                      (r.overflow ? "more than " + std::to_string(lay.fields)
                                  : std::to_string(r.fields.size())) +
                      " fields, the header " + std::to_string(lay.fields));
    }
    if (rows == pc.bound)   // more cases than its line ends allow: the file changes as it is read
      return fail(pc, k, lay, 201, path + ": the file changed while it was read");
    for (size_t j = 0; j < ncols; ++j) {
      const Field& f = r.fields[j + static_cast<size_t>(lay.skip)];
      Column& col = cols[j];
      if (f.n > static_cast<size_t>(kMaxWidth)) {
        return fail(pc, k, lay, 201, where(path, at) + ": a field longer than " +
                                         std::to_string(kMaxWidth) + " characters");
      }
      // A text's trailing blanks add nothing to its width: strings are blank-padded, and a
      // saved copy without them must read back as the same variable.
      size_t len = f.n;
      for (const char* t = r.text(f); len > 0 && t[len - 1] == ' ';) --len;
      col.width = std::max(col.width, static_cast<int32>(len));
      if (col.text) continue;
      switch (classify(r.text(f), f.n, f.quoted, row[j], shape)) {
        case CELL_NUMBER: col.shape(shape); break;
        case CELL_EMPTY: row[j] = lay.sysmis; ++col.empty; break;
        case CELL_NA: row[j] = lay.sysmis; ++col.na; break;
        case CELL_INFINITE: row[j] = lay.sysmis; ++col.infinite; break;
        case CELL_RANGE: row[j] = lay.sysmis; ++col.range; break;
        case CELL_TEXT: col.text = true; break;
      }
    }
    ++rows;
  }
  for (size_t j = 0; j < shapes.size(); ++j) take_shape(shapes[j], cols[j]);
  pc.rows = rows;
}

// The second reading, once some column holds text: every value into its slots.
void second_pass(Piece& pc, const Layout& lay, const Dictionary& dict, real64* data) {
  const size_t nvals = static_cast<size_t>(dict.nvals());
  Record r;
  Shape shape;
  int64_t rows = 0;
  const char* p = pc.begin;
  Window window(*lay.text, pc.begin, pc.end);
  for (uint32_t count = 1; p < pc.end; ++count) {
    if ((count & 1023) == 0) window.at(p);
    p = parse_record(p, pc.end, lay.fields, r);
    if (lay.fields > 1 && r.empty()) continue;
    if (r.overflow || r.fields.size() != lay.fields || rows == pc.rows) {   // changed under our feet
      pc.failed = true;
      return;
    }
    real64* out = data + static_cast<size_t>(pc.offset + rows) * nvals;
    for (int32 j = 0; j < lay.ncols; ++j) {
      const Variable& v = dict.vars[j];
      const Field& f = r.fields[static_cast<size_t>(j + lay.skip)];
      real64* slot = out + v.slot;
      if (v.width > 0) put_text(slot, v.slots(), r.text(f), f.n);
      else if (classify(r.text(f), f.n, f.quoted, *slot, shape) != CELL_NUMBER) *slot = lay.sysmis;
    }
    ++rows;
  }
  if (rows != pc.rows) pc.failed = true;
}

// The pieces of the records after the header, cut at record starts, with what each holds.
std::vector<Piece> cut(const Text& source, const char* text, const char* body, const char* end) {
  const size_t bytes = static_cast<size_t>(end - body);
  const size_t n = std::clamp<size_t>(bytes / kPieceBytes, 1, cores() * 4);
  std::vector<Piece> pieces;
  const char* p = body;
  for (size_t k = 1; k <= n && p < end; ++k) {
    const char* e = k == n ? end : body + bytes / n * k;
    if (e < p) e = p;
    if (e < end) {   // on to the next line end
      const void* nl = std::memchr(e, '\n', static_cast<size_t>(end - e));
      e = nl == nullptr ? end : static_cast<const char*>(nl) + 1;
    }
    Piece piece;
    piece.begin = p;
    piece.end = e;
    pieces.push_back(piece);
    p = e;
  }
  if (pieces.empty()) {
    Piece piece;
    piece.begin = piece.end = end;
    pieces.push_back(piece);
  }
  each_piece(pieces, [&](Piece& pc, size_t) {
    // A mapped text is looked at through a copy: its pages are mapped once, by the parse.
    constexpr size_t kCopy = 64u << 10;
    std::vector<char> buffer(source.mapped() ? kCopy + 2 : 0);
    for (const char* w = pc.begin; w < pc.end;) {
      const char* we = pc.end - w > static_cast<ptrdiff_t>(kCopy) ? w + kCopy : pc.end;
      Scan s;
      const size_t back = static_cast<size_t>(std::min<ptrdiff_t>(w - text, 2));
      if (source.mapped() && source.copy(w - back, static_cast<size_t>(we - w) + back, buffer.data())) {
        const char* b = buffer.data() + back;
        s = csv::scan_plain(buffer.data(), b, b + (we - w), we == end);
      } else {
        s = csv::scan_plain(text, w, we, we == end);
      }
      pc.scan.records += s.records;
      pc.scan.newlines += s.newlines;
      pc.scan.blank += s.blank;
      pc.scan.quote = pc.scan.quote || s.quote;
      pc.scan.nul = pc.scan.nul || s.nul;
      pc.scan.high = pc.scan.high || s.high;
      w = we;
    }
  });
  bool quoted = false, high = false, nul = false;
  for (const Piece& pc : pieces) {
    quoted = quoted || pc.scan.quote;
    high = high || pc.scan.high;
    nul = nul || pc.scan.nul;
  }
  if (quoted) {   // line ends may lie inside fields: cut again, looking from the start
    pieces = cut_quoted(body, end, std::max<size_t>(bytes / n, 1));
    for (Piece& pc : pieces) {
      pc.scan.high = high;
      pc.scan.nul = nul;
    }
  }
  return pieces;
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

namespace {

bool read_text(const Text& text, const std::string& path, ActiveFile& file, SaveFileError& error,
               std::vector<SaveFileError>* notes) {
  file.reset();
  const char* begin = text.begin();
  const char* const end = text.end();
  if (utf16(begin, static_cast<size_t>(end - begin))) {
    error = {201, path + ": the text is UTF-16; save the file as UTF-8 text"};
    return false;
  }
  if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;
  if (begin == end) {
    error = {201, path + ": no header row of variable names"};
    return false;
  }

  // The header: names, the row-label column, the fields every record must have.
  Record head;
  const char* const body = parse_record(begin, end, static_cast<size_t>(kMaxColumns) + 1, head);
  if (head.unclosed) {
    error = {201, path + ", line 1: a quoted field is not closed"};
    return false;
  }
  if (head.empty()) {
    error = {201, path + ": no header row of variable names"};
    return false;
  }
  std::vector<Piece> pieces = cut(text, text.begin(), body, end);
  bool nul = std::memchr(begin, '\0', static_cast<size_t>(body - begin)) != nullptr;
  for (const Piece& pc : pieces) nul = nul || pc.scan.nul;
  if (nul) {   // wherever the byte lies
    error = {201, path + ": not a text file"};
    return false;
  }
  std::vector<std::string> cells;
  for (const Field& f : head.fields) cells.emplace_back(head.text(f), f.n);
  // The row-label column, under an empty first cell, is not one of them.
  if (head.overflow || (cells.size() > static_cast<size_t>(kMaxColumns) && !cells[0].empty())) {
    error = {215, path + ": more than 32767 columns"};
    return false;
  }
  // A quoted name may hold semicolons: it was written so on purpose.
  if (cells.size() == 1 && !head.fields[0].quoted && cells[0].find(';') != std::string::npos) {
    error = {212, path + ": the header row \"" + cells[0].substr(0, 60) +
                      "\" is one field with semicolons in it"};
    return false;
  }
  int32 skip = 0;   // 1 when the first column holds row labels
  // Many tools write the row names first, under an empty header cell.
  if (cells.size() > 1 && cells[0].empty()) {
    skip = 1;
    cells.erase(cells.begin());
  }
  std::vector<std::string> names;
  std::string renamed;
  if (!header_names(cells, skip, names, renamed)) {
    error = {203, path + ": the header names cannot be made unique"};
    return false;
  }
  std::atomic<size_t> failed{pieces.size()};
  Layout lay;
  lay.path = &path;
  lay.text = &text;
  lay.ncols = static_cast<int32>(names.size());
  lay.skip = skip;
  lay.fields = names.size() + static_cast<size_t>(skip);
  lay.sysmis = CMNGLB.SYSMVL;
  lay.failed = &failed;
  const size_t ncols = names.size();

  // Where each piece's records and cases start. A piece holds at most one case per record,
  // none for an empty one, and one per `fields` bytes (the commas and a line end).
  int64_t line = 1 + head.newlines, record = 1, cases = 0;
  for (Piece& pc : pieces) {
    pc.line = line;
    pc.record = record;
    pc.offset = cases;
    pc.bound = pc.scan.records;
    if (lay.fields > 1) {
      const int64_t most = static_cast<int64_t>(static_cast<size_t>(pc.end - pc.begin) / lay.fields) + 1;
      pc.bound = std::min(pc.bound - pc.scan.blank, most);
    }
    line += pc.scan.newlines;
    record += pc.scan.records;
    cases += pc.bound;
  }

  // The first reading: the shape of every record, and the numbers of an all-numeric file.
  // A text cell turns its column into a string variable; a second reading then takes the
  // values with the types and widths known.
  std::vector<real64> data;
  make_room(data, static_cast<size_t>(cases) * ncols);
  each_piece(pieces, [&](Piece& pc, size_t k) { first_pass(pc, k, lay, data.data()); });
  for (const Piece& pc : pieces) {
    if (pc.failed) {   // the first fault in the file's order
      error = pc.error;
      return false;
    }
  }
  std::vector<Column> columns(ncols);
  int64_t badline = bad_utf8_line(begin, body, 1);
  int64_t ncases = 0;
  for (Piece& pc : pieces) {
    for (size_t j = 0; j < ncols; ++j) columns[j].merge(pc.columns[j]);
    if (badline == 0) badline = pc.badline;
    // Cases of pieces that held empty records close up to those before them.
    if (pc.offset != ncases && pc.rows > 0)
      std::memmove(data.data() + static_cast<size_t>(ncases) * ncols,
                   data.data() + static_cast<size_t>(pc.offset) * ncols,
                   sizeof(real64) * static_cast<size_t>(pc.rows) * ncols);
    pc.offset = ncases;
    ncases += pc.rows;
  }
  data.resize(static_cast<size_t>(ncases) * ncols);
  if (data.capacity() - data.size() > data.size() / 4 + 4096) data.shrink_to_fit();
  bool numeric = true;
  for (const Column& col : columns) numeric = numeric && !col.text;

  for (size_t j = 0; j < ncols; ++j) {
    Variable v;
    name8(names[j], v.name);
    // A name made to fit keeps the cell it was made from: the name it goes on answering to
    // when longer than 8, and the one a CSV file is written with.
    std::string upper = cells[j];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!cells[j].empty() && upper != names[j]) v.longname = cells[j];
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
    make_room(data, static_cast<size_t>(ncases) * static_cast<size_t>(file.dict.nvals()));
    each_piece(pieces, [&](Piece& pc, size_t) { second_pass(pc, lay, file.dict, data.data()); });
    for (const Piece& pc : pieces) {
      if (pc.failed) {
        error = {201, path + ": the file changed while it was read"};
        file.reset();
        return false;
      }
    }
  }
  file.data = std::move(data);
  file.ncases = ncases;
  file.defined = true;

  if (notes != nullptr) {
    if (skip) notes->push_back({220, path});
    if (!renamed.empty()) notes->push_back({221, renamed});
    std::string missing, strings;
    int64_t total = 0;
    for (size_t j = 0; j < ncols; ++j) {
      const Column& col = columns[j];
      const std::string name = file.dict.vars[j].trimmed();
      if (col.text) {
        strings += (strings.empty() ? "" : ", ") + name + " (A" + std::to_string(file.dict.vars[j].width) + ")";
        continue;
      }
      const int64_t n = col.na + col.infinite + col.range + col.empty;
      if (n == 0) continue;
      total += n;
      std::string kinds;
      auto add = [&](int64_t k, const char* what) {
        if (k > 0) kinds += (kinds.empty() ? "" : ", ") + std::to_string(k) + " " + what;
      };
      add(col.na, "NA or NaN");
      add(col.infinite, "infinite");
      add(col.range, "beyond the range of numbers");
      add(col.empty, "empty");
      missing += (missing.empty() ? "" : "; ") + name + ": " + kinds;
    }
    if (total > 0)
      notes->push_back({222, std::to_string(total) + (total == 1 ? " cell" : " cells") + " of " +
                                 path + " became system-missing: " + missing});
    if (!strings.empty()) notes->push_back({223, strings});
    if (badline > 0)
      notes->push_back({224, where(path, badline) + " holds bytes that are not UTF-8 (a Latin-1 "
                                                    "file?); they were read as they stand"});
  }
  return true;
}

}  // namespace

bool read_csvfile(const std::string& path, ActiveFile& file, SaveFileError& error,
                  std::vector<SaveFileError>* notes) {
  file.reset();
  Text text;
  if (!text.open(path, error)) return false;
  return read_text(text, path, file, error, notes);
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

bool write_csvfile(FILE* f, const std::string& path, const ActiveFile& file,
                   SaveFileError& error) {
  if (file.dict.vars.size() > static_cast<size_t>(kMaxColumns)) {   // GET could not read it back
    error = {215, path + ": the active file has " + std::to_string(file.dict.vars.size()) +
                      " variables, more than 32767 columns"};
    return false;
  }
  Writer out(f);
  const auto& vars = file.dict.vars;
  // A column keeps the name it was read under; quoted when it holds what ends a cell, or a
  // semicolon, which in a header of one cell would read as a semicolon-separated file, or
  // when the file would begin with bytes that read as a byte-order mark.
  for (size_t j = 0; j < vars.size(); ++j) {
    if (j) out.put(',');
    const std::string& name = vars[j].longname.empty() ? vars[j].trimmed() : vars[j].longname;
    const bool mark = j == 0 && static_cast<unsigned char>(name.front()) >= 0x80;
    if (!mark && name.find_first_of(",;\"\r\n") == std::string::npos && name.front() != ' ' &&
        name.front() != '\t' && name.back() != ' ' && name.back() != '\t') {
      out.put(name);
      continue;
    }
    out.put('"');
    for (char c : name) {
      if (c == '"') out.put('"');
      out.put(c);
    }
    out.put('"');
  }
  out.put("\r\n", 2);
  const int32 nvals = file.dict.nvals();
  const real64 sysmis = CMNGLB.SYSMVL;
  char number[32];
  for (int64_t c = 0; c < file.ncases; ++c) {
    if ((c & 4095) == 0 && attention_pending()) {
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
  if (out.failed() || std::ferror(f) || std::fflush(f) != 0) {
    error = {202, path + ": " + os_error()};
    return false;
  }
  return true;
}

int spool_stream(int fd, const std::string& lead, const std::string& path, bool text,
                 SaveFileError& error) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  int spool = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spool < 0) {   // a folder without unnamed files: a named one, removed at once
    std::string name = dir + "/kora-read-XXXXXX";
    spool = ::mkostemp(name.data(), O_CLOEXEC);
    if (spool >= 0) ::unlink(name.c_str());
  }
  auto failed = [&](SaveFileError e) {
    error = std::move(e);
    if (spool >= 0) ::close(spool);
    ::close(fd);
    return -1;
  };
  if (spool < 0)
    return failed({200, path + ": no temporary file in " + dir + " to read it into: " + os_error()});
  std::vector<char> buffer(1u << 20);
  std::memcpy(buffer.data(), lead.data(), std::min(lead.size(), buffer.size()));
  size_t used = std::min(lead.size(), buffer.size());
  size_t line = 0;            // bytes of the line that runs on
  bool first = true, wide = false;
  for (bool end = false; !end;) {
    if (attention_pending()) return failed({kStopped, path + ", reading was stopped"});
    const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed({200, path + ", read error: " + os_error()});
    used += static_cast<size_t>(got);
    end = got == 0;
    if (used < buffer.size() && !end) continue;
    if (text) {
      if (first) wide = utf16(buffer.data(), used);
      first = false;
      if (!wide && std::memchr(buffer.data(), '\0', used) != nullptr)
        return failed({201, path + ": not a text file"});
      const void* nl = ::memrchr(buffer.data(), '\n', used);
      const void* cr = ::memrchr(buffer.data(), '\r', used);
      const char* last = std::max(static_cast<const char*>(nl), static_cast<const char*>(cr));
      line = last == nullptr ? line + used : static_cast<size_t>(buffer.data() + used - last - 1);
      if (line > kStreamLine) {
        return failed({216, path + ": a line longer than " + std::to_string(kStreamLine >> 20) +
                                " MiB, the most the reader takes from a pipe or a device"});
      }
    }
    for (size_t at = 0; at < used;) {
      const ssize_t put = ::write(spool, buffer.data() + at, used - at);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0)
        return failed({200, path + ": no room in " + dir + " to read it into: " + os_error()});
      at += static_cast<size_t>(put);
    }
    used = 0;
  }
  ::close(fd);
  return spool;
}

bool read_csvfile(int fd, const std::string& path, ActiveFile& file, SaveFileError& error,
                  std::vector<SaveFileError>* notes) {
  Text text;
  if (!text.adopt(fd, path, error)) return false;
  return read_text(text, path, file, error, notes);
}

}  // namespace host
