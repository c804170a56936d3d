// GET: a matrix of cases, one row per case and one column per selected variable, from the
// active file or a saved data file, with the MISSING and SYSMIS rules for cases with missing
// values; NAMES receives the selected variables' names. The active file's kept cases go in
// one pass straight into the block that becomes the matrix's record; a saved file's are held
// until the record is made. The target's old value goes only when the new one is ready. With
// split groups the program runs once per group and GET reads that group's cases.
#include <sys/mman.h>
#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "matrix/core/groups.h"
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"
#include "matrix/io/subscripts.h"
#include "matrix/io/textfiles.h"
#include "matrix/io/workshare.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {
std::vector<std::string>& long_names();
}  // namespace

namespace mtc {

void long_names_reset() { long_names().clear(); }

void long_name_keep(const char* word, int32 length, char text[8]) {
  std::vector<std::string>& names = long_names();
  const uint32_t number = static_cast<uint32_t>(names.size());
  names.emplace_back(word, static_cast<size_t>(std::max(length, 0)));
  std::memset(text, ' ', 8);
  text[0] = '\x01';
  std::memcpy(text + 1, &number, sizeof number);
}

const char* long_name_of(const char* text, int32& length) {
  uint32_t number = 0;
  if (text[0] != '\x01') return nullptr;
  std::memcpy(&number, text + 1, sizeof number);
  if (number >= long_names().size()) return nullptr;
  length = static_cast<int32>(long_names()[number].size());
  return long_names()[number].data();
}

}  // namespace mtc

namespace {

constexpr int32 kActive = 999;

// What the MISSING and SYSMIS rules make of a case.
enum Verdict : uint8_t { DROP, KEEP, REPLACE, FAIL };

struct Source {
  explicit Source(void* W) : W(W), share(W) {}
  ~Source() { give_back_block(); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  void* W;
  std::vector<int32> list;     // dictionary numbers of the selected variables
  std::vector<int32> offsets;  // their places in a case, list - 1
  int32 first = -1;            // the place of the first when they lie side by side, else -1
  // The places of the numbers among them, when no selected variable has user-missing values:
  // a case is then missing only where a number has no value. Else the host judges it.
  bool user_missing = false;
  std::vector<int32> numbers;
  bool numbers_only = false;   // numbers side by side, without user-missing values
  bool active = false;
  std::vector<real64> rows;    // a saved file's kept cases, row by row
  WorkShare share;             // their room in the work area
  // The active file's kept cases go straight into a block of the work area (8-byte
  // locations): the largest free one while the cases are read, then cut to the kept rows.
  int32 block = 0;
  int32 room = 0;              // values the block holds
  int64_t n = 0;
  std::vector<char> names;     // 8 characters per selected variable
  std::vector<int32> strings;  // the columns of string variables, kept as their 8 characters
  std::vector<int32> number_columns;   // and those of numbers
  mutable bool infinite = false;       // a number of a kept case is an infinity
  mutable bool row_infinite = false;   // numbers_only: the case last judged holds one

  void give_back_block() {
    if (block != 0) FREMEM(block, 8, 8, room, W);
    block = room = 0;
  }
};

std::vector<std::string>& long_names() {
  static std::vector<std::string> names;
  return names;
}

// The line naming a variable that is not in the dictionary.
void not_found(const char* name) {
  char line[133];
  const int32 kind = 2, advance = 1, keep = 1;
  LBCLR(line);
  LBSTR(line, " The variable name ");
  int32 length = 0;
  const char* whole = long_name_of(name, length);
  LBSTR(line, whole != nullptr ? CText(whole, std::min(length, 100)) : CText(name, 8));
  LBSTR(line, " not found in the dictionary");
  DSPLCK(kind, keep);
  LBPRT(kind, advance, line);
}

// The warning that string variables give their 8 characters, not numbers, and the lines
// naming them.
void strings_read(const Source& s, void* W) {
  warning(2066, W);
  char line[133];
  const int32 kind = 2, advance = 1, keep = 1;
  LBCLR(line);
  LBSTR(line, " String variables read as 8 characters:");
  int32 used = 39;
  for (const int32 column : s.strings) {
    const char* name = s.names.data() + 8 * column;
    int32 length = 8;
    while (length > 0 && name[length - 1] == ' ') --length;
    if (used + 1 + length > 120) {
      DSPLCK(kind, keep);
      LBPRT(kind, advance, line);
      LBCLR(line);
      used = 0;
    }
    LBSTR(line, " ");
    LBSTR(line, CText(name, length));
    used += 1 + length;
  }
  DSPLCK(kind, keep);
  LBPRT(kind, advance, line);
}

int32 lookup(const char* name, void* W) {
  int32 index = 0;
  int32 length = 0;
  const char* whole = long_name_of(name, length);
  DICSCH(index, whole != nullptr ? CText(whole, length) : CText(name, 8), W);
  return index;
}

bool upper_equal(const char* a, const char* b) {
  for (int32 k = 0; k < 8; ++k) {
    char c = a[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[k]) return false;
  }
  return true;
}

// The selected variables, in order; false after an error.
bool GETVAR(Source& s, void* W) {
  DICGNV(W);
  if (CMNDIC.CURDIC <= 0 || CMNDIC.NVALS <= 0) {
    error(233, W);
    return false;
  }
  const OptBlk& o = MXCMN.OPTBLK;
  std::vector<char> names;
  if (o.OBVARS[0] != 0 && o.OBVARS[1] > 0) {
    names.assign(static_cast<size_t>(o.OBVARS[1]) * 8, ' ');
    ASGNWS(o.OBVARS[0], W);
    if (failed()) return false;
    CHMVNC(WLOC(W, GTWLOC(o.OBVARS[0], W)), 1, names.data(), 1, 8 * o.OBVARS[1]);
    FREEWS(o.OBVARS[0], W);
  }
  const int32 count = static_cast<int32>(names.size() / 8);
  auto name = [&](int32 k) { return names.data() + 8 * k; };
  auto listed = [&](int32 index) {
    return std::find(s.list.begin(), s.list.end(), index) != s.list.end();
  };
  if (count == 0 || (count == 1 && upper_equal(name(0), "ALL     "))) {
    for (int32 index = 1; index <= CMNDIC.NVALS; ++index) {
      DICGET(index, W);
      if (CMADIC.VARNAM[0] != ' ' && CMNDIC.VARTYP >= 0) s.list.push_back(index);
    }
    if (s.list.empty()) {
      error(233, W);
      return false;
    }
  } else {
    for (int32 k = 0; k < count; ++k) {
      const bool to = upper_equal(name(k), "TO      ");
      if (to || (k + 1 < count && upper_equal(name(k + 1), "TO      ") && k + 2 >= count)) {
        error(235, W);
        return false;
      }
      const int32 a = lookup(name(k), W);
      if (a <= 0) {
        not_found(name(k));
        error(237, W);
        return false;
      }
      if (k + 1 < count && upper_equal(name(k + 1), "TO      ")) {
        if (upper_equal(name(k + 2), "TO      ")) {
          error(235, W);
          return false;
        }
        const int32 b = lookup(name(k + 2), W);
        if (b <= 0) {
          not_found(name(k + 2));
          error(237, W);
          return false;
        }
        if (b < a) {
          error(238, W);
          return false;
        }
        for (int32 index = a; index <= b; ++index) {
          DICGET(index, W);
          if (CMADIC.VARNAM[0] == ' ' || CMNDIC.VARTYP < 0) continue;
          if (listed(index)) {
            error(236, W);
            return false;
          }
          s.list.push_back(index);
        }
        k += 2;
        continue;
      }
      if (listed(a)) {
        error(236, W);
        return false;
      }
      s.list.push_back(a);
    }
  }
  for (int32 index : s.list) {
    DICGET(index, W);
    s.names.insert(s.names.end(), CMADIC.VARNAM, CMADIC.VARNAM + 8);
    s.offsets.push_back(index - 1);
    if (CMNDIC.DIC44 != 0) s.user_missing = true;   // the variable has user-missing values
    const int32 column = static_cast<int32>(s.offsets.size()) - 1;
    if (CMNDIC.VARTYP == 0) {
      s.numbers.push_back(index - 1);
      s.number_columns.push_back(column);
    } else {
      s.strings.push_back(column);
    }
  }
  if (!s.strings.empty()) strings_read(s, W);
  s.first = s.offsets.empty() ? -1 : s.offsets.front();
  for (size_t k = 1; k < s.offsets.size(); ++k)
    if (s.offsets[k] != s.first + static_cast<int32>(k)) s.first = -1;
  s.numbers_only = !s.user_missing && s.first >= 0 && s.numbers.size() == s.list.size();
  return true;
}

// Bit 1 when one of m numbers has no value (the system-missing value or NaN), bit 2 when
// one is an infinity.
inline int32 none_exactly(const real64* v, size_t m, real64 sysmis) {
  int32 found = 0;
  for (size_t k = 0; k < m; ++k)
    found |= static_cast<int32>((v[k] == sysmis) | (v[k] != v[k])) |
             (static_cast<int32>(std::isinf(v[k])) << 1);
  return found;
}

// The same as none_exactly. One scan finds the rare case that holds the system-missing value
// or a magnitude that is no finite number (an infinity or NaN); only such a case is looked
// at again value by value.
inline int32 none_in(const real64* v, size_t m, real64 sysmis) {
  size_t k = 0;
  bool odd = false;
#ifdef __SSE2__
  // Two values at a time, one branch a case.
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
  const __m128d largest = _mm_set1_pd(DBL_MAX);
  __m128d out = _mm_setzero_pd();
  if (sysmis == -DBL_MAX) {
    // The usual system-missing value has the largest finite magnitude: one compare for all.
    for (; k + 2 <= m; k += 2)
      out = _mm_or_pd(out, _mm_cmpnlt_pd(_mm_and_pd(_mm_loadu_pd(v + k), magnitude), largest));
  } else {
    const __m128d sys = _mm_set1_pd(sysmis);
    for (; k + 2 <= m; k += 2) {
      const __m128d x = _mm_loadu_pd(v + k);
      out = _mm_or_pd(out, _mm_or_pd(_mm_cmpeq_pd(x, sys),
                                     _mm_cmpnle_pd(_mm_and_pd(x, magnitude), largest)));
    }
  }
  odd = _mm_movemask_pd(out) != 0;
#endif
  for (; k < m; ++k) odd |= (v[k] == sysmis) | !(std::fabs(v[k]) <= DBL_MAX);
  return odd ? none_exactly(v, m, sysmis) : 0;
}

// True when the case has a missing value among the selected variables; the accept flag
// counts only values that are no value (system-missing) as missing. Numbers side by side
// are scanned for an infinity at once, for put_row.
inline bool missing_in(const Source& s, const real64* values, flag accept, void* W) {
  if (s.user_missing)
    return QLMISS(values, static_cast<int32>(s.list.size()), s.list.data(), accept, W);
  // A string is never missing without user-missing values, a number only when it has no
  // value.
  const real64 sysmis = CMNGLB.SYSMVL;
  if (s.numbers_only) {
    const int32 found = none_in(values + s.first, s.list.size(), sysmis);
    s.row_infinite = (found & 2) != 0;
    return (found & 1) != 0;
  }
  bool none = false;
  for (const int32 at : s.numbers) none |= (values[at] == sysmis) | (values[at] != values[at]);
  return none;
}

// What the rules make of a case with a missing value; FAIL after its error.
Verdict missing_verdict(void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  if (o.OBMISS == 0) {
    error(255, W);
    return FAIL;
  }
  if (o.OBMISS == 2) return DROP;
  if (o.OBMISS == 1) {
    if (o.OBSYSM == 0) {
      error(256, W);
      return FAIL;
    }
    if (o.OBSYSM == 1) return DROP;
  }
  return REPLACE;
}

inline Verdict verdict(const Source& s, const real64* values, void* W) {
  const flag accept = MXCMN.OPTBLK.OBMISS == 1 ? 1 : 0;
  return missing_in(s, values, accept, W) ? missing_verdict(W) : KEEP;
}

// m numbers side by side copied into a row; true when one is an infinity or NaN.
inline bool copy_numbers(const real64* from, real64* row, size_t m) {
  size_t k = 0;
  bool odd = false;
#ifdef __SSE2__
  // Finite numbers sum to a number unless the sum overflows; an infinity or NaN makes it
  // none. Only a row whose sum is none is looked at again.
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
  __m128d sum = _mm_setzero_pd();
  for (; k + 2 <= m; k += 2) {
    const __m128d x = _mm_loadu_pd(from + k);
    _mm_storeu_pd(row + k, x);
    sum = _mm_add_pd(sum, x);
  }
  odd = _mm_movemask_pd(_mm_cmpnle_pd(_mm_and_pd(sum, magnitude), _mm_set1_pd(DBL_MAX))) != 0;
#endif
  for (; k < m; ++k) {
    row[k] = from[k];
    odd |= !(std::fabs(from[k]) <= DBL_MAX);
  }
  if (!odd) return false;
  for (size_t j = 0; j < m; ++j)
    if (!std::isfinite(row[j])) return true;
  return false;
}

// The missing values of a row replaced by the rules' values.
void replace_missing(const Source& s, real64* row, size_t m, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  for (size_t k = 0; k < m; ++k) {
    if (o.OBMISS == 3 && QAMISS(row[k], s.list[k], 0, W)) row[k] = o.OBMISV;
    if (o.OBMISS == 1 && QAMISS(row[k], s.list[k], 1, W)) row[k] = o.OBSYSV;
  }
}

// m numbers side by side copied into a row, four at a time: fixed-size moves become vector
// moves, not a call per row.
inline void copy_plain(const real64* from, real64* row, size_t m) {
  size_t k = 0;
  for (; k + 4 <= m; k += 4) std::memcpy(row + k, from + k, 4 * sizeof(real64));
  for (; k < m; ++k) row[k] = from[k];
}

// A kept case whose missing values are replaced, or that holds strings or numbers not side
// by side, into its row. Out of line, so that the common rows are copied without saving
// registers.
[[gnu::noinline]] void put_other_row(const Source& s, const real64* values, bool replace,
                                     real64* row, void* W) {
  const size_t m = s.list.size();
  if (s.first >= 0 && s.strings.empty()) {
    if (copy_numbers(values + s.first, row, m)) s.infinite = true;
  } else {
    if (s.first >= 0) {
      copy_plain(values + s.first, row, m);
    } else {
      for (size_t k = 0; k < m; ++k) row[k] = values[s.offsets[k]];
    }
    bool infinite = false;
    if (s.strings.empty())
      for (size_t k = 0; k < m; ++k) infinite |= !std::isfinite(row[k]);
    else
      for (const int32 column : s.number_columns) infinite |= !std::isfinite(row[column]);
    if (infinite) s.infinite = true;
  }
  if (replace) replace_missing(s, row, m, W);
}

// One kept case into its matrix row, missing values replaced by the rules' values.
inline void put_row(const Source& s, const real64* values, bool replace, real64* row, void* W) {
  // A NaN counts as missing; an infinity would be kept. Numbers side by side of a case
  // without missing values were tested in its missing-value scan, others are tested as they
  // are copied; string cells are characters, whatever their bits.
  if (!replace && s.first >= 0 && s.strings.empty()) {
    if (s.numbers_only) {
      copy_plain(values + s.first, row, s.list.size());
      if (s.row_infinite) s.infinite = true;
    } else if (copy_numbers(values + s.first, row, s.list.size())) {
      s.infinite = true;
    }
    return;
  }
  put_other_row(s, values, replace, row, W);
}

// A saved file's case judged and kept; false after an error.
bool judge(Source& s, const real64* values, void* W) {
  const Verdict v = verdict(s, values, W);
  if (v == FAIL) return false;
  if (v == DROP) return true;
  const int64_t m = static_cast<int64_t>(s.list.size());
  if (!s.share.fit((s.n + 1) * m)) {
    error(232, W);
    return false;
  }
  s.rows.resize(static_cast<size_t>((s.n + 1) * m));
  put_row(s, values, v == REPLACE, s.rows.data() + s.n * m, W);
  ++s.n;
  return true;
}

// The kept cases fill a new record front to back: huge pages spare the kernel a page fault
// for every 4 kilobytes of it. Only a hint; without them nothing changes.
void ask_huge_pages(real64* p, int64_t count) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t lo = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) / kHuge * kHuge;
  const uintptr_t hi = reinterpret_cast<uintptr_t>(p + count) / kHuge * kHuge;
  if (hi > lo) ::madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE);
#endif
}

// A kept case of the active file into the next row of the block; false after an error. The
// block is taken at the first kept case, once the pass has its case buffer: the largest free
// run of the work area, so that the rows outgrow it exactly where no room would hold them.
inline bool keep_row(Source& s, const real64* values, bool replace, void* W) {
  const int64_t m = static_cast<int64_t>(s.list.size());
  if (s.block == 0 && s.room == 0) {
    int32 got = 0;
    const int32 all = -1;
    GETMEM(s.block, 8, all, 8, got, W);
    s.room = s.block != 0 ? got : 0;
    if (s.block != 0) ask_huge_pages(WLOC(W, s.block), s.room);
  }
  if (s.n == s.room / m) {   // the rows the block holds are full
    error(232, W);
    return false;
  }
  put_row(s, values, replace, WLOC(W, s.block) + s.n * m, W);
  ++s.n;
  return true;
}

// Calls each(values) for every case of the active file the program sees, until it returns
// false; false after an error.
template <class Each>
bool each_case(Each each, void* W) {
  const GroupCases& g = group_cases();
  if (MXCMN.GRPRUN && g.active) {
    // In a run per split group only the current group's cases, read by the executor.
    for (int64_t k = 0; k < g.n; ++k) {
      ATNJMP(W);
      if (failed() || !each(g.row(k))) return false;
    }
    return true;
  }
  CMNGLB.MORPAS = 1;
  OBPINI(W);
  if (failed()) return false;
  bool ok = true;
  // Outside a run per split group every case is wanted: the end of a group is stepped over.
  for (;;) {
    OBSERV(W);
    if (failed() || CMNGLB.EODATA) break;
    if (CMNGLB.EOGRP) continue;
    ATNJMP(W);
    if (failed()) break;
    if (!each(WLOC(W, CMNGLB.CASEIX))) {
      ok = false;
      break;
    }
  }
  OBPEND(W);
  return ok && !failed();
}

// The source's variables and kept cases; false after an error.
bool GETSAV(Source& s, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  const bool active = o.OBFILE == kActive;
  if (active) {
    TRRDIC(W);
    if (CMNDIC.CURDIC <= 0) {
      error(254, W);
      return false;
    }
    // A statement runs once, so it cannot take one split group at a time.
    if (CMNGLB.STMODE && CMNGLB.NSPLIT > 0) {
      ERROR(14324, 1, 3);
      return false;
    }
    if (!GETVAR(s, W)) return false;
    s.active = true;
    auto each = [&](const real64* values) {
      const Verdict v = verdict(s, values, W);
      if (v == FAIL) return false;
      return v == DROP || keep_row(s, values, v == REPLACE, W);
    };
    if (!each_case(each, W)) return false;
    if (s.n > 0) {
      int32 got = 0;
      const int32 keep = static_cast<int32>(s.n * static_cast<int64_t>(s.list.size()));
      KPMEM(s.block, 8, keep, 8, got, W);
      if (got != keep) return false;
      s.room = keep;
    }
  } else {
    flag opened = 0;
    int32 status = 0;
    SFOPRD(o.OBFILE, opened, status);
    if (status != 0) {
      error(status - 12300, W);
      return false;
    }
    if (!opened) {
      error(231, W);
      return false;
    }
    CMNDIC.CURDIC = 0;
    int32 header[4] = {0, 0, 0, 0};
    char label[64];
    flag ok = 0;
    const flag one = 1, none = 0;
    SFDICR(o.OBFILE, one, one, none, ok, header, label, status, W);
    bool good = ok && status == 0;
    if (status != 0) error(status - 12300, W);
    else if (!ok) error(231, W);
    if (good) good = GETVAR(s, W);
    const int32 length = header[0];
    std::vector<real64> buffer(static_cast<size_t>(std::max(length, 1)));
    const int32 size = 8, option = 0;
    while (good) {
      flag end = 0;
      FBREAD(o.OBFILE, buffer.data(), length, size, option, end);
      if (end || failed()) break;
      ATNJMP(W);
      if (failed() || !judge(s, buffer.data(), W)) good = false;
    }
    FICLOS(o.OBFILE);
    const int32 scratch = 0;
    DICTRU(scratch, W);
    if (!good || failed()) return false;
  }
  if (s.infinite) {
    error(2064, W);
    return false;
  }
  if (s.n == 0) {
    error(272, W);
    return false;
  }
  return true;
}

// A new record holding the kept cases, n by m; 0 after an error. The active file's block
// becomes the record as it is.
int32 GETACT(Source& s, void* W) {
  const int64_t count = s.n * static_cast<int64_t>(s.list.size());
  if (s.active) {
    const int32 r = GETFR(W);
    if (r <= 0 || failed()) {
      if (!failed()) error(232, W);
      return 0;
    }
    RESINS(r, s.block, s.room, W);
    s.block = s.room = 0;   // the record's now
    return r + NSLOTS;
  }
  const int32 rec = obtain(count, W);
  real64* p = rec ? pin(rec, W) : nullptr;
  if (!p) {
    release(rec, W);
    return 0;
  }
  ask_huge_pages(p, count);
  std::copy_n(s.rows.data(), count, p);
  unpin(rec, W);
  return rec;
}

void assign(int32 var, int32 rows, int32 cols, int32 rec, void* W) {
  if (ODKIND(W, var) == OD_DIRECT) FREEOD(var, W);
  ODKIND(W, var) = OD_DIRECT;
  INITOD(var, W);
  ODROWS(W, var) = rows;
  ODCOLS(W, var) = cols;
  ODNSUB(W, var) = 0;
  ODALR(W, var) = rec;
  ODTEMP(W, var) = 0;
}

// The NAMES variable, when one is given, receives the names as a 1 by m row.
void give_names(const Source& s, void* W) {
  const int32 var = MXCMN.OPTBLK.OBGNAM;
  if (var <= 0) return;
  const int32 m = static_cast<int32>(s.list.size());
  const int32 rec = obtain(m, W);
  real64* p = rec ? pin(rec, W) : nullptr;
  if (!p) {
    release(rec, W);
    return;
  }
  for (int32 k = 0; k < m; ++k) CHMVCN(s.names.data() + 8 * k, 1, p + k, 1, 8);
  unpin(rec, W);
  assign(var, 1, m, rec, W);
}

void GETWHL(void* W) {
  const int32 target = GACTOD(MXCMN.OTTOP, W);
  if (target <= 0) return;
  if (target == MXCMN.OPTBLK.OBGNAM) return error(273, W);
  if (ODKIND(W, target) == OD_DIRECT && ODLOCK(W, target) == 1) return error(165, W);
  const int32 saved = CMNDIC.CURDIC;
  Source s(W);
  int32 rec = 0;
  if (GETSAV(s, W)) {
    if (s.n > INT32_MAX) {
      WSSHRT(s.n * static_cast<int64_t>(s.list.size()), W);
    } else {
      s.share.give_back();   // the record takes the rows' room
      rec = GETACT(s, W);
    }
  }
  CMNDIC.CURDIC = saved;
  if (rec == 0) return;
  const int32 m = static_cast<int32>(s.list.size());
  assign(target, static_cast<int32>(s.n), m, rec, W);
  give_names(s, W);
}

void XSBGET(int32 nsub, void* W) {
  const int32 top = MXCMN.OTTOP;
  const int32 target = GETOPD(top, W);
  if (target == 0) return error(164, W);
  if (ODLOCK(W, target) == 1) return error(165, W);
  const int32 r0 = rows_of(target, W), c0 = cols_of(target, W);
  Subscripts sub;
  if (!read_subscripts(nsub, r0, c0, {166, 167, 168, "XSBGET"}, sub, W)) return;
  auto unpin_all = [&]() { sub.unpin(W); };
  const int32 saved = CMNDIC.CURDIC;
  Source s(W);
  int32 tmp = 0;
  if (GETSAV(s, W)) {
    if (s.n != sub.nr) {
      error(169, W);
    } else if (static_cast<int32>(s.list.size()) != sub.nc) {
      error(170, W);
    } else {
      s.share.give_back();
      tmp = GETACT(s, W);
    }
  }
  CMNDIC.CURDIC = saved;
  if (tmp == 0) return unpin_all();
  const int32 trec = GODWST(target, W);
  bool stored = false;
  ASGNWS(trec, W);
  ASGNWS(tmp, W);
  if (!failed()) {
    stored = SUBINT(GTWLOC(trec, W), r0, c0, sub.rfirst, sub.nr, sub.rrange, sub.cfirst,
                    sub.nc, sub.crange, GTWLOC(tmp, W), W);
    if (!stored) error(150, W);
  }
  FREEWS(tmp, W);
  FREEWS(trec, W);
  release(tmp, W);
  unpin_all();
  if (stored) {
    ODNSUB(W, top) = 0;
    give_names(s, W);
  }
}

}  // namespace

void XQTGET(real64* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  if (o.OBSYSM == 2 && o.OBMISS != 1) warning(163, W);
  const int32 top = MXCMN.OTTOP;
  const int32 nsub = ODNSUB(W, top);
  if (nsub == 0)
    GETWHL(W);
  else
    XSBGET(nsub, W);
  POPOPS(nsub + 1, W);
}
