// Least-squares kernels written from the published MINPACK and LINPACK algorithms (qrfac,
// lmpar with its qrsolv, dtrdi) and GRILM.
#include "host/ctl/minpack.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

#include "host/ctl/vector.h"

namespace {

// Column-major element (i, j), both 0-based.
inline real64& at(real64* a, int32 ld, int32 i, int32 j) {
  // The column offset is widened to 64 bits before the multiplication, so a large matrix does not
  // overflow a 32-bit product.
  return a[static_cast<int64_t>(j) * ld + i];
}

real64 norm(int32 n, const real64* x) {
  const int32 one = 1;
  // Empty columns give 0; QRFAC asks for one when it updates norms after the last row.
  return n > 0 ? YNRM2(n, x, one) : 0.0;
}

// Solves (R'R + D'D) z = R'qtb for the permuted problem by Givens rotations that fold the
// diagonal D into R; sdiag receives the diagonal of the new triangle.
void qrsolv(int32 n, real64* r, int32 ldr, const int32* ipvt, const real64* diag,
            const real64* qtb, real64* x, real64* sdiag, real64* wa) {
  for (int32 j = 0; j < n; ++j) {
    // The rotations work on a copy of R in the lower triangle. The diagonal is kept in x and put
    // back below, so R itself survives and LMPAR can call again with another parameter.
    for (int32 i = j; i < n; ++i) at(r, ldr, i, j) = at(r, ldr, j, i);
    x[j] = at(r, ldr, j, j);
    wa[j] = qtb[j];
  }
  for (int32 j = 0; j < n; ++j) {
    const int32 l = ipvt[j] - 1;
    if (diag[l] != 0) {
      for (int32 k = j; k < n; ++k) sdiag[k] = 0;
      sdiag[j] = diag[l];
      real64 qtbpj = 0;
      for (int32 k = j; k < n; ++k) {
        if (sdiag[k] == 0) continue;
        real64 c, s;
        const real64 rkk = at(r, ldr, k, k);
        // Dividing by the larger of the two keeps the ratio at most 1 in size. For rkk = 3 and
        // sdiag = 4, cotan is 0.75, s = 0.8, c = 0.6, and the new diagonal is 5.
        if (std::fabs(rkk) < std::fabs(sdiag[k])) {
          const real64 cotan = rkk / sdiag[k];
          s = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
          c = s * cotan;
        } else {
          const real64 tan = sdiag[k] / rkk;
          c = 0.5 / std::sqrt(0.25 + 0.25 * tan * tan);
          s = c * tan;
        }
        at(r, ldr, k, k) = c * rkk + s * sdiag[k];
        const real64 temp = c * wa[k] + s * qtbpj;
        qtbpj = -s * wa[k] + c * qtbpj;
        wa[k] = temp;
        for (int32 i = k + 1; i < n; ++i) {
          const real64 t = c * at(r, ldr, i, k) + s * sdiag[i];
          sdiag[i] = -s * at(r, ldr, i, k) + c * sdiag[i];
          at(r, ldr, i, k) = t;
        }
      }
    }
    sdiag[j] = at(r, ldr, j, j);
    at(r, ldr, j, j) = x[j];
  }
  int32 nsing = n;
  // From the first zero on the new diagonal onward the solution is set to 0, which avoids dividing
  // by zero and gives a least-squares solution.
  for (int32 j = 0; j < n; ++j) {
    if (sdiag[j] == 0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0;
  }
  for (int32 j = nsing - 1; j >= 0; --j) {
    real64 sum = 0;
    for (int32 i = j + 1; i < nsing; ++i) sum += at(r, ldr, i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  // ipvt holds 1-based column numbers; this puts the solution back in the original variable order.
  for (int32 j = 0; j < n; ++j) x[ipvt[j] - 1] = wa[j];
}

}  // namespace

// Householder QR. On return R lies above the diagonal of a with its diagonal in rdiag, and the
// reflection vectors fill the rest of a. acnorm keeps the original column order even when
// pivoting.
void QRFAC(const int32& m, const int32& n, real64* a, const int32& lda, const flag& pivot,
           int32* ipvt, const int32& lipvt, real64* rdiag, real64* acnorm, real64* wa) {
  const real64 epsmch = DBL_EPSILON;
  for (int32 j = 0; j < n; ++j) {
    acnorm[j] = norm(m, &at(a, lda, 0, j));
    rdiag[j] = wa[j] = acnorm[j];
    if (pivot && j < lipvt) ipvt[j] = j + 1;
  }
  const int32 minmn = std::min(m, n);
  for (int32 j = 0; j < minmn; ++j) {
    if (pivot) {
      // The column of largest remaining norm goes to the pivot position.
      int32 kmax = j;
      for (int32 k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int32 i = 0; i < m; ++i) std::swap(at(a, lda, i, j), at(a, lda, i, kmax));
        // Position j's norms need no saving: rdiag[j] is overwritten at the end of the step and
        // wa[j] is not used again.
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    real64 ajnorm = norm(m - j, &at(a, lda, j, j));
    if (ajnorm != 0) {
      // Giving the norm the pivot's sign makes the scaled pivot positive, so adding 1 cannot
      // cancel. Column (3, 4) becomes (1.6, 0.8) and rdiag is -5.
      if (at(a, lda, j, j) < 0) ajnorm = -ajnorm;
      for (int32 i = j; i < m; ++i) at(a, lda, i, j) /= ajnorm;
      at(a, lda, j, j) += 1.0;
      // The transformation applied to the remaining columns, their norms updated.
      for (int32 k = j + 1; k < n; ++k) {
        real64 sum = 0;
        for (int32 i = j; i < m; ++i) sum += at(a, lda, i, j) * at(a, lda, i, k);
        const real64 temp = sum / at(a, lda, j, j);
        for (int32 i = j; i < m; ++i) at(a, lda, i, k) -= temp * at(a, lda, i, j);
        if (pivot && rdiag[k] != 0) {
          const real64 t = at(a, lda, j, k) / rdiag[k];
          rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
          const real64 ratio = rdiag[k] / wa[k];
          // Downdating loses accuracy when the norm has shrunk greatly since it was last computed,
          // so it is then taken afresh from the remaining rows and becomes the new reference.
          if (0.05 * ratio * ratio <= epsmch) {
            rdiag[k] = norm(m - j - 1, &at(a, lda, j + 1, k));
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

void LMPAR(const int32& n, real64* r, const int32& ldr, const int32* ipvt, const real64* diag,
           const real64* qtb, const real64& delta, real64& par, real64* x, real64* sdiag,
           real64* wa1, real64* wa2) {
  const real64 p1 = 0.1, p001 = 0.001, dwarf = DBL_MIN;
  // The Gauss-Newton direction; a singular factor gives a least-squares solution.
  int32 nsing = n;
  // As in qrsolv, components from the first zero pivot onward are set to 0.
  for (int32 j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (at(r, ldr, j, j) == 0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0;
  }
  for (int32 j = nsing - 1; j >= 0; --j) {
    wa1[j] /= at(r, ldr, j, j);
    const real64 temp = wa1[j];
    for (int32 i = 0; i < j; ++i) wa1[i] -= at(r, ldr, i, j) * temp;
  }
  for (int32 j = 0; j < n; ++j) x[ipvt[j] - 1] = wa1[j];

  int32 iter = 0;
  for (int32 j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  real64 dxnorm = norm(n, wa2);
  real64 fp = dxnorm - delta;
  // A Gauss-Newton step no longer than 1.1 times delta is accepted with par = 0. This return comes
  // before sdiag is written.
  if (fp <= p1 * delta) {
    par = 0;
    return;
  }
  // A lower bound of the parameter from the Newton step, when the factor is regular.
  real64 parl = 0;
  if (nsing >= n) {
    for (int32 j = 0; j < n; ++j) {
      const int32 l = ipvt[j] - 1;
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int32 j = 0; j < n; ++j) {
      real64 sum = 0;
      for (int32 i = 0; i < j; ++i) sum += at(r, ldr, i, j) * wa1[i];
      wa1[j] = (wa1[j] - sum) / at(r, ldr, j, j);
    }
    const real64 temp = norm(n, wa1);
    // With a singular factor this step is skipped and the lower bound stays 0.
    parl = ((fp / delta) / temp) / temp;
  }
  // An upper bound from the scaled gradient.
  for (int32 j = 0; j < n; ++j) {
    real64 sum = 0;
    for (int32 i = 0; i <= j; ++i) sum += at(r, ldr, i, j) * qtb[i];
    // The scaling must have no zero entry, since the gradient is divided by it.
    wa1[j] = sum / diag[ipvt[j] - 1];
  }
  const real64 gnorm = norm(n, wa1);
  real64 paru = gnorm / delta;
  if (paru == 0) paru = dwarf / std::min(delta, p1);
  // The incoming par is the starting guess, drawn into the bounds before use.
  par = std::max(par, parl);
  par = std::min(par, paru);
  if (par == 0) par = gnorm / dxnorm;

  for (;;) {
    ++iter;
    if (par == 0) par = std::max(dwarf, p001 * paru);
    const real64 root = std::sqrt(par);
    for (int32 j = 0; j < n; ++j) wa1[j] = root * diag[j];
    qrsolv(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
    for (int32 j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    dxnorm = norm(n, wa2);
    const real64 previous = fp;
    fp = dxnorm - delta;
    // Stops when the step length is within 10% of delta, when the lower bound is 0 and a step that
    // was already too short has not grown, or after ten rounds.
    if (std::fabs(fp) <= p1 * delta || (parl == 0 && fp <= previous && previous < 0) || iter == 10)
      break;
    // The Newton correction of the parameter.
    for (int32 j = 0; j < n; ++j) {
      const int32 l = ipvt[j] - 1;
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int32 j = 0; j < n; ++j) {
      // Forward substitution with the triangle qrsolv left: its diagonal is in sdiag and the rest
      // below the diagonal of r.
      wa1[j] /= sdiag[j];
      const real64 temp = wa1[j];
      for (int32 i = j + 1; i < n; ++i) wa1[i] -= at(r, ldr, i, j) * temp;
    }
    const real64 temp = norm(n, wa1);
    const real64 parc = ((fp / delta) / temp) / temp;
    // A step that is too long shows that par is too small and raises the lower bound; one that is
    // too short lowers the upper bound.
    if (fp > 0) parl = std::max(parl, par);
    if (fp < 0) paru = std::min(paru, par);
    par = std::max(parl, par + parc);
  }
  if (iter == 0) par = 0;
}

void YTRDG(real64* t, const int32& ldt, const int32& n, real64* det, const int32& job,
           int32& info) {
  info = 0;
  // The zero test runs before anything is changed, so a singular matrix comes back intact with the
  // 1-based pivot position in info.
  for (int32 k = 0; k < n; ++k)
    if (at(t, ldt, k, k) == 0) {
      info = k + 1;
      return;
    }
  // The hundreds of job ask for the determinant and the last two digits, 11, for the inverse; 111
  // does both.
  if (det != nullptr && job / 100 != 0) {
    // The determinant as det[0] * 10**det[1], det[0] in [1, 10).
    det[0] = 1.0;
    det[1] = 0.0;
    for (int32 k = 0; k < n; ++k) {
      det[0] *= at(t, ldt, k, k);
      if (det[0] == 0) break;
      // Rescaling after each factor avoids overflow. Diagonal 20, 30 goes from 2 and exponent 1 to
      // 60, then 6 and exponent 2.
      while (std::fabs(det[0]) < 1.0) { det[0] *= 10.0; det[1] -= 1.0; }
      while (std::fabs(det[0]) >= 10.0) { det[0] /= 10.0; det[1] += 1.0; }
    }
  }
  if (job % 100 != 11) return;
  // Inverts the upper triangle in place, column by column. For rows (2, 1) and (0, 4) the result
  // is (0.5, -0.125) and (0, 0.25).
  for (int32 k = 0; k < n; ++k) {
    at(t, ldt, k, k) = 1.0 / at(t, ldt, k, k);
    const real64 temp = -at(t, ldt, k, k);
    for (int32 i = 0; i < k; ++i) at(t, ldt, i, k) *= temp;
    for (int32 j = k + 1; j < n; ++j) {
      const real64 f = at(t, ldt, k, j);
      at(t, ldt, k, j) = 0;
      for (int32 i = 0; i <= k; ++i) at(t, ldt, i, j) += f * at(t, ldt, i, k);
    }
  }
}

// Fills index with 1-based sample numbers in ascending order of one column and leaves B unmoved:
// values 5, 2, 9 give 2, 1, 3. B must hold count + 1 records of nrec values.
void GRILM(const real64* B, const int32& count, const int32& nrec, const int32& column,
           int32* index) {
  if (count <= 0) return;
  std::vector<int32> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 1);
  // Record k (1-based over the samples) is record k + 1 of B.
  auto value = [&](int32 k) { return B[static_cast<int64_t>(k) * nrec + (column - 1)]; };
  // Samples with equal values keep their original order.
  std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) { return value(a) < value(b); });
  std::copy(order.begin(), order.end(), index);
}
