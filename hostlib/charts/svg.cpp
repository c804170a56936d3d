// The SVG writer behind the charts: axes with ticks and titles, the series, the legend.
// Coordinates are pixels of a fixed 720 by 480 canvas; y grows downwards as SVG has it.
#include "hostlib/charts/svg.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace host {
namespace {

constexpr real64 kWidth = 720, kHeight = 480;
constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                    "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};
constexpr int kColourCount = static_cast<int>(std::size(kColours));

// Past the ten colours a series is told apart by its dash pattern (and hollow markers).
std::string dash(size_t k) {
  constexpr const char* kDashes[] = {"", "6 3", "2 2", "8 3 2 3"};
  const char* d = kDashes[(k / kColourCount) % std::size(kDashes)];
  return *d ? std::string(" stroke-dasharray=\"") + d + "\"" : std::string();
}

// Appends a coordinate with two decimals: charts of many thousand points write it often.
void put(std::string& out, real64 v) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  if (ec != std::errc()) out += '0';
  else out.append(text, end);
}

std::string number(real64 v) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0";
  return std::string(text, end);
}

// A tick label: at most 6 significant digits, no "-0".
std::string label(real64 v) {
  if (v == 0 || std::fabs(v) < 1e-300) v = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// Rough width of a text in pixels: sans-serif runs near 0.6 of the font size per character,
// bold a little wider. Used only to keep texts inside the canvas.
real64 text_width(const std::string& s, int size, bool bold) {
  return static_cast<real64>(s.size()) * size * (bold ? 0.64 : 0.58);
}

// The text cut to fit the given width, with "..." where it was cut.
std::string fit(const std::string& s, int size, bool bold, real64 width) {
  if (text_width(s, size, bold) <= width) return s;
  const real64 per = size * (bold ? 0.64 : 0.58);
  const long keep = static_cast<long>(width / per) - 3;
  if (keep < 1) return "...";
  std::string cut = s.substr(0, static_cast<size_t>(keep));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + "...";
}

// The text broken at blanks into at most `lines` lines that fit the width; the last one is cut.
std::vector<std::string> wrap(const std::string& s, int size, bool bold, real64 width, int lines) {
  std::vector<std::string> out;
  std::string rest = s;
  while (!rest.empty() && static_cast<int>(out.size()) < lines - 1 &&
         text_width(rest, size, bold) > width) {
    const size_t room = static_cast<size_t>(width / (size * (bold ? 0.64 : 0.58)));
    size_t cut = rest.rfind(' ', room);
    if (cut == std::string::npos || cut == 0) cut = room;  // one long word: break it
    out.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  if (!rest.empty()) out.push_back(fit(rest, size, bold, width));
  return out;
}

struct Svg {
  std::string out;
  void text(real64 x, real64 y, const std::string& s, const char* anchor, int size,
            const char* extra = "") {
    out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" +
           std::to_string(size) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           svg_escape(s) + "</text>\n";
  }
  void line(real64 x1, real64 y1, real64 x2, real64 y2, const char* style) {
    out += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
           "\" y2=\"" + number(y2) + "\" " + style + "/>\n";
  }
};

// An axis mapped onto pixels [from, to]; a log axis maps log10 of the value.
struct Scale {
  real64 low, high, from, to;
  bool log;
  bool usable(real64 v) const { return std::isfinite(v) && (!log || v > 0); }
  real64 at(real64 v) const {
    const real64 t = log ? (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low))
                         : (v - low) / (high - low);
    return from + t * (to - from);
  }
};

// Ends of an axis: the given ends where they make sense, the data's range otherwise.
void axis_range(const ChartAxis& axis, const std::vector<real64>& data, real64& low, real64& high) {
  real64 dlow = std::numeric_limits<real64>::infinity(), dhigh = -dlow;
  for (real64 v : data)
    if (std::isfinite(v) && (!axis.log || v > 0)) dlow = std::min(dlow, v), dhigh = std::max(dhigh, v);
  const bool have = dlow <= dhigh;
  low = axis.low_given ? axis.low : (have ? dlow : (axis.log ? 0.01 : 0));
  high = axis.high_given ? axis.high : (have ? dhigh : 1);
  if (high < low) std::swap(low, high);   // ends given the wrong way round
  if (axis.log) {
    // A log axis cannot start at 0 or below: start at the decade below the smallest value.
    if (!(low > 0)) low = have ? std::pow(10.0, std::floor(std::log10(dlow))) : 0.01;
    if (have && dlow < low) low = std::pow(10.0, std::floor(std::log10(dlow)));
    if (!(high > low)) high = low * 10;
  } else if (!(high > low)) {
    const real64 spread = std::fabs(low) > 0 ? std::fabs(low) * 0.5 : 1;
    low -= spread;
    high += spread;
  } else if (have || axis.pad) {
    // Ends taken from the data: a small margin keeps the outermost points off the frame,
    // where half of each marker would be cut away.
    const real64 margin = (high - low) * 0.04;
    if (!axis.low_given || axis.pad) low -= margin;
    if (!axis.high_given || axis.pad) high += margin;
  }
}

// A given end keeps its tick, but the frame stands a little beyond it, so that points and
// lines at that end are not drawn on the frame.
void room(const ChartAxis& axis, Scale& s) {
  if (!(s.high > s.low)) return;
  if (s.log) {
    const real64 f = std::pow(s.high / s.low, 0.03);
    if (axis.low_given) s.low /= f;
    if (axis.high_given) s.high *= f;
  } else {
    const real64 margin = (s.high - s.low) * 0.03;
    if (axis.low_given) s.low -= margin;
    if (axis.high_given) s.high += margin;
  }
}

// Tick labels of the matrix panels: their size, and a width generous enough for any digit.
constexpr int kTickSize = 9;
real64 tick_label_width(const std::string& s) { return static_cast<real64>(s.size()) * kTickSize * 0.62; }

// A matrix of scatterplots: panel (i, j) plots coordinate j along and coordinate i up; the
// diagonal names the coordinate. Ticks stand on the outer panels only.
void draw_matrix(const ChartDrawing& chart, Svg& svg, real64 top, real64 bottom) {
  const size_t m = chart.variables.size();
  if (m == 0) return;
  const real64 left = 84, right = kWidth - 30, gap = 8;
  const real64 w = (right - left - gap * static_cast<real64>(m - 1)) / static_cast<real64>(m);
  const real64 h = (bottom - top - gap * static_cast<real64>(m - 1)) / static_cast<real64>(m);
  std::vector<Scale> across, up;
  for (size_t k = 0; k < m; ++k) {
    Scale a{0, 1, 0, 0, false};
    const std::vector<real64> none;
    axis_range(chart.variables[k], k < chart.coords.size() ? chart.coords[k] : none, a.low,
               a.high);
    room(chart.variables[k], a);
    across.push_back(a);
    up.push_back(a);
  }
  const size_t n = chart.coords.empty() ? 0 : chart.coords[0].size();
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < m; ++j) {
      const real64 x0 = left + static_cast<real64>(j) * (w + gap);
      const real64 y0 = top + static_cast<real64>(i) * (h + gap);
      Scale x = across[j], y = up[i];
      x.from = x0, x.to = x0 + w;
      y.from = y0 + h, y.to = y0;
      svg.out += "<rect x=\"" + number(x0) + "\" y=\"" + number(y0) + "\" width=\"" +
                 number(w) + "\" height=\"" + number(h) +
                 "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\n";
      // A tick label stands only within its panel's half of the gaps and clear of the label
      // before it, so that the labels of neighbouring panels never run together.
      if (i + 1 == m) {
        real64 clear = x0 - gap / 2 + 1;
        for (real64 t : axis_ticks(across[j].low, across[j].high, false)) {
          if (t < x.low || t > x.high) continue;
          svg.line(x.at(t), y0 + h, x.at(t), y0 + h + 4, "stroke=\"black\" stroke-width=\"1\"");
          const std::string text = label(t);
          const real64 half = tick_label_width(text) / 2;
          if (x.at(t) - half < clear || x.at(t) + half > x0 + w + gap / 2 - 1) continue;
          svg.text(x.at(t), y0 + h + 15, text, "middle", kTickSize);
          clear = x.at(t) + half + 2;
        }
      }
      if (j == 0) {
        real64 clear = y0 + h + gap / 2 - 1;   // labels go upwards from the panel's foot
        for (real64 t : axis_ticks(up[i].low, up[i].high, false)) {
          if (t < y.low || t > y.high) continue;
          svg.line(x0 - 4, y.at(t), x0, y.at(t), "stroke=\"black\" stroke-width=\"1\"");
          const real64 half = kTickSize / 2.0;
          if (y.at(t) + half > clear || y.at(t) - half < y0 - gap / 2 + 1) continue;
          svg.text(x0 - 6, y.at(t) + 3, label(t), "end", kTickSize);
          clear = y.at(t) - half - 1;
        }
      }
      if (i == j) {
        const std::vector<std::string> lines = wrap(chart.variables[i].title, 12, true, w - 10, 3);
        real64 ty = y0 + h / 2 - 8 * static_cast<real64>(lines.size() - 1) + 4;
        for (const std::string& line : lines) {
          svg.text(x0 + w / 2, ty, line, "middle", 12, " font-weight=\"bold\"");
          ty += 16;
        }
        continue;
      }
      for (size_t r = 0; r < n; ++r) {
        if (i >= chart.coords.size() || j >= chart.coords.size()) break;
        const real64 vx = chart.coords[j][r], vy = chart.coords[i][r];
        if (!x.usable(vx) || !y.usable(vy) || vx < x.low || vx > x.high || vy < y.low ||
            vy > y.high)
          continue;
        svg.out += "<circle cx=\"";
        put(svg.out, x.at(vx));
        svg.out += "\" cy=\"";
        put(svg.out, y.at(vy));
        svg.out += "\" r=\"2\" fill=\"" + std::string(kColours[0]) + "\"/>\n";
      }
    }
  }
}

}  // namespace

std::string svg_escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters and bytes outside ASCII are not valid on their own in the file.
        out += (c < 32 || c > 126) ? '?' : static_cast<char>(c);
    }
  }
  return out;
}

std::vector<real64> axis_ticks(real64 low, real64 high, bool log) {
  std::vector<real64> ticks;
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return ticks;
  if (log) {
    if (!(low > 0)) return ticks;
    const int first = static_cast<int>(std::floor(std::log10(low) + 1e-9));
    const int last = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
    const bool fine = last - first <= 3;
    for (int d = first; d <= last; ++d)
      for (real64 m : {1.0, 2.0, 5.0}) {
        if (m != 1 && !fine) continue;
        const real64 v = m * std::pow(10.0, d);
        if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) ticks.push_back(v);
      }
    return ticks;
  }
  const real64 raw = (high - low) / 6;
  const real64 magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  real64 step = magnitude * 10;
  for (real64 m : {1.0, 2.0, 5.0})
    if (magnitude * m >= raw * (1 - 1e-9)) { step = magnitude * m; break; }
  const real64 first = std::ceil(low / step - 1e-9);
  for (real64 k = first; k * step <= high + step * 1e-9 && ticks.size() < 50; ++k)
    ticks.push_back(std::fabs(k * step) < step * 1e-9 ? 0 : k * step);
  return ticks;
}

std::string svg_chart(const ChartDrawing& chart) {
  Svg svg;
  svg.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"480\" "
            "viewBox=\"0 0 720 480\" font-family=\"sans-serif\">\n"
            "<rect x=\"0\" y=\"0\" width=\"720\" height=\"480\" fill=\"white\"/>\n";
  // Texts above the plot take the room they need.
  real64 top = 14;
  for (const std::string* t : {&chart.heading, &chart.title, &chart.subtitle}) {
    if (t->empty()) continue;
    const bool bold = t == &chart.title;
    const int size = bold ? 16 : 12;
    top += size + 6;
    svg.text(kWidth / 2, top, fit(*t, size, bold, kWidth - 20), "middle", size,
             bold ? " font-weight=\"bold\"" : "");
  }
  top += 16;
  real64 bottom = kHeight - 56;
  if (!chart.footnote.empty() && chart.footnote != chart.title) bottom -= 16;
  if (!chart.weighting.empty()) bottom -= 16;
  if (chart.form == ChartForm::matrix) {
    draw_matrix(chart, svg, top, bottom);
    real64 foot = bottom + 40;
    for (const std::string* t : {&chart.weighting, &chart.footnote}) {
      if (t->empty() || (t == &chart.footnote && *t == chart.title)) continue;
      svg.text(84, foot, fit(*t, 11, false, kWidth - 94), "start", 11);
      foot += 16;
    }
    svg.out += "</svg>\n";
    return svg.out;
  }
  const bool legend = !chart.series.empty() && (chart.legend || chart.series.size() > 1);
  const real64 left = 84, right = kWidth - (legend ? 180 : 30);

  std::vector<real64> xs, ys;
  for (const ChartSeries& s : chart.series) {
    xs.insert(xs.end(), s.x.begin(), s.x.end());
    ys.insert(ys.end(), s.y.begin(), s.y.end());
  }
  // A histogram counts its values in bins of a nice width; a box plot has one slot per position.
  std::vector<real64> counts;
  real64 bin_low = 0, bin_step = 1;
  if (chart.form == ChartForm::histogram) {
    real64 lo = std::numeric_limits<real64>::infinity(), hi = -lo;
    for (real64 v : chart.values)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    if (lo <= hi) {
      if (hi == lo) {
        const real64 half = lo == 0 ? 0.5 : std::fabs(lo) * 0.05;
        lo -= half;
        hi += half;
      }
      const real64 raw = (hi - lo) / 10;
      const real64 magnitude = std::pow(10.0, std::floor(std::log10(raw)));
      bin_step = magnitude * 10;
      for (real64 m : {1.0, 2.0, 5.0})
        if (magnitude * m >= raw * (1 - 1e-9)) { bin_step = magnitude * m; break; }
      bin_low = std::floor(lo / bin_step) * bin_step;
      const size_t bins = std::max<size_t>(1, static_cast<size_t>(std::ceil((hi - bin_low) / bin_step - 1e-9)));
      counts.assign(std::min<size_t>(bins, 200), 0.0);
      for (real64 v : chart.values) {
        if (!std::isfinite(v)) continue;
        const real64 at = std::floor((v - bin_low) / bin_step);
        counts[static_cast<size_t>(std::clamp(at, 0.0, static_cast<real64>(counts.size() - 1)))] += 1;
      }
    }
    xs = {bin_low, bin_low + bin_step * static_cast<real64>(counts.size())};
    ys = {0, counts.empty() ? 1.0 : *std::max_element(counts.begin(), counts.end())};
  } else if (chart.form == ChartForm::box) {
    for (const ChartBox& b : chart.boxes)
      for (real64 v : {b.low, b.high, b.q1, b.q3, b.median}) ys.push_back(v);
    for (const ChartOutlier& o : chart.outliers) ys.push_back(o.value);
  }
  Scale x{0, 1, left, right, chart.x.log}, y{0, 1, bottom, top, chart.y.log};
  const int32 slots = std::max<int32>(1, chart.positions);
  std::vector<real64> xticks, yticks;
  if (chart.form == ChartForm::box) {
    x.low = 0.5, x.high = slots + 0.5;
    ChartAxis vertical = chart.y;
    vertical.low_given = vertical.high_given = false;
    axis_range(vertical, ys, y.low, y.high);
    yticks = axis_ticks(y.low, y.high, y.log);
  } else if (chart.form == ChartForm::histogram) {
    x.low = xs[0], x.high = xs[1];
    y.low = 0, y.high = ys[1] * 1.08;
    xticks = axis_ticks(x.low, x.high, x.log);
    yticks = axis_ticks(y.low, y.high, y.log);
    // The outer bars stand a little inside the frame, as points at given axis ends do.
    ChartAxis ends = chart.x;
    ends.low_given = ends.high_given = true;
    room(ends, x);
  } else {
    axis_range(chart.x, xs, x.low, x.high);
    axis_range(chart.y, ys, y.low, y.high);
    xticks = axis_ticks(x.low, x.high, x.log);
    yticks = axis_ticks(y.low, y.high, y.log);
    room(chart.x, x);
    room(chart.y, y);
  }

  // Frame, grid and ticks.
  svg.out += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
             number(right - left) + "\" height=\"" + number(bottom - top) +
             "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\n";
  if (chart.form == ChartForm::box) {
    for (int32 k = 1; k <= slots; ++k) {
      const real64 px = x.at(k);
      svg.line(px, bottom, px, bottom + 5, "stroke=\"black\" stroke-width=\"1\"");
      const std::string name = static_cast<size_t>(k) <= chart.position_labels.size() &&
                                       !chart.position_labels[static_cast<size_t>(k - 1)].empty()
                                   ? chart.position_labels[static_cast<size_t>(k - 1)]
                                   : std::to_string(k);
      svg.text(px, bottom + 18, fit(name, 11, false, (right - left) / slots - 4), "middle", 11);
    }
  } else {
    for (real64 t : xticks) {
      const real64 px = x.at(t);
      svg.line(px, top, px, bottom, "stroke=\"#e0e0e0\" stroke-width=\"1\"");
      svg.line(px, bottom, px, bottom + 5, "stroke=\"black\" stroke-width=\"1\"");
      svg.text(px, bottom + 18, label(t), "middle", 11);
    }
  }
  for (real64 t : yticks) {
    if (chart.form == ChartForm::histogram && t != std::floor(t)) continue;   // whole counts
    const real64 py = y.at(t);
    svg.line(left, py, right, py, "stroke=\"#e0e0e0\" stroke-width=\"1\"");
    svg.line(left - 5, py, left, py, "stroke=\"black\" stroke-width=\"1\"");
    svg.text(left - 8, py + 4, label(t), "end", 11);
  }
  svg.text((left + right) / 2, bottom + 38, fit(chart.x.title, 13, false, right - left), "middle",
           13);
  const real64 mid = (top + bottom) / 2;
  svg.text(20, mid, fit(chart.y.title, 13, false, bottom - top), "middle", 13,
           (" transform=\"rotate(-90 20 " + number(mid) + ")\"").c_str());
  real64 foot = bottom + 58;
  for (const std::string* t : {&chart.weighting, &chart.footnote}) {
    if (t->empty() || (t == &chart.footnote && *t == chart.title)) continue;
    svg.text(left, foot, fit(*t, 11, false, kWidth - left - 10), "start", 11);
    foot += 16;
  }

  // The series, clipped to the plot area; a value the axis cannot show breaks the line.
  svg.out += "<defs><clipPath id=\"plot\"><rect x=\"" + number(left) + "\" y=\"" + number(top) +
             "\" width=\"" + number(right - left) + "\" height=\"" + number(bottom - top) +
             "\"/></clipPath><clipPath id=\"marks\"><rect x=\"" + number(left - 4) + "\" y=\"" +
             number(top - 4) + "\" width=\"" + number(right - left + 8) + "\" height=\"" +
             number(bottom - top + 8) + "\"/></clipPath></defs>\n<g clip-path=\"url(#plot)\">\n";
  for (size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] <= 0) continue;
    const real64 x0 = x.at(bin_low + bin_step * static_cast<real64>(k));
    const real64 x1 = x.at(bin_low + bin_step * static_cast<real64>(k + 1));
    const real64 y1 = y.at(counts[k]);
    svg.out += "<rect x=\"" + number(x0) + "\" y=\"" + number(y1) + "\" width=\"" +
               number(x1 - x0) + "\" height=\"" + number(bottom - y1) + "\" fill=\"" +
               kColours[0] + "\" fill-opacity=\"0.7\" stroke=\"black\" stroke-width=\"1\"/>\n";
  }
  if (chart.form == ChartForm::box) {
    // Each position's slot is shared by the series side by side.
    const int32 nser = std::max<int32>(1, static_cast<int32>(chart.series.size()));
    const real64 slot = (right - left) / slots;
    const real64 width = std::min(60.0, slot * 0.8 / nser);
    auto centre = [&](int32 position, int32 series) {
      return x.at(position) + (series - (nser + 1) / 2.0) * width;
    };
    for (const ChartBox& b : chart.boxes) {
      if (b.position < 1 || b.position > slots) continue;
      const char* colour = kColours[static_cast<size_t>(std::max(b.series - 1, 0)) % kColourCount];
      const real64 cx = centre(b.position, b.series), half = width * 0.4;
      const real64 yl = y.at(b.low), yh = y.at(b.high), y1 = y.at(b.q1), y3 = y.at(b.q3);
      svg.line(cx, yl, cx, y1, "stroke=\"black\" stroke-width=\"1\"");
      svg.line(cx, y3, cx, yh, "stroke=\"black\" stroke-width=\"1\"");
      svg.line(cx - half / 2, yl, cx + half / 2, yl, "stroke=\"black\" stroke-width=\"1\"");
      svg.line(cx - half / 2, yh, cx + half / 2, yh, "stroke=\"black\" stroke-width=\"1\"");
      svg.out += "<rect x=\"" + number(cx - half) + "\" y=\"" + number(std::min(y1, y3)) +
                 "\" width=\"" + number(2 * half) + "\" height=\"" + number(std::fabs(y1 - y3)) +
                 "\" fill=\"" + colour + "\" fill-opacity=\"0.6\" stroke=\"black\" stroke-width=\"1\"/>\n";
      svg.line(cx - half, y.at(b.median), cx + half, y.at(b.median),
               "stroke=\"black\" stroke-width=\"2.5\"");
    }
    for (const ChartOutlier& o : chart.outliers) {
      if (o.position < 1 || o.position > slots || !std::isfinite(o.value)) continue;
      const real64 cx = centre(o.position, o.series), cy = y.at(o.value);
      if (o.kind == 2) {
        // Drawn as strokes rather than a glyph, whose baseline is not its centre: the mark's
        // centre stands on the value.
        constexpr real64 r = 5, dx = 4.33, dy = 2.5;   // three strokes 60 degrees apart
        const real64 ends[3][4] = {{cx, cy - r, cx, cy + r},
                                   {cx - dx, cy - dy, cx + dx, cy + dy},
                                   {cx - dx, cy + dy, cx + dx, cy - dy}};
        std::string d;
        for (const auto& e : ends) {
          d += d.empty() ? "M" : " M";
          put(d, e[0]);
          d += ' ';
          put(d, e[1]);
          d += " L";
          put(d, e[2]);
          d += ' ';
          put(d, e[3]);
        }
        svg.out += "<path class=\"extreme\" d=\"" + d + "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
      } else
        svg.out += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) +
                   "\" r=\"3.5\" fill=\"none\" stroke=\"black\"/>\n";
      if (!o.label.empty()) svg.text(cx + 7, cy + 4, o.label, "start", 9);
    }
  }
  for (real64 v : chart.yref)
    if (y.usable(v) && v >= y.low && v <= y.high)
      svg.line(left, y.at(v), right, y.at(v), "stroke=\"#555555\" stroke-width=\"1\" stroke-dasharray=\"5 3\"");
  for (real64 v : chart.xref)
    if (x.usable(v) && v >= x.low && v <= x.high)
      svg.line(x.at(v), top, x.at(v), bottom, "stroke=\"#555555\" stroke-width=\"1\" stroke-dasharray=\"5 3\"");
  for (size_t k = 0; chart.form == ChartForm::xy && k < chart.series.size(); ++k) {
    const ChartSeries& s = chart.series[k];
    const char* colour = kColours[k % kColourCount];
    const size_t n = std::min(s.x.size(), s.y.size());
    if (s.style != 0) {
      std::string path;
      bool pen = false;
      for (size_t i = 0; i < n; ++i) {
        if (!x.usable(s.x[i]) || !y.usable(s.y[i])) { pen = false; continue; }
        const real64 px = x.at(s.x[i]), py = y.at(s.y[i]);
        path += !pen ? "M" : (s.style == 6 ? " H" : " L");
        put(path, px);
        path += s.style == 6 && pen ? " V" : " ";
        put(path, py);
        pen = true;
      }
      if (!path.empty())
        svg.out += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + colour +
                   "\" stroke-width=\"1.5\"" + dash(k) + "/>\n";
    }
    if (s.style == 0 || s.style == -1) {
      // Markers get the frame plus their radius, so a point at an axis end shows whole.
      svg.out += "</g>\n<g clip-path=\"url(#marks)\">\n";
      const std::string paint = k >= kColourCount
                                    ? std::string("fill=\"white\" stroke=\"") + colour + "\"/>\n"
                                    : std::string("fill=\"") + colour + "\"/>\n";
      for (size_t i = 0; i < n; ++i) {
        if (!x.usable(s.x[i]) || !y.usable(s.y[i])) continue;
        svg.out += "<circle cx=\"";
        put(svg.out, x.at(s.x[i]));
        svg.out += "\" cy=\"";
        put(svg.out, y.at(s.y[i]));
        svg.out += "\" r=\"3\" ";
        svg.out += paint;
      }
      svg.out += "</g>\n<g clip-path=\"url(#plot)\">\n";
    }
  }
  svg.out += "</g>\n";

  if (legend) {
    real64 ly = top + 4;
    const real64 lx = right + 14, room = kWidth - lx - 8;
    if (!chart.legend_title.empty()) {
      for (const std::string& part : wrap(chart.legend_title, 12, true, room, 3)) {
        svg.text(lx, ly + 10, part, "start", 12, " font-weight=\"bold\"");
        ly += 16;
      }
      ly += 4;
    }
    // Many series close up the entries; those that still do not fit are counted, not dropped
    // without a word.
    const size_t n = chart.series.size();
    const real64 space = kHeight - 10 - ly;
    const real64 step = std::clamp(space / static_cast<real64>(n), 12.0, 18.0);
    size_t shown = n;
    if (static_cast<real64>(n) * step > space)
      shown = static_cast<size_t>(std::max(0.0, std::floor(space / step) - 1));
    for (size_t k = 0; k < shown; ++k, ly += step) {
      const char* colour = kColours[k % kColourCount];
      if (k < kColourCount)
        svg.out += "<rect x=\"" + number(lx) + "\" y=\"" + number(ly) +
                   "\" width=\"14\" height=\"" + number(step - 6) + "\" fill=\"" + colour + "\"/>\n";
      else
        svg.line(lx, ly + (step - 6) / 2, lx + 14, ly + (step - 6) / 2,
                 ("stroke=\"" + std::string(colour) + "\" stroke-width=\"2\"" + dash(k)).c_str());
      const std::string& name = chart.series[k].legend;
      svg.text(lx + 20, ly + step - 8, fit(name.empty() ? "Series " + std::to_string(k + 1) : name,
                                            11, false, room - 20),
               "start", 11);
    }
    if (shown < n)
      svg.text(lx, ly + step - 8, "and " + std::to_string(n - shown) + " more", "start", 11,
               " font-style=\"italic\"");
  }
  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace host
