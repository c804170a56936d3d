// The chart protocol: a chart defined call by call becomes one SVG file named in the listing;
// refused charts write nothing; every written chart renders (when rsvg-convert is present).
#include <gtest/gtest.h>
#include <array>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>
#include <utility>

#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/charts/svg.h"
#include "file_text.h"
#include "svg_render.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class Charts : public ::testing::Test {
 protected:
  std::FILE* listing = nullptr;
  std::string dir;
  char W[64] = {};
  size_t before = 0;

  // The files written by this test (the list runs over the whole program).
  std::vector<std::string> written() const {
    const auto all = host::charts_written();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  }

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    char tmpl[] = "/tmp/kora_charts_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    host::charts_folder(dir);
    before = host::charts_written().size();
    host::charts_prefix("unit");
    host::charts_enable(true);
    host::textplots_enable(true);
    CMNGLB.SYSMVL = -DBL_MAX;
    host::ActiveFile& file = host::active();
    file.reset();
    file.defined = true;
    host::Variable group;
    host::name8("GROUP", group.name);
    group.vlabels = {{1, "Treated"}, {2, "Control & <rest>"}};
    host::Variable time;
    host::name8("TIME", time.name);
    time.label = "Months to relapse";
    host::Variable wt;
    host::name8("WT", wt.name);
    file.dict.add(group);
    file.dict.add(time);
    file.dict.add(wt);
  }
  void TearDown() override {
    XYENDF(W);
    host::active().reset();
    host::listing_open(nullptr);
    std::fclose(listing);
    for (const std::string& p : written()) std::remove(p.c_str());
    ::rmdir(dir.c_str());
    host::charts_folder("");
    host::charts_prefix("");
  }

  // A two-series survival-style chart, as a procedure defines it; returns its identifier.
  int32 define(bool log) {
    int32 status = 0, id = 0;
    XYBEG(W, 4, status);
    XYICIB(W);
    XYIDN2(id, 27, 1, 4, W);
    XYSPHD(id);
    XYTITL(id, "Survival  ", 10, 110);
    XYFLOM(id, "Note text", 9, W);
    XYSINS(id, 2, 550);
    XYMCAS(id, 50, W);
    XYNSER(id, 2, W);
    XYSINS(id, 1, 280);
    char line[255];
    int32 length = 0;
    XYVTTL(2, 255, line, length, W);
    XYTITL(id, line, length, 90);
    XY222S(id, 1, 1, line, length, 560);
    XYTITL(id, "Proportion surviving", 20, 100);
    const int32 ends[3] = {1, 2, 0};
    XYSINA(id, 3, ends, 490);
    for (int32 k = 1; k <= 2; ++k) {
      XYSRTY(id, k, 6, 0, 0);
      XYVLLB(1, k, 20, line, length, 0, W);
      XYLGND(id, k, line, length);
    }
    XYCONS(id, 0, -1, 6, 0.0, 230);
    XYCONS(id, 0, -2, 7, 40.0, 230);
    XYCONS(id, 0, -3, 6, 0.0, 240);
    XYCONS(id, 0, -4, 7, 1.0, 240);
    if (log) XYSINS(id, 2, 400);
    const real64 pts[2][4][2] = {{{0, 1}, {10, 0.8}, {20, 0.5}, {30, 0.3}},
                                 {{0, 1}, {10, 0.6}, {20, 0.0}, {30, 0.0}}};
    int32 count = 0;
    for (int32 s = 0; s < 2; ++s)
      for (const auto& p : pts[s]) XYVECT(id, ++count, s + 1, 2, p, 570);
    XYENDC(id, W);
    return id;
  }
};

TEST_F(Charts, ProducedChartIsOneFileNamedInTheListing) {
  const int32 id = define(false);
  EXPECT_NE(id, 0);
  int32 scratch = -1;
  EXPECT_TRUE(QXYLOR(id, scratch, W));
  ASSERT_GE(XYOKHI(id, W), 0);
  XYPROM(id, 1, 0, W);
  const auto files = written();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind(dir + "/unit-chart-", 0), 0u) << files[0];
  EXPECT_NE(file_text(listing).find("Chart written to " + files[0]), std::string::npos);
  const std::string svg = slurp(files[0]);
  EXPECT_NE(svg.find(">Survival</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Months to relapse</text>"), std::string::npos);   // label over name
  EXPECT_NE(svg.find(">Proportion surviving</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Treated</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Control &amp; &lt;rest&gt;</text>"), std::string::npos);  // escaped
  EXPECT_NE(svg.find(">Note text</text>"), std::string::npos);
  EXPECT_EQ(svg.find("Weighted"), std::string::npos);
  // The two series are step curves: horizontal then vertical moves.
  size_t paths = 0;
  for (size_t at = svg.find("<path d=\"M"); at != std::string::npos; at = svg.find("<path d=\"M", at + 1)) ++paths;
  EXPECT_EQ(paths, 2u);
  EXPECT_NE(svg.find(" H"), std::string::npos);
  // The horizontal axis runs over the given ends, 0 to 40.
  EXPECT_NE(svg.find(">40</text>"), std::string::npos);
  EXPECT_NE(svg.find(">0</text>"), std::string::npos);
  // Produced once: the identifier is forgotten afterwards.
  EXPECT_LT(XYOKHI(id, W), 0);
}

// Points of three coordinates: a matrix of scatterplots, each pair of coordinates in a panel
// of its own and the names on the diagonal; every point stands inside its panel.
TEST_F(Charts, ThreeCoordinatesMakeAMatrixOfScatterplots) {
  int32 status = 0, id = 0;
  XYBEG(W, 4, status);
  XYIDN2(id, 18, 1, 14, W);
  XYTITL(id, "Residuals of Y", 14, 110);
  const char* names[3] = {"Observed", "Predicted", "Standardized"};
  for (int32 k = 1; k <= 3; ++k)
    XY222S(id, k, 1, names[k - 1], static_cast<int32>(std::strlen(names[k - 1])), 560);
  XYCONS(id, 0, -3, 6, 0.0, 230);
  XYCONS(id, 0, -4, 7, 10.0, 230);
  XYCONS(id, 0, -5, 6, 0.0, 240);
  XYCONS(id, 0, -6, 7, 10.0, 240);
  XYCONS(id, 0, -7, 6, -2.0, 241);
  XYCONS(id, 0, -8, 7, 2.0, 241);
  const real64 points[4][3] = {{0, 1, -2}, {10, 9, 2}, {5, 5, 0}, {2, 3, -1}};
  for (int32 r = 0; r < 4; ++r) XYVECT(id, r + 1, 1, 3, points[r], 570);
  XYENDC(id, W);
  ASSERT_GE(XYOKHI(id, W), 0);
  XYPROM(id, 1, 0, W);
  ASSERT_EQ(written().size(), 1u);
  const std::string svg = slurp(written()[0]);
  for (const char* name : names) EXPECT_NE(svg.find(std::string(">") + name + "</text>"), std::string::npos) << name;
  // Nine panels, each a framed rectangle; six of them hold the four points.
  static const std::regex kPanel("<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\" fill=\"none\"");
  static const std::regex kPoint("<circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
  std::vector<std::array<double, 4>> panels;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kPanel), end; it != end; ++it)
    panels.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  ASSERT_EQ(panels.size(), 9u) << svg;
  std::vector<int> inside(9, 0);
  int points_seen = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kPoint), end; it != end; ++it, ++points_seen) {
    const double cx = std::stod((*it)[1]), cy = std::stod((*it)[2]);
    int where = -1;
    for (size_t k = 0; k < panels.size(); ++k)
      if (cx > panels[k][0] + 1 && cx < panels[k][0] + panels[k][2] - 1 && cy > panels[k][1] + 1 &&
          cy < panels[k][1] + panels[k][3] - 1)
        where = static_cast<int>(k);
    ASSERT_GE(where, 0) << "a point on or outside the frames: " << cx << "," << cy;
    ++inside[static_cast<size_t>(where)];
  }
  EXPECT_EQ(points_seen, 6 * 4);
  EXPECT_EQ(inside, (std::vector<int>{0, 4, 4, 4, 0, 4, 4, 4, 0}));
}

// The tick labels of a chart (font size 9) as boxes, their widths estimated at 0.6 of the
// font size per character, their height the font size about the baseline.
struct LabelBox {
  double left, right, top, bottom;
  std::string text;
};

std::vector<LabelBox> tick_labels(const std::string& svg) {
  static const std::regex kLabel(
      "<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" font-size=\"9\" text-anchor=\"(middle|end)\">([^<]*)</text>");
  std::vector<LabelBox> out;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kLabel), end; it != end; ++it) {
    const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
    const std::string text = (*it)[4];
    const double w = static_cast<double>(text.size()) * 9 * 0.6;
    const bool middle = (*it)[3] == "middle";
    out.push_back({middle ? x - w / 2 : x - w, middle ? x + w / 2 : x, y - 9 * 0.75, y + 9 * 0.25, text});
  }
  return out;
}

// The labels of neighbouring panels of a scatterplot matrix neither touch nor overlap, also
// when ticks stand on the edges where two panels meet.
TEST(ChartMatrix, TickLabelsOfNeighbouringPanelsStayApart) {
  struct Case {
    std::vector<std::pair<double, double>> ranges;   // the data range of each coordinate
  };
  // Data ranges whose margins of 4% put the ticks 10, -4 and 2 on the panel edges.
  const Case cases[] = {
      {{{0, 10.001 / 1.04}, {-4.001 / 1.08, 4.001 / 1.08}, {-2.001 / 1.08, 2.001 / 1.08}}},
      {{{-100, 9999}, {-0.0004001 / 1.08, 0.0004001 / 1.08}, {-12345, 67890}}},
      {{{8.1, 12.6}, {8.3, 12.7}, {-1.93, 1.88}}},
  };
  for (const Case& c : cases) {
    host::ChartDrawing d;
    d.form = host::ChartForm::matrix;
    d.title = "Residuals of Y";
    d.variables.resize(3);
    d.coords.resize(3);
    for (size_t k = 0; k < 3; ++k) {
      d.variables[k].title = "V" + std::to_string(k + 1);
      d.coords[k] = {c.ranges[k].first, c.ranges[k].second, (c.ranges[k].first + c.ranges[k].second) / 2};
    }
    const std::string svg = host::svg_chart(d);
    const std::vector<LabelBox> labels = tick_labels(svg);
    ASSERT_GE(labels.size(), 6u) << svg;
    for (size_t i = 0; i < labels.size(); ++i)
      for (size_t j = i + 1; j < labels.size(); ++j) {
        const LabelBox &a = labels[i], &b = labels[j];
        const bool apart = a.right + 0.5 <= b.left || b.right + 0.5 <= a.left ||
                           a.bottom + 0.5 <= b.top || b.bottom + 0.5 <= a.top;
        EXPECT_TRUE(apart) << "\"" << a.text << "\" at " << a.left << "," << a.top << " and \""
                           << b.text << "\" at " << b.left << "," << b.top;
      }
  }
}

// The mark of an extreme value in a box chart is centred on the value's place on the axis.
TEST(ChartBoxes, ExtremeMarkIsCentredOnItsValue) {
  host::ChartDrawing d;
  d.form = host::ChartForm::box;
  d.positions = 1;
  d.series.resize(1);
  host::ChartBox box;
  box.position = box.series = 1;
  box.low = 10, box.q1 = 18, box.median = 24, box.q3 = 28, box.high = 36;
  d.boxes.push_back(box);
  for (double v : {60.0, 2.0}) {
    host::ChartOutlier o;
    o.position = o.series = 1;
    o.kind = 2;
    o.value = v;
    d.outliers.push_back(o);
  }
  const std::string svg = host::svg_chart(d);
  // The value axis from two of its tick marks and their labels.
  static const std::regex kTick(
      "<line x1=\"79.00\" y1=\"([0-9.]+)\" x2=\"84.00\" y2=\"[0-9.]+\"[^>]*/>\n<text[^>]*>([-0-9.]+)</text>");
  std::vector<std::pair<double, double>> ticks;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kTick), end; it != end; ++it)
    ticks.emplace_back(std::stod((*it)[2]), std::stod((*it)[1]));
  ASSERT_GE(ticks.size(), 2u) << svg;
  const auto [v0, p0] = ticks.front();
  const auto [v1, p1] = ticks.back();
  static const std::regex kMark("<path class=\"extreme\" d=\"([^\"]+)\"");
  static const std::regex kNumber("[-0-9.]+");
  std::vector<double> centres;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kMark), end; it != end; ++it) {
    const std::string path = (*it)[1];
    double top = 1e9, bottom = -1e9;
    int k = 0;
    for (std::sregex_iterator n(path.begin(), path.end(), kNumber), nend; n != nend; ++n, ++k)
      if (k % 2 == 1) top = std::min(top, std::stod(n->str())), bottom = std::max(bottom, std::stod(n->str()));
    centres.push_back((top + bottom) / 2);
  }
  ASSERT_EQ(centres.size(), 2u) << svg;
  for (size_t k = 0; k < 2; ++k) {
    const double v = d.outliers[k].value;
    EXPECT_NEAR(centres[k], p0 + (v - v0) * (p1 - p0) / (v1 - v0), 0.3) << v << "\n" << svg;
  }
}

TEST_F(Charts, LogAxisShowsDecadesAndSkipsZeros) {
  const int32 id = define(true);
  XYPROM(id, 1, 0, W);
  ASSERT_EQ(written().size(), 1u);
  const std::string svg = slurp(written()[0]);
  EXPECT_NE(svg.find(">0.5</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1</text>"), std::string::npos);
  // The zeros of series 2 cannot stand on a log axis: its path has only its first two points.
  const size_t second = svg.find("<path", svg.find("<path") + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string path = svg.substr(second, svg.find("/>", second) - second);
  EXPECT_EQ(std::count(path.begin(), path.end(), 'V'), 1) << path;
}

TEST(ChartTicks, LinearAndLogTicks) {
  struct Case { real64 low, high; bool log; std::vector<real64> want; };
  const Case cases[] = {
      {0, 40, false, {0, 10, 20, 30, 40}},
      {0, 1, false, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {0, 0.0001, false, {0, 2e-5, 4e-5, 6e-5, 8e-5, 1e-4}},
      {-3, 3, false, {-3, -2, -1, 0, 1, 2, 3}},
      {0.01, 1, true, {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1}},
      {1, 1, false, {}},
  };
  for (const Case& c : cases) {
    const auto got = host::axis_ticks(c.low, c.high, c.log);
    ASSERT_EQ(got.size(), c.want.size()) << c.low << " " << c.high;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12);
  }
}

TEST_F(Charts, RefusedChartsWriteNothing) {
  // Charts turned off: refused, and the character form is still wanted.
  host::charts_enable(false);
  int32 id = define(false);
  int32 scratch = 0;
  EXPECT_LT(XYOKHI(id, W), 0);
  XYPROM(id, 1, 0, W);
  EXPECT_TRUE(QXYLOR(id, scratch, W));
  host::charts_enable(true);
  host::textplots_enable(false);
  EXPECT_FALSE(QXYLOR(id, scratch, W));
  // A chart without points, an unknown identifier, a chart past the number open at once.
  int32 status = 0, empty = 0, extra = 0;
  XYENDF(W);
  XYBEG(W, 1, status);
  XYICIB(W);
  XYIDN2(empty, 27, 1, 4, W);
  XYICIB(W);
  XYIDN2(extra, 27, 1, 4, W);
  real64 p[2] = {1, 1};
  XYVECT(extra, 1, 1, 2, p, 570);
  XYENDC(empty, W);
  XYENDC(extra, W);
  EXPECT_NE(empty, extra);
  EXPECT_LT(XYOKHI(empty, W), 0);
  EXPECT_LT(XYOKHI(extra, W), 0);
  EXPECT_LT(XYOKHI(987654, W), 0);
  XYPROM(987654, 1, 0, W);
  EXPECT_TRUE(written().empty());
  // An ended chart that was not produced leaves its place to the next one.
  int32 later = 0;
  XYICIB(W);
  XYIDN2(later, 27, 1, 4, W);
  XYVECT(later, 1, 1, 2, p, 570);
  XYENDC(later, W);
  EXPECT_LT(XYOKHI(extra, W), 0);
  EXPECT_GE(XYOKHI(later, W), 0);
  XYPROM(later, 1, 0, W);
  EXPECT_EQ(written().size(), 1u);
  // Closing twice, and before any opening, is harmless.
  XYENDF(W);
  XYENDF(W);
}

TEST_F(Charts, WeightingNoteAndSplitHeading) {
  char line[255];
  int32 length = 99;
  XYWGTV(W, 255, line, 1, length, 1);
  EXPECT_EQ(length, 0);
  host::active().weight = 2;
  XYWGTV(W, 255, line, 1, length, 1);
  EXPECT_EQ(std::string(line, length), "Weighted by WT");
  // A value without a label is written out; an index without a variable gives an empty title.
  XYVLLB(1, 3, 20, line, length, 0, W);
  EXPECT_EQ(std::string(line, length), "3");
  XYVTTL(99, 255, line, length, W);
  EXPECT_EQ(length, 0);
}

TEST_F(Charts, UnwritableFolderIsAWarning) {
  std::FILE* plain = std::fopen((dir + "/plain").c_str(), "w");   // a file where a folder would go
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
  host::charts_folder(dir + "/plain/charts");
  const int32 id = define(false);
  XYPROM(id, 1, 0, W);
  std::remove((dir + "/plain").c_str());
  EXPECT_TRUE(written().empty());
  EXPECT_NE(file_text(listing).find("Warning 202"), std::string::npos) << file_text(listing);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

TEST_F(Charts, EveryChartRenders) {
  if (!koratest::svg_renderer_present()) GTEST_SKIP() << "rsvg-convert is not installed: charts are not rendered";
  for (bool log : {false, true}) {
    const int32 id = define(log);
    XYPROM(id, 1, 0, W);
    XYENDF(W);
  }
  // A chart of one series without any texts renders as well.
  int32 status = 0, id = 0;
  XYBEG(W, 1, status);
  XYICIB(W);
  XYIDN2(id, 24, 1, 4, W);
  const real64 p[2] = {5, -2};
  XYVECT(id, 1, 1, 2, p, 570);
  XYENDC(id, W);
  XYPROM(id, 1, 0, W);
  ASSERT_EQ(written().size(), 3u);
  for (const std::string& path : written()) {
    std::string why;
    EXPECT_TRUE(koratest::svg_renders(path, why)) << path << ": " << why;
  }
}

}  // namespace
