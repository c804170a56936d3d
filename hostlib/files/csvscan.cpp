// The CSV reader's inner loops: line ends counted sixteen or sixty-four bytes at a time, and
// records of plain decimals parsed from marks of sixty-four bytes with digits turned by
// vector multiply-adds. The wide roads need AVX2 and BMI2 and are chosen once, at start.
#include "hostlib/files/csvscan.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORA_CSV_WIDE 1
#include <immintrin.h>
#define WIDE __attribute__((target("avx2,bmi,bmi2,popcnt")))
#endif

namespace host::csv {
namespace {

// The byte `back` places before u + i, 0 when that lies before the text.
inline unsigned before(const unsigned char* text, const unsigned char* u, size_t i, size_t back) {
  return u + i >= text + back ? *(u + i - back) : 0;
}

// Bytes [from, n) of u one at a time: the ends and the edges of the wider loops.
void scan_bytes(const unsigned char* text, const unsigned char* u, size_t from, size_t n, Scan& s,
                unsigned& flags) {
  for (size_t i = from; i < n; ++i) {
    const unsigned c = u[i], p1 = before(text, u, i, 1), p2 = before(text, u, i, 2);
    s.newlines += c == '\n';
    s.records += (c == '\n') + (c == '\r');
    s.records -= c == '\n' && p1 == '\r';
    s.blank += c == '\n' && (p1 == '\n' || (p1 == '\r' && p2 == '\n'));
    s.quote = s.quote || c == '"';
    s.nul = s.nul || c == 0;
    flags |= c;
  }
}

Scan scan_narrow(const char* text, const char* b, const char* e, bool last) {
  Scan s;
  const auto* u = reinterpret_cast<const unsigned char*>(b);
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const size_t n = static_cast<size_t>(e - b);
  unsigned flags = 0;
  // A line end just after another ends a record with nothing in it; the look goes back
  // before b so that one at its start is seen.
  size_t i = std::min<size_t>(n, 2);
  scan_bytes(t, u, 0, i, s, flags);
#ifdef __SSE2__
  // Sixteen bytes at a time, counted in bytes that are summed before they can overflow.
  {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), dq = _mm_set1_epi8('"');
    const __m128i zero = _mm_setzero_si128();
    __m128i quote = zero, nul = zero, high = zero;
    uint64_t nl = 0, crs = 0, crlf = 0, blank = 0;
    while (n - i >= 16) {
      __m128i a_nl = zero, a_cr = zero, a_crlf = zero, a_blank = zero;
      for (int k = 0; k < 255 && n - i >= 16; ++k, i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i - 1));
        const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i - 2));
        const __m128i is_nl = _mm_cmpeq_epi8(c, lf);
        const __m128i p1_cr = _mm_cmpeq_epi8(p1, cr);
        a_nl = _mm_sub_epi8(a_nl, is_nl);
        a_cr = _mm_sub_epi8(a_cr, _mm_cmpeq_epi8(c, cr));
        a_crlf = _mm_sub_epi8(a_crlf, _mm_and_si128(is_nl, p1_cr));
        const __m128i after = _mm_or_si128(_mm_cmpeq_epi8(p1, lf),
                                           _mm_and_si128(p1_cr, _mm_cmpeq_epi8(p2, lf)));
        a_blank = _mm_sub_epi8(a_blank, _mm_and_si128(is_nl, after));
        quote = _mm_or_si128(quote, _mm_cmpeq_epi8(c, dq));
        nul = _mm_or_si128(nul, _mm_cmpeq_epi8(c, zero));
        high = _mm_or_si128(high, c);
      }
      auto total = [&](__m128i a) {
        const __m128i sums = _mm_sad_epu8(a, zero);
        return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
      };
      nl += total(a_nl);
      crs += total(a_cr);
      crlf += total(a_crlf);
      blank += total(a_blank);
    }
    s.newlines += static_cast<int64_t>(nl);
    s.records += static_cast<int64_t>(nl + crs - crlf);
    s.blank += static_cast<int64_t>(blank);
    s.quote = s.quote || _mm_movemask_epi8(quote) != 0;
    s.nul = s.nul || _mm_movemask_epi8(nul) != 0;
    flags |= _mm_movemask_epi8(high) != 0 ? 0x80u : 0u;
  }
#endif
  // The rest in blocks the compiler turns into vector code, summed before they overflow.
  while (i < n) {
    const size_t stop = std::min(n, i + 32768);
    uint32_t nl = 0, cr = 0, crlf = 0, blank = 0;
    unsigned char quote = 0, nul = 0, high = 0;
    for (; i < stop; ++i) {
      const unsigned char c = u[i], p1 = u[i - 1], p2 = u[i - 2];
      nl += c == '\n';
      cr += c == '\r';
      crlf += (c == '\n') & (p1 == '\r');
      blank += (c == '\n') & ((p1 == '\n') | ((p1 == '\r') & (p2 == '\n')));
      quote |= c == '"';
      nul |= c == 0;
      high |= c;
    }
    s.newlines += nl;
    s.records += static_cast<int64_t>(nl) + cr - crlf;
    s.blank += blank;
    s.quote = s.quote || quote != 0;
    s.nul = s.nul || nul != 0;
    flags |= high;
  }
  s.high = (flags & 0x80) != 0;
  if (last && n > 0 && e[-1] != '\n' && e[-1] != '\r') ++s.records;
  return s;
}

#ifdef KORA_CSV_WIDE

WIDE inline uint64_t mask64(__m256i lo, __m256i hi) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

// Sixty-four bytes a step as bit masks: a byte's predecessors are the masks shifted by one
// and two, with the last bits of the step before carried in.
WIDE Scan scan_wide(const char* text, const char* b, const char* e, bool last) {
  Scan s;
  const auto* u = reinterpret_cast<const unsigned char*>(b);
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const size_t n = static_cast<size_t>(e - b);
  uint64_t nl_before = 0, cr_before = 0;   // the two bytes before a step in bits 62 and 63
  for (size_t back = 1; back <= 2; ++back) {
    const unsigned c = before(t, u, 0, back);
    nl_before |= static_cast<uint64_t>(c == '\n') << (64 - back);
    cr_before |= static_cast<uint64_t>(c == '\r') << (64 - back);
  }
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
  const __m256i dq = _mm256_set1_epi8('"'), zero = _mm256_setzero_si256();
  __m256i quote = zero, nul = zero, high = zero;
  uint64_t nls = 0, crs = 0, crlf = 0, blank = 0;
  size_t i = 0;
  for (; n - i >= 64; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + i));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + i + 32));
    const uint64_t nl = mask64(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(c, lf));
    const uint64_t rs = mask64(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(c, cr));
    quote = _mm256_or_si256(quote, _mm256_or_si256(_mm256_cmpeq_epi8(a, dq), _mm256_cmpeq_epi8(c, dq)));
    nul = _mm256_or_si256(nul, _mm256_or_si256(_mm256_cmpeq_epi8(a, zero), _mm256_cmpeq_epi8(c, zero)));
    high = _mm256_or_si256(high, _mm256_or_si256(a, c));
    const uint64_t nl1 = nl << 1 | nl_before >> 63, nl2 = nl << 2 | nl_before >> 62;
    const uint64_t cr1 = rs << 1 | cr_before >> 63;
    nls += static_cast<uint64_t>(_mm_popcnt_u64(nl));
    crs += static_cast<uint64_t>(_mm_popcnt_u64(rs));
    crlf += static_cast<uint64_t>(_mm_popcnt_u64(nl & cr1));
    blank += static_cast<uint64_t>(_mm_popcnt_u64(nl & (nl1 | (cr1 & nl2))));
    nl_before = nl;
    cr_before = rs;
  }
  s.newlines = static_cast<int64_t>(nls);
  s.records = static_cast<int64_t>(nls + crs - crlf);
  s.blank = static_cast<int64_t>(blank);
  s.quote = !_mm256_testz_si256(quote, quote);
  s.nul = !_mm256_testz_si256(nul, nul);
  unsigned flags = _mm256_movemask_epi8(high) != 0 ? 0x80u : 0u;
  scan_bytes(t, u, i, n, s, flags);
  s.high = (flags & 0x80) != 0;
  if (last && n > 0 && e[-1] != '\n' && e[-1] != '\r') ++s.records;
  return s;
}

// Per cell of n characters after its sign (1-16) with `whole` digits before its point (n
// when it has none): the shuffle that puts its digits in the last of sixteen bytes with
// zeros before them, and its shape bits without and with a minus.
struct Cell {
  alignas(32) unsigned char shuffle[16];
  uint64_t shape[2];
};
struct Cells {
  Cell at[17][17];
};

constexpr Cells make_cells() {
  Cells s{};
  for (int n = 0; n <= 16; ++n) {
    for (int whole = 0; whole <= n; ++whole) {
      Cell& c = s.at[n][whole];
      for (int k = 0; k < 16; ++k) c.shuffle[k] = 0x80;
      const int digits = whole < n ? n - 1 : n;
      for (int d = 0; d < digits; ++d)
        c.shuffle[16 - digits + d] = static_cast<unsigned char>(d < whole ? d : d + 1);
      for (int minus = 0; minus <= 1; ++minus)
        c.shape[minus] = uint64_t{1} << whole | uint64_t{1} << (kShapeDecimals + digits - whole) |
                         uint64_t{1} << (kShapeWidth + n + minus) |
                         static_cast<uint64_t>(minus) << kShapeNegative;
    }
  }
  return s;
}

constexpr Cells kCells = make_cells();
constexpr real64 kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                             1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// Where in the 64 bytes at p the bytes lie that end a cell (neither digits, points nor
// minus signs), the points and the minus signs.
WIDE inline void marks(const char* p, uint64_t& stops, uint64_t& points, uint64_t& minus) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i zero = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9);
  const __m256i point = _mm256_set1_epi8('.'), dash = _mm256_set1_epi8('-');
  const __m256i da = _mm256_sub_epi8(a, zero), db = _mm256_sub_epi8(b, zero);
  const __m256i pa = _mm256_cmpeq_epi8(a, point), pb = _mm256_cmpeq_epi8(b, point);
  const __m256i ma = _mm256_cmpeq_epi8(a, dash), mb = _mm256_cmpeq_epi8(b, dash);
  const __m256i ga = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(da, nine), da), _mm256_or_si256(pa, ma));
  const __m256i gb = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(db, nine), db), _mm256_or_si256(pb, mb));
  stops = ~mask64(ga, gb);
  points = mask64(pa, pb);
  minus = mask64(ma, mb);
}

// Sixteen digit values, the first the most significant, as one number.
WIDE inline uint64_t sixteen_digits(__m128i d) {
  const __m128i pairs = _mm_maddubs_epi16(d, _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
  const __m128i packed = _mm_packus_epi32(fours, fours);
  const __m128i eights = _mm_madd_epi16(packed, _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(eights))) * 100000000 +
         static_cast<uint32_t>(_mm_extract_epi32(eights, 1));
}

// The cells are found from the marks alone, so that one cell's digits need not be read
// before the next cell is found. Marks are taken where a cell's end lies beyond them, with
// 80 bytes of text still ahead, so that every load stays inside the text. At most 15
// digits: their number is exact, and one correctly rounded division by an exact power of
// ten gives the nearest real.
WIDE int64_t plain_rows_wide(const char*& at, const char* end, int32 ncols, real64* out,
                             int64_t most, uint64_t* shape, int64_t& newlines) {
  if (end - at < 80) return 0;
  const char* base = at;
  uint64_t stops, points, minus;
  marks(base, stops, points, minus);
  size_t off = 0;
  const int32 last = ncols - 1;
  const __m128i zeros = _mm_set1_epi8('0');
  int64_t rows = 0;
  for (; rows < most; ++rows) {
    const char* const start = base + off;
    real64* row = out + rows * ncols;
    for (int32 j = 0;; ++j) {
      uint64_t ahead = off < 64 ? stops >> off : 0;
      if (ahead == 0) {   // the cell ends beyond the marks
        base += off;
        off = 0;
        if (end - base < 80) {
          at = start;
          return rows;
        }
        marks(base, stops, points, minus);
        ahead = stops;
        if (ahead == 0) {   // a cell longer than the marks: the general parse reads it
          at = start;
          return rows;
        }
      }
      const unsigned n = static_cast<unsigned>(_tzcnt_u64(ahead));
      const uint64_t signs = _bzhi_u64(minus >> off, n);
      const unsigned negative = static_cast<unsigned>(signs & 1);
      const uint64_t dots = _bzhi_u64(points >> off, n) >> negative;
      const unsigned body = n - negative;
      const unsigned whole = static_cast<unsigned>(_tzcnt_u64(dots | uint64_t{1} << body));
      const unsigned digits = body - (dots != 0);
      const char after = base[off + n];
      if (signs > 1 || _blsr_u64(dots) != 0 || digits - 1 > 14 ||
          (j < last ? after != ',' : after != '\n' && after != '\r')) {
        at = start;
        return rows;
      }
      const Cell& cell = kCells.at[body][whole];
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + off + negative));
      d = _mm_shuffle_epi8(_mm_sub_epi8(d, zeros), _mm_load_si128(reinterpret_cast<const __m128i*>(cell.shuffle)));
      const real64 value = static_cast<real64>(static_cast<int64_t>(sixteen_digits(d))) / kPow10[digits - whole];
      row[j] = negative ? -value : value;
      shape[j] |= cell.shape[negative];
      off += n + 1;
      if (j < last) continue;
      if (after == '\n') {
        ++newlines;
      } else if (base[off] == '\n') {
        ++off;
        ++newlines;
      }
      break;
    }
  }
  at = base + off;
  return rows;
}

bool machine_wide() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}

#else

bool machine_wide() { return false; }

#endif

std::atomic<bool> g_wide{machine_wide()};

}  // namespace

bool wide() { return g_wide.load(std::memory_order_relaxed); }

void use_wide(bool on) { g_wide.store(on && machine_wide(), std::memory_order_relaxed); }

Scan scan_plain(const char* text, const char* b, const char* e, bool last) {
#ifdef KORA_CSV_WIDE
  if (wide()) return scan_wide(text, b, e, last);
#endif
  return scan_narrow(text, b, e, last);
}

int64_t plain_rows(const char*& p, const char* end, int32 ncols, real64* out, int64_t most,
                   uint64_t* shape, int64_t& newlines) {
#ifdef KORA_CSV_WIDE
  if (wide()) return plain_rows_wide(p, end, ncols, out, most, shape, newlines);
#endif
  (void)p, (void)end, (void)ncols, (void)out, (void)most, (void)shape, (void)newlines;
  return 0;
}

}  // namespace host::csv
