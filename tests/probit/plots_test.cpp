// PROBIT plots: the character plot's frame on a 60 by 132 page, the symbols of the levels and
// of shared cells, the responses corrected for a natural rate, the page too short for a plot,
// the order of the two models, and the charts, which must render.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "probit_listing.h"
#include "svg_render.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/kora_probit_charts_XXXXXX";
    path = ::mkdtemp(tmpl) ? tmpl : "";
  }
  ~Folder() {
    for (int k = 1; k <= 99; ++k) {
      char name[64];
      std::snprintf(name, sizeof name, "/kora-chart-%03d.svg", k);
      std::remove((path + name).c_str());
    }
    ::rmdir(path.c_str());
  }
};

std::vector<std::string> written(const koratest::Result& r) {
  static const std::regex kWritten("Chart written to (\\S+)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), kWritten), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

// The character plot under a title: its lines from the title to the horizontal axis label.
struct Plot {
  std::vector<std::string> lines;
  int rows = 0, cols = 0;   // plot rows and columns (NROWS + 1, NCOLS + 1)
  // The plot cells, top row first; column 12 of the printed line is plot column 0.
  std::vector<std::string> cells() const {
    std::vector<std::string> out;
    for (int i = 3; i < 3 + rows; ++i) {
      const std::string& l = lines[i];
      out.push_back(l.size() > 11 ? l.substr(11, cols) : std::string());
    }
    return out;
  }
  int count(char c) const {
    int n = 0;
    for (const std::string& row : cells())
      for (char x : row) n += x == c;
    return n;
  }
};

Plot plot(const koratest::Result& r, const std::string& title, int nth = 0) {
  Plot p;
  for (size_t i = 0; i < r.lines.size(); ++i) {
    if (r.lines[i].find(title) == std::string::npos || nth-- > 0) continue;
    // Title, a blank line, the top border; the rows end at the bottom border.
    const std::string border = "          +";
    if (i + 2 >= r.lines.size() || r.lines[i + 2].rfind(border, 0) != 0) return p;
    size_t bottom = i + 3;
    while (bottom < r.lines.size() && r.lines[bottom].rfind(border, 0) != 0) ++bottom;
    if (bottom >= r.lines.size()) return p;
    p.lines.assign(r.lines.begin() + static_cast<long>(i),
                   r.lines.begin() + static_cast<long>(std::min(bottom + 5, r.lines.size())));
    p.rows = static_cast<int>(bottom - i - 3);
    p.cols = static_cast<int>(r.lines[i + 2].size()) - 12;
    return p;
  }
  return p;
}

TEST(ProbitPlots, FrameOfA60By132Page) {
  const auto r = probittest::run(std::string("SET LENGTH=60.\nSET WIDTH=132.\nSET CHARTS=OFF.\n") +
                               probittest::kRotenone + "PROBIT r OF n WITH dose /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const Plot p = plot(r, "LOG(DOSE) VS. PROBIT");
  ASSERT_FALSE(p.lines.empty()) << r.out;
  EXPECT_EQ(p.rows, 45);   // NROWS 44
  EXPECT_EQ(p.cols, 115);  // NCOLS 114
  // 53 frame lines: title, blank, border, 45 rows, border, two label lines, blank, axis title.
  ASSERT_GE(p.lines.size(), 53u);
  EXPECT_NE(p.lines[52].find("LOG(DOSE)"), std::string::npos);
  // Five cases, none of them sharing a cell.
  EXPECT_EQ(p.count('1'), 5);
  // The vertical axis label reads downwards in column 1 (after the one blank of offset).
  std::string vertical;
  for (int i = 3; i < 3 + p.rows; ++i)
    if (p.lines[i].size() > 1 && p.lines[i][1] != ' ') vertical += p.lines[i][1];
  EXPECT_EQ(vertical, "PROBIT");
}

TEST(ProbitPlots, ResponsesCorrectedForTheNaturalRate) {
  // With the rate 0.2, 2 of 10 is p = 0 and is left out; 3, 5, 7 and 9 of 10 are plotted.
  const auto r = probittest::run(
      "SET CHARTS=OFF.\nDATA LIST FREE / dose n r.\nBEGIN DATA\n"
      "1 10 2\n2 10 3\n3 10 5\n4 10 7\n5 10 9\nEND DATA.\n"
      "PROBIT r OF n WITH dose /LOG NONE /NATRESP 0.2 /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const Plot p = plot(r, "DOSE VS. PROBIT");
  ASSERT_FALSE(p.lines.empty()) << r.out;
  EXPECT_EQ(p.count('1'), 4);
}

TEST(ProbitPlots, SymbolsOfLevelsAndOfSharedCells) {
  // Levels 1 and 2 share the cell of (1, 2/10); level 1's two cases at (2, 6/10) keep "1".
  const auto r = probittest::run(
      "SET CHARTS=OFF.\nDATA LIST FREE / g dose n r.\nBEGIN DATA\n"
      "1 1 10 2\n1 2 10 6\n1 2 10 6\n1 4 10 9\n2 1 10 2\n2 3 10 5\n2 4 10 8\nEND DATA.\n"
      "PROBIT r OF n BY g(1 2) WITH dose /LOG NONE /PRINT NONE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const Plot p = plot(r, "DOSE VS. PROBIT");
  ASSERT_FALSE(p.lines.empty()) << r.out;
  EXPECT_EQ(p.count('*'), 1);
  EXPECT_EQ(p.count('1'), 2);
  EXPECT_EQ(p.count('2'), 2);
}

TEST(ProbitPlots, LevelsBeyondThirtySixWrapAroundTheSymbols) {
  // 37 levels, one case each at dose 6g, and a second case at 6g + 1 for levels 1 and 37:
  // on a 255-column page every case has a column of its own. Level 35 draws "Z", level 36
  // "0" and level 37 "1" again.
  std::string data = "SET WIDTH=255.\nSET LENGTH=60.\nSET CHARTS=OFF.\n"
                     "DATA LIST FREE / g dose n r.\nBEGIN DATA\n";
  for (int g = 1; g <= 37; ++g) {
    data += std::to_string(g) + " " + std::to_string(6 * g) + " 40 " +
            std::to_string(8 + g % 9) + "\n";
    if (g == 1 || g == 37)
      data += std::to_string(g) + " " + std::to_string(6 * g + 1) + " 40 " +
              std::to_string(20 + g % 5) + "\n";
  }
  data += "END DATA.\nPROBIT r OF n BY g(1 37) WITH dose /LOG NONE /PRINT NONE.\n";
  const auto r = probittest::run(data);
  ASSERT_EQ(r.status, 0) << r.out;
  const Plot p = plot(r, "DOSE VS. PROBIT");
  ASSERT_FALSE(p.lines.empty()) << r.out;
  EXPECT_EQ(p.count('*'), 0);
  EXPECT_EQ(p.count('Z'), 1);
  EXPECT_EQ(p.count('0'), 1);
  EXPECT_EQ(p.count('1'), 4);
  EXPECT_EQ(p.count('2'), 1);
}

TEST(ProbitPlots, NoPlotOnAShortPage) {
  struct Case { int length; bool plotted; };
  const Case cases[] = {{25, false}, {26, true}};
  for (const Case& k : cases) {
    Folder folder;
    const auto r = probittest::run("SET LENGTH=" + std::to_string(k.length) + ".\n" +
                                     probittest::kRotenone + "PROBIT r OF n WITH dose /PRINT NONE.\n",
                                 "--charts " + folder.path);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.has("LOG(DOSE) VS. PROBIT"), k.plotted) << k.length;
    EXPECT_EQ(written(r).size(), k.plotted ? 1u : 0u) << k.length;
    if (k.plotted) { EXPECT_EQ(plot(r, "LOG(DOSE) VS. PROBIT").rows, 11); }   // NROWS 10
  }
}

TEST(ProbitPlots, BothModelsLogitFirstAndTheChartsRender) {
  Folder folder;
  const auto r = probittest::run(std::string(probittest::kBudworm) +
                                   "PROBIT r OF n BY sex(1 2) WITH dose /MODEL BOTH /PRINT NONE.\n",
                               "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t logit = r.out.find("LOG(DOSE) VS. LOGIT"), probit = r.out.find("LOG(DOSE) VS. PROBIT");
  ASSERT_NE(logit, std::string::npos);
  ASSERT_NE(probit, std::string::npos);
  EXPECT_LT(logit, probit);
  EXPECT_LT(probit, r.out.find("(PROBIT model:"));   // each pass plots before its fit
  const auto names = written(r);
  ASSERT_EQ(names.size(), 2u) << r.out;
  if (!koratest::svg_renderer_present()) GTEST_SKIP() << "rsvg-convert is not installed";
  for (const std::string& path : names) {
    std::string why;
    EXPECT_TRUE(koratest::svg_renders(path, why)) << path << ": " << why;
  }
}

TEST(ProbitPlots, SettingsTurnEitherFormOff) {
  Folder folder;
  const std::string command = std::string(probittest::kRotenone) +
                              "PROBIT r OF n WITH dose /PRINT NONE.\n";
  const auto text = probittest::run("SET CHARTS=OFF.\n" + command, "--charts " + folder.path);
  EXPECT_TRUE(text.has("LOG(DOSE) VS. PROBIT"));
  EXPECT_TRUE(written(text).empty());
  const auto chart = probittest::run("SET TEXTPLOTS=OFF.\n" + command, "--charts " + folder.path);
  EXPECT_FALSE(chart.has("LOG(DOSE) VS. PROBIT"));
  EXPECT_EQ(written(chart).size(), 1u);
}

}  // namespace

namespace {

std::string svg_of(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  if (!f) return text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  return text;
}

// The chart's horizontal axis title names the logarithm it shows, and its note says that the
// responses were corrected only when a natural response rate was used. Labels longer than
// the 40 characters of an axis title or the 20 of a legend entry end in "...".
struct ChartText {
  const char* data;
  const char* before;     // commands between the data and PROBIT
  const char* command;
  std::vector<const char*> texts;
};
const ChartText kChartTexts[] = {
    {probittest::kControl, "", "PROBIT r OF n WITH dose /PRINT NONE.",
     {">Log base 10 of DOSE</text>", ">Observed responses as normal deviates.</text>"}},
    {probittest::kControl, "", "PROBIT r OF n WITH dose /LOG 2 /MODEL LOGIT /PRINT NONE.",
     {">Log base 2 of DOSE</text>", ">Observed responses as log odds.</text>"}},
    {probittest::kControl, "", "PROBIT r OF n WITH dose /LOG /PRINT NONE.", {">Natural log of DOSE</text>"}},
    {probittest::kControl, "VARIABLE LABELS dose 'Dose in mg per litre'.\n",
     "PROBIT r OF n WITH dose /LOG NONE /PRINT NONE.", {">Dose in mg per litre</text>"}},
    {probittest::kControl, "", "PROBIT r OF n WITH dose /NATRES=0.05 /PRINT NONE.",
     {">Responses corrected for the natural response rate 0.0500, as normal deviates.</text>"}},
    // the control group's 4 of 40 is the rate the responses are corrected for
    {probittest::kControl, "", "PROBIT r OF n WITH dose /NATRES /PRINT NONE.",
     {">Responses corrected for the natural response rate 0.1000, as normal deviates.</text>"}},
    {probittest::kBudworm,
     "VARIABLE LABELS dose 'Concentration of the active ingredient in the spray'.\n"
     "VALUE LABELS sex 1 'Laboratory strain, susceptible' 2 'Field strain'.\n",
     "PROBIT r OF n BY sex(1 2) WITH dose /MODEL LOGIT /PRINT NONE.",
     {">Log base 10 of Concentration of the active ingredien...</text>",
      ">Laboratory strain...</text>", ">Field strain</text>"}},
};

TEST(ProbitPlots, ChartTitlesNameTheLogAndTheCorrection) {
  for (const ChartText& c : kChartTexts) {
    Folder folder;
    const auto r = probittest::run(std::string(c.data) + c.before + c.command + "\n",
                                   "--charts " + folder.path);
    ASSERT_EQ(r.status, 0) << c.command << "\n" << r.out;
    const auto names = written(r);
    ASSERT_EQ(names.size(), 1u) << c.command << "\n" << r.out;
    const std::string svg = svg_of(names[0]);
    for (const char* text : c.texts) EXPECT_NE(svg.find(text), std::string::npos) << c.command << ": " << text;
    EXPECT_EQ(svg.find("natural rate") == std::string::npos && svg.find("natural response") == std::string::npos,
              std::string(c.command).find("NATRES") == std::string::npos)
        << c.command;
  }
}

// Every point stands inside the frame, clear of it: the extreme doses and responses too.
TEST(ProbitPlots, ChartPointsStandClearOfTheFrame) {
  Folder folder;
  const auto r = probittest::run(std::string(probittest::kBudworm) +
                                     "PROBIT r OF n BY sex(1 2) WITH dose /LOG 2 /MODEL LOGIT /PRINT NONE.\n",
                                 "--charts " + folder.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto names = written(r);
  ASSERT_EQ(names.size(), 1u) << r.out;
  const std::string svg = svg_of(names[0]);
  std::smatch f;
  static const std::regex kFrame(
      "<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\" fill=\"none\"");
  ASSERT_TRUE(std::regex_search(svg, f, kFrame));
  const double left = std::stod(f[1]), top = std::stod(f[2]);
  const double right = left + std::stod(f[3]), bottom = top + std::stod(f[4]);
  static const std::regex kPoint("<circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"3\"");
  int points = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kPoint), end; it != end; ++it, ++points) {
    const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
    EXPECT_GT(x, left + 4);
    EXPECT_LT(x, right - 4);
    EXPECT_GT(y, top + 4);
    EXPECT_LT(y, bottom - 4);
  }
  EXPECT_EQ(points, 10);   // all 20 males die at dose 32 and no female at 1: no logit
}

// Groups with a response of none or all (or, with a natural rate, at or below it) lie at an
// infinite probit or logit: the chart and the listing say how many were not drawn.
TEST(ProbitPlots, GroupsOffTheScaleAreCounted) {
  struct Case {
    std::string commands;
    const char* note;   // nullptr: every group is drawn
  };
  const std::string natural =
      "DATA LIST FREE / dose n r.\nBEGIN DATA\n1 10 2\n2 10 3\n3 10 5\n4 10 7\n5 10 10\n"
      "END DATA.\nPROBIT r OF n WITH dose /LOG NONE /NATRESP 0.2 /PRINT NONE.\n";
  const Case cases[] = {
      {std::string(probittest::kBudworm) +
           "PROBIT r OF n BY sex(1 2) WITH dose /LOG 2 /MODEL LOGIT /PRINT NONE.\n",
       "Dose groups not drawn (none or all of the subjects responded): 2"},
      {natural, "Dose groups not drawn (responses at or below the natural rate, or all): 2"},
      {std::string(probittest::kRotenone) + "PROBIT r OF n WITH dose /PRINT NONE.\n", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commands);
    Folder folder;
    const auto r = probittest::run(k.commands, "--charts " + folder.path);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto names = written(r);
    ASSERT_EQ(names.size(), 1u) << r.out;
    const std::string svg = svg_of(names[0]);
    if (k.note) {
      EXPECT_TRUE(r.has(k.note)) << r.out;
      EXPECT_NE(svg.find(k.note), std::string::npos);
    } else {
      EXPECT_FALSE(r.has("not drawn")) << r.out;
      EXPECT_EQ(svg.find("not drawn"), std::string::npos);
    }
    if (koratest::svg_renderer_present()) {
      std::string why;
      EXPECT_TRUE(koratest::svg_renders(names[0], why)) << why;
    }
  }
}

}  // namespace
