// Number encoders: integers and reals written into exactly `width` characters, right-justified.
// A value that cannot be shown in the field is filled with asterisks, never cut.
#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "host/ctl/convert.h"
#include "hostlib/listing/encoders.h"

namespace {

constexpr char BLANK = ' ';
constexpr char STAR = '*';
constexpr int32 MAXMANT = 14;   // mantissa decimals beyond this would show rounding noise

char decimal_char() {
  const char c = CMNLOC.DECCHR;
  return (c == '\0' || c == BLANK) ? '.' : c;
}

bool system_missing(real64 x) {
  return x == -DBL_MAX || (CMNGLB.SYSMVL != 0 && x == CMNGLB.SYSMVL);
}

// Writes text right-justified into field(1:width); asterisks when it does not fit.
bool place(char* field, int32 width, const std::string& text) {
  const int32 n = static_cast<int32>(text.size());
  if (n == 0 || n > width) {
    std::memset(field, STAR, static_cast<size_t>(width));
    return false;
  }
  std::memset(field, BLANK, static_cast<size_t>(width - n));
  std::memcpy(field + width - n, text.data(), static_cast<size_t>(n));
  return true;
}

void localise(std::string& text) {
  const char dec = decimal_char();
  for (char& c : text)
    if (c == '.') c = dec;
}

// A minus sign in front of nothing but zeros is dropped ("-0.00" reads as a value).
void drop_negative_zero(std::string& text) {
  if (text.empty() || text[0] != '-') return;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'E' || c == '+') break;
    if (c >= '1' && c <= '9') return;
  }
  text.erase(0, 1);
}

std::string fixed(real64 x, int32 decimals) {
  char buf[400];   // 309 integer digits, the point and up to 60 decimals
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string text(buf);
  drop_negative_zero(text);
  return text;
}

// Mantissa with `places` decimals and the exponent: "E+05", "E+308" when it has three digits.
std::string exponent(real64 x, int32 places) {
  char buf[64];
  // The digits printf's %E gives, without its long arithmetic for a large exponent.
  const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, places);
  std::string text(buf, written.ptr);
  const size_t e = text.find('e');
  const int power = std::atoi(text.c_str() + e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%+03d", power);
  text = text.substr(0, e) + tail;
  drop_negative_zero(text);
  return text;
}

// The exponent form in `width` with `places` decimals, or one fewer when the exponent (after
// rounding) has three digits.
std::string exponent_in(real64 x, int32 width, int32 places) {
  std::string text = exponent(x, places);
  if (static_cast<int32>(text.size()) > width && places > 0) text = exponent(x, places - 1);
  return text;
}

std::string real_text(real64 x, int32 width, int32 decimals, real64 zero) {
  if (system_missing(x)) return ".";
  if (!std::isfinite(x)) return std::string();
  if (std::fabs(x) < zero) x = 0.0;
  const int32 d = decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals);
  const int32 sign = x < 0 ? 1 : 0;
  // sign, one digit, point and places, four exponent characters
  const int32 places = std::clamp(width - sign - 1 - 1 - 4, 0, MAXMANT);
  // A whole part of more digits than the width has no fixed form at any decimal count:
  // writing its hundreds of digits once per count would only be thrown away.
  if (std::fabs(x) >= 1.0 && sign + static_cast<int32>(std::floor(std::log10(std::fabs(x)))) > width)
    return exponent_in(x, width, places);
  std::string text = fixed(x, d);
  if (static_cast<int32>(text.size()) <= width) return text;
  // A zero before the point is the first thing to give up: -0.123 in 5 shows as -.123.
  const size_t zero_at = text[0] == '-' ? 1 : 0;
  if (static_cast<int32>(text.size()) == width + 1 && text.compare(zero_at, 2, "0.") == 0)
    return text.erase(zero_at, 1);
  // A number of at least 1 gives up decimals before it goes to the exponent form: 35.64 reads
  // better than 3.6E+01 in a narrow column. A smaller one keeps its digits in the exponent form.
  if (std::fabs(x) >= 1.0) {
    for (int32 fewer = d - 1; fewer >= 0; --fewer) {
      text = fixed(x, fewer);
      if (static_cast<int32>(text.size()) <= width) return text;
    }
  }
  return exponent_in(x, width, places);
}

std::string int_text(int32 value) { return std::to_string(value); }

// The exponent form with as many of the decimals as the width leaves room for.
std::string exponent_text(real64 x, int32 width, int32 decimals) {
  if (system_missing(x)) return ".";
  if (!std::isfinite(x)) return std::string();
  const int32 sign = x < 0 ? 1 : 0;
  int32 places = std::min(std::min(decimals, width - sign - 1 - 1 - 4), MAXMANT);
  if (places < 1) places = 0;
  return exponent_in(x, width, places);
}

}  // namespace

namespace host {

std::string number_text(real64 x, int32 width, int32 decimals, bool exponent_form) {
  std::string text = exponent_form ? exponent_text(x, width, decimals) : real_text(x, width, decimals, 0.0);
  localise(text);
  const int32 n = static_cast<int32>(text.size());
  if (n == 0 || n > width) return std::string(static_cast<size_t>(std::max(width, 1)), STAR);
  return text;
}

}  // namespace host

void ENCDIC(const int32& value, char* field, const int32& pos, const int32& width, int32& status) {
  status = 1;
  if (width <= 0) return;
  status = place(field + pos - 1, width, int_text(value)) ? 0 : 1;
}

void ENCDIC(const int32& value, char* field, const int32& pos, const int32& width) {
  int32 status = 0;
  ENCDIC(value, field, pos, width, status);
}

void ENCDCC(const real64& x, char* field, const int32& pos, const int32& width,
            const int32& decimals, const real64& zero) {
  if (width <= 0) return;
  // The common case, a fixed-point number that fits, goes straight into the field: listings
  // of many thousands of rows spend most of their time here. std::to_chars gives the digits
  // printf would; anything else (missing, too wide, exponent form) takes the general route.
  if (decimals >= 0 && decimals <= 60 && std::fabs(x) < 1e15 && !system_missing(x)) {
    const real64 v = std::fabs(x) < zero ? 0.0 : x;
    char buf[96];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec == std::errc()) {
      const char* start = buf;
      if (*start == '-' && std::none_of(buf + 1, end, [](char c) { return c >= '1' && c <= '9'; }))
        ++start;
      const int32 n = static_cast<int32>(end - start);
      if (n <= width) {
        char* out = field + pos - 1;
        std::memset(out, BLANK, static_cast<size_t>(width - n));
        std::memcpy(out + width - n, start, static_cast<size_t>(n));
        const char dec = decimal_char();
        if (dec != '.' && decimals > 0) std::replace(out + width - n, out + width, '.', dec);
        return;
      }
    }
  }
  std::string text = real_text(x, width, decimals, zero);
  localise(text);
  place(field + pos - 1, width, text);
}

void ENCODL(const int32& value, char* field, const int32& pos, int32& width) {
  const std::string text = int_text(value);
  width = static_cast<int32>(text.size());
  std::memcpy(field + pos - 1, text.data(), text.size());
}

void ENCDIN(const int32& value, void* field, const int32& pos, const int32& width, int32& status) {
  ENCDIC(value, static_cast<char*>(field), pos, width, status);
}

void ENCDIN(const int32& value, void* field, const int32& pos, const int32& width) {
  int32 status = 0;
  ENCDIC(value, static_cast<char*>(field), pos, width, status);
}

void ENCDCN(const real64& x, void* field, const int32& pos, const int32& width, const int32& decimals) {
  ENCDCC(x, static_cast<char*>(field), pos, width, decimals, 0.0);
}

// General form, left-justified in 16 characters; at most 9 significant digits fit there.
void GCONVR(char* field, const real32& x, const int32& digits) {
  constexpr int32 FIELD = 16;
  const int32 d = digits < 1 ? 1 : (digits > 9 ? 9 : digits);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*G", d, static_cast<double>(x));
  std::string text(buf);
  drop_negative_zero(text);
  localise(text);
  std::memset(field, BLANK, FIELD);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), FIELD));
}

void ENCDLC(const real64& value, char* field, const int32& width, int32& length) {
  length = 0;
  if (width <= 0) return;
  std::memset(field, BLANK, static_cast<size_t>(width));
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) >= 1e15) return;
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.0f", value);
  if (n <= 0 || n > width) return;
  std::memcpy(field, buf, static_cast<size_t>(n));
  length = n;
}

// Format word: type in the high half, width and decimals in the two low bytes.
int32 DIFENC(const int32& type, const int32& width, const int32& decimals) {
  return type * 65536 + width * 256 + decimals;
}
