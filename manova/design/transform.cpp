// Transformation matrix of a TRANSFORM or WSDESIGN step: the p x p matrix T from the step's
// contrast code (or the rows of the within-subjects design), spread over the analysis variables
// as IDPTRN and applied to the group's cell statistics. Rows of IDPTRN are working positions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "host/koractl.h"
#include "manova/casepass/casepass.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "manova/control/workarea.h"

using mnv::R8;

using mnv::I4;
using mnv::shortage;

namespace {

// Element (i, j), 1-based, of a column-major matrix with leading dimension ld.
inline real64& at(real64* A, int32 ld, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}
inline real64 at(const real64* A, int32 ld, int32 i, int32 j) {
  return A[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

constexpr int32 ONE = 1;

void inconsistent(const char* what) {
  ASSERT("TRNMAT", CText(what, static_cast<int32>(std::strlen(what))));
  MNVCTL.ABORT = MNVCTL.LTRUE;
}

// The blocks TRNMAT obtains; what is held is given back on every path.
struct Blocks {
  real64* W;
  int32 jwork1 = 0, jwork2 = 0, newnm = 0, idwork = 0;
  ~Blocks() {
    if (idwork != 0) WKFREE("IDWORK", W);
    if (jwork1 != 0) WKFREE("JWORK1", W);
    if (jwork2 != 0) WKFREE("JWORK2", W);
    if (newnm != 0) WKFREE("INEWNM", W);
  }
};

// The step's table and positions name analysis variables, and the groups fill the matrix.
bool table_valid(const int32* table, const int32* vrpos, int32 ndep, int32 p, int32 nv) {
  if (p < 1 || nv < p || nv > ndep || nv % p != 0) return false;
  for (int32 j = 1; j <= nv; ++j) {
    const int32 v = table[j - 1];
    if (v < 1 || v > ndep || vrpos[v - 1] < 1 || vrpos[v - 1] > ndep) return false;
  }
  return true;
}

// Rows of the within-subjects design, one per within-subjects cell, from the cell re-reader;
// the columns beyond the design's stay zero.
bool within_rows(real64* Wr, int32* Wi, real64* T, int32 p, const Blocks& b) {
  MnvCtl& C = MNVCTL;
  MnvHdg& H = MNVHDG;
  H.CRMODE = 3;
  H.CRMEAN = C.LFALSE;
  H.CRFRST = C.LTRUE;
  std::fill(T, T + static_cast<std::ptrdiff_t>(p) * p, 0.0);
  real64* row = R8(Wr, b.jwork1);
  const int32 columns = std::min(C.NCELLS, p);
  real64 weight = 0.0;
  for (int32 i = 1; i <= p; ++i) {
    CELRRD(Wr, Wi, Wr, row, R8(Wr, b.jwork2), weight);
    if (C.ABORT || CMNGLB.ERRFLG) return false;
    if (H.CRDONE) break;
    for (int32 j = 1; j <= columns; ++j) at(T, p, i, j) = row[j - 1];
  }
  if (C.PDOVER) DSNPRT(T, p, columns, I4(Wi, MNVWKA.INCELL), Wi);
  return !(C.ABORT || CMNGLB.ERRFLG);
}

// T from the contrast code of the step, in the basis form under BASIS, else in the contrast
// form; a negative argument names the reference category. False when the step stops.
bool contrast_matrix(real64* Wr, int32* Wi, real64* T, int32 p, Blocks& b) {
  MnvCtl& C = MNVCTL;
  const int32 arg = MNVWKA.IDPTR2;
  const bool basis = C.TRNBAS;
  switch (C.TRNCON) {
    case 2: {
      if (arg <= 0) {
        inconsistent("SPECIAL transformation without its matrix");
        return false;
      }
      const real64* typed = R8(Wr, arg);
      const int32 count = p * p;
      if (basis) {
        const int32 owner = 0;
        SPCCHK(T, p, p, typed, reinterpret_cast<int32*>(R8(Wr, b.jwork1)), R8(Wr, b.jwork2),
               owner, Wi);
        if (C.ABORT || CMNGLB.ERRFLG) return false;
        break;
      }
      // The contrast form is the matrix as typed (column j is the user's row j); it is
      // factorised once only to learn whether it is singular.
      int32 scales = 0, pivots = 0;
      if (WKALOC("IFIR", scales, p, 8, Wr)) {
        shortage();
        return false;
      }
      if (WKALOC("IIR", pivots, p, 4, Wr)) {
        WKFREE("IFIR", Wr);
        shortage();
        return false;
      }
      LRMOVE(typed, T, count);
      int32 singular = 0;
      SPCINV(T, p, p, I4(Wi, pivots), R8(Wr, scales), singular);
      WKFREE("IFIR", Wr);
      WKFREE("IIR", Wr);
      if (singular) {
        C.ABORT = C.LTRUE;
        ERROR(12265, 1, 3);
        return false;
      }
      LRMOVE(typed, T, count);
      break;
    }
    case 3: {
      if (WKALOC("IDWORK", b.idwork, 3 * p, 8, Wr)) {
        b.idwork = 0;
        shortage();
        return false;
      }
      const real64* metric = nullptr;
      if (arg > 0) {
        metric = R8(Wr, arg);
      } else {
        real64* scores = R8(Wr, b.jwork2);   // no metric kept: the default 1, 2, ..., p
        for (int32 j = 1; j <= p; ++j) scores[j - 1] = j;
        metric = scores;
      }
      const int32 first = 2;
      CONPOL(T, p, p, metric, R8(Wr, b.idwork), first);
      break;
    }
    case 4: CONDIF(T, p, p); break;
    case 5: CONHLM(T, p, p); break;
    case 6: basis ? CONSMD(T, p, p) : CONDVS(T, p, p); break;
    case 7: basis ? CONREP(T, p, p) : CONRPC(T, p, p); break;
    case 8: CONNON(T, p, p); break;
    default: basis ? CONDVS(T, p, p) : CONSMD(T, p, p); break;
  }
  if (arg < 0) CONREF(T, p, p, -arg);
  return true;
}

// Cell means, or any rows of values per variable: row i := row i times X at the positions of
// the transformed variables.
void transform_rows(const real64* X, real64* M, int32 ld, int32 rows, int32 ndep, int32 nv,
                    real64* work, const int32* table, const int32* vrpos) {
  for (int32 i = 1; i <= rows; ++i) {
    for (int32 j = 1; j <= nv; ++j)
      work[j - 1] = DOTP(0.0, M + (i - 1), ld, ndep, X + static_cast<std::ptrdiff_t>(j - 1) * ndep,
                         ONE);
    for (int32 j = 1; j <= nv; ++j) at(M, ld, i, vrpos[table[j - 1] - 1]) = work[j - 1];
  }
}

enum class Half { Upper, Lower, Full };

// One triangle of a symmetric matrix expanded into the full matrix S, and written back.
void expand(const real64* A, real64* S, int32 n, Half half) {
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= j; ++i) {
      const real64 x = half == Half::Lower ? at(A, n, j, i) : at(A, n, i, j);
      at(S, n, i, j) = x;
      at(S, n, j, i) = x;
    }
}
void store(const real64* S, real64* A, int32 n, Half half) {
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= n; ++i)
      if (half == Half::Full || (half == Half::Upper ? i <= j : i >= j))
        at(A, n, i, j) = at(S, n, i, j);
}

// The grand means and the total SSCP of the untransformed variables, from the cell means, cell
// weights and within-cells SSCP just restored: the data pass's totals are gone to the previous
// transformation step, and each step starts from the untransformed statistics.
void untransformed_totals(real64* Wr) {
  const MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  const int32 n = C.NDEP, cells = C.NCELNE;
  const real64* means = R8(Wr, K.ICELLM);
  const real64* weights = R8(Wr, K.IXNOBS);
  const real64* within = R8(Wr, K.ISSWTH);
  real64* grand = R8(Wr, K.IGMEAN);
  real64* total = R8(Wr, K.ISSTOT);
  real64 sum = 0.0;
  for (int32 c = 1; c <= cells; ++c) sum += weights[c - 1];
  if (!(sum > 0.0)) return;
  for (int32 j = 1; j <= n; ++j) {
    real64 g = 0.0;
    for (int32 c = 1; c <= cells; ++c) g += weights[c - 1] * at(means, cells, c, j);
    grand[j - 1] = g / sum;
  }
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= j; ++i) {
      real64 s = at(within, n, i, j);
      for (int32 c = 1; c <= cells; ++c)
        s += weights[c - 1] * (at(means, cells, c, i) - grand[i - 1]) *
             (at(means, cells, c, j) - grand[j - 1]);
      at(total, n, i, j) = s;
      at(total, n, j, i) = s;
    }
}

// PRINT TRANSFORM: the dependent variables' part of IDPTRN, old variables by new ones.
void print_matrix(real64* Wr, int32* Wi, const real64* trn, int32 ndep, const Blocks& b) {
  MnvCtl& C = MNVCTL;
  const MnvWka& K = MNVWKA;
  NEEDLN(0);
  PSBSET(C.PLINE, C.PLEN);
  if (C.TRNORT) PSBH(C.PLINE, C.PLEN, "Orthonormalized ", 16);
  PSBH(C.PLINE, C.PLEN, "Transformation Matrix (Transposed)", 34);
  PSBEND(C.PLINE, C.PLEN);
  const int32 rows = C.COVPOS - 1;
  // Only TRNNV new variables exist: a TRANSFORM of some of the variables has fewer columns.
  const int32 columns = std::min(C.COVPOS - 1, C.TRNNV);
  const void* labels = I4(Wi, (K.RENGIV || K.DSGFLG) ? K.IDPNMR : K.IDPOLD);
  const int32 two = 2, eight = 8, zero = 0;
  const char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const int32* select = I4(Wi, K.IVRSEL);
  TRNPRT(trn, ndep, rows, columns, two, labels, eight, two, R8(Wr, b.newnm), eight, blank, zero,
         blank, zero, C.PLINE, C.PLEN, &C.MATWID, &C.MATDEC, C.LFALSE, select, select);
  if (C.COVPOS > 0 && ndep + 1 > C.COVPOS) {
    PRTBLK(1);
    LINECT(1);
    ERROR(12289, 4, 1);
  }
  SECRUL();
}

}  // namespace

void TRNMAT(real64* Wr, real64* Wr2, int32* Wi, real64* trn, const int32& ndep, real64* T,
            const int32& p, const int32* table) {
  MnvCtl& C = MNVCTL;
  MnvWka& K = MNVWKA;
  // A flag another step set stays set: this step only adds its own failures.
  if (C.ABORT || CMNGLB.ERRFLG) return;
  const int32 nv = C.TRNNV;
  const int32* vrpos = I4(Wi, K.IVRPOS);
  if (!table_valid(table, vrpos, ndep, p, nv)) {
    inconsistent("transformation list does not fit the analysis variables");
    return;
  }
  Blocks b{Wr2};
  // The first work vector also carries a design row (NCELMX) and a row of a symmetric matrix.
  const int32 first = std::max({nv, C.NCELMX, ndep});
  if (WKALOC("JWORK1", b.jwork1, first, 8, Wr2)) {
    b.jwork1 = 0;
    shortage();
    return;
  }
  if (WKALOC("JWORK2", b.jwork2, nv, 8, Wr2)) {
    b.jwork2 = 0;
    shortage();
    return;
  }
  if (WKALOC("INEWNM", b.newnm, nv, 8, Wr2)) {
    b.newnm = 0;
    shortage();
    return;
  }

  const bool built = K.DSGFLG ? within_rows(Wr, Wi, T, p, b) : contrast_matrix(Wr2, Wi, T, p, b);
  if (!built || C.ABORT || CMNGLB.ERRFLG) return;
  if (C.TRNORT) ORTNRM(T, p, p);

  std::fill(trn, trn + static_cast<std::ptrdiff_t>(ndep) * nv, 0.0);
  int32 c = 0;
  for (int32 g = 1; g <= nv / p; ++g)
    for (int32 j = 1; j <= p; ++j) {
      ++c;
      for (int32 k = 1; k <= p; ++k)
        at(trn, ndep, vrpos[table[(k - 1) + (g - 1) * p] - 1], c) = at(T, p, k, j);
    }

  static constexpr char ROOT[8] = {'T', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  real64* names = R8(Wr2, b.newnm);
  for (int32 i = 1; i <= nv; ++i) {
    JOIN(ROOT, i, names + (i - 1));
    RJUST8(names + (i - 1));
  }

  if (C.PTRANS) print_matrix(Wr2, Wi, trn, ndep, b);
  if (C.ABORT || CMNGLB.ERRFLG) return;

  const int32 both = ndep * (ndep + 1);
  if (C.TRNCNT > 1) {
    LRMOVE(R8(Wr, K.ISVCLM), R8(Wr, K.ICELLM), ndep * C.NCELNE);
    LRMOVE(R8(Wr, K.ISVWRS), R8(Wr, K.ISSRES), both);
    untransformed_totals(Wr);
  }
  real64* work = R8(Wr2, b.jwork1);
  TRNAPP(trn, R8(Wr, K.ICELLM), R8(Wr, K.ISSWTH), R8(Wr, K.ISSRES), R8(Wr, K.ISSMOD),
         R8(Wr, K.ISSTOT), ndep, C.NCELNE, nv, work, table, vrpos);
  // The grand means go with the cell means: the tests of the constant read them.
  transform_rows(trn, R8(Wr, K.IGMEAN), 1, 1, ndep, nv, work, table, vrpos);
  LRMOVE(R8(Wr, K.ISSRES), R8(Wr, K.ISVRES), both);
  C.TRNONL = C.LFALSE;
}

void TRNAPP(const real64* X, real64* cellm, real64* sswth, real64* ssres, real64* ssmod,
            real64* sstot, const int32& ndep, const int32& ncelne, const int32& nv,
            real64* work, const int32* table, const int32* vrpos) {
  transform_rows(X, cellm, ncelne, ncelne, ndep, nv, work, table, vrpos);
  const struct {
    real64* A;
    Half half;
  } matrices[] = {{sswth, Half::Upper}, {ssres, Half::Lower}, {sstot, Half::Upper}};
  for (const auto& m : matrices) {
    expand(m.A, ssmod, ndep, m.half);
    TRNSYM(X, ssmod, work, ndep, nv, table, vrpos);
    // The total SSCP is kept full and symmetric, as the data pass leaves it.
    store(ssmod, m.A, ndep, m.A == sstot ? Half::Full : m.half);
  }
}

void TRNSYM(const real64* X, real64* S, real64* work, const int32& ndep, const int32& nv,
            const int32* table, const int32* vrpos) {
  for (int32 i = 1; i <= ndep; ++i) {
    for (int32 v = 1; v <= ndep; ++v) work[v - 1] = at(S, ndep, i, v);
    for (int32 j = 1; j <= nv; ++j)
      at(S, ndep, i, vrpos[table[j - 1] - 1]) =
          DOTP(0.0, work, ONE, ndep, X + static_cast<std::ptrdiff_t>(j - 1) * ndep, ONE);
  }
  for (int32 i = 1; i <= ndep; ++i) {
    for (int32 v = 1; v <= ndep; ++v) work[v - 1] = at(S, ndep, v, i);
    for (int32 j = 1; j <= nv; ++j)
      at(S, ndep, vrpos[table[j - 1] - 1], i) =
          DOTP(0.0, X + static_cast<std::ptrdiff_t>(j - 1) * ndep, ONE, ndep, work, ONE);
  }
}

