// MXSVD and HSVDC: closed-form singular values, the factors put back together, the row-by-row
// convention as a column-major caller sees it, LINPACK's jobs with U on X, and bad input.
#include <cmath>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include "host/koractl.h"

namespace {

using Matrix = std::vector<real64>;   // row by row

// Element (i, j) of an r by c row-by-row matrix.
real64 at(const Matrix& m, int c, int i, int j) { return m[i * c + j]; }

// u (r by ku) times diag(s) times v' (v c by kv), row by row.
Matrix rebuild(const Matrix& u, int r, int ku, const std::vector<real64>& s, const Matrix& v,
               int c) {
  Matrix out(r * c, 0.0);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j)
      for (int k = 0; k < static_cast<int>(s.size()) && k < ku; ++k)
        out[i * c + j] += at(u, ku, i, k) * s[k] * at(v, c, j, k);
  return out;
}

void expect_orthonormal_columns(const Matrix& m, int rows, int cols) {
  for (int a = 0; a < cols; ++a)
    for (int b = 0; b < cols; ++b) {
      real64 dot = 0.0;
      for (int i = 0; i < rows; ++i) dot += at(m, cols, i, a) * at(m, cols, i, b);
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-14);
    }
}

struct Case {
  int rows, cols;
  Matrix a;
  std::vector<real64> values;   // closed form, largest first
};

const Case kCases[] = {
    // A'A = [[25, 20], [20, 25]]: eigenvalues 45 and 5.
    {2, 2, {3, 0, 4, 5}, {std::sqrt(45.0), std::sqrt(5.0)}},
    // A'A = [[2, 1], [1, 2]]: 3 and 1.
    {3, 2, {1, 0, 0, 1, 1, 1}, {std::sqrt(3.0), 1.0}},
    // Rank 1: the outer product (1, 2)(1, 1, 1) has the one value sqrt(5) sqrt(3).
    {2, 3, {1, 1, 1, 2, 2, 2}, {std::sqrt(15.0), 0.0}},
};

TEST(SvdTest, MxsvdGivesDescendingValuesAndFactorsThatRebuildTheMatrix) {
  for (const Case& t : kCases) {
    Matrix q = t.a, u(t.rows * t.rows, -7.0), v(t.cols * t.cols, -7.0);
    std::vector<real64> work(3 * t.cols + 1);
    int32 status = -1;
    MXSVD(q.data(), u.data(), v.data(), t.rows, t.cols, work.data(), status);
    ASSERT_EQ(status, 0);
    std::vector<real64> s;
    for (int k = 0; k < std::min(t.rows, t.cols); ++k) {
      EXPECT_NEAR(at(q, t.cols, k, k), t.values[k], 1e-13) << t.rows << "x" << t.cols;
      s.push_back(at(q, t.cols, k, k));
    }
    for (int i = 0; i < t.rows; ++i)
      for (int j = 0; j < t.cols; ++j) {
        if (i != j) {
          EXPECT_EQ(at(q, t.cols, i, j), 0.0);
        }
      }
    expect_orthonormal_columns(u, t.rows, t.rows);
    expect_orthonormal_columns(v, t.cols, t.cols);
    const Matrix back = rebuild(u, t.rows, t.rows, s, v, t.cols);
    for (size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], t.a[k], 1e-13);
  }
}

TEST(SvdTest, ColumnMajorCallerReadsWeightsOfItsColumnsFromU) {
  // The column-major block B = [[3, 0], [4, 5]] (columns (3, 4) and (0, 5)). Read column-major,
  // u(k, j) must be the weight of column j in component k: B w_k has length s_k.
  Matrix block = {3, 4, 0, 5}, u(4), v(4), work(7);
  int32 status = -1;
  MXSVD(block.data(), u.data(), v.data(), 2, 2, work.data(), status);
  ASSERT_EQ(status, 0);
  const real64 b[2][2] = {{3, 0}, {4, 5}};
  const real64 values[2] = {std::sqrt(45.0), std::sqrt(5.0)};
  for (int k = 0; k < 2; ++k) {
    const real64 w0 = u[k + 0 * 2], w1 = u[k + 1 * 2];   // u(k, 0), u(k, 1), column-major
    EXPECT_NEAR(w0 * w0 + w1 * w1, 1.0, 1e-14);
    const real64 y0 = b[0][0] * w0 + b[0][1] * w1, y1 = b[1][0] * w0 + b[1][1] * w1;
    EXPECT_NEAR(std::hypot(y0, y1), values[k], 1e-13);
    EXPECT_NEAR(block[k + k * 2], values[k], 1e-13);
  }
}

TEST(SvdTest, HsvdcJobsFillOnlyWhatTheyAskFor) {
  // Job 0 with U and V pointing at S, as the matrix language calls it: only S and E are written.
  {
    Matrix x = {1, 0, 0, 1, 1, 1};
    std::vector<real64> record(3 + 2 + 2 + 1, -7.0);
    real64* s = record.data();
    real64* e = s + 2;
    int32 info = -1;
    HSVDC(x.data(), 3, 2, s, e, s, s, e + 2, 0, info);
    ASSERT_EQ(info, 0);
    EXPECT_NEAR(s[0], std::sqrt(3.0), 1e-14);
    EXPECT_NEAR(s[1], 1.0, 1e-14);
    EXPECT_EQ(e[0], 0.0);
    EXPECT_EQ(e[1], 0.0);
    EXPECT_EQ(record[4], -7.0);   // WORK untouched
  }
  // Job 31 with U on X: the thin U overwrites X and X = U diag(S) V'.
  for (const Case& t : kCases) {
    if (t.rows < t.cols) continue;
    Matrix x = t.a, v(t.cols * t.cols), work(t.rows);
    std::vector<real64> s(std::min(t.rows + 1, t.cols)), e(t.cols);
    int32 info = -1;
    HSVDC(x.data(), t.rows, t.cols, s.data(), e.data(), x.data(), v.data(), work.data(), 31,
          info);
    ASSERT_EQ(info, 0);
    for (int k = 0; k < t.cols; ++k) EXPECT_NEAR(s[k], t.values[k], 1e-13);
    expect_orthonormal_columns(x, t.rows, t.cols);
    const Matrix back = rebuild(x, t.rows, t.cols, s, v, t.cols);
    for (size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], t.a[k], 1e-13);
  }
  // Fewer rows than columns: S has min(r + 1, c) entries, the one past the rank 0.
  {
    Matrix x = {1, 1, 1, 2, 2, 2};
    std::vector<real64> s(3, -7.0), e(3, -7.0);
    int32 info = -1;
    HSVDC(x.data(), 2, 3, s.data(), e.data(), nullptr, nullptr, nullptr, 0, info);
    ASSERT_EQ(info, 0);
    EXPECT_NEAR(s[0], std::sqrt(15.0), 1e-13);
    EXPECT_NEAR(s[1], 0.0, 1e-13);
    EXPECT_EQ(s[2], 0.0);
  }
}

TEST(SvdTest, BadInputReportsFailureAndLeavesTheFactorsAlone) {
  const real64 nan = std::numeric_limits<real64>::quiet_NaN();
  const real64 inf = std::numeric_limits<real64>::infinity();
  for (const real64 bad : {nan, inf}) {
    Matrix q = {1, bad, 0, 1}, u(4, -7.0), v(4, -7.0), work(7);
    int32 status = 0;
    MXSVD(q.data(), u.data(), v.data(), 2, 2, work.data(), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(u[0], -7.0);
    std::vector<real64> s(2, -7.0), e(2);
    int32 info = 0;
    HSVDC(q.data(), 2, 2, s.data(), e.data(), u.data(), v.data(), work.data(), 11, info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(s[0], -7.0);
  }
  Matrix q = {1}, u(1), v(1), work(4);
  int32 status = 0;
  MXSVD(q.data(), u.data(), v.data(), 0, 1, work.data(), status);
  EXPECT_EQ(status, 1);
}

}  // namespace
