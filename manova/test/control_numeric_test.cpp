// The triangle inverter against products with the original, and the small table routines
// (bit counts, cell levels, partition tables, searches, name and ordinal texts) by hand.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "manova/control/control.h"

namespace {

using Matrix = std::vector<real64>;   // column by column

// Product of the upper triangles of u and x on the rows and columns in keep (n by n, lda n).
real64 product(const Matrix& u, const Matrix& x, int n, int i, int j, const std::vector<bool>& keep) {
  real64 s = 0;
  for (int k = i; k <= j; ++k)
    if (keep[k]) s += u[i + k * n] * x[k + j * n];
  return s;
}

TEST(TriangleInverse, TwoByTwo) {
  Matrix a = {2, 99, 4, 8};   // rows (2, 4) and (0, 8); 99 is below the diagonal
  DOTMAT(a.data(), 2, 2, 1.0e-8);
  EXPECT_DOUBLE_EQ(a[0], 0.5);
  EXPECT_DOUBLE_EQ(a[2], -0.25);
  EXPECT_DOUBLE_EQ(a[3], 0.125);
  EXPECT_EQ(a[1], 99);
}

TEST(TriangleInverse, ProductWithTheOriginalIsTheIdentity) {
  const int n = 5;
  Matrix u(n * n, -7.0);   // -7 marks the strict lower triangle, which must stay
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) u[i + j * n] = (i == j) ? 2.0 + j : 0.5 * (i + 1) - 0.3 * j;
  Matrix x = u;
  DOTMAT(x.data(), n, n, 1.0e-8);
  const std::vector<bool> all(n, true);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (i <= j)
        EXPECT_NEAR(product(u, x, n, i, j, all), i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
      else
        EXPECT_EQ(x[i + j * n], -7.0);
    }
}

TEST(TriangleInverse, SmallPivotGivesAZeroColumnAndRow) {
  const int n = 5;
  Matrix u(n * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) u[i + j * n] = (i == j) ? 1.5 + j : 1.0 / (1 + i + j);
  u[2 + 2 * n] = 1.0e-9;
  Matrix x = u;
  DOTMAT(x.data(), n, n, 1.0e-8);
  std::vector<bool> keep(n, true);
  keep[2] = false;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) {
      if (i == 2 || j == 2) {
        EXPECT_EQ(x[i + j * n], 0.0) << i << "," << j;
      } else {
        // The inverse of the matrix without row and column 3.
        EXPECT_NEAR(product(u, x, n, i, j, keep), i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
      }
    }
}

TEST(TriangleInverse, ExactZeroPivotWithANegativeToleranceStaysFinite) {
  Matrix a = {0, 0, 1, 2};
  DOTMAT(a.data(), 2, 2, -1.0);
  for (real64 v : a) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(a[0], 0.0);
  EXPECT_DOUBLE_EQ(a[3], 0.5);
}

TEST(SmallTables, BitCount) {
  const struct { int32 m, count; } cases[] = {{0, 0}, {7, 3}, {5, 2}, {(1 << 19) | 1, 2}, {1 << 20, 0}};
  for (const auto& c : cases) EXPECT_EQ(BITCNT(c.m), c.count) << c.m;
}

TEST(SmallTables, CellLevelsLastFactorFastest) {
  MNVCTL.MAXLEV = 3;
  MNVCTL.NBFAC = 2;
  MNVCTL.LEVOFF[0] = 0;
  MNVCTL.LEVOFF[1] = 9;
  int32 levels[2] = {0, 0};
  CELLEV(5, levels, 0);
  EXPECT_EQ(levels[0], 2);
  EXPECT_EQ(levels[1], 3);
  CELLEV(5, levels, 1);
  EXPECT_EQ(levels[1], 12);
  CELLEV(0, levels, 0);
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[1], 1);
}

// The start table and the size table side by side, as the variable list lays them out.
struct Partitions {
  std::vector<int32> both;
  int32 maxlev;
  explicit Partitions(int32 m) : both(40 * (m + 1), -1), maxlev(m) {}
  int32* start() { return both.data(); }
  int32* size() { return both.data() + 20 * (maxlev + 1); }
  int32 start(int32 k, int32 j) { return start()[(k - 1) + 20 * j]; }
  int32 size(int32 k, int32 j) { return size()[(k - 1) + 20 * j]; }
};

TEST(SmallTables, PartitionTables) {
  struct Case {
    int32 levels;
    std::vector<real64> sizes;
    std::vector<int32> parts, starts;   // columns 1.. of the size and start tables
  };
  const Case cases[] = {
      {4, {}, {1, 1, 1, 0}, {1, 2, 3, 4}},
      {4, {2}, {2, 1, 0, 0}, {1, 3, 4, 0}},
      {4, {5}, {3, 0, 0, 0}, {1, 4, 0, 0}},
      {4, {1, 1, 1, 7}, {1, 1, 1, 0}, {1, 2, 3, 4}},
      {4, {-2, 1.9}, {0, 1, 2, 0}, {1, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    Partitions p(4);
    MNVCTL.MAXLEV = 4;
    MNVCTL.NLEVS[1] = c.levels;
    CONDEF(p.size(), p.start(), c.sizes.data(), static_cast<int32>(c.sizes.size()), 2, nullptr);
    EXPECT_EQ(p.size(2, 0), c.levels - 1);
    EXPECT_EQ(p.start(2, 0), 1);
    for (int32 j = 1; j <= 4; ++j) {
      EXPECT_EQ(p.size(2, j), c.parts[j - 1]) << c.sizes.size() << " part " << j;
      EXPECT_EQ(p.start(2, j), c.starts[j - 1]) << c.sizes.size() << " start " << j;
    }
  }
}

TEST(SmallTables, PartitionInTheLastColumnLeavesTheDegreesOfFreedom) {
  // With MAXLEV 3, PARTITION(A) = (0 1) leaves a last part in column 3; the start behind it
  // would be size(1, 0) of the neighbouring table.
  Partitions p(3);
  MNVCTL.MAXLEV = 3;
  MNVCTL.NLEVS[0] = 3;
  const real64 sizes[2] = {0, 1};
  CONDEF(p.size(), p.start(), sizes, 2, 1, nullptr);
  EXPECT_EQ(p.size(1, 0), 2);
  EXPECT_EQ(p.size(1, 1), 0);
  EXPECT_EQ(p.size(1, 2), 1);
  EXPECT_EQ(p.size(1, 3), 1);
  EXPECT_EQ(p.start(1, 3), 2);
}

TEST(SmallTables, FindInTable) {
  const int32 table[6] = {4, 8, 15, 16, 15, 42};
  int32 index = 99;
  EXPECT_FALSE(FINDI4(15, table, 0, index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(FINDI4(15, table, 6, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(FINDI4(23, table, 6, index));
  EXPECT_EQ(index, 0);
}

TEST(SmallTables, RightJustifiedNames) {
  const struct { const char* in; const char* out; } cases[] = {
      {"AB      ", "      AB"}, {"        ", "        "}, {" A      ", "       A"}, {"ABCDEFGH", "ABCDEFGH"}};
  for (const auto& c : cases) {
    char name[8];
    std::memcpy(name, c.in, 8);
    RJUST8(name);
    EXPECT_EQ(std::string(name, 8), c.out) << c.in;
  }
}

TEST(SmallTables, OrdinalSuffixes) {
  const struct { int32 n; const char* text; } cases[] = {
      {1, "1ST"}, {2, "2ND"}, {3, "3RD"}, {4, "4TH"}, {12, "12TH"}};
  for (const auto& c : cases) {
    char line[256];
    int32 pos = 0;
    PSBSET(line, pos);
    PSBH(line, pos, "x", 1);
    ORDNUM(line, pos, c.n);
    EXPECT_EQ(std::string(line, static_cast<size_t>(pos)), std::string("x") + c.text);
  }
}

TEST(SmallTables, NamesIntoALine) {
  char line[256];
  int32 p = 0;
  APNAME(line, p, "VAR1    ");
  APNAME(line, p, "        ");
  APTEXT(line, p, "ab  ", 4);
  APNAM9(line, p, "WITHIN CELLS    ");   // two 8-character halves joined
  EXPECT_EQ(std::string(line, static_cast<size_t>(p)), "VAR1ab  WITHIN CELLS");
  p = 250;
  APTEXT(line, p, "abcdefghij", 10);   // the line ends at 255
  EXPECT_EQ(p, 255);
}

TEST(SmallTables, SystemMissingIsExact) {
  MNVCTL.MISVAL = -DBL_MAX;
  EXPECT_EQ(ISSYSM(-DBL_MAX), 1);
  EXPECT_EQ(ISSYSM(std::nextafter(-DBL_MAX, 0.0)), 0);
  EXPECT_EQ(ISSYSM(0.0), 0);
}

}  // namespace
