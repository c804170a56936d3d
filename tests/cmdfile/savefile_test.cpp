// GET FILE and SAVE OUTFILE: the CSV saved-file format, quoting, missing cells, exact numbers.
#include <charconv>
#include <cmath>
#include <random>
#include "harness.h"

namespace cmdtest {
namespace {

TEST(SaveFile, QuotesCommasAndMissingCellsSurviveARoundTrip) {
  Workspace w;
  w.write("in.csv",
          "id,name,score\r\n"
          "1,\"Smith, J\",3.5\r\n"
          "2,\"say \"\"hi\"\"\",\r\n"
          "3,\"two\r\nlines\",-0.25\n"
          "4,,1e3\n");
  Result r = w.run("GET FILE='" + w.path("in.csv") + "'.\n"
                   "SAVE OUTFILE='" + w.path("out.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // Names come back upper case, strings quoted, numbers in their shortest exact form,
  // a missing number as an empty cell and a blank string as "".
  EXPECT_EQ(w.read("out.csv"),
            "ID,NAME,SCORE\r\n"
            "1,\"Smith, J\",3.5\r\n"
            "2,\"say \"\"hi\"\"\",\r\n"
            "3,\"two\r\nlines\",-0.25\r\n"
            "4,\"\",1000\r\n");
}

TEST(SaveFile, AColumnWithTextIsAStringOfTheWidestText) {
  Workspace w;
  w.write("in.csv", "code,n\n12,1\nabcdef,\n\"007\",3\n");
  Result r = w.run("GET FILE='" + w.path("in.csv") + "'.\n"
                   "LIST.\n"
                   "SAVE OUTFILE='" + w.path("out.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const int head = r.find("CODE   N");
  ASSERT_GE(head, 0) << r.listing;
  EXPECT_TRUE(r.has("Note 223: Columns holding text were read as string variables: CODE (A6)"))
      << r.listing;
  // CODE six characters wide, left-aligned; N as written: whole numbers, one digit.
  EXPECT_EQ(r.lines[head], "CODE   N");
  EXPECT_EQ(r.lines[head + 2], "12     1");
  EXPECT_EQ(r.lines[head + 3], "abcdef .");
  EXPECT_EQ(r.lines[head + 4], "007    3");
  EXPECT_EQ(w.read("out.csv"), "CODE,N\r\n\"12\",1\r\n\"abcdef\",\r\n\"007\",3\r\n");
}

TEST(SaveFile, NumbersComeBackBitForBit) {
  // Shortest round-trip texts of awkward values: reading and writing them again must give
  // the same texts, which holds only if every value was read to the nearest real64.
  std::mt19937_64 random(7);
  std::vector<double> values = {0.1, 1.0 / 3, -2.5e-300, 1.7976931348623157e308, 5e-324,
                                9007199254740993.0, 123456.789012, 0.30000000000000004, -0.0};
  for (int i = 0; i < 200; ++i) {
    const double mantissa = std::uniform_real_distribution<double>(-1, 1)(random);
    const int exponent = std::uniform_int_distribution<int>(-30, 30)(random);
    values.push_back(std::ldexp(mantissa, exponent * 3));
  }
  std::string csv = "x\n", expected = "X\r\n";
  char text[40];
  for (double v : values) {
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    csv += std::string(text, end) + "\n";
    expected += std::string(text, end) + "\r\n";
  }
  Workspace w;
  w.write("in.csv", csv);
  Result r = w.run("GET FILE='" + w.path("in.csv") + "'.\nSAVE OUTFILE='" + w.path("out.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(w.read("out.csv"), expected);
}

TEST(SaveFile, InlineDataSavedAndReadBackKeepsEveryValue) {
  Workspace w;
  Result r = w.run(
      "DATA LIST FREE / A (F8.3) S (A4) B.\n"
      "BEGIN DATA\n"
      "1.125 'x,y' . -7 '' 2\n"
      "END DATA\n"
      "SAVE OUTFILE='" + w.path("a.csv") + "'.\n"
      "GET FILE='" + w.path("a.csv") + "'.\n"
      "SAVE OUTFILE='" + w.path("b.csv") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(w.read("a.csv"), "A,S,B\r\n1.125,\"x,y\",\r\n-7,\"\",2\r\n");
  EXPECT_EQ(w.read("b.csv"), w.read("a.csv"));
}

}  // namespace
}  // namespace cmdtest
