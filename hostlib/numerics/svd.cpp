// Singular value decompositions on Eigen's two-sided Jacobi SVD, which is accurate for the
// small and possibly rank-deficient matrices the procedures hand in. Eigen returns the values
// in decreasing order already; the inputs are copied first because callers may alias outputs.
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include "host/ctl/svd.h"

namespace {

using RowMatrix = Eigen::Matrix<real64, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// The r by c row-by-row matrix at x, or false when a value is NaN or infinite.
bool load(const real64* x, int32 r, int32 c, RowMatrix& m) {
  m = Eigen::Map<const RowMatrix>(x, r, c);
  return m.allFinite();
}

void store(const Eigen::MatrixXd& m, Eigen::Index rows, Eigen::Index cols, real64* out) {
  Eigen::Map<RowMatrix>(out, rows, cols) = m.leftCols(cols).topRows(rows);
}

}  // namespace

void MXSVD(real64* a, real64* u, real64* v, const int32& rows, const int32& cols, real64* work,
           int32& status) {
  status = 1;
  if (rows < 1 || cols < 1) return;
  RowMatrix m;
  if (!load(a, rows, cols, m)) return;
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
  const Eigen::VectorXd& values = svd.singularValues();
  store(svd.matrixU(), rows, rows, u);
  store(svd.matrixV(), cols, cols, v);
  std::fill(a, a + static_cast<long>(rows) * cols, 0.0);
  for (Eigen::Index k = 0; k < values.size(); ++k) a[k * cols + k] = values(k);
  status = 0;
}

void HSVDC(real64* x, const int32& r, const int32& c, real64* s, real64* e, real64* u,
           real64* v, real64* work, const int32& job, int32& info) {
  info = 1;
  if (r < 1 || c < 1) return;
  RowMatrix m;
  if (!load(x, r, c, m)) return;
  const int32 left = job / 10 % 10, right = job % 10;
  unsigned options = 0;
  if (left == 1) options |= Eigen::ComputeFullU;
  if (left >= 2) options |= Eigen::ComputeThinU;
  if (right != 0) options |= Eigen::ComputeFullV;
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(m, options);
  const Eigen::VectorXd& values = svd.singularValues();
  const int32 kept = std::min(r + 1, c);
  for (int32 k = 0; k < kept; ++k) s[k] = k < values.size() ? values(k) : 0.0;
  std::fill(e, e + c, 0.0);
  if (left == 1) store(svd.matrixU(), r, r, u);
  if (left >= 2) store(svd.matrixU(), r, std::min(r, c), u);
  if (right != 0) store(svd.matrixV(), c, c, v);
  info = 0;
}
