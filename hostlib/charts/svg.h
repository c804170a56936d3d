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
  bool pad = false;                  // the given ends are the data's: keep points off the frame
};

// One box of a box-plot chart: whisker ends, quartiles and median, at a position and series.
struct ChartBox {
  int32 position = 0, series = 0;
  real64 low = 0, high = 0, q1 = 0, q3 = 0, median = 0;
};

// A value drawn outside its box: kind 1 an outlier, 2 an extreme value; label may be empty.
struct ChartOutlier {
  int32 position = 0, series = 0, kind = 1;
  real64 value = 0;
  std::string label;
};

// xy: series of points and lines; matrix: every pair of a point's coordinates, a panel each.
enum class ChartForm { xy, histogram, box, matrix };

struct ChartDrawing {
  std::string title, subtitle, heading, footnote, weighting, legend_title;
  ChartAxis x, y;
  bool legend = false;
  std::vector<ChartSeries> series;
  ChartForm form = ChartForm::xy;
  std::vector<real64> xref, yref;        // reference lines at these values of each axis
  std::vector<real64> values;            // histogram: the values to be counted
  int32 positions = 0;                   // box plots: positions along the horizontal axis
  std::vector<std::string> position_labels;
  std::vector<ChartBox> boxes;
  std::vector<ChartOutlier> outliers;
  std::vector<ChartAxis> variables;            // matrix: one axis per coordinate
  std::vector<std::vector<real64>> coords;     // matrix: coordinate k of every point
};

// The definition of the chart produced last (empty before the first).
const ChartDrawing& chart_last_produced();

// The SVG document of a chart; never empty, also for a chart without usable points.
std::string svg_chart(const ChartDrawing& chart);

// Tick values of an axis from low to high (log: decades and their 2 and 5 multiples).
std::vector<real64> axis_ticks(real64 low, real64 high, bool log);

}  // namespace host
