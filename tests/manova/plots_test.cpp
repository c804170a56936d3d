// MANOVA's exploratory plots from a command file: every chart of each PLOT keyword written and
// rendered, the character forms printed when asked for or in place of a refused chart, the
// distribution of the cell means laid out as worked out by hand, box charts per slice of the
// factors, and every message of the plots that a user can reach.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <utility>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kora_run.h"
#include "svg_render.h"

namespace {

// Two factors, unbalanced; the cell means of Y1 are 4.3333, 6.6667, 10.5 and 19.
const char* const kData =
    "DATA LIST FREE / y1 y2 a b d.\nBEGIN DATA\n"
    "3 5 1 1 1\n4 6 1 1 2\n6 9 1 1 1\n5 7 1 2 1\n8 12 1 2 1\n7 10 1 2 3\n"
    "9 11 2 1 1\n12 15 2 1 1\n10 14 2 1 2\n11 13 2 1 1\n14 20 2 2 1\n13 16 2 2 1\n30 17 2 2 1\n"
    "END DATA.\nVARIABLE LABELS y1 'First response'.\n"
    "VALUE LABELS a 1 'Low dose' 2 'High dose' /b 1 'Morning' 2 'Evening'.\n";

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/kora_manova_charts_XXXXXX";
    path = ::mkdtemp(tmpl) ? tmpl : "";
  }
  ~Folder() {
    for (int k = 1; k <= 99; ++k) std::remove(name(k).c_str());
    ::rmdir(path.c_str());
  }
  std::string name(int k) const {
    char text[64];
    std::snprintf(text, sizeof text, "/kora-chart-%03d.svg", k);
    return path + text;
  }
};

std::vector<std::string> written(const koratest::Result& r) {
  static const std::regex kWritten("Chart written to (\\S+)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), kWritten), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

std::string file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The character forms of the plots, by the line that starts each.
const char* const kCharacterForms[] = {"Means VS Variances for Y1", " Distribution of Cell Means for Y1",
                                       "FREQUENCY", "Normal Q-Q Plot", "Detrended Normal Q-Q Plot",
                                       "Box-Plots For Variable .. Y1", "Half-Normal Plot"};

const std::string kCommand =
    "MANOVA y1 y2 BY a(1,2) b(1,2) /PLOT=CELLPLOTS NORMAL BOXPLOTS ZCORR /DESIGN.\n";

TEST(ManovaPlots, EveryChartIsWrittenAndRenders) {
  Folder folder;
  const auto r = koratest::run(std::string(kData) + "SET TEXTPLOTS=OFF.\n" + kCommand,
                               "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // Per variable three cell-means charts, two normal plots and one box chart; one
  // half-normal plot for the one error term.
  const auto names = written(r);
  ASSERT_EQ(names.size(), 2u * (3 + 2 + 1) + 1) << r.out;
  for (const char* form : kCharacterForms) EXPECT_FALSE(r.has(form)) << form << "\n" << r.out;
  const char* const titles[] = {
      "Cell Variances against Cell Means of First response",
      "Cell Standard Deviations against Cell Means of First response",
      "Distribution of the Cell Means of First response", "Normal Q-Q Plot of First response",
      "Detrended Normal Q-Q Plot of First response", "Box Plots of Y1 by A by B",
      "Half-Normal Plot of the Error Correlations"};
  std::string all;
  for (const std::string& path : names) all += file(path);
  for (const char* title : titles) EXPECT_NE(all.find(title), std::string::npos) << title;
  // The box chart's positions and legend are the factors' value labels.
  for (const char* label : {"Low dose", "High dose", "Morning", "Evening"})
    EXPECT_NE(all.find(label), std::string::npos) << label;
  if (!koratest::svg_renderer_present()) GTEST_SKIP() << "rsvg-convert is not installed";
  for (const std::string& path : names) {
    std::string why;
    EXPECT_TRUE(koratest::svg_renders(path, why)) << path << ": " << why;
  }
}

TEST(ManovaPlots, CharacterFormsWhenAskedForOrInPlaceOfARefusedChart) {
  struct Case {
    const char* settings;
    bool charts;
  };
  for (const Case c : {Case{"", true}, Case{"SET CHARTS=OFF.\n", false},
                       Case{"SET CHARTS=OFF TEXTPLOTS=OFF.\n", false}}) {
    Folder folder;
    const auto r = koratest::run(std::string(kData) + c.settings + kCommand,
                                 "--charts " + folder.path);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(written(r).empty(), !c.charts) << c.settings;
    for (const char* form : kCharacterForms) EXPECT_TRUE(r.has(form)) << form << " " << c.settings;
  }
}

TEST(ManovaPlots, DistributionOfTheCellMeansAsWorkedOutByHand) {
  const auto r = koratest::run(std::string(kData) + "SET CHARTS=OFF.\n" +
                               "MANOVA y1 BY a(1,2) b(1,2) /PLOT=CELLPLOTS /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // 4.33 to 19 in ten intervals of 2 from 4: the means fall in intervals 1, 2, 4 and 8.
  EXPECT_TRUE(r.has("\nFREQUENCY      1    1    0    1    0    0    0    1    0    0\n")) << r.out;
  EXPECT_TRUE(r.has("\n       1       *    *         *                   *\n")) << r.out;
  EXPECT_TRUE(r.has("\n---------------+----+----+----+----+----+----+----+----+----+----\n"));
  EXPECT_TRUE(r.has("\n              5.000     9.000    13.000    17.000    21.000\n")) << r.out;
  EXPECT_TRUE(r.has("\n                   7.000    11.000    15.000    19.000    23.000\n"));
  EXPECT_FALSE(r.has("must be multiplied"));
  // Variances 2.3333, 2.3333, 1.6667 and 91 against the means: the largest cell stands
  // alone near the top right, the other three on the bottom rows.
  EXPECT_TRUE(r.has("Means VS Variances for Y1       First respo")) << r.out;
}

TEST(ManovaPlots, HistogramBarsStandInsideTheFrame) {
  Folder charts;
  const auto r = koratest::run(std::string(kData) + "MANOVA y1 BY a(1,2) b(1,2) /PLOT=CELLPLOTS /DESIGN.\n",
                               "--charts " + charts.path);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string svg;
  for (const std::string& path : written(r))
    if (file(path).find("Distribution of the Cell Means") != std::string::npos) svg = file(path);
  ASSERT_FALSE(svg.empty()) << r.out;
  static const std::regex kRect(
      "<rect x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"([0-9.]+)\" height=\"[0-9.]+\" fill=\"([^\"]+)\"");
  double frame_left = -1, frame_right = -1, bars_left = 1e9, bars_right = -1;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kRect), end; it != end; ++it) {
    const double x = std::stod((*it)[1]), w = std::stod((*it)[2]);
    if ((*it)[3] == "none" && frame_left < 0) {
      frame_left = x, frame_right = x + w;
    } else if ((*it)[3] != "none" && (*it)[3] != "white" && frame_left >= 0) {
      bars_left = std::min(bars_left, x), bars_right = std::max(bars_right, x + w);
    }
  }
  ASSERT_GE(frame_left, 0) << svg;
  ASSERT_GE(bars_right, 0) << svg;
  EXPECT_GT(bars_left, frame_left + 1) << svg;
  EXPECT_LT(bars_right, frame_right - 1) << svg;
}

// The cell plots are dropped for a group whose only cell holds one case, whatever the order of
// the cases; a one-case cell among others keeps them.
TEST(ManovaPlots, CellPlotsDependOnTheCellsNotOnTheFirstCase) {
  struct Case {
    const char* what;
    const char* cases;
    const char* factors;
    bool plotted;
  };
  const Case cases[] = {
      {"one-case cell first", "1 1\n4 2\n6 2\n5 3\n9 3\n", "BY a(1,3)", true},
      {"one-case cell last", "4 2\n6 2\n5 3\n9 3\n1 1\n", "BY a(1,3)", true},
      {"only cell of one case", "1 1\n", "BY a(1,3)", false},
      {"only cell of three cases", "1 2\n3 2\n4 2\n", "BY a(1,3)", false},
  };
  for (const Case& c : cases) {
    const auto r = koratest::run(std::string("DATA LIST FREE / y a.\nBEGIN DATA\n") + c.cases +
                                 "END DATA.\nSET CHARTS=OFF.\nMANOVA y " + c.factors +
                                 " /PLOT=CELLPLOTS /DESIGN.\n");
    EXPECT_EQ(r.has("Means VS Variances for Y"), c.plotted) << c.what << "\n" << r.out;
  }
}

TEST(ManovaPlots, SmallCellMeansArePrintedScaledWithTheirNote) {
  const auto r = koratest::run(
      "DATA LIST FREE / y a.\nBEGIN DATA\n0.011 1\n0.013 1\n0.021 2\n0.025 2\n0.040 3\n0.044 3\n"
      "END DATA.\nSET CHARTS=OFF.\nMANOVA y BY a(1,3) /PLOT=CELLPLOTS /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" The printed valued must be multiplied by 10**  -1")) << r.out;
}

TEST(ManovaPlots, BoxChartsFollowTheFactors) {
  struct Case {
    const char* command;
    int charts;
    std::vector<const char*> texts;
  };
  const Case cases[] = {
      // No BY factor: one box, named by the variable's title.
      {"MANOVA y1 /PLOT=BOXPLOTS /DESIGN.\n", 1, {"Box Plots of First response"}},
      {"MANOVA y1 BY a(1,2) /PLOT=BOXPLOTS /DESIGN.\n", 1, {"Box Plots of Y1 by A", "Low dose"}},
      // Three factors: one chart per level of the first, each naming its level.
      {"MANOVA y1 BY b(1,2) a(1,2) d(1,2) /PLOT=BOXPLOTS /DESIGN.\n", 2,
       {"Box Plots of Y1 by A by D, Morning", "Box Plots of Y1 by A by D, Evening"}},
  };
  for (const Case& c : cases) {
    Folder folder;
    const auto r = koratest::run(std::string(kData) + "SET TEXTPLOTS=OFF.\n" + c.command,
                                 "--charts " + folder.path);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto names = written(r);
    ASSERT_EQ(names.size(), static_cast<size_t>(c.charts)) << c.command << r.out;
    std::string all;
    for (const std::string& path : names) all += file(path);
    for (const char* text : c.texts) EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    if (!koratest::svg_renderer_present()) continue;
    for (const std::string& path : names) {
      std::string why;
      EXPECT_TRUE(koratest::svg_renders(path, why)) << path << ": " << why;
    }
  }
}

TEST(ManovaPlots, CharacterBoxPlotLayout) {
  const auto r = koratest::run(std::string(kData) + "SET CHARTS=OFF.\n" +
                               "MANOVA y2 BY a(1,2) b(1,2) /PLOT=BOXPLOTS /DESIGN.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has(" Box-Plots For Variable .. Y2\n")) << r.out;
  // The largest and smallest values label the top and bottom rows; the key runs down rows 3
  // to 9; the factor levels stand under their boxes.
  EXPECT_TRUE(r.has("\n      20         |")) << r.out;
  EXPECT_TRUE(r.has("\n      5          |")) << r.out;
  EXPECT_TRUE(r.has("\n         KEY     |")) << r.out;
  EXPECT_TRUE(r.has("\n      E Extreme  |")) << r.out;
  EXPECT_TRUE(r.has("\n       Variable---------------------------------------------------------\n"));
  EXPECT_TRUE(r.has("\n        A             1       1       2       2\n")) << r.out;
  EXPECT_TRUE(r.has("\n        B             1       2       1       2\n")) << r.out;
}

// One rule for the chart and the character plot: quartiles by averaged order statistics,
// outliers beyond one interquartile range from the hinges, extremes beyond one and a half.
// Wool A at tension H: 10 15 18 21 24 26 28 36 43 gives Q1 18, median 24, Q3 28, range 10;
// inner fences 8 and 38, outer 3 and 43. The whiskers end at 10 and 36; 43 is an outlier.
TEST(ManovaPlots, ChartAndCharacterBoxPlotsMarkTheSameOutliers) {
  const std::string data =
      "DATA LIST FREE / breaks tension.\nBEGIN DATA\n"
      "18 2 21 2 29 2 17 2 12 2 18 2 35 2 30 2 36 2\n"
      "36 3 21 3 24 3 18 3 10 3 43 3 28 3 15 3 26 3\nEND DATA.\n"
      "MANOVA breaks BY tension(2,3) /PLOT=BOXPLOTS /DESIGN.\n";
  Folder charts;
  const auto r = koratest::run(data, "--charts " + charts.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // The character plot: the H box is the second column, its pieces centred at column 30.
  // Rows from 1 (10) to 20 (43) at 19 / 33.0001 rows per unit: 36 in row 16.
  std::vector<std::string> rows;
  for (const std::string& line : r.lines)
    if (line.size() > 17 && line[17] == '|') rows.push_back(line);
  ASSERT_EQ(rows.size(), 20u) << r.out;
  auto at = [&](int row) {
    const std::string& line = rows[static_cast<size_t>(20 - row)];
    return line.size() > 30 ? line[30] : ' ';
  };
  EXPECT_EQ(at(20), 'O') << r.out;
  for (int row = 17; row <= 19; ++row) EXPECT_EQ(at(row), ' ') << row << "\n" << r.out;
  EXPECT_EQ(at(16), 'X') << r.out;
  EXPECT_EQ(at(1), 'X') << r.out;
  for (int row = 1; row <= 20; ++row) EXPECT_NE(at(row), 'E') << row << "\n" << r.out;

  const auto paths = written(r);
  ASSERT_EQ(paths.size(), 1u) << r.out;
  const std::string svg = file(paths[0]);
  // The value axis from its tick marks and their labels.
  static const std::regex kTick(
      "<line x1=\"79.00\" y1=\"([0-9.]+)\" x2=\"84.00\" y2=\"[0-9.]+\"[^>]*/>\n<text[^>]*>([-0-9.]+)</text>");
  std::vector<std::pair<double, double>> ticks;   // value, pixel
  for (std::sregex_iterator it(svg.begin(), svg.end(), kTick), end; it != end; ++it)
    ticks.emplace_back(std::stod((*it)[2]), std::stod((*it)[1]));
  ASSERT_GE(ticks.size(), 2u) << svg;
  const auto [v0, p0] = ticks.front();
  const auto [v1, p1] = ticks.back();
  auto pixel = [&](double v) { return p0 + (v - v0) * (p1 - p0) / (v1 - v0); };
  // Whisker caps: short black horizontal lines inside the frame.
  static const std::regex kCap(
      "<line x1=\"([0-9.]+)\" y1=\"([0-9.]+)\" x2=\"([0-9.]+)\" y2=\"([0-9.]+)\" stroke=\"black\"");
  std::vector<double> caps;   // pixel heights of the caps of the H box (the right one)
  for (std::sregex_iterator it(svg.begin(), svg.end(), kCap), end; it != end; ++it) {
    const double x1 = std::stod((*it)[1]), x2 = std::stod((*it)[3]);
    if ((*it)[2] == (*it)[4] && x1 > 400 && x2 - x1 < 40) caps.push_back(std::stod((*it)[2]));
  }
  ASSERT_EQ(caps.size(), 2u) << svg;
  std::sort(caps.begin(), caps.end());
  EXPECT_NEAR(caps[0], pixel(36), 0.6) << svg;
  EXPECT_NEAR(caps[1], pixel(10), 0.6) << svg;
  static const std::regex kOutlier("<circle cx=\"[0-9.]+\" cy=\"([0-9.]+)\" r=\"3.5\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, kOutlier)) << svg;
  EXPECT_NEAR(std::stod(m[1]), pixel(43), 0.6) << svg;
  EXPECT_EQ(svg.find("class=\"extreme\""), std::string::npos) << svg;
}

TEST(ManovaPlots, BoxPlotsComeInStripsOfThirteenOrSevenWhenNarrow) {
  std::string data = "DATA LIST FREE / y a.\nBEGIN DATA\n";
  for (int a = 1; a <= 14; ++a)
    data += std::to_string(a) + " " + std::to_string(a) + "\n" + std::to_string(a + 3) + " " +
            std::to_string(a) + "\n";
  data += "END DATA.\nSET CHARTS=OFF.\n";
  struct Case {
    const char* width;
    int strips;
    size_t longest;
  };
  // A strip of k boxes is 20 + 8 k characters wide before its trailing blanks.
  for (const Case c : {Case{"", 2, 20 + 8 * 13 - 3}, Case{"SET WIDTH=80.\n", 2, 20 + 8 * 7 - 3}}) {
    const auto r = koratest::run(data + c.width + "MANOVA y BY a(1,14) /PLOT=BOXPLOTS /DESIGN.\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.count("   KEY     |"), c.strips) << c.width << r.out;
    size_t longest = 0;
    for (const std::string& line : r.lines)
      if (line.find(" |  ") == 16) longest = std::max(longest, line.size());
    EXPECT_EQ(longest, c.longest) << c.width << r.out;
  }
}

TEST(ManovaPlots, EveryReachableMessage) {
  struct Case {
    const char* before;
    const char* plot;
    const char* text;
  };
  const Case cases[] = {
      {"", "CHI", "Note 12257"},
      {"", "STEMLEAF", "Note 12250"},
      {"", "RESIDUALS", "Observed VS. Predicted Values for Y1"},   // drawn, no warning
      {"", "SPREADLEVEL", "Error 12093"},
      // The character box plots count each case once under a weight.
      {"WEIGHT BY d.\n", "BOXPLOTS", "Warning 12266"},
  };
  for (const Case& c : cases) {
    const auto r = koratest::run(std::string(kData) + c.before + "SET CHARTS=OFF.\n" +
                                 "MANOVA y1 y2 BY a(1,2) b(1,2) /PLOT=" + c.plot + " /DESIGN.\n");
    EXPECT_TRUE(r.has(c.text)) << c.plot << "\n" << r.out;
    EXPECT_NE(r.status, -1) << c.plot;
  }
}

TEST(ManovaPlots, AShortWorkAreaSkipsThePlotsAndTheAnalysisGoesOn) {
  std::string data = "DATA LIST FREE / y1 y2 a.\nBEGIN DATA\n";
  for (int i = 0; i < 6000; ++i)
    data += std::to_string(i % 17) + " " + std::to_string((i * 7) % 13) + " " + std::to_string(i % 3 + 1) + "\n";
  data += "END DATA.\n";
  struct Case {
    int kilobytes;
    const char* text;
  };
  // Too little for the cases of the plots; enough for them, not for a plot's own arrays.
  for (const Case c : {Case{300, "Not enough memory for data, plots skipped."},
                       Case{400, "Warning 12261"}}) {
    const auto r = koratest::run(data + "SET WORKSPACE=" + std::to_string(c.kilobytes) +
                                 " CHARTS=OFF.\nMANOVA y1 y2 BY a(1,3) /PLOT=NORMAL /DESIGN.\n");
    EXPECT_TRUE(r.has(c.text)) << r.out;
    EXPECT_FALSE(r.has("Normal Q-Q Plot")) << r.out;
    EXPECT_TRUE(r.has("EFFECT .. A")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
  }
}

}  // namespace
