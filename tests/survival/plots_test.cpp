// SURVIVAL plots: the character plots in the listing (scales, symbols, legend, both layouts)
// and the charts written as SVG files, each of which must render.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "file_text.h"
#include "kora_run.h"
#include "svg_render.h"

namespace {

// Two groups; the largest time is 37, so the horizontal scale runs from 0 to 40 by 4.
const char* const kData =
    "DATA LIST FREE / t s g.\nBEGIN DATA\n"
    "2 1 1\n5 1 1\n9 0 1\n14 1 1\n21 1 1\n30 1 1\n37 0 1\n"
    "3 1 2\n4 1 2\n8 1 2\n12 1 2\n16 0 2\n19 1 2\n25 1 2\n"
    "END DATA.\nVARIABLE LABELS t 'Months to relapse'.\nVALUE LABELS g 1 'Treated' 2 'Control'.\n";

const char* const kCommand =
    "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=s(1) /PRINT=NOTABLE /PLOTS(ALL).\n";

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/kora_survival_charts_XXXXXX";
    path = ::mkdtemp(tmpl) ? tmpl : "";
  }
  ~Folder() {
    for (const std::string& f : files()) std::remove(f.c_str());
    ::rmdir(path.c_str());
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (int k = 1; k <= 99; ++k) {
      char name[64];
      std::snprintf(name, sizeof name, "/run-chart-%03d.svg", k);   // named after run.cmd
      struct stat st {};
      if (::stat((path + name).c_str(), &st) == 0) out.push_back(path + name);
    }
    return out;
  }
};

std::vector<std::string> written(const koratest::Result& r) {
  static const std::regex kWritten("Chart written to (\\S+)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), kWritten), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Without -o two command files in one folder keep their own charts; --charts makes a folder
// that does not exist yet.
TEST(SurvivalPlots, ChartsAreNamedAfterTheCommandFileAndTheirFolderIsMade) {
  Folder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string second = "SURVIVAL TABLES=t /INTERVALS=THRU 30 BY 5 /STATUS=s(1) /PRINT=NOTABLE /PLOTS(SURVIVAL).\n";
  std::ofstream(folder.path + "/study.cmd") << kData << kCommand;
  std::ofstream(folder.path + "/other.cmd") << kData << second;
  const std::string cd = "cd " + folder.path + " && " + KORA_BIN;
  ASSERT_EQ(std::system((cd + " study.cmd > study.lst && " + KORA_BIN + " other.cmd > other.lst").c_str()), 0);
  for (int k = 1; k <= 4; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "/study-chart-%03d.svg", k);
    EXPECT_TRUE(exists(folder.path + name)) << name;
  }
  EXPECT_TRUE(exists(folder.path + "/other-chart-001.svg"));
  EXPECT_FALSE(exists(folder.path + "/other-chart-002.svg"));   // one plot, one chart
  EXPECT_FALSE(exists(folder.path + "/kora-chart-001.svg"));
  ASSERT_EQ(std::system((cd + " --charts new/charts study.cmd > again.lst").c_str()), 0);
  EXPECT_TRUE(exists(folder.path + "/new/charts/study-chart-004.svg"));
  std::system(("rm -rf " + folder.path + "/new " + folder.path + "/*.svg " + folder.path + "/*.cmd " +
               folder.path + "/*.lst").c_str());
}

// A chart folder that cannot be made (a file stands where a folder would go) is said once,
// with the reason, for all the charts of the run.
TEST(SurvivalPlots, AFolderThatCannotBeMadeIsSaidOnce) {
  const koratest::Result r = koratest::run(std::string(kData) + kCommand, "--charts run.cmd/sub");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{202}) << r.out;
  EXPECT_TRUE(r.has("Warning 202: The file cannot be written: run.cmd/sub: the folder for the "
                    "charts cannot be made: Not a directory; no chart is written"))
      << r.out;
  EXPECT_TRUE(written(r).empty()) << r.out;
}

TEST(SurvivalPlots, FourPlotsWithTheirChartsAndEveryChartRenders) {
  Folder folder;
  ASSERT_FALSE(folder.path.empty());
  const auto r = koratest::run(std::string(kData) + kCommand, "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* title : {" Log scale graph of Survival function", " Graph of Survival function",
                            " Graph of Density function", " Graph of Hazard function"})
    EXPECT_EQ(r.count(std::string(title) + "\n"), 1) << title << "\n" << r.out;
  const auto names = written(r);
  ASSERT_EQ(names.size(), 4u) << r.out;
  EXPECT_EQ(folder.files(), names);
  if (!koratest::svg_renderer_present()) GTEST_SKIP() << "rsvg-convert is not installed: charts are not rendered";
  for (const std::string& path : names) {
    std::string why;
    EXPECT_TRUE(koratest::svg_renders(path, why)) << path << ": " << why;
  }
}

TEST(SurvivalPlots, SettingsTurnEitherFormOff) {
  Folder folder;
  const auto text_only = koratest::run(std::string(kData) + "SET CHARTS=OFF.\n" + kCommand,
                                       "--charts " + folder.path);
  EXPECT_EQ(text_only.status, 0);
  EXPECT_TRUE(written(text_only).empty());
  EXPECT_TRUE(folder.files().empty());
  EXPECT_TRUE(text_only.has(" Graph of Hazard function"));
  const auto charts_only = koratest::run(std::string(kData) + "SET TEXTPLOTS=OFF.\n" + kCommand,
                                         "--charts " + folder.path);
  EXPECT_EQ(charts_only.status, 0);
  EXPECT_EQ(written(charts_only).size(), 4u);
  EXPECT_FALSE(charts_only.has("Graph of"));
  EXPECT_FALSE(charts_only.has("graph symbols"));
}

TEST(SurvivalPlots, WidePlotLayout) {
  Folder folder;
  const auto r = koratest::run(std::string(kData) +
                                   "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=s(1)"
                                   " /PRINT=NOTABLE /PLOTS(SURVIVAL).\n",
                               "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // 0 to 40 by 4, the labels ending under their ticks; 11 value labels from 1 down to 0.
  EXPECT_TRUE(r.has("\n               0       4       8      12      16      20      24      28      32      36      40\n")) << r.out;
  EXPECT_TRUE(r.has("\n              ++-------+-------+-------+-------+-------+-------+-------+-------+-------+-------++\n"));
  // Both series start at (0, 1.0): one cell, drawn "*".
  EXPECT_TRUE(r.has("\n      1.00000 +*")) << r.out;
  EXPECT_TRUE(r.has("\n      0.00000 +"));
  // Legend: the variable's name (no label) and the value labels.
  EXPECT_TRUE(r.has(" Values of G" + std::string(7 + 42, ' ') + " and graph symbols\n")) << r.out;
  EXPECT_TRUE(r.has("\n       1    1     Treated                     2    2     Control\n")) << r.out;
}

TEST(SurvivalPlots, NarrowPlotLayout) {
  Folder folder;
  const auto r = koratest::run(std::string(kData) + "SET WIDTH=80.\n" +
                                   "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=s(1)"
                                   " /PRINT=NOTABLE /PLOTS(LOGSURV).\n",
                               "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // 41 by 21: every second tick labelled; log labels on lines 1, 4, 8, 11, 14, 18, 21.
  EXPECT_TRUE(r.has("\n               0       8      16      24      32      40\n")) << r.out;
  EXPECT_TRUE(r.has("\n              ++---+---+---+---+---+---+---+---+---+---++\n")) << r.out;
  std::vector<std::string> labelled;
  for (const std::string& line : r.lines)
    if (line.size() > 15 && line[14] == '+' && line[13] == ' ' && line.find('.') < 13) labelled.push_back(line.substr(0, 13));
  const std::vector<std::string> want = {"      1.00000", "      0.50000", "      0.20000", "      0.10000",
                                         "      0.05000", "      0.02000", "      0.01000"};
  ASSERT_EQ(labelled.size(), want.size()) << r.out;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(labelled[i], want[i]);
}

}  // namespace

namespace {

// Forty values of the grouping variable: only the first 35 are plotted, symbols 1 to Z.
TEST(SurvivalPlots, AtMost35Series) {
  std::string data = "DATA LIST FREE / t s g.\nBEGIN DATA\n";
  for (int g = 1; g <= 40; ++g) data += std::to_string(g % 7 + 1) + " 1 " + std::to_string(g) + "\n" +
                                        std::to_string(g % 5 + 3) + " 1 " + std::to_string(g) + "\n";
  const auto r = koratest::run(data + "END DATA.\nSET CHARTS=OFF.\n"
                               "SURVIVAL TABLES=t BY g(1,40) /INTERVALS=THRU 10 BY 1 /STATUS=s(1)"
                               " /PRINT=NOTABLE /PLOTS (SURVIVAL).\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The last legend line: two of the three columns, value (5), symbol, label (20).
  EXPECT_TRUE(r.has("\n      34    Y" + std::string(5 + 20 + 4, ' ') + "   35    Z\n")) << r.out;
  EXPECT_FALSE(r.has("\n      36 ")) << r.out;
}

}  // namespace

namespace {

// Twelve groups under a control variable with a long label: the legend title is broken over
// lines within the canvas instead of running off its right edge, every group has an entry,
// and the groups past the ten colours are drawn dashed so no two series look alike.
TEST(SurvivalPlots, ChartLegendFitsTheCanvas) {
  Folder folder;
  std::string data = "DATA LIST FREE / t s g.\nBEGIN DATA\n";
  for (int g = 1; g <= 12; ++g)
    data += std::to_string(g % 7 + 1) + " 1 " + std::to_string(g) + "\n" + std::to_string(g % 5 + 3) +
            " 0 " + std::to_string(g) + "\n" + std::to_string(g % 3 + 5) + " 1 " + std::to_string(g) + "\n";
  data += "END DATA.\nVARIABLE LABELS g 'Randomised treatment arm of the multicentre trial'.\n";
  const auto r = koratest::run(data + "SURVIVAL TABLES=t BY g(1,12) /INTERVALS=THRU 10 BY 1"
                                      " /STATUS=s(1) /PRINT=NOTABLE /PLOTS (SURVIVAL).\n",
                               "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto names = written(r);
  ASSERT_EQ(names.size(), 1u) << r.out;
  const std::string svg = file_text(names[0]);
  // Bold texts right of the plot are the legend title; none may be longer than its column.
  static const std::regex kBold("<text x=\"([0-9.]+)\"[^>]*font-weight=\"bold\">([^<]*)</text>");
  std::string title;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kBold), end; it != end; ++it) {
    if (std::stod((*it)[1]) < 500) continue;  // the chart's own title
    const std::string part = (*it)[2];
    EXPECT_LE(part.size(), 24u) << part;
    title += (title.empty() ? "" : " ") + part;
  }
  EXPECT_EQ(title.rfind("Randomised treatment arm", 0), 0u) << title;
  for (int g = 1; g <= 12; ++g) EXPECT_NE(svg.find(">" + std::to_string(g) + "</text>"), std::string::npos) << g;
  EXPECT_EQ(r.count("stroke-dasharray"), 0);  // (the listing only names the file)
  size_t dashed = 0;
  for (size_t at = svg.find("stroke-dasharray"); at != std::string::npos; at = svg.find("stroke-dasharray", at + 1))
    ++dashed;
  EXPECT_EQ(dashed, 4u);  // series 11 and 12: their lines and their legend keys
  if (koratest::svg_renderer_present()) {
    std::string why;
    EXPECT_TRUE(koratest::svg_renders(names[0], why)) << why;
  }
}

}  // namespace

namespace {

// Times beyond 1E8 give the scale 0 to 1E8, whose ticks of eight digits would run together
// ("01000000020000000..." with the last one in asterisks): they are written in the short form.
TEST(SurvivalPlots, TickLabelsOfAVeryLongTimeScaleStayApart) {
  const auto r = koratest::run(
      "DATA LIST FREE / t s.\nBEGIN DATA\n2E8 1\n3E8 0\n4E8 1\n6E8 1\nEND DATA.\nSET CHARTS=OFF.\n"
      "SURVIVAL TABLES=t /INTERVALS=THRU 1E9 BY 1E8 /STATUS=s(1) /PRINT=NOTABLE /PLOTS (SURVIVAL).\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("\n               0   1E+07   2E+07   3E+07   4E+07   5E+07   6E+07   7E+07   8E+07   9E+07   1E+08\n"))
      << r.out;
  EXPECT_FALSE(r.has("********\n")) << r.out;
}

}  // namespace

namespace {

// The step curves of a survival chart in data units: each path's corners, read back through
// the pixel positions of the axis tick labels.
struct Curves {
  std::vector<std::vector<std::pair<double, double>>> series;
  double frame_top = 0, top_curve = 1e9;   // pixels: the frame's upper edge, the highest line
  double xmax = 0;                          // the time axis's last tick
};

Curves read_curves(const std::string& svg) {
  Curves c;
  std::map<std::string, double> xt, yt;   // tick label -> pixel
  static const std::regex kTick("<text x=\"([0-9.]+)\" y=\"([0-9.]+)\" font-size=\"11\" text-anchor=\"(middle|end)\">([-0-9.]+)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), kTick), end; it != end; ++it) {
    if ((*it)[3] == "middle") xt[(*it)[4]] = std::stod((*it)[1]);
    else yt[(*it)[4]] = std::stod((*it)[2]) - 4;
  }
  static const std::regex kFrame("<rect x=\"84.00\" y=\"([0-9.]+)\"[^>]*fill=\"none\"");
  std::smatch f;
  if (std::regex_search(svg, f, kFrame)) c.frame_top = std::stod(f[1]);
  if (!xt.count("0") || xt.size() < 2 || !yt.count("0") || !yt.count("1")) return c;
  // The last tick of the time axis gives its scale with the tick at 0.
  double last = 0, xlast = 0;
  for (const auto& [label, pixel] : xt)
    if (std::stod(label) > last) last = std::stod(label), xlast = pixel;
  c.xmax = last;
  const double x0 = xt["0"], y0 = yt["0"], y1 = yt["1"];
  static const std::regex kPath("<path d=\"([^\"]*)\"");
  for (std::sregex_iterator it(svg.begin(), svg.end(), kPath), end; it != end; ++it) {
    std::istringstream in((*it)[1].str());
    std::vector<std::pair<double, double>> corners;
    std::string op;
    double px = 0, py = 0;
    while (in >> op) {
      // "M x y", then "Hx Vy" for each step
      if (op[0] == 'M') { px = std::stod(op.substr(1)); in >> py; }
      else if (op[0] == 'H') { px = std::stod(op.substr(1)); continue; }
      else if (op[0] == 'V') py = std::stod(op.substr(1));
      c.top_curve = std::min(c.top_curve, py);
      corners.push_back({(px - x0) / (xlast - x0) * last, (py - y0) / (y1 - y0)});
    }
    c.series.push_back(corners);
  }
  return c;
}

// Group 1 has a table of five rows whose last ends at 25 with no one left; group 2's only
// case dies in the first interval, so it has no life table, but it has a curve. Each curve
// starts at (0, 1) and shows the proportion at the end of every interval, worked out by hand:
// 4/5, then 4/5 (1 - 1/3.5), half of that, the same, and 0.
TEST(SurvivalPlots, CurvesShowEveryIntervalEndAndAGroupThatEndsInTheFirst) {
  Folder folder;
  const auto r = koratest::run(
      "DATA LIST FREE / t s g.\nBEGIN DATA\n2 1 1\n5 1 1\n9 0 1\n14 1 1\n21 1 1\n3 1 2\nEND DATA.\n"
      "SURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 30 BY 5 /STATUS=s(1) /PLOTS(SURVIVAL)=t BY g.\n",
      "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("The table is skipped.")) << r.out;
  // The character plot: group 1 reaches 0 at 25 (column 51) and group 2 at 5 (column 11).
  EXPECT_TRUE(r.has("\n      0.00000 +          2                                       1 ")) << r.out;
  const auto names = written(r);
  ASSERT_EQ(names.size(), 1u) << r.out;
  const Curves c = read_curves(file_text(names[0]));
  ASSERT_EQ(c.series.size(), 2u);
  const double s2 = 0.8 * (1 - 1 / 3.5), s3 = s2 / 2;
  const std::vector<std::pair<double, double>> want[2] = {
      {{0, 1}, {5, 0.8}, {10, s2}, {15, s3}, {20, s3}, {25, 0}}, {{0, 1}, {5, 0}}};
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(c.series[s].size(), want[s].size()) << "series " << s + 1;
    for (size_t i = 0; i < want[s].size(); ++i) {
      EXPECT_NEAR(c.series[s][i].first, want[s][i].first, 0.05) << s << " " << i;
      EXPECT_NEAR(c.series[s][i].second, want[s][i].second, 0.002) << s << " " << i;
    }
  }
  // The lines at 1 stand inside the frame, not on it; the time axis ends where the curves do,
  // at the end of the interval holding the largest time (21), not at the rounded 40 of the
  // character plot's scale.
  EXPECT_GT(c.top_curve, c.frame_top + 2);
  EXPECT_EQ(c.xmax, 25) << file_text(names[0]);
  if (koratest::svg_renderer_present()) {
    std::string why;
    EXPECT_TRUE(koratest::svg_renders(names[0], why)) << why;
  }
}

}  // namespace

namespace {

// Labels longer than an axis title's 40 characters or a legend entry's or a second-order
// value's 20 end in "..." within them; shorter ones stand whole.
TEST(SurvivalPlots, LongLabelsEndInAnEllipsis) {
  Folder folder;
  const auto r = koratest::run(
      "DATA LIST FREE / t s g h.\nBEGIN DATA\n2 1 1 1\n5 1 1 1\n21 1 1 1\n3 1 2 1\n12 0 2 1\n"
      "END DATA.\nVARIABLE LABELS t 'Months from randomisation to the first relapse or death'.\n"
      "VALUE LABELS g 1 'Standard chemotherapy regimen' 2 'Short'/ h 1 'Hospitals in the north'.\n"
      "SURVIVAL TABLES=t BY g(1,2) BY h(1,1) /INTERVALS=THRU 30 BY 5 /STATUS=s(1) /PRINT=NOTABLE"
      " /PLOTS(SURVIVAL)=t BY g BY h.\n",
      "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto names = written(r);
  ASSERT_EQ(names.size(), 1u) << r.out;
  const std::string svg = file_text(names[0]);
  for (const char* text : {">Months from randomisation to the firs...</text>",
                           ">Standard chemothe...</text>", ">Short</text>",
                           ">H = Hospitals in the...</text>"})
    EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
}

}  // namespace
