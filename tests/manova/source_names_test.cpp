// Source names longer than their column in the tables of significance go on after a word,
// on continuation lines, and a name that fills the column exactly takes one line.
#include <gtest/gtest.h>
#include <string>
#include "kora_run.h"

namespace {

TEST(SourceNames, LongNamesBreakAfterAWord) {
  std::string data;
  for (int i = 0; i < 12; ++i)
    data += std::to_string(1 + i / 6) + " " + std::to_string(1 + i / 3 % 2) + " " +
            std::to_string(10 + i % 5) + " " + std::to_string(13 + i * i % 7) + " " +
            std::to_string(17 + i % 3) + "\n";
  const koratest::Result r =
      koratest::run("DATA LIST FREE / GRP TREATMNT Y1 Y2 Y3.\nBEGIN DATA\n" + data +
                    "END DATA.\nMANOVA Y1 Y2 Y3 BY GRP(1,2) TREATMNT(1,2)\n  /WSFACTORS=SESSIONS(3)\n"
                    "  /PRINT=SIGNIF(AVERAGED)\n  /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t table = r.out.find("AVERAGED Tests of Significance for");
  ASSERT_NE(table, std::string::npos) << r.out;
  const std::string rest = r.out.substr(table);
  // 27 characters in a column of 20: the cut falls after "BY", not inside "SESSIONS".
  const size_t first = rest.find("\n GRP BY TREATMNT BY  ");
  ASSERT_NE(first, std::string::npos) << rest;
  EXPECT_EQ(rest.find('\n', first + 1), rest.find("\n  SESSIONS\n", first)) << rest;
  // 20 characters fill the column: no continuation line, no blank line after the row.
  const size_t whole = rest.find("\n TREATMNT BY SESSIONS ");
  ASSERT_NE(whole, std::string::npos) << rest;
  const size_t next = rest.find('\n', whole + 1);
  EXPECT_EQ(rest.compare(next, 6, "\n GRP "), 0) << rest;
}

}  // namespace
