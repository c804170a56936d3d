// Charting state of the command in progress and the chart protocol: each chart's definition is
// collected call by call and, when produced, drawn into one SVG file named in the listing.
#include "host/ctl/charts.h"
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include "host/koracom.h"
#include "host/ctl/listing.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/charts/svg.h"
#include "hostlib/files/output.h"

namespace {

struct Chart {
  host::ChartDrawing drawing;
  int32 nser = 0;
  bool ended = false;
  bool refused = false;        // opened beyond the number of charts allowed at once
  bool killed = false;         // withdrawn by the procedure: its data failed
  int32 points = 0;
  int32 counted = 0;           // the procedure's own count of the points sent (XYSCIB)
  bool footnote_titles = false;   // without a title, the further text (XYFLOM) stands as one
};

// Closing is idempotent, because procedures reach it on every path, early failures included.
struct Charting {
  bool open = false;
  int32 limit = 0;
  int32 next = 1;              // identifiers count up over the whole run, so none is reused
  std::map<int32, Chart> charts;
};
Charting charting;

struct Output {
  std::string folder, prefix = "kora";
  bool svg = true, text = true;
  int32 written = 0;
  std::vector<std::string> paths;
  bool nofolder = false;   // the folder could not be made: said once, no chart is written
};
Output output;
host::ChartDrawing last;   // the chart produced last, as drawn

std::string text_of(const char* text, int32 length) {
  if (!text || length <= 0) return {};
  int32 n = std::min<int32>(length, 255);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  int32 first = 0;
  while (first < n && text[first] == ' ') ++first;
  return std::string(text + first, static_cast<size_t>(n - first));
}

Chart* find(int32 id) {
  auto it = charting.charts.find(id);
  return it == charting.charts.end() ? nullptr : &it->second;
}

host::ChartSeries* series(Chart& chart, int32 k) {
  if (k < 1 || k > 1000) return nullptr;   // a bad series number draws nothing
  auto& all = chart.drawing.series;
  if (static_cast<size_t>(k) > all.size()) all.resize(static_cast<size_t>(k));
  return &all[static_cast<size_t>(k - 1)];
}

// A blank-padded copy of text into a caller's line of `width` characters.
void put(char* line, int32 width, const std::string& text, int32& length) {
  length = 0;
  if (!line || width <= 0) return;
  std::memset(line, ' ', static_cast<size_t>(width));
  length = std::min<int32>(width, static_cast<int32>(text.size()));
  std::memcpy(line, text.data(), static_cast<size_t>(length));
}

std::string value_text(const host::Variable& v, real64 value) {
  for (const host::ValueLabel& l : v.vlabels)
    if (l.value == value && !l.label.empty()) return l.label;
  if (v.width > 0) {
    char text[8];
    std::memcpy(text, &value, sizeof text);
    return text_of(text, 8);
  }
  if (value == CMNGLB.SYSMVL) return ".";
  char text[32];
  std::snprintf(text, sizeof text, "%.8g", value);
  return text;
}

std::string split_heading() {
  const host::ActiveFile& file = host::active();
  if (!file.defined || file.split.empty()) return {};
  std::string line = "Split file: ";
  for (size_t i = 0; i < std::min<size_t>(file.split.size(), 8); ++i) {
    const int32 at = file.split[i];
    if (at < 0 || at >= static_cast<int32>(file.dict.vars.size())) continue;
    const host::Variable& v = file.dict.vars[static_cast<size_t>(at)];
    if (i > 0) line += ", ";
    line += v.trimmed() + " = " + value_text(v, CMNGLB.SPLVAL[i]);
  }
  return line;
}

void note(const std::string& text) { DSPLST(1, 1, text.data(), static_cast<int32>(text.size())); }

}  // namespace

namespace host {

void charts_folder(const std::string& dir) {
  output.folder = dir;
  output.nofolder = false;
}
void charts_prefix(const std::string& prefix) { output.prefix = prefix.empty() ? "kora" : prefix; }
void charts_enable(bool svg) { output.svg = svg; }
void textplots_enable(bool on) { output.text = on; }
bool charts_enabled() { return output.svg; }
bool textplots_enabled() { return output.text; }
std::vector<std::string> charts_written() { return output.paths; }
const ChartDrawing& chart_last_produced() { return last; }

}  // namespace host

void XYBEG(void* /*W*/, const int32& n, int32& status) {
  charting.open = true;
  charting.limit = n > 0 ? n : 1;
  charting.charts.clear();
  status = 0;
}

void XYENDF(void* /*W*/) {
  charting.open = false;
  charting.limit = 0;
  charting.charts.clear();
}

void XYICIB(void* /*W*/) {}

void XYIDN2(int32& id, const int32& k1, const int32& /*k2*/, const int32& k3, void* /*W*/) {
  id = charting.next++;
  if (charting.next <= 0) charting.next = 1;
  Chart chart;
  // Kind 18 with 6 is a box-plot chart, with 5 a histogram; every other kind plots points.
  if (k1 == 18 && k3 == 6) chart.drawing.form = host::ChartForm::box;
  // These charts give the data's own range as their axis ends.
  if (k1 == 18) chart.drawing.x.pad = chart.drawing.y.pad = chart.footnote_titles = true;
  if (k1 == 18 && k3 == 5) chart.drawing.form = host::ChartForm::histogram;
  // Kind 18 with 14: three coordinates a point, drawn as a matrix of scatterplots.
  if (k1 == 18 && k3 == 14) {
    chart.drawing.form = host::ChartForm::matrix;
    chart.drawing.variables.resize(3);
    chart.drawing.coords.resize(3);
    for (host::ChartAxis& a : chart.drawing.variables) a.pad = true;
  }
  // Charts beyond the number allowed at once are still identified, then refused when asked.
  // Only charts still being defined count as open: an ended chart that was never produced
  // (charts turned off) must not hold a place.
  int32 open = 0;
  for (const auto& entry : charting.charts) open += entry.second.ended ? 0 : 1;
  chart.refused = !charting.open || open >= charting.limit;
  charting.charts[id] = std::move(chart);
}

void XYSPHD(const int32& id) {
  if (Chart* c = find(id)) c->drawing.heading = split_heading();
}

void XYTITL(const int32& id, const char* text, const int32& length, const int32& code) {
  Chart* c = find(id);
  if (!c) return;
  const std::string t = text_of(text, length);
  auto& d = c->drawing;
  switch (code) {
    case 110: d.title = t; break;
    case 120: d.subtitle = t; break;
    case 90: d.x.title = t; break;
    case 100: d.y.title = t; break;
    case 350: d.weighting = t; break;
    case 510: case 530: d.legend_title = t; break;
    case 40: d.subtitle = t; break;
    default: break;
  }
}

void XYFLOM(const int32& id, const char* text, const int32& length, void* /*W*/) {
  if (Chart* c = find(id)) c->drawing.footnote = text_of(text, length);
}

void XY222S(const int32& id, const int32& one, const int32& axis, const char* text,
            const int32& length, const int32& /*code*/) {
  Chart* c = find(id);
  if (!c) return;
  if (c->drawing.form == host::ChartForm::matrix) {
    // The text of coordinate `one` of the points.
    auto& vars = c->drawing.variables;
    if (one >= 1 && one <= static_cast<int32>(vars.size()) && vars[one - 1].title.empty())
      vars[one - 1].title = text_of(text, length);
    return;
  }
  // A series' variable text: it titles the axis only when no title was given for it, so the
  // texts of several series along one axis leave the axis's own title standing.
  std::string& title = axis == 1 ? c->drawing.x.title : c->drawing.y.title;
  if ((axis == 1 || axis == 2) && title.empty()) title = text_of(text, length);
}

void XYSINS(const int32& id, const int32& item, const int32& code) {
  Chart* c = find(id);
  if (!c) return;
  if (item == 2 && code == 400) c->drawing.y.log = true;
  if (item == 1 && code == 280) c->drawing.legend = true;
}

void XYSINA(const int32& /*id*/, const int32& /*n*/, const int32* /*values*/, const int32& /*code*/) {}

void XYMCAS(const int32& /*id*/, const int32& /*n*/, void* /*W*/) {}
void XYNCAS(const int32& id, const int32& n, void* /*W*/) {
  // For a box-plot chart: the number of positions along the horizontal axis.
  if (Chart* c = find(id)) c->drawing.positions = std::clamp(n, 0, 1000);
}

void XYNSER(const int32& id, const int32& nser, void* /*W*/) {
  Chart* c = find(id);
  if (!c || nser < 0) return;
  c->nser = std::min(nser, 1000);
  c->drawing.series.resize(static_cast<size_t>(c->nser));
}

void XYSRTY(const int32& id, const int32& k, const int32& a, const int32& /*b*/, const int32& /*c*/) {
  Chart* c = find(id);
  if (!c) return;
  if (host::ChartSeries* s = series(*c, k)) s->style = a;
}

void XYLGND(const int32& id, const int32& k, const char* text, const int32& length) {
  Chart* c = find(id);
  if (!c) return;
  if (host::ChartSeries* s = series(*c, k)) s->legend = text_of(text, length);
}

void XYVTTL(const int32& index, const int32& limit, char* line, int32& length, void* /*W*/) {
  const host::Variable* v = host::active().dict.byindex(index);
  const std::string title = !v ? std::string() : (v->label.empty() ? v->trimmed() : v->label);
  put(line, std::clamp(limit, 0, 255), title, length);
}

void XYVLLB(const int32& index, const real64& value, const int32& width, char* line,
            int32& length, const uint8_t& /*flag*/, void* /*W*/) {
  const host::Variable* v = host::active().dict.byindex(index);
  char text[32];
  std::snprintf(text, sizeof text, "%.8g", value);
  put(line, std::clamp(width, 0, 255), v ? value_text(*v, value) : std::string(text), length);
}

void XYWGTV(void* /*W*/, const int32& width, char* line, const int32& /*option*/, int32& length,
            const uint8_t& /*flag*/) {
  const host::ActiveFile& file = host::active();
  std::string text;
  if (file.defined && file.weight >= 0 && file.weight < static_cast<int32>(file.dict.vars.size()))
    text = "Weighted by " + file.dict.vars[static_cast<size_t>(file.weight)].trimmed();
  if (text.empty()) {
    length = 0;   // the caller's line is left as it was: nothing is attached
    return;
  }
  put(line, std::clamp(width, 0, 255), text, length);
}

void XYCONS(const int32& id, const int32& /*zero*/, const int32& /*item*/, const int32& kind,
            const real64& value, const int32& axis) {
  Chart* c = find(id);
  if (!c || !std::isfinite(value)) return;
  // 230, 240 and 241: the ranges of a point's first, second and third coordinate.
  host::ChartAxis* a = axis == 230 ? &c->drawing.x : axis == 240 ? &c->drawing.y : nullptr;
  if (c->drawing.form == host::ChartForm::matrix) {
    const size_t k = axis == 230 ? 0 : axis == 240 ? 1 : axis == 241 ? 2 : 3;
    a = k < c->drawing.variables.size() ? &c->drawing.variables[k] : nullptr;
    if (a && kind == 3) return;
  } else if (axis == 241) {
    return;   // a third coordinate's range, which a drawing of two coordinates does not show
  }
  if (!a) return;
  if (kind == 3) (a == &c->drawing.x ? c->drawing.xref : c->drawing.yref).push_back(value);
  if (kind == 6) a->low = value, a->low_given = true;
  if (kind == 7) a->high = value, a->high_given = true;
}

void XYVECT(const int32& id, const int32& point, const int32& k, const int32& n,
            const real64* values, const int32& code) {
  Chart* c = find(id);
  if (!c || c->ended || !values) return;
  host::ChartDrawing& d = c->drawing;
  if (d.form == host::ChartForm::histogram) {
    if (n != 1 || code != 570) return;
    d.values.push_back(values[0]);
    ++c->points;
    return;
  }
  if (d.form == host::ChartForm::box) {
    // A box: the whisker ends, the quartiles and the median; code 470 its total weight.
    if (n != 5 || code != 570 || point < 1 || k < 1) return;
    for (int32 i = 0; i < 5; ++i)
      if (!std::isfinite(values[i])) return;
    host::ChartBox b;
    b.position = point;
    b.series = k;
    b.high = values[0], b.low = values[1], b.q1 = values[2], b.q3 = values[3], b.median = values[4];
    d.boxes.push_back(b);
    ++c->points;
    return;
  }
  if (d.form == host::ChartForm::matrix) {
    if (n != static_cast<int32>(d.coords.size()) || code != 570) return;
    for (int32 i = 0; i < n; ++i) d.coords[static_cast<size_t>(i)].push_back(values[i]);
    ++c->points;
    return;
  }
  if (n != 2 || code != 570) return;
  host::ChartSeries* s = series(*c, k);
  if (!s) return;
  s->x.push_back(values[0]);
  s->y.push_back(values[1]);
  ++c->points;
}

void XYENDC(const int32& id, void* /*W*/) {
  if (Chart* c = find(id)) c->ended = true;
}

int32 XYOKHI(const int32& id, void* /*W*/) {
  const Chart* c = find(id);
  if (!c || c->refused || c->killed || !output.svg) return -1;
  return c->points > 0 ? 0 : -1;
}

// The chart folder and the folders above it, made when missing; 0, or why the folder is not
// there: the cause of the first step that failed.
static int make_folder(const std::string& dir) {
  for (size_t at = 1; !dir.empty(); ++at) {
    at = dir.find('/', at);
    const std::string part = dir.substr(0, at);
    struct stat info;
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    if (::stat(part.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    if (at == std::string::npos) break;
  }
  return 0;
}

void XYPROM(const int32& id, const int32& /*first*/, const int32& /*zero*/, void* W) {
  if (XYOKHI(id, W) < 0) return;
  Chart* c = find(id);
  // Series styled but given neither a point nor a legend have nothing to show or to name.
  auto& all = c->drawing.series;
  while (!all.empty() && all.back().x.empty() && all.back().legend.empty()) all.pop_back();
  char name[64];
  std::snprintf(name, sizeof name, "%s-chart-%03d.svg", output.prefix.c_str(), ++output.written);
  const std::string path = output.folder.empty() ? std::string(name) : output.folder + "/" + name;
  if (c->footnote_titles && c->drawing.title.empty()) std::swap(c->drawing.title, c->drawing.footnote);
  last = c->drawing;
  const std::string svg = host::svg_chart(c->drawing);
  if (output.nofolder) {
    --output.written;
    charting.charts.erase(id);
    return;
  }
  if (const int why = make_folder(output.folder); why != 0) {
    output.nofolder = true;
    --output.written;
    host::report(202, 2, 2, output.folder + ": the folder for the charts cannot be made: " +
                                std::strerror(why) + "; no chart is written");
    charting.charts.erase(id);
    return;
  }
  host::OutputFile out;
  host::SaveFileError error;
  bool ok = out.open(path, error) && out.stream() != nullptr;
  if (ok && std::fwrite(svg.data(), 1, svg.size(), out.stream()) != svg.size()) {
    error = {202, path + ": " + std::strerror(errno != 0 ? errno : EIO)};
    ok = false;
  }
  if (ok) ok = out.commit(error);
  else if (error.number == 0) error = {202, path + ": " + std::strerror(errno != 0 ? errno : EIO)};
  if (ok) {
    output.paths.push_back(path);
    note("Chart written to " + path);
  } else {
    out.abandon();
    --output.written;
    // A chart that cannot be written is a warning: the listing's results stand without it.
    host::report(error.number, 2, 2, error.detail);
  }
  charting.charts.erase(id);   // produced once; the identifier is not reused
}

flag QXYLOW(const int32& /*zero*/) { return output.text ? 1 : 0; }

void XYSCIB(const int32& id, const int32& /*item*/, const int32& count, void* /*W*/) {
  if (Chart* c = find(id)) c->counted = count;
}

void XYQCIB(const int32& id, const int32& /*item*/, int32& count, int32& second, void* /*W*/) {
  const Chart* c = find(id);
  count = c ? c->counted : 0;
  second = 0;
}

void XY28(const int32& /*id*/, const int32& /*point*/, const real64& /*value*/, const int32& /*code*/) {}
void XY1LIN(const int32& /*id*/, const int32& /*k1*/, const int32& /*k2*/, const int32& /*code*/) {}
void XY2STR(const int32& /*id*/, const int32& /*item*/, const char* /*text*/, const int32& /*length*/,
            const int32& /*code*/) {}

void XYSPHS(void* /*W*/, const int32& width, char* line, const int32& start, int32& length) {
  length = 0;
  if (!line || start < 1 || start > width) return;
  put(line + start - 1, width - start + 1, split_heading(), length);
  if (length == 0) std::memset(line + start - 1, ' ', static_cast<size_t>(width - start + 1));
}

void XYVLBN(const int32& index, const real64& value, const int32& width, char* line,
            int32& length, const uint8_t& only, void* W) {
  XYVLLB(index, value, width, line, length, 0, W);
  const host::Variable* v = host::active().dict.byindex(index);
  if (only || !v) return;
  // Among several slice factors each level is told by its factor's name.
  const std::string text = v->trimmed() + " = " + std::string(line, static_cast<size_t>(length));
  put(line, std::clamp(width, 0, 255), text, length);
}

void XYLBXA(const int32& id, const int32& position, const char* text, const int32& length) {
  Chart* c = find(id);
  if (!c || position < 1 || position > 1000) return;
  auto& labels = c->drawing.position_labels;
  if (labels.size() < static_cast<size_t>(position)) labels.resize(static_cast<size_t>(position));
  labels[static_cast<size_t>(position - 1)] = text_of(text, length);
}

void XYOUTC(const int32& id, const int32& position, const int32& k, const int32& kind,
            const real64& value, const int32& length, const char* label) {
  Chart* c = find(id);
  if (!c || c->ended || !std::isfinite(value)) return;
  host::ChartOutlier o;
  o.position = position;
  o.series = k;
  o.kind = kind == 2 ? 2 : 1;
  o.value = value;
  o.label = text_of(label, length);
  c->drawing.outliers.push_back(o);
}

void XYKILC(const int32& id, const int32& /*code*/, const uint8_t& /*flag*/) {
  if (Chart* c = find(id)) c->killed = true;
}

flag QXYLOR(const int32& /*id*/, int32& scratch, void* /*W*/) {
  scratch = 0;
  return output.text ? 1 : 0;
}
