// MANOVA combined observed means through kora (OMEANS TABLES): the weighted means of the cases
// and the unweighted means of the cell means, computed here from the data, in the cross layout.
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::numbers;
using koratest::Result;
using koratest::run;

struct Case {
  int a, b;
  double y1, y2;
};
// A (3 levels) by B (2 levels) with unequal cell counts.
const Case kCases[] = {{1, 1, 2, 1}, {1, 2, 4, 2}, {1, 2, 4, 3}, {1, 2, 4, 4}, {2, 1, 1, 5},
                       {2, 1, 3, 6}, {2, 2, 5, 7}, {3, 1, 6, 8}, {3, 2, 7, 9}, {3, 2, 9, 1}};

std::string command(const std::string& tables) {
  std::string s = "DATA LIST FREE / A B Y1 Y2.\nBEGIN DATA\n";
  for (const Case& c : kCases) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %d %g %g\n", c.a, c.b, c.y1, c.y2);
    s += line;
  }
  return s + "END DATA.\nMANOVA Y1 Y2 BY A(1,3) B(1,2) /OMEANS TABLES(" + tables +
         ") /DESIGN.\n";
}

std::string v12(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%12.5f", x);
  return b;
}

// Weighted (all cases) and unweighted (mean of cell means) means of variable v over the cases
// whose level of A is a (0: every case).
std::pair<double, double> means(int v, int a) {
  std::map<std::pair<int, int>, std::pair<double, int>> cells;
  double sum = 0;
  int n = 0;
  for (const Case& c : kCases) {
    if (a != 0 && c.a != a) continue;
    const double y = v == 1 ? c.y1 : c.y2;
    sum += y;
    ++n;
    auto& cell = cells[{c.a, c.b}];
    cell.first += y;
    ++cell.second;
  }
  double cellsum = 0;
  for (const auto& [key, cell] : cells) cellsum += cell.first / cell.second;
  return {sum / n, cellsum / cells.size()};
}

bool has_line(const Result& r, const std::string& line) {
  for (const auto& l : r.lines)
    if (l == line) return true;
  return false;
}

TEST(CombinedMeans, OneFactorAndGrandMeansAgainstTheData) {
  const Result r = run(command("A CONSTANT"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(numbers(r.out) == std::vector<int>{12126}) << r.out;
  EXPECT_TRUE(has_line(r, " Combined Observed Means for A")) << r.out;
  EXPECT_TRUE(has_line(r, " Combined Observed Grand Means")) << r.out;
  EXPECT_EQ(r.count(" Variable .. Y1"), 2) << r.out;
  for (int v = 1; v <= 2; ++v)
    for (int a = 1; a <= 3; ++a) {
      const auto [w, u] = means(v, a);
      const std::string label = std::string(7, ' ') + std::to_string(a);
      EXPECT_TRUE(has_line(r, std::string(6, ' ') + label + "        WGT." + v12(w))) << v << a;
      EXPECT_TRUE(has_line(r, std::string(18, ' ') + "  UNWGT." + v12(u))) << v << a;
    }
  // Grand means of Y2: 46 / 10 weighted; the six cell means average 4.91667.
  const auto [w, u] = means(2, 0);
  EXPECT_TRUE(has_line(r, std::string(18, ' ') + "    WGT." + v12(w))) << r.out;
  EXPECT_TRUE(has_line(r, std::string(18, ' ') + "  UNWGT." + v12(u))) << r.out;
  EXPECT_TRUE(has_line(r, std::string(6, ' ') + "   GMEAN")) << r.out;
}

TEST(CombinedMeans, TwoFactorTableGoesAcrossByTheFirstFactor) {
  const Result r = run(command("A BY B"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has_line(r, " Combined Observed Means for A BY B")) << r.out;
  EXPECT_TRUE(has_line(r, std::string(25, ' ') + "A           1           2           3")) << r.out;
  EXPECT_TRUE(has_line(r, std::string(13, ' ') + "B")) << r.out;
  // Row B = 2 of Y1: cells 4 (three cases of 4), 5 and 8.
  EXPECT_TRUE(has_line(r, std::string(13, ' ') + "2        WGT." + v12(4) + v12(5) + v12(8)))
      << r.out;
  EXPECT_TRUE(has_line(r, std::string(18, ' ') + "  UNWGT." + v12(3) + v12(7) + v12(5)))
      << r.out;   // Y2 row B = 2: (2 + 3 + 4) / 3, 7, (9 + 1) / 2
}

}  // namespace
