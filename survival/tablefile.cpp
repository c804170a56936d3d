// The life-table file: each table that is not empty as fixed 80-character records (10 and 20
// identify it, 30 and 31 hold a row each, 40 ends it) in the host's text output file.
// A value too wide for its columns is written in the host's shorter form and reported once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include "survival/blocks.h"

namespace {

// Writes one life table as 80-character records, then notes the record count and the file's path
// on the listing. A Record starts blank with its type and table number, is filled field by field
// at 1-based columns, and goes out through put, which counts it. Number fields are measured before
// they are encoded; the first misfit is kept in SRVOPN, which outlives the call, so that SRLTWR
// can report it after the table's last record. The listing lines are built in the shared buffer
// CMNPRL.TXTBUF[2], which must be filled before each print_line.
struct Record {
  char text[80];
  int32 table = 0;
  explicit Record(const char* type, int32 number) : table(number) {
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, type, 2);
    if (number > 0) integer(number, 3, 5, "the table number");
  }
  void integer(int32 value, int32 column, int32 width, const char* what) {
    // The minus sign counts as a column: 99999 fits a width of 5, -12345 needs six and is
    // reported.
    if (std::to_string(value).size() > static_cast<size_t>(width)) wide(what, value, column, width);
    ENCDIC(value, text, column, width);
  }
  void real(real64 value, int32 column, int32 width, int32 decimals, const char* what) {
    char probe[64];
    const int n = std::snprintf(probe, sizeof probe, "%.*f", decimals, value);
    // snprintf returns the full length even when probe cuts the text short, so huge values are
    // measured correctly. With width 6 and 2 decimals, 999.99 fits and 1234.5 ("1234.50", seven)
    // is reported; with width 8 and 6 decimals, -0.123456 takes nine but passes, since its leading
    // zero can be dropped.
    if (n > width && !(n == width + 1 && std::fabs(value) < 1)) wide(what, value, column, width);   // "0." may go
    ENCDCC(value, text, column, width, decimals, 0.0);
  }
  // Counts a field too wide for its columns; the command's first is kept for the message.
  void wide(const char* what, real64 value, int32 column, int32 width) {
    SrvOpen& o = SRVOPN;
    if (o.overflow++ > 0) return;
    o.what = what;
    std::memcpy(o.record, text, 2);
    o.table = table;
    o.column = column;
    o.width = width;
    o.value = value;
  }
  // Nothing is checked here: column - 1 + n must stay within 80. The 20-character labels at column
  // 61 end exactly there.
  void chars(const char* from, int32 column, int32 n) { std::memcpy(text + column - 1, from, static_cast<size_t>(n)); }
};

void put(Record& r, int32& count) {
  FCPMV(CMNGLB.WRTUNT, r.text, 80);
  ++count;
}

void print_line(int32 spacing) {
  char* line = CMNPRL.TXTBUF[2];
  PRTLNC(CMNGLB.LSTUNT, spacing, line, std::min(CMNGLB.PAGWID, 255));
}

}  // namespace

void SRLTWR(const real64* counts, int32 q, const real64* liftab, real64 /*median*/, int32 rows,
            bool both, int32 table) {
  const SrvWka& k = SRVWKA;
  const SrvTxt& t = SRVTXT;
  auto col = [&](int c, int32 r) { return liftab[(c - 1) * static_cast<int64_t>(q) + r - 1]; };
  // The count runs on across calls; its value on entry tells whether an earlier table has already
  // caused the message.
  const int32 before = SRVOPN.overflow;
  int32 count = 0;
  if (both) {
    Record id("10", table);
    id.chars(t.SVNAM, 8, 8);
    id.chars(t.SVLBL, 16, 40);
    id.integer(k.BYDPTH, 56, 1, "the number of control variables");
    id.integer(rows, 57, 4, "the number of rows");
    put(id, count);
    if (k.BYDPTH >= 1) {
      Record first("20", table);
      first.chars(t.CT1NAM, 8, 8);
      first.chars(t.CT1LBL, 16, 40);
      first.integer(k.GRPVAL, 56, 5, "the first control value");
      first.chars(k.GRPLAB, 61, 20);
      put(first, count);
    }
    if (k.BYDPTH == 2) {
      Record second("20", table);
      second.chars(t.CT2NAM, 8, 8);
      second.chars(t.CT2LBL, 16, 40);
      second.integer(k.CT2VAL, 56, 5, "the second control value");
      second.chars(k.CT2LAB, 61, 20);
      put(second, count);
    }
  }
  // Writes the pair of records for row r. For the open-ended last interval the density, the hazard
  // and their standard errors (columns 6, 7, 9 and 10) hold marks instead of numbers, so those
  // fields stay blank.
  auto row = [&](int32 r, bool open) {
    Record a("30", table);
    a.real(col(11, r), 8, 6, 2, "an interval start");
    a.real(col(1, r), 14, 8, 2, "a number entering");
    a.real(counts[2 * (r - 1) + 1], 22, 8, 2, "a number withdrawn");
    a.real(col(2, r), 30, 8, 2, "a number exposed to risk");
    a.real(counts[2 * (r - 1)], 38, 8, 2, "a number of terminal events");
    put(a, count);
    Record b("31", table);
    b.real(col(3, r), 8, 8, 6, "a proportion terminating");
    b.real(col(4, r), 16, 8, 6, "a proportion surviving");
    b.real(col(5, r), 24, 8, 6, "a cumulative proportion surviving");
    if (!open) {
      b.real(col(6, r), 32, 8, 6, "a probability density");
      b.real(col(7, r), 40, 8, 6, "a hazard rate");
    }
    b.real(col(8, r), 48, 7, 4, "a standard error of the cumulative proportion");
    if (!open) {
      b.real(col(9, r), 55, 7, 4, "a standard error of the density");
      b.real(col(10, r), 62, 7, 4, "a standard error of the hazard rate");
    }
    put(b, count);
  };
  // Only row q is open-ended. With q = 5, rows = 3 gives three closed rows; rows = 5 gives four
  // closed rows and then the open one.
  for (int32 r = 1; r <= std::min(rows, q - 1); ++r) row(r, false);
  if (rows == q) row(q, true);
  // Table number 0 leaves columns 3 to 7 blank. This record is included in the count printed
  // below.
  Record end("40", 0);
  put(end, count);
  if (SRVOPN.overflow > 0 && before == 0) {   // once per command, naming the first
    ERROR(13171, 2, 2);
    const SrvOpen& o = SRVOPN;
    char value[32];
    std::snprintf(value, sizeof value, "%.10g", o.value);
    const std::string text = std::string(" The first is ").append(o.what).append(", ").append(value)
                                 .append(", in record ").append(o.record).append(" of table ")
                                 .append(std::to_string(o.table)).append(" (columns ")
                                 .append(std::to_string(o.column)).append(" to ")
                                 .append(std::to_string(o.column + o.width - 1)).append(").");
    DSPLST(2, 0, text.data(), static_cast<int32>(text.size()));
  }

  char* line = CMNPRL.TXTBUF[2];
  std::memset(line, ' ', 255);
  ENCDIC(count, line, 1, 10);
  std::memcpy(line + 11, "Survival Life Table Output File", 31);
  print_line(2);
  std::memset(line, ' ', 255);
  std::memcpy(line, "Written to", 10);
  char name[8];
  FINFO2(CMNGLB.WRTUNT, name);
  const char* path = CMNIO.IONAME;
  const int32 length = ICHWDC(path, 1, 255, 32);
  // Text starts at offset 11, so 244 characters at most keep the path inside the 255 cleared ones.
  std::memcpy(line + 11, path, static_cast<size_t>(std::clamp(length, 0, 244)));
  print_line(1);
  LINECT(2);
}
