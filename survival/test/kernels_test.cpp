// SURVIVAL's kernels on small cases worked by hand: the actuarial table at its edges, the
// interval of a time, the scale rounding of the plots, the Gehan scores at ties and the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "survival/blocks.h"

namespace {

struct Table {
  int32 q;
  std::vector<real64> counts, cells;
  real64 median = 0;
  int32 rows = 0;
  bool empty = false;
  Table(std::vector<real64> d, std::vector<real64> w, std::vector<real64> starts)
      : q(static_cast<int32>(starts.size())), counts(2 * starts.size()), cells(11 * starts.size()) {
    for (size_t r = 0; r < starts.size(); ++r) {
      counts[2 * r] = d[r];
      counts[2 * r + 1] = w[r];
      cells[10 * starts.size() + r] = starts[r];
    }
    SRLIFE(counts.data(), q, cells.data(), median, rows, empty);
  }
  real64 at(int col, int32 row) const { return cells[(col - 1) * q + row - 1]; }
  bool marked(int col, int32 row) const { return std::memcmp(&cells[(col - 1) * q + row - 1], OPENMK, 8) == 0; }
};

TEST(LifeTable, EveryoneLeavesInTheFirstInterval) {
  const Table t({0, 0, 0}, {2, 0, 0}, {0, 1, 2});
  EXPECT_TRUE(t.empty);
  const Table tiny({0.02, 0, 0}, {0.02, 0, 0}, {0, 1, 2});   // weights of 0.05 or less
  EXPECT_TRUE(tiny.empty);
}

TEST(LifeTable, EveryoneRemainingTerminates) {
  // n = 3, 1; Q = 2/3, 1; S = 1/3, 0; SE of S(1) = (1/3) sqrt((2/3) / (3 * 1/3)).
  const Table t({2, 1, 0}, {0, 0, 0}, {0, 1, 2});
  ASSERT_FALSE(t.empty);
  EXPECT_EQ(t.rows, 2);
  EXPECT_NEAR(t.at(5, 1), 1.0 / 3, 1e-15);
  EXPECT_EQ(t.at(5, 2), 0.0);
  EXPECT_NEAR(t.at(8, 1), std::sqrt(2.0 / 3) / 3, 1e-15);
  EXPECT_EQ(t.at(8, 2), 0.0);   // the running sum starts again where P is 0
  EXPECT_NEAR(t.median, 0.75, 1e-15);   // inside interval 1, from S(0) = 1
  // The hazard of the last row: 2 Q / ((1 + P) h) = 2.
  EXPECT_NEAR(t.at(7, 2), 2.0, 1e-15);
}

TEST(LifeTable, MedianBeyondTheLastRowInUse) {
  // n = 4, 3; e = 4, 1.5; S = 0.75, 0.75: the median is reported as beyond t(L) = 1.
  const Table t({1, 0, 0, 0}, {0, 3, 0, 0}, {0, 1, 2, 3});
  ASSERT_FALSE(t.empty);
  EXPECT_EQ(t.rows, 2);
  EXPECT_EQ(t.median, -1.0);
  // No events in row 2: density 0, and no standard errors of density or hazard.
  EXPECT_EQ(t.at(6, 2), 0.0);
  EXPECT_EQ(t.at(9, 2), 0.0);
  EXPECT_EQ(t.at(10, 2), 0.0);
  EXPECT_NEAR(t.at(2, 2), 1.5, 1e-15);
}

TEST(LifeTable, OpenIntervalInUseKeepsItsMarks) {
  // Events in every row, the last one open-ended: its density and hazard are not computed.
  const Table t({1, 1, 2}, {0, 0, 0}, {0, 5, 10});
  ASSERT_EQ(t.rows, 3);
  for (int col : {6, 7, 9, 10}) EXPECT_TRUE(t.marked(col, 3)) << col;
  EXPECT_EQ(t.at(5, 3), 0.0);
  // S: 0.75, 0.5 (not below one half), 0: the first row below is the open one, so the median
  // is reported as beyond its start.
  EXPECT_EQ(t.median, -10.0);
}

TEST(Intervals, TimeToRow) {
  SRINIT();
  SRVTXT.INTNPR = 2;
  SRVCTL.INTUPL[1] = 10, SRVCTL.INTWID[1] = 2, SRVCTL.INTNUM[1] = 5;
  SRVCTL.INTUPL[2] = 20, SRVCTL.INTWID[2] = 5, SRVCTL.INTNUM[2] = 2;
  SRVTXT.INTOFF[1] = 0, SRVTXT.INTOFF[2] = 5;
  SRVCTL.INTTOT = 7;
  const struct { real64 t; int32 row; } cases[] = {
      {SRZERO, 1}, {-SRZERO, 1}, {1.99, 1}, {2, 2}, {9.99, 5}, {10, 6}, {-14.9, 6},
      {15, 7}, {19.999, 7}, {20, 8}, {1e30, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(SRBINT(c.t), c.row) << c.t;
}

TEST(PlotScale, NiceUpperEnds) {
  const struct { real64 x, limit, want; } cases[] = {
      {0.3, 1e7, 1}, {2, 1e7, 2}, {3.7, 1e7, 4}, {6, 1e7, 8}, {8.5, 1e7, 10}, {45, 1e7, 50},
      {0, 1e7, 1}, {3.7, 1e7, 4}, {2e7, 1e7, 1e7}, {123, 1e11, 200},
  };
  for (const auto& c : cases) EXPECT_EQ(NICEUP(c.x, c.limit), c.want) << c.x;
}

// Rows: weight, time (negative: censored), group.
real64 gehan(const std::vector<real64>& rows, int32 groups, bool& fail, int32& df, bool pairwise = false,
             int32 first = 1, int32 last = 0) {
  std::vector<real64> data = rows;
  const int32 n = static_cast<int32>(rows.size() / 3);
  SRSORT(data.data(), 3, n, 2);
  std::vector<real64> v(5 * static_cast<size_t>(groups));
  const int32 g = groups;
  real64 stat = 0;
  WILCST(data.data(), 3, n, 2, 3, 1, 0.0, false, 1, g, &v[0], &v[g], &v[2 * g], &v[3 * g], &v[4 * g],
         stat, df, fail);
  if (pairwise)
    WILCST(data.data(), 3, n, 2, 3, 1, 0.0, true, first, last, &v[0], &v[g], &v[2 * g], &v[3 * g],
           &v[4 * g], stat, df, fail);
  return stat;
}

TEST(Gehan, TiesBetweenEventsAndCensoredTimes) {
  bool fail = false;
  int32 df = 0;
  // An event and a censored time at 1: the censored one outlives the event. U = -1, +1.
  EXPECT_DOUBLE_EQ(gehan({1, 1, 1, 1, -1, 2}, 2, fail, df), 1.0);
  EXPECT_FALSE(fail);
  EXPECT_EQ(df, 1);
  // Two events whose times agree in real32: one tie block, no score, no comparison.
  gehan({1, 1.0, 1, 1, 1.00000001, 2}, 2, fail, df);
  EXPECT_TRUE(fail);
  // A weight of 3 counts as three observations: U = -3 for the event, +1 for each censored.
  // S = 9/1 + 9/3 = 12, Q = 9 + 3 = 12, N - 1 = 3.
  EXPECT_DOUBLE_EQ(gehan({1, 1, 1, 3, -2, 2}, 2, fail, df), 3.0);
  // Only censored times: every score is 0.
  gehan({1, -1, 1, 1, -2, 2}, 2, fail, df);
  EXPECT_TRUE(fail);
}

TEST(Gehan, PairOfAThreeGroupComparison) {
  // Groups 1 and 3 alone: events at 1 (g1), 2 (g3), 3 (g1), censored 4 (g3): the worked
  // example again, with group 2 in between taking no part.
  bool fail = false;
  int32 df = 0;
  const real64 stat =
      gehan({1, 1, 1, 1, 2, 3, 1, 3, 1, 1, -4, 3, 1, 5, 2, 1, 6, 2}, 3, fail, df, true, 1, 3);
  EXPECT_FALSE(fail);
  EXPECT_EQ(df, 1);
  EXPECT_NEAR(stat, 0.6, 1e-14);
}

TEST(Sort, AbsoluteTimeWithEventsFirst) {
  std::vector<real64> rows = {1, -3, 1, 2, 2, 2, 3, 3, 3, 4, -2, 4, 5, SRMISS, 5};
  SRSORT(rows.data(), 3, 5, 2);
  const real64 want[5] = {2, -2, 3, -3, SRMISS};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[3 * i + 1], want[i]) << i;
  EXPECT_EQ(rows[0], 2);   // whole rows move together
}

TEST(Sort, EveryRoomGivesTheSameOrder) {
  // Many ties in absolute time, events and censored times mixed, a large offset: the rows
  // sorted with no room (in place), room for the keys only, room for a second set of keys,
  // and room for the rows in order as well, against the order sorted apart.
  const int32 n = 2000, w = 3;
  std::vector<real64> rows;
  for (int32 r = 0; r < n; ++r) {
    const real64 t = 1e6 + (r * 7919 % 97) * 0.25;
    rows.insert(rows.end(), {static_cast<real64>(r), (r * 31 % 3 == 0) ? -t : t, 1.0 + r % 4});
  }
  std::vector<int32> order(n);
  for (int32 r = 0; r < n; ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) {
    const real64 x = rows[3 * a + 1], y = rows[3 * b + 1];
    if (std::fabs(x) != std::fabs(y)) return std::fabs(x) < std::fabs(y);
    return x > 0 && y < 0;
  });
  const struct { int64_t room; bool stable; } cases[] = {
      {0, false}, {2 * n, true}, {4 * n, true}, {4 * n + w * n, true}, {6 * n, true}};
  for (const auto& c : cases) {
    std::vector<real64> data(rows);
    data.resize(rows.size() + static_cast<size_t>(c.room), -1.0);
    real64 scratch[w];
    SRSORT(data.data(), w, n, 2, scratch, c.room);
    for (int32 r = 0; r < n; ++r) {
      const int32 from = static_cast<int32>(data[3 * r]);
      ASSERT_GE(from, 0) << c.room;
      ASSERT_LT(from, n) << c.room;
      // The whole row moved, and it belongs where it is.
      EXPECT_EQ(data[3 * r + 1], rows[3 * from + 1]) << c.room << " row " << r;
      EXPECT_EQ(data[3 * r + 2], rows[3 * from + 2]) << c.room << " row " << r;
      EXPECT_EQ(data[3 * r + 1], rows[3 * order[r] + 1]) << c.room << " row " << r;
      if (c.stable) {
        EXPECT_EQ(from, order[r]) << c.room << " row " << r;
      }
    }
  }
}

// Without room, the rows are sorted where they are: orders that defeat a plain quicksort
// (sorted either way, all keys equal, an organ pipe, two values only) end in order, n log n
// or not, with every row whole.
TEST(Sort, InPlaceSortOfHardOrders) {
  const int32 n = 5001, w = 3;
  using Key = real64 (*)(int32, int32);
  const struct { const char* name; Key key; } cases[] = {
      {"ascending", [](int32 r, int32) { return 1.0 + r; }},
      {"descending", [](int32 r, int32 n) { return static_cast<real64>(n - r); }},
      {"equal", [](int32, int32) { return 7.0; }},
      {"organ pipe", [](int32 r, int32 n) { return 1.0 + std::min(r, n - 1 - r); }},
      {"two values, events and censored", [](int32 r, int32) { return r % 2 ? 2.0 : -2.0; }},
  };
  for (const auto& c : cases) {
    std::vector<real64> data;
    for (int32 r = 0; r < n; ++r) data.insert(data.end(), {static_cast<real64>(r), c.key(r, n), 1.0 + r % 3});
    const std::vector<real64> rows = data;
    real64 scratch[w];
    SRSORT(data.data(), w, n, 2, scratch, 0);
    std::vector<bool> seen(n, false);
    for (int32 r = 0; r < n; ++r) {
      const int32 from = static_cast<int32>(data[3 * r]);
      ASSERT_TRUE(from >= 0 && from < n && !seen[from]) << c.name << " row " << r;
      seen[from] = true;
      EXPECT_EQ(data[3 * r + 1], rows[3 * from + 1]) << c.name;
      EXPECT_EQ(data[3 * r + 2], rows[3 * from + 2]) << c.name;
      if (r == 0) continue;
      const real64 x = data[3 * (r - 1) + 1], y = data[3 * r + 1];
      // Ascending absolute time; at one time the events come before the censored times.
      EXPECT_TRUE(std::fabs(x) < std::fabs(y) || (std::fabs(x) == std::fabs(y) && !(x < 0 && y > 0)))
          << c.name << " row " << r;
    }
  }
}

}  // namespace
