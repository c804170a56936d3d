// The character plot engine and the normal probability plot: grid geometry, ticks and labels,
// counted and drawn points, plots printed abreast or one below the other, and the plotted
// positions of a weighted normal plot against values worked out apart (Python's NormalDist).
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/charts/svg.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

constexpr char FRAME[] = " --::+    ";

real32 header(const std::vector<int32>& buf, int k) {
  real32 v;
  std::memcpy(&v, &buf[static_cast<size_t>(k - 1)], sizeof v);
  return v;
}

// Line l of the grid (from 1), lc characters long.
std::string grid_line(const std::vector<int32>& buf, int l) {
  const int lc = static_cast<int>(header(buf, 17));
  return std::string(reinterpret_cast<const char*>(buf.data()) + 160 + (l - 1) * lc,
                     static_cast<size_t>(lc));
}

class PlotEngine : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  void SetUp() override {
    kora::koracom_start();
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(500, 200);
    host::command_start("MANOVA");
    CMNGLB.LINLFT = CMNGLB.PAGLEN;
    CMNGLB.ERRFLG = 0;
    MNVWKA.DSGTOT = 1;
  }
  void TearDown() override {
    host::listing_open(nullptr);
    std::fclose(file);
  }
  // A plot of the square 0..100 by 0..10 with NX by NY positions.
  std::vector<int32> plot(int nx, int ny, int32 size, int32& status) {
    std::vector<int32> buf(static_cast<size_t>(std::max(size, 1)) + 8, 0);
    CHPLOT(buf.data(), size, 0.0f, 100.0f, 0.0f, 10.0f, 0, 0, nx, ny, "HORIZONTAL", 10,
           "VERTICAL", 8, "TITLE", 5, FRAME, status);
    return buf;
  }
};

TEST_F(PlotEngine, GridGeometryAndTheBufferSizeItNeeds) {
  int32 status = 0;
  // NX 60, NY 20: 18 words (72 characters) a line, 29 lines printed, 40 + 18 * 35 words.
  auto buf = plot(60, 20, 700, status);
  EXPECT_EQ(status, 700 - (40 + 18 * 35));
  EXPECT_EQ(header(buf, 15), 29.0f);
  EXPECT_EQ(header(buf, 16), 18.0f);
  EXPECT_EQ(header(buf, 17), 72.0f);
  EXPECT_EQ(header(buf, 18), 160.0f + 72 * 23 + 11);
  EXPECT_EQ(MNVCTL.CHPWRD, 4);
  struct Case {
    int32 size, status;
  };
  for (const Case c : {Case{39, -1}, Case{40 + 18 * 35 - 1, -2}, Case{40 + 18 * 35, 0}}) {
    plot(60, 20, c.size, status);
    EXPECT_EQ(status, c.status) << c.size;
  }
}

TEST_F(PlotEngine, FrameTicksAndLabelsStandWhereTheScaleSaysAndLabelsAlternateLines) {
  int32 status = 0;
  auto buf = plot(40, 20, 2000, status);
  ASSERT_GE(status, 0);
  // 0..100 over 41 positions takes step 5 from 0: position k stands for 5 k.
  EXPECT_EQ(header(buf, 9), 5.0f);
  EXPECT_EQ(header(buf, 10), 0.0f);
  // 0..10 over 21 positions: step 0.5 from 0.
  EXPECT_EQ(header(buf, 11), 0.5f);
  EXPECT_EQ(header(buf, 12), 0.0f);
  const std::string top = grid_line(buf, 3), bottom = grid_line(buf, 20 + 5);
  EXPECT_EQ(top[9], '+');        // corner, column 10
  EXPECT_EQ(top[10], '+');       // tick at position 0 (index 0, a multiple of 5)
  EXPECT_EQ(top[11], '-');
  EXPECT_EQ(top[15], '+');       // index 5
  EXPECT_EQ(top[40 + 11], '+');  // right corner, column NX + 12
  EXPECT_EQ(bottom[11], '-');
  // Index 5 (value 25) is labelled one line above index 10 (value 50); each label ends in
  // its tick's column.
  const std::string odd = grid_line(buf, 20 + 6), even = grid_line(buf, 20 + 7);
  EXPECT_EQ(odd.substr(14, 2), "25");
  EXPECT_EQ(even.substr(19, 2), "50");
  EXPECT_EQ(even.substr(9, 2), " 0");
  EXPECT_EQ(odd.find("50"), std::string::npos);
  // The vertical axis: index 10 (value 5) at row 10, line NY + 4 - 10, in columns 2 to 8.
  EXPECT_EQ(grid_line(buf, 20 + 4 - 10).substr(1, 9), "      5 +");
  EXPECT_EQ(grid_line(buf, 20 + 4 - 5).substr(1, 9), "    2.5 +");
  EXPECT_NE(grid_line(buf, 1).find("TITLE"), std::string::npos);
  EXPECT_NE(grid_line(buf, 20 + 9).find("HORIZONTAL"), std::string::npos);
}

TEST_F(PlotEngine, CountSymbolsAndTheFixedSymbol) {
  struct Case {
    int32 points, mode;
    char shown;
  };
  for (const Case c : {Case{1, 0, '1'}, Case{3, 0, '3'}, Case{8, 0, '8'}, Case{9, 0, 'A'},
                       Case{19, 0, 'K'}, Case{20, 0, '*'}, Case{40, 0, '*'}, Case{3, 1, 'o'}}) {
    int32 status = 0;
    auto buf = plot(40, 20, 2000, status);
    std::vector<real32> x(static_cast<size_t>(c.points), 50.0f), y(x.size(), 5.0f);
    CHPLAX(buf.data(), x.data(), 1, y.data(), 1, 0, 0, c.points, "o", c.mode);
    // 50 is position 10, 5 is row 10.
    EXPECT_EQ(grid_line(buf, 20 + 4 - 10)[10 + 10], c.shown) << c.points << " " << c.mode;
  }
}

TEST_F(PlotEngine, PointsOutsideTheRangeLandOnTheEdgesAndAreCounted) {
  int32 status = 0;
  auto buf = plot(40, 20, 2000, status);
  const real32 x[] = {150.0f, -3.0f, 50.0f};
  const real32 y[] = {5.0f, 5.0f, 20.0f};
  CHPLAX(buf.data(), x, 1, y, 1, 0, 0, 3, "o", 1);
  EXPECT_EQ(grid_line(buf, 14)[10 + 40], 'o');   // above: the last data column
  EXPECT_EQ(grid_line(buf, 14)[9], 'o');         // below: the left frame
  EXPECT_EQ(grid_line(buf, 4)[10 + 10], 'o');    // above the vertical range: the top row
  EXPECT_EQ(header(buf, 20), 3.0f);
}

TEST_F(PlotEngine, TheLargestValueNeverFallsPastTheLastPosition) {
  // 0..40.8 over 41 positions: a step of 1 would leave 40.8 at position 41; the engine takes
  // the scale that keeps it within the grid.
  std::vector<int32> buf(2000, 0);
  int32 status = 0;
  CHPLOT(buf.data(), 2000, 0.0f, 40.8f, 0.0f, 1.0f, 0, 0, 40, 20, "X", 1, "Y", 1, "T", 1, FRAME,
         status);
  ASSERT_GE(status, 0);
  const real32 x[] = {40.8f}, y[] = {0.5f};
  CHPLAX(buf.data(), x, 1, y, 1, 0, 0, 1, "o", 1);
  EXPECT_EQ(header(buf, 20), 0.0f);
  const real64 col = (40.8 - header(buf, 10)) / header(buf, 9) + 0.5;
  EXPECT_LE(static_cast<int>(col), 40);
}

TEST_F(PlotEngine, TwoPlotsPrintAbreastOnlyWhenTheyFitThePlotWidth) {
  struct Case {
    int32 nx, ny, indent1, indent2, width;
    bool abreast;
  };
  for (const Case c : {Case{60, 20, 0, 2, 146, true}, Case{60, 20, 0, 2, 145, false},
                       Case{40, 25, 1, 1, 133, true}, Case{40, 25, 1, 1, 70, false}}) {
    std::fclose(file);
    file = std::tmpfile();
    host::listing_open(file);
    CMNGLB.LINLFT = CMNGLB.PAGLEN;
    MNVCTL.PLTWID = c.width;
    MNVCTL.LSTCPY = CMNGLB.LSTUNT;
    std::vector<int32> area(4000, 0);
    int32 status = 0;
    CHPLOT(area.data(), 2000, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, c.nx, c.ny, "X", 1, "Y", 1, "ONE", 3,
           FRAME, status);
    ASSERT_GE(status, 0);
    CHPLOT(area.data() + 2000, 2000, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, c.nx, c.ny, "X", 1, "Y", 1,
           "TWO", 3, FRAME, status);
    ASSERT_GE(status, 0);
    const int32 locs[] = {1, 2001}, indents[] = {c.indent1, c.indent2};
    CHPGRD(area.data(), locs, indents, 2, NEEDPG, NEEDLN);
    const std::string out = file_text(file);
    size_t one = 0, two = 0, same = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const bool a = line.find("ONE") != std::string::npos, b = line.find("TWO") != std::string::npos;
      one += a, two += b, same += a && b;
    }
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(two, 1u);
    EXPECT_EQ(same == 1, c.abreast) << c.width << "\n" << out;
    // Each plot prints NY + 9 lines, blank or not; trailing blanks are dropped.
    const int lc = 4 * ((c.nx + 15) / 4);
    const size_t at = out.find("TWO");
    ASSERT_NE(at, std::string::npos);
    const size_t column = at - out.rfind('\n', at) - 1;
    const size_t want = c.abreast ? c.indent1 + lc + c.indent2 : c.indent2;
    EXPECT_EQ(column, want + (c.nx + 24 - 3) / 2 - 1) << c.width;
  }
}

// A weighted normal plot in the work area: the chart's points are the pooled distinct values
// against their expected normal values, or their deviations from them, from ranks of the
// summed weights; the plain chart carries the reference line.
class NormalPlot : public PlotEngine {
 protected:
  void SetUp() override {
    PlotEngine::SetUp();
    ASSERT_TRUE(host::work_init(1 << 20));
    MNVWKA.WKNSLT = WKSLOTS;
    std::memset(MNVCTL.WKNAME, ' ', sizeof MNVCTL.WKNAME);
    host::charts_enable(true);
    char folder[] = "/tmp/kora_npplot_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    host::charts_folder(folder_);
    int32 status = 0;
    XYBEG(host::work_base(), 1, status);
    host::work_call_begin();
  }
  void TearDown() override {
    EXPECT_EQ(host::work_call_end(), 0);
    XYENDF(host::work_base());
    host::charts_folder("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    PlotEngine::TearDown();
  }
  std::string folder_;
  flag run(int32 kind, std::vector<real32> v, std::vector<real32> w, std::vector<int32>& buf) {
    buf.assign(1000, 0);
    real32 lo = v[0], hi = v[0];
    for (real32 x : v) lo = std::min(lo, x), hi = std::max(hi, x);
    flag charplot = 0;
    real32 scratch[8];
    void* W = host::work_base();
    NPPLOT(v.data(), static_cast<int32>(v.size()), lo, hi, 0.0f, 0.0f, scratch, buf.data(), 1000,
           kind, kind == 1, "VALUES", 6, 40, 35, W, "Y       ", charplot, w.data(),
           kind == 1 ? 3 : 5, W, 0, W);
    return charplot;
  }
};

TEST_F(NormalPlot, WeightedTiesWithALargeOffsetGiveThePositionsWorkedOutApart) {
  // Distinct values 1000001 (weights 2), 1000002 (1 + 3), 1000004 (1.5): total 7.5, ranks
  // 1.5, 4.5 and 7.25, p = rank / 8.5; mean 1000002.1333, sd 1.1001165 (frequency weights).
  const std::vector<real32> v = {1000002, 1000004, 1000001, 1000002};
  const std::vector<real32> w = {1, 1.5, 2, 3};
  const real64 expected[] = {-0.9288994916472707, 0.07379127380827269, 1.0491313979639711};
  const real64 deviation[] = {-0.10129439057592837, -0.1949905540449265, 0.6476585257724656};
  const real64 mean = 1000002.1333333333, sd = 1.1001165439426908;
  std::vector<int32> buf;
  for (int32 kind : {1, 3}) {
    EXPECT_EQ(run(kind, v, w, buf), 0) << "the chart was produced";
    const host::ChartDrawing& d = host::chart_last_produced();
    ASSERT_GE(d.series.size(), 1u);
    const host::ChartSeries& s = d.series[0];
    ASSERT_EQ(s.x.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(s.x[k], 1000001.0 + (k == 2 ? 3 : static_cast<real64>(k)));
      EXPECT_NEAR(s.y[k], kind == 1 ? expected[k] : deviation[k], 2e-6) << kind << " " << k;
    }
    if (kind == 1) {
      // The reference line: standardized value equals expected normal value.
      ASSERT_EQ(d.series.size(), 2u);
      ASSERT_EQ(d.series[1].x.size(), 2u);
      for (size_t k = 0; k < 2; ++k)
        EXPECT_NEAR(d.series[1].x[k], mean + sd * d.series[1].y[k], 1e-3);
      EXPECT_NEAR(d.series[1].y[0], expected[0], 2e-6);
      EXPECT_NEAR(d.series[1].y[1], expected[2], 2e-6);
      EXPECT_TRUE(d.yref.empty());
    } else {
      EXPECT_EQ(d.series.size(), 1u);
      EXPECT_EQ(d.yref, std::vector<real64>{0.0});
    }
  }
}

TEST_F(NormalPlot, UnitWeightsRankTiesByTheirMeanPosition) {
  // 1, 2, 2, 3: weights 1, 2, 1, ranks 1, 2.5, 4 of W = 4, p = 0.2, 0.5, 0.8.
  std::vector<int32> buf;
  run(1, {2, 1, 3, 2}, {1, 1, 1, 1}, buf);
  const host::ChartSeries& s = host::chart_last_produced().series[0];
  ASSERT_EQ(s.y.size(), 3u);
  EXPECT_NEAR(s.y[0], -0.8416212335729142, 1e-6);
  EXPECT_NEAR(s.y[1], 0.0, 1e-7);
  EXPECT_NEAR(s.y[2], 0.8416212335729144, 1e-6);
  // The character plot holds a "*" for every distinct value, none counted.
  int stars = 0;
  for (int l = 4; l <= 35 + 4; ++l)
    for (char ch : grid_line(buf, l).substr(10, 41)) stars += ch == '*';
  EXPECT_EQ(stars, 3);
}

TEST_F(NormalPlot, ARefusedChartAsksForTheCharacterPlotAndNoSpreadGivesAMessage) {
  std::vector<int32> buf;
  host::charts_enable(false);
  EXPECT_EQ(run(1, {1, 2, 3}, {1, 1, 1}, buf), 1);
  host::charts_enable(true);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(1, {4, 4, 4}, {1, 1, 1}, buf), 0);
  const std::string said = testing::internal::GetCapturedStdout() +
                           testing::internal::GetCapturedStderr() + file_text(file);
  EXPECT_NE(said.find("12263"), std::string::npos) << said;
}

// The normal plots of every variable from the cases of the group: each variable's values keep
// their own cases' weights, although the plot of the one before sorted its values with them.
TEST_F(NormalPlot, EachVariableKeepsItsOwnCasesWeights) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  C.NDEP = 2;
  C.RECLEN = 7;
  C.DZERO = 1e-8;
  C.PLTSIZ[1][0] = 40, C.PLTSIZ[1][1] = 35;
  C.PLTWID = 133;
  void* W = host::work_base();
  int32 grids = 0;
  K.PLGRSZ = 40 + 13 * 50;
  ASSERT_FALSE(WKALOC("NAMES ", K.IDEPNM, 4, 4, W));
  ASSERT_FALSE(WKALOC("DICIDX", K.IDEPVX, 2, 4, W));
  ASSERT_FALSE(WKALOC("TOTSD ", K.ITOTSD, 2, 8, W));
  ASSERT_FALSE(WKALOC("GMEAN ", K.IGMEAN, 2, 8, W));
  ASSERT_FALSE(WKALOC("GRIDS ", grids, 2 * K.PLGRSZ, 4, W));
  int32* Wi = static_cast<int32*>(W);
  real64* Wr = static_cast<real64*>(W);
  std::memcpy(Wi + K.IDEPNM - 1, "V1      V2      ", 16);
  Wi[K.IDEPVX - 1] = Wi[K.IDEPVX] = 0;
  Wr[K.ITOTSD - 1] = Wr[K.ITOTSD] = 1.0;
  // Four cases: V1 4 3 2 1, V2 10 30 20 40, weights 1 2 3 1 (column NDEP + 3).
  const int32 n = 4;
  std::vector<real32> idata(static_cast<size_t>(n) * 7, 0.0f);
  const real32 v1[] = {4, 3, 2, 1}, v2[] = {10, 30, 20, 40}, w[] = {1, 2, 3, 1};
  for (int i = 0; i < n; ++i) {
    idata[static_cast<size_t>(i)] = v1[i];
    idata[static_cast<size_t>(n + i)] = v2[i];
    idata[static_cast<size_t>(4 * n + i)] = w[i];
  }
  std::vector<real32> vec1(16), vec2(16);
  NRMPLT(idata.data(), n, 7, vec1.data(), vec2.data(), Wr, Wi, Wi + grids - 1);
  // The chart produced last is V2's detrended plot: 10, 20, 30, 40 with weights 1, 3, 2, 1.
  const host::ChartSeries& s = host::chart_last_produced().series.at(0);
  const real64 want[] = {-0.31350072904679194, -0.12051566886246473, 0.09676363265445065,
                         0.4598857399890721};
  ASSERT_EQ(s.y.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(s.y[k], want[k], 2e-6) << k;
  for (const char* name : {"GRIDS ", "GMEAN ", "TOTSD ", "DICIDX", "NAMES "}) WKFREE(CText(name, 6), W);
}

}  // namespace
