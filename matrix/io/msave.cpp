// MSAVE: a matrix as records of a matrix-format file (split variables, ROWTYPE_, factor
// variables, VARNAME_, the columns), the file that MGET reads. The first MSAVE of a program
// makes the file's variables; later ones append and must keep its layout, which is read back
// from the file's own dictionary. Values are mended by row type before they are written.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"
#include "matrix/io/savefiles.h"
#include "matrix/io/workshare.h"

using namespace mtc;

namespace {

enum RowType { COV = 1, CORR = 2, MEAN = 3, STDDEV = 4, N = 5, COUNT = 6 };

// The values of a SPLIT or FACTOR operand: OBSPLT/OBFACT hold record, rows and columns; every
// value is in the record, whether the operand was a matrix or an expression.
struct Groups {
  int32 rec = 0, rows = 0, cols = 0;
  const real64* data = nullptr;
  // Value k (from 0) of the row used by record i (from 0).
  real64 at(int32 i, int32 k) const {
    const int32 r = std::min(i, rows - 1);
    return data[static_cast<int64_t>(r) * cols + k];
  }
};

Groups groups_of(const int32* field) {
  Groups g;
  g.rec = field[0];
  g.rows = field[1];
  g.cols = field[2];
  if (g.rows <= 0) g.cols = 0;
  return g;
}

// The file's layout from its dictionary: split variables, factor variables, columns.
bool layout(int32& s, int32& f, int32& n, void* W) {
  int32 r = 0, v = 0;
  DICSCH(r, "ROWTYPE_", W);
  DICSCH(v, "VARNAME_", W);
  DICGNV(W);
  if (r <= 0 || v <= r) return false;
  s = r - 1;
  f = v - r - 1;
  n = CMNDIC.NVARS - v;
  return true;
}

// The variables of a new file into a new current dictionary; 0 or an error number.
int32 MSVDIC(int32 s, int32 f, int32 cols, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  if (new_dictionary(W) == 0) return -1;
  std::vector<Name> split, factor, columns;
  int32 err = 0;
  if (s > 0) err = VNMEXP(names_of(o.OBSPLN[0], o.OBSPLN[1], W), s, "SPL", split);
  if (err == 0 && f > 0) err = VNMEXP(names_of(o.OBFACN[0], o.OBFACN[1], W), f, "FAC", factor);
  if (err == 0) err = VNMEXP(names_of(o.OBVARS[0], o.OBVARS[1], W), cols, "COL", columns);
  std::vector<std::pair<Name, bool>> all;
  for (const Name& x : split) all.push_back({x, false});
  all.push_back({name8("ROWTYPE_"), true});
  for (const Name& x : factor) all.push_back({x, false});
  all.push_back({name8("VARNAME_"), true});
  for (const Name& x : columns) all.push_back({x, false});
  for (size_t k = 0; err == 0 && k < all.size(); ++k) {
    if (exists(all[k].first, W)) err = 228;
    else if (!new_variable(all[k].first, all[k].second, W)) err = -1;
  }
  if (err != 0) {
    const int32 scratch = 0;
    DICTRU(scratch, W);
  }
  if (err == 228) return 2012;
  if (err == 229) return 2010;
  if (err == 230) return 2011;
  return err;
}

// Later MSAVE: SNAMES and FNAMES are compared with the file's variables.
void MSVNMS(int32 s, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  auto differ = [&](const std::vector<Name>& names, int32 first) {
    for (size_t k = 0; k < names.size(); ++k) {
      int32 index = 0;
      DICSCH(index, CText(names[k].data(), 8), W);
      if (index != first + static_cast<int32>(k)) return true;
    }
    return false;
  };
  if (differ(names_of(o.OBSPLN[0], o.OBSPLN[1], W), 1)) warning(2040, W);
  if (differ(names_of(o.OBFACN[0], o.OBFACN[1], W), s + 2)) warning(2041, W);
}

// Mends the matrix's own values by row type; each warning once.
void MSVCHK(int32 rows, int32 cols, real64* x, int32 type, void* W) {
  auto at = [&](int32 i, int32 j) -> real64& { return x[static_cast<int64_t>(i) * cols + j]; };
  const bool square = rows == cols;
  const real64 scale = static_cast<real64>(cols);
  if ((type == COV || type == CORR) && square) {
    bool differed = false;
    for (int32 i = 1; i < rows; ++i)
      for (int32 j = 0; j < i; ++j) {
        if (!QZRDIF(at(i, j), at(j, i), scale)) differed = true;
        at(i, j) = at(j, i);
      }
    if (differed) warning(type == COV ? 2044 : 2046, W);
    bool mended = false, bounded = false;
    const real64 one = 1.0;
    for (int32 i = 0; i < rows; ++i) {
      real64& d = at(i, i);
      if (type == COV && d < 0.0) {
        d = 0.0;
        mended = true;
      }
      if (type == CORR && d != 1.0) {
        if (!QZRDIF(d, one, one)) mended = true;
        d = 1.0;
      }
    }
    if (type == CORR)
      for (int32 i = 0; i < rows; ++i)
        for (int32 j = 0; j < cols; ++j) {
          real64& e = at(i, j);
          const real64 bound = e < -1.0 ? -1.0 : (e > 1.0 ? 1.0 : e);
          if (bound != e) {
            if (!QZRDIF(e, bound, one)) bounded = true;
            e = bound;
          }
        }
    if (mended) warning(type == COV ? 2045 : 2047, W);
    if (bounded) warning(2048, W);
  }
  if (type == STDDEV || type == N || type == COUNT) {
    bool mended = false;
    for (int64_t k = 0; k < static_cast<int64_t>(rows) * cols; ++k)
      if (x[k] < 0.0) {
        x[k] = 0.0;
        mended = true;
      }
    if (mended) warning(type == STDDEV ? 2049 : (type == N ? 2050 : 2051), W);
  }
}

void MSVRUN(int32 rows, int32 cols, real64* x, void* W) {
  if (failed()) return;
  if (rows <= 0 || cols <= 0) return warning(2027, W);
  // No infinity or NaN is written; the file is not touched.
  if (!all_finite(x, static_cast<int64_t>(rows) * cols)) return file_error(2063, W);
  MxCmn& m = MXCMN;
  OptBlk& o = m.OPTBLK;
  const int32 saved = CMNDIC.CURDIC;
  Groups split = groups_of(o.OBSPLT), factor = groups_of(o.OBFACT);
  const bool factor_given = factor.cols > 0;
  // The layout of a file written before, from its dictionary.
  int32 fs = 0, ff = 0, fn = 0;
  bool known = false;
  if (m.MSVDCT > 0) {
    CMNDIC.CURDIC = m.MSVDCT;
    known = layout(fs, ff, fn, W);
    CMNDIC.CURDIC = saved;
  }
  const int32 s = split.cols;
  const int32 f = factor_given ? factor.cols : (known ? ff : 0);
  const int32 L = cols + s + f + 2;
  // The record's room in the work area while the rows are written, before any file opens.
  WorkShare share(W);
  if (!share.fit(L)) return error(2003, W);
  bool made = false;
  const int32 status = OUTOPN(o.OBFILE, L, made, &m.FLMSAV, &m.MSVWRD, 1, m.SVNREC);
  if (status == 1) return file_error(2004, W);
  if (status == 2) return file_error(2005, W);
  if (status == 5) return;
  const int32 handle = o.OBFILE == kActiveFile ? CMNSYS.ACTHDL : o.OBFILE;
  if (o.OBFILE != kActiveFile) m.FLMSAV = handle;
  for (int32 k = 0; k < m.FLSVN; ++k)
    if (m.FLSAVE[k] == handle) return file_error(2013, W);
  const bool nofactor = !made && known && ff > 0 && !factor_given;
  if (!made && known) {
    if (s != fs) return file_error(2008, W);
    if (f != ff) return file_error(2009, W);
    if (cols != fn) return file_error(2007, W);
  }
  if (made) {
    if (o.OBFACN[1] > 0 && !factor_given) warning(2037, W);
    if (o.OBSPLN[1] > 0 && s == 0) warning(2038, W);
    const int32 err = MSVDIC(s, f, cols, W);
    if (err != 0 || failed()) {
      CMNDIC.CURDIC = saved;
      FICLOS(handle);
      if (err > 0) file_error(err, W);
      return;
    }
    if (o.OBFILE == kActiveFile) {
      m.SVNREC = CMNDIC.CURDIC;
    } else {
      const int32 option = 0;
      const flag no = 0;
      SAVDIC(handle, option, no, W);
    }
    m.MSVDCT = CMNDIC.CURDIC;
  } else {
    CMNDIC.CURDIC = m.MSVDCT;
    MSVNMS(s, W);
  }
  char word[8];
  int32 type = o.OBMSTP;
  flag found = 0;
  ROWTYP(1, 2, type, word, found);
  if (!found) {
    CMNDIC.CURDIC = saved;
    return file_error(1, W);
  }
  MSVCHK(rows, cols, x, type, W);
  // The SPLIT and FACTOR records, read while the matrix is written.
  if (split.rec != 0 && s > 0) split.data = pin(split.rec, W);
  if (factor.rec != 0 && f > 0 && factor_given) factor.data = pin(factor.rec, W);
  std::vector<real64> record(static_cast<size_t>(L));
  const int32 size = 8;
  for (int32 i = 0; i < rows && !failed(); ++i) {
    ATNJMP(W);
    if (failed()) break;
    int32 p = 0;
    for (int32 k = 0; k < s; ++k) record[p++] = split.at(i, k);
    CHMVCN(word, 1, &record[p++], 1, 8);
    for (int32 k = 0; k < f; ++k)
      record[p++] = nofactor || !factor_given ? CMNGLB.SYSMVL : factor.at(i, k);
    char name[8];
    std::memset(name, ' ', 8);
    if ((type == COV || type == CORR) && i < cols) {
      DICGET(s + f + i + 3, W);
      if (failed()) break;
      std::memcpy(name, CMADIC.VARNAM, 8);
    }
    CHMVCN(name, 1, &record[p++], 1, 8);
    for (int32 k = 0; k < cols; ++k) record[p++] = x[static_cast<int64_t>(i) * cols + k];
    FBWRIT(handle, record.data(), L, size, CMNINS.INSREC[0]);
  }
  if (split.data) unpin(split.rec, W);
  if (factor.data) unpin(factor.rec, W);
  CMNDIC.CURDIC = saved;
}

}  // namespace

void XQTMSV(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od <= 0) return error(2000, W);
  const int32 rec = GODWST(od, W);
  real64* x = pin(rec, W);
  if (!x) return;
  MSVRUN(rows_of(od, W), cols_of(od, W), x, W);
  unpin(rec, W);
  OptBlk& o = MXCMN.OPTBLK;
  o.OBFACT[0] = o.OBFACT[1] = o.OBFACT[2] = o.OBFACT[3] = 0;
  POPOPS(1, W);
}
