// The number fields of PROBIT's long tables: the fixed-point encoder must give the digits the
// C library's printf gives, drop a minus in front of zeros, honour the zero threshold and the
// decimal character, and fall back to its narrow forms when the number does not fit.
#include <cfloat>
#include <string>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

std::string field(real64 x, int32 width, int32 decimals, real64 zero = 0.0) {
  std::string out(static_cast<size_t>(width) + 2, '#');
  ENCDCC(x, out.data(), 2, width, decimals, zero);
  EXPECT_EQ(out.front(), '#');  // nothing written before or after the field
  EXPECT_EQ(out.back(), '#');
  return out.substr(1, static_cast<size_t>(width));
}

TEST(ProbitNumberFields, FixedPointDigits) {
  struct Case { real64 x; int32 width, decimals; real64 zero; const char* want; };
  const Case cases[] = {
      {0.125, 6, 2, 0, "  0.12"},          // a binary tie rounds to even
      {0.375, 6, 2, 0, "  0.38"},
      {2.675, 6, 2, 0, "  2.67"},          // 2.675 is stored just below
      {-0.0001, 7, 3, 0, "  0.000"},       // no "-0.000"
      {-0.0001, 7, 4, 0, "-0.0001"},
      {0.0049, 6, 2, 0.005, "  0.00"},     // under the threshold
      {-5, 4, 0, 0, "  -5"},
      {123456.789, 12, 3, 0, "  123456.789"},
      {1e14 + 0.5, 18, 1, 0, " 100000000000000.5"},
      {0.1, 22, 20, 0, "0.10000000000000000555"},
      {37.0, 8, 5, 0, "37.00000"},
      // Too wide for the field: the narrow forms still apply.
      {35.64, 5, 4, 0, "35.64"},
      {-0.123, 5, 3, 0, "-.123"},
      {1234567.0, 5, 2, 0, "1E+06"},
  };
  for (const Case& c : cases) EXPECT_EQ(field(c.x, c.width, c.decimals, c.zero), c.want) << c.x;
}

TEST(ProbitNumberFields, MissingAndDecimalCharacter) {
  EXPECT_EQ(field(-DBL_MAX, 6, 2), "     .");
  const char saved = CMNLOC.DECCHR;
  CMNLOC.DECCHR = ',';
  EXPECT_EQ(field(-12.5, 8, 3), " -12,500");
  CMNLOC.DECCHR = saved;
}

}  // namespace
