// Text in UTF-8: labels and string values are cut where a character ends, and LIST lines
// its columns up by characters, not bytes.
#include "harness.h"

namespace cmdtest {
namespace {

bool valid_utf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

TEST(Utf8, CutsFallBetweenCharactersAndColumnsLineUp) {
  Workspace w;
  // "ééééé" is 10 bytes: an A7 value keeps three whole characters (6 bytes), not 3.5.
  Result r = w.run(
      "DATA LIST LIST / S (A7) X.\n"
      "BEGIN DATA\n"
      "\"Größe\" 1\n"
      "abc 2\n"
      "\"ééééé\" 3\n"
      "END DATA\n"
      "VARIABLE LABELS X 'xÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ'.\n"
      "TESTPROC X.\n"
      "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_TRUE(valid_utf8(r.listing)) << r.listing;
  // The label the procedure asked for in 40 bytes (43 bytes long, byte 40 in the middle of
  // the twentieth Ä) ends on a whole character: x and 19 of them.
  EXPECT_TRUE(r.has("(xÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ)")) << r.listing;
  const int head = r.find("S              X");
  ASSERT_GE(head, 0) << r.listing;
  const size_t width = characters(r.lines[head]);
  for (int k = head + 2; k <= head + 4; ++k) EXPECT_EQ(characters(r.lines[k]), width) << r.lines[k];
  EXPECT_TRUE(r.has("ééé ")) << r.listing;
}

}  // namespace
}  // namespace cmdtest
