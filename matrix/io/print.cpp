// PRINT: the title, optional labels and the matrix in column blocks. Without FORMAT one layout
// serves the whole matrix, chosen from its largest absolute value: integer, fixed or scaled by
// a common power of ten.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "matrix/core/runtime.h"
#include "support/linebuf.h"

using namespace mtc;

namespace {

bool failed() { return CMNGLB.ERRFLG != 0; }

int32 page_width() { return std::clamp(CMNGLB.PAGWID, 1, 255); }

bool missing(real64 x) { return x == CMNGLB.SYSMVL; }

// Control characters among a cell's bytes (a number printed as characters) become blanks,
// so that the listing stays a text file.
void printable(char* text, int32 n) {
  for (int32 i = 0; i < n; ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch < 32 || ch == 127) text[i] = ' ';
  }
}

// The power of ten of a positive finite value: 10^e <= a < 10^(e+1). Stepping by repeated
// multiplication drifts below a decade's exact power and would print 10.0 under 10^(e-1).
int32 decade(real64 a) {
  int32 e = static_cast<int32>(std::floor(std::log10(a)));
  if (a < std::pow(10.0, e)) --e;
  else if (e < 308 && a >= std::pow(10.0, e + 1)) ++e;
  return e;
}

// Labels: 8 characters each, copied out of their record so that the user's matrix is left
// as it was.
struct Labels {
  std::vector<char> text;
  int32 count = 0;
  const char* at(int32 k) const { return text.data() + 8 * (k - 1); }
};

// The label cells of a record: count cells of 8 characters.
Labels read_labels(int32 rec, int32 count, void* W) {
  Labels labels;
  if (rec == 0 || count <= 0) return labels;
  ASGNWS(rec, W);
  if (failed()) return labels;
  const int32 loc = GTWLOC(rec, W);
  labels.text.assign(size_t(count) * 8, ' ');
  if (loc > 0) CHMVNC(WLOC(W, loc), 1, labels.text.data(), 1, 8 * count);
  printable(labels.text.data(), 8 * count);
  labels.count = count;
  FREEWS(rec, W);
  return labels;
}

// Position of the last non-blank character, 0 to 8.
int32 label_width(const char* label) {
  int32 n = 8;
  while (n > 0 && label[n - 1] == ' ') --n;
  return n;
}

int32 widest(const Labels& labels) {
  int32 w = 0;
  for (int32 k = 1; k <= labels.count; ++k) w = std::max(w, label_width(labels.at(k)));
  return w;
}

void print_line(const char* line, int32 n) { PRTLNC(CMNGLB.LSTUNT, 1, line, n); }

void void_matrix() {
  char line[133];
  LBCLR(line);
  LBSTR(line, "The matrix is void.");
  DSPLCK(1, 2);
  LBPRT(1, 1, line);
}

// The matrix in blocks of p columns: a "Columns" heading when it takes more than one, the
// column labels, then every row through put_row(label, row, first, last). A FORMAT writes the
// heading's numbers in fields of numwidth, free format (numwidth 0) as they come.
template <class PutRow>
void column_blocks(int32 rows, int32 cols, int32 p, int32 numwidth, const char* rlabels,
                   int32 rcount, const char* clabels, int32 ccount, int32 rw, int32 gap,
                   int32 cw, void* W, PutRow put_row) {
  static const char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (int32 first = 1; first <= cols; first += p) {
    const int32 last = std::min(cols, first + p - 1);
    if (first > 1 || last < cols) {
      char line[133];
      LBCLR(line);
      if (numwidth == 0) {
        LBSTR(line, "Columns ");
        LBINT(line, first, 0);
        LBSTR(line, " - ");
      } else {
        LBSTR(line, "Columns");
        LBINT(line, first, numwidth);
        LBSTR(line, " -");
      }
      LBINT(line, last, numwidth);
      DSPLCK(1, 1);
      LBPRT(1, 1, line);
    }
    if (ccount > 0) {
      LINECK(1);
      MXPLIN(clabels, first, std::min(last, ccount), rw, p, gap, cw);
    }
    for (int32 r = 1; r <= rows; ++r) {
      ATNJMP(W);
      if (failed()) return;
      put_row(r <= rcount ? rlabels + 8 * (r - 1) : blank, r, first, last);
    }
  }
}

}  // namespace

// Right-justifies a label within width: blanks, then its non-blank part ending at width.
void LBLJUS(const char* label, const int32& width, char* result) {
  const int32 n = label_width(label), w = std::clamp(width, 0, 8);
  std::memset(result, ' ', 8);
  const int32 k = std::min(n, w);
  std::memcpy(result + (w - k), label + (n - k), size_t(k));
}

void MXPLIN(const char* labels, const int32& first, const int32& last, const int32& indent,
            const int32& perblock, const int32& gap, const int32& width) {
  const int32 pw = page_width();
  char line[256];
  std::memset(line, ' ', sizeof line);
  if (last >= first && perblock > 0 && width >= 1 && width <= 8) {
    int32 pos = indent;
    for (int32 k = first; k <= last && k - first < perblock; ++k) {
      pos += gap;
      if (pos + width > pw) break;
      std::memcpy(line + pos, labels + 8 * (k - 1), size_t(width));
      pos += width;
    }
  }
  print_line(line, pw);
}

void MXPROW(const char* label, const int32& labelwidth, const real64* values,
            const int32& count, const int32& perblock, const int32& width,
            const int32& decimals) {
  const int32 pw = page_width();
  char line[256];
  std::memset(line, ' ', sizeof line);
  const int32 lw = std::clamp(labelwidth, 0, std::min(8, pw));
  std::memcpy(line, label, size_t(lw));
  int32 pos = lw;
  for (int32 k = 0; k < std::min(count, perblock); ++k) {
    if (pos + width > pw) break;
    ENCDCC(values[k], line, pos + 1, width, decimals, 0.0);
    pos += width;
  }
  print_line(line, pw);
}

// Free-format printer. Missing values keep their value under a scale, so they still print
// as missing.
void MXPFRE(const real64* values, const int32& rows, const int32& cols, const char* rlabels,
            const int32& rcount, const char* clabels, const int32& ccount, void* W) {
  if (rows <= 0 || cols <= 0) {
    void_matrix();
    return;
  }
  const int32 pw = page_width();
  const int32 nw = std::max(5, std::min(10, pw - 4));
  const int32 rw = rcount > 0 ? MXCMN.OPTBLK.OBPWK2 : 0;
  const int32 cw = ccount > 0 ? MXCMN.OPTBLK.OBPWK1 : 0;
  const int64_t n = int64_t{rows} * cols;
  real64 amax = 0.0;
  bool whole = true;
  for (int64_t i = 0; i < n; ++i) {
    const real64 x = values[i];
    if (missing(x)) continue;
    if (std::isfinite(x)) amax = std::max(amax, std::fabs(x));
    if (whole && !(std::isfinite(x) && QDINT(x))) whole = false;
  }
  int32 e = 0;
  const bool zero = amax == 0.0;
  if (!zero) e = decade(amax);
  real64 s1 = 1.0, s2 = 1.0;
  if (e < -307) {
    s1 = std::pow(10.0, e + 307);
    s2 = 1e-307;
  } else if (e <= 308) {
    s2 = std::pow(10.0, e);
  } else {
    s1 = std::pow(10.0, e - 308);
    s2 = 1e308;
  }
  const int32 mode = (e < 10 && whole) || zero ? 1 : (e >= -1 && e <= 3 ? 2 : 3);
  int32 w = 0, d = 0;
  if (mode == 1) {
    w = std::max(e + 3, cw + 1);
  } else {
    w = nw + 4;
    if (w <= cw) w = cw + 1;
    d = mode == 2 ? nw - 1 - e : nw - 1;
  }
  const int32 p = std::max(1, std::min((pw - rw) / w, 44));
  const int32 g = w - cw;
  if (mode == 3 && e != 0) {
    char line[133];
    LBCLR(line);
    LBSTR(line, "  10 ** ");
    LBINT(line, e, 0);
    LBSTR(line, "   X");
    DSPLCK(1, 2);
    LBPRT(1, 1, line);
  }
  real64 buffer[44];
  auto put_values = [&](const char* label, int32 r, int32 first, int32 last) {
    const real64* row = values + int64_t{r - 1} * cols;
    for (int32 c = first; c <= last; ++c) {
      const real64 x = row[c - 1];
      buffer[c - first] = mode == 3 && !missing(x) ? x / s1 / s2 : x;
    }
    LINECK(1);
    MXPROW(label, rw, buffer, last - first + 1, p, w, d);
  };
  column_blocks(rows, cols, p, 0, rlabels, rcount, clabels, ccount, rw, g, cw, W, put_values);
}

namespace {

// Position of the last non-blank character of a text, 0 when it is blank.
int32 last_nonblank(const char* text, int32 n) {
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

}  // namespace

void FMTCHK(const char* text, const int32& length, int32& status) {
  status = 0;
  if (length <= 0) return;
  const int32 n = last_nonblank(text, length);
  if (n == 0) {
    status = 1;
    return;
  }
  for (int32 i = 0; i < n; ++i)
    if (text[i] == ' ' || text[i] == ',') status = 2;
}

namespace {

// One more digit of a count, held at a value past any field rather than wrapping around.
int32 more(int32 value, int32 digit) {
  constexpr int32 kHeld = 99999;
  return value >= kHeld ? kHeld : std::min(kHeld, value * 10 + digit);
}

}  // namespace

// The FORMAT grammar: blanks, a repeat count, a format name, a width, a period and decimals,
// blanks. The state table's entry is the action, and the action the next state.
void FMTPRS(const char* text, const int32& length, int32& repeat, int32& code, int32& width,
            int32& decimals, flag& defaulted, int32& status) {
  static const int32 kNext[5][4] = {
      {1, 10, 8, 6}, {7, 2, 3, 6}, {7, 4, 8, 9}, {7, 4, 8, 6}, {7, 2, 3, 6}};
  status = 0;
  repeat = 0;
  code = 0;
  width = -1;
  decimals = -1;
  defaulted = 0;
  char name[8];
  std::memset(name, ' ', 8);
  int32 namelen = 0, state = 1, pos = 0;
  bool started = false, named = false, counted = false;
  for (;;) {
    int32 column = 3;   // end
    int32 digit = 0;
    char ch = ' ';
    if (pos < length) {
      ch = text[pos];
      if (!started && ch == ' ') {
        ++pos;
        continue;
      }
    }
    if (pos < length && ch != ' ') {
      started = true;
      const int32 cls = CMNCHT.CHTCLS[static_cast<unsigned char>(ch)];
      if (cls == 2) column = 0;
      else if (cls == 3) column = 1;
      else if (cls == 26) column = 2;
      else {
        status = 4357;
        return;
      }
      digit = ch - '0';
    }
    int32 action = kNext[state - 1][column];
    if (state == 1 && column == 1 && named) action = 5;
    switch (action) {
      case 1:
        if (namelen < 8) name[namelen] = ch;
        ++namelen;
        named = true;
        break;
      case 10:
        repeat = more(repeat, digit);
        counted = true;
        action = 1;
        break;
      case 5: width = digit; break;
      case 2: width = more(width, digit); break;
      case 3: decimals = 0; break;
      case 4: decimals = more(decimals, digit); break;
      case 6: break;
      default:
        status = 4353 + action;
        return;
    }
    if (action == 6) break;
    state = action;
    ++pos;
  }
  CHUPRC(name, 8);
  code = namelen <= 8 ? QMTCH8(name, CMATFR.TFRTXT, CMNTFR.TFRVAL[0]) : 0;
  if (code == 0) {
    status = 4356;
    return;
  }
  const int32 kind = CMNTFR.TFRVAL[40 + code - 1];
  if (kind == 2) {
    if (width >= 0 || decimals >= 0) {
      status = 4359;
      return;
    }
    width = 0;
    decimals = 0;
  } else if (kind != 0) {
    if (decimals >= 0) {
      status = 4358;
      return;
    }
    decimals = 0;
  } else if (decimals < 0) {
    decimals = 0;
  }
  if (width < 0) {
    if (code == 13) {
      status = 4365;
      return;
    }
    width = CMNTFR.TFRVAL[196 + code - 1];
    defaulted = 1;
  }
  if (!counted) repeat = 0;
}

void MXPITM(const char* label, const int32& labelwidth, const char* items, const int32& count,
            const int32& perblock, const int32& width) {
  const int32 pw = page_width();
  char line[256];
  std::memset(line, ' ', sizeof line);
  const int32 lw = std::clamp(labelwidth, 0, std::min(8, pw));
  std::memcpy(line, label, size_t(lw));
  int32 pos = lw;
  for (int32 k = 0; k < std::min(count, perblock); ++k) {
    if (pos + width > pw) break;
    std::memcpy(line + pos, items + 40 * k, size_t(width));
    pos += width;
  }
  print_line(line, pw);
}

// The FORMAT printer: every cell through the host's output format. A block holds only as
// many columns as fit beside the row labels, so that no column is cut off the page.
void MXPFMT(const real64* values, const int32& rows, const int32& cols, const char* rlabels,
            const int32& rcount, const char* clabels, const int32& ccount, const char* format,
            const int32& length, void* W) {
  if (rows <= 0 || cols <= 0) {
    void_matrix();
    return;
  }
  int32 status = 0;
  FMTCHK(format, length, status);
  if (status == 1) {
    ERRLIN(293, 3, W);
    return;
  }
  if (status == 2) {
    ERRLIN(294, 3, W);
    return;
  }
  int32 repeat = 0, code = 0, width = 0, decimals = 0;
  flag defaulted = 0;
  FMTPRS(format, length, repeat, code, width, decimals, defaulted, status);
  if (status != 0) {
    ERRLIN(status - 12300, 3, W);
    return;
  }
  if (defaulted) {
    ERRLIN(258, 3, W);
    return;
  }
  if (width < 1) {
    // A field of no width would print every row blank.
    ERRLIN(4363 - 12300, 3, W);
    return;
  }
  const int32 pw = page_width();
  const int32 rw = rcount > 0 ? MXCMN.OPTBLK.OBPWK2 : 0;
  const int32 cw = ccount > 0 ? MXCMN.OPTBLK.OBPWK1 : 0;
  int32 cwid = std::min(width + 1, 40);
  if (cw + 1 > cwid) cwid = cw + 1;
  // A field that cannot stand beside the row labels is narrowed to the room there; else
  // every row would print its label alone.
  if (cwid > pw - rw) cwid = std::max(2, pw - rw);
  const int32 pad = cwid > width ? cwid - width : 0;
  int32 p = std::clamp((pw - rw) / cwid, 1, 44);
  if (repeat > 0) p = std::min(p, repeat);
  const int32 gap = cwid - cw;
  static char items[44][40];
  std::memset(items, ' ', sizeof items);
  auto put_items = [&](const char* label, int32 r, int32 first, int32 last) {
    for (int32 c = first; c <= last; ++c) {
      char* item = items[c - first];
      std::memset(item, ' ', 40);
      const real64 x = values[int64_t{r - 1} * cols + (c - 1)];
      if (code == 1) {
        char cell[8];
        std::memcpy(cell, &x, 8);
        printable(cell, 8);
        if (cwid > 8)
          std::memcpy(item + cwid + pad - 8 - 1, cell, size_t(std::min(width, 8)));
        else
          std::memcpy(item + pad, cell, size_t(std::min(width, 8)));
      } else if (code == 2) {
        char hex[16];
        const int32 w = std::min(width, 16);
        OBOCV(x, code, w, decimals, hex, status);
        if (cwid <= 16)
          std::memcpy(item + pad, hex, size_t(std::min(width, 16)));
        else
          std::memcpy(item + cwid + pad - 16 - 1, hex, size_t(w));
      } else {
        OBOCV(x, code, cwid - 1, decimals, item + 1, status);
      }
    }
    LINECK(1);
    MXPITM(label, rw, &items[0][0], last - first + 1, p, cwid);
  };
  column_blocks(rows, cols, p, 4, rlabels, rcount, clabels, ccount, rw, gap, cw, W, put_items);
}

namespace {

// Whether the "(" that opens the text is closed only by its last character; "(A)(2)" is not
// enclosed. Parentheses inside quoted text do not count.
bool encloses(const char* text, int32 length) {
  int32 depth = 0;
  char quote = 0;
  for (int32 i = 0; i < length; ++i) {
    const char ch = text[i];
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')' && --depth == 0) {
      return i == length - 1;
    }
  }
  return false;
}

}  // namespace

// The default title: the captured source text of this statement's expression, without one
// pair of enclosing parentheses. Only the entry of this very statement is taken: a PRINT
// whose expression left no entry must not borrow the text of a later one.
void PRTTTL(char* title, flag& found, void* W) {
  found = 0;
  if (MXCMN.EXLOC <= 0 || MXCMN.EXCNT <= 0) return;
  const int32 line = SRCLIN(W);
  for (int32 k = 0; k < MXCMN.EXCNT; ++k) {
    const int32 base = MXCMN.EXLOC + EX_WORDS * k;
    const int32 number = IW(W, base);
    if (number < line) continue;
    if (number > line) return;
    int32 length = std::clamp(IW(W, base + 1), 0, 80);
    const char* text = reinterpret_cast<const char*>(&IW(W, base + 2));
    int32 start = 0;
    if (length >= 2 && text[0] == '(' && text[length - 1] == ')' && encloses(text, length)) {
      start = 1;
      length -= 2;
    }
    std::memcpy(title, text + start, size_t(length));
    found = 1;
    return;
  }
}

void XQTPRT(void* W) {
  OptBlk& o = MXCMN.OPTBLK;
  const bool operand = INOP2(W, MXCMN.ITPC) == 1;
  int32 d = 0, rec = 0;
  if (operand && MXCMN.OTTOP <= MXCMN.OTNVAR) {
    inter2("XQTPRT. NO OPERAND ON THE STACK.", MXCMN.OTTOP, MXCMN.OTNVAR);
    return;
  }
  if (operand) {
    d = GETOPD(MXCMN.OTTOP, W);
    if (d <= 0) ERRLIN(32, 3, W);
  }
  if (d > 0) {
    rec = GODWST(d, W);
    ASGNWS(rec, W);
    if (failed()) return;
    if (o.OBRNAM[0] != 0 && o.OBRLAB[0] != 0) ERRLIN(180, 2, W);
    if (o.OBCNAM[0] != 0 && o.OBCLAB[0] != 0) ERRLIN(181, 2, W);
  }
  if (!failed()) {
    if (o.OBSPAC < 0) {
      LINECK(0);
    } else if (o.OBSPAC > 0) {
      DSPLCK(1, o.OBSPAC);
      DSPLST(1, o.OBSPAC, " ", 1);
    }
    char format[16];
    std::memset(format, ' ', sizeof format);
    int32 flen = 0;
    if (o.OBFMT[0] != 0 && o.OBFMT[1] > 0) {
      const Labels cells = read_labels(o.OBFMT[0], std::min(o.OBFMT[1], 2), W);
      flen = std::min<int32>(16, cells.count * 8);
      if (flen > 0) std::memcpy(format, cells.text.data(), size_t(flen));
    }
    const int32 pw = page_width();
    char title[256];
    std::memset(title, ' ', sizeof title);
    bool titled = false;
    if (o.OBTITL[0] != 0 && o.OBTITL[1] > 0) {
      const Labels cells = read_labels(o.OBTITL[0], o.OBTITL[1], W);
      const int32 n = std::min<int32>(pw, cells.count * 8);
      if (n > 0) std::memcpy(title, cells.text.data(), size_t(n));
      titled = !failed();
    } else if (d > 0) {
      if (d <= MXCMN.OTNVAR) {
        std::memcpy(title, ODNAME(W, d), 8);
        titled = true;
      } else {
        flag found = 0;
        PRTTTL(title, found, W);
        titled = found != 0;
      }
    }
    if (titled && !failed()) {
      LINECK(1);
      print_line(title, pw);
    }
    if (d > 0 && !failed()) {
      const bool rl = o.OBRLAB[0] != 0, cl = o.OBCLAB[0] != 0;
      Labels rows = rl ? read_labels(o.OBRLAB[0], o.OBRLAB[1], W)
                       : read_labels(o.OBRNAM[0], o.OBRNAM[1], W);
      Labels cols = cl ? read_labels(o.OBCLAB[0], o.OBCLAB[1], W)
                       : read_labels(o.OBCNAM[0], o.OBCNAM[1], W);
      o.OBPWK2 = widest(rows);
      o.OBPWK1 = widest(cols);
      for (int32 k = 1; k <= cols.count; ++k) {
        char justified[8];
        LBLJUS(cols.at(k), o.OBPWK1, justified);
        std::memcpy(cols.text.data() + 8 * (k - 1), justified, 8);
      }
      if (!failed()) {
        const int32 loc = GTWLOC(rec, W);
        const real64* values = loc > 0 ? WLOC(W, loc) : nullptr;
        bool formatted = false;
        for (int32 i = 0; i < flen; ++i) formatted = formatted || format[i] != ' ';
        if (values == nullptr && int64_t{ODROWS(W, d)} * ODCOLS(W, d) > 0) {
          interr("XQTPRT: MATRIX DATA NOT RESIDENT.");
        } else if (formatted) {
          CHUPRC(format, flen);
          MXPFMT(values, ODROWS(W, d), ODCOLS(W, d), rows.text.data(), rows.count,
                 cols.text.data(), cols.count, format, flen, W);
        } else {
          MXPFRE(values, ODROWS(W, d), ODCOLS(W, d), rows.text.data(), rows.count,
                 cols.text.data(), cols.count, W);
        }
      }
    }
  }
  if (rec != 0) FREEWS(rec, W);
  if (operand) POPOPS(1, W);
  PRTRST();
  OPDROP(W);
}

