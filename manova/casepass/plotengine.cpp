// The character plot engine: a plot buffer with its header and text grid (CHPLOT), points
// drawn or counted into it (CHPLAX), and finished plots printed one or two abreast (CHPGRD).
#include <algorithm>
#include <cmath>
#include <cstring>
#include "host/koractl.h"
#include "manova/casepass/plots.h"
#include "manova/control/blocks.h"

namespace {

// Header word k (1-based) as a real32.
real32 word(const int32* buf, int32 k) {
  real32 v;
  std::memcpy(&v, buf + k - 1, sizeof v);
  return v;
}
void set_word(int32* buf, int32 k, real32 v) { std::memcpy(buf + k - 1, &v, sizeof v); }

// Character position p (1-based, counted from the start of the buffer).
char* at(int32* buf, int64_t p) { return reinterpret_cast<char*>(buf) + p - 1; }

// Character at line l, column c of the grid (both from 1); lc characters per line.
char* cell(int32* buf, int32 lc, int32 l, int32 c) {
  return at(buf, 160 + static_cast<int64_t>(l - 1) * lc + c);
}

// A tick label of at most 7 characters, its last character in column `last`: as many
// significant digits as fit.
void label(int32* buf, int32 lc, int32 line, int32 last, real32 value) {
  char field[16];
  int32 n = 0;
  for (int32 digits = 7; digits >= 1; --digits) {
    GCONVR(field, value, digits);
    n = 16;
    while (n > 0 && field[n - 1] == ' ') --n;
    if (n <= 7) break;
  }
  if (n > 7) return;   // no form fits: the tick stays unlabelled
  for (int32 i = 0; i < n; ++i) {
    const int32 col = last - n + 1 + i;
    if (col >= 1 && col <= lc) *cell(buf, lc, line, col) = field[i];
  }
}

// The nearest whole number, halves away from zero.
int64_t nearest(real64 v) { return static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5); }

bool multiple(int64_t i, int64_t k) { return i % k == 0; }

// A scale of n + 1 positions that the range fits: the position of the largest value must not
// pass position n. A scale chosen for n + 1 intervals can leave it half a step beyond, so
// one for n intervals (never a finer step) is taken then.
int32 scale(real32 low, real32 high, int32 n, real32& first, real32& step) {
  for (int32 intervals : {n + 1, std::max(n, 1)}) {
    int32 k = intervals, status = 0;
    real32 top = 0;
    NELSCL(low, high, k, first, step, top, status);
    if (status != 0) return status;
    if ((static_cast<real64>(high) - first) / step + 0.5 < n + 1) return 0;
  }
  return 0;
}

}  // namespace

void CHPLOT(int32* buf, const int32& size, const real32& xmin, const real32& xmax,
            const real32& ymin, const real32& ymax, const int32& v5, const int32& v6,
            const int32& nx, const int32& ny, const char* xtitle, const int32& nxt,
            const char* ytitle, const int32& nyt, const char* title, const int32& nt,
            const char* frame, int32& status) {
  status = -1;
  if (size < 40) return;
  set_word(buf, 1, xmin);
  set_word(buf, 2, xmax);
  set_word(buf, 3, ymin);
  set_word(buf, 4, ymax);
  buf[4] = v5;
  buf[5] = v6;
  set_word(buf, 7, static_cast<real32>(nx));
  set_word(buf, 8, static_cast<real32>(ny));
  MNVCTL.CHPWRD = 4;
  status = -2;
  set_word(buf, 15, 0.0f);   // no grid to print until one is set up
  if (nx < 1 || ny < 1 || nx > 1000 || ny > 1000) return;
  real32 xlo = 0, xstep = 0, ylo = 0, ystep = 0;
  if (scale(xmin, xmax, nx, xlo, xstep) != 0 || scale(ymin, ymax, ny, ylo, ystep) != 0) return;
  set_word(buf, 9, xstep);
  set_word(buf, 10, xlo);
  set_word(buf, 11, ystep);
  set_word(buf, 12, ylo);

  const int32 lw = (nx + 15) / 4, lc = 4 * lw;
  set_word(buf, 16, static_cast<real32>(lw));
  set_word(buf, 17, static_cast<real32>(lc));
  set_word(buf, 18, static_cast<real32>(160 + lc * (ny + 3) + 11));
  set_word(buf, 20, 0.0f);
  const int64_t need = 40 + static_cast<int64_t>(lw) * (ny + 15);
  if (size - need < 0) return;
  set_word(buf, 15, static_cast<real32>(ny + 9));
  status = static_cast<int32>(size - need);

  const char bg = frame[0], top = frame[1], bottom = frame[2], left = frame[3], right = frame[4];
  const char* box = CMNBOX.BOXCHR;
  std::memset(&buf[18], ' ', 4);
  *reinterpret_cast<char*>(&buf[18]) = bg;
  std::memset(at(buf, 161), ' ', static_cast<size_t>(lc) * static_cast<size_t>(ny + 15));

  const int64_t a = nearest(static_cast<real64>(xlo) / xstep);
  const int64_t b = nearest(static_cast<real64>(ylo) / ystep);

  // Top and bottom frame lines with the ticks and labels of the horizontal axis.
  for (int64_t i = a - 1; i <= a + nx + 1; ++i) {
    const int32 col = static_cast<int32>(i - a + 11);
    char t = top, u = bottom;
    if (i == a - 1) {
      t = box[4], u = box[3];
    } else if (i == a + nx + 1) {
      t = box[6], u = box[5];
    } else if (multiple(i, 5)) {
      t = top == bg ? bg : box[10];
      u = bottom == bg ? bg : box[9];
      label(buf, lc, multiple(i, 10) ? ny + 7 : ny + 6, col,
            static_cast<real32>(static_cast<real64>(xstep) * static_cast<real64>(i)));
    }
    *cell(buf, lc, 3, col) = t;
    *cell(buf, lc, ny + 5, col) = u;
  }
  // Left and right frame columns with the ticks and labels of the vertical axis.
  for (int32 r = 0; r <= ny; ++r) {
    const int64_t i = b + r;
    const int32 line = ny + 4 - r;
    char l = left, g = right;
    if (multiple(i, 5)) {
      l = left == bg ? bg : box[8];
      g = right == bg ? bg : box[7];
      label(buf, lc, line, 8, static_cast<real32>(static_cast<real64>(ystep) * static_cast<real64>(i)));
    }
    *cell(buf, lc, line, 10) = l;
    *cell(buf, lc, line, nx + 12) = g;
  }

  // Titles: the plot's above, the horizontal axis's below, the vertical axis's down column 1.
  const int32 t = std::clamp(nt, 0, nx + 3);
  for (int32 k = 0; k < t; ++k) *cell(buf, lc, 1, (nx - t + 24) / 2 + k) = title[k];
  const int32 q = std::clamp(nxt, 0, nx + 3);
  for (int32 k = 0; k < q; ++k) *cell(buf, lc, ny + 9, 10 + (nx - q + 3) / 2 + k) = xtitle[k];
  const int32 p = std::clamp(nyt, 0, ny + 3);
  const int32 s = p + (ny - p + 3) / 2;   // tick index less b
  for (int32 z = 1; z <= p; ++z) {
    const int32 r = s - z;
    if (r >= 0 && r <= ny) *cell(buf, lc, ny + 4 - r, 1) = ytitle[z - 1];
  }
}

void CHPLAX(int32* buf, const real32* x, const int32& incx, const real32* y, const int32& incy,
            const int32& /*unused6*/, const int32& /*unused7*/, const int32& n, const char* symbol,
            const int32& mode) {
  static constexpr char COUNTS[] = " 12345678ABCDEFGHIJK*";
  const real64 xmin = word(buf, 1), xmax = word(buf, 2), ymin = word(buf, 3), ymax = word(buf, 4);
  const int32 nx = static_cast<int32>(word(buf, 7)), ny = static_cast<int32>(word(buf, 8));
  const real64 xstep = word(buf, 9), xlo = word(buf, 10), ystep = word(buf, 11), ylo = word(buf, 12);
  const int64_t lc = static_cast<int64_t>(word(buf, 17));
  const int64_t origin = static_cast<int64_t>(word(buf, 18));
  // A position: -1 below the range, the last one above it, within the grid in any case.
  auto place = [](real64 v, real64 low, real64 high, real64 first, real64 step, int32 last,
                  bool& outside) -> int64_t {
    if (!(v >= low)) return outside = true, -1;   // below, or not a number
    if (v > high) return outside = true, last;
    const real64 at = (v - first) / step + 0.5;
    return std::clamp<int64_t>(static_cast<int64_t>(std::clamp(at, -1.0, last + 1.0)), -1, last);
  };
  real32 outside_count = word(buf, 20);
  for (int32 k = 0; k < n; ++k) {
    bool outside = false;
    const int64_t col = place(x[static_cast<int64_t>(k) * incx], xmin, xmax, xlo, xstep, nx, outside);
    const int64_t row = place(y[static_cast<int64_t>(k) * incy], ymin, ymax, ylo, ystep, ny, outside);
    if (outside) outside_count += 1.0f;
    char* c = at(buf, origin - lc * row + col);
    if (mode == 1) {
      *c = symbol[0];
      continue;
    }
    const char* found = std::find(COUNTS, COUNTS + 20, *c);
    *c = found == COUNTS + 20 ? '*' : found[1];
  }
  set_word(buf, 20, outside_count);
}

namespace {

struct Plot {
  const char* text;
  int32 lines, lc;
};

// A buffer whose header does not describe a grid prints nothing.
Plot plot_at(int32* Wi, int32 loc) {
  const int32* buf = Wi + loc - 1;
  const real32 lines = word(buf, 15), lw = word(buf, 16);
  if (MNVCTL.CHPWRD < 1 || !(lines >= 1 && lines <= 1100 && lw >= 1 && lw * MNVCTL.CHPWRD <= 255))
    return {reinterpret_cast<const char*>(buf + 40), 0, 0};
  return {reinterpret_cast<const char*>(buf + 40), static_cast<int32>(lines),
          static_cast<int32>(lw) * MNVCTL.CHPWRD};
}

void print(const char* line, int32 width) {
  int32 n = std::min(width, 255);
  while (n > 0 && line[n - 1] == ' ') --n;
  PRTLNC(MNVCTL.LSTCPY, 1, line, n);
}

void alone(const Plot& p, int32 indent, PageRoutine needpg, PageRoutine needln) {
  if (p.lines == 0) return;
  if (!MNVCTL.BANJST) needpg(p.lines);
  char line[255];
  for (int32 j = 0; j < p.lines; ++j) {
    std::memset(line, ' ', sizeof line);
    const int32 n = std::clamp(std::min(p.lc, 255 - indent), 0, 255);
    if (indent >= 0 && n > 0) std::memcpy(line + indent, p.text + static_cast<int64_t>(j) * p.lc, static_cast<size_t>(n));
    print(line, 255);
  }
  needln(p.lines);
}

}  // namespace

void CHPGRD(int32* Wi, const int32* locs, const int32* indents, const int32& n,
            PageRoutine needpg, PageRoutine needln) {
  for (int32 i = 0; i < n;) {
    const Plot one = plot_at(Wi, locs[i]);
    const int32 g1 = std::clamp(indents[i], 0, 254);
    if (i + 1 >= n) {
      alone(one, g1, needpg, needln);
      break;
    }
    const Plot two = plot_at(Wi, locs[i + 1]);
    const int32 g2 = std::clamp(indents[i + 1], 0, 254);
    if (g1 + one.lc + g2 + two.lc <= MNVCTL.PLTWID && g1 + one.lc + g2 + two.lc <= 255) {
      const int32 h = std::max(one.lines, two.lines);
      needpg(h + 1);
      char line[255];
      for (int32 j = 0; j < h; ++j) {
        std::memset(line, ' ', sizeof line);
        if (j < one.lines) std::memcpy(line + g1, one.text + static_cast<int64_t>(j) * one.lc, static_cast<size_t>(one.lc));
        if (j < two.lines)
          std::memcpy(line + g1 + one.lc + g2, two.text + static_cast<int64_t>(j) * two.lc, static_cast<size_t>(two.lc));
        print(line, 255);
      }
      needln(h);
    } else {
      alone(one, g1, needpg, needln);
      alone(two, g2, needpg, needln);
    }
    i += 2;
  }
}
