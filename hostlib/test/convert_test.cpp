// Character moves and tests, and the number encoders' exact fields.
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include "host/koractl.h"

namespace {

std::string field(const char* p, int n) { return std::string(p, static_cast<size_t>(n)); }

// The encoders read the locale decimal character and the system-missing value.
class Encoders : public ::testing::Test {
 protected:
  void SetUp() override {
    CMNLOC.DECCHR = '.';
    CMNGLB.SYSMVL = -DBL_MAX;
  }
};

TEST(CharacterMoves, TextAndNumericStorage) {
  char dst[12];
  std::memset(dst, '-', sizeof dst);
  CHMVCC("ABCDEFGH", 3, dst, 2, 4);
  EXPECT_EQ(field(dst, 7), "-CDEF--");

  // Text in numeric storage goes through real64 slots bitwise: a slot whose bytes are a
  // signalling NaN pattern must come back unchanged.
  real64 slots[2];
  const char name[] = "\xff\xf7ZZZZZZNAMEONE ";
  CHMVCN(name, 1, slots, 1, 16);
  real64 copy[2];
  CHMVNN(slots, 1, copy, 1, 16);
  char back[16];
  CHMVNC(copy, 1, back, 1, 16);
  EXPECT_EQ(std::memcmp(back, name, 16), 0);

  CHMVNC(slots, 9, back, 1, 7);
  EXPECT_EQ(field(back, 7), "NAMEONE");
}

TEST(CharacterMoves, OverlappingShiftAndZeroCount) {
  char text[] = "ABCDEF";
  CHMVCC(text, 1, text, 3, 4);   // shift right by two inside the same field
  EXPECT_STREQ(text, "ABABCD");
  CHMVCC("XYZ", 1, text, 1, 0);
  CHMVCC("XYZ", 1, text, 1, -3);
  EXPECT_STREQ(text, "ABABCD");
}

TEST(CharacterMoves, BlanksStoresAndFetches) {
  char text[] = "ABCDEFGH";
  CHBLKC(text, 3, 4);
  EXPECT_STREQ(text, "AB    GH");
  real64 slot;
  std::memcpy(&slot, "QRSTUVWX", 8);
  CHBLKN(&slot, 7, 2);
  CHNSTN(&slot, 1, '*');
  CHSTRN(&slot, 2, CText("+-"));
  char c = 0;
  CHFTN(&slot, 4, c);
  EXPECT_EQ(c, 'T');
  char out[8];
  CHMVNC(&slot, 1, out, 1, 8);
  EXPECT_EQ(field(out, 8), "*+-TUV  ");
  CHSTRC(text, 3, CText("xyz"));
  CHNSTC(text, 8, '!');
  CHFTC(text, 4, c);
  EXPECT_EQ(c, 'y');
  EXPECT_STREQ(text, "ABxyz G!");
  char lower[] = "mixed Case 1.";
  CHUPRC(lower, 10);
  EXPECT_STREQ(lower, "MIXED CASE 1.");
}

TEST(CharacterTests, WidthsPositionsAndCodes) {
  struct Case { const char* text; int start, length, width; };
  const Case cases[] = {
      {"AB  CD    ", 1, 10, 6},   // inner blanks count, trailing ones do not
      {"          ", 1, 10, 0},   // all blank
      {"AB  CD    ", 3, 2, 0},    // a blank stretch inside
      {"AB  CD    ", 2, 5, 5},    // from character 2: "B  CD"
      {"ABCDEFGH", 1, 8, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ICHWDC(c.text, c.start, c.length, 32), c.width) << c.text << " from " << c.start;
    EXPECT_EQ(ICHWDN(c.text, c.start, c.length, 32), c.width);
  }
  EXPECT_EQ(ICHWDC("AB****", 1, 6, '*'), 2);   // the fill code is honoured

  EXPECT_EQ(ICNUMC("A*", 2), 42);
  EXPECT_EQ(ICNUMN("\xe9", 1), 0xe9);          // codes above 127 are not negative
  EXPECT_EQ(ICNDXC("F8.2", 4, '.'), 3);
  EXPECT_EQ(ICNDXC("F8.2", 2, '.'), 0);        // beyond n is not searched
  EXPECT_EQ(LTRMC("   X ", 5), 4);
  EXPECT_EQ(LTRMC("     ", 5), 0);
}

TEST(IntegerEncoders, RightJustifiedOrAsterisks) {
  struct Case { int32 value, width; const char* text; int32 status; };
  const Case cases[] = {
      {42, 5, "   42", 0},
      {-12, 3, "-12", 0},
      {0, 1, "0", 0},
      {12345, 4, "****", 1},
      {-1, 1, "*", 1},
      {INT_MIN, 11, "-2147483648", 0},
  };
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, '#', sizeof out);
    int32 status = -7;
    ENCDIC(c.value, out, 2, c.width, status);
    EXPECT_EQ(field(out + 1, c.width), c.text) << c.value;
    EXPECT_EQ(out[0], '#');                    // nothing before pos
    EXPECT_EQ(out[1 + c.width], '#');          // nothing past the field
    EXPECT_EQ(status, c.status) << c.value;

    real64 slots[2];
    ENCDIN(c.value, slots, 3, c.width, status);
    char back[16];
    CHMVNC(slots, 3, back, 1, c.width);
    EXPECT_EQ(field(back, c.width), c.text);
  }
}

TEST(IntegerEncoders, ShortestForm) {
  struct Case { int32 value; const char* text; };
  const Case cases[] = {{-12, "-12"}, {0, "0"}, {7, "7"}, {2147483647, "2147483647"}};
  for (const Case& c : cases) {
    char out[16] = {};
    int32 width = -1;
    ENCODL(c.value, out, 1, width);
    EXPECT_EQ(width, static_cast<int32>(std::strlen(c.text)));
    EXPECT_EQ(field(out, width), c.text);
  }
}

TEST_F(Encoders, RealsInExactWidth) {
  struct Case { real64 x; int32 width, decimals; real64 zero; const char* text; };
  const Case cases[] = {
      {3.14159, 8, 2, 0.0, "    3.14"},
      {-2.5, 6, 1, 0.0, "  -2.5"},
      {2.0, 4, 0, 0.0, "   2"},
      {0.5, 5, 3, 0.0, "0.500"},
      {-0.001, 6, 2, 0.0, "  0.00"},        // rounds to zero: no minus sign
      {-0.0, 5, 1, 0.0, "  0.0"},
      {0.00004, 10, 5, 0.0, "   0.00004"},
      {0.00004, 10, 5, 1e-4, "   0.00000"}, // below the print-as-zero threshold
      {-0.00004, 10, 5, 1e-4, "   0.00000"},
      {0.00004, 10, 5, 1e-5, "   0.00004"}, // above it
      {-0.123, 5, 3, 0.0, "-.123"},         // one too wide: the leading zero goes first
      {0.5, 3, 2, 0.0, ".50"},
      {0.5, 2, 2, 0.0, "**"},
      {1234567.0, 9, 2, 0.0, "1234567.0"},  // too wide: a number of 1 or more gives up decimals
      {123456789.0, 8, 2, 0.0, "1.23E+08"},  // and goes to the exponent form when even that fails
      {0.0001234, 7, 7, 0.0, "1.2E-04"},     // a small number keeps its digits in the exponent form
      {-1234567.0, 9, 2, 0.0, " -1234567"},
      {1234567.0, 6, 2, 0.0, " 1E+06"},
      {999999.0, 5, 0, 0.0, "1E+06"},       // rounding carries into the exponent
      {1.0e-300, 8, 2, 0.0, "    0.00"},
      {1.0e100, 10, 2, 0.0, "1.000E+100"},  // a three-digit exponent keeps its E, one decimal less
      {-2.5e-120, 9, 12, 0.0, "-2.5E-120"},
      {1.0e308, 11, 2, 0.0, "1.0000E+308"},
      {-1.5e-320, 10, 12, 0.0, "-1.50E-320"},  // a denormal
      {9.99995e99, 10, 2, 0.0, "1.000E+100"},  // rounding carries into a third exponent digit
      {1.0e300, 5, 0, 0.0, "*****"},          // not even one digit and E+300 fit
      {123456.0, 4, 0, 0.0, "****"},        // not even an exponent form fits
      // Whole parts far wider than the field go straight to the exponent form.
      {1.0e300, 8, 2, 0.0, "1.0E+300"},
      {-1.25e299, 8, 2, 0.0, " -1E+299"},
      {DBL_MAX, 10, 2, 0.0, "1.798E+308"},
      {-9.5e200, 11, 40, 0.0, "-9.500E+200"},
      {99999999.996, 8, 2, 0.0, "1.00E+08"},  // rounding widens the whole part
      // A whole part exactly as wide as the field still shows in fixed form.
      {9999999999999998.0, 16, 2, 0.0, "9999999999999998"},
      {-9999999999999998.0, 17, 2, 0.0, "-9999999999999998"},
      {1.0e16, 16, 0, 0.0, "1.0000000000E+16"},
      {5.0, 1, 1, 0.0, "5"},
      {15.0, 1, 1, 0.0, "*"},
      {-DBL_MAX, 6, 2, 0.0, "     ."},      // system-missing
      {-DBL_MAX, 1, 0, 0.0, "."},
  };
  for (const Case& c : cases) {
    char out[40];
    std::memset(out, '#', sizeof out);
    ENCDCC(c.x, out, 3, c.width, c.decimals, c.zero);
    EXPECT_EQ(field(out + 2, c.width), c.text) << c.x << " w" << c.width << " d" << c.decimals;
    EXPECT_EQ(field(out, 2), "##");
    EXPECT_EQ(out[2 + c.width], '#');
  }
}

TEST_F(Encoders, NotFiniteValuesFillWithAsterisks) {
  const real64 values[] = {NAN, INFINITY, -INFINITY};
  for (real64 x : values) {
    char out[8];
    ENCDCC(x, out, 1, 8, 2, 0.0);
    EXPECT_EQ(field(out, 8), "********") << x;
  }
}

TEST_F(Encoders, LocaleDecimalCharacter) {
  CMNLOC.DECCHR = ',';
  char out[9];
  ENCDCC(3.5, out, 1, 5, 2, 0.0);
  EXPECT_EQ(field(out, 5), " 3,50");
  ENCDCC(1234567.0, out, 1, 9, 2, 0.0);
  EXPECT_EQ(field(out, 9), "1234567,0");
}

TEST_F(Encoders, RealIntoNumericStorage) {
  real64 slots[2];
  ENCDCN(-0.125, slots, 1, 16, 9);
  char back[16];
  CHMVNC(slots, 1, back, 1, 16);
  EXPECT_EQ(field(back, 16), "    -0.125000000");
}

TEST_F(Encoders, GeneralFormLeftJustified) {
  struct Case { real32 x; int32 digits; const char* text; };
  const Case cases[] = {
      {1.5f, 7, "1.5             "},
      {0.1f, 7, "0.1             "},   // float 0.1 to 7 digits
      {-2.0f, 7, "-2              "},
      {123456789.0f, 7, "1.234568E+08    "},
      {1.0f / 3.0f, 3, "0.333           "},
  };
  for (const Case& c : cases) {
    char out[17];
    std::memset(out, '#', sizeof out);
    GCONVR(out, c.x, c.digits);
    EXPECT_EQ(field(out, 16), c.text);
    EXPECT_EQ(out[16], '#');
  }
}

TEST(FormatWords, TypeWidthDecimalsAreDistinct) {
  EXPECT_EQ(DIFENC(1, 8, 0), 1 * 65536 + 8 * 256);
  EXPECT_EQ(DIFENC(5, 10, 8), 5 * 65536 + 10 * 256 + 8);
  EXPECT_NE(DIFENC(5, 8, 0), DIFENC(5, 6, 0));
}

}  // namespace
