// MGET: matrix variables from a matrix-format file (the active file or a saved file): one
// square matrix per block of COV or CORR records, one row vector per MEAN, STDDEV, N or COUNT
// record, named from the row type and the split and cell numbers, each one reported.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "matrix/core/groups.h"
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"
#include "matrix/io/workshare.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

constexpr int32 kActive = 999;
constexpr char kCodes[6][3] = {"CV", "CR", "MN", "SD", "NC", "CN"};

struct File {
  explicit File(void* W) : share(W) {}
  int32 nsplit = 0, nfactor = 0, n = 0, length = 0;
  std::vector<std::vector<real64>> records;
  WorkShare share;   // the records' room in the work area
  // Room for one more record; false after the shortage is reported.
  bool room(void* W) {
    if (share.fit((static_cast<int64_t>(records.size()) + 1) * std::max(length, 1))) return true;
    error(2014, W);
    return false;
  }
};

// The row type of a record: 1 to 6, 0 when its ROWTYPE_ text is none of them.
int32 row_type(const File& f, const std::vector<real64>& rec) {
  char word[8];
  CHMVNC(&rec[f.nsplit], 1, word, 1, 8);
  int32 number = 0;
  flag found = 0;
  ROWTYP(2, 1, number, word, found);
  return found ? number : 0;
}

bool same(const std::vector<real64>& a, const std::vector<real64>& b, int32 from, int32 count) {
  return std::equal(a.begin() + from, a.begin() + from + count, b.begin() + from);
}

// Advances the split and cell numbers from the previous selected record to this one.
void MGTCHG(const File& f, const std::vector<real64>& prev, const std::vector<real64>& rec,
            int32& s, int32& c) {
  if (f.nsplit > 0 && !same(prev, rec, 0, f.nsplit)) {
    ++s;
    c = f.nfactor > 0 ? 1 : 0;
  } else if (f.nfactor > 0 && !same(prev, rec, f.nsplit + 1, f.nfactor)) {
    ++c;
  }
}

std::string MGTNAM(int32 s, int32 c, int32 type) {
  std::string name = kCodes[type - 1];
  if (c > 0) name.append("F").append(std::to_string(c));
  if (s > 0) name.append("S").append(std::to_string(s));
  name.resize(8, ' ');
  return name;
}

void print80(const std::string& text, int32 spacing) {
  std::string line = text;
  line.resize(80, ' ');
  PRTLCC(CMNGLB.LSTUNT, spacing, line.data(), 80);
}

void MGTRPT(bool matrix, const std::string& name, int32 rows, int32 cols, int32 type, int32 c,
            int32 s) {
  std::string trimmed = name.substr(0, name.find(' '));
  print80(std::string("MGET created ") + (matrix ? "matrix " : "vector ") + trimmed + ".", 2);
  if (matrix)
    print80("The matrix has " + std::to_string(rows) + (rows == 1 ? " row and " : " rows and ") +
                std::to_string(cols) + (cols == 1 ? " column." : " columns."),
            1);
  else
    print80("The vector has " + std::to_string(cols) + (cols == 1 ? " element." : " elements."), 1);
  LINECT(3);
  char word[8];
  flag found = 0;
  ROWTYP(1, 1, type, word, found);
  std::string keyword(word, 8);
  keyword = keyword.substr(0, keyword.find(' '));
  print80(std::string(matrix ? "The matrix was read from the record(s) of row type "
                             : "The vector was read from the record of row type ") +
              keyword + ".",
          1);
  if (c > 0 || s > 0) {
    std::string line;
    if (c > 0) line += "Cell number = " + std::to_string(c) + ".      ";
    if (s > 0) line += "Split file number = " + std::to_string(s) + ".";
    print80(line, 1);
    LINECT(2);
  } else {
    LINECT(1);
  }
}

// Makes one vector or matrix variable from rows rows of the file; false after an error.
bool make(const File& f, const std::vector<const std::vector<real64>*>& rows, int32 nrows,
          int32 type, int32 s, int32 c, void* W) {
  if (s > 99) {
    error(2017, W);
    return false;
  }
  if (c > 99) {
    error(2018, W);
    return false;
  }
  const bool matrix = type <= 2;
  POPOPS(MXCMN.OTTOP - MXCMN.OTNVAR, W);
  const std::string name = MGTNAM(s, c, type);
  int32 k = 0, kind = 0;
  FINDOD(name.data(), k, kind, W);
  if (k > 0 && kind == OD_DIRECT) {
    char line[133];
    const int32 lkind = 2, advance = 1;
    LBCLR(line);
    if (matrix) {
      LBSTR(line, "The following name belongs to a ");
      LBSTR(line, "defined matrix variable: ");
    } else {
      LBSTR(line, "The following name belongs to a defined matrix");
      LBSTR(line, " Variable: ");
    }
    LBSTR(line, CText(name.data(), 8));
    LBPRT(lkind, advance, line);
    warning(2021, W);
    return true;
  }
  const int32 count = matrix ? f.n * f.n : f.n;
  const int32 rec = obtain(count, W);
  if (rec == 0) {
    if (matrix) error(2020, W);
    return false;
  }
  real64* x = pin(rec, W);
  if (!x) {
    release(rec, W);
    return false;
  }
  // Rows of an incomplete block that were not read are missing.
  std::fill(x, x + count, CMNGLB.SYSMVL);
  for (int32 i = 0; i < nrows; ++i)
    std::copy(rows[i]->begin() + (f.length - f.n), rows[i]->end(), x + static_cast<int64_t>(i) * f.n);
  unpin(rec, W);
  if (k == 0) {
    k = PSHOPS(OD_DIRECT, W);
    if (k == 0) {
      release(rec, W);
      return false;
    }
    MXCMN.OTNVAR = k;
    std::memcpy(ODNAME(W, k), name.data(), 8);
  }
  ODKIND(W, k) = OD_DIRECT;
  INITOD(k, W);
  ODNSUB(W, k) = 0;
  ODROWS(W, k) = matrix ? f.n : 1;
  ODCOLS(W, k) = f.n;
  ODALR(W, k) = rec;
  ODTEMP(W, k) = 0;
  MGTRPT(matrix, name, matrix ? f.n : 1, f.n, type, c, s);
  return true;
}

void MGTRD(const File& f, void* W) {
  bool selected[7] = {false, true, true, true, true, true, true};
  const int32 only = MXCMN.OPTBLK.OBMGTP;
  if (only >= 1 && only <= 6)
    for (int32 t = 1; t <= 6; ++t) selected[t] = t == only;
  int32 s = 0, c = 0;
  const std::vector<real64>* prev = nullptr;
  const size_t total = f.records.size();
  size_t next = 0;
  while (next < total && !failed()) {
    const std::vector<real64>& rec = f.records[next++];
    const int32 type = row_type(f, rec);
    if (type == 0 || !selected[type]) continue;
    if (prev == nullptr) {
      s = f.nsplit > 0 ? 1 : 0;
      c = f.nfactor > 0 ? 1 : 0;
    } else {
      MGTCHG(f, *prev, rec, s, c);
    }
    prev = &rec;
    std::vector<const std::vector<real64>*> rows = {&rec};
    if (type <= 2) {
      while (static_cast<int32>(rows.size()) < f.n) {
        if (next >= total) {
          warning(2022, W);
          break;
        }
        const std::vector<real64>& more = f.records[next];
        int32 s2 = s, c2 = c;
        MGTCHG(f, *prev, more, s2, c2);
        if (row_type(f, more) != type || s2 != s || c2 != c) {
          // The record that does not fit is taken up again as the next record.
          warning(2022, W);
          break;
        }
        rows.push_back(&more);
        prev = &more;
        ++next;
      }
    }
    if (!make(f, rows, static_cast<int32>(rows.size()), type, s, c, W)) return;
  }
}

// The file's records, from the active file or a saved file; false after an error.
bool read_file(File& f, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  const bool active = o.OBFILE == kActive;
  if (active) {
    TRRDIC(W);
    if (CMNDIC.CURDIC <= 0) {
      error(2025, W);
      return false;
    }
  } else {
    flag opened = 0;
    int32 status = 0;
    SFOPRD(o.OBFILE, opened, status);
    if (status != 0 || !opened) {
      error(status != 0 ? status - 12300 : 231, W);
      return false;
    }
    CMNDIC.CURDIC = 0;
    int32 header[4] = {0, 0, 0, 0};
    char label[64];
    flag ok = 0;
    const flag one = 1, none = 0;
    SFDICR(o.OBFILE, one, one, none, ok, header, label, status, W);
    if (status != 0 || !ok) {
      error(status != 0 ? status - 12300 : 231, W);
      FICLOS(o.OBFILE);
      return false;
    }
  }
  int32 r = 0, v = 0;
  DICSCH(r, "ROWTYPE_", W);
  DICSCH(v, "VARNAME_", W);
  DICGNV(W);
  const int32 nv = CMNDIC.NVARS;
  bool good = r > 0 && v > r && nv - v >= 1;
  if (!good) error(2015, W);
  f.nsplit = r - 1;
  f.nfactor = v - r - 1;
  f.n = nv - v;
  f.length = CMNDIC.NVALS;
  if (good && f.length != nv) {
    // Every variable of a matrix-format file takes one value.
    error(2015, W);
    good = false;
  }
  const GroupCases& g = group_cases();
  if (good && active && MXCMN.GRPRUN && g.active) {
    // In a run per split group only the current group's records, read by the executor.
    for (int64_t k = 0; k < g.n && !failed(); ++k) {
      ATNJMP(W);
      if (!f.room(W)) break;
      const real64* x = g.row(k);
      f.records.emplace_back(x, x + std::min(f.length, g.width));
      f.records.back().resize(static_cast<size_t>(f.length), CMNGLB.SYSMVL);
    }
  } else if (good && active) {
    CMNGLB.MORPAS = 1;
    OBPINI(W);
    while (!failed()) {
      OBSERV(W);
      if (failed() || CMNGLB.EODATA) break;
      if (CMNGLB.EOGRP) continue;
      ATNJMP(W);
      if (failed() || !f.room(W)) break;
      const real64* x = WLOC(W, CMNGLB.CASEIX);
      f.records.emplace_back(x, x + f.length);
    }
    OBPEND(W);
  } else if (good) {
    std::vector<real64> buffer(static_cast<size_t>(f.length));
    const int32 size = 8, option = 0;
    while (!failed()) {
      flag end = 0;
      FBREAD(o.OBFILE, buffer.data(), f.length, size, option, end);
      if (end) break;
      ATNJMP(W);
      if (failed() || !f.room(W)) break;
      f.records.push_back(buffer);
    }
  }
  if (!active) {
    FICLOS(o.OBFILE);
    const int32 scratch = 0;
    DICTRU(scratch, W);
  }
  return good && !failed();
}

}  // namespace

void XQTMGT(real64* W, int32* IW) {
  if (operand_count(W) > 0) POPOPS(1, W);
  if (failed()) return;
  const int32 saved = CMNDIC.CURDIC;
  File f(W);
  const bool ok = read_file(f, W);
  CMNDIC.CURDIC = saved;
  if (ok) MGTRD(f, W);
}
