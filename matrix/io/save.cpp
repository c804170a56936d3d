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
#include "matrix/io/savefiles.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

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
  const int32 handle = new_dictionary(W);
  if (handle == 0) return 0;
  for (size_t k = 0; k < vars.size(); ++k) {
    if (exists(vars[k], W)) {
      const int32 scratch = 0;
      DICTRU(scratch, W);
      file_error(228, W);
      return 0;
    }
    if (!new_variable(vars[k], string[k], W)) return 0;
  }
  return handle;
}

void SAVMAT(int32 rows, int32 cols, const real64* x, void* W) {
  if (failed()) return;
  if (rows <= 0 || cols <= 0) return warning(2026, W);
  // No infinity or NaN is written; the file is not touched.
  if (!all_finite(x, static_cast<int64_t>(rows) * cols)) return file_error(2062, W);
  const OptBlk& o = MXCMN.OPTBLK;
  const bool variables = o.OBVARS[0] != 0 && o.OBVARS[1] > 0;
  const bool names = o.OBSNAM[1] != 0 && o.OBSNAM[0] > 0;   // (count, record)
  if (variables && names) warning(260, W);
  const int32 saved = CMNDIC.CURDIC;
  const int32 file = o.OBFILE;
  const int32 handle = file == kActiveFile ? CMNSYS.ACTHDL : file;
  bool fresh = false;
  MxCmn& m = MXCMN;
  const int32 status = OUTOPN(file, cols, fresh, m.FLSAVE, m.FLSVCW, m.FLSVN, m.SVNREC);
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
    int32 err = VNMEXP(given, cols, "COL", vars);
    std::vector<bool> string;
    if (err == 0) err = VNMSTR(names_of(o.OBSTRS[0], o.OBSTRS[1], W), vars, string);
    const int32 dict = err == 0 ? make_dictionary(vars, string, W) : 0;
    if (err != 0 || dict == 0) {
      CMNDIC.CURDIC = saved;
      FICLOS(handle);
      if (err != 0) file_error(err, W);
      return;
    }
    if (file == kActiveFile) {
      MXCMN.SVNREC = dict;
    } else {
      const int32 option = 0;
      const flag yes = 1;
      SAVDIC(handle, option, yes, W);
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
