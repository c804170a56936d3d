// The multivariate tests of one hypothesis against values known in closed form: a one-way
// example worked by hand (three groups, two variables: Wilks' lambda 239/6215), one root
// (s = 1, where Pillai, Hotelling and Wilks give one exact F), exact power from a Poisson
// mixture of binomial tails, the stepdown, averaged and univariate tests, the hypothesis SSCP
// with a covariate, and the printed tables on a captured listing.
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "manova/control/control.h"
#include "manova/signif/multivar.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

constexpr real64 kMiss = -DBL_MAX;

// P(F > f) for an even numerator df d1 and any d2: x^(d2/2) sum_k C(d2/2 + k - 1, k) (1 - x)^k
// with x = d2 / (d2 + d1 f).
real64 ftail_even(real64 f, int d1, real64 d2) {
  const real64 x = d2 / (d2 + d1 * f);
  real64 term = 1.0, sum = 1.0;
  for (int k = 1; k < d1 / 2; ++k) {
    term *= (d2 / 2 + k - 1) / k * (1.0 - x);
    sum += term;
  }
  return std::pow(x, d2 / 2) * sum;
}

// I_x(a, b) for integer a and b: the binomial tail sum_{k >= a} C(a+b-1, k) x^k (1-x)^(a+b-1-k).
real64 ibeta_int(real64 x, int a, int b) {
  const int n = a + b - 1;
  real64 sum = 0.0;
  for (int k = a; k <= n; ++k)
    sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                    k * std::log(x) + (n - k) * std::log1p(-x));
  return sum;
}

// Power of the F test on (2, d2) at 5 %, d2 even: the noncentral F is a Poisson mixture of
// central ones, P(F' > c) = sum_j Pois(j; ncp / 2) (1 - I_x(1 + j, d2 / 2)).
real64 power_2(real64 ncp, int d2) {
  const real64 crit = d2 / 2.0 * (std::pow(0.05, -2.0 / d2) - 1.0);   // P(F(2, d2) > crit) = .05
  const real64 x = 2 * crit / (2 * crit + d2);
  if (ncp == 0.0) return 1.0 - ibeta_int(x, 1, d2 / 2);
  real64 power = 0.0;
  for (int j = 0; j < 400; ++j) {
    const real64 pois = std::exp(-ncp / 2 + j * std::log(ncp / 2) - std::lgamma(j + 1.0));
    power += pois * (1.0 - ibeta_int(x, 1 + j, d2 / 2));
  }
  return power;
}

// A private work area: real64 locations from 1, and int32 name lists inside it.
class Tests : public ::testing::Test {
 public:
  std::vector<real64> work = std::vector<real64>(20000, 0.0);
  real64* Wr = work.data();
  int32* Wi = reinterpret_cast<int32*>(work.data());
  int32 next = 1;
  std::FILE* file = nullptr;

  int32 take(int32 n) {
    const int32 loc = next;
    next += n;
    return loc;
  }
  int32 names(int32 n) { return 2 * take(n) - 1; }   // n 8-character names, int32 location
  real64* r(int32 loc) { return Wr + (loc - 1); }
  real64& el(int32 loc, int32 ld, int32 i, int32 j) { return Wr[loc - 1 + (i - 1) + (j - 1) * ld]; }

  void SetUp() override {
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    kora::koracom_start();   // the blocks as the program starts them
    CMNGLB.SYSMVL = kMiss;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MnvCtl& c = MNVCTL;
    c.MISVAL = kMiss;
    c.DZERO = 1e-8;
    c.TOLEPS = 1e-8;
    c.DISALP = 0.25;
    c.PWRALF = -1.0;
    c.PWRAPP = 1;
    c.LTRUE = 1;
    c.MATWID = -16;
    c.MATDEC = -5;
    c.MATLBW = 8;
    c.NAVTST = 1;
  }
  void TearDown() override {
    host::listing_open(nullptr);
    std::fclose(file);
    host::page_settings(59, 132);
  }
  std::string listing() { return file_text(file); }

  // The arrays of an analysis of n variables, p of them dependent.
  void arrays(int32 n, int32 p) {
    MnvCtl& c = MNVCTL;
    MnvWka& w = MNVWKA;
    c.NDEP = c.ANLNVR = n;
    c.NVARTE = p;
    c.NCOV = n - p;
    c.NAVBLK = p;
    MNVHDG.CVFRST = p + 1;
    const int32 part = n * (n + 1);
    w.ISSMOD = take(4 * part);
    w.IWKSCR = w.ISSMOD + part;
    w.ISSMD3 = w.ISSMOD + 2 * part;
    w.ISSMD4 = w.ISSMOD + 3 * part;
    w.ISSVEC = take(n * n);
    w.ISSEAD = take(n * n);
    w.ISSE = take(part);
    w.ISSE2 = w.ISSE + n;
    w.IWTABL = take((n + 1) * 10);
    w.ISSRES = take(n * 19);
    w.ISVREG = take(part);
    w.IEIGEN = take(n);
    w.IEIGN2 = take(n);
    w.IDIAGE = take(n);
    w.IWORK1 = take(4 * (n + 1));
    w.IWORK2 = w.IWORK1 + (n + 1);
    w.IWORK3 = w.IWORK1 + 2 * (n + 1);
    w.IWORK4 = w.IWORK1 + 3 * (n + 1);
    w.IGMEAN = take(n);
    w.ISSTOT = take(n * n);
    w.IUTABH = names(n + 1);
    w.IXMTBH = names(n + 1);
    w.IDEPNM = names(n);
    w.IDPNMR = names(n);
    for (int32 i = 0; i < n; ++i) {
      std::string name = std::string("Y").append(std::to_string(i + 1));
      name.resize(8, ' ');
      std::memcpy(reinterpret_cast<char*>(Wi + w.IDEPNM - 1) + 8 * i, name.data(), 8);
      std::memcpy(reinterpret_cast<char*>(Wi + w.IDPNMR - 1) + 8 * i, name.data(), 8);
    }
  }

  // Error SSCP E (n x n) into ISSEAD's lower triangle and ERRUNC's diagonal, its lower
  // Cholesky factor into the error block and IDIAGE, as the error-term step leaves them.
  void error_term(const std::vector<real64>& e, int32 dfe) {
    const MnvWka& w = MNVWKA;
    const int32 n = MNVCTL.NDEP, p = MNVCTL.NVARTE;
    for (int32 j = 1; j <= n; ++j)
      for (int32 i = 1; i <= n; ++i) {
        el(w.ISSEAD, n, i, j) = e[(i - 1) + (j - 1) * n];
        el(w.ISSE2, n, i, j) = e[(i - 1) + (j - 1) * n];
      }
    std::vector<real64> l(static_cast<size_t>(n * n), 0.0);
    for (int32 j = 0; j < p; ++j)
      for (int32 i = j; i < p; ++i) {
        real64 s = e[i + j * n];
        for (int32 k = 0; k < j; ++k) s -= l[i + k * n] * l[j + k * n];
        l[i + j * n] = i == j ? std::sqrt(s) : s / l[j + j * n];
      }
    for (int32 j = 1; j <= p; ++j) {
      r(w.IDIAGE)[j - 1] = l[(j - 1) + (j - 1) * n];
      for (int32 i = j + 1; i <= p; ++i) el(w.ISSMD3, n, i, j) = l[(i - 1) + (j - 1) * n];
    }
    MNVHDG.DFERR = dfe;
    MNVHDG.ERRDFR = dfe;
    MNVCTL.RACCUM = 0.0;
    MNVCTL.NNZERR = p;
  }

  void hypothesis(const std::vector<real64>& h, int32 q) {
    const int32 n = MNVCTL.NDEP;
    for (int32 j = 1; j <= n; ++j)
      for (int32 i = 1; i <= n; ++i) el(MNVWKA.IWKSCR, n, i, j) = h[(i - 1) + (j - 1) * n];
    MNVHDG.DFHYP = q;
  }

  real64 es[9] = {};
  void run_hyptst() {
    const MnvWka& w = MNVWKA;
    const int32 n = MNVCTL.NDEP, nt = n + 1;
    const flag no = 0;
    LRMOVE(r(w.IWKSCR), r(w.ISSMD4), n * (n + 1));
    HYPTST(r(w.ISSVEC), r(w.IWKSCR), r(w.ISSEAD), r(w.ISSMD3), r(w.IWTABL), Wi + w.IUTABH - 1,
           r(w.ISSRES), Wi + w.IXMTBH - 1, r(w.ISSMOD), Wi + w.IDPNMR - 1, n, nt, Wr, r(w.IEIGEN),
           MNVCTL.NVARTE, MNVHDG.EIGERR, Wi, es, no, r(w.ISSE2), r(w.IGMEAN), r(w.ISSTOT));
  }
  void run_mvrslt() {
    const MnvWka& w = MNVWKA;
    const int32 n = MNVCTL.NDEP, nt = n + 1;
    const flag no = 0;
    MVRSLT(r(w.ISSVEC), r(w.ISSMD4), r(w.ISSEAD), r(w.ISSMD3), r(w.IWTABL), Wi + w.IUTABH - 1,
           r(w.ISSRES), Wi + w.IXMTBH - 1, r(w.ISSMOD), Wi + w.IDPNMR - 1, n, nt, Wr,
           r(w.IEIGEN), MNVHDG.EIGERR, MNVCTL.NVARTE, Wi + w.IDEPNM - 1, Wi, es, no);
  }
  real64 crit(int32 i, int32 j) { return MNVHDG.MVCTAB[j - 1][i - 1]; }
  real64 res(int32 i, int32 j) { return el(MNVWKA.ISSRES, MNVCTL.NDEP, i, j); }
  real64 uni(int32 i, int32 j) { return el(MNVWKA.IWTABL, MNVCTL.NDEP + 1, i, j); }
  std::string label(int32 loc, int32 k) {
    return std::string(reinterpret_cast<const char*>(Wi + loc - 1) + 8 * (k - 1), 8);
  }

  // Three groups of two variables: (9,3) (6,2) (9,7) | (0,4) (2,0) | (3,8) (1,9) (2,7).
  // Between-groups B = [78 -12; -12 48], within W = [10 1; 1 24], 5 error df.
  void worked_example() {
    arrays(2, 2);
    r(MNVWKA.IGMEAN)[0] = 4;
    r(MNVWKA.IGMEAN)[1] = 5;
    const std::vector<real64> total = {88, -11, -11, 72};
    std::copy(total.begin(), total.end(), r(MNVWKA.ISSTOT));
    MNVCTL.TOTWGT = 8;
    error_term({10, 1, 1, 24}, 5);
    hypothesis({78, -12, -12, 48}, 2);
  }
};

TEST_F(Tests, WorkedExampleGivesTheCriteriaInClosedForm) {
  worked_example();
  MNVCTL.PSEIGN = 1;
  MNVCTL.PSSTEP = 1;
  run_hyptst();
  ASSERT_EQ(MNVHDG.EIGERR, 0);
  EXPECT_EQ(MNVHDG.NROOTS, 2);
  // Roots of B W^-1: sum 2376/239, product |B| / |W| = 3600/239.
  const real64 sum = 2376.0 / 239, product = 3600.0 / 239;
  const real64 l1 = (sum + std::sqrt(sum * sum - 4 * product)) / 2, l2 = product / l1;
  const real64* ev = r(MNVWKA.IEIGEN);
  EXPECT_NEAR(ev[0], l1, 1e-12);
  EXPECT_NEAR(ev[1], l2, 1e-12);

  const real64 wilks = 239.0 / 6215, pillai = 9576.0 / 6215, hotelling = sum;
  EXPECT_NEAR(crit(1, 1), pillai, 1e-13);
  EXPECT_NEAR(crit(2, 1), hotelling, 1e-12);
  EXPECT_NEAR(crit(3, 1), wilks, 1e-14);
  EXPECT_NEAR(crit(4, 1), l1 / (1 + l1), 1e-14);
  // Pillai on (4, 10), Hotelling on (4, 6), Wilks (t = 2) on (4, 8), Roy theta 5 / 2 on (2, 5).
  const struct { int row; real64 f, df1, df2; } rows[] = {
      {1, 10 * pillai / ((2 - pillai) * 4), 4, 10},
      {2, 6 * hotelling / (4 * 2), 4, 6},
      {3, (1 - std::sqrt(wilks)) / std::sqrt(wilks) * 8 / 4, 4, 8},
  };
  for (const auto& row : rows) {
    EXPECT_NEAR(crit(row.row, 2), row.f, 1e-10) << row.row;
    EXPECT_EQ(crit(row.row, 3), row.df1) << row.row;
    EXPECT_EQ(crit(row.row, 4), row.df2) << row.row;
    EXPECT_NEAR(crit(row.row, 5), ftail_even(row.f, 4, row.df2), 1e-6) << row.row;
  }
  EXPECT_NEAR(crit(4, 2), l1 / (1 + l1) * 5 / 2, 1e-12);
  EXPECT_DOUBLE_EQ(MNVHDG.MVCM, -0.5);
  EXPECT_DOUBLE_EQ(MNVHDG.MVCN, 1.0);

  // Dimension reduction: roots 2 to 2 on (1, 5) with F = 5 lambda2.
  EXPECT_NEAR(res(2, 2), 1 / (1 + l2), 1e-14);
  EXPECT_NEAR(res(2, 3), 5 * l2, 1e-10);
  EXPECT_EQ(res(2, 4), 1);
  EXPECT_EQ(res(2, 5), 5);
  EXPECT_EQ(label(MNVWKA.IXMTBH, 1), "1 TO 2  ");
  EXPECT_EQ(label(MNVWKA.IXMTBH, 2), "2 TO 2  ");
  // Eigenvalue shares and canonical correlations.
  EXPECT_NEAR(res(1, 8), 100 * l1 / sum, 1e-10);
  EXPECT_EQ(res(2, 9), 100.0);
  EXPECT_NEAR(res(1, 10), std::sqrt(l1 / (1 + l1)), 1e-14);

  // Univariate: F1 = (78/2)/(10/5) = 19.5, F2 = (48/2)/(24/5) = 5 on (2, 5).
  EXPECT_DOUBLE_EQ(uni(1, 6), 19.5);
  EXPECT_DOUBLE_EQ(uni(2, 6), 5.0);
  EXPECT_NEAR(uni(2, 7), std::pow(5.0 / (5 + 2 * 5.0), 2.5), 1e-7);
  EXPECT_EQ(uni(1, 1), kMiss);

  // Stepdown: y2 after y1 has error SS 24 - 1/10 on 4 df and H + E pivot 72 - 121/88.
  const real64 u2 = 23.9, w2 = 72 - 121.0 / 88;
  EXPECT_DOUBLE_EQ(res(1, 16), 19.5);
  EXPECT_NEAR(res(2, 14), (w2 - u2) / 2, 1e-12);
  EXPECT_NEAR(res(2, 15), u2 / 4, 1e-12);
  EXPECT_EQ(res(2, 18), 4);
  EXPECT_NEAR(res(2, 19), std::pow(4.0 / (4 + 2 * res(2, 16)), 2.0), 1e-7);

  // The vectors solve B x = lambda W x with x'Wx = 1.
  const real64 b[4] = {78, -12, -12, 48}, wm[4] = {10, 1, 1, 24};
  for (int k = 0; k < 2; ++k) {
    const real64* x = r(MNVWKA.ISSVEC) + 2 * k;
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(b[i] * x[0] + b[i + 2] * x[1], ev[k] * (wm[i] * x[0] + wm[i + 2] * x[1]), 1e-12);
    EXPECT_NEAR(x[0] * (wm[0] * x[0] + wm[2] * x[1]) + x[1] * (wm[1] * x[0] + wm[3] * x[1]), 1.0,
                1e-12);
  }
}

TEST_F(Tests, OneRootGivesOneExactFForThreeCriteria) {
  // p = 3, q = 1: lambda = 0.8 on 20 error df; exact F = lambda (dfe - p + 1) / p on (3, 18).
  arrays(3, 3);
  const real64 lambda = 0.8;
  real64 ev[1] = {lambda}, products[3];
  std::vector<real64> R(3 * 19, 0.0);
  char labels[16];
  MVCRIT(R.data(), labels, &MNVHDG.MVCTAB[0][0], ev, products, 3, 3, 1, 20, 1, es, 0);
  const real64 f = lambda * 18 / 3;
  for (int row = 1; row <= 3; ++row) {
    EXPECT_NEAR(crit(row, 2), f, 1e-12) << row;
    EXPECT_EQ(crit(row, 3), 3) << row;
    EXPECT_EQ(crit(row, 4), 18) << row;
    EXPECT_FLOAT_EQ(crit(row, 5), crit(1, 5)) << row;
  }
  EXPECT_NEAR(crit(1, 1), lambda / (1 + lambda), 1e-15);
  EXPECT_NEAR(crit(3, 1), 1 / (1 + lambda), 1e-15);
  EXPECT_NEAR(crit(4, 2), lambda / (1 + lambda) * 20, 1e-12);   // Roy: theta dfe / q
  EXPECT_EQ(std::string(labels, 8), "1 TO 1  ");
}

TEST_F(Tests, PowerOfOneRootIsTheNoncentralFPower) {
  // p = 2, q = 1, dfe = 9: Pillai df (2, 8), noncentrality lambda * 8.
  arrays(2, 2);
  MNVCTL.PWRALF = 0.95;
  MNVCTL.PWRAPP = 0;   // POWER EXACT
  std::vector<real64> R(2 * 19, 0.0);
  char labels[16];
  real64 products[2];
  const struct { real64 lambda; } cases[] = {{0.0}, {0.5}, {1.5}};
  for (const auto& k : cases) {
    real64 ev[1] = {k.lambda};
    MVCRIT(R.data(), labels, &MNVHDG.MVCTAB[0][0], ev, products, 2, 2, 1, 9, 1, es, 0);
    EXPECT_NEAR(es[3], 8 * k.lambda, 1e-12);
    EXPECT_NEAR(es[6], power_2(8 * k.lambda, 8), 1e-6) << k.lambda;
    EXPECT_NEAR(es[0], k.lambda / (1 + k.lambda), 1e-15);
  }
}

TEST_F(Tests, PowerOfSeveralRootsNeverFallsBelowOnePercent) {
  // A null effect at a 0.1 % level has power 0.001, shown as the floor 0.01.
  arrays(2, 2);
  MNVCTL.PWRALF = 0.999;
  std::vector<real64> R(2 * 19, 0.0);
  char labels[16];
  real64 ev[2] = {0.0, 0.0}, products[2];
  MVCRIT(R.data(), labels, &MNVHDG.MVCTAB[0][0], ev, products, 2, 2, 2, 10, 2, es, 0);
  for (int k = 6; k < 9; ++k) EXPECT_DOUBLE_EQ(es[k], 0.01) << k;
}

TEST_F(Tests, RoundingBelowZeroIsClampedAndNoShareOfANullTraceIsGiven) {
  arrays(2, 2);
  MNVCTL.PSEIGN = 1;
  std::vector<real64> R(2 * 19, 0.0);
  char labels[16];
  real64 ev[2] = {0.0, -1e-13}, products[2];
  MVCRIT(R.data(), labels, &MNVHDG.MVCTAB[0][0], ev, products, 2, 2, 2, 10, 2, es, 0);
  EXPECT_EQ(crit(3, 1), 1.0);   // Wilks never above 1
  EXPECT_EQ(R[1 + 2 * 1], 1.0);
  EXPECT_EQ(R[0 + 2 * 7], kMiss);   // percent of a zero trace
  EXPECT_EQ(R[1 + 2 * 8], kMiss);
}

TEST_F(Tests, HotellingNeedsPositiveErrorDf) {
  // p = 3, q = 1, dfe = 1: N = -3/2, df2 = 2 (1 * -1.5 + 1) < 0; the F and significance stay missing.
  arrays(3, 3);
  std::vector<real64> R(3 * 19, 0.0);
  char labels[16];
  real64 ev[1] = {2.0}, products[1];
  MVCRIT(R.data(), labels, &MNVHDG.MVCTAB[0][0], ev, products, 3, 3, 1, 1, 1, es, 0);
  EXPECT_EQ(crit(2, 2), kMiss);
  EXPECT_EQ(crit(2, 5), kMiss);
  EXPECT_EQ(crit(2, 1), 2.0);
}

TEST_F(Tests, StepdownErrorDfFallByOnePerVariable) {
  std::vector<real64> S(3 * 6, 0.0);
  const real64 w[3] = {3, 4, 5}, u[3] = {2, 2, 2};
  STPDWN(S.data(), 3, 3, 2, 20, w, u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(S[i + 4 * 3], 20 - i);
    EXPECT_EQ(S[i + 3 * 3], 2);
    EXPECT_DOUBLE_EQ(S[i + 0 * 3], (w[i] * w[i] - 4) / 2);
    EXPECT_DOUBLE_EQ(S[i + 1 * 3], 4.0 / (20 - i));
    EXPECT_NEAR(S[i + 5 * 3], ftail_even(S[i + 2 * 3], 2, 20 - i), 1e-7);
  }
}

TEST_F(Tests, AveragedTestPoolsTheVariablesThatHaveSums) {
  // One block of three variables, q = 2, dfe = 10; the second variable has no sums of squares.
  arrays(3, 3);
  MNVCTL.NAVBLK = 3;
  std::vector<real64> tab(4 * 7, 0.0);
  const real64 hss[3] = {6, kMiss, 12}, ess[3] = {30, kMiss, 50};
  for (int i = 0; i < 3; ++i) {
    tab[i + 1 * 4] = hss[i];
    tab[i + 2 * 4] = ess[i];
  }
  char labels[4 * 8];
  AVGFTS(tab.data(), labels, 4, 3, 2, 10);
  EXPECT_EQ(tab[3 + 1 * 4], 18);
  EXPECT_EQ(tab[3 + 2 * 4], 80);
  EXPECT_DOUBLE_EQ(tab[3 + 3 * 4], 18.0 / 6);    // on q * b = 6 df
  EXPECT_DOUBLE_EQ(tab[3 + 4 * 4], 80.0 / 30);   // on dfe * b = 30 df
  EXPECT_DOUBLE_EQ(tab[3 + 5 * 4], 3.0 / (80.0 / 30));
  EXPECT_NEAR(tab[3 + 6 * 4], ftail_even(tab[3 + 5 * 4], 6, 30), 1e-7);
  EXPECT_EQ(std::string(labels + 3 * 8, 8), "1 to 3  ");
}

TEST_F(Tests, UnivariateTableColumnsAndRegressionRSquared) {
  arrays(2, 2);
  const real64 H[4] = {6, 0, 0, 1}, E[4] = {60, 0, 0, 99}, X[4] = {70, 0, 0, 99};
  struct Case {
    bool efsize, power, regression;
    int ncp;   // column of the noncentrality, 0 when absent
  };
  const Case cases[] = {{false, false, false, 0}, {true, true, false, 9}, {false, true, false, 8},
                        {false, false, true, 0}};
  for (const Case& k : cases) {
    MNVCTL.PSEFSZ = k.efsize;
    MNVCTL.PWRALF = k.power ? 0.95 : -1.0;
    MNVCTL.PWRAPP = 0;
    MNVHDG.REGEFF = k.regression;
    MNVCTL.DUMFAC = 1;
    std::vector<real64> tab(3 * 10, 7.0);
    UNIFTS(H, E, tab.data(), 2, 3, 2, 2, 10, X);
    auto t = [&](int i, int j) { return tab[(i - 1) + (j - 1) * 3]; };
    EXPECT_EQ(t(1, 1), kMiss);
    EXPECT_DOUBLE_EQ(t(1, 6), (6.0 / 2) / (60.0 / 10));
    EXPECT_NEAR(t(1, 7), ftail_even(0.5, 2, 10), 1e-7);
    if (k.efsize) {
      EXPECT_DOUBLE_EQ(t(1, 8), 6.0 / 66);
    }
    if (k.ncp) {
      EXPECT_DOUBLE_EQ(t(1, k.ncp), 6.0 / 6);
      EXPECT_NEAR(t(1, k.ncp + 1), power_2(1.0, 10), 1e-6);
    }
    if (k.regression) {
      // x = 6/60: R squared 1/11; adjusted 1/11 - (10/11)(2/10) is negative, shown as 0.
      EXPECT_DOUBLE_EQ(t(1, 2), 0.1 / 1.1);
      EXPECT_EQ(t(1, 3), 0.0);
      EXPECT_NEAR(t(2, 2), 0.01, 1e-15);   // x = 1/99
    } else {
      EXPECT_EQ(t(1, 2), 6.0);
      EXPECT_EQ(t(1, 3), 60.0);
    }
    // An error SS of 99 beside an unadjusted 99 is not negligible: F = (1/2)/(99/10).
    EXPECT_NEAR(t(2, 6), 0.5 / 9.9, 1e-15);
  }
  // The covariates predict the second variable exactly: no F, significance, power or R squared.
  const real64 E2[4] = {60, 0, 0, 1e-14};
  std::vector<real64> tab(3 * 10, 7.0);
  MNVCTL.PWRALF = 0.95;
  MNVCTL.PSEFSZ = 0;
  UNIFTS(H, E2, tab.data(), 2, 3, 2, 2, 10, X);
  for (int j : {2, 3, 6, 7, 8, 9}) EXPECT_EQ(tab[1 + (j - 1) * 3], kMiss) << j;
}

TEST_F(Tests, HypothesisSscpOfColumnsResidualAndCovariateAdjustment) {
  // One dependent variable y and one covariate x; design columns 2 and 3 of U carry the effect.
  arrays(2, 1);
  MnvHdg& h = MNVHDG;
  const int32 n = 2, nu = 4;
  const real64 U[8] = {9, 1, 2, 9, 9, 3, -1, 9};   // rows 2, 3: y (1, 2), x (3, -1)
  const real64 E[4] = {20, 4, 4, 10};              // lower triangle: Syy, Sxy, Sxx of the error
  const real64 R[4] = {7, 1, 1, 5};
  r(MNVWKA.IGMEAN)[0] = r(MNVWKA.IGMEAN)[1] = 1;
  el(MNVWKA.ISSTOT, 2, 1, 1) = el(MNVWKA.ISSTOT, 2, 2, 2) = 100;
  MNVCTL.TOTWGT = 10;
  // Adjusted error SSCP of y: 20 - 16/10.
  real64 Ea[4] = {20 - 1.6, 0, 0, 0};
  real64 H[6], w[2];
  h.DFERR = 10;

  struct Case {
    int32 c1, c2, ncovdr;
    real64 expected;   // H(1, 1)
  };
  // H + E for columns 2..3: Syy 25, Sxy 4 + 3 - 2 = 5, Sxx 20: adjusted 25 - 25/20 - 18.4.
  const Case cases[] = {
      {2, 3, 0, 25 - 25.0 / 20 - 18.4},
      {3, 3, 1, 4},              // the covariate dropped: the rank-one product of row 3
      {0, 0, 1, 7},              // no columns: the residual SSCP
  };
  for (const Case& k : cases) {
    h.HCFRST = k.c1;
    h.HCLAST = k.c2;
    MNVCTL.NCOVDR = k.ncovdr;
    HYPSSC(R, H, E, Ea, U, w, n, nu, Wi, r(MNVWKA.IGMEAN), r(MNVWKA.ISSTOT));
    EXPECT_NEAR(H[0], k.expected, 1e-12) << k.c1 << "," << k.c2;
  }
  // With no error df H stays H + E, unadjusted.
  h.DFERR = 0;
  h.HCFRST = 2;
  h.HCLAST = 3;
  MNVCTL.NCOVDR = 0;
  HYPSSC(R, H, E, Ea, U, w, n, nu, Wi, r(MNVWKA.IGMEAN), r(MNVWKA.ISSTOT));
  EXPECT_DOUBLE_EQ(H[0], 25);
  EXPECT_DOUBLE_EQ(H[1], 5);
  EXPECT_DOUBLE_EQ(H[3], 20);
}

TEST_F(Tests, AveragedHypothesisHoldsBlockTraces) {
  // Four variables in two blocks of two: H becomes the 2 x 2 matrix of block traces.
  arrays(4, 4);
  MNVCTL.AVGPAS = 1;
  MNVCTL.NVARTE = 2;
  MNVCTL.NCOV = 0;
  MNVHDG.HCFRST = 1;
  MNVHDG.HCLAST = 1;
  const real64 U[4] = {1, 2, 3, 4};   // one design column, leading dimension 1
  std::vector<real64> H(4 * 5, 0.0), E(16, 0.0), R(16, 0.0), w(4);
  HYPSSC(R.data(), H.data(), E.data(), E.data(), U, w.data(), 4, 1, Wi, nullptr, nullptr);
  EXPECT_EQ(H[0], 1 + 4);      // block (1, 1): 1*1 + 2*2
  EXPECT_EQ(H[1], 3 + 8);      // block (2, 1): 3*1 + 4*2
  EXPECT_EQ(H[4], 3 + 8);
  EXPECT_EQ(H[5], 9 + 16);
}

TEST_F(Tests, EigenproblemOfOneVariableAndOfARejectedPivot) {
  real64 H[1] = {12}, B[1] = {0}, DL[1] = {2}, Z[1], D[1], work[1];
  int32 ierr = 5;
  HYPEIG(H, B, DL, Z, D, work, 1, 1, 1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_DOUBLE_EQ(D[0], 3.0);   // 12 / 2^2
  EXPECT_DOUBLE_EQ(Z[0], 0.5);   // 1 / DL(1)
  // A zero pivot of the factor is reported, never divided by.
  real64 H2[4] = {1, 0, 0, 1}, B2[4] = {0, 0, 0, 0}, DL2[2] = {1, 0}, Z2[4], D2[2], w2[2];
  HYPEIG(H2, B2, DL2, Z2, D2, w2, 2, 2, 2, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST_F(Tests, HalfIntegersPrintAsWholesAndHalves) {
  const struct { real64 x; const char* text; } cases[] = {
      {12.5, "12 1/2"}, {2, "2 "}, {0.5, "1/2"}, {0, "0"}, {-0.5, "-1/2"}, {3, "3 "},
      // N of an error df that case weights took past the int32 range
      {2000000000, "2000000000 "}, {2999999999.5, "2999999999 1/2"}};
  for (const auto& k : cases) {
    char line[256];
    int32 pos = 0;
    PSBSET(line, pos);
    HALFPR(line, pos, k.x);
    EXPECT_EQ(std::string(line, pos), k.text) << k.x;
  }
}

// ---- printed tables

std::vector<std::string> lines_of(const std::string& all) {
  std::vector<std::string> out;
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

const std::string* find_line(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.find(start) != std::string::npos) return &l;
  return nullptr;
}

TEST_F(Tests, FullFormPrintsTheCriteriaWithTheirTitleAndNotes) {
  worked_example();
  MnvCtl& c = MNVCTL;
  c.PSMULT = c.PSUNIV = c.PSEIGN = c.PSDIMR = 1;
  c.PSHYP = c.PSSTEP = c.PSEFSP = 1;
  c.PWRALF = 0.95;
  run_hyptst();
  run_mvrslt();
  const std::vector<std::string> out = lines_of(listing());
  EXPECT_NE(find_line(out, "Multivariate Tests of Significance (S = 2, M = -1/2, N = 1 )"), nullptr)
      << listing();
  // Wilks' lambda 239/6215 = .03846 to 5 decimals, its exact F on (4, 8).
  const std::string* wilks = find_line(out, " Wilks ");
  ASSERT_NE(wilks, nullptr) << listing();
  EXPECT_NE(wilks->find("0.03846"), std::string::npos) << *wilks;
  EXPECT_NE(wilks->find("4.00"), std::string::npos) << *wilks;
  EXPECT_NE(wilks->find("8.00"), std::string::npos) << *wilks;
  const std::string* pillai = find_line(out, " Pillais ");
  ASSERT_NE(pillai, nullptr);
  EXPECT_NE(pillai->find("1.54079"), std::string::npos) << *pillai;   // 9576/6215
  const std::string* roy = find_line(out, " Roys   ");
  ASSERT_NE(roy, nullptr);
  EXPECT_EQ(roy->size(), 30u) << *roy;   // the value in columns 15 to 30, under the table's
  EXPECT_NE(find_line(out, " Note.. F statistic for WILKS' Lambda is exact."), nullptr);
  EXPECT_NE(find_line(out, "Univariate F-tests with (2,5) D. F."), nullptr) << listing();
  EXPECT_NE(find_line(out, "Dimension Reduction Analysis"), nullptr);
  EXPECT_NE(find_line(out, "Eigenvalues and Canonical Correlations"), nullptr);
  // The first row after a heading line that contains `heading`.
  auto row_after = [&](const std::string& heading, const std::string& start) -> std::string {
    bool seen = false;
    for (const std::string& l : out) {
      if (l.find(heading) != std::string::npos) seen = true;
      if (seen && l.rfind(start, 0) == 0) return l;
    }
    return "";
  };
  EXPECT_NE(row_after("Univariate F-tests", " Y1 ").find("19.50000"), std::string::npos);
  // Stepdown F of Y2 after Y1: (23.3625 / 2) / (23.9 / 4).
  EXPECT_NE(row_after("Roy-Bargman Stepdown F - tests", " Y2 ").find("3.91004"), std::string::npos)
      << listing();
  EXPECT_NE(find_line(out, "Adjusted Hypothesis Sum-of-Squares and Cross-Products"), nullptr);
}

TEST_F(Tests, EffectSizeAndPowerHeadingsStandOverTheirColumns) {
  struct Case {
    bool narrow, size, power;
    std::vector<const char*> words;
  };
  const Case cases[] = {
      {false, true, true, {"Effect Size", "Noncent.", "Power"}},
      {false, false, true, {"Noncent.", "Power"}},
      {true, true, true, {"Effect Size", "Noncent.", "Power"}},
      {true, true, false, {"Effect Size"}},
      {true, false, true, {"Noncent.", "Power"}},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    worked_example();
    MnvCtl& c = MNVCTL;
    c.PSMULT = 1;
    c.NARROW = k.narrow;
    c.MATWID = k.narrow ? -13 : -16;
    c.MATDEC = k.narrow ? -3 : -5;
    c.PSEFSP = k.size;
    c.PWRALF = k.power ? 0.95 : -1.0;
    host::page_settings(60, k.narrow ? 80 : 132);
    host::command_start("MANOVA");
    run_hyptst();
    run_mvrslt();
    const std::vector<std::string> out = lines_of(listing());
    size_t at = 0;
    while (at < out.size() && out[at].find(" TEST NAME ") == std::string::npos) ++at;
    ASSERT_LT(at + 2, out.size()) << listing();
    const std::string& head = out[at];
    const std::string& row = out[at + 2];
    ASSERT_EQ(row.rfind(" Pillais ", 0), 0u) << listing();
    for (const char* word : k.words) {
      const size_t end = head.find(word) + std::strlen(word);
      ASSERT_GE(row.size(), end) << word;
      EXPECT_NE(row[end - 1], ' ') << word << "\n" << head << "\n" << row;
      EXPECT_TRUE(end == row.size() || row[end] == ' ') << word << "\n" << head << "\n" << row;
    }
  }
}

TEST_F(Tests, BriefFormLinesStandUnderTheirHeading) {
  worked_example();
  MnvCtl& c = MNVCTL;
  c.PSBRIF = c.PSAVER = 1;
  MNVHDG.BRFHDR = 1;
  MNVHDG.REGEFF = 1;   // a source name needing no effect tables
  MNVHDG.NERRT = 1;
  std::memcpy(MNVHDG.ERRNAM[0], "WITHIN CELLS    ", 16);
  run_hyptst();
  run_mvrslt();
  const std::vector<std::string> out = lines_of(listing());
  const std::string* head = find_line(out, " Source of Variation");
  const std::string* line = find_line(out, " WITHIN CELLS Regression");
  ASSERT_NE(head, nullptr) << listing();
  ASSERT_NE(line, nullptr) << listing();
  EXPECT_NE(find_line(out, " Tests using Cov Adj SEQUENTIAL Sums of Squares and WITHIN CELLS error term"),
            nullptr)
      << listing();
  // Each value ends in the column where its heading ends.
  for (const char* word : {"Wilks Lambda", "Mult. F", "Hypoth. DF", "Error DF", "Sig. of F"}) {
    const size_t end = head->find(word) + std::strlen(word);
    ASSERT_GT(line->size(), end - 1) << word;
    EXPECT_NE((*line)[end - 1], ' ') << word << "\n" << *head << "\n" << *line;
    EXPECT_TRUE(end == line->size() || (*line)[end] == ' ') << word;
  }
  EXPECT_NE(line->find("0.03846"), std::string::npos) << *line;
  EXPECT_FALSE(MNVHDG.BRFHDR);
}

// One effect of nf factors (names FACTORA, FACTORB, ...) over design columns 2 and 3 of three,
// tested against WITHIN CELLS; the orthogonal estimates u are rows 2 and 3, variable by variable.
void one_effect(Tests& t, int32 nf, const std::vector<real64>& u) {
  MnvCtl& c = MNVCTL;
  MnvWka& w = MNVWKA;
  MnvHdg& h = MNVHDG;
  const int32 n = c.NDEP;
  c.NEFFCT = 1;
  c.NCELLS = 3;
  c.ESTFRS = 1;
  h.ERRCOD = 1;
  h.NERRT = 1;
  std::memcpy(h.ERRNAM[0], "WITHIN CELLS    ", 16);
  w.IERRS = t.names(1);
  w.INDFCU = t.names(1);
  w.INDFT1 = t.names(1);
  w.INDFTS = t.names(1);
  w.IEFNAM = t.names(1);
  w.IEFNML = t.names(1);
  w.IFACNM = t.names(nf);
  w.NFACDS = nf;
  int32* Wi = t.Wi;
  Wi[w.IERRS - 1] = 1;
  Wi[w.INDFCU - 1] = 2;
  Wi[w.INDFT1 - 1] = 2;
  Wi[w.INDFTS - 1] = 2;
  Wi[w.IEFNAM - 1] = (1 << nf) - 1;   // every factor
  for (int32 f = 0; f < nf; ++f) {
    std::string name = std::string("FACTOR") + static_cast<char>('A' + f);
    name.resize(8, ' ');
    std::memcpy(reinterpret_cast<char*>(Wi + w.IFACNM - 1) + 8 * f, name.data(), 8);
  }
  w.ISAVER = t.take(3);
  t.r(w.ISAVER)[1] = t.r(w.ISAVER)[2] = 1.0;
  w.IORTHE = t.take(3 * n);
  for (int32 v = 1; v <= n; ++v) {
    t.el(w.IORTHE, 3, 2, v) = u[2 * (v - 1)];
    t.el(w.IORTHE, 3, 3, v) = u[2 * (v - 1) + 1];
  }
}

TEST_F(Tests, AveragedSingleDfParametersKeepTheBlockDf) {
  // Two blocks of two variables: the effect has 2 * 2 df, each of its columns 2 (not 1).
  arrays(4, 2);
  MnvCtl& c = MNVCTL;
  c.AVGPAS = 1;
  c.NCOV = 0;
  c.NAVBLK = 2;
  c.PSUNIV = 1;
  MNVHDG.PSSING = 1;
  one_effect(*this, 1, {1, 2, 3, 1, 2, 2, 1, 3});
  for (int32 i = 1; i <= 4; ++i) el(MNVWKA.ISSTOT, 4, i, i) = 100;
  error_term({8, 1, 0, 0, 1, 6, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 20);
  MVTEST(Wr, Wi);
  const std::string all = listing();
  EXPECT_NE(all.find("Univariate F-tests with (4,20) D. F."), std::string::npos) << all;
  size_t count = 0;
  for (size_t at = all.find("with (2,20) D. F."); at != std::string::npos;
       at = all.find("with (2,20) D. F.", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << all;
  EXPECT_NE(all.find("EFFECT .. 2ND Parameter of FACTORA"), std::string::npos) << all;
  // Averaged variable 1 of the first column: 1^2 + 3^2 on 2 df against 8 on 20 df.
  const std::vector<std::string> out = lines_of(all);
  bool seen = false;
  for (const std::string& l : out) {
    if (l.find("1ST Parameter") != std::string::npos) seen = true;
    if (seen && l.rfind(" Y1 ", 0) == 0) {
      EXPECT_NE(l.find("10.00000"), std::string::npos) << l;
      EXPECT_NE(l.find("12.50000"), std::string::npos) << l;   // F = (10 / 2) / (8 / 20)
      break;
    }
  }
}

TEST_F(Tests, BriefFormWrapsALongEffectName) {
  // Nine factors of seven characters: a name of 9 * 7 + 8 * 4 = 95 characters.
  worked_example();
  MnvCtl& c = MNVCTL;
  c.PSBRIF = c.PSAVER = 1;
  one_effect(*this, 9, {1, 2, 2, 1});
  MVTEST(Wr, Wi);
  std::string name;
  for (char f = 'A'; f <= 'I'; ++f) name += std::string(f == 'A' ? "" : " BY ") + "FACTOR" + f;
  ASSERT_EQ(name.size(), 95u);
  const std::vector<std::string> out = lines_of(listing());
  size_t at = 0;
  while (at < out.size() && out[at].rfind(" FACTORA", 0) != 0) ++at;
  ASSERT_LT(at + 2, out.size()) << listing();
  EXPECT_EQ(out[at].substr(0, 41), std::string(" ").append(name.substr(0, 40)));
  EXPECT_EQ(out[at + 1], std::string(" ").append(name.substr(40, 40)));
  EXPECT_EQ(out[at + 2], std::string(" ").append(name.substr(80)));
}

TEST_F(Tests, FailedEigenproblemLeavesOnlyTheUnivariateTable) {
  worked_example();
  MnvCtl& c = MNVCTL;
  c.PSMULT = c.PSUNIV = c.PSSTEP = 1;
  run_hyptst();
  MNVHDG.EIGERR = 1;
  run_mvrslt();
  const std::string all = listing();
  EXPECT_NE(all.find("Eigenvalue problem FAILED to converge."), std::string::npos) << all;
  EXPECT_EQ(all.find("Multivariate Tests of Significance"), std::string::npos);
  EXPECT_EQ(all.find("Roy-Bargman"), std::string::npos);
  EXPECT_NE(all.find("Univariate F-tests"), std::string::npos);
}

}  // namespace
