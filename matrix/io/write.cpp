// WRITE: the rows of a matrix as records of a text file, in free field (each number in its
// shortest form, one blank between numbers) or in fixed fields, within the FIELD columns.
// HOLD keeps the last record open for the next WRITE; the held record keeps its own length,
// so a later WRITE with a shorter FIELD does not cut it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include "matrix/functions/frame.h"
#include "matrix/functions/operands.h"
#include "matrix/io/textfiles.h"

using namespace mtc;

namespace {

constexpr int32 kFileLevel = -4;
void file_error(int32 n, void* W) { ERRLIN(n, kFileLevel, W); }

bool numeric_code(int32 code) {
  return code == 5 || code == 17 || code == 3 || code == 4 || code == 31;
}

// The integer part of log10 |x|, -1 below 1.
int32 LOGDIG(real64 x) {
  const real64 a = std::fabs(x);
  if (!(a >= 1.0)) return -1;
  return static_cast<int32>(std::floor(std::log10(a)));
}

// One number of free field: its shortest text (at most 22 characters) and its length.
int32 WRTNUM(real64 x, int32 code, char* out) {
  if (code == 0) code = 5;
  int32 d = std::max(0, 14 - LOGDIG(x));
  if (numeric_code(code) && x != 0.0 && (std::fabs(x) > 1.0e15 || std::fabs(x) < 1.0e-10))
    code = 17;
  // The exponent form keeps 15 significant digits; decimals counted from the integer part
  // would leave a large number with none (1.234E20 written as 1E+20).
  if (code == 17) d = 14;
  const int32 width = code == 17 ? 21 : 34;
  char text[34];
  int32 status = 0;
  OBOCV(x, code, width, d, text, status);
  int32 first = 0, last = width - 1;
  while (first < width && text[first] == ' ') ++first;
  while (last >= first && text[last] == ' ') --last;
  if (first > last) {
    out[0] = '0';
    return 1;
  }
  std::string body(text + first, text + last + 1), tail;
  if (!numeric_code(code)) {
    body.resize(std::min<size_t>(body.size(), 18));
  } else {
    const size_t keep = code == 17 ? 4 : (code == 31 ? 1 : 0);
    if (keep > 0 && body.size() > keep) {
      const size_t at = code == 17 ? body.rfind('E') : body.size() - keep;
      if (at != std::string::npos) {
        tail = body.substr(at);
        body.resize(at);
      }
    }
    if (body.find('.') != std::string::npos) {
      while (!body.empty() && body.back() == '0') body.pop_back();
      if (!body.empty() && body.back() == '.') {
        if (code == 17)
          body += '0';
        else
          body.pop_back();
      }
    }
    body.resize(std::min<size_t>(body.size(), code == 17 ? 14 : 18));
    body += tail;
  }
  std::memcpy(out, body.data(), body.size());
  return static_cast<int32>(body.size());
}

// A fixed field that the number does not fit is filled with "*"; a text field never is.
bool overflowed(const char* text, int32 width, int32 code) {
  if (!numeric_code(code) || width <= 0) return false;
  for (int32 k = 0; k < width; ++k)
    if (text[k] != '*') return false;
  return true;
}

struct Writer {
  int32 file, L, first, last;
  bool hold;
  char* record() { return MXCMN.WRTHLD; }
  void blank() { std::memset(MXCMN.WRTHLD, ' ', sizeof MXCMN.WRTHLD); }
  void put() { FCPMV(file, record(), L); }
  void place(const char* text, int32 n, int32 pos) {
    // Columns pos .. pos + n - 1 (from 1), cut at L.
    for (int32 k = 0; k < n && pos + k <= L && pos + k <= 256; ++k) record()[pos + k - 1] = text[k];
  }
};

// The held record, if any: written first when it belongs to another file or the next value
// does not fit; otherwise the position to continue from (0: start afresh).
int32 resume(Writer& w, int32 need, int32 gap) {
  MxCmn& m = MXCMN;
  if (m.HLDLEN <= 0) {
    w.blank();
    return 0;
  }
  int32 used = m.HLDLEN;
  while (used > 0 && m.WRTHLD[used - 1] == ' ') --used;
  if (m.HLDUNT != w.file || w.last - used < need) {
    FCPMV(m.HLDUNT, m.WRTHLD, m.HLDLEN);
    m.HLDLEN = 0;
    m.HLDUNT = 0;
    w.blank();
    return 0;
  }
  // Continued: the record is written with its own length when that is the longer.
  w.L = std::max(w.L, m.HLDLEN);
  m.HLDLEN = 0;
  m.HLDUNT = 0;
  return std::max(used + gap, w.first);
}

void hold_record(Writer& w) {
  MXCMN.HLDLEN = w.L;
  MXCMN.HLDUNT = w.file;
}

int32 WRTFRE(Writer& w, int32 code, int32 rows, int32 cols, int32 mode, const real64* x, void* W) {
  if (!(code == 0 || numeric_code(code))) return 259;
  char text[40];
  const int32 n0 = WRTNUM(x[0], code, text);
  int32 pos = resume(w, n0, 2);
  if (pos == 0) pos = w.first;
  bool empty = pos == w.first;
  for (int32 i = 0; i < rows; ++i) {
    const int32 count = mode == 2 ? i + 1 : cols;
    for (int32 j = 0; j < count; ++j) {
      ATNJMP(W);
      if (failed()) return 0;
      const int32 n = WRTNUM(x[static_cast<int64_t>(i) * cols + j], code, text);
      if (pos + n - 1 > w.last) {
        if (empty) return 224;
        w.put();
        w.blank();
        pos = w.first;
      }
      w.place(text, n, pos);
      pos += n + 1;
      empty = false;
    }
    if (i == rows - 1 && w.hold) {
      hold_record(w);
      return 0;
    }
    w.put();
    w.blank();
    pos = w.first;
    empty = true;
  }
  return 0;
}

int32 WRTFIX(Writer& w, int32 code, int32 width, int32 decimals, int32 rows, int32 cols,
             int32 mode, const real64* x, void* W) {
  const int32 fields = (w.last - w.first + 1) / width;
  const bool spaced = code == 17 && width >= 8 && fields >= 2;
  const int32 ew = spaced ? width - 1 : width;
  int32 pos = resume(w, width, 1);
  if (pos == 0) pos = w.first;
  char text[256];
  for (int32 i = 0; i < rows; ++i) {
    const int32 count = mode == 2 ? i + 1 : cols;
    int32 j = 0;
    while (j < count) {
      ATNJMP(W);
      if (failed()) return 0;
      const int32 room = (w.last - pos + 1) / width;
      const int32 take = std::min(room, count - j);
      for (int32 k = 0; k < take; ++k, ++j) {
        int32 status = 0;
        OBOCV(x[static_cast<int64_t>(i) * cols + j], code, ew, decimals, text, status);
        if (overflowed(text, ew, code)) return 2060;
        w.place(text, ew, pos + (spaced ? 1 : 0));
        pos += width;
      }
      if (i == rows - 1 && j == count && w.hold) {
        hold_record(w);
        return 0;
      }
      if (take == 0 && pos == w.first) return 224;
      w.put();
      w.blank();
      pos = w.first;
    }
  }
  return 0;
}

struct Layout {
  int32 code = 0, width = 0, decimals = 0;
};

// The format of the numbers from FORMAT and FIELD: 0, or the number of the error.
int32 layout(const char* format, int32 flen, Layout& f) {
  const OptBlk& o = MXCMN.OPTBLK;
  int32 width = std::max(o.OBFLD3, 0), decimals = 0, code = 0, repeat = 1;
  flag defaulted = 1;
  const int32 span = o.OBFLD2 - o.OBFLD1 + 1;
  if (flen > 0) {
    int32 status = 0;
    FMTCHK(format, flen, status);
    if (status == 1) return 293;
    if (status == 2) return 294;
    int32 fw = 0, fd = 0;
    FMTPRS(format, flen, repeat, code, fw, fd, defaulted, status);
    if (status != 0) return status - 12300;
    if (repeat < 1) repeat = 1;
    if (defaulted) {
      if (code == 5 || code == 3 || code == 4 || code == 31) decimals = 2;
    } else {
      if ((width != 0 && width != fw) || fw > span) return 219;
      width = fw;
      decimals = std::max(fd, 0);
      if (repeat > 1 && width * repeat != span) return 220;
    }
  } else {
    code = width > 0 ? 5 : 0;
    if (code == 5) decimals = 2;
  }
  if (width == 0 && repeat > 1) {
    if (span % repeat != 0) return 220;
    width = span / repeat;
  }
  f.code = code;
  f.width = width;
  f.decimals = decimals;
  return 0;
}

// Before anything is written: 0, or the error of a value the statement cannot write (not a
// finite number, or too long for its fixed field), so that the file is left as it was.
int32 unwritable(const Layout& f, int32 rows, int32 cols, int32 mode, const real64* x) {
  char text[256];
  for (int32 i = 0; i < rows; ++i) {
    const int32 count = mode == 2 ? i + 1 : cols;
    for (int32 j = 0; j < count; ++j) {
      const real64 v = x[static_cast<int64_t>(i) * cols + j];
      if (!std::isfinite(v)) return 2061;
      if (f.width > 0 && f.width <= 256) {
        int32 status = 0;
        OBOCV(v, f.code, f.width, f.decimals, text, status);
        if (status == 0 && overflowed(text, f.width, f.code)) return 2060;
      }
    }
  }
  return 0;
}

void WRTMAT(int32 file, int32 rows, int32 cols, const char* format, int32 flen, const real64* x,
            void* W) {
  const OptBlk& o = MXCMN.OPTBLK;
  const int32 mode = mode_index(o.OBMODE, "RECTANGU", "TRIANGUL");
  if (mode == 0) return file_error(214, W);
  if (mode == 2 && rows != cols) return file_error(215, W);
  char name[8];
  FINFO2(file, name);
  if (CMNIO.FKIND == -1) return file_error(216, W);
  {
    // A format in error is reported where it was, after the file is opened.
    Layout f;
    if (layout(format, flen, f) == 0 && rows > 0 && cols > 0)
      if (const int32 bad = unwritable(f, rows, cols, mode, x)) return file_error(bad, W);
  }
  const bool fixed_form = CMNIO.IOFORM[0] == 'F' && CMNIO.IOFORM[1] == ' ';
  if (CMNIO.FKIND <= 0) {
    CMNIO.FKIND = 1;
    if (!fixed_form && CMNIO.IORECL > 0) CMNIO.IORECL += 4;
    if (fixed_form && CMNIO.IORECL <= 0) CMNIO.IORECL = o.OBFLD2;
    int32 status = 0;
    const int32 write = 2;
    FOPEN2(file, write, status);
    if (status != 0) {
      FIOER1(file, status, kFileLevel);
      return;
    }
    FCLCHN(W, file, status);
    if (status != 0) {
      FICLOS(file);
      ERROR(status, 1, 3);
      return;
    }
    FINFO2(file, name);
  }
  int32 R = CMNIO.IORECL;
  if (!(CMNIO.IOFORM[0] == 'F' && CMNIO.IOFORM[1] == ' ') && R > 0) R -= 4;
  int32 L = o.OBFLD2;
  if (L > R) {
    warning(2036, W);
    L = R;
  }
  if (L > 256) {
    FICLOS(file);
    return file_error(223, W);
  }
  // A FIELD that holds no column cannot take a number.
  if (o.OBFLD1 < 1 || o.OBFLD2 < o.OBFLD1 || L < o.OBFLD1) return file_error(224, W);
  Layout f;
  if (const int32 bad = layout(format, flen, f)) return file_error(bad, W);
  if (rows <= 0 || cols <= 0) return;
  Writer w{file, L, o.OBFLD1, std::min(o.OBFLD2, L), o.OBHOLD != 0};
  const int32 code = f.code, width = f.width, decimals = f.decimals;
  const int32 status = width == 0 ? WRTFRE(w, code, rows, cols, mode, x, W)
                                  : WRTFIX(w, code, width, decimals, rows, cols, mode, x, W);
  if (status != 0) file_error(status, W);
}

}  // namespace

void XQTWRT(real64* W, int32* IW) {
  const int32 od = GETOPD(MXCMN.OTTOP, W);
  if (od <= 0) {
    error(151, W);
    return;
  }
  char format[16];
  const int32 flen = format_text(format, W);
  if (failed()) return;
  const int32 rec = GODWST(od, W);
  const real64* x = pin(rec, W);
  if (!x) return;
  WRTMAT(MXCMN.OPTBLK.OBFILE, rows_of(od, W), cols_of(od, W), format, flen, x, W);
  unpin(rec, W);
  POPOPS(1, W);
  MXCMN.OPTBLK.OBFMT[0] = MXCMN.OPTBLK.OBFMT[1] = 0;
}
