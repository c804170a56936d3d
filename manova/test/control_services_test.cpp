// MANOVA's shared services on a captured listing: the named work-array registry, page control
// and continued headings, warning boxes, the labelled matrix printer and effect names.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/tokens/lexer.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/tokens/tokens.h"
#include "manova/control/control.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

// A listing in a temporary file, a fresh work area and private blocks as the set-up leaves them.
class Services : public ::testing::Test {
 protected:
  // Owned by the fixture: SetUp opens it and TearDown closes it, after the host has let go of it.
  std::FILE* file = nullptr;
  void* W = nullptr;
  // Page number at the end of SetUp, the base from which pages() counts.
  int first = 0;

  // The order matters: the listing is opened before the page settings and the command start, and
  // the MANOVA blocks are cleared after koracom_start so that each test begins from zeros plus the
  // few values set below.
  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 20));
    W = host::work_base();
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
    host::page_settings(40, 132);
    CMNGLB.LINLFT = 0;
    host::command_start("MANOVA");
    kora::koracom_start();   // the blocks as the program starts them
    CMNGLB.ERRFLG = 0;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MNVCTL.MISVAL = CMNGLB.SYSMVL;
    MNVCTL.DZERO = 1.0e-8;
    MNVWKA.WKNSLT = WKSLOTS;
    // Value-initialisation leaves zero bytes, but a free registry slot is marked by a blank name,
    // so the names need real spaces.
    std::memset(MNVCTL.WKNAME, ' ', sizeof MNVCTL.WKNAME);
    host::work_call_begin();
    // Read last, so a page started by the set-up itself is not counted as one the test caused.
    first = host::page_number();
  }
  // Undoes SetUp: the work call begun there is ended, any stacked command is dropped, and the
  // listing is detached before the file is closed so that the host does not keep a closed stream.
  void TearDown() override {
    host::work_call_end();
    host::unstack();
    host::listing_open(nullptr);
    std::fclose(file);
    host::page_settings(59, 132);
  }
  // Starts again from the set-up state, for one row of a table of cases.
  void fresh() {
    // Both calls are virtual, so a derived fixture would run its own versions. Values taken from
    // the blocks or the work area before this call are stale after it.
    TearDown();
    SetUp();
  }
  int pages() { return host::page_number() - first; }
  // Reads the whole listing again at each call, so the result grows as the test prints. The
  // newline that ends the last line does not produce an extra empty element.
  std::vector<std::string> lines() {
    const std::string all = file_text(file);
    std::vector<std::string> out;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The listing without the host's page banners and the blank line above each.
  std::vector<std::string> body() {
    // Blank lines are erased at the front only; one further down stays in the result and has to
    // appear in the expected lines. A test about leading blank lines must therefore use lines()
    // instead.
    std::vector<std::string> out;
    for (const std::string& line : lines())
      if (line.rfind("MANOVA ", 0) != 0) out.push_back(line);
    while (!out.empty() && out.front().empty()) out.erase(out.begin());
    return out;
  }
  std::string all() {
    std::string text;
    for (const std::string& line : lines()) text += line + "\n";
    return text;
  }
  // Lines used on the page so far.
  void used(int32 n) { CMNGLB.LINLFT = CMNGLB.PAGLEN - n; }
  // n blank lines on the page, counted: a new page is not asked for on an empty one.
  void filled(int32 n) {
    // Prints real lines as well as setting the counter, because the host decides from its own
    // output whether a page is empty. The count is set last so that it holds whatever PRTBLK did
    // to it.
    for (int32 i = 0; i < n; ++i) PRTBLK(1);
    used(n);
  }
};

std::string stars(int pairs, const char* unit) {
  std::string s;
  for (int i = 0; i < pairs; ++i) s += unit;
  return s;
}

const std::string kTitle = "A n a l y s i s   o f   V a r i a n c e";
// 34 characters of stars on either side of the 39-character title make the 107 that BannerForms
// checks.
const std::string kWideBanner = stars(17, "* ") + kTitle + stars(17, " *");

// ---- named work arrays

TEST_F(Services, RegistryFillsAtSlot119AndRefusesThe120th) {
  int32 loc = 0;
  // One name fills all the slots, which shows that duplicates are accepted. WKALOC returns true
  // when it refuses.
  for (int32 k = 1; k <= WKSLOTS; ++k) ASSERT_FALSE(WKALOC("IWORK1", loc, 1, 8, W)) << k;
  // Taken before the refused request, so the comparisons below show that a full registry leaves
  // the byte totals alone.
  const int32 bytes = MNVWKA.WKBYTE, peak = MNVWKA.WKPEAK;
  EXPECT_TRUE(WKALOC("IWORK2", loc, 1, 8, W));
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_NE(all().find("Error 12264"), std::string::npos);
  EXPECT_EQ(MNVWKA.WKBYTE, bytes);
  EXPECT_EQ(MNVWKA.WKPEAK, peak);
  EXPECT_EQ(MNVWKA.WKHIGH, WKSLOTS);
  PRCEND(W);
}

// Two blocks share a name here, so releasing by name has to choose: slot 1 is emptied and slot 2
// keeps location b.
TEST_F(Services, ReleaseByNameTakesTheLowestSlotAndReusesIt) {
  int32 a = 0, b = 0, c = 0;
  ASSERT_FALSE(WKALOC("ISSRES", a, 10, 8, W));
  ASSERT_FALSE(WKALOC("ISSRES", b, 10, 8, W));
  WKFREE("ISSRES", W);
  EXPECT_EQ(MNVWKA.WKLOC[0], 0);
  EXPECT_EQ(MNVWKA.WKLOC[1], b);
  ASSERT_FALSE(WKALOC("ICELLM", c, 4, 4, W));
  EXPECT_EQ(std::string(MNVCTL.WKNAME[0], 6), "ICELLM");   // the first blank slot again
  // WKHIGH is still 2 because ICELLM went into the emptied first slot and not into a third.
  EXPECT_EQ(MNVWKA.WKHIGH, 2);
  WKFREE("ISSRES", W);
  WKFREE("ICELLM", W);
  WKFREE("ICELLM", W);                                     // not held: no action
  EXPECT_EQ(MNVWKA.WKBYTE, 0);
  // Zero means that no block of this work call was still held.
  EXPECT_EQ(host::work_call_end(), 0);
}

TEST_F(Services, BytesNowAndPeak) {
  int32 a = 0, b = 0;
  ASSERT_FALSE(WKALOC("IXNOBS", a, 25, 4, W));   // 100 bytes
  ASSERT_FALSE(WKALOC("INCELL", b, 50, 4, W));   // 200 bytes
  WKFREE("IXNOBS", W);
  // MEMALU gives the size that is charged for a block, which may be more than count times element
  // size; hence the exact checks use it and the plain 200 is just a lower bound.
  EXPECT_EQ(MNVWKA.WKBYTE, MEMALU(50, 4));
  // The peak is the sum of both blocks, as they were held together, and releasing the first does
  // not lower it.
  EXPECT_EQ(MNVWKA.WKPEAK, MEMALU(25, 4) + MEMALU(50, 4));
  EXPECT_GE(MNVWKA.WKBYTE, 200);
  WKFREE("INCELL", W);
}

// A refusal for lack of memory returns true but leaves ABORT off, unlike a full registry, so the
// caller can decide whether to go on without the array.
TEST_F(Services, RefusedBlockChangesNothing) {
  int32 loc = 0;
  EXPECT_TRUE(WKALOC("IDESGN", loc, 1 << 20, 8, W));   // 8 MiB in a 1 MiB work area
  EXPECT_FALSE(MNVCTL.ABORT);
  EXPECT_EQ(MNVWKA.WKBYTE, 0);
  EXPECT_EQ(MNVWKA.WKPEAK, 0);
  EXPECT_EQ(MNVWKA.WKHIGH, 0);
  EXPECT_EQ(std::string(MNVCTL.WKNAME[0], 6), "      ");
}

TEST_F(Services, DesignAndGroupListsReleaseWhatIsHeld) {
  const char* design[] = {"ISAVER", "IADJES", "ISVCOV", "ISVDES", "IDESDV", "IDESMN", "IDESGN"};
  const char* group[] = {"ISVCLM", "ISVWRS", "IESTIM", "IORTHE", "IORTSV", "IXKONE", "IWORK1",
                         "IESTWK"};
  int32 loc = 0;
  ASSERT_FALSE(WKALOC("ISSRES", loc, 3, 8, W));   // a model array: neither list has it
  // Names are passed as exactly six characters, the width of a registry entry.
  for (const char* name : design) ASSERT_FALSE(WKALOC(CText(name, 6), loc, 3, 8, W));
  for (const char* name : group) ASSERT_FALSE(WKALOC(CText(name, 6), loc, 3, 8, W));
  FREDES(W);                                      // IEXMSQ and IPRDMN are not held
  FREANL(W);
  // What remains is the three 8-byte elements of ISSRES in the first slot; the 15 slots after it
  // must be empty.
  EXPECT_EQ(MNVWKA.WKBYTE, MEMALU(3, 8));
  EXPECT_EQ(std::string(MNVCTL.WKNAME[0], 6), "ISSRES");
  for (int32 s = 1; s < MNVWKA.WKHIGH; ++s) EXPECT_EQ(MNVWKA.WKLOC[s], 0) << s;
}

TEST_F(Services, EndOfCommandGivesEveryBlockBack) {
  int32 loc = 0;
  for (const char* name : {"ISSRES", "ICELLM", "ISAVER", "IWORK1"})
    ASSERT_FALSE(WKALOC(CText(name, 6), loc, 100, 8, W));
  MNVCTL.ABORT = 1;   // a stop in the middle of a design
  PRCEND(W);
  EXPECT_EQ(host::work_call_end(), 0);
}

// ---- page control and headings

TEST_F(Services, FreshPageIsKeptAndAFullOneIsTurned) {
  struct Case { int32 n, used; int newpages; bool banner; };
  // Can be read once for the whole table, since fresh() applies the same page settings again.
  const int32 page = CMNGLB.PAGLEN;
  const Case cases[] = {
      {0, 2, 0, true},            // at most three lines used: the banner goes on this page
      {0, 4, 1, true},
      {3, page - 3, 1, true},     // exactly 3 lines left: counted, the page is new
      {3, page - 4, 0, false},    // 4 left: only counted
  };
  for (const Case& c : cases) {
    fresh();
    filled(c.used);
    // With n of 0 this asks for a break outright; otherwise the page turns when n lines would use
    // up all that is left.
    NEEDLN(c.n);
    EXPECT_EQ(pages(), c.newpages) << c.n << " " << c.used;
    EXPECT_EQ(all().find(kWideBanner) != std::string::npos, c.banner) << c.n << " " << c.used;
  }
}

TEST_F(Services, BlockKeptTogether) {
  // Exactly 8 lines are left and a block of 8 still fits, whereas NEEDLN(3) with 3 left turns the
  // page. With 7 left the block moves to a new page.
  filled(CMNGLB.PAGLEN - 8);
  NEEDPG(8);
  EXPECT_EQ(pages(), 0);
  CMNGLB.LINLFT = 7;
  NEEDPG(8);
  EXPECT_EQ(pages(), 1);
  EXPECT_TRUE(MNVCTL.BANJST);
}

TEST_F(Services, BannerForms) {
  struct Case { bool indesign, narrow, flagged; int32 tot, cnt; std::string banner; };
  // The design number is right-aligned in three columns. With DSGFLG set, a DSGCNT of 2 prints as
  // 2; without it, a total of 3 and a count of 1 also print 2, and two zeros print 1.
  const std::string n2 = "  2";
  const Case cases[] = {
      {false, false, false, 0, 0, kWideBanner},
      {false, true, false, 0, 0, stars(6, "* ") + kTitle + stars(6, " *")},
      {true, false, false, 3, 1, stars(17, "* ") + kTitle + " -- Design " + n2 + stars(17, " *")},
      {true, true, false, 3, 1, stars(6, "* ") + kTitle + " -- design " + n2 + stars(6, " *")},
      {true, true, true, 5, 2, stars(6, "* ") + kTitle + " -- design " + n2 + stars(6, " *")},
      {true, false, false, 0, 0, stars(17, "* ") + kTitle + " -- Design   1" + stars(17, " *")},
  };
  for (const Case& c : cases) {
    fresh();
    used(10);
    MNVCTL.INDSGN = c.indesign;
    MNVCTL.NARROW = c.narrow;
    MNVWKA.DSGFLG = c.flagged;
    MNVWKA.DSGTOT = c.tot;
    MNVWKA.DSGCNT = c.cnt;
    PAGBAN();
    const std::vector<std::string> out = body();
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], c.banner);
  }
  EXPECT_EQ(kWideBanner.size(), 107u);
}

TEST_F(Services, TitleCarriesContOnceFromTheSecondPrinting) {
  used(10);
  SETTTL("Cell Means", 10);
  SETHDG("Variable .. Y", 13, 2);
  SETHDG("Factor", 6, 3);
  // This first printing is plain. Later ones add the suffix to headings 1 and 2 but not to heading
  // 3, and repeating them again does not add it twice.
  HDCONT(1);
  NEEDLN(0);     // a page break repeats the headings
  NEEDLN(0);
  const std::vector<std::string> out = body();
  std::vector<std::string> heads;
  for (const std::string& line : out)
    if (line.find("Cell Means") != std::string::npos || line.find("Variable") != std::string::npos ||
        line.find("Factor") != std::string::npos)
      heads.push_back(line);
  const std::vector<std::string> expected = {
      " Cell Means", " Variable .. Y", " Factor",
      " Cell Means (Cont.)", " Variable .. Y (Cont.)", " Factor",
      " Cell Means (Cont.)", " Variable .. Y (Cont.)", " Factor"};
  EXPECT_EQ(heads, expected);
}

TEST_F(Services, FourLineHeadingIsFollowedByABlankLine) {
  used(10);
  SETTTL("T", 1);
  SETHDG("B", 1, 2);
  SETHDG("C", 1, 3);
  SETHDG("D", 1, 4);
  HDCONT(1);
  PRTSTR("x", 1);
  EXPECT_EQ(body(), (std::vector<std::string>{" T", " B", " C", " D", "", "x"}));
  // The 10 lines set at the start, four headings and the blank line make 15; the line from PRTSTR
  // is not counted.
  EXPECT_EQ(CMNGLB.LINLFT, CMNGLB.PAGLEN - 15);
}

TEST_F(Services, HeadingIndexOutsideOneToFourStoresNothing) {
  SETTTL("Title", 5);
  SETHDG("Two", 3, 2);
  // A copy of the whole block, so the byte comparison would also catch a change to a length or to
  // any other heading.
  const MnvHdg before = MNVHDG;
  SETHDG("Five", 4, 5);
  EXPECT_EQ(std::memcmp(&before, &MNVHDG, sizeof MNVHDG), 0);
  SETHDG("X", 1, 0);     // k of 0 or less only clears
  EXPECT_EQ(MNVHDG.HDLEN1, 0);
  EXPECT_EQ(MNVHDG.HDLEN2, 0);
}

TEST_F(Services, SectionRule) {
  // The rule is 120 characters wide, or 74 in narrow form. It needs at least 10 lines left: with 9
  // there is just the blank line, and right after a banner nothing is printed.
  const std::string wide = stars(60, " -"), narrow = stars(37, " -");
  struct Case { int32 left; bool justbanner, narrow; std::vector<std::string> lines; };
  const Case cases[] = {
      {20, true, false, {}},
      {9, false, false, {""}},
      {10, false, false, {"", wide}},
      {30, false, true, {"", narrow}},
  };
  for (const Case& c : cases) {
    fresh();
    CMNGLB.LINLFT = c.left;
    MNVCTL.BANJST = c.justbanner;
    MNVCTL.NARROW = c.narrow;
    SECRUL();
    // Uses lines(), because body() would strip the leading blank line and make the first two cases
    // look alike.
    std::vector<std::string> out = lines();
    EXPECT_EQ(out, c.lines) << c.left;
  }
}

// ---- warning boxes

TEST_F(Services, WarningBoxRows) {
  // Box lines are 72 characters: a 23-character panel, 48 characters of text and the closing star.
  const std::string star = stars(36, " *");
  const std::string empty = " *                   *" + std::string(49, ' ') + "*";
  auto row = [](const std::string& panel, const std::string& text) {
    std::string r = panel + text;
    r.resize(71, ' ');
    return r + "*";
  };
  const std::string warn = " *   W A R N I N G   * ", blank = " *                   * ";
  struct Case { std::string text; std::vector<std::string> rows; };
  // Exactly fills the text area. Further text wraps to a new row, while a slash at that point
  // starts another one, which leaves an empty row before the z.
  const std::string x48(48, 'x');
  const Case cases[] = {
      {"Eigenvalue problem FAILED to converge.$",
       {row(warn, "Eigenvalue problem FAILED to converge.")}},
      {"NOT enough memory to calculate residuals,/Skip resid. analysis.$",
       {row(warn, "NOT enough memory to calculate residuals,"), row(blank, "Skip resid. analysis.")}},
      {x48 + "yz$", {row(warn, x48), row(blank, "yz")}},
      {x48 + "/z$", {row(warn, x48), row(blank, ""), row(blank, "z")}},
      {"no dollar", {row(warn, "no dollar")}},
  };
  for (const Case& c : cases) {
    fresh();
    // Leaves enough of the page for the section rule that follows the box, so all the cases end
    // with the same lines.
    used(5);
    WARNBX(CText(c.text.data(), static_cast<int32>(c.text.size())));
    std::vector<std::string> expected = {star, empty};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    expected.insert(expected.end(), {empty, star, "", stars(60, " -")});
    EXPECT_EQ(body(), expected) << c.text;
  }
}

TEST_F(Services, BoxPiecesAndPanels) {
  used(5);
  // The second argument picks the panel: 2 gives the blank one used for continued rows. One line
  // is counted, from 5 used to 6.
  BOXLIN("second part$", 2);
  const std::vector<std::string> out = body();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].substr(0, 23), " *                   * ");
  EXPECT_EQ(CMNGLB.LINLFT, CMNGLB.PAGLEN - 6);
}

TEST_F(Services, WrappedTextNeverHangs) {
  std::memcpy(MNVCTL.PLINE, "abcdefghij", 10);
  MNVCTL.PLEN = 10;
  used(5);
  WRAPTX(12, 2, 3);    // first beyond PLEN + 1: nothing
  EXPECT_TRUE(lines().empty());
  // Starts at the fourth character, indents to column 2 and cuts every 3 characters: def, ghi,
  // then the single j that is left.
  WRAPTX(4, 2, 3);
  EXPECT_EQ(lines(), (std::vector<std::string>{" def", " ghi", " j"}));
  // Clears PLINE and PLEN too, so the text has to be stored again.
  fresh();
  std::memcpy(MNVCTL.PLINE, "abc", 3);
  MNVCTL.PLEN = 3;
  used(5);
  WRAPTX(1, 1, 0);     // a width below 1 moves on one character at a time
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", "b", "c"}));
}

// ---- labelled matrix printer

struct Printed {
  std::vector<std::string> heads, rows;
};

// Sorts lines by their first 11 columns, the row label area: blank there means a line of column
// numbers, while a data row has its row number in it. Blank lines are dropped.
Printed split(const std::vector<std::string>& out) {
  Printed p;
  for (const std::string& line : out) {
    if (line.empty()) continue;
    if (line.size() > 11 && line.compare(0, 11, std::string(11, ' ')) == 0)
      p.heads.push_back(line);
    else
      p.rows.push_back(line);
  }
  return p;
}

// Splits at runs of blanks, so callers compare values without depending on column positions.
std::vector<std::string> fields(const std::string& row) {
  std::istringstream in(row);
  std::vector<std::string> out;
  for (std::string f; in >> f;) out.push_back(f);
  return out;
}

TEST_F(Services, MatrixOneBlockLayout) {
  // Stored by columns: row 2 is elements 2, 5 and 8 of the list, that is 2, -5 and 8.
  const real64 a[9] = {1, 2, 3, 4.5, -5, 6, 7, 8, 9.25};
  // A negative width or decimals value is a single setting for all columns. Each column takes 17
  // characters, the 16 and a separating blank, so a row is 11 + 3 * 17 = 62 long.
  const int32 width = -16, dec = -5;
  used(5);
  PRTMAT(a, 3, 3, 3, 2, nullptr, 0, 2, nullptr, 0, "", 0, "", 0, "", 0, &width, &dec, 0);
  const std::vector<std::string> out = lines();
  std::string head = std::string(11, ' ');
  for (int j = 1; j <= 3; ++j) head += std::string(16, ' ') + std::to_string(j);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], head);
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[3].substr(0, 11), "        1  ");
  EXPECT_EQ(out[3].size(), 11u + 3 * 17);
  EXPECT_EQ(fields(out[4]), (std::vector<std::string>{"2", "2.00000", "-5.00000", "8.00000"}));
  // Each number ends under the last character of its column number.
  EXPECT_EQ(out[5].size(), out[1].size());
  EXPECT_EQ(out[5].substr(out[5].size() - 7), "9.25000");
  EXPECT_EQ(MNVHDG.HDLEN2 + MNVHDG.HDLEN3 + MNVHDG.HDLEN4, 0);
}

TEST_F(Services, MatrixBlocksAndLowerTriangle) {
  // Each value spells its own position, 100 * row + column, so 808.00 can only come from row 8,
  // column 8.
  std::vector<real64> a(20 * 20);
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 20; ++i) a[i + 20 * j] = 100 * (i + 1) + (j + 1);
  const int32 width = -16, dec = -2;
  used(0);
  // A page long enough for all the blocks; a page break would repeat headings and upset the line
  // counts below.
  CMNGLB.LINLFT = CMNGLB.PAGLEN = 500;
  // The final 1 asks for the lower triangle. Seven columns fit, as 11 + 7 * 17 = 130 is within
  // 132, so 20 columns split into 7, 7 and 6, and a block starts at the row of its first column.
  PRTMAT(a.data(), 20, 20, 20, 2, nullptr, 0, 2, nullptr, 0, "", 0, "", 0, "", 0, &width, &dec, 1);
  const Printed p = split(body());
  ASSERT_EQ(p.heads.size(), 3u);
  EXPECT_EQ(fields(p.heads[0]).size(), 7u);
  EXPECT_EQ(fields(p.heads[1]).front(), "8");
  EXPECT_EQ(fields(p.heads[2]).size(), 6u);
  // Block 1 rows 1..20, block 2 rows 8..20, block 3 rows 15..20.
  ASSERT_EQ(p.rows.size(), 20u + 13u + 6u);
  EXPECT_EQ(fields(p.rows[0]), (std::vector<std::string>{"1", "101.00"}));
  EXPECT_EQ(fields(p.rows[1]).size(), 3u);
  EXPECT_EQ(fields(p.rows[20]), (std::vector<std::string>{"8", "808.00"}));
  EXPECT_EQ(fields(p.rows[38]).size(), 1u + 6u);
}

TEST_F(Services, MatrixZeroMissingRowNumbersAndDecimals) {
  const real64 a[5] = {5.0e-9, -DBL_MAX, 1.23456, 2.5, 3.125};
  // Positive values are read one per column, so neighbouring columns can differ in decimals.
  const int32 width[5] = {10, 10, 10, 10, 10}, dec[5] = {5, 5, 2, 2, 3};
  used(5);
  PRTMAT(a, 1, 1, 5, 2, nullptr, -2, 2, nullptr, 0, "", 0, "", 0, "", 0, width, dec, 0);
  const Printed p = split(body());
  ASSERT_EQ(p.rows.size(), 1u);
  const std::vector<std::string> f = fields(p.rows[0]);
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0], "2");                  // rows numbered from 2
  EXPECT_EQ(f[1], "0.00000");            // within ZETA: zero
  EXPECT_NE(f[2], "0.00000");            // system-missing goes to the encoder unchanged
  EXPECT_EQ(f[3], "1.23");
  EXPECT_EQ(f[4], "2.50");
  EXPECT_EQ(f[5], "3.125");
}

TEST_F(Services, MatrixPageBreakRepeatsHeadings) {
  std::vector<real64> a(30, 1.0);
  const int32 width = -10, dec = -1;
  // Thirty rows cannot fit in the 18 lines left, so the printer has to turn the page in the middle
  // of the matrix.
  CMNGLB.PAGLEN = 20;
  CMNGLB.LINLFT = 18;
  SETTTL("Design matrix", 13);
  // Prints the title once beforehand, which is why its repeats inside the matrix carry the suffix.
  HDCONT(1);
  PRTMAT(a.data(), 30, 30, 1, 2, nullptr, 0, 2, nullptr, 0, "", 0, "", 0, "Effect A", 8,
         &width, &dec, 0);
  const std::string text = all();
  EXPECT_NE(text.find(" Design matrix (Cont.)"), std::string::npos);
  EXPECT_NE(text.find(" Effect A (Cont.)"), std::string::npos);
  NEEDLN(0);   // after the call only the title is repeated
  const std::vector<std::string> out = lines();
  EXPECT_EQ(out.back(), " Design matrix (Cont.)");
}

// ---- effect names

class Effects : public Services {
 protected:
  // The work area seen as int32. Locations from WKALOC count from 1, so element 1 of an array is
  // Wi[loc - 1].
  int32* Wi = nullptr;
  void SetUp() override {
    Services::SetUp();
    Wi = static_cast<int32*>(W);
    int32 loc = 0;
    ASSERT_FALSE(WKALOC("IEFNAM", loc, 10, 4, W));
    MNVWKA.IEFNAM = loc;
    ASSERT_FALSE(WKALOC("IEFNML", loc, 10, 4, W));
    MNVWKA.IEFNML = loc;
    ASSERT_FALSE(WKALOC("IFACNM", loc, 6, 4, W));
    MNVWKA.IFACNM = loc;
    // Three names of 8 characters fill the 24 bytes, which are the six int32 elements of IFACNM.
    std::memcpy(Wi + MNVWKA.IFACNM - 1, "A       B       C       ", 24);
    MNVWKA.NFACDS = 3;
  }
  void TearDown() override {
    // Gives back the blocks allocated in SetUp while the work call is still open.
    PRCEND(W);
    Services::TearDown();
  }
  // Both the location and k count from 1, hence the 2 subtracted. The pair is a factor mask and 0,
  // or, when DSNLST is set, the first token and the number of tokens.
  void effect(int32 k, int32 first, int32 count) {
    Wi[MNVWKA.IEFNAM + k - 2] = first;
    Wi[MNVWKA.IEFNML + k - 2] = count;
  }
  // EFFNAM leaves its text in the shared PLINE and PLEN, so it is copied out before another call
  // can overwrite it.
  std::string name(int32 k, bool prefix = false) {
    EFFNAM(k, nullptr, W, prefix);
    return std::string(MNVCTL.PLINE, static_cast<size_t>(MNVCTL.PLEN));
  }
  void command(const std::string& text) {
    std::string error;
    host::stack_command(host::tokenize(text, 1, error));
    int32 status = 0;
    SSTACK(W, MNVWKA.TOKSTA, 1, status);
    ASSERT_EQ(status, 0);
    SSNXT1(W, MNVWKA.TOKSTA);
  }
};

TEST_F(Effects, FullFactorialFromTheMask) {
  // The mask has one bit per factor, lowest bit first: 5 is binary 101, so A and C; 7 is all
  // three; 0 is the constant.
  effect(1, 5, 0);
  effect(2, 0, 0);
  effect(3, 7, 0);
  EXPECT_EQ(name(1), "A BY C");
  EXPECT_EQ(name(2), "CONSTANT");
  EXPECT_EQ(name(3, true), "EFFECT .. A BY B BY C");
  // Indexed by error term from 0 and holding the effect number: entry 1 is term 2.
  MNVCTL.ERRDEF[1] = 1;   // effect 1 defines error term 2
  EXPECT_EQ(name(1), "A BY C (ERROR 2)");
}

TEST_F(Effects, WithinSubjectsNameIsAttached) {
  effect(1, 1, 0);
  effect(2, 0, 0);
  std::memcpy(MNVWKA.WSENAM, "TIME", 4);
  // With this setting the within-subjects name is joined with BY, or stands alone in place of
  // CONSTANT; with -1 below, the constant gets an empty name.
  MNVHDG.HDGSEL = 4;
  EXPECT_EQ(name(1), "A BY TIME ");
  EXPECT_EQ(name(2), "TIME");
  MNVHDG.HDGSEL = -1;
  EXPECT_EQ(name(2), "");
}

TEST_F(Effects, ListedEffectsAreReadAgainFromTheCommand) {
  command("MANOVA Y BY A(1,2) B(1,3) /DESIGN=B(2) B WITHIN A(1) CONSTANT.");
  int32 design = 0;   // token index of DESIGN; "=" follows it
  const auto& tokens = host::stacked().tokens;
  // The vector counts from 0 and the effect entries from 1, so 1 is added to the index.
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].text == "DESIGN") design = static_cast<int32>(i) + 1;
  ASSERT_GT(design, 0);
  MNVCTL.DSNLST = 1;
  effect(1, design + 2, 4);    // B ( 2 )
  effect(2, design + 6, 6);    // B WITHIN A ( 1 )
  effect(3, design + 12, 1);   // CONSTANT
  // Puts the reader at an unrelated token. EFFNAM moves it to reread the design list and must put
  // it back, or the command scan would go on from the wrong place.
  SSETPT(W, MNVWKA.TOKSTA, 4);
  SSNXT1(W, MNVWKA.TOKSTA);
  const int32 before = CMNSYM.TOKIDX;
  EXPECT_EQ(name(1), "B(2)");
  EXPECT_EQ(name(2), "B WITHIN A(1)");
  EXPECT_EQ(name(3), "CONSTANT");
  EXPECT_EQ(CMNSYM.TOKIDX, before);
}

TEST_F(Effects, LongNamesAreCut) {
  std::string text = "MANOVA Y /DESIGN=";
  for (int i = 0; i < 40; ++i) text += "ABCDEFGH ";
  command(text + ".");
  MNVCTL.DSNLST = 1;
  // MANOVA, Y, the slash, DESIGN and the equals sign are tokens 1 to 5, so the list starts at 6.
  // Its 40 names of 8 characters exceed the 254 allowed, and the cut text ends in dots.
  effect(1, 6, 40);
  const std::string got = name(1);
  EXPECT_GT(got.size(), 200u);
  EXPECT_LE(got.size(), 254u);
  EXPECT_EQ(got.substr(got.size() - 4), " ...");
}

TEST_F(Effects, ReservedWords) {
  flag stop = 0;
  // Names are packed 8 characters apiece and the count says how many to check. X and Y pass; W is
  // refused, with a single message for the call.
  RESWRD("X       Y       ", 2, stop);
  EXPECT_FALSE(stop);
  RESWRD("X       W       ", 2, stop);
  EXPECT_TRUE(stop);
  const std::string text = all();
  EXPECT_NE(text.find("Error 12040"), std::string::npos);
  EXPECT_EQ(text.find("Error 12040"), text.rfind("Error 12040"));   // once
}

// Counts made from case weights: the int32 copy is held in range, the printed form is whole
// digits as PSBI gives them while they fit in 10 characters.
TEST_F(Services, WeightedCountsHoldTheirRangeAndPrintInFull) {
  // The cap is symmetric about zero. 4000000005 is exactly 10 digits and prints whole, but -4e9
  // would need 11 characters with its sign, so it falls back to an exponent form of 10.
  const struct { real64 x; int32 held; const char* text; } cases[] = {
      {0, 0, "0"}, {7, 7, "7"}, {-3, -3, "-3"}, {2147483646, COUNTCAP, "2147483646"},
      {4000000005, COUNTCAP, "4000000005"}, {-4e9, -COUNTCAP, "-4.000E+09"},
      {4.8e19, COUNTCAP, "4.8000E+19"}};
  for (const auto& k : cases) {
    EXPECT_EQ(CAPCNT(k.x), k.held) << k.x;
    char line[256];
    int32 pos = 0;
    PSBSET(line, pos);
    PSBCNT(line, pos, k.x);
    EXPECT_EQ(std::string(line, pos), k.text) << k.x;
  }
  // A NaN fits neither side of a range test, so it needs a defined result of its own: zero.
  EXPECT_EQ(CAPCNT(std::nan("")), 0);
}

}  // namespace
