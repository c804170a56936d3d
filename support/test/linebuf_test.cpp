// Counted line buffer: clipping at the capacity, fills, integers, reals and display.
#include <gtest/gtest.h>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "support/linebuf.h"
#include "file_text.h"

namespace {

// Checks the line buffer routines against exact counts and texts, mostly around the 132-character
// capacity. The plain tests build a buffer, append to it and read it back through its count. The
// Display tests also send it to a temporary file opened as the host's listing and compare what
// arrives there. The decimal character and the missing value are host globals, so the test of
// reals sets them before it encodes.
constexpr int32 L = 133;   // the declared length every caller uses: 132 print columns

struct Buffer {
  char b[L];
  Buffer() {
    // Filled with a visible character first, so that the count is 0 only if LBCLR sets it and
    // uncounted characters cannot pass for blanks.
    std::memset(b, '?', sizeof b);
    LBCLR(b);
  }
  int32 n() const { return LBLEN(CText(b, L)); }
  std::string text() const { return std::string(b + 1, static_cast<size_t>(n())); }
};

TEST(LineBuffer, TextAppendsClipAtCapacity) {
  Buffer buf;
  const char ten[] = "0123456789";
  LBSTR(buf.b, CText(ten));
  EXPECT_EQ(buf.n(), 10);
  // Ten more appends make 110; the two after them make 130, which leaves 2 places for the letters.
  for (int i = 0; i < 10; ++i) LBSTR(buf.b, CText(ten));
  EXPECT_EQ(buf.n(), 110);
  LBSTR(buf.b, CText(ten));
  LBSTR(buf.b, CText(ten));
  LBSTR(buf.b, CText("abcdefghij"));
  EXPECT_EQ(buf.n(), 132);
  EXPECT_EQ(buf.text().substr(130), "ab");   // the last text cut to 2 characters
  // An append to a full buffer must change neither the count nor the text.
  const std::string full = buf.text();
  LBSTR(buf.b, CText(ten));
  EXPECT_EQ(buf.n(), 132);
  EXPECT_EQ(buf.text(), full);
}

TEST(LineBuffer, TrailingBlanksOfATextCount) {
  Buffer buf;
  // Eight characters without a NUL: the blanks belong to the text, so the next append lands at
  // character 9.
  const char name[8] = {'A', 'B', ' ', ' ', ' ', ' ', ' ', ' '};
  LBSTR(buf.b, CText(name));
  EXPECT_EQ(buf.n(), 8);
  LBSTR(buf.b, CText("C"));
  EXPECT_EQ(buf.text(), "AB      C");
}

TEST(LineBuffer, Fills) {
  // A case fills `before` places with x, then `count` places with the pattern; n is the expected
  // total and tail the expected end of the text.
  struct Case { int32 before, count; const char* pattern; int32 n; const char* tail; };
  const Case cases[] = {
      {0, 5, "*-", 5, "*-*-*"},          // the pattern repeats from its first character
      {0, 0, "*-", 0, ""},
      {3, -4, "*-", 3, "xxx"},           // nothing for a negative count
      {0, 4, "   ", 4, "    "},          // blank pattern
      {130, 10, "ab", 132, "xxab"},      // cut at the capacity
      {131, 1, "abc", 132, "xa"},
      {132, 3, "ab", 132, "xx"},         // full buffer unchanged
  };
  for (const Case& c : cases) {
    Buffer buf;
    LBFILL(buf.b, c.before, CText("x"));
    // The pattern is a pointer here, so its length has to be given.
    LBFILL(buf.b, c.count, CText(c.pattern, static_cast<int32>(std::strlen(c.pattern))));
    EXPECT_EQ(buf.n(), c.n) << c.before << " + " << c.count;
    const std::string t = buf.text();
    const size_t k = std::strlen(c.tail);
    // An empty tail compares the empty string at the end of the text, which substr allows.
    EXPECT_EQ(t.substr(t.size() - k), c.tail) << c.before << " + " << c.count;
  }
}

TEST(LineBuffer, Integers) {
  struct Case { int32 value, width; std::string text; };
  const Case cases[] = {
      {-12, 0, "-12"},                       // shortest form
      {-12, -3, "-12"},
      {-12, 5, "  -12"},
      {-12, 80, std::string(47, ' ') + "-12"},   // a width above 50 uses 50
      {123456, 3, "***"},                    // too wide for its field
  };
  for (const Case& c : cases) {
    Buffer buf;
    LBINT(buf.b, c.value, c.width);
    EXPECT_EQ(buf.text(), c.text) << c.value << " in " << c.width;
  }
}

TEST(LineBuffer, Reals) {
  CMNLOC.DECCHR = '.';
  // Makes -DBL_MAX the missing value, which the last case expects as a lone decimal character at
  // the right of its field.
  CMNGLB.SYSMVL = -DBL_MAX;
  struct Case { real64 x; int32 width, digits; std::string text; };
  const Case cases[] = {
      {2.345, 7, 2, "   2.35"},
      {-0.5, 6, 3, "-0.500"},
      {1.0, 40, 2, std::string(21, ' ') + "1.00"},   // a width above 25 uses 25
      {-DBL_MAX, 4, 2, "   ."},
  };
  for (const Case& c : cases) {
    Buffer buf;
    LBREAL(buf.b, c.x, c.width, c.digits, 0.0);
    EXPECT_EQ(buf.text(), c.text) << c.x;
  }
}

TEST(LineBuffer, NumericStorageMovesOnlyWhatFits) {
  real64 slots[2];
  // The 16 characters fill the two 8-byte reals exactly; LBNUMC then picks them out by 1-based
  // position, so 4 from position 3 are CDEF.
  CHMVCN("ABCDEFGHIJKLMNOP", 1, slots, 1, 16);
  Buffer buf;
  LBNUMC(buf.b, slots, 3, 4);
  EXPECT_EQ(buf.text(), "CDEF");
  LBFILL(buf.b, 126, CText("."));
  LBNUMC(buf.b, slots, 9, 8);              // 2 places left
  EXPECT_EQ(buf.n(), 132);
  EXPECT_EQ(buf.text().substr(128), "..IJ");
  // With no place left the call returns before it moves anything.
  LBNUMC(buf.b, slots, 1, 5);
  EXPECT_EQ(buf.n(), 132);
}

// LBPRT shows the buffer through the host's display routine.
class Display : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  void SetUp() override {
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
  }
  void TearDown() override {
    // The listing is detached before the file is closed, so that the host does not keep a closed
    // stream.
    host::listing_open(nullptr);
    std::fclose(file);
  }
  std::string shown() {
    return file_text(file);
  }
};

TEST_F(Display, EmptyBufferShowsAnEmptyLine) {
  Buffer buf;
  // A count of 0 still displays a line, with nothing on it.
  LBPRT(1, 1, buf.b);
  EXPECT_EQ(shown(), "\n");
}

TEST_F(Display, ClearedBufferBehavesAsNew) {
  Buffer buf;
  LBSTR(buf.b, CText("old text"));
  LBCLR(buf.b);
  LBPRT(1, 1, buf.b);
  LBSTR(buf.b, CText("new"));
  LBINT(buf.b, 7, 2);
  LBPRT(1, 2, buf.b);                       // advance 2: a blank line first
  EXPECT_EQ(buf.n(), 5);
  // The first newline is the cleared buffer's empty line, the second comes from the advance of 2.
  EXPECT_EQ(shown(), "\n\nnew 7\n");
}

TEST_F(Display, OnlyTheCharactersInUseAreShown) {
  Buffer buf;
  LBSTR(buf.b, CText("shown"));
  // The 5 characters of the text take elements 1 to 5, so element 6 is the first one not in use.
  std::memcpy(buf.b + 6, "HIDDEN", 6);     // behind the count: not part of the line
  LBPRT(1, 1, buf.b);
  EXPECT_EQ(shown(), "shown\n");
}

}  // namespace
