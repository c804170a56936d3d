// The design-matrix prints of PRINT DESIGN: the effect-column table and the design matrix,
// their column positions, blocks and zeros, against lines written out here by hand (the
// listing drops trailing blanks).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

// Runs DSNPRT and EFFCOL with their output going to a temporary file, then compares whole lines of
// that file with literal text. The inputs travel through the global blocks MNVCTL and MNVWKA,
// which SetUp resets before each test and the helpers fill. Names and effect tables live in the
// work area and are reached by 1-based locations. A test therefore sets the factors and levels
// first, calls the print routine, and only then searches the listing.
class Prints : public ::testing::Test {
 protected:
  int32* Wi = nullptr;
  std::FILE* file = nullptr;
  // Location and length of each block taken by integer, kept so that TearDown can free it with the
  // same length.
  std::vector<std::pair<int32, int32>> ints;

  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    ASSERT_TRUE(host::work_init(1 << 20));
    Wi = reinterpret_cast<int32*>(host::work_base());
    CMNGLB.ERRFLG = 0;
    kora::koracom_start();   // the blocks as the program starts them
    // Assigning fresh structures wipes all fields, so LTRUE, DZERO and DSGTOT have to be set after
    // these three lines.
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MNVCTL.LTRUE = 1;
    MNVCTL.DZERO = 1.0e-8;
    MNVWKA.DSGTOT = 1;
  }
  void TearDown() override {
    for (auto [loc, n] : ints) FREMEM(loc, 4, 4, n, Wi);
    // The listing is detached before the file is closed, so it no longer refers to a closed
    // stream.
    host::listing_open(nullptr);
    std::fclose(file);
  }
  // Takes n zeroed integers from the work area and returns their 1-based location; the block is
  // freed in TearDown.
  int32 integer(int32 n) {
    int32 loc = 0;
    // ASSERT_FALSE cannot be used here, because it returns without a value and this function
    // returns one.
    EXPECT_FALSE(QNOMEM(loc, 4, n, 4, Wi));
    std::fill(Wi + loc - 1, Wi + loc - 1 + n, 0);
    ints.push_back({loc, n});
    return loc;
  }
  // Location 1 is the first integer of the work area, hence the - 1.
  int32* I(int32 loc) { return Wi + loc - 1; }
  // The factors of the command, 8 characters each.
  void factors(const std::vector<std::string>& names) {
    // Two 4-byte integers hold one 8-character name.
    MNVWKA.IFACNM = integer(2 * static_cast<int32>(names.size()));
    char* p = reinterpret_cast<char*>(I(MNVWKA.IFACNM));
    for (size_t i = 0; i < names.size(); ++i) {
      // Each slot is blanked before the copy, so "A" becomes A and seven blanks. A name longer
      // than 8 characters would run into the next slot.
      std::memset(p + 8 * i, ' ', 8);
      std::memcpy(p + 8 * i, names[i].data(), names[i].size());
    }
  }
  // Reads the file anew at each call, so the result includes what was printed since the last one.
  std::vector<std::string> lines() {
    std::istringstream in(file_text(file));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The match is on the complete line, leading blanks included; a difference of one column fails.
  bool has_line(const std::string& line) {
    for (const auto& l : lines())
      if (l == line) return true;
    return false;
  }
  int count_lines(const std::string& line) {
    int n = 0;
    for (const auto& l : lines()) n += l == line;
    return n;
  }
};

// Between-subjects factors with their levels; cells are 0-based with radix MAXLEV.
void between(const std::vector<int32>& levels, int32 cells) {
  MnvCtl& C = MNVCTL;
  C.NBFAC = C.NFACT = static_cast<int32>(levels.size());
  C.MAXLEV = 0;
  for (size_t k = 0; k < levels.size(); ++k) {
    C.NLEVS[k] = levels[k];
    C.MAXLEV = std::max(C.MAXLEV, levels[k]);
  }
  // The cell count is passed in and not computed from the levels: the long-name test has eleven
  // two-level factors but gives only 2 cells.
  C.NCELNE = cells;
  MNVWKA.NFACDS = C.NBFAC;
}

TEST_F(Prints, OneFactorMatrixWithItsHeadings) {
  factors({"DOSE"});
  between({3}, 3);
  MNVCTL.LEVOFF[0] = 4;   // levels 5, 6, 7
  const int32 cells[3] = {0, 1, 2};
  // The matrix is stored by columns: (1, 1, 1), (1, 0, -1), (0, 1, -1). The row of level 6 is
  // therefore 1, 0, 1.
  const real64 x[9] = {1, 1, 1, 1, 0, -1, 0, 1, -1};
  DSNPRT(x, 3, 3, cells, Wi);
  EXPECT_TRUE(has_line(" Between-Subjects Design Matrix (Reduced Model)")) << file_text(file);
  EXPECT_TRUE(has_line("  1-DOSE"));
  EXPECT_TRUE(has_line(" Factor" + std::string(40, ' ') + "PARAMETER"));   // column 48
  // Values take 10 positions each after a 10-position margin, so the column numbers end in columns
  // 20, 30 and 40, above the last digits of the values.
  EXPECT_TRUE(has_line("    1              1         2         3"));
  EXPECT_TRUE(has_line("    5        1.00000   1.00000   0.00000"));
  EXPECT_TRUE(has_line("    6        1.00000   0.00000   1.00000"));
  EXPECT_TRUE(has_line("    7        1.00000  -1.00000  -1.00000"));
}

TEST_F(Prints, ColumnsComeInBlocksByTheNumberOfFactors) {
  factors({"A", "B"});
  between({2, 3}, 6);
  const int32 cells[6] = {0, 1, 2, 3, 4, 5};
  std::vector<real64> x(6 * 12);
  // Each column is filled with its own number, so a printed value tells which column it came from.
  for (int32 j = 0; j < 12; ++j)
    for (int32 r = 0; r < 6; ++r) x[r + 6 * j] = j + 1;
  struct Case {
    flag narrow;
    std::vector<std::string> headings;
  };
  // Builds the expected heading: 14 positions for two factors, then each column number
  // right-aligned in 10.
  auto numbers = [](int32 first, int32 last) {
    std::string s = "    1   2     ";
    for (int32 j = first; j <= last; ++j) {
      const std::string n = std::to_string(j);
      s += std::string(10 - n.size(), ' ') + n;
    }
    return s;
  };
  // Twelve columns split into 9 and 3 at the wide setting, and into three blocks of 4 at the
  // narrow one.
  const Case cases[] = {{0, {numbers(1, 9), numbers(10, 12)}},
                        {1, {numbers(1, 4), numbers(5, 8), numbers(9, 12)}}};
  for (const Case& c : cases) {
    host::page_settings(100, 132);   // one page for the whole matrix
    // A page break would repeat the column numbers and spoil the count of exactly 1 below.
    CMNGLB.LINLFT = 100;
    std::FILE* fresh = std::tmpfile();
    host::listing_open(fresh);
    // After the swap, file is the new stream, which the search helpers and TearDown use, and fresh
    // is the old one, closed next. With a file per case, headings of the first case are not
    // counted in the second.
    std::swap(file, fresh);
    std::fclose(fresh);
    MNVCTL.NARROW = c.narrow;
    DSNPRT(x.data(), 6, 12, cells, Wi);
    for (const auto& h : c.headings) EXPECT_EQ(count_lines(h), 1) << h << "\n" << file_text(file);
    // The first row of the last block: cell (1, 1) and the block's columns.
    const int32 decimals = c.narrow ? 3 : 5;
    char value[16];
    // Only column 12 holds the value 12, so finding "  12.00000", or "    12.000" when narrow,
    // shows that the last block was printed with the right decimals.
    std::snprintf(value, sizeof value, "%10.*f", decimals, 12.0);
    EXPECT_NE(file_text(file).find(value), std::string::npos);
  }
}

TEST_F(Prints, SmallValuesPrintAsZero) {
  factors({"A"});
  between({2}, 2);
  MNVCTL.DZERO = 1.0e-3;
  const int32 cells[2] = {0, 1};
  // By rows this is 1e-9, 1e-3, 2.5e-3 and -9e-4, -1e-3, 0. With DZERO at 1e-3, -9e-4 prints as
  // plain zero, while values of exactly that size are kept with their sign.
  const real64 x[6] = {1.0e-9, -9.0e-4, 1.0e-3, -1.0e-3, 2.5e-3, 0.0};
  DSNPRT(x, 2, 3, cells, Wi);
  EXPECT_TRUE(has_line("    1        0.00000   0.00100   0.00250")) << file_text(file);
  EXPECT_TRUE(has_line("    2        0.00000  -0.00100   0.00000"));
}

TEST_F(Prints, WithinSubjectsRowsRunTheLastFactorFastest) {
  factors({"GROUP", "TIME", "PLACE"});
  MnvCtl& C = MNVCTL;
  C.NBFAC = 1;
  C.NWFAC = 2;
  C.NLEVS[0] = 2;
  C.NLEVS[1] = 2;
  C.NLEVS[2] = 3;
  C.WSPROD = 6;
  // Skips GROUP, so TIME is numbered 1 and PLACE 2 in the heading.
  MNVWKA.FACOFF = 1;
  MNVWKA.NFACDS = 2;
  MNVWKA.DSGFLG = 1;
  std::vector<real64> x(36, 0.0);
  // An identity matrix: row r has its single 1 in column r, so a row printed with the wrong levels
  // is noticed.
  for (int32 r = 0; r < 6; ++r) x[r + 6 * r] = 1.0;
  // No cell codes are passed; the level pairs follow from the row number, the fourth row being 2
  // 1.
  DSNPRT(x.data(), 6, 6, nullptr, Wi);
  EXPECT_TRUE(has_line(" Within-Subjects Design Matrix (Reduced Model)")) << file_text(file);
  EXPECT_TRUE(has_line("  1-TIME  2-PLACE"));
  EXPECT_TRUE(has_line(" Factor" + std::string(36, ' ') + "PARAMETER"));   // column 44
  const char* levels[6] = {"   1   1", "   1   2", "   1   3", "   2   1", "   2   2", "   2   3"};
  for (int32 r = 0; r < 6; ++r) {
    std::string want = std::string(" ") + levels[r] + "     ";
    for (int32 j = 0; j < 6; ++j) want += j == r ? "   1.00000" : "   0.00000";
    EXPECT_TRUE(has_line(want)) << want;
  }
}

TEST_F(Prints, APageBreakRepeatsTheColumnNumbers) {
  // Forty rows cannot fit on a page of 24 lines, so at least one break falls inside the matrix.
  host::page_settings(24, 132);
  host::command_start("MANOVA");
  factors({"A"});
  between({40}, 40);
  std::vector<int32> cells(40);
  for (int32 c = 0; c < 40; ++c) cells[c] = c;
  std::vector<real64> x(40, 1.0);
  DSNPRT(x.data(), 40, 1, cells.data(), Wi);
  EXPECT_GE(count_lines("    1              1"), 2) << file_text(file);
  EXPECT_TRUE(has_line(" Between-Subjects Design Matrix (Reduced Model)  (Cont.)"));
  for (int32 level = 1; level <= 40; ++level) {
    const std::string n = std::to_string(level);
    // A count of exactly 1 for each level shows that no row is lost or printed twice around a
    // break.
    EXPECT_EQ(count_lines(std::string(5 - n.size(), ' ').append(n).append("        1.00000")), 1) << n;
  }
}

// Effects named by their factor masks: the constant, A, then A BY B.
class EffectColumns : public Prints {
 protected:
  // Bit k - 1 of a mask stands for factor k, so 0 is the constant and 3 is A BY B. The second list
  // gives the number of design columns of each effect and must be as long as the first.
  void effects(const std::vector<int32>& masks, const std::vector<int32>& columns) {
    MNVCTL.NEFFCT = static_cast<int32>(masks.size());
    MNVWKA.IEFNAM = integer(MNVCTL.NEFFCT);
    MNVWKA.IEFNML = integer(MNVCTL.NEFFCT);
    MNVWKA.INDFTS = integer(MNVCTL.NEFFCT);
    for (int32 e = 0; e < MNVCTL.NEFFCT; ++e) {
      I(MNVWKA.IEFNAM)[e] = masks[e];
      I(MNVWKA.INDFTS)[e] = columns[e];
    }
  }
};

TEST_F(EffectColumns, NumbersEndInColumnsSevenAndSixteen) {
  factors({"A", "B"});
  between({2, 3}, 6);
  // Running totals of 1, 0 and 2 columns give the ranges 1 to 1, 2 to 1 and 2 to 3.
  effects({0, 1, 3}, {1, 0, 2});
  EFFCOL(nullptr, Wi);
  EXPECT_TRUE(has_line(" Correspondence between Effects and Columns of BETWEEN-Subjects DESIGN 1"))
      << file_text(file);
  EXPECT_TRUE(has_line("  Starting  Ending"));
  EXPECT_TRUE(has_line("   Column   Column   Effect Name"));
  EXPECT_TRUE(has_line("      1        1     CONSTANT"));
  EXPECT_TRUE(has_line("      2        1     A"));   // no columns: starts one above its end
  EXPECT_TRUE(has_line("      2        3     A BY B"));
}

TEST_F(EffectColumns, LongNamesContinueInColumnTwentyTwo) {
  // Eleven factors whose names make "F1234567 BY ..." 120 characters long.
  std::vector<std::string> names;
  std::string name;
  for (int32 k = 1; k <= 11; ++k) {
    std::string n = k <= 3 ? "LONGNAM" + std::to_string(k) : "NAME" + std::to_string(k);
    // Three names of 8 and eight of 7 make 80 characters, and ten times " BY " adds 40.
    n.resize(k <= 3 ? 8 : 7, 'X');
    names.push_back(n);
    name += (k > 1 ? " BY " : "") + n;
  }
  ASSERT_EQ(name.size(), 120u);
  factors(names);
  between(std::vector<int32>(11, 2), 2);
  // The mask 2047 has the lowest eleven bits set, one for each factor.
  effects({(1 << 11) - 1}, {1});
  MNVWKA.DSGFLG = 1;   // a within-subjects step numbers its designs by DSGCNT
  MNVWKA.DSGCNT = 2;
  EFFCOL(nullptr, Wi);
  EXPECT_TRUE(has_line(" Correspondence between Effects and Columns of WITHIN-Subjects DESIGN 2"))
      << file_text(file);
  EXPECT_TRUE(has_line("      1        1     " + name.substr(0, 50))) << file_text(file);
  // The name is cut every 50 characters without regard to words: the first piece ends in "NAM" of
  // NAME5XX, and the last one starts with the Y of a BY.
  EXPECT_TRUE(has_line(std::string(21, ' ') + name.substr(50, 50)));
  EXPECT_TRUE(has_line(std::string(21, ' ') + name.substr(100)));
}

}  // namespace
