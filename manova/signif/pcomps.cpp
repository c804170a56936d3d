// Principal components of the error correlation or variance-covariance matrix of the error
// term in progress, with the rotation of the components when PCOMPS ROTATE asks for one.
#include <algorithm>
#include <cmath>
#include "host/koractl.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"

namespace {

// Column labels of the eigenvalue table: 10 characters in 12-character slots.
constexpr char TABLE_LABELS[] = "Eigenvalue  Pct of Var    Cum Pct   ";

// Only the leading p by p block of V prints, although its columns lie ndep apart. The title is
// built in C.PLINE, so that line's earlier content is lost.
void titled_loadings(const real64* V, const int32& ndep, const int32& p, const void* names,
                     const char* corner, const char* sub, const char* title, const int32& n) {
  MnvCtl& C = MNVCTL;
  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, title, n);
  PSBEND(C.PLINE, C.PLEN);
  const int32 none = 0;
  PRTMAT(V, ndep, p, p, 2, names, 8, 0, nullptr, none, corner, 9, sub, 10, C.PLINE, C.PLEN,
         &C.MATWID, &C.MATDEC, C.LFALSE);
  SECRUL();
}

}  // namespace

// V is reworked in place: scaled matrix, then eigenvectors, then loadings. The table holds three
// columns of length ndep, and A is only read.
void ERRPCA(const real64* A, real64* V, real64* T, real64* table, const real64* stdev,
            const int32& ndep, const int32& kind, int32* Wi) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  const int32 n = ndep;
  const int32 p = C.NVARTE;
  auto at = [n](real64* a, int32 i, int32 j) -> real64& {
    return a[(i - 1) + static_cast<std::size_t>(j - 1) * n];
  };

  // Kind 1 is taken as it stands; other kinds are divided by the error degrees of freedom, so 30
  // on 10 df becomes 3.
  const real64 f = kind == 1 ? 1.0 : 1.0 / H.ERRDFR;
  for (int32 j = 1; j <= p; ++j)
    for (int32 i = 1; i <= p; ++i) at(V, i, j) = f * A[(i - 1) + static_cast<std::size_t>(j - 1) * n];
  // Kind 3 ends here with the scaled matrix in V; table and T stay unwritten.
  if (kind == 3 || p < 1) return;

  real64* lambda = table;
  real64* pct = table + n;
  real64* cum = table + 2 * static_cast<std::size_t>(n);
  int32 ierr = 0;
  // The percentage column first serves as scratch for the off-diagonal elements and holds no
  // percentages until the loop below refills it.
  DTRED2(n, p, V, lambda, pct, V);
  DTQLRV(n, p, lambda, pct, V, ierr);
  const char* name = H.ERRNAM[H.NERRT - 1];
  if (ierr != 0) {
    NEEDPG(4);
    PRTBLK(1);
    PSBSET(C.PLINE, C.PLEN);
    PSBH(C.PLINE, C.PLEN, " Principal components can NOT be extracted for ", 47);
    APNAM9(C.PLINE, C.PLEN, name);
    PSBEND(C.PLINE, C.PLEN);
    PRTSTR(C.PLINE, C.PLEN);
    PRTBLK(1);
    NEEDLN(3);
    return;
  }

  // Percentages of a total that is not positive mean nothing: they are shown as missing.
  real64 total = 0.0;
  for (int32 i = 1; i <= p; ++i) total += lambda[i - 1];
  real64 running = 0.0;
  for (int32 i = 1; i <= p; ++i) {
    // Eigenvalues 3 and 1 give 75 and 25 percent, cumulating to 75 and 100.
    if (total > 0.0) {
      pct[i - 1] = 100.0 * lambda[i - 1] / total;
      running += pct[i - 1];
      cum[i - 1] = running;
    } else {
      pct[i - 1] = cum[i - 1] = C.MISVAL;
    }
  }

  PSBSET(C.PLINE, C.PLEN);
  PSBH(C.PLINE, C.PLEN, "Eigenvalues of ", 15);
  APNAM9(C.PLINE, C.PLEN, name);
  if (kind == 1)
    PSBH(C.PLINE, C.PLEN, " correlation", 12);
  else
    PSBH(C.PLINE, C.PLEN, " Variance-Covariance", 20);
  PSBH(C.PLINE, C.PLEN, " matrix", 7);
  PSBEND(C.PLINE, C.PLEN);
  PRTMAT(table, n, p, 3, 0, nullptr, 0, 3, TABLE_LABELS, 10, "", 0, "", 0, C.PLINE, C.PLEN,
         &C.MATWID, &C.MATDEC, C.LFALSE);
  SECRUL();

  // Each eigenvector is stretched by the root of its eigenvalue, so an eigenvalue of 4 doubles its
  // column. Rounding can leave a tiny negative eigenvalue, which counts as zero to keep the root
  // defined.
  for (int32 j = 1; j <= p; ++j) {
    const real64 s = std::sqrt(std::max(lambda[j - 1], 0.0));
    for (int32 i = 1; i <= p; ++i) at(V, i, j) *= s;
  }
  const void* names = Wi + (MNVWKA.IDEPNM - 1);
  static constexpr char NORMALIZED[] = "Normalized principal components";
  titled_loadings(V, n, p, names, "Variables", "Components", NORMALIZED, sizeof NORMALIZED - 1);

  // Covariance loadings carry the variable's units; dividing row i by its standard deviation turns
  // 1.5 with deviation 3 into 0.5. A variable without spread gets zeros.
  if (kind == 2) {
    for (int32 i = 1; i <= p; ++i) {
      const real64 sd = stdev[i - 1];
      for (int32 j = 1; j <= p; ++j) at(V, i, j) = sd != 0.0 ? at(V, i, j) / sd : 0.0;
    }
    static constexpr char CORRELATIONS[] = "Correlations between components and variables";
    titled_loadings(V, n, p, names, "VARIABLES", "COMPONENTS", CORRELATIONS,
                    sizeof CORRELATIONS - 1);
  }

  // The rotation receives V as last printed: correlations for kind 2, normalized components for
  // kind 1.
  if (H.PCROT >= 2) ROTCAN(T, V, lambda, pct, cum, n, n, 1, Wi);
}
