// Predicted means and casewise residuals of MANOVA through kora, against an independent
// least-squares fit (numpy) of the unbalanced two-factor design with a covariate: the model
// y = constant + DIET + SEX + b START fitted to the cases.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "file_text.h"
#include "kora_run.h"
#include "svg_render.h"

namespace {

using koratest::numbers;
using koratest::Result;
using koratest::run;

// Unequal cells (3, 2, 4, 3, 2, 4 cases); the first case has a missing FEED, so it is left out
// and the listing's case numbers start at 2.
const char* kPigs =
    "DATA LIST FREE / DIET SEX START GAIN FEED.\n"
    "BEGIN DATA\n"
    "1 1 20.0 9.0 .\n"
    "1 1 20.1 9.2 31.0   1 1 21.4 9.9 32.5   1 1 19.0 8.7 30.2   1 2 22.3 8.8 30.9\n"
    "1 2 20.8 8.1 29.4   2 1 19.7 10.6 33.1  2 1 21.9 11.4 34.8  2 1 20.4 10.9 33.6\n"
    "2 1 22.6 11.8 35.2  2 2 21.1 10.0 32.0  2 2 19.5 9.4 31.1   2 2 20.0 9.6 31.7\n"
    "3 1 20.9 12.1 36.0  3 1 21.7 12.6 36.9  3 2 19.8 11.0 34.2  3 2 22.0 11.9 35.5\n"
    "3 2 21.2 11.4 34.9  3 2 20.3 11.1 34.4\n"
    "END DATA.\n";

// Observed, adjusted (covariate at the average of the cells' predicted START), estimated (at
// the cell's own mean START), raw and standardized residual of each cell, from numpy.
const char* kGainRows[] = {
    "   SEX                    1                  9.26667       9.41635       9.16353       0.10314       0.69969",
    "   SEX                    2                  8.45000       8.31823       8.60471      -0.15471      -1.04953",
    "   SEX                    1                 11.17500      11.02739      11.15792       0.01708       0.11587",
    "   SEX                    2                  9.66667       9.92927       9.68944      -0.02277      -0.15450",
    "   SEX                    1                 12.35000      12.34985      12.53887      -0.18887      -1.28128",
    "   SEX                    2                 11.35000      11.25174      11.25557       0.09443       0.64064",
};
const char* kFeedRows[] = {
    "   SEX                    1                 31.23333      31.57936      31.11115       0.12218       0.46120",
    "   SEX                    2                 30.15000      29.80274      30.33327      -0.18327      -0.69181",
    "   SEX                    1                 36.45000      36.37967      36.72970      -0.27970      -1.05582",
};

void expect_rows(const Result& r, const char* const* rows, size_t n) {
  for (size_t k = 0; k < n; ++k) EXPECT_TRUE(r.has(rows[k])) << rows[k] << "\n" << r.out;
}

TEST(PredictedMeans, CellMeansAgreeWithTheLeastSquaresFit) {
  const Result multi = run(std::string(kPigs) +
                           "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START /PMEANS"
                           " /DESIGN=DIET SEX.\n");
  ASSERT_EQ(multi.status, 0) << multi.out;
  EXPECT_TRUE(multi.has(" Variable .. FEED")) << multi.out;
  expect_rows(multi, kGainRows, std::size(kGainRows));
  expect_rows(multi, kFeedRows, std::size(kFeedRows));
  EXPECT_TRUE(multi.has("  DIET                   2")) << multi.out;
  // The univariate analysis takes its coefficient from the error slot: the same rows. Without
  // FEED the first case is no longer missing, so it goes.
  std::string pigs = kPigs;
  pigs.erase(pigs.find("1 1 20.0 9.0 .\n"), 15);
  const Result uni = run(pigs +
                         "MANOVA GAIN BY DIET(1,3) SEX(1,2) WITH START /PMEANS=VARIABLES(GAIN)"
                         " /DESIGN=DIET SEX.\n");
  ASSERT_EQ(uni.status, 0) << uni.out;
  expect_rows(uni, kGainRows, std::size(kGainRows));
}

// The combined tables average the cells' adjusted means, unweighted, over the levels left out
// of the table: numpy fits y = constant + DIET + SEX + b START, takes each cell's fit at the
// unweighted average G of the cells' predicted START and averages those per level.
TEST(PredictedMeans, CombinedTablesAverageTheAdjustedCellMeans) {
  const Result r = run(std::string(kPigs) +
                       "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START"
                       " /PMEANS=TABLES(SEX DIET) /DESIGN=DIET SEX.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  struct Table {
    const char* title;
    const char* variable;
    std::vector<const char*> rows;
  };
  const Table tables[] = {
      {"Combined Adjusted Means for SEX", "GAIN", {"10.93120", " 9.83308"}},
      {"Combined Adjusted Means for SEX", "FEED", {"33.94802", "32.17141"}},
      {"Combined Adjusted Means for DIET", "GAIN", {" 8.86729", "10.47833", "11.80080"}},
      {"Combined Adjusted Means for DIET", "FEED", {"30.69105", "32.99674", "35.49136"}},
  };
  for (const Table& t : tables) {
    std::string block = std::string(" Variable .. ") + t.variable + "\n";
    block += std::strcmp(t.title + 28, "SEX") == 0 ? "           SEX\n" : "          DIET\n";
    for (size_t l = 0; l < t.rows.size(); ++l)
      block += "             " + std::to_string(l + 1) + "      UNWGT.    " + t.rows[l] + "\n";
    const size_t at = r.out.find(t.title);
    ASSERT_NE(at, std::string::npos) << t.title << "\n" << r.out;
    EXPECT_NE(r.out.find(block, at), std::string::npos) << block << "\n" << r.out;
  }
}

// Without a covariate the adjusted and the estimated means are both the model's cell mean;
// in the saturated design that is the observed mean itself and every residual is zero.
TEST(PredictedMeans, WithoutCovariatesAdjustedEqualsEstimated) {
  const Result r = run(std::string(kPigs) +
                       "MANOVA GAIN BY DIET(1,3) SEX(1,2) /PMEANS /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("   SEX                    2                  8.45000       8.45000       "
                    "8.45000       0.00000       0.00000"))
      << r.out;
}

// Observed and predicted values of cases 2 to 7 (the data's first case is missing), from the
// same fit: the cell's model value moved along the regression to the case's own START.
TEST(CasewiseResiduals, PredictedValuesAgreeWithTheLeastSquaresFit) {
  const Result r = run(std::string(kPigs) +
                       "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START /RESIDUALS=CASEWISE"
                       " /DESIGN=DIET SEX.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const char* rows[] = {
      "        2            9.20000          9.13754          0.06246          0.42374",
      "        3            9.90000          9.64435          0.25565          1.73436",
      "        4            8.70000          8.70870         -0.00870         -0.05903",
      "        5            8.80000          8.89709         -0.09709         -0.65870",
      "        6            8.10000          8.31232         -0.21232         -1.44037",
      "        7           10.60000         10.59263          0.00737          0.04997",
  };
  expect_rows(r, rows, std::size(rows));
  EXPECT_EQ(r.count("Observed and Predicted Values for Each Case"), 2) << r.out;
  EXPECT_TRUE(r.has("Dependent Variable.. FEED")) << r.out;
  EXPECT_FALSE(r.has("        1            9.0")) << r.out;   // the case left out has no row
}

TEST(PredictedMeans, TheConstantInAnEffectIsNoted) {
  const Result r = run(std::string(kPigs) +
                       "MANOVA GAIN BY DIET(1,3) SEX(1,2) WITH START /PMEANS /RESIDUALS=CASEWISE"
                       " /DESIGN=CONSPLUS DIET SEX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<int> got = numbers(r.out);
  EXPECT_NE(std::find(got.begin(), got.end(), 12165), got.end()) << r.out;
  EXPECT_NE(std::find(got.begin(), got.end(), 12166), got.end()) << r.out;
  EXPECT_FALSE(r.has("Message text not available")) << r.out;
  EXPECT_FALSE(r.has("Obs. Mean")) << r.out;
  EXPECT_FALSE(r.has("Case No.")) << r.out;
}

// Matrix input has cell statistics but no cases: predicted means yes, casewise values no.
TEST(PredictedMeans, MatrixInputHasMeansButNoCases) {
  const Result r = run(std::string(kPigs) +
                       "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START /MATRIX=OUT(*)"
                       " /DESIGN=DIET SEX.\n"
                       "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START /MATRIX=IN(*)"
                       " /PMEANS /RESIDUALS=CASEWISE /DESIGN=DIET SEX.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  expect_rows(r, kGainRows, std::size(kGainRows));
  EXPECT_FALSE(r.has("Case No.")) << r.out;
}

}  // namespace

namespace {

struct Folder {
  std::string path;
  Folder() {
    char dir[] = "/tmp/kora_pmn_XXXXXX";
    if (::mkdtemp(dir)) path = dir;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::vector<std::string> charts_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".svg") found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

// Two plots and two charts per PMEANS variable; per dependent variable four scatterplots and
// two normal plots, with four charts. Every chart renders.
TEST(PredictedPlots, EveryPlotHasItsCharacterFormAndEveryChartRenders) {
  Folder folder;
  const Result r = run(std::string(kPigs) +
                           "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START"
                           " /PLOT=PMEANS RESIDUALS /DESIGN=DIET SEX.\n",
                       "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(" Plot of Observed(O), Adjusted(A), and Estimated(E) Means"), 2) << r.out;
  EXPECT_EQ(r.count(" Plot of Standardized Mean Residuals"), 2) << r.out;
  // Cell 2 of GAIN: adjusted 8.318 below observed 8.45 below estimated 8.605, on the scale
  // from 8.3 by 0.05 per column.
  EXPECT_TRUE(r.has("     2          A  O  E\n")) << r.out;
  EXPECT_EQ(r.count("Observed VS. Predicted Values for GAIN"), 1) << r.out;
  EXPECT_EQ(r.count("Case Number VS. Std. Residuals for FEED"), 1) << r.out;
  EXPECT_EQ(r.count("Normal Q-Q Plot"), 4) << r.out;   // two plain, two detrended
  EXPECT_EQ(r.count("Detrended Normal Q-Q Plot"), 2) << r.out;
  EXPECT_FALSE(r.has("Warning 12199")) << r.out;
  const std::vector<std::string> charts = charts_in(folder.path);
  EXPECT_EQ(charts.size(), 2u * 2 + 4u * 2) << r.out;
  if (!koratest::svg_renderer_present()) GTEST_SKIP() << "rsvg-convert is not installed";
  for (const std::string& chart : charts) {
    std::string why;
    EXPECT_TRUE(koratest::svg_renders(chart, why)) << chart << ": " << why;
  }
}

// The texts of a chart: its bold title, its caption at the foot, its horizontal axis title.
struct ChartTexts {
  std::string title, caption, xaxis;
};

ChartTexts texts_of(const std::string& svg) {
  static const std::regex kTitle("font-size=\"16\" text-anchor=\"middle\" font-weight=\"bold\">([^<]*)<");
  static const std::regex kCaption("font-size=\"11\" text-anchor=\"start\">([^<]*)<");
  static const std::regex kAxis("font-size=\"13\" text-anchor=\"middle\">([^<]*)<");
  ChartTexts t;
  std::smatch m;
  if (std::regex_search(svg, m, kTitle)) t.title = m[1];
  if (std::regex_search(svg, m, kCaption)) t.caption = m[1];
  if (std::regex_search(svg, m, kAxis)) t.xaxis = m[1];
  return t;
}

// Each chart of the predicted means and the residuals says what it shows: no two share a
// title, and the title and caption name the chart's own content.
TEST(PredictedPlots, EachChartIsTitledByWhatItShows) {
  Folder folder;
  const Result r = run(std::string(kPigs) +
                           "MANOVA GAIN BY DIET(1,3) SEX(1,2) WITH START"
                           " /PLOT=PMEANS RESIDUALS /DESIGN=DIET SEX.\n",
                       "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> charts = charts_in(folder.path);
  ASSERT_EQ(charts.size(), 6u) << r.out;
  std::vector<ChartTexts> all;
  for (const std::string& chart : charts) all.push_back(texts_of(file_text(chart)));
  // In the order written: means, residuals of the means, the residual matrix, the
  // case-number chart, then the two normal plots.
  struct Expected {
    const char* title;
    const char* caption;
  };
  const Expected expected[] = {
      {"Predicted Means of GAIN", "Observed, adjusted and estimated means of the cells of GAIN"},
      {"Standardized Residuals of the Cell Means of GAIN",
       "Observed less estimated mean of each cell of GAIN, standardized"},
      {"Residuals of GAIN", "Observed and predicted values and standardized residuals of GAIN"},
      {"Standardized Residuals of GAIN by Case Number",
       "Standardized residual of each case of GAIN, in the order of the cases"},
  };
  for (size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_EQ(all[k].title, expected[k].title) << charts[k];
    EXPECT_EQ(all[k].caption, expected[k].caption) << charts[k];
  }
  EXPECT_EQ(all[1].xaxis, "Cell");
  EXPECT_EQ(all[3].xaxis, "Case number");
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_NE(all[i].title, all[j].title) << charts[i] << " and " << charts[j];
      if (!all[i].caption.empty()) {
        EXPECT_NE(all[i].caption, all[j].caption) << charts[i];
      }
    }
}

TEST(PredictedPlots, ASaturatedDesignSkipsThePlotWithItsLine) {
  // DIET BY SEX fits every cell exactly: there are no residuals to plot.
  const Result r = run(std::string(kPigs) +
                       "MANOVA GAIN BY DIET(1,3) SEX(1,2) /PMEANS /PLOT=PMEANS /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("\nSaturated design specified, PMEANS plot skipped.\n"), 1) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos) << "a NUL byte in the listing";
}

TEST(PredictedPlots, WeightsAndMissingErrorVarianceAreNoted) {
  // Weighted cases: the character plots count each case once, and say so.
  const Result weighted = run(std::string(kPigs) +
                              "COMPUTE W = 1 + (SEX = 2).\nWEIGHT BY W.\n"
                              "MANOVA GAIN BY DIET(1,3) SEX(1,2) WITH START /PLOT=RESIDUALS"
                              " /DESIGN=DIET SEX.\n");
  ASSERT_EQ(weighted.status, 0) << weighted.out;
  EXPECT_GE(weighted.count("Note 12267") + weighted.count("Warning 12267"), 1) << weighted.out;
  EXPECT_FALSE(weighted.has("Message text not available")) << weighted.out;
  // One case per cell and a saturated design: no error variance, nothing to standardize.
  const Result exact = run(
      "DATA LIST FREE / A Y.\nBEGIN DATA\n1 3\n2 5\n3 4\nEND DATA.\n"
      "MANOVA Y BY A(1,3) /RESIDUALS=CASEWISE PLOT /DESIGN.\n");
  EXPECT_EQ(exact.status, 0) << exact.out;
  const std::vector<int> got = numbers(exact.out);
  EXPECT_NE(std::find(got.begin(), got.end(), 12127), got.end()) << exact.out;
  EXPECT_FALSE(exact.has("Message text not available")) << exact.out;
  EXPECT_FALSE(exact.has("Observed VS. Predicted")) << exact.out;
}

// Twenty thousand cases need 1.3 MB for their casewise values: a work area of 400 KB holds
// the analysis but not them, and the run goes on without them.
TEST(CasewiseResiduals, AShortWorkAreaSkipsThemWithAWarning) {
  std::string data = "DATA LIST FREE / A Y.\nBEGIN DATA\n";
  for (int i = 0; i < 20000; ++i)
    data += std::to_string(i % 3 + 1) + " " + std::to_string((i * 7919) % 101) + "\n";
  data += "END DATA.\nMANOVA Y BY A(1,3) /RESIDUALS=CASEWISE /DESIGN.\n";
  const Result r = run(data, "--workspace 400000");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("NOT enough memory to calculate residuals,")) << r.out;
  EXPECT_TRUE(r.has("Tests of Significance for Y")) << r.out;
  EXPECT_FALSE(r.has("Case No.")) << r.out;
}

}  // namespace
