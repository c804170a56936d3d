// Print-string lines, whole-line printing, page control and the split-file heading.
#include <gtest/gtest.h>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/dictionary/state.h"
#include "file_text.h"

namespace {

// Points the listing at a temporary file for one test and reads it back.
class Listing : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  int first = 0;                             // pages begun before this test
  void SetUp() override {
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
    host::page_settings(10, 40);
    CMNGLB.LINLFT = 0;
    host::command_start("TESTCMD");
    CMNLOC.DECCHR = '.';
    CMNGLB.SYSMVL = -DBL_MAX;
    CMNGLB.ERRFLG = 0;
    first = host::page_number();
  }
  int pages() { return host::page_number() - first; }
  void TearDown() override {
    host::listing_open(nullptr);
    std::fclose(file);
    host::page_settings(59, 132);
  }
  std::string text() {
    return file_text(file);
  }
  std::string banner(int page) {
    const std::string number = "Page " + std::to_string(first + page);
    return "TESTCMD" + std::string(40 - 7 - number.size(), ' ') + number;
  }
};

TEST_F(Listing, PrintStringBuildsALine) {
  char line[255];
  int32 pos = 99;
  PSBSET(line, pos);
  EXPECT_EQ(pos, 0);
  PSBH(line, pos, "Ab", 2);
  PSBX(line, pos, 2);
  PSBI(line, pos, -17);
  PSBT(line, pos, 12);                       // next character in column 12
  PSBIR(line, pos, 5, 4);
  PSBA(line, pos, CText("NAME    "));        // trailing blanks dropped
  PSBCH(line, pos, CText("X  "));            // kept
  PSBHR(line, pos, "AB      ", 8);           // right-aligned name
  PSBHO(line, pos, "abcdef", 3, 2);
  PSBRR(line, pos, 2.345, 7, 2, 0.0);
  PSBEND(line, pos);
  const std::string expect = "Ab  -17    " "   5" "NAME" "X  " "      AB" "cd" "   2.35";
  ASSERT_EQ(pos, static_cast<int32>(expect.size()));
  EXPECT_EQ(std::string(line, static_cast<size_t>(pos)), expect);

  PSBT(line, pos, 3);                        // a tab back moves the position back
  EXPECT_EQ(pos, 2);
}

TEST_F(Listing, AppendsClipAt255) {
  char line[300];
  std::memset(line, '#', sizeof line);
  int32 pos = 0;
  char text[200];
  std::memset(text, 'x', sizeof text);
  PSBH(line, pos, text, 200);
  PSBH(line, pos, text, 200);
  EXPECT_EQ(pos, 255);
  PSBX(line, pos, 5);
  PSBI(line, pos, 12345);
  PSBT(line, pos, 300);
  PSBRR(line, pos, 1.0, 10, 2, 0.0);
  EXPECT_EQ(pos, 255);
  EXPECT_EQ(line[255], '#');                 // nothing written past the line

  pos = 250;
  PSBI(line, pos, 1234567);                  // a number cut at the margin keeps its head
  EXPECT_EQ(pos, 255);
  EXPECT_EQ(std::string(line + 250, 5), "12345");
}

TEST_F(Listing, PrintingEmptiesTheLineAndCountsNothing) {
  host::page_settings(20, 40);               // room for all of them
  CMNGLB.LINLFT = CMNGLB.PAGLEN;
  char line[255];
  int32 pos = 0;
  PSBH(line, pos, "first  ", 7);
  PSBPRT(line, pos, CMNGLB.LSTUNT, 1);
  EXPECT_EQ(pos, 0);
  PSBH(line, pos, "second", 6);
  PSBPRT(line, pos, CMNGLB.LSTUNT, 2);       // spacing 2: one blank line first
  PRTSTR("third   ", 8);
  PRTBLK(2);
  PRTLNC(CMNGLB.LSTUNT, 3, "fourth", 6);     // spacing 3: two blank lines first
  PRTLCC(CMNGLB.LSTUNT, 1, "fifth", 5);
  DPHEAD();
  EXPECT_EQ(text(), "first\n\nsecond\nthird\n\n\n\n\nfourth\nfifth\n\n");
  EXPECT_EQ(CMNGLB.LINLFT, 18);
  EXPECT_EQ(pages(), 0);
}

// A page of 10 lines holds its blank line and banner: 8 lines are left below them.
TEST_F(Listing, LineCountAndNewPages) {
  EXPECT_EQ(CMNGLB.PAGLEN, 8);
  EXPECT_EQ(CMNGLB.PAGWID, 40);
  EXPECT_EQ(CMNGLB.LINLFT, 8);
  PRTSTR("a", 1);
  LINECT(3);
  EXPECT_EQ(CMNGLB.LINLFT, 5);
  LINECT(4);
  EXPECT_EQ(CMNGLB.LINLFT, 1);
  LINECT(1);                                 // n >= LINLFT: a new page
  EXPECT_EQ(CMNGLB.LINLFT, CMNGLB.PAGLEN);   // a page has just begun
  EXPECT_EQ(text(), "a\n");
  PRTSTR("b", 1);                            // its banner comes with its first line
  LINECT(0);                                 // a new page
  PRTSTR("c", 1);
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(text(), std::string("a\n\n").append(banner(1)).append("\nb\n\n").append(banner(2)).append("\nc\n"));
}

// A request for a new page on a page that holds nothing yet, or only its banner, changes
// nothing: no page is empty, and none is left for a listing that ends.
TEST_F(Listing, NoEmptyPage) {
  LINECT(0);                                 // the first page holds nothing yet
  LINECK(0);
  EXPECT_EQ(pages(), 0);
  PRTSTR("a", 1);
  LINECT(0);
  LINECT(0);
  DSPLCK(1, -1);
  LINECT(CMNGLB.PAGLEN);
  EXPECT_EQ(CMNGLB.LINLFT, CMNGLB.PAGLEN);
  PRTSTR("b", 1);
  LINECT(0);
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(text(), std::string("a\n\n").append(banner(1)).append("\nb\n"));
}

// Every line shown counts against the page, whatever wrote it: LINECT never leaves more
// than the page has, and a page that fills up is broken even when nobody counted.
TEST_F(Listing, EveryLineCounts) {
  PRTLNC(CMNGLB.LSTUNT, 2, "x", 1);          // two lines
  DSPLST(1, 1, "y", 1);
  LINECT(1);                                 // counted one of three
  EXPECT_EQ(CMNGLB.LINLFT, 7);               // ten on the first page, which has no banner
  for (int i = 0; i < 7; ++i) PRTSTR("z", 1);
  EXPECT_EQ(pages(), 0);
  PRTSTR("w", 1);                            // the eleventh line
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(CMNGLB.LINLFT, CMNGLB.PAGLEN);
  LINECT(1);                                 // the page holds its banner and one line
  EXPECT_EQ(CMNGLB.LINLFT, 7);
  for (int i = 0; i < 6; ++i) PRTSTR("v", 1);
  LINECT(1);                                 // LINLFT says 6, the page has 1
  EXPECT_EQ(CMNGLB.LINLFT, 1);
  LINECK(1);                                 // and so one line does not fit
  PRTSTR("u", 1);
  EXPECT_EQ(pages(), 2);
  // A page runs from the blank line before its banner to the blank line before the next.
  std::vector<int> lengths(1);
  std::istringstream in(text());
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("TESTCMD", 0) == 0) {
      --lengths.back();
      lengths.push_back(1);
    }
    ++lengths.back();
  }
  EXPECT_EQ(lengths, (std::vector<int>{10, 9, 3})) << text();
}

TEST_F(Listing, CheckingRoomCountsNothing) {
  LINECT(2);
  LINECK(5);                                 // fits in the 6 lines left
  DSPLCK(1, 5);
  EXPECT_EQ(CMNGLB.LINLFT, 6);
  EXPECT_EQ(pages(), 0);
  PRTSTR("a", 1);
  LINECK(6);                                 // does not
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(CMNGLB.LINLFT, 8);
  PRTSTR("b", 1);
  LINECK(0);
  PRTSTR("c", 1);
  DSPLCK(2, -1);
  PRTSTR("d", 1);
  DSPLCK(2, 0);
  EXPECT_EQ(pages(), 3);
  EXPECT_EQ(CMNGLB.LINLFT, 7);               // the banner's page holds "d", nobody counted it
}

TEST_F(Listing, CommandStartRestoresPageFields) {
  CMNGLB.PAGWID = 62;                        // procedures may change these
  CMNGLB.PAGLEN = 0;
  CMNGLB.LINLFT = -3;
  host::command_start("OTHER");
  EXPECT_EQ(CMNGLB.PAGWID, 40);
  EXPECT_EQ(CMNGLB.PAGLEN, 8);
  EXPECT_EQ(CMNGLB.LINLFT, 8);
  EXPECT_EQ(host::page_length_setting(), 10);
  PRTSTR("a", 1);
  LINECT(0);
  PRTSTR("b", 1);
  const std::string number = "Page " + std::to_string(first + 1);
  EXPECT_EQ(text(), std::string("a\n\nOTHER").append(40 - 5 - number.size(), ' ').append(number).append("\nb\n"));
}

TEST_F(Listing, DisplayLinesAdvance) {
  struct Case { int32 advance; const char* text; };
  const Case cases[] = {{1, "one"}, {2, "two"}, {3, "three"}, {0, "zero"}};
  for (const Case& c : cases) DSPLST(1, c.advance, c.text, static_cast<int32>(std::strlen(c.text)));
  DSPLST(3, 1, "", 0);
  EXPECT_EQ(text(), "one\n\ntwo\n\n\nthree\nzero\n\n");
  EXPECT_EQ(CMNGLB.LINLFT, 8);
}

TEST_F(Listing, DisplayContinuesTheMessageJustReported) {
  ERROR(12, 1, 3);
  const char more[] = ">Additional 800 bytes of memory are needed.";
  DSPLST(2, 0, more, static_cast<int32>(std::strlen(more)));
  DSPLST(2, 0, "again", 5);                  // still the same message
  PRTSTR("plain", 5);
  DSPLST(2, 0, "after", 5);                  // the message has ended: no indent
  const std::string head = "Error 12: ";
  const std::string indent(head.size(), ' ');
  EXPECT_EQ(text(), head + "The work area cannot be set up with the requested size.\n" +
                        indent + more + "\n" + indent + "again\nplain\nafter\n");
}

TEST_F(Listing, SplitFileHeading) {
  host::ActiveFile& file = host::active();
  file.reset();
  file.defined = true;
  host::Variable a, city, b;
  host::name8("A", a.name);
  a.fmtd = 2;
  host::name8("CITY", city.name);
  city.width = 8;
  host::name8("B", b.name);
  b.fmtd = 0;
  file.dict.add(a);
  file.dict.add(city);
  file.dict.add(b);
  file.split = {0, 1, 2};
  CMNGLB.SPLVAL[0] = 2.5;
  std::memcpy(&CMNGLB.SPLVAL[1], "Rome    ", 8);
  CMNGLB.SPLVAL[2] = -DBL_MAX;
  OBSPHD(nullptr, CMNGLB.PAGWID, 0);
  CMNGLB.SPLVAL[0] = 3.0;
  OBSPHD(nullptr, 20, 0);                    // cut at the width given
  file.split.clear();
  OBSPHD(nullptr, CMNGLB.PAGWID, 0);         // no split: nothing
  EXPECT_EQ(text(), "Split file: A = 2.5, CITY = Rome, B = .\nSplit file: A = 3, C\n");
  file.reset();
}

TEST_F(Listing, MemoryRequirement) {
  char line[255];
  MEMPSB(line, "PROBIT  ", 6, 12345);
  EXPECT_EQ(text(), "PROBIT needs 12345 bytes of memory.\n");
}

}  // namespace
