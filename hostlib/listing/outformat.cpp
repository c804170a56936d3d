// Output formats by name: the table behind QMTCH8 and the conversions of OBOCV. A format
// code is the name's position in the table; codes without a name are never matched.
#include "host/ctl/outformat.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum Kind : int32 { NUMERIC = 0, PLAIN = 1 };   // PLAIN takes a width but no decimals

struct Format {
  int32 code;
  const char* name;
  int32 kind;
  int32 width;   // default
};
constexpr Format kFormats[] = {
    {1, "A", PLAIN, 8},      {2, "AHEX", PLAIN, 16},   {3, "COMMA", NUMERIC, 9},
    {4, "DOLLAR", NUMERIC, 9}, {5, "F", NUMERIC, 8},   {16, "N", PLAIN, 8},
    {17, "E", NUMERIC, 10},  {31, "PCT", NUMERIC, 9},
};
constexpr int32 kCodes = 32;

// The constant exists only so that this lambda fills the shared tables during static
// initialization.
const bool kTables = [] {
  std::memset(CMATFR.TFRTXT, ' ', sizeof CMATFR.TFRTXT);
  CMNTFR.TFRVAL[0] = kCodes;
  for (const Format& f : kFormats) {
    // No terminator is copied: the blanks set above pad each name to the 8 bytes that QMTCH8
    // compares. E, code 17, starts at byte 128.
    std::memcpy(CMATFR.TFRTXT + 8 * (f.code - 1), f.name, std::strlen(f.name));
    CMNTFR.TFRVAL[40 + f.code - 1] = f.kind;
    CMNTFR.TFRVAL[196 + f.code - 1] = f.width;
  }
  for (int32 c = 0; c < 256; ++c) {
    int32 cls = 1;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) cls = 2;
    if (c >= '0' && c <= '9') cls = 3;
    if (c == '.') cls = 26;
    CMNCHT.CHTCLS[c] = cls;
  }
  return true;
}();

// Digits of the integer part grouped by commas.
std::string grouped(const std::string& fixed) {
  const size_t point = fixed.find('.');
  std::string whole = fixed.substr(0, point), rest = point == std::string::npos ? "" : fixed.substr(point);
  std::string out;
  const int32 n = static_cast<int32>(whole.size());
  for (int32 i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return out + rest;
}

std::string numeric(real64 x, int32 code, int32 width, int32 decimals) {
  char buf[400];
  // The cap keeps the fixed form inside buf: at most 309 integer digits, a point and 40 decimals.
  const int32 d = decimals < 0 ? 0 : (decimals > 40 ? 40 : decimals);
  const bool negative = x < 0;
  if (code == 17) {
    // Width 10 leaves a negative value 3 places, as in -1.234E+05.
    const int32 places = width - (negative ? 1 : 0) - 6;   // digit, point, E+nn
    std::snprintf(buf, sizeof buf, "%.*E", places < 0 ? 0 : (d < places ? d : places), x);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(x));
  std::string text = buf;
  if (code == 16) {   // N: a whole number of at least zero, padded with zeros
    // An empty result makes OBOCV fill the field with asterisks.
    if (negative || d > 0 || x != std::floor(x)) return std::string();
    return std::string(text.size() < size_t(width) ? width - text.size() : 0, '0') + text;
  }
  if (code == 3 || code == 4) text = grouped(text);
  if (code == 4) text = "$" + text;
  if (code == 31) text += "%";
  // The sign goes on last, ahead of any dollar sign, and only if a nonzero digit survived
  // rounding: -0.004 with 2 decimals prints 0.00.
  if (negative && std::string(buf).find_first_not_of("0.") != std::string::npos) text = "-" + text;
  return text;
}

}  // namespace

int32 QMTCH8(const char* name, const char* table, const int32& count) {
  for (int32 k = 0; k < count; ++k)
    if (std::memcmp(table + 8 * k, name, 8) == 0) return k + 1;
  return 0;
}

// Writes exactly width characters, with no terminator. Status 1 means an unknown code; a value
// that does not fit still returns 0.
void OBOCV(const real64& value, const int32& code, const int32& width, const int32& decimals,
           char* text, int32& status) {
  status = 0;
  if (width <= 0) return;
  std::memset(text, ' ', size_t(width));
  bool known = false;
  for (const Format& f : kFormats) known = known || f.code == code;
  if (!known) {
    status = 1;
    return;
  }
  std::string out;
  // Character formats take the value's 8 bytes as stored, left-justified and cut to width. They
  // return before the missing-value test, which is meant for numbers.
  if (code == 1 || code == 2) {
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);
    for (unsigned char b : bytes) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", b);
      out += code == 2 ? std::string(hex) : std::string(1, static_cast<char>(b));
    }
    std::memcpy(text, out.data(), std::min<size_t>(out.size(), size_t(width)));
    return;
  }
  if (value == CMNGLB.SYSMVL || std::isnan(value))
    out = ".";
  else if (std::isfinite(value))
    out = numeric(value, code, width, decimals);
  // Infinity also ends here, since it leaves out empty. No decimals are given up to fit: 1234.5 as
  // F with width 5 and 2 decimals needs 7 characters and prints *****.
  if (out.empty() || static_cast<int32>(out.size()) > width) {
    std::memset(text, '*', size_t(width));
    return;
  }
  std::memcpy(text + (width - out.size()), out.data(), out.size());
}
