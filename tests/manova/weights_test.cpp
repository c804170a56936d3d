// Case weights that add up past the int32 range: the case count, the within-cells degrees of
// freedom and everything computed from them (mean squares, F, significance, power, intervals,
// the multivariate and stepdown tests, the homogeneity tests) are right and printed in full.
// The expected values were computed apart with exact rational arithmetic: a weight of 1E9 on
// a case counts it 1E9 times, so these are a one-way analysis of 4000000005 cases.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

// Two groups of 2000000003 and 2000000002 cases whose means differ by about 0.0003 against a
// standard deviation of 5: F is moderate only because the error df is some 4E9.
const char kData[] =
    "DATA LIST FREE / G Y Z W.\nBEGIN DATA\n"
    "1 10 3 1E9  1 20 5 1E9  1 14 2 3\n"
    "2 10.0003 4 1E9  2 20.0003 4.0002 1E9  2 15.0003 1 2\nEND DATA.\n"
    "WEIGHT BY W.\n";

// The numbers of the nth line (from 0) that starts with the label, read after the label.
std::vector<double> row(const Result& r, const std::string& label, int nth = 0) {
  for (const std::string& l : r.lines) {
    if (l.compare(0, label.size(), label) != 0 || nth-- > 0) continue;
    std::vector<double> v;
    std::istringstream in(l.substr(label.size()));
    for (std::string t; in >> t;) {
      char* end = nullptr;
      const double x = std::strtod(t.c_str(), &end);
      if (end != t.c_str() && *end == '\0') v.push_back(x);
    }
    return v;
  }
  return {};
}

struct Expected {
  const char* label;
  int nth;
  std::vector<double> values;
  std::vector<double> tolerance;   // half a unit of the last printed digit, or relative
};

void check(const Result& r, const std::vector<Expected>& rows) {
  for (const Expected& e : rows) {
    const std::vector<double> got = row(r, e.label, e.nth);
    ASSERT_EQ(got.size(), e.values.size()) << e.label << "\n" << r.out;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], e.values[i], e.tolerance[i]) << e.label << " column " << i;
  }
}

TEST(LargeWeights, OneWayAnalysisCountsEveryWeightedCase) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y BY G(1,2) /PRINT=CELLINFO(MEANS) HOMOGENEITY(COCHRAN)\n"
                       " /POWER F(.05) T(.05) EXACT /CINTERVAL=INDIVIDUAL(.95) /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("*****")) << r.out;
  EXPECT_FALSE(r.has("Error")) << r.out;
  EXPECT_TRUE(r.has("\n4000000005 cases accepted.\n")) << r.out;
  // Cell sizes in the means table, the whole sample too.
  EXPECT_TRUE(r.has("      5.000 2000000003 ")) << r.out;
  EXPECT_TRUE(r.has("      5.000 2000000002 ")) << r.out;
  EXPECT_TRUE(r.has("      5.000 4000000005 ")) << r.out;
  // Cochran's df is the mean cell size less one, truncated.
  EXPECT_TRUE(r.has("Cochrans C(2000000002,2) =")) << r.out;

  // SS within 100000000003 on 4000000003 df; SS between 90.000900115; F 3.600036007.
  check(r, {
      {" WITHIN CELLS", 0, {100000000003.0, 4000000003.0, 24.999999982}, {1e6, 1e8, 0.005}},
      {" G ", 0, {90.000900115, 1, 90.000900115, 3.600036007, 0.057778320},
       {0.005, 0, 0.005, 0.005, 0.0005}},
      // Noncentrality F times its df; exact power P(|N(sqrt(ncp), 1)| > 1.959964).
      {" G ", 1, {3.600036007, 0.475104646}, {5e-6, 0.0005}},
      // The deviation parameter (m1 - m2) / 2, t = -sqrt(F), two-tailed normal tail.
      {"        2 ", 0,
       {-0.00015000075, 0.00015000075 / 1.897376085, -1.897376085, 0.057778320,
        -0.00015000075 - 1.959963985 * 0.00015000075 / 1.897376085,
        -0.00015000075 + 1.959963985 * 0.00015000075 / 1.897376085, 3.600036007,
        0.475104646},
       {5e-10, 5e-6, 5e-6, 5e-6, 5e-6, 5e-6, 5e-6, 5e-4}},
  });
}

TEST(LargeWeights, MultivariateAndStepdownTestsUseTheFullErrorDf) {
  const Result r = run(std::string(kData) +
                       "MANOVA Y Z BY G(1,2) /PRINT=SIGNIF(STEPDOWN) ERROR(COR) /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("*****")) << r.out;
  EXPECT_TRUE(r.has("F(max) criterion =              50.00000 with (2,4000000003) D. F."))
      << r.out;
  // N = (dfe - p - 1) / 2 = (4000000003 - 3) / 2.
  EXPECT_TRUE(r.has("(S = 1, M = 0, N = 2000000000 )")) << r.out;
  EXPECT_TRUE(r.has("Univariate F-tests with (1,4000000003) D. F.")) << r.out;
  // The single root 5.800547916E-09 of E^-1 H gives F = root (dfe - p + 1) / p exactly.
  check(r, {
      {" Wilks", 0, {1.0, 11.601095838, 2.0, 4000000002.0, 0.0}, {5e-6, 5e-5, 0, 0.005, 0}},
      {" Y ", 1, {90.000900115, 100000000003.0, 90.000900115, 24.999999982, 3.600036007, 0.058},
       {5e-5, 5e-4, 5e-5, 5e-5, 5e-5, 5e-4}},
      {" Z ", 1, {9.9999999925, 2000000050.0012, 9.9999999925, 0.50000001213, 19.999999500, 0.0},
       {5e-5, 5e-4, 5e-5, 5e-5, 5e-5, 5e-4}},
      // Stepdown: Z after Y loses one more error df. The hypothesis MS comes from squared
      // pivots of sums near 1E11, which carry about 1E-5 of rounding.
      {" Y ", 2, {90.000900115, 24.999999982, 3.600036007, 1, 4000000003.0, 0.058},
       {1e-4, 5e-5, 1e-5, 0, 0, 5e-4}},
      {" Z ", 2, {4.899558993, 0.249950010, 19.602155652, 1, 4000000002.0, 0.0},
       {5e-5, 5e-5, 5e-5, 0, 0, 5e-4}},
  });
}

// Six cases of weight 1E9, the file that was once refused: groups 2 3 4 and 5 6 8 give
// SS between 6E9 (5/3)^2 = 1.6667E+10 and SS within 1E9 (2 + 42/9) = 6.6667E+09 on
// 5999999998 df.
TEST(LargeWeights, BalancedGroupsOfHugeWeightAreAnalysed) {
  const Result r = run(
      "DATA LIST FREE / G Y W.\nBEGIN DATA\n"
      "1 2 1E9  1 3 1E9  1 4 1E9  2 5 1E9  2 6 1E9  2 8 1E9\nEND DATA.\n"
      "WEIGHT BY W.\nMANOVA Y BY G(1,2) /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("*****")) << r.out;
  EXPECT_TRUE(r.has("\n6000000000 cases accepted.\n")) << r.out;
  const double ssw = 1e9 * 60.0 / 9.0, ssb = 6e9 * 25.0 / 9.0, msw = ssw / 5999999998.0;
  check(r, {
      {" WITHIN CELLS", 0, {ssw, 5999999998.0, msw}, {ssw * 5e-6, 1e8, 0.005}},
      {" G ", 0, {ssb, 1, ssb, ssb / msw, 0.0}, {ssb * 5e-4, 0, ssb * 5e-4, ssb / msw * 5e-4, 0}},
  });
}

// Box's M over two cells of 4E9 cases: M = nu ln|S| - sum (n - 1) ln|S_c| with nu = 8E9 - 2,
// and the F approximation kept although its second df, 1.152E+22, is far past the int32 range.
TEST(LargeWeights, BoxsMOnHugeCellsKeepsItsFApproximation) {
  const Result r = run(
      "DATA LIST FREE / G Y Z W.\nBEGIN DATA\n"
      "1 10 3 1E9  1 20 5 1E9  1 14 2 1E9  1 12 6 1E9\n"
      "2 10 4 1E9  2 21 4 1E9  2 15 1 1E9  2 13 7 1E9\nEND DATA.\n"
      "WEIGHT BY W.\nMANOVA Y Z BY G(1,2) /PRINT=HOMOGENEITY(BOXM) /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("\n8000000000 cases accepted.\n")) << r.out;
  // Cell determinants 32.750000016 and 70.593750035, pooled 52.828125026.
  EXPECT_TRUE(r.has(" Boxs M =                     752971451.60\n")) << r.out;
  // chi = (1 - a1) M with a1 = 2.708333334E-10; F nears chi / 3.
  EXPECT_TRUE(r.has(" F WITH (3,1.1520E+22) DF =   250990483.80, P =  0.000")) << r.out;
  EXPECT_TRUE(r.has(" Chi-Square with 3 DF =       752971451.40, P =  0.000")) << r.out;
  EXPECT_TRUE(r.has("Univariate F-tests with (1,7999999998) D. F.")) << r.out;
}

}  // namespace
