// Redundancy equations and coefficient texts on the listing.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

// Checks the equations REDEQN lists for redundant design columns and the number texts NUMTXT
// forms. The fixture sends the listing to a temporary file and resets the control blocks; each
// test passes a packed triangle and searches the resulting text.
class Equation : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 100);
    host::command_start("MANOVA");
    kora::koracom_start();   // the blocks as the program starts them
    MNVCTL = MnvCtl{};
    MNVHDG = MnvHdg{};
    MNVCTL.LTRUE = 1;
    MNVCTL.DZERO = 1.0e-8;
  }
  void TearDown() override {
    host::listing_open(nullptr);
    std::fclose(file);
    // Page settings outlast the fixture, so they are set again for tests that run later in the
    // same process.
    host::page_settings(59, 132);
  }
  std::string listing() {
    return file_text(file);
  }
};

// A unit triangle in its first three columns: column 4's coefficients are its own entries.
std::vector<real64> triangle(real64 a, real64 b, real64 c) {
  // Upper triangle packed by columns: (1), (0, 1), (0, 0, 1), then a, b, c and a zero diagonal for
  // the redundant column 4.
  return {1, 0, 1, 0, 0, 1, a, b, c, 0};
}

TEST_F(Equation, CoefficientsReadAsMultiplesAndReciprocals) {
  const std::vector<real64> t = triangle(0.5, -1.0, 2.5);
  std::vector<real64> x(4);
  flag first = 1;
  const int32 width = CMNGLB.PAGWID;
  REDEQN(t.data(), x.data(), 4, 4, first);
  EXPECT_FALSE(first);
  const std::string text = listing();
  EXPECT_NE(text.find(" Redundancies in Design Matrix"), std::string::npos) << text;
  // 0.5 is written as a division by 2, -1 as a bare minus sign, and 2.5 as a factor.
  EXPECT_NE(text.find("\n   COLUMN 4       = C1 / 2 - C2 + C3 * 2.5\n"), std::string::npos)
      << text;
  EXPECT_EQ(CMNGLB.PAGWID, width);   // the host's width is given back
}

TEST_F(Equation, ColumnWithoutCoefficientsIsAllZeros) {
  // Sizes of 1e-9 lie below the DZERO of 1e-8 and count as no coefficient.
  const std::vector<real64> t = triangle(0.0, 1.0e-9, -1.0e-9);
  std::vector<real64> x(4);
  flag first = 0;
  REDEQN(t.data(), x.data(), 4, 4, first);
  const std::string text = listing();
  // rfind from position 0 matches only at the start, so nothing may precede the equation.
  EXPECT_EQ(text.rfind("   COLUMN 4       = ALL ZEROS\n", 0), 0u) << text;
  EXPECT_EQ(text.find("Redundancies"), std::string::npos);   // headings only for the first
}

TEST_F(Equation, LongEquationsContinueOnANewLine) {
  // 12 earlier columns with coefficient 1.5: 17 + 12 * (8 + 3 + 3) passes the width of 110.
  const int32 p = 13;
  std::vector<real64> t(p * (p + 1) / 2, 0.0), x(p);
  // The diagonal of column j is at index j(j + 1)/2 - 1, for example 5 for column 3. Column 13 is
  // left with a zero diagonal.
  for (int32 j = 1; j < p; ++j) t[j * (j + 1) / 2 - 1] = 1.0;
  // Column 13 starts at index 78, so its coefficients fill 78 to 89.
  for (int32 i = 1; i < p; ++i) t[p * (p - 1) / 2 + i - 1] = 1.5;
  flag first = 0;
  REDEQN(t.data(), x.data(), p, p, first);
  const std::string text = listing();
  const size_t cut = text.find("\n                   ");
  ASSERT_NE(cut, std::string::npos) << text;   // continued in column 20
  // Searching from the cut proves that the last term stands on a continuation line.
  EXPECT_NE(text.find("C12 * 1.5", cut), std::string::npos) << text;
}

TEST(CoefficientText, ShortestFormOfTheNumber) {
  // This test has no fixture to start the blocks, so it sets the decimal character itself.
  CMNLOC.DECCHR = '.';
  struct Case {
    real64 x;
    const char* text;
  };
  const Case cases[] = {{0.0, "0"}, {2.0, "2"}, {2.5, "2.5"}, {1234.5, "1234.5"},
                        {0.125, "0.125"}, {1.0 / 3, "0.333333333"}};
  for (const Case& c : cases) {
    char text[32];
    int32 n = 0;
    NUMTXT(c.x, Text(text, 32), n);
    // Only the first n characters are compared; the text is not read as a terminated string.
    EXPECT_EQ(std::string(text, n), c.text) << c.x;
  }
}

}  // namespace
