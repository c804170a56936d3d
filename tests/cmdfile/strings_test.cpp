// COMPUTE and IF comparing string variables with texts and with each other.
#include <sstream>
#include "harness.h"

namespace cmdtest {
namespace {

// Widths 8 and 3; the third case's G is shorter than its width, the fourth has upper case
// and a byte above the ASCII range ("é" is C3 A9).
const char* kData =
    "DATA LIST FREE / T (A8) G (A3).\n"
    "BEGIN DATA\n"
    "control abc\n"
    "treated abd\n"
    "control ab\n"
    "Control \xC3\xA9\n"
    "END DATA.\n";

// The last field of each listed case under the heading that ends in "Z".
std::vector<std::string> column(const Result& r) {
  std::vector<std::string> out;
  const int at = r.find("       Z");
  for (int i = at + 1; at >= 0 && i < static_cast<int>(r.lines.size()); ++i) {
    if (r.lines[i].empty()) continue;
    std::istringstream in(r.lines[i]);
    std::string last;
    for (std::string f; in >> f;) last = f;
    out.push_back(last);
  }
  return out;
}

// Byte order with the shorter side padded with blanks, worked out by hand: "A" (41) < "a"
// (61) < "é" (C3); "ab " < "abc"; trailing blanks on either side do not count.
struct Case {
  const char* command;
  std::vector<std::string> values;
};
const Case kCases[] = {
    {"IF (T EQ 'control') Z = 1.", {"1.00", ".", "1.00", "."}},
    {"COMPUTE Z = T EQ 'control   '.", {"1.00", "0.00", "1.00", "0.00"}},
    {"COMPUTE Z = 'control' = T.", {"1.00", "0.00", "1.00", "0.00"}},
    {"COMPUTE Z = T NE 'treated'.", {"1.00", "0.00", "1.00", "1.00"}},
    {"COMPUTE Z = G LT 'abd'.", {"1.00", "0.00", "1.00", "0.00"}},
    {"COMPUTE Z = G <= 'abc'.", {"1.00", "0.00", "1.00", "0.00"}},
    {"COMPUTE Z = G GT 'ab'.", {"1.00", "1.00", "0.00", "1.00"}},
    {"COMPUTE Z = G >= 'b'.", {"0.00", "0.00", "0.00", "1.00"}},
    {"COMPUTE Z = T LT 'c'.", {"0.00", "0.00", "0.00", "1.00"}},
    // a text longer than the variable compares in full
    {"COMPUTE Z = G EQ 'abcd'.", {"0.00", "0.00", "0.00", "0.00"}},
    {"COMPUTE Z = G LT 'abcd'.", {"1.00", "0.00", "1.00", "0.00"}},
    // two variables of different widths
    {"COMPUTE Z = (T GT G) * 10 + (G = G).", {"11.00", "11.00", "11.00", "1.00"}},
    // the result is a number that takes part in conditions and arithmetic
    {"IF (T EQ 'control' AND G NE 'abc') Z = 2 * (G EQ 'ab').", {".", ".", "2.00", "."}},
    {"COMPUTE Z = (NOT T EQ 'treated') + 5.", {"6.00", "5.00", "6.00", "6.00"}},
};

TEST(StringRelations, CompareInByteOrderIgnoringTrailingBlanks) {
  for (const Case& c : kCases) {
    Workspace w;
    Result r = w.run(std::string(kData) + c.command + "\nLIST.\n");
    ASSERT_TRUE(Clean(r)) << c.command;
    EXPECT_EQ(r.status, 0) << c.command << "\n" << r.listing;
    EXPECT_EQ(column(r), c.values) << c.command << "\n" << r.listing;
  }
}

// A string still takes no part in arithmetic, and a number is not compared with a string.
struct Bad {
  const char* command;
  const char* where;
};
const Bad kBad[] = {
    {"COMPUTE Z = T + 1.", "\"T\" (a string followed by \"+\") at line 8, column 13"},
    {"COMPUTE Z = T.", "\"T\" (a string followed by the end of the command)"},
    {"COMPUTE Z = T EQ 1.", "a string compared with \"1\" at line 8, column 18"},
    {"COMPUTE Z = T EQ NOSUCH.", "a string compared with \"NOSUCH\""},
    {"COMPUTE Z = 1 EQ T.", "\"T\" at line 8, column 18"},
    {"COMPUTE Z = ABS(T EQ 'a') + ABS(G).", "\"G\" (a string followed by \")\") at line 8, column 33"},
    {"IF (T EQ 'a') G = 1.", "\"G\" at line 8, column 15"},
};

TEST(StringRelations, MixedWithNumbersIsRefusedAtTheOperand) {
  for (const Bad& b : kBad) {
    Workspace w;
    Result r = w.run(std::string(kData) + b.command + "\nLIST.\n");
    ASSERT_TRUE(Clean(r)) << b.command;
    EXPECT_EQ(r.status, 1) << b.command;
    EXPECT_EQ(r.messages(), std::vector<int>{4006}) << b.command << "\n" << r.listing;
    EXPECT_TRUE(r.has(b.where)) << b.command << "\n" << r.listing;
    EXPECT_FALSE(r.has("       Z")) << b.command;   // the failed command made no variable
  }
}

}  // namespace
}  // namespace cmdtest

namespace cmdtest {
namespace {

// A model program may compare strings too: Y is exactly 2 X in group "a" and 3 X in "b".
TEST(StringRelations, InAModelProgram) {
  Workspace w;
  Result r = w.run(
      "DATA LIST FREE / X Y (F8.2) G (A2).\nBEGIN DATA\n1 2 a\n2 4 a\n3 9 b\n4 12 b\n5 10 a\n"
      "END DATA.\nMODEL PROGRAM A=1 B=1.\n"
      "COMPUTE PRED = A * X * (G EQ 'a') + B * X * (G NE 'a').\nNLR Y.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.has("  A          2.000000000  0.000000000")) << r.listing;
  EXPECT_TRUE(r.has("  B          3.000000000  0.000000000")) << r.listing;
}

}  // namespace
}  // namespace cmdtest
