// The EISPACK pair on Eigen: Householder tridiagonalisation, then the implicit QL/QR
// iteration of SelfAdjointEigenSolver on the tridiagonal matrix. The order is reversed to
// descending and each vector's sign fixed, because printed coefficients depend on it.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>
#include <Eigen/Eigenvalues>
#include "host/ctl/eigen.h"

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

// Flips v so that its largest-magnitude component is positive.
void fix_sign(Eigen::Ref<VectorXd> v) {
  const real64 big = v.cwiseAbs().maxCoeff();
  for (Eigen::Index i = 0; i < v.size(); ++i) {
    // The tolerance lets the first of several nearly equal components decide. For (-0.7071,
    // 0.7071) rounding in the last digits then cannot change which one fixes the sign.
    if (std::fabs(v(i)) >= big * (1.0 - 1e-9)) {
      if (v(i) < 0.0) v = -v;
      return;
    }
  }
}

}  // namespace

void DTRED2(const int32& nm, const int32& n, const real64* a, real64* d, real64* e, real64* z) {
  // A bad order returns with the output arrays untouched.
  if (n <= 0 || n > nm) return;
  MatrixXd s(n, n);
  // The lower triangle of a is read and mirrored, so the caller need not fill the upper one.
  for (int32 j = 0; j < n; ++j)
    for (int32 i = j; i < n; ++i) s(i, j) = s(j, i) = a[i + static_cast<long>(j) * nm];
  Eigen::Tridiagonalization<MatrixXd> tri(s);
  const MatrixXd q = tri.matrixQ();
  const VectorXd diag = tri.diagonal();
  const VectorXd sub = tri.subDiagonal();
  // e[i] couples rows i - 1 and i, so e[0] has no meaning and is zeroed. DTQLRV relies on this
  // shift.
  e[0] = 0.0;
  for (int32 i = 0; i < n; ++i) {
    d[i] = diag(i);
    if (i > 0) e[i] = sub(i - 1);
  }
  for (int32 j = 0; j < n; ++j)
    for (int32 i = 0; i < n; ++i) z[i + static_cast<long>(j) * nm] = q(i, j);
}

void DTQLRV(const int32& nm, const int32& n, real64* d, real64* e, real64* z, int32& ierr) {
  ierr = 0;
  if (n < 0 || n > nm) {
    ierr = -1;
    return;
  }
  if (n == 0) return;
  VectorXd diag(n), sub(n > 1 ? n - 1 : 0);
  MatrixXd basis(n, n);
  bool finite = true;
  for (int32 i = 0; i < n; ++i) {
    diag(i) = d[i];
    if (i > 0) sub(i - 1) = e[i];
    for (int32 j = 0; j < n; ++j) basis(i, j) = z[i + static_cast<long>(j) * nm];
  }
  // Non-finite input is caught before the iteration and reported as ierr = 1, like a failure to
  // converge; d, e and z then keep their input values.
  finite = diag.allFinite() && sub.allFinite() && basis.allFinite();
  Eigen::SelfAdjointEigenSolver<MatrixXd> solver;
  if (finite) solver.computeFromTridiagonal(diag, sub, Eigen::ComputeEigenvectors);
  if (!finite || solver.info() != Eigen::Success) {
    ierr = 1;
    return;
  }
  const VectorXd& values = solver.eigenvalues();   // ascending
  // z comes in holding the orthogonal matrix from DTRED2; multiplying by it turns eigenvectors of
  // the tridiagonal matrix into those of the original one.
  MatrixXd vectors = basis * solver.eigenvectors();
  std::vector<int32> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Stable sorting keeps equal eigenvalues in the solver's order, so repeated roots do not change
  // places arbitrarily.
  std::stable_sort(order.begin(), order.end(),
                   [&](int32 a, int32 b) { return values(a) > values(b); });
  for (int32 k = 0; k < n; ++k) {
    VectorXd v = vectors.col(order[k]);
    fix_sign(v);
    d[k] = values(order[k]);
    e[k] = 0.0;
    for (int32 i = 0; i < n; ++i) z[i + static_cast<long>(k) * nm] = v(i);
  }
}
