// The host's chart output: where the SVG files go, whether they and the character plots are
// wanted, and the small SVG writer that draws one chart from its collected definition.
#pragma once
#include <string>
#include <vector>
#include "host/koratypes.h"

namespace host {

// Settings of the chart output, set by `kora --charts DIR` and SET.
void charts_folder(const std::string& dir);        // empty: the current folder
void charts_prefix(const std::string& prefix);     // file names start with it ("kora" when empty)
void charts_enable(bool svg);                      // SVG files on or off
void textplots_enable(bool on);                    // character plots on or off
bool charts_enabled();
bool textplots_enabled();
std::vector<std::string> charts_written();         // paths of the files written so far

// Text that goes into an SVG document, with the markup characters escaped.
std::string svg_escape(const std::string& text);

// One chart as the protocol collected it, ready to draw.
struct ChartSeries {
  std::string legend;
  int32 style = -1;                  // -1 lines with markers, 0 points, 6 steps, other: lines
  std::vector<real64> x, y;
};

struct ChartAxis {
  std::string title;
  bool low_given = false, high_given = false;
  real64 low = 0, high = 0;
  bool log = false;
};

struct ChartDrawing {
  std::string title, subtitle, heading, footnote, weighting, legend_title;
  ChartAxis x, y;
  bool legend = false;
  std::vector<ChartSeries> series;
};

// The SVG document of a chart; never empty, also for a chart without usable points.
std::string svg_chart(const ChartDrawing& chart);

// Tick values of an axis from low to high (log: decades and their 2 and 5 multiples).
std::vector<real64> axis_ticks(real64 low, real64 high, bool log);

}  // namespace host
