// The combined means tables of OMEANS and PMEANS: weighted and unweighted means over level
// combinations, the cross and the nested layouts, and the per-analysis filters, against means
// and lines worked out here by hand (the listing drops trailing blanks).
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
#include "manova/casepass/casepass.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }
std::string rj(const std::string& s, size_t w) { return blanks(w - s.size()) + s; }
std::string v12(real64 x) {
  char b[32];
  std::snprintf(b, sizeof b, "%12.5f", x);
  return b;
}

// Names and labels of up to eight characters, blank padded, in 8-character slots.
std::vector<char> slots(const std::vector<std::string>& names) {
  std::vector<char> out(8 * names.size() + 8, ' ');
  for (size_t i = 0; i < names.size(); ++i) std::memcpy(&out[8 * i], names[i].data(), names[i].size());
  return out;
}

// A group of cells over between-subjects factors: levels, counts and means per cell slot.
struct Cells {
  int32 nbfac = 0;
  int32 maxlev = 0;
  std::vector<int32> nlevs;
  std::vector<int32> levels;    // (nbfac, ncelne)
  std::vector<real64> counts;
  std::vector<std::vector<real64>> means;   // per cell, per variable
  int32 ncelne() const { return static_cast<int32>(counts.size()); }
};

class Means : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  std::vector<char> labels, fnames, vnames, ictnm2;
  std::vector<real64> cellm;

  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(200, 132);
    host::command_start("MANOVA");
    CMNGLB.ERRFLG = 0;
    kora::koracom_start();   // the blocks as the program starts them
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MNVCTL.LTRUE = 1;
    MNVWKA.DSGTOT = 1;
    CMNGLB.LINLFT = 200;
  }
  void TearDown() override {
    host::listing_open(nullptr);
    std::fclose(file);
  }
  std::vector<std::string> lines() {
    std::istringstream in(file_text(file));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Index of the first line equal to `line`, -1 when none.
  int find(const std::string& line) {
    const auto all = lines();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == line) return static_cast<int>(i);
    return -1;
  }
  // The lines from the first one equal to `first`, as many as `expected` has; they must match.
  void expect_block(const std::vector<std::string>& expected) {
    const auto all = lines();
    const int at = find(expected.front());
    ASSERT_GE(at, 0) << expected.front() << "\n" << file_text(file);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_LT(at + i, all.size());
      EXPECT_EQ(all[at + i], expected[i]) << "line " << i << "\n" << file_text(file);
    }
  }
  void run(const Cells& g, const std::vector<std::string>& factor_names,
           const std::vector<int32>& vars, const std::vector<int32>& tables, flag mode,
           flag narrow = 0, int32 nvarte = 9, flag pmndon = 1) {
    const int32 ndep = static_cast<int32>(g.means[0].size());
    std::vector<std::string> codes;
    for (int32 f = 0; f < g.nbfac; ++f)
      for (int32 l = 1; l <= g.maxlev; ++l) codes.push_back(std::to_string(l));
    labels = slots(codes);
    fnames = slots(factor_names);
    std::vector<std::string> vn;
    for (int32 v = 1; v <= ndep; ++v) vn.push_back(std::string("Y").append(std::to_string(v)));
    vnames = slots(vn);
    ictnm2.assign(16 * g.maxlev * g.nbfac + 16, 'x');
    cellm.assign(static_cast<size_t>(g.ncelne()) * ndep, 0.0);
    for (int32 c = 0; c < g.ncelne(); ++c)
      for (int32 v = 0; v < ndep; ++v) cellm[c + v * g.ncelne()] = g.means[c][v];
    MNVCTL.MISVAL = -1.0;
    OMNPRT(cellm.data(), g.counts.data(), g.levels.data(), ictnm2.data(), labels.data(),
           fnames.data(), vnames.data(), vars.data(), static_cast<int32>(vars.size()),
           tables.data(), static_cast<int32>(tables.size()), g.ncelne(), g.nbfac, g.maxlev,
           g.nlevs.data(), mode, narrow, 6, nvarte, MNVCTL.MISVAL, pmndon);
  }
};

// A (3 levels) by B (2 levels) with unequal counts: cell (A1, B1) mean 2 of 1 case, cell
// (A1, B2) mean 4 of 3 cases; A3 by B1 is empty.
Cells two_factors() {
  Cells g;
  g.nbfac = 2;
  g.maxlev = 3;
  g.nlevs = {3, 2};
  g.levels = {1, 1, 1, 2, 2, 1, 2, 2, 3, 2};
  g.counts = {1, 3, 2, 2, 4};
  g.means = {{2, 10}, {4, 20}, {6, 30}, {8, 40}, {5, 50}};
  return g;
}

TEST_F(Means, CrossLayoutShowsWeightedThenUnweightedRowsPerLevelOfTheRowFactor) {
  run(two_factors(), {"A", "B"}, {1}, {3}, 1);
  const std::string wgt = "    WGT.", unw = "  UNWGT.";
  expect_block({" Combined Observed Means for A BY B",
                " Variable .. Y1",
                blanks(18) + rj("A", 8) + blanks(4) + rj("1", 8) + blanks(4) + rj("2", 8) +
                    blanks(4) + rj("3", 8),
                blanks(2) + blanks(4) + rj("B", 8),
                // Each combination holds one cell: both means are the cell mean.
                blanks(6) + rj("1", 8) + blanks(4) + wgt + v12(2) + v12(6) + v12(-1),
                blanks(18) + unw + v12(2) + v12(6) + v12(-1),
                blanks(6) + rj("2", 8) + blanks(4) + wgt + v12(4) + v12(8) + v12(5),
                blanks(18) + unw + v12(4) + v12(8) + v12(5)});
}

TEST_F(Means, OneFactorTablesWeightByTheCellCounts) {
  run(two_factors(), {"A", "B"}, {1, 2}, {1}, 1);
  // A1: means 2 and 4 of 1 and 3 cases give 3.5 weighted, 3.0 unweighted; A2: 6 and 8 with
  // equal counts give 7 both ways; A3: one cell.
  const std::string wgt = "    WGT.", unw = "  UNWGT.";
  expect_block({" Combined Observed Means for A", " Variable .. Y1", blanks(6) + rj("A", 8),
                blanks(6) + rj("1", 8) + blanks(4) + wgt + v12(3.5),
                blanks(18) + unw + v12(3.0),
                blanks(6) + rj("2", 8) + blanks(4) + wgt + v12(7.0),
                blanks(18) + unw + v12(7.0),
                blanks(6) + rj("3", 8) + blanks(4) + wgt + v12(5.0),
                blanks(18) + unw + v12(5.0)});
  // Y2 of A1: (10 + 3 * 20) / 4 = 17.5 and (10 + 20) / 2 = 15.
  expect_block({" Variable .. Y2", blanks(6) + rj("A", 8),
                blanks(6) + rj("1", 8) + blanks(4) + wgt + v12(17.5),
                blanks(18) + unw + v12(15.0)});
}

TEST_F(Means, GrandMeansHaveOneBlankRowUnderGmean) {
  run(two_factors(), {"A", "B"}, {1}, {0}, 1);
  // Weighted: (2 + 12 + 12 + 16 + 20) / 12; unweighted: (2 + 4 + 6 + 8 + 5) / 5.
  expect_block({" Combined Observed Grand Means", " Variable .. Y1", blanks(6) + "   GMEAN",
                blanks(6) + blanks(8) + blanks(4) + "    WGT." + v12(62.0 / 12.0),
                blanks(18) + "  UNWGT." + v12(5.0)});
}

TEST_F(Means, AdjustedMeansShowTheUnweightedColumnAloneAndSkipCovariates) {
  run(two_factors(), {"A", "B"}, {2, 1}, {2}, 0, 0, 1);
  // Only Y1 is a dependent variable of the analysis (NVARTE = 1); Y2 gets no table.
  expect_block({" Combined Adjusted Means for B", " Variable .. Y1", blanks(6) + rj("B", 8),
                blanks(6) + rj("1", 8) + blanks(4) + "  UNWGT." + v12(4.0),
                blanks(6) + rj("2", 8) + blanks(4) + "  UNWGT." + v12(17.0 / 3.0)});
  EXPECT_EQ(find(" Variable .. Y2"), -1);
  EXPECT_EQ(file_text(file).find("WGT. "), file_text(file).find("UNWGT. ") + 2);
}

TEST_F(Means, AdjustedMeansPrintNothingBeforeThePredictedMeans) {
  run(two_factors(), {"A", "B"}, {1}, {2}, 0, 0, 9, 0);
  EXPECT_EQ(file_text(file).find("Combined"), std::string::npos);
  EXPECT_EQ(MNVHDG.HDLEN1 <= 0, true);
}

// Four factors of two levels: no cross layout fits 72 columns, so the table is nested.
Cells four_factors() {
  Cells g;
  g.nbfac = 4;
  g.maxlev = 2;
  g.nlevs = {2, 2, 2, 2};
  for (int32 c = 0; c < 16; ++c) {
    for (int32 f = 0; f < 4; ++f) g.levels.push_back((c >> (3 - f) & 1) + 1);
    g.counts.push_back(1 + c % 3);
    g.means.push_back({static_cast<real64>(c)});
  }
  return g;
}

TEST_F(Means, NarrowFourFactorTableIsNested) {
  MNVCTL.NARROW = 1;
  run(four_factors(), {"A", "B", "C", "D"}, {1}, {15}, 1, 1);
  // Cell slot c has A = bit 3, ..., D = bit 0: cell (A1 B1 C1 D1) is 0, (A2 B1 C1 D1) is 8.
  const std::string head = " Factor" + blanks(23) + blanks(4) + "    WGT." + blanks(4) + "  UNWGT.";
  EXPECT_GE(find(head), 0) << file_text(file);
  expect_block({blanks(1) + rj("D", 8) + blanks(5) + rj("1", 8),
                blanks(2) + rj("C", 8) + blanks(5) + rj("1", 8),
                blanks(3) + rj("B", 8) + blanks(5) + rj("1", 8),
                blanks(4) + rj("A", 8) + blanks(5) + rj("1", 8) + blanks(5) + v12(0) + v12(0),
                blanks(4) + rj("A", 8) + blanks(5) + rj("2", 8) + blanks(5) + v12(8) + v12(8),
                blanks(1) + rj("D", 8) + blanks(5) + rj("1", 8),
                blanks(2) + rj("C", 8) + blanks(5) + rj("1", 8),
                blanks(3) + rj("B", 8) + blanks(5) + rj("2", 8),
                blanks(4) + rj("A", 8) + blanks(5) + rj("1", 8) + blanks(5) + v12(4) + v12(4)});
}

TEST_F(Means, LayoutSearchTakesTheFirstRowCountThatFits) {
  struct Case {
    flag narrow;
    std::vector<int32> nlev;
    bool cross;
  };
  // 12 (P(n - s) + s + 1) < W: 3 x 2 fits 72 with s = 1 (60); 5 x 2 does not (84) but fits
  // with s = 2 (48); four factors of 2 miss 120 at s = 1 (120) and fit it at s = 2 (84), but
  // miss 72 for every s (120, 84, 72, 72).
  const Case cases[] = {{1, {3, 2}, true}, {1, {5, 2}, true}, {0, {2, 2, 2, 2}, true},
                        {1, {2, 2, 2, 2}, false}};
  for (const Case& c : cases) {
    std::FILE* fresh = std::tmpfile();
    host::listing_open(fresh);
    std::swap(file, fresh);
    std::fclose(fresh);
    const int32 n = static_cast<int32>(c.nlev.size());
    int32 cells = 1;
    for (int32 l : c.nlev) cells *= l;
    std::vector<real64> means(cells, 1.0);
    std::vector<char> names = slots({"A", "B", "C", "D"});
    std::vector<char> labs(8 * 5 * n, ' ');
    const char heads[] = "    WGT.  UNWGT.";
    const int32 coltab[2] = {1, 1};
    MNVHDG = MnvHdg{};
    OMNTAB(means.data(), 2, c.nlev.data(), n, coltab, names.data(), labs.data(), heads, 0, 5,
           c.narrow, 0);
    EXPECT_EQ(file_text(file).find(" Factor") == std::string::npos, c.cross) << file_text(file);
  }
}

TEST_F(Means, TablesAreSkippedWhenTheirArraysCannotBeHad) {
  ASSERT_TRUE(host::work_init(1 << 16));
  void* W = host::work_base();
  MNVWKA.WKNSLT = WKSLOTS;
  std::memset(MNVCTL.WKNAME, ' ', sizeof MNVCTL.WKNAME);
  MNVCTL.NBFAC = 2;
  MNVCTL.MAXLEV = 3;
  MNVCTL.NCELNE = 1 << 24;   // far more cells than the work area holds
  MNVHDG.MNSMOD = 1;
  MNVHDG.OMNTBL = 1;
  MNVCTL.ABORT = 1;
  testing::internal::CaptureStderr();
  OBSMNS(static_cast<real64*>(W), static_cast<int32*>(W), static_cast<real64*>(W));
  const std::string err = testing::internal::GetCapturedStderr() + file_text(file);
  EXPECT_NE(err.find("12174"), std::string::npos) << err;
  EXPECT_EQ(MNVCTL.ABORT, 0);
  EXPECT_EQ(MNVWKA.IICELI, 0);
  EXPECT_EQ(MNVWKA.ICTNM2, 0);
  EXPECT_EQ(err.find("Combined"), std::string::npos);
}

TEST(MeansLabels, LevelLabelsAreCopiedInTableOrderRightJustified) {
  std::vector<char> catnm = slots({"a1", "a2", "", "b1", "b2", "b3"});   // MAXLEV 3
  std::vector<char> out(8 * 3 * 2, 'x');
  const int32 factors[1] = {2}, nlevs[2] = {2, 3};
  OMNLAB(catnm.data(), out.data(), 3, 3, factors, 1, nlevs);
  EXPECT_EQ(std::string(out.data(), 24), "      b1      b2      b3");
}

}  // namespace
