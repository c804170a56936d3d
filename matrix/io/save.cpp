// SAVE: the rows of a matrix as cases of a saved data file or of a new active file. The
// first SAVE to a file makes its variables (VARIABLES, NAMES or COL1, COL2, ...; STRINGS makes
// some of them 8-character strings) and writes its dictionary; later SAVEs to the file append
// cases and must keep its number of columns. The STRINGS variables are made strings when
// they are made, since a variable's type does not change once it holds values.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

constexpr int32 kActive = 999;
constexpr int32 kFileLevel = -4;
void file_error(int32 n, void* W) { ERRLIN(n, kFileLevel, W); }

using Name = std::string;  // 8 characters, blank-padded, upper case

Name name8(const char* p) {
  Name n(p, 8);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return n;
}
Name name8(const std::string& s) {
  Name n = s.substr(0, 8);
  n.resize(8, ' ');
  return name8(n.data());
}
bool is_to(const Name& n) { return n == "TO      "; }

// The names held in a record of count 8-character cells.
std::vector<Name> names_of(int32 rec, int32 count, void* W) {
  std::vector<Name> names;
  if (rec == 0 || count <= 0) return names;
  std::vector<char> text(static_cast<size_t>(count) * 8, ' ');
  ASGNWS(rec, W);
  if (failed()) return names;
  CHMVNC(WLOC(W, GTWLOC(rec, W)), 1, text.data(), 1, 8 * count);
  FREEWS(rec, W);
  for (int32 k = 0; k < count; ++k) names.push_back(name8(text.data() + 8 * k));
  return names;
}

// A name's root and its number suffix; false when it has no suffix.
bool split_number(const Name& n, std::string& root, int32& number) {
  std::string s = n.substr(0, n.find(' '));
  size_t k = s.size();
  while (k > 0 && s[k - 1] >= '0' && s[k - 1] <= '9') --k;
  if (k == s.size() || k == 0 || s.size() - k > 6) return false;
  root = s.substr(0, k);
  number = std::stoi(s.substr(k));
  return true;
}

bool valid(const Name& n) { return DIVART(8, CText(n.data(), 8)) == 0; }

bool exists(const Name& n, void* W) {
  int32 index = 0;
  DICSCH(index, CText(n.data(), 8), W);
  return index > 0;
}

// The names of the new variables for `cols` columns; 0 or an error number.
int32 VNMEXP(const std::vector<Name>& given, int32 cols, std::vector<Name>& out, void* W) {
  auto taken = [&](const Name& n) { return std::find(out.begin(), out.end(), n) != out.end(); };
  for (size_t k = 0; k < given.size() && static_cast<int32>(out.size()) < cols; ++k) {
    if (is_to(given[k])) return 229;
    const bool range = k + 1 < given.size() && is_to(given[k + 1]);
    if (!range) {
      if (!valid(given[k])) return 230;
      if (taken(given[k])) return 228;
      out.push_back(given[k]);
      continue;
    }
    if (k + 2 >= given.size()) return 229;
    std::string ra, rb;
    int32 a = 0, b = 0;
    if (!valid(given[k]) || !split_number(given[k], ra, a) || !split_number(given[k + 2], rb, b) ||
        ra != rb || b < a)
      return 230;
    for (int32 v = a; v <= b && static_cast<int32>(out.size()) < cols; ++v) {
      const Name n = name8(ra + std::to_string(v));
      if (!valid(n)) return 230;
      if (taken(n)) return 228;
      out.push_back(n);
    }
    k += 2;
  }
  // The remaining columns get the default names, numbered on from those made.
  for (int32 v = static_cast<int32>(out.size()) + 1; static_cast<int32>(out.size()) < cols; ++v) {
    const Name n = name8("COL" + std::to_string(v));
    if (taken(n)) return 228;
    out.push_back(n);
  }
  return 0;
}

// Which of the new variables STRINGS makes strings; 0 or an error number (with its line).
int32 VNMSTR(const std::vector<Name>& given, const std::vector<Name>& vars,
             std::vector<bool>& string) {
  auto line = [](const char* before, const Name& n, const char* after) {
    char text[133];
    const int32 kind = 2, advance = 1, keep = 1;
    LBCLR(text);
    LBSTR(text, CText(before, static_cast<int32>(std::strlen(before))));
    LBSTR(text, CText(n.data(), 8));
    if (after[0] != '\0') LBSTR(text, CText(after, static_cast<int32>(std::strlen(after))));
    DSPLCK(kind, keep);
    LBPRT(kind, advance, text);
  };
  auto position = [&](const Name& n) -> int32 {
    const auto it = std::find(vars.begin(), vars.end(), n);
    return it == vars.end() ? -1 : static_cast<int32>(it - vars.begin());
  };
  string.assign(vars.size(), false);
  for (size_t k = 0; k < given.size(); ++k) {
    if (is_to(given[k])) return 229;
    const bool range = k + 1 < given.size() && is_to(given[k + 1]);
    if (range && k + 2 >= given.size()) return 229;
    const Name& a = given[k];
    const Name& b = range ? given[k + 2] : given[k];
    for (const Name* n : {&a, &b}) {
      if (!valid(*n)) {
        line(" Invalid variable name ", *n, "");
        return 230;
      }
      if (position(*n) < 0) {
        line(" The variable name ", *n, " has not been specified.");
        return 263;
      }
    }
    const int32 pa = position(a), pb = position(b);
    if (pb < pa) return 234;
    for (int32 p = pa; p <= pb; ++p) string[p] = true;
    if (range) k += 2;
  }
  return 0;
}

// The new variables into a new dictionary, made current; its handle, 0 after an error.
int32 make_dictionary(const std::vector<Name>& vars, const std::vector<bool>& string, void* W) {
  int32 handle = 0;
  DICRDI(handle, W);
  if (handle == 0) {
    file_error(1, W);
    return 0;
  }
  CMNDIC.CURDIC = handle;
  for (size_t k = 0; k < vars.size(); ++k) {
    if (exists(vars[k], W)) {
      const int32 scratch = 0;
      DICTRU(scratch, W);
      file_error(228, W);
      return 0;
    }
    const int32 none = 0;
    DICGET(none, W);  // a fresh entry
    std::memcpy(CMADIC.VARNAM, vars[k].data(), 8);
    CMNDIC.VARTYP = string[k] ? 8 : 0;
    CMNDIC.PRTFMT = CMNDIC.WRTFMT = string[k] ? DIFENC(1, 8, 0) : DIFENC(5, 8, 2);
    CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
    const int32 append = 0, one = 1;
    DICPUT(append, one, W);
    if (failed()) return 0;
  }
  return handle;
}

// Opens the output; 0, or 1 the active file cannot be written, 2 the file cannot be written,
// 4 another width than before, 5 a host failure (reported).
int32 OUTOPN(int32 file, int32 width, bool& fresh) {
  MxCmn& m = MXCMN;
  fresh = false;
  char name[8];
  if (file == kActive) {
    FINFO2(CMNSYS.ACTHDL, name);
    if (CMNIO.FKIND != 0 && CMNIO.FKIND != 2) return 1;
    if (CMNIO.FKIND == 0) {
      const int32 write = 2;
      FIOPEN(CMNSYS.ACTHDL, write);
      if (failed()) return 5;
      fresh = true;
    } else {
      fresh = m.SVNREC == 0;
    }
  } else {
    FINFO2(file, name);
    if (CMNIO.FKIND != 0 && CMNIO.FKIND != 2) return 2;
    if (CMNIO.FKIND == 0) {
      IZERO(&CMNIO.IOWCNT, 4);
      int32 status = 0;
      const int32 write = 2;
      FOPEN2(file, write, status);
      if (status == 0) FCLCHN(nullptr, file, status);
      if (status != 0) {
        ERROR(status, 1, 3);
        return 5;
      }
      fresh = true;
    }
  }
  const int32 handle = file == kActive ? CMNSYS.ACTHDL : file;
  for (int32 k = 0; k < m.FLSVN; ++k) {
    if (m.FLSAVE[k] != handle && !(file == kActive && m.FLSAVE[k] == kActive)) continue;
    if (fresh)
      m.FLSVCW[k] = width;
    else if (m.FLSVCW[k] != width)
      return 4;
  }
  return 0;
}

void SAVMAT(int32 rows, int32 cols, const real64* x, void* W) {
  if (failed()) return;
  if (rows <= 0 || cols <= 0) return warning(2026, W);
  const OptBlk& o = MXCMN.OPTBLK;
  const bool variables = o.OBVARS[0] != 0 && o.OBVARS[1] > 0;
  const bool names = o.OBSNAM[1] != 0 && o.OBSNAM[0] > 0;   // (count, record)
  if (variables && names) warning(260, W);
  const int32 saved = CMNDIC.CURDIC;
  const int32 file = o.OBFILE;
  const int32 handle = file == kActive ? CMNSYS.ACTHDL : file;
  bool fresh = false;
  const int32 status = OUTOPN(file, cols, fresh);
  if (status != 0) {
    CMNDIC.CURDIC = saved;
    if (status == 1) file_error(226, W);
    if (status == 2) file_error(227, W);
    if (status == 4) file_error(262, W);
    return;
  }
  if (fresh) {
    const std::vector<Name> given = variables ? names_of(o.OBVARS[0], o.OBVARS[1], W)
                                    : names   ? names_of(o.OBSNAM[1], o.OBSNAM[0], W)
                                              : std::vector<Name>();
    std::vector<Name> vars;
    int32 err = VNMEXP(given, cols, vars, W);
    std::vector<bool> string;
    if (err == 0) err = VNMSTR(names_of(o.OBSTRS[0], o.OBSTRS[1], W), vars, string);
    const int32 dict = err == 0 ? make_dictionary(vars, string, W) : 0;
    if (err != 0 || dict == 0) {
      CMNDIC.CURDIC = saved;
      FICLOS(handle);
      if (err != 0) file_error(err, W);
      return;
    }
    if (file == kActive) {
      MXCMN.SVNREC = dict;
    } else {
      const int32 option = 0;
      const flag yes = 1, no = 0;
      SVDIC(handle, option, yes, no, W);
      const int32 scratch = 0;
      DICTRU(scratch, W);
    }
  }
  CMNDIC.CURDIC = saved;
  const int32 size = 8;
  for (int32 i = 0; i < rows && !failed(); ++i) {
    ATNJMP(W);
    if (failed()) break;
    FBWRIT(handle, x + static_cast<int64_t>(i) * cols, cols, size, CMNINS.INSREC[0]);
  }
}

}  // namespace

void XQTSAV(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od <= 0) return error(159, W);
  const int32 rec = GODWST(od, W);
  const real64* x = pin(rec, W);
  if (!x) return;
  SAVMAT(rows_of(od, W), cols_of(od, W), x, W);
  unpin(rec, W);
  POPOPS(1, W);
}
