// GET: a matrix of cases, one row per case and one column per selected variable, from the
// active file or a saved data file, with the MISSING and SYSMIS rules for cases with missing
// values; NAMES receives the selected variables' names. The cases are read in one pass and
// kept until the matrix is made, so the target's old value goes only when the new one is
// ready. With split groups the program runs once per group and GET reads that group's cases.
#include <algorithm>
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

struct Source {
  explicit Source(void* W) : share(W) {}
  std::vector<int32> list;   // dictionary numbers of the selected variables
  std::vector<real64> rows;  // the kept cases, row by row
  WorkShare share;           // the rows' room in the work area
  int64_t n = 0;
  std::vector<char> names;   // 8 characters per selected variable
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
  }
  return true;
}

// Judges one case by the MISSING and SYSMIS rules and keeps it; false after an error.
bool judge(Source& s, const real64* values, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  const int32 m = static_cast<int32>(s.list.size());
  const flag accept = o.OBMISS == 1 ? 1 : 0;
  const bool missing = QLMISS(values, m, s.list.data(), accept, W);
  if (missing) {
    if (o.OBMISS == 0) {
      error(255, W);
      return false;
    }
    if (o.OBMISS == 2) return true;
    if (o.OBMISS == 1) {
      if (o.OBSYSM == 0) {
        error(256, W);
        return false;
      }
      if (o.OBSYSM == 1) return true;
    }
  }
  if (!s.share.fit(static_cast<int64_t>(s.rows.size()) + m)) {
    error(232, W);
    return false;
  }
  for (int32 k = 0; k < m; ++k) {
    const int32 index = s.list[k];
    real64 v = values[index - 1];
    if (missing) {
      if (o.OBMISS == 3 && QAMISS(v, index, 0, W)) v = o.OBMISV;
      if (o.OBMISS == 1 && QAMISS(v, index, 1, W)) v = o.OBSYSV;
    }
    s.rows.push_back(v);
  }
  ++s.n;
  return true;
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
    const GroupCases& g = group_cases();
    if (MXCMN.GRPRUN && g.active) {
      // In a run per split group only the current group's cases, read by the executor.
      for (int64_t k = 0; k < g.n; ++k) {
        ATNJMP(W);
        if (failed() || !judge(s, g.row(k), W)) return false;
      }
      if (s.n == 0) {
        error(272, W);
        return false;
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
      if (!judge(s, WLOC(W, CMNGLB.CASEIX), W)) {
        ok = false;
        break;
      }
    }
    OBPEND(W);
    if (!ok || failed()) return false;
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
  if (s.n == 0) {
    error(272, W);
    return false;
  }
  return true;
}

// A new record holding rows by cols values; 0 after an error.
int32 filled(const std::vector<real64>& values, int64_t count, void* W) {
  const int32 rec = obtain(count, W);
  real64* p = rec ? pin(rec, W) : nullptr;
  if (!p) {
    release(rec, W);
    return 0;
  }
  std::copy(values.begin(), values.begin() + count, p);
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
  const bool ok = GETSAV(s, W);
  CMNDIC.CURDIC = saved;
  if (!ok) return;
  const int32 m = static_cast<int32>(s.list.size());
  if (s.n > INT32_MAX) return error(177, W);
  s.share.give_back();   // the record takes the rows' room
  const int32 rec = filled(s.rows, s.n * m, W);
  if (rec == 0) return;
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
  const bool ok = GETSAV(s, W);
  CMNDIC.CURDIC = saved;
  if (!ok) return unpin_all();
  const int32 m = static_cast<int32>(s.list.size());
  if (s.n != sub.nr) {
    unpin_all();
    return error(169, W);
  }
  if (m != sub.nc) {
    unpin_all();
    return error(170, W);
  }
  s.share.give_back();
  const int32 tmp = filled(s.rows, s.n * m, W);
  const int32 trec = GODWST(target, W);
  bool stored = false;
  if (tmp != 0) {
    ASGNWS(trec, W);
    ASGNWS(tmp, W);
    if (!failed()) {
      stored = SUBINT(GTWLOC(trec, W), r0, c0, sub.rfirst, sub.nr, sub.rrange, sub.cfirst,
                      sub.nc, sub.crange, GTWLOC(tmp, W), W);
      if (!stored) error(150, W);
    }
    FREEWS(tmp, W);
    FREEWS(trec, W);
  }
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
