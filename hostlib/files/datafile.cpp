// Saved data files in the host's own format: the dictionary as the user defined it, the
// cases as exact real64 values, a case count and check sums that let a damaged or cut file
// be refused. Reading needs no parsing: one pass over the bytes.
#include "hostlib/files/datafile.h"
#include "hostlib/files/output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include "host/ctl/clock.h"
#include "host/koracom.h"
#include "hostlib/messages/messages.h"

namespace host {
namespace {

// Turns an ActiveFile into one run of bytes and back. Writing builds the dictionary in memory,
// sends the cases in chunks and puts the two sums, kept up along the way, last. Reading takes the
// same steps in the same order, so dictionary_bytes and parse_dictionary must change together,
// field for field. The reader is chosen by a file's leading bytes, the written format by the
// name's ending. Since the sums can be compared only after the cases are in, reading fills the
// caller's ActiveFile as it goes and read_datafile empties it again on failure.
static_assert(std::endian::native == std::endian::little, "the file is written little-endian");

// Eight bytes with the zero, so magic, version, reserved word and length fill exactly three 8-byte
// words and the sums can start at the first byte.
constexpr char kMagic[8] = {'K', 'O', 'R', 'A', 'S', 'A', 'V', '\0'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeader = 24;                  // magic, version, reserved, dictionary length
constexpr size_t kTrailer = 24;                 // case count, two check sums
constexpr uint64_t kMaxDictionary = 1u << 30;
constexpr int32 kMaxWidth = 32767;
constexpr int32 kMaxVars = 32767 * 4;
// 2^20 values are 8 MiB. The stop key is looked at once per chunk, so this also sets how long a
// stop can wait.
constexpr size_t kChunk = 1u << 20;             // values read or written at a time
constexpr int32 kStopped = 11;                  // the user's stop key
constexpr int32 kDamaged = 213;
constexpr int32 kLaterVersion = 214;

// Reads errno as it stands, so it has to come before any other call that may change it.
std::string os_error() { return std::strerror(errno); }

// Two running sums over 8-byte words: the second weighs each word by its distance from the
// end, so words exchanged or shifted change it even when the plain sum stays.
struct Checksum {
  // a is the sum of the words, b the sum of the values a has taken; both wrap modulo 2^64. Words
  // 3, 5 give a = 8 and b = 3 + 8 = 11; exchanged, a is still 8 but b is 5 + 8 = 13.
  uint64_t a = 0, b = 0;
  // Goes on from the sums so far, so pieces added in file order give the same result as one call
  // over the whole. Each piece must be whole 8-byte words.
  void add(const void* p, size_t words) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    uint64_t x = a, y = b;
    for (size_t i = 0; i < words; ++i) {
      uint64_t w;
      std::memcpy(&w, bytes + 8 * i, 8);
      x += w;
      y += x;
    }
    a = x;
    b = y;
  }
  // The same over values read, telling whether any has the exponent of an infinity or NaN.
  bool add_values(const real64* p, size_t n) {
    constexpr uint64_t kExponent = 0x7FF0000000000000;
    size_t i = 0;
    uint64_t x = a, y = b, odd = 0;
#ifdef __SSE2__
    // Two lanes, the even and the odd words, each summed as above from zero; over k pairs
    // they make the same sums: x + even + odd, and y + 2k x + 2 (y even + y odd) - odd.
    // An exponent with all bits set carries into the sign bit when its lowest bit is added.
    const size_t pairs = n / 2;
    const __m128i exponent = _mm_set1_epi64x(static_cast<int64_t>(kExponent));
    // All exponent bits set, 0x7FF0000000000000, plus this is 0x8000000000000000: the sign bit
    // comes on. The exponent of 1.0, 0x3FF0000000000000, gives 0x4000000000000000 and leaves it
    // off.
    const __m128i carry = _mm_set1_epi64x(int64_t{1} << 52);
    __m128i sx = _mm_setzero_si128(), sy = _mm_setzero_si128(), high = _mm_setzero_si128();
    for (; i < pairs; ++i) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
      sx = _mm_add_epi64(sx, w);
      sy = _mm_add_epi64(sy, sx);
      high = _mm_or_si128(high, _mm_add_epi64(_mm_and_si128(w, exponent), carry));
    }
    uint64_t lx[2], ly[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lx), sx);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ly), sy);
    // y needs the x from before these words, so it is brought up to date first. From zero, words
    // 3, 5, 7, 9 give lanes lx = 10, 14 and ly = 13, 19: y = 2 * 32 - 14 = 50, the same as 3 + 8 +
    // 15 + 24.
    y += 2 * pairs * x + 2 * (ly[0] + ly[1]) - lx[1];
    x += lx[0] + lx[1];
    odd = _mm_movemask_pd(_mm_castsi128_pd(high)) != 0;
    i = 2 * pairs;
#endif
    // Takes the last word of an odd count, or all the words where there is no SSE2.
    for (; i < n; ++i) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      x += w;
      y += x;
      odd |= (w & kExponent) == kExponent;
    }
    a = x;
    b = y;
    return odd != 0;
  }
};



// Rounds up to a multiple of 8: 13 gives 20 / 8 * 8 = 16, and 16 stays 16.
size_t padded(size_t n) { return (n + 7) / 8 * 8; }

// ---- writing ----

class Bytes {
 public:
  // Numbers go out as their bytes lie in memory, which is why the build insists on a little-endian
  // machine.
  void u32(uint32_t v) { raw(&v, 4); }
  void i32(int32 v) { raw(&v, 4); }
  void u64(uint64_t v) { raw(&v, 8); }
  void f64(real64 v) { raw(&v, 8); }
  void u8(bool v) { s_.push_back(v ? 1 : 0); }
  void text(const std::string& t) {
    u32(static_cast<uint32_t>(t.size()));
    s_.append(t);
  }
  void raw(const void* p, size_t n) { s_.append(static_cast<const char*>(p), n); }
  std::string& str() { return s_; }

 private:
  std::string s_;
};

// The order of the calls is the format: nothing in the bytes names a field, so parse_dictionary
// has to fetch them in exactly this order.
std::string dictionary_bytes(const ActiveFile& file, const std::string& date,
                             const std::string& time) {
  Bytes d;
  d.text(file.label);
  d.text(date);
  d.text(time);
  d.u32(static_cast<uint32_t>(file.dict.vars.size()));
  d.i32(file.weight);
  for (const Variable& v : file.dict.vars) {
    d.raw(v.name, 8);
    d.text(v.longname);
    d.i32(v.width);
    for (int pass = 0; pass < 2; ++pass) {   // print, then write format: the host keeps one
      d.i32(v.fmtw);
      d.i32(v.fmtd);
      d.u8(v.expfmt);
    }
    d.text(v.label);
    d.u32(static_cast<uint32_t>(v.vlabels.size()));
    for (const ValueLabel& l : v.vlabels) {
      d.f64(l.value);
      d.text(l.label);
    }
    d.i32(v.nmiss);
    // Every slot goes out, used or not, because the reader fetches them all whatever nmiss says.
    for (real64 m : v.miss) d.f64(m);
    d.u8(v.hasrange);
    d.f64(v.lo);
    d.f64(v.hi);
  }
  return d.str();
}

// write may take only part of the bytes or be interrupted by a signal, so it is repeated until all
// are out. On failure errno is left for os_error.
bool write_all(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t put = ::write(fd, c, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    c += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

bool ends_with_csv(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // tolower is undefined for a negative char, hence the cast; bytes above 127 occur in UTF-8
  // names.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".csv";
}

// A file that has no date yet (it was not read from a saved data file) takes today's.
bool write_binary(int fd, const std::string& path, const ActiveFile& file, SaveFileError& error) {
  std::string date = file.date, time = file.time;
  if (date.empty()) {
    // No room for a closing zero: the lengths are given to assign instead.
    char d[9], t[8];
    CCLOCK(d, t);
    date.assign(d, 9);
    time.assign(t, 8);
  }
  const std::string dict = dictionary_bytes(file, date, time);
  Bytes head;
  head.raw(kMagic, 8);
  head.u32(kVersion);
  head.u32(0);
  head.u64(dict.size());
  head.str().append(dict);
  // The header before the dictionary is 24 bytes, itself a multiple of 8, so padding the whole
  // equals padding the dictionary alone. A dictionary of 13 bytes gives 37, padded to 40 = 24 +
  // 16.
  head.str().resize(padded(head.str().size()), '\0');
  head.u64(static_cast<uint64_t>(file.ncases));
  Checksum sum;
  sum.add(head.str().data(), head.str().size() / 8);
  if (!write_all(fd, head.str().data(), head.str().size())) {
    error = {202, path + ": " + os_error()};
    return false;
  }
  // nvals counts 8-byte values per case, not variables, as a string may take several. With no
  // cases the loop is skipped and the trailer follows the count at once.
  const size_t total = static_cast<size_t>(file.ncases) * static_cast<size_t>(file.dict.nvals());
  for (size_t at = 0; at < total; at += kChunk) {
    if (attention_pending()) {
      error = {kStopped, path + ": writing was stopped"};
      return false;
    }
    const size_t n = std::min(kChunk, total - at);
    sum.add(file.data.data() + at, n);
    if (!write_all(fd, file.data.data() + at, n * 8)) {
      error = {202, path + ": " + os_error()};
      return false;
    }
  }
  // This second count is not added to the sums; read_binary compares it with the first one
  // instead.
  Bytes tail;
  tail.u64(static_cast<uint64_t>(file.ncases));
  tail.u64(sum.a);
  tail.u64(sum.b);
  if (!write_all(fd, tail.str().data(), tail.str().size())) {
    error = {202, path + ": " + os_error()};
    return false;
  }
  return true;
}

// ---- reading ----

// Reads the dictionary bytes; every length is checked against what is left.
class Reader {
 public:
  // Keeps the pointer, not a copy: the bytes must outlive the Reader.
  Reader(const char* p, size_t n) : p_(p), n_(n) {}
  // Once false it stays false, and later reads yield zeros and empty texts. A caller can therefore
  // fetch a run of fields and test once after them, before using any.
  bool ok() const { return ok_; }
  bool done() const { return at_ == n_; }
  uint32_t u32() { return get<uint32_t>(); }
  int32 i32() { return get<int32>(); }
  real64 f64() { return get<real64>(); }
  bool u8() {
    unsigned char c = 0;
    raw(&c, 1);
    if (c > 1) ok_ = false;
    return c == 1;
  }
  std::string text(size_t most) {
    const uint32_t n = u32();
    if (!ok_ || n > most || n > n_ - at_) {
      ok_ = false;
      return std::string();
    }
    std::string t(p_ + at_, n);
    at_ += n;
    return t;
  }
  void raw(void* out, size_t n) {
    // at_ never passes n_, so the subtraction cannot wrap; testing at_ + n against n_ could.
    if (!ok_ || n > n_ - at_) {
      ok_ = false;
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, p_ + at_, n);
    at_ += n;
  }

 private:
  template <class T>
  T get() {
    T v{};
    raw(&v, sizeof v);
    return v;
  }
  const char* p_;
  size_t n_, at_ = 0;
  bool ok_ = true;
};

// The file ending before n bytes is a failure here, unlike in read_some, which returns the count
// it got.
bool read_all(int fd, void* p, size_t n) {
  char* c = static_cast<char*>(p);
  while (n > 0) {
    const ssize_t got = ::read(fd, c, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    c += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// Blanks at the end are padding and do not count. "AGE" padded to 8 passes; "A B", "age" and a
// name of blanks alone are refused.
bool plain_name(const char name[8]) {
  int32 n = 8;
  while (n > 0 && name[n - 1] == ' ') --n;
  if (n == 0) return false;
  for (int32 k = 0; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (c <= ' ' || c >= 127 || std::islower(c)) return false;
  }
  return true;
}

// Whether a numeric variable's missing values, range and labelled values are numbers; a
// string's hold text bitwise.
bool finite_values(const Variable& v) {
  if (v.width > 0) return true;
  for (int32 k = 0; k < v.nmiss; ++k)
    if (!std::isfinite(v.miss[k])) return false;
  // Without a range lo and hi are not looked at and may hold anything.
  if (v.hasrange && !(std::isfinite(v.lo) && std::isfinite(v.hi))) return false;
  for (const ValueLabel& l : v.vlabels)
    if (!std::isfinite(l.value)) return false;
  return true;
}

// The dictionary from its bytes; false when it does not hold together.
bool parse_dictionary(const std::string& bytes, ActiveFile& file, std::string& why) {
  // Runs before the check sums can be compared, so any bytes at all may arrive here and every
  // count and length has to be tested.
  Reader r(bytes.data(), bytes.size());
  file.label = r.text(64);
  file.date = r.text(9);
  file.time = r.text(8);
  const uint32_t nvars = r.u32();
  const int32 weight = r.i32();
  // At least one variable is required because read_binary divides by the number of values per
  // case.
  if (!r.ok() || nvars == 0 || nvars > static_cast<uint32_t>(kMaxVars)) {
    why = "the dictionary's count of variables is not valid";
    return false;
  }
  std::unordered_set<std::string> names;
  for (uint32_t j = 0; j < nvars; ++j) {
    Variable v;
    r.raw(v.name, 8);
    v.longname = r.text(static_cast<size_t>(kMaxWidth));   // a header cell may be as long as a field
    v.width = r.i32();
    v.fmtw = r.i32();
    v.fmtd = r.i32();
    v.expfmt = r.u8();
    r.i32();   // the write format: the host prints and writes a variable alike
    r.i32();
    r.u8();
    v.label = r.text(1u << 16);
    const uint32_t nlabels = r.u32();
    // A damaged nlabels can be as high as 4294967295; testing ok() ends the loop at the first
    // label that is not there.
    for (uint32_t k = 0; r.ok() && k < nlabels; ++k) {
      ValueLabel l;
      l.value = r.f64();
      l.label = r.text(1u << 16);
      v.vlabels.push_back(std::move(l));
    }
    v.nmiss = r.i32();
    for (real64& m : v.miss) m = r.f64();
    v.hasrange = r.u8();
    v.lo = r.f64();
    v.hi = r.f64();
    if (!r.ok()) {
      why = "the dictionary ends inside variable " + std::to_string(j + 1);
      return false;
    }
    const std::string name(v.name, 8);
    // The order matters: finite_values indexes miss up to nmiss, so it comes after nmiss is known
    // to lie in 0 to 3. The insert refuses a name seen before, compared with its padding.
    if (!plain_name(v.name) || !names.insert(name).second || v.width < 0 || v.width > kMaxWidth ||
        v.fmtw < 1 || v.fmtw > kMaxWidth || v.fmtd < 0 || v.fmtd > 40 || v.nmiss < 0 ||
        v.nmiss > 3 || (v.width > 0 && v.hasrange) || !finite_values(v)) {
      why = "variable " + std::to_string(j + 1) + " of the dictionary is not valid";
      return false;
    }
    file.dict.add(v);
  }
  if (!r.done()) {
    why = "the dictionary is longer than its variables";
    return false;
  }
  // The position counts from 0. The range is tested before the variable is looked up.
  if (weight < -1 || weight >= static_cast<int32>(nvars) ||
      (weight >= 0 && file.dict.vars[static_cast<size_t>(weight)].width > 0)) {
    why = "the weight variable is not a numeric variable of the file";
    return false;
  }
  file.weight = weight;
  return true;
}

bool damaged(SaveFileError& error, const std::string& path, const std::string& why) {
  error = {kDamaged, path + ": " + why};
  return false;
}

// Asks for large pages where the cases will lie: a million cases then take a few dozen
// page faults instead of tens of thousands.
void large_pages(void* p, size_t bytes) {
  constexpr uintptr_t kLarge = 2u << 20;
  // The start is rounded up and the end down, so only whole 2 MiB pages inside the block are
  // named. A block of 5 MiB starting at 3 MiB gives 4 to 8 MiB; one holding no whole page gives no
  // call. The result is ignored, as this is only advice.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

bool read_binary(int fd, int64_t size, const std::string& path, ActiveFile& file,
                 SaveFileError& error, std::vector<SaveFileError>* notes, bool as_read) {
  const uint64_t usize = static_cast<uint64_t>(size);
  unsigned char head[kHeader];
  // The least size is 24 + 8 + 24 = 56 bytes: header, case count and trailer.
  if (usize < kHeader + 8 + kTrailer || !read_all(fd, head, kHeader))
    return damaged(error, path, "the file is cut short: it ends before its dictionary");
  uint32_t version = 0;
  uint64_t dictlen = 0;
  std::memcpy(&version, head + 8, 4);
  std::memcpy(&dictlen, head + 16, 8);
  // Tested before the rest, so a file of another version is reported as that and not as damaged.
  if (version != kVersion) {
    error = {kLaterVersion, path + ": the file is of format version " + std::to_string(version) +
                                ", this program reads version " + std::to_string(kVersion)};
    return false;
  }
  // The limit is tested first: a length near 2^64 would wrap in padded() to a small number and
  // pass the size test.
  if (dictlen > kMaxDictionary || kHeader + padded(dictlen) + 8 + kTrailer > usize)
    return damaged(error, path, "the file is cut short or its dictionary length is damaged");
  const size_t pad = padded(dictlen);
  std::string block(pad + 8, '\0');
  if (!read_all(fd, block.data(), block.size()))
    return damaged(error, path, "the file could not be read to the end of its dictionary");
  Checksum sum;
  // Header, then dictionary and count, then cases: the second sum depends on the order, which must
  // be that of write_binary.
  sum.add(head, kHeader / 8);
  sum.add(block.data(), block.size() / 8);
  uint64_t ncases = 0;
  std::memcpy(&ncases, block.data() + pad, 8);
  std::string why;
  // Only dictlen bytes are passed on; with the padding included the Reader would not be done at
  // the end.
  if (!parse_dictionary(block.substr(0, dictlen), file, why)) return damaged(error, path, why);
  const uint64_t nvals = static_cast<uint64_t>(file.dict.nvals());
  const uint64_t room = usize - (kHeader + pad + 8 + kTrailer);
  // The division comes first so that the product cannot wrap. With 3 values per case and 240
  // bytes, 240 / 24 = 10 cases fit; 11 fail the first test, 9 take 216 bytes and fail the second.
  // Passing both also bounds the memory asked for below by the file's real size.
  if (ncases > room / (8 * nvals) || ncases * 8 * nvals != room) {
    return damaged(error, path,
                   "the file holds " + std::to_string(room) + " bytes of cases where " +
                       std::to_string(ncases) + " cases of " + std::to_string(nvals) +
                       " values take " +
                       (ncases > room / (8 * nvals) ? std::string("more")
                                                    : std::to_string(ncases * 8 * nvals)) +
                       ": it is cut short or damaged");
  }
  const size_t total = static_cast<size_t>(ncases * nvals);
  // Reserve, advise, resize, in this order: resize writes to every page, so the advice must come
  // before it, and after reserve it does not move the block.
  file.data.reserve(total);
  large_pages(file.data.data(), total * sizeof(real64));
  file.data.resize(total);
  std::vector<int64_t> nonfinite(file.dict.vars.size());
  for (size_t at = 0; at < total; at += kChunk) {
    if (attention_pending()) {
      error = {kStopped, "reading was stopped"};
      return false;
    }
    const size_t n = std::min(kChunk, total - at);
    if (!read_all(fd, file.data.data() + at, n * 8)) {
      error = {200, path + ": read error: " + os_error()};
      return false;
    }
    // An infinity or NaN is never taken into the cases: the sums hold the bytes as written.
    if (sum.add_values(file.data.data() + at, n) && !as_read) {
      // add_values tells only that the chunk has such a bit pattern, perhaps in a string's text,
      // so the values are gone through one by one.
      for (size_t i = at; i < at + n; ++i) {
        // i counts from the first case, not from the chunk, so the remainder is right even when a
        // chunk begins inside a case. With 3 values per case, i = 7 is slot 1.
        const int32 var = file.dict.slotvar[i % nvals];
        if (var < 0 || file.dict.vars[static_cast<size_t>(var)].width > 0) continue;
        if (std::isfinite(file.data[i])) continue;
        file.data[i] = CMNGLB.SYSMVL;
        ++nonfinite[static_cast<size_t>(var)];
      }
    }
  }
  uint64_t tail[3] = {0, 0, 0};
  if (!read_all(fd, tail, sizeof tail)) return damaged(error, path, "the file is cut short");
  if (tail[0] != ncases)
    return damaged(error, path, "the case count at the end does not match the one at the start");
  if (tail[1] != sum.a || tail[2] != sum.b)
    return damaged(error, path, "the check sums do not match what the file holds");
  // Set only now that the count and both sums agree.
  file.ncases = static_cast<int64_t>(ncases);
  file.defined = true;
  int64_t count = 0;
  std::string which;
  for (size_t j = 0; j < nonfinite.size(); ++j) {
    if (nonfinite[j] == 0) continue;
    count += nonfinite[j];
    // Builds a list such as "AGE 2, INCOME 1", in dictionary order.
    which += (which.empty() ? "" : ", ") + file.dict.vars[j].trimmed() + " " +
             std::to_string(nonfinite[j]);
  }
  if (count > 0 && notes != nullptr)
    notes->push_back({218, std::to_string(count) + (count == 1 ? " value" : " values") + " of " +
                               path + ", infinite or NaN: " + which});
  return true;
}

// Moves the file position by up to 8 bytes; a caller that reads on has to seek back. A file
// shorter than 8 bytes is not one of ours.
bool has_magic(int fd) {
  char lead[8];
  return read_all(fd, lead, 8) && std::memcmp(lead, kMagic, 8) == 0;
}

}  // namespace

bool is_datafile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ours = has_magic(fd);
  ::close(fd);
  return ours;
}

namespace {

// Up to n bytes from fd, fewer only at its end.
size_t read_some(int fd, char* p, size_t n) {
  size_t got = 0;
  // A pipe may hand over less than was asked while more is still to come, so a single read would
  // not do.
  while (got < n) {
    const ssize_t k = ::read(fd, p + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    got += static_cast<size_t>(k);
  }
  return got;
}

bool read_any(const std::string& path, ActiveFile& file, SaveFileError& error,
              std::vector<SaveFileError>* notes, bool as_read) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Kept before folder_note is called, which may change errno.
    const std::string why = os_error();
    error = {200, path + folder_note(path) + ": " + why};
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return read_csvfile(path, file, error, notes);   // what the CSV reader refuses
  }
  bool ours;
  if (!S_ISREG(st.st_mode)) {
    // A pipe or a device is read once: the bytes that tell the kind go on with the rest.
    std::string lead(sizeof kMagic, '\0');
    lead.resize(read_some(fd, lead.data(), lead.size()));
    ours = lead.size() == sizeof kMagic && std::memcmp(lead.data(), kMagic, sizeof kMagic) == 0;
    fd = spool_stream(fd, lead, path, !ours, error);
    if (fd < 0) return false;
    if (!ours) return read_csvfile(fd, path, file, error, notes);
    // The size found earlier was that of the pipe; read_binary needs the size of the spooled file.
    if (::fstat(fd, &st) != 0) {
      error = {200, path + ": " + os_error()};
      ::close(fd);
      return false;
    }
  } else {
    ours = has_magic(fd);
    // The descriptor goes to read_csvfile with its leading bytes already read, and is not closed
    // here.
    if (!ours) return read_csvfile(fd, path, file, error, notes);
  }
  // has_magic has moved past the magic, and read_binary expects to start at byte 0.
  const bool ok = ::lseek(fd, 0, SEEK_SET) == 0 && read_binary(fd, st.st_size, path, file, error, notes, as_read);
  ::close(fd);
  // A failed seek has set no error yet; read_binary sets its own.
  if (!ok && error.number == 0) error = {200, path + ": " + os_error()};
  return ok;
}

}  // namespace

bool read_datafile(const std::string& path, ActiveFile& file, SaveFileError& error,
                   std::vector<SaveFileError>* notes, bool as_read) {
  // Emptied before anything can fail, so a false return never leaves earlier data in place.
  file.reset();
  if (reads_listing(path, error)) return false;   // the listing replaces it at the end
  bool ok = false;
  try {
    ok = read_any(path, file, error, notes, as_read);
  } catch (const std::bad_alloc&) {
    error = {217, path + ": its cases need more memory than the program can have"};
  }
  if (!ok) file.reset();
  return ok;
}

bool datafile_writable(const std::string& path, SaveFileError& error) {
  return output_possible(path, error);
}

bool write_datafile(const std::string& path, const ActiveFile& file, SaveFileError& error) {
  OutputFile out;
  // The commit comes only after everything is written and finished.
  return write_datafile(out, path, file, error) && out.commit(error);
}

bool write_datafile(OutputFile& out, const std::string& path, const ActiveFile& file,
                    SaveFileError& error) {
  if (!out.open(path, error)) return false;
  bool ok;
  if (ends_with_csv(path)) {
    std::FILE* f = out.stream();
    ok = f != nullptr && write_csvfile(f, path, file, error);
    if (f == nullptr) error = {202, path + ": " + os_error()};
  } else {
    ok = write_binary(out.fd(), path, file, error);
  }
  // finish is tried only when the writing succeeded; if either fails, the output is abandoned and
  // there is nothing to commit.
  if (!ok || !out.finish(error)) {
    out.abandon();
    return false;
  }
  return true;
}

}  // namespace host
