// READ: a matrix, or the subscripted part of one, from the records of a text file, in free
// field or in fixed fields within the FIELD columns; every matrix row starts a new record.
// EOF tells whether a READ file has reached its end. Text that is not a number is read as
// the system-missing value with a warning, instead of as whatever a failed conversion left.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"
#include "matrix/io/subscripts.h"
#include "matrix/io/textfiles.h"

using namespace mtc;

namespace {

struct Reader {
  int32 file, L, first, last, width, code;
  bool reread;
  bool symmetric;
  int32 entry;  // index in the read table
  bool bad = false;  // a field did not hold a number
};

// One field as a number; blank is system-missing, text that is not a number too (noted).
// With an A format the field's first 8 characters are the value, as text.
real64 convert(const char* text, int32 n, Reader& r) {
  if (r.code == 1) {
    char chars[8];
    std::memset(chars, ' ', 8);
    std::memcpy(chars, text, static_cast<size_t>(std::min(n, 8)));
    real64 v = 0.0;
    CHMVCN(chars, 1, &v, 1, 8);
    return v;
  }
  std::string field(text, text + n);
  const size_t a = field.find_first_not_of(' ');
  if (a == std::string::npos) return CMNGLB.SYSMVL;
  const size_t b = field.find_last_not_of(' ');
  field = field.substr(a, b - a + 1);
  char* end = nullptr;
  const real64 v = std::strtod(field.c_str(), &end);
  if (end == field.c_str() || *end != '\0' || !std::isfinite(v)) {
    r.bad = true;
    return CMNGLB.SYSMVL;
  }
  return v;
}

// The next token of record from position `from` up to `last` (positions from 1): its first
// and last positions, false when there is none.
bool RDTOKN(const char* record, int32 first, int32 last, int32 from, int32& start, int32& end) {
  if (!(0 < first && first <= last && from <= last)) return false;
  int32 p = std::max(from, first);
  while (p <= last && (record[p - 1] == ' ' || record[p - 1] == ',')) ++p;
  if (p > last) return false;
  start = p;
  while (p <= last && record[p - 1] != ' ' && record[p - 1] != ',') ++p;
  end = p - 1;
  return true;
}

// Reads rows x cols values row by row into x; 0 or the error number 211 (end of file).
int32 RDVALS(Reader& r, int32 rows, int32 cols, real64* x, void* W) {
  char record[257];
  if (r.reread) FCBSP(r.file);
  const int32 fields = r.width > 0 ? (r.last - r.first + 1) / r.width : 0;
  for (int32 i = 0; i < rows; ++i) {
    ATNJMP(W);
    if (failed()) return 0;
    const int32 need = r.symmetric ? i + 1 : cols;
    int32 got = 0;
    while (got < need) {
      flag end = 0;
      std::memset(record, ' ', sizeof record);
      FCGMC(r.file, record, r.L, end);
      if (end) return 211;
      if (r.width == 0) {
        int32 from = r.first, a = 0, b = 0;
        while (got < need && RDTOKN(record, r.first, r.last, from, a, b)) {
          x[static_cast<int64_t>(i) * cols + got++] = convert(record + a - 1, b - a + 1, r);
          from = b + 1;
        }
      } else {
        for (int32 k = 0; k < fields && got < need; ++k)
          x[static_cast<int64_t>(i) * cols + got++] =
              convert(record + r.first - 1 + k * r.width, r.width, r);
      }
    }
  }
  if (r.symmetric)
    for (int32 i = 0; i < rows; ++i)
      for (int32 j = i + 1; j < cols; ++j)
        x[static_cast<int64_t>(i) * cols + j] = x[static_cast<int64_t>(j) * cols + i];
  return 0;
}

// Reads into record rec and reports what went wrong; false when the read failed.
bool read_values(Reader& r, int32 rows, int32 cols, int32 rec, void* W) {
  real64* x = pin(rec, W);
  if (!x) return false;
  std::fill(x, x + std::max<int64_t>(static_cast<int64_t>(rows) * cols, 1), CMNGLB.SYSMVL);
  const int32 status = RDVALS(r, rows, cols, x, W);
  unpin(rec, W);
  if (status == 211 && r.entry >= 0) {
    int32& e = MXCMN.FLREAD[r.entry];
    e = -std::abs(e);
  }
  if (status != 0) {
    error(status, W);
    return false;
  }
  if (r.bad) warning(299, W);
  return !failed();
}

// A whole target: a new SIZE rows by columns value; the old value goes only when the new one
// has been read.
void RDWHOL(Reader& r, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  const int32 target = GACTOD(MXCMN.OTTOP, W);
  if (target <= 0) return;
  if (ODKIND(W, target) == OD_DIRECT && ODLOCK(W, target) == 1) return error(144, W);
  const int32 rows = std::max(o.OBSIZE[0], 0), cols = std::max(o.OBSIZE[1], 0);
  const int32 rec = obtain(static_cast<int64_t>(rows) * cols, W);
  if (rec == 0) return;
  if (!read_values(r, rows, cols, rec, W)) {
    release(rec, W);
    return;
  }
  if (ODKIND(W, target) == OD_DIRECT) FREEOD(target, W);
  ODKIND(W, target) = OD_DIRECT;
  INITOD(target, W);
  ODROWS(W, target) = rows;
  ODCOLS(W, target) = cols;
  ODNSUB(W, target) = 0;
  ODALR(W, target) = rec;
  ODTEMP(W, target) = 0;
}

void XSBRED(Reader& r, int32 nsub, void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  const int32 top = MXCMN.OTTOP;
  const int32 target = GETOPD(top, W);
  if (target == 0) return error(143, W);
  if (ODLOCK(W, target) == 1) return error(144, W);
  const int32 r0 = rows_of(target, W), c0 = cols_of(target, W);
  Subscripts sub;
  if (!read_subscripts(nsub, r0, c0, {145, 146, 147, "XSBRED"}, sub, W)) return;
  auto unpin_all = [&]() { sub.unpin(W); };
  const int32 nr = sub.nr, nc = sub.nc;
  if (o.OBSIZE[0] > 0 && o.OBSIZE[0] != nr) {
    unpin_all();
    return error(148, W);
  }
  if (o.OBSIZE[1] > 0 && o.OBSIZE[1] != nc) {
    unpin_all();
    return error(149, W);
  }
  // SYMMETRIC mirrors a square block only; the subscripts may name another shape.
  if (r.symmetric && nr != nc) {
    unpin_all();
    return error(252, W);
  }
  const int32 trec = GODWST(target, W);
  ASGNWS(trec, W);
  const int32 tmp = failed() ? 0 : obtain(static_cast<int64_t>(nr) * nc, W);
  bool ok = tmp != 0 && read_values(r, nr, nc, tmp, W);
  if (ok) {
    ASGNWS(tmp, W);
    const int32 base = GTWLOC(trec, W), from = GTWLOC(tmp, W);
    if (!SUBINT(base, r0, c0, sub.rfirst, nr, sub.rrange, sub.cfirst, nc, sub.crange, from,
                W)) {
      error(150, W);
      ok = false;
    }
    FREEWS(tmp, W);
  }
  release(tmp, W);
  FREEWS(trec, W);
  unpin_all();
  if (ok) ODNSUB(W, top) = 0;
}

}  // namespace

void XQTRED(real64* W, int32* IW) {
  OptBlk& o = MXCMN.OPTBLK;
  const int32 mode = mode_index(o.OBMODE, "RECTANGU", "SYMMETRI");
  if (mode == 0) return error(201, W);
  if (mode == 2 && o.OBSIZE[0] != o.OBSIZE[1]) return error(252, W);
  const int32 file = o.OBFILE;
  char name[8];
  FINFO2(file, name);
  if (CMNIO.FKIND == -1) return error(202, W);
  if (CMNIO.FKIND > 0) {
    flag ok = 0;
    FVERFY(file, ok);
    if (!ok) return error(203, W);
  } else {
    if (o.OBRRD) return error(207, W);
    CMNIO.FKIND = 1;
    int32 status = 0;
    const int32 read = 1;
    // The open names the file, the folder and the reason when it fails.
    FOPEN2(file, read, status);
    if (status == 0) FCLCHN(W, file, status);
    if (status != 0) return error(status - 12300, W);
  }
  FINFO2(file, name);
  const int32 L = std::min(CMNIO.IORECL > 0 ? CMNIO.IORECL : 256, 256);
  const int32 entry = file_entry(MXCMN.FLREAD, MXCMN.FLRDN, file);
  if (entry >= 0 && MXCMN.FLREAD[entry] < 0) return error(211, W);
  if (o.OBFLD2 > L || o.OBFLD3 > L) return error(209, W);
  int32 width = o.OBFLD3 > 0 ? o.OBFLD3 : 0, code = 5;
  char format[16];
  const int32 flen = format_text(format, W);
  if (flen > 0) {
    int32 status = 0;
    FMTCHK(format, flen, status);
    if (status == 1) return error(293, W);
    if (status == 2) return error(294, W);
    int32 repeat = 1, fw = 0, fd = 0;
    flag defaulted = 0;
    FMTPRS(format, flen, repeat, code, fw, fd, defaulted, status);
    if (status != 0) return error(status - 12300, W);
    if (!defaulted) {
      if (width != 0 && width != fw) return error(205, W);
      width = fw;
      if (repeat > 1 && o.OBFLD2 - o.OBFLD1 + 1 != width * repeat) return error(206, W);
    }
  }
  // A FIELD of no columns reads nothing; a width beyond it would read no field at all.
  if (width > 0 && width > o.OBFLD2 - o.OBFLD1 + 1) return error(209, W);
  Reader r{file, L, o.OBFLD1, o.OBFLD2, width, code, o.OBRRD != 0, mode == 2, entry};
  const int32 top = MXCMN.OTTOP;
  const int32 nsub = ODNSUB(W, top);
  if (nsub == 0)
    RDWHOL(r, W);
  else
    XSBRED(r, nsub, W);
  POPOPS(nsub + 1, W);
  o.OBFMT[0] = o.OBFMT[1] = 0;
}

namespace {

int32 EOFTST(int32 handle, void* W) {
  char name[8];
  FINFO2(handle, name);
  if (CMNIO.FKIND == -1) {
    error(212, W);
    return 0;
  }
  if (CMNIO.FKIND <= 0) return 0;
  flag ok = 0;
  FVERFY(handle, ok);
  if (!ok) {
    error(213, W);
    return 0;
  }
  const int32 entry = file_entry(MXCMN.FLREAD, MXCMN.FLRDN, handle);
  if (entry >= 0 && MXCMN.FLREAD[entry] < 0) return 1;
  char record[2];
  flag end = 0;
  FCGMC(handle, record, 1, end);
  if (end) return 1;
  FCBSP(handle);
  return 0;
}

}  // namespace

void XQTEOF(real64* W, int32* IW) {
  const int32 top = MXCMN.OTTOP;
  const int32 od = GACTOD(top, W);
  int32 handle = 0;
  if (od > 0 && ODKIND(W, od) == OD_DIRECT) {
    if (!ISSCAL(od, W)) return error(188, W);
    handle = static_cast<int32>(std::trunc(scalar_value(od, W)));
    if (failed()) return;
    char name[8];
    FINFO2(handle, name);
  } else {
    char name[8];
    flag found = 0;
    GODNAM(name, top, found, W);
    if (!found) return error(188, W);
    FINFO(handle, name);
    char unused[8];
    FINFO2(handle, unused);
  }
  if (CMNIO.FKIND == -1) return error(188, W);
  const int32 rec = obtain(1, W);
  if (rec == 0) return;
  const real64 value = EOFTST(handle, W);
  if (failed()) {
    release(rec, W);
    return;
  }
  real64* p = pin(rec, W);
  if (!p) {
    release(rec, W);
    return;
  }
  *p = value;
  unpin(rec, W);
  POPOPS(1, W);
  push_result(1, 1, rec, W);
}
