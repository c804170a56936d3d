// Row codes of the character box plots, the box statistics of one cell and the half-normal
// plot of the error correlations, against codes and values worked out by hand or apart
// (Python's NormalDist for the half-normal expected values).
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/charts/svg.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"
#include "manova/signif/fzplot.h"
#include "app/startup.h"

namespace {

TEST(BoxRows, CodesOfTheCharacterBox) {
  struct Case {
    std::vector<real32> positions;
    std::vector<int32> codes;   // rows 1 to 20
  };
  // One value: a box of one row.
  std::vector<int32> one(20, 20);
  one[4] = 7;
  // Hinges at rows 8 and 12 (positions 8 and 12), median at 10, one range 4: the values at
  // rows 1 and 20 lie beyond 1.5 ranges (extremes), rows 2-3 and 17-18 are between one and
  // 1.5 ranges, 4-7 and 13-16 within one range.
  const std::vector<int32> extremes = {21, 10, 10, 0, 0, 0, 0, 2, 6, 1,
                                       6, 4, 0, 0, 0, 0, 10, 10, 20, 21};
  // Values at rows 3 and 17 are outliers; the whiskers end at the hinges.
  const std::vector<int32> outliers = {20, 10, 11, 0, 0, 0, 0, 2, 6, 1,
                                       6, 4, 0, 0, 0, 0, 11, 10, 20, 20};
  // A whisker from row 5 to the lower hinge, the median on the upper hinge.
  const std::vector<int32> whisker = {20, 10, 10, 0, 9, 8, 8, 2, 6, 6,
                                      6, 5, 0, 0, 0, 0, 10, 10, 20, 20};
  const Case cases[] = {
      {{5.0f}, one},
      {{1, 8, 9, 10, 11, 12, 20}, extremes},
      {{3, 8, 9, 10, 11, 12, 17.4f}, outliers},
      {{5, 8, 9, 12, 12, 12, 12}, whisker},
  };
  for (const Case& c : cases) {
    std::vector<int32> codes(20, -1);
    BOXROW(c.positions.data(), static_cast<int32>(c.positions.size()), codes.data(), 20);
    EXPECT_EQ(codes, c.codes) << c.positions.size() << " values from " << c.positions[0];
  }
}

TEST(BoxCell, TiesArePooledAndOnlyTheValuesOutsideTheWhiskersStay) {
  // 1 2 3 5 5 5 100 with unit weights: distinct 1 2 3 5 100, W 7; Q1 2, median 5, Q3 5;
  // inner fences -1 and 8 (outer -2.5 and 9.5): 100 is the one value outside, one case.
  std::vector<real64> values = {5, 1, 5, 5, 2, 3, 100, 0, 0, 0, 0, 0, 0, 0};
  std::vector<real64> weights = {1, 1, 1, 1, 1, 1, 1};
  real64* counts = values.data() + 7;
  for (int i = 0; i < 7; ++i) counts[i] = 10 + i;   // case numbers, sorted along
  real64 result[12], total = 0;
  int32 nout = -1, status = -1;
  BOXCST(7, 7, values.data(), weights.data(), counts, result, total, nout, nullptr, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(total, 7.0);
  EXPECT_EQ(result[4], 2.0);
  EXPECT_EQ(result[3], 5.0);
  EXPECT_EQ(result[5], 5.0);
  EXPECT_EQ(result[7], 5.0);
  EXPECT_EQ(result[8], 1.0);
  ASSERT_EQ(nout, 1);
  EXPECT_EQ(values[0], 100.0);
  EXPECT_EQ(counts[0], 1.0);
  EXPECT_GE(values[0], result[10]);   // beyond the outer fence: an extreme value

  // Values that are all system-missing leave no box.
  std::vector<real64> gone = {CMNGLB.SYSMVL, CMNGLB.SYSMVL, 0, 0};
  std::vector<real64> w2 = {1, 1};
  BOXCST(2, 2, gone.data(), w2.data(), gone.data() + 2, result, total, nout, nullptr, status);
  EXPECT_EQ(status, 1);
}

class HalfNormal : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  std::string folder;
  void SetUp() override {
    kora::koracom_start();
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    for (auto& pair : MNVCTL.PLTSIZ) pair[0] = 40, pair[1] = 25;
    MNVCTL.MISVAL = CMNGLB.SYSMVL;
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(500, 132);
    host::command_start("MANOVA");
    CMNGLB.LINLFT = CMNGLB.PAGLEN;
    ASSERT_TRUE(host::work_init(1 << 20));
    char dir[] = "/tmp/kora_zplot_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    host::charts_enable(true);
    host::charts_folder(folder);
    int32 status = 0;
    XYBEG(host::work_base(), 1, status);
  }
  void TearDown() override {
    XYENDF(host::work_base());
    host::charts_folder("");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    host::listing_open(nullptr);
    std::fclose(file);
  }
};

TEST_F(HalfNormal, AbsoluteFisherZAgainstHalfNormalOrderStatistics) {
  // Correlations of four variables: 0.5 and -0.5 give the same z, 0 gives 0, a correlation
  // of 1 the largest finite z, |0.5 ln(eps / 2)|, and a missing one no point.
  const int32 p = 4;
  std::vector<real64> r(16, 0.0);
  auto at = [&](int i, int j) -> real64& { return r[static_cast<size_t>((i - 1) + (j - 1) * p)]; };
  at(1, 2) = 0.5, at(1, 3) = -0.5, at(1, 4) = 0.0, at(2, 3) = 1.0, at(2, 4) = CMNGLB.SYSMVL,
  at(3, 4) = 0.2;
  MNVHDG.DFERR = 10;
  std::vector<int32> grid(2000, 0);
  std::vector<real32> z(6), e(6);
  FZPLOT(r.data(), p, p, nullptr, grid.data(), 2000, z.data(), e.data(),
         reinterpret_cast<int32*>(host::work_base()));
  const host::ChartSeries& s = host::chart_last_produced().series.at(0);
  const real64 wantz[] = {0, 0.2027325540540822, 0.5493061443340548, 0.5493061443340548,
                          8.317766166719343};
  const real64 wante[] = {0.12158738275048289, 0.37228936046519095, 0.6493239131864659,
                          0.9891686273406349, 1.517929159594277};
  ASSERT_EQ(s.x.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(s.x[k], wantz[k], 2e-6 * (1 + wantz[k])) << k;
    EXPECT_NEAR(s.y[k], wante[k], 2e-6) << k;
  }
}

TEST_F(HalfNormal, TwoVariablesGiveOnePointAndNoErrorDegreesOfFreedomNoPlot) {
  std::vector<real64> r = {1.0, 0.3, 0.3, 1.0};
  std::vector<int32> grid(2000, 0);
  std::vector<real32> z(1), e(1);
  MNVHDG.DFERR = 5;
  const size_t before = host::charts_written().size();
  FZPLOT(r.data(), 2, 2, nullptr, grid.data(), 2000, z.data(), e.data(),
         reinterpret_cast<int32*>(host::work_base()));
  ASSERT_EQ(host::charts_written().size(), before + 1);
  const host::ChartSeries& s = host::chart_last_produced().series.at(0);
  ASSERT_EQ(s.y.size(), 1u);
  EXPECT_NEAR(s.y[0], 0.5659488219328631, 1e-6);   // the percentile of 5/7
  MNVHDG.DFERR = 0;
  FZPLOT(r.data(), 2, 2, nullptr, grid.data(), 2000, z.data(), e.data(),
         reinterpret_cast<int32*>(host::work_base()));
  EXPECT_EQ(host::charts_written().size(), before + 1);
}

}  // namespace
