// Box plots of the cells of a split group: high-resolution charts through the host's box
// statistics (BOXCHT, BOXCDT, BOXCST) and the character box plots with their own quartile and
// fence rules (BOXPLT, BOXPRT, BOXROW).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "manova/casepass/plots.h"
#include "manova/control/control.h"
#include "manova/control/workarea.h"

using mnv::I4;
using mnv::R8;

namespace {

// Length of the text without its trailing blanks; an all-blank text gives 0.
int32 trimmed(const char* text, int32 n) {
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// The columns of IDATA one variable's box plots read.
struct Columns {
  // Parallel columns of n entries each: entry i of every one belongs to the same case. The
  // pointers lead into the caller's data and own nothing.
  const real32 *value, *seq, *weight, *cell;
  int32 n;
};

// Level number (from 1) of factor f (from 1) in a cell number.
int32 level_number(int32 cell, int32 f) {
  // A cell number is a number in base MAXLEV whose last digit is the last factor. With MAXLEV 10
  // and three factors, cell 205 has level 3 of factor 1, level 1 of factor 2 and level 6 of factor
  // 3.
  const MnvCtl& C = MNVCTL;
  for (int32 k = C.NBFAC; k > f; --k) cell /= C.MAXLEV;
  return cell % C.MAXLEV + 1;
}

// Cell numbers are stored as floating point in the data, so they are rounded to the nearest
// integer before any comparison.
int32 cell_of(real32 x) { return static_cast<int32>(std::floor(static_cast<real64>(x) + 0.5)); }

bool missing(real64 v) { return !std::isfinite(v) || v == CMNGLB.SYSMVL; }

// Text buffer for the host's title and label calls. It starts blank with length 0, so a call that
// sets nothing leaves an empty text.
struct Text255 {
  char text[255];
  int32 len = 0;
  Text255() { std::memset(text, ' ', sizeof text); }
  std::string str() const { return std::string(text, static_cast<size_t>(std::max(len, 0))); }
};

// A host text filled with up to three parameters of 72 characters each.
Text255 filled(int32 number, const std::vector<std::string>& parameters) {
  // Fixed fields of 72 characters, blank padded; a longer parameter is cut at 72.
  char fields[3 * 72];
  std::memset(fields, ' ', sizeof fields);
  for (size_t i = 0; i < parameters.size() && i < 3; ++i)
    std::memcpy(fields + 72 * i, parameters[i].data(), std::min<size_t>(parameters[i].size(), 72));
  Text255 t;
  GETTXS(number, fields, 72, static_cast<int32>(parameters.size()), t.text, 85, t.len);
  return t;
}

Text255 variable_title(int32 varix, void* W) {
  Text255 t;
  XYVTTL(varix, CMNXY.XYTLIM, t.text, t.len, W);
  return t;
}

Text255 value_label(int32 varix, real64 value, void* W) {
  Text255 t;
  XYVLLB(varix, value, 20, t.text, t.len, 0, W);
  return t;
}

// One chart of box plots: a slice of the cells (the levels of the factors before the last two).
int32 BOXCDT(const Columns& col, int32 slice, const int32* incell, int32 ncelne, void* W,
             int32 m, real64* values, real64* weights, int32 varix) {
  // values needs room for 2 * m entries: the first m hold the data, and the rest hold the case
  // numbers going into BOXCST and the counts coming out of it.
  const MnvCtl& C = MNVCTL;
  const int32 id = CMNXY.CHRTID;
  // All cells that differ only in the last two factors lie in one run of MAXLEV squared numbers.
  // With MAXLEV 10, slice 2 covers cells 200 to 299. The 64-bit type keeps the product from
  // overflowing.
  const int64_t block = static_cast<int64_t>(C.MAXLEV) * C.MAXLEV;
  const int64_t from = block * slice, to = from + block - 1;
  for (int32 s = 0; s < ncelne; ++s) {
    const int32 cell = incell[s];
    if (cell < from || cell > to) continue;
    // With two or more factors the one before the last sets the place on the axis and the last one
    // the series. One factor uses the axis alone, and without factors there is a single box at 1,
    // 1.
    int32 position = 1, series = 1;
    if (C.NBFAC >= 2) {
      position = level_number(cell, C.NBFAC - 1);
      series = level_number(cell, C.NBFAC);
    } else if (!C.DUMFAC) {
      position = level_number(cell, 1);
    }
    int32 n = 0;
    for (int32 i = 0; i < col.n && n < m; ++i) {
      if (cell_of(col.cell[i]) != cell) continue;
      values[n] = col.value[i];
      weights[n] = col.weight[i];
      values[m + n] = col.seq[i];   // sorted along with the values
      ++n;
    }
    real64 result[12], total = 0;
    int32 nout = 0, status = 0;
    BOXCST(n, m, values, weights, values + m, result, total, nout, W, status);
    // A failed cell abandons the whole slice; BOXCHT then kills the chart.
    if (status > 0) return status;
    // The upper whisker end, the lower whisker end, the lower hinge and the upper hinge, then the
    // entry BOXCFS left in result[3].
    const real64 box[5] = {result[7], result[8], result[4], result[5], result[3]};
    XYVECT(id, position, series, 5, box, 570);
    XYVECT(id, position, series, 1, &total, 470);
    Text255 label;
    if (C.DUMFAC) {
      label = variable_title(varix, W);
    } else {
      // pf is the factor whose levels stand along the axis. LEVOFF turns a level number counted
      // from 1 into the value whose label is wanted.
      const int32 pf = C.NBFAC >= 2 ? C.NBFAC - 1 : 1;
      label = value_label(C.FACVIX[pf - 1], C.LEVOFF[pf - 1] + position, W);
    }
    XYLBXA(id, position, label.text, label.len);
    // BOXCST has moved the outlying values to the front of values, so the first nout entries are
    // the ones to draw.
    for (int32 k = 0; k < nout; ++k) {
      const real64 v = values[k];
      const int32 kind = v > result[10] || v < result[11] ? 2 : 1;   // beyond the outer fences
      char text[16];
      int32 len = 0;
      // This slot now holds how many cases share the value. Only a value held by a single case
      // gets a case number; a shared one is drawn with an empty label.
      if (values[m + k] == 1.0) {
        // The case is the first of the cell, in the order of the cases, with that value.
        for (int32 i = 0; i < col.n; ++i)
          if (cell_of(col.cell[i]) == cell && static_cast<real64>(col.value[i]) == v) {
            ENCDLC(col.seq[i], text, 16, len);
            break;
          }
      }
      XYOUTC(id, position, series, kind, v, len, text);
    }
  }
  return 0;
}

// The piece table of the character box plots, from the host's plot characters.
void pieces(char table[30][5]) {
  // b(k) is character k of the plot characters, counted from 1.
  auto b = [](int32 k) { return CMNBOX.BOXCHR[k - 1]; };
  // Writes one row's five characters from the left. The index is the code BOXROW gives a row.
  auto set = [&](int32 code, std::initializer_list<char> chars) {
    int32 i = 0;
    for (char c : chars) table[code][i++] = c;
  };
  // Codes not set below, such as 0, 10 and 20, print as blanks.
  for (int32 k = 0; k < 30; ++k) std::memset(table[k], ' ', 5);
  set(1, {b(2), ' ', '*', ' ', b(2)});
  set(2, {b(4), b(1), b(10), b(1), b(6)});
  set(3, {b(4), b(1), '*', b(1), b(6)});
  set(4, {b(5), b(1), b(11), b(1), b(7)});
  set(5, {b(5), b(1), '*', b(1), b(7)});
  set(6, {b(2), ' ', ' ', ' ', b(2)});
  set(7, {'=', '=', '*', '=', '='});
  set(8, {' ', ' ', b(2), ' ', ' '});
  set(9, {' ', ' ', 'X', ' ', ' '});
  set(11, {' ', ' ', 'O', ' ', ' '});
  set(21, {' ', ' ', 'E', ' ', ' '});
  // The last digit is the number of cases on the row: code 13 prints O3 for three outliers, code
  // 22 prints E2 for two extremes. A single case has the bare letter.
  for (int32 k = 2; k <= 9; ++k) {
    set(10 + k, {' ', ' ', 'O', static_cast<char>('0' + k), ' '});
    set(20 + k, {' ', ' ', 'E', static_cast<char>('0' + k), ' '});
  }
}

}  // namespace

void BOXCST(const int32& n, const int32& /*m*/, real64* values, real64* weights, real64* counts,
            real64* result, real64& total, int32& nout, void* /*W*/, int32& status) {
  nout = 0;
  total = 0.0;
  // Failure is assumed until BOXCFS sets the status, so the early returns for no values or nothing
  // but missing ones report 1.
  status = 1;
  if (n < 1) return;
  // The case numbers travel with the values; counts serve as their place while sorting.
  SRTL1(n, values, weights, counts);
  // Skips the run of missing values at the front of the sorted list; their weights stay out of
  // total.
  int32 first = 0;
  while (first < n && missing(values[first])) ++first;
  if (first == n) return;
  int32 k = 0;
  // Merges equal neighbours in place, which is possible since k never passes i. Values 3, 3, 5
  // with weights 1, 2, 1 become 3, 5 with weights 3, 1 and counts 2, 1, and total is 4. The case
  // numbers in counts are overwritten here.
  for (int32 i = first; i < n; ++i) {
    if (k > 0 && values[i] == values[k - 1]) {
      weights[k - 1] += weights[i];
      counts[k - 1] += 1.0;
    } else {
      values[k] = values[i];
      weights[k] = weights[i];
      counts[k] = 1.0;
      ++k;
    }
    total += weights[i];
  }
  BOXCFS(k, values, weights, total, result, status);
  if (status > 0) return;
  // The chart marks what the character plot marks: outliers lie beyond one interquartile
  // range from the hinges, extremes beyond one and a half, and the whiskers end at the
  // outermost values within one range.
  const real64 q1 = result[4], q3 = result[5], range = result[2];
  // With hinges 10 and 20 and a range of 10, the inner fences are 0 and 30 and the outer ones -5
  // and 35.
  result[6] = q1 - range;
  result[9] = q3 + range;
  result[10] = q3 + 1.5 * range;
  result[11] = q1 - 1.5 * range;
  // The whiskers start at the hinges, so they can never end inside the box, even when no value
  // lies between a hinge and its fence.
  result[7] = q3;
  result[8] = q1;
  for (int32 i = 0; i < k; ++i) {
    if (values[i] <= result[9]) result[7] = std::max(result[7], values[i]);
    if (values[i] >= result[6]) result[8] = std::min(result[8], values[i]);
  }
  // Keeps the values beyond the whisker ends, with their counts, at the front of the arrays. nout
  // never exceeds i, so nothing unread is overwritten. The weights are not moved along.
  for (int32 i = 0; i < k; ++i) {
    if (values[i] > result[7] || values[i] < result[8]) {
      values[nout] = values[i];
      counts[nout] = counts[i];
      ++nout;
    }
  }
}

namespace {

// Draws one chart for each slice that has cells. A nonzero return makes BOXPLT print the character
// plots for the variable.
int32 BOXCHT(const Columns& col, int32 ncelne, const int32* incell, int32* wafer, void* W,
             int32 m, real64* values, real64* weights, const char* name, int32 varix) {
  const MnvCtl& C = MNVCTL;
  const int64_t block = static_cast<int64_t>(C.MAXLEV) * C.MAXLEV;
  int32 nslices = 0;
  // Relies on incell being in ascending order: a slice is noted when its number exceeds the last
  // one noted. wafer needs at most one entry per cell.
  for (int32 s = 0; s < ncelne; ++s) {
    const int32 slice = static_cast<int32>(incell[s] / block);
    if (nslices == 0 || slice > wafer[nslices - 1]) wafer[nslices++] = slice;
  }
  int32 status = 0;
  int32 first = 1;
  const Text255 vtitle = variable_title(varix, W);
  const int32 nslicef = std::max(C.NBFAC - 2, 0);
  for (int32 w = 0; w < nslices; ++w) {
    status = 0;
    // A reference to the shared chart id, because BOXCDT reads the id from CMNXY and not from a
    // parameter.
    int32& id = CMNXY.CHRTID;
    id = 0;
    XYICIB(W);
    XYIDN2(id, 18, 0, 6, W);
    Text255 phrase;
    XYSPHS(W, 255, phrase.text, 1, phrase.len);
    // The slice's factor levels, from the first cell of the slice.
    std::string slice_text;
    int32 firstcell = -1;
    for (int32 s = 0; s < ncelne && firstcell < 0; ++s)
      if (incell[s] / block == wafer[w]) firstcell = incell[s];
    // Empty with fewer than three factors; the single slice then needs no description.
    for (int32 k = 1; k <= nslicef; ++k) {
      const real64 level = level_number(firstcell, k) + C.LEVOFF[k - 1];
      Text255 t;
      XYVLBN(C.FACVIX[k - 1], level, 72, t.text, t.len, nslicef == 1, W);
      if (k > 1) slice_text += ";";
      slice_text += t.str();
    }
    Text255 main;
    if (C.DUMFAC) {
      main = filled(61432, {vtitle.str()});
    } else {
      std::string factors;
      // Names only the factors shown inside the chart, that is the last two at most. The earlier
      // ones appear in the slice text.
      for (int32 f = nslicef + 1; f <= C.NBFAC; ++f) {
        char fname[8];
        // A name is 8 characters kept in two int32 words of the work area, hence the step of 2 per
        // factor.
        std::memcpy(fname, I4(static_cast<int32*>(W), MNVWKA.IFACNM) + 2 * (f - 1), 8);
        const Text255 piece = filled(61434, {std::string(fname, 8)});
        if (!factors.empty()) factors += " ";
        factors += piece.str();
      }
      const std::string a(name, static_cast<size_t>(trimmed(name, 8)));
      main = nslicef == 0 ? filled(61435, {a, factors}) : filled(61433, {a, factors, slice_text});
    }
    XYFLOM(id, main.text, main.len, W);
    if (nslicef == 0) {
      if (phrase.len >= 1) XYTITL(id, phrase.text, phrase.len, 40);
    } else {
      const std::string lead = phrase.len >= 1 ? phrase.str() + ".   " : std::string(" ");
      const Text255 sub = filled(61436, {lead, filled(61440, {slice_text}).str()});
      if (sub.len >= 1) XYTITL(id, sub.text, sub.len, 40);
    }
    XYSINS(id, 5, 550);
    // The defaults of 1 serve the case without factors. Otherwise the counts must follow the same
    // assignment of factors to axis and series as BOXCDT uses.
    int32 positions = 1, series = 1;
    if (C.NBFAC >= 2) {
      positions = C.NLEVS[C.NBFAC - 2];
      series = C.NLEVS[C.NBFAC - 1];
    } else if (!C.DUMFAC) {
      positions = C.NLEVS[C.NBFAC - 1];
    }
    XYNCAS(id, positions, W);
    XYNSER(id, series, W);
    // Without factors the variable's title is already in the main title and under the box, so no
    // axis titles are set.
    if (!C.DUMFAC) {
      const int32 pf = C.NBFAC >= 2 ? C.NBFAC - 1 : 1;
      const Text255 ftitle = variable_title(C.FACVIX[pf - 1], W);
      XYTITL(id, ftitle.text, ftitle.len, 90);
      XYTITL(id, vtitle.text, vtitle.len, 100);
    }
    for (int32 s = 1; s <= series; ++s) XYSRTY(id, s, 4, 0, 0);
    if (C.NBFAC >= 2) {
      const Text255 last = variable_title(C.FACVIX[C.NBFAC - 1], W);
      XYTITL(id, last.text, last.len, 510);
      for (int32 s = 1; s <= series; ++s) {
        const Text255 l = value_label(C.FACVIX[C.NBFAC - 1], C.LEVOFF[C.NBFAC - 1] + s, W);
        XYLGND(id, s, l.text, l.len);
      }
    }
    Text255 note;
    CMNPRC.TXTLEN[11] = 1;
    XYWGTV(W, 255, note.text, CMNPRC.TXTLEN[11], note.len, 0);
    if (note.len >= 1) XYTITL(id, note.text, note.len, 350);
    if (CMNGLB.WGTVAR >= 1) {
      const Text255 wt = variable_title(CMNGLB.WGTVAR, W);
      XY2STR(id, 1, wt.text, wt.len, 581);
    }
    status = BOXCDT(col, wafer[w], incell, ncelne, W, m, values, weights, varix);
    if (status != 0) XYKILC(id, -30, 1);
    if (XYOKHI(id, W) >= 0) {
      // first stays 1 until a chart has passed the check, so a failed first slice does not use it
      // up.
      XYPROM(id, first, 0, W);
      first = 0;
    } else {
      status = 1;
    }
    XYENDC(id, W);
  }
  return status;
}

}  // namespace

// Expects p sorted ascending and in row units, with n at least 1, and fills rows codes. Outlier
// rows get 10 or 20 plus their number of cases; box and whisker rows get the single-digit codes
// that pieces draws.
void BOXROW(const real32* p, const int32& n, int32* codes, const int32& rows) {
  auto r = [](real64 x) { return static_cast<int32>(std::floor(x + 0.5)); };
  // Averages two neighbours when f * n is whole and otherwise takes one value twice. For the lower
  // quartile, n = 8 gives the mean of values 2 and 3, while n = 10 gives value 3 alone.
  auto order = [&](real64 f) {
    const int32 i = std::clamp(static_cast<int32>(f * n + 0.75), 1, n);
    const int32 k = std::clamp(static_cast<int32>(f * n + 1.0), 1, n);
    return (static_cast<real64>(p[i - 1]) + p[k - 1]) / 2.0;
  };
  const real64 q1 = order(0.25), med = order(0.5), q3 = order(0.75);
  const real64 range = q3 - q1, step = 1.5 * range;
  // Fences as rows, held within the strip. Quartiles at 8 and 12 of 20 rows give a range of 4, so
  // the inner fences are rows 4 and 16 and the outer ones rows 2 and 18.
  const int32 lof = std::max(1, r(q1 - step)), loi = std::max(1, r(q1 - range));
  const int32 hii = std::min(rows, r(q3 + range)), hif = std::min(rows, r(q3 + step));
  const int32 rq1 = std::clamp(r(q1), 1, rows), rmed = std::clamp(r(med), 1, rows);
  const int32 rq3 = std::clamp(r(q3), 1, rows);
  auto row = [&](int32 i) { return std::clamp(r(p[i]), 1, rows); };
  // code(k) is the code of row k, counted from 1.
  auto code = [codes](int32 k) -> int32& { return codes[k - 1]; };
  // Painted from the outside in, each narrower span over the wider one: 20 beyond the outer
  // fences, 10 between the fences, 0 inside. The counting below adds to these bases.
  for (int32 k = 1; k <= rows; ++k) code(k) = 20;
  for (int32 k = lof; k <= hif; ++k) code(k) = 10;
  for (int32 k = loi; k <= hii; ++k) code(k) = 0;
  // Each case below the inner fence adds one to its row, so two cases on a row of base 10 give 12.
  // The walk stops at the first case inside, whose row is the whisker's end.
  int32 i = 0;
  while (i < n && row(i) < lof) ++code(row(i++));
  while (i < n && row(i) < loi) ++code(row(i++));
  const int32 low = i < n ? row(i) : rq1;
  // The same walk from the top downwards; j stops at the highest case within the inner fence.
  int32 j = n - 1;
  while (j >= 0 && row(j) > hif) ++code(row(j--));
  while (j >= 0 && row(j) > hii) ++code(row(j--));
  const int32 high = j >= 0 ? row(j) : rq3;
  // The whisker is drawn first and the box over it, so where both fall on one row the box wins.
  for (int32 k = low; k <= high; ++k) code(k) = 8;
  code(low) = 9;
  code(high) = 9;
  for (int32 k = rq1; k <= rq3; ++k) code(k) = 6;
  // The order matters: the edges are cleared, the median is assigned, and only then are 2 and 4
  // added. A median on an edge row thus gives 3 or 5, and all three on one row give 7. Assigning
  // the median last would wipe out the edges.
  code(rq1) = 0;
  code(rq3) = 0;
  code(rmed) = 1;
  code(rq1) += 2;
  code(rq3) += 4;
  for (int32 k = 1; k <= rows; ++k) {
    // Without this cap twelve outliers on one row would give 22 and print as two extremes. They
    // stop at 19, so a 9 means nine or more.
    if (k >= lof && k <= hif) code(k) = std::min(code(k), 19);
    code(k) = std::min(code(k), 29);
  }
}

namespace {

void BOXPRT(const real64* values, const real32* cellcol, const int32* incell, int32 n,
            int32 ncelne, int32 nbox, int32* matrix, void* W, int32* boxpt, bool have_boxpt) {
  const MnvCtl& C = MNVCTL;
  char table[30][5];
  pieces(table);
  // The extremes are taken over all cells, so every strip shares one scale and the boxes can be
  // compared.
  real32 vmin = CMNMCH.R4HIGH, vmax = CMNMCH.R4LOW;
  for (int32 i = 0; i < n; ++i) {
    vmin = std::min(vmin, static_cast<real32>(values[i]));
    vmax = std::max(vmax, static_cast<real32>(values[i]));
  }
  // Fewer rows with many factors, whose level table takes a line each; never fewer than 5.
  const int32 rows = C.NBFAC < 5 ? 20 : std::max(20 - C.NBFAC - 2, 5);
  // Maps vmin to row 1 and vmax to just below the last row, which still rounds to it. The small
  // addend keeps the divisor from being zero when all values are equal.
  const real64 slope = (rows - 1.0) / (static_cast<real64>(vmax) - vmin + 1.0e-4);
  // The key stands in rows 3 to 9 of every strip, row 2 blank.
  static constexpr const char* KEY[] = {"", "", "          ", "   KEY    ", "----------",
                                        "* Median  ", "- 25%, 75%", "X High/Low", "O Outlier ",
                                        "E Extreme "};
  bool dropped = false;
  std::vector<real32> positions;
  std::vector<int32> kept;
  for (int32 start = 0; start < ncelne; start += nbox) {
    const int32 end = std::min(start + nbox, ncelne);
    kept.clear();
    for (int32 s = start; s < end; ++s) {
      positions.clear();
      // values must stay in case order to match cellcol, so the rows are gathered in positions and
      // sorted there.
      for (int32 i = 0; i < n; ++i)
        if (cell_of(cellcol[i]) == incell[s])
          positions.push_back(static_cast<real32>((values[i] - vmin) * slope + 1.0));
      if (positions.empty()) continue;
      SRTR(positions.data(), static_cast<int32>(positions.size()));
      const int32 lowest = static_cast<int32>(std::floor(positions.front() + 0.5));
      const int32 highest = static_cast<int32>(std::floor(positions.back() + 0.5));
      // A cell with a value outside the strip is left out, as its rows would not fit the matrix;
      // the message follows once, after the last strip.
      if (!(lowest >= 1 && highest <= rows)) {
        dropped = true;
        continue;
      }
      // The column is the number of boxes kept so far, so skipped cells leave no gap. kept leads
      // from a column back to its cell.
      int32* column = matrix + static_cast<int64_t>(kept.size()) * rows;
      BOXROW(positions.data(), static_cast<int32>(positions.size()), column, rows);
      kept.push_back(s);
    }
    if (kept.empty()) {
      NEEDPG(5);
      continue;
    }
    NEEDPG(rows + 1);
    SETTTL("", 0);
    PRTBLK(1);
    for (int32 k = 1; k <= rows; ++k) {
      std::string line = " ";
      // The top and bottom rows carry the ends of the scale, the highest value first.
      if (k == 1 || k == rows) {
        char field[16];
        GCONVR(field, k == 1 ? vmax : vmin, 7);
        line += "     " + std::string(field, 7) + "   ";
      } else if (k >= 2 && k <= 9) {
        line += "     " + std::string(KEY[k], 10);
      } else {
        line += std::string(15, ' ');
      }
      line += " ";
      line += CMNBOX.BOXCHR[1];
      line += "  ";
      for (size_t b = 0; b < kept.size(); ++b) {
        // Matrix rows count upwards from the lowest value while lines print downwards, so line k
        // takes row rows - k, counted from 0.
        const int32 code = matrix[static_cast<int64_t>(b) * rows + (rows - k)];
        // Five characters and three blanks make 8 columns per box, the same width as a field in
        // the level table below.
        line.append(table[std::clamp(code, 0, 29)], 5);
        line += "   ";
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      PRTSTR(line.data(), static_cast<int32>(line.size()));
    }
    if (!C.DUMFAC && have_boxpt) {
      PRTBLK(1);
      const std::string head = std::string(7, ' ') + "Variable" + std::string(57, '-');
      PRTSTR(head.data(), static_cast<int32>(head.size()));
      for (size_t b = 0; b < kept.size(); ++b) {
        // Takes the levels off the cell number from the last factor back. With MAXLEV 10 and no
        // offsets, cell 23 gives level 4 for factor 2 and level 3 for factor 1.
        int32 cell = incell[kept[b]];
        for (int32 f = C.NBFAC; f >= 1; --f) {
          boxpt[b + static_cast<size_t>(f - 1) * nbox] = cell % C.MAXLEV + C.LEVOFF[f - 1] + 1;
          cell /= C.MAXLEV;
        }
      }
      for (int32 f = 1; f <= C.NBFAC; ++f) {
        char line[256];
        int32 pos = 0;
        PSBSET(line, pos);
        PSBX(line, pos, 8);
        APNAME(line, pos, I4(static_cast<int32*>(W), MNVWKA.IFACNM) + 2 * (f - 1));
        PSBT(line, pos, 17);
        for (size_t b = 0; b < kept.size(); ++b) {
          char field[8];
          ENCDIC(boxpt[b + static_cast<size_t>(f - 1) * nbox], field, 1, 7);
          PSBH(line, pos, field, 7);
          PSBX(line, pos, 1);
        }
        PSBEND(line, pos);
        PRTSTR(line, pos);
      }
    }
    NEEDLN(C.NBFAC + rows + 1);
  }
  if (dropped) ERROR(12284, 4, 2);
}

}  // namespace

void BOXPLT(const real32* idata, const int32& naccpt, const int32& reclen, const int32& m,
            real64* vec1, real64* /*vec2*/, real64* vec3, real64* Wr, int32* Wi, int32* grids) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  // Names take two int32 words each; the two flags decide which of the two name lists is used.
  const int32* names = I4(Wi, K.WSFGIV || K.RENGIV ? K.IDPOLD : K.IDEPNM);
  const int32* dicidx = I4(Wi, K.IDEPVX);
  const int32* incell = I4(Wi, K.INCELL);
  const real64* totsd = R8(Wr, K.ITOTSD);
  // At 8 columns per box, 7 boxes take 56 columns and 13 take 104.
  const int32 nbox = C.NARROW ? 7 : 13;
  bool first = true;
  (void)reclen;   // the columns used are fixed by NDEP
  for (int32 j = 1; j <= C.NDEP; ++j) {
    // Skips a variable without spread. The negated form also skips one whose deviation is NaN,
    // which a plain <= test would let through.
    if (!(std::fabs(totsd[j - 1]) > C.DZERO)) continue;
    char name[8];
    std::memcpy(name, names + 2 * (j - 1), 8);
    // Each column is naccpt long. The NDEP variables come first, followed by the case number; the
    // weight and the cell number stand at NDEP + 2 and NDEP + 3.
    const Columns col{idata + static_cast<int64_t>(j - 1) * naccpt,
                      idata + static_cast<int64_t>(C.NDEP) * naccpt,
                      idata + static_cast<int64_t>(C.NDEP + 2) * naccpt,
                      idata + static_cast<int64_t>(C.NDEP + 3) * naccpt, naccpt};
    int32 wafer = 0;
    // Stays true if the work space cannot be had, so the character plots stand in for the charts.
    bool character = true;
    if (!WKALOC("IWAFER", wafer, std::max(C.NCELNE, 1), 4, Wi)) {
      character = BOXCHT(col, C.NCELNE, incell, I4(Wi, wafer), Wi, m, vec1, vec3, name,
                         dicidx[j - 1]) != 0;
    }
    WKFREE("IWAFER", Wi);
    if (C.ABORT || CMNGLB.ERRFLG) break;
    if (!(QXYLOW(0) || character)) continue;
    if (first) NEEDLN(0);
    first = false;
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, "Box-Plot", 8);
    if (C.NCELNE > 1) PSBH(C.PLINE, C.PLEN, "s", 1);
    PSBH(C.PLINE, C.PLEN, " For Variable .. ", 17);
    APNAME(C.PLINE, C.PLEN, name);
    PSBX(C.PLINE, C.PLEN, 10);
    char label[40];
    std::memset(label, ' ', 40);
    // A variable without a dictionary index keeps the blank label.
    if (dicidx[j - 1] >= 1) {
      DICGET(dicidx[j - 1], Wi);
      VARLAB(40, label);
    }
    PSBH(C.PLINE, C.PLEN, label, 40);
    PSBEND(C.PLINE, C.PLEN);
    SETTTL(C.PLINE, C.PLEN);
    if (CMNGLB.WGTVAR >= 1) ERROR(12266, 1, 2);
    if (CMNGLB.LINLFT >= 23) HDCONT(1);
    // BOXCHT used vec1 as scratch and reordered it, so the values are copied afresh in case order.
    for (int32 i = 0; i < naccpt; ++i) vec1[i] = col.value[i];
    int32 boxpt = 0;
    // If this allocation fails the plots are still printed, just without the table of factor
    // levels.
    const bool have = !WKALOC("IBOXPT", boxpt, nbox * std::max(C.NBFAC, 1), 4, Wi);
    BOXPRT(vec1, col.cell, incell, naccpt, C.NCELNE, nbox, grids, Wi, have ? I4(Wi, boxpt) : nullptr,
           have);
    SECRUL();
    WKFREE("IBOXPT", Wi);
    if (C.ABORT || CMNGLB.ERRFLG) break;
  }
  // Reached from the breaks above as well, so the title is cleared however the loop ends.
  SETTTL("", 0);
}
