// The error terms of the tests: the SSCP of each error-term source, the covariates swept out
// of it (against Eigen), dependent covariates, and the error statistics: standard deviations,
// Bartlett's test, F(max), the singular-matrix warning, the log determinant and Mauchly's
// test with the epsilons (against their formulas evaluated here).
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "manova/control/control.h"
#include "manova/signif/signif.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

constexpr real64 MISSING = -DBL_MAX;

class ErrorTerm : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  real64* Wr = nullptr;
  int32* Wi = nullptr;
  std::vector<std::pair<int32, int32>> blocks, iblocks;
  int32 n = 0;   // NDEP

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 22));
    Wr = host::work_base();
    Wi = reinterpret_cast<int32*>(Wr);
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(200, 132);
    host::command_start("MANOVA");
    CMNGLB.ERRFLG = 0;
    kora::koracom_start();   // the blocks as the program starts them
    CMNGLB.SYSMVL = MISSING;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MnvCtl& C = MNVCTL;
    C.LTRUE = 1;
    C.DZERO = C.TOLEPS = 1.0e-8;
    C.MISVAL = MISSING;
    C.MATWID = -16;
    C.MATDEC = -5;
    C.MATLBW = 8;
    MNVWKA.WKNSLT = WKSLOTS;
    std::memset(MNVCTL.WKNAME, ' ', sizeof MNVCTL.WKNAME);
    host::work_call_begin();
  }
  void TearDown() override {
    for (auto [loc, k] : blocks) FREMEM(loc, 8, 8, k, Wr);
    for (auto [loc, k] : iblocks) FREMEM(loc, 4, 4, k, Wr);
    EXPECT_EQ(host::work_call_end(), 0) << "blocks left behind";
    host::listing_open(nullptr);
    std::fclose(file);
  }
  int32 real(int32 k) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 8, k, 8, Wr));
    std::fill(Wr + loc - 1, Wr + loc - 1 + k, 0.0);
    blocks.push_back({loc, k});
    return loc;
  }
  int32 integer(int32 k) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 4, k, 4, Wr));
    std::fill(Wi + loc - 1, Wi + loc - 1 + k, 0);
    iblocks.push_back({loc, k});
    return loc;
  }
  real64* R(int32 loc) { return Wr + loc - 1; }
  int32* I(int32 loc) { return Wi + loc - 1; }
  Eigen::Map<Matrix> M(int32 loc, int rows, int cols) { return {R(loc), rows, cols}; }
  std::string listing() { return file_text(file); }

  // The arrays of an analysis of p dependent variables and q covariates with ncells design
  // columns, as the data pass and the decomposition leave them.
  void arrays(int32 p, int32 q, int32 ncells) {
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    n = p + q;
    C.NDEP = n;
    C.NVARTE = p;
    C.NCOV = q;
    C.ANLNDV = p;
    C.ANLNCV = q;
    C.ANLNVR = n;
    C.NCELLS = ncells;
    C.MXERDF = 4;
    K.ISSRES = real(n * (n + 1));
    K.ISSWTH = K.ISSRES + n;
    K.ISSE = real(n * (n + 1));
    K.ISSE2 = K.ISSE + n;
    K.ISSMOD = real(4 * n * (n + 1));
    K.IWKSCR = K.ISSMOD + n * (n + 1);
    K.ISSMD3 = K.ISSMOD + 2 * n * (n + 1);
    K.ISSTOT = real(n * n);
    K.IGMEAN = real(n);
    K.ISVSDE = real(2 * n * C.MXERDF);
    K.ITOTSD = K.ISVSDE + n * C.MXERDF;
    K.ISVRGU = real(n * std::max(n, 14));
    K.ISVCOV = real(n * n);
    K.IORTHE = real(ncells * n);
    K.IESTIM = real(ncells * n);
    K.ISAVER = real(2 * ncells);
    K.ITRISV = K.ISAVER + ncells;
    K.IWORK1 = real(4 * std::max(ncells, n + 1));
    K.IWORK3 = K.IWORK1 + 2 * std::max(ncells, n + 1);
    K.ISSEAD = real(n * (n + 1));
    K.ISSVEC = real(n * n);
    K.ISTDEV = real(2 * n);
    K.IDIAGE = real(n);
    K.IDEPNM = integer(2 * n);
    K.IDPNMR = integer(2 * n);
    K.IANLND = integer(n);
    K.IVRSEL = integer(n);
    K.INDFCU = integer(4);
    K.INDFTS = integer(4);
    std::memset(I(K.IDEPNM), ' ', 8 * n);
    std::memset(I(K.IDPNMR), ' ', 8 * n);
    for (int32 v = 1; v <= n; ++v) {
      char name[9];
      std::snprintf(name, sizeof name, v <= p ? "Y%d" : "X%d", v <= p ? v : v - p);
      std::memcpy(I(K.IDEPNM) + 2 * (v - 1), name, std::strlen(name));
      std::memcpy(I(K.IDPNMR) + 2 * (v - 1), name, std::strlen(name));
      I(K.IANLND)[v - 1] = v;
    }
  }

  // Error term code of the first slot with its degrees of freedom before the covariates.
  void error_term(int32 code, int32 df) {
    MnvHdg& H = MNVHDG;
    H.ERRCOD = code;
    H.NERRT = 1;
    std::memset(H.ERRNAM, ' ', sizeof H.ERRNAM);
    const char* name = code == 1 ? "WITHIN CELLS" : code == 2 ? "RESIDUAL" : code == 3
                                 ? "WITHIN+RESIDUAL" : "Error 1";
    std::memcpy(H.ERRNAM[0], name, std::strlen(name));
    H.DFHYP = MNVCTL.NCOV;
    H.DFERR = df - (code == 2 ? 0 : MNVCTL.NCOV);
    H.ERRDFR = H.DFERR;
  }

  void errmat() {
    MnvWka& K = MNVWKA;
    ERRMAT(R(K.ISSWTH), R(K.ISSRES), R(K.IORTHE), R(K.ISSMD3), R(K.ISSE), R(K.ISSE2),
           R(K.IWKSCR), R(K.ISVRGU), R(K.ISVSDE), R(K.ISVCOV), R(K.ISSTOT), Wr, Wi, n,
           MNVCTL.NCELLS, MNVCTL.NVARTE);
  }
  void errsta(flag varcov = 0) {
    MnvWka& K = MNVWKA;
    ERRSTA(R(K.ISSMD3), R(K.ISSEAD), R(K.ISVSDE), R(K.ISTDEV), I(K.IDPNMR), n, R(K.ISSVEC),
           R(K.ISSMOD), R(K.IWORK1), R(K.IDIAGE), Wi, R(K.ISSWTH), R(K.ISSRES), R(K.IORTHE),
           MNVCTL.NCELLS, R(K.ISSE2), I(K.IDEPNM), R(K.IGMEAN), R(K.ISSTOT), varcov);
  }

  // Places the within-cells matrix W in the upper triangle of ISSWTH, the residual matrix in
  // the lower triangle of ISSRES, and a total SSCP T (W plus something positive).
  void matrices(const Matrix& W, const Matrix& Res) {
    MnvWka& K = MNVWKA;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (i <= j) R(K.ISSWTH)[i + j * n] = W(i, j);
        if (i >= j) R(K.ISSRES)[i + j * n] = Res(i, j);
      }
    M(K.ISSTOT, n, n) = W + Res + Matrix::Identity(n, n);
  }
};

// A within-cells SSCP of 2 dependent variables and 2 covariates, from fixed data.
Matrix within4() {
  Matrix X(7, 4);
  X << 1.0, 2.0, 0.5, 3.0,
       2.5, 1.0, 1.5, 2.0,
       0.5, 3.5, -1.0, 1.0,
       -1.0, 0.5, 0.0, -2.0,
       2.0, -1.5, 2.5, 0.5,
       -0.5, 1.0, -1.5, 1.5,
       1.5, 2.5, 1.0, -1.0;
  const Matrix C = X.rowwise() - X.colwise().mean();
  return C.transpose() * C;
}

TEST_F(ErrorTerm, WithinCellsWithCovariatesIsAdjustedAsTheRegressionSays) {
  arrays(2, 2, 3);
  const Matrix W = within4();
  const Matrix Res = 0.5 * Matrix::Identity(4, 4);
  matrices(W, Res);
  MnvWka& K = MNVWKA;
  // Parameter estimates of the covariates and the decomposition's factors.
  M(K.IESTIM, 3, 4) << 9, 9, 1.5, -0.5,
                       9, 9, 0.25, 2.0,
                       9, 9, -1.0, 0.75;
  const Vector factors = Vector::LinSpaced(3, 0.5, 1.5);
  for (int i = 0; i < 3; ++i) R(K.ITRISV)[i] = factors(i);
  error_term(1, 10);
  errmat();

  const Matrix Wyy = W.topLeftCorner(2, 2), Wyc = W.topRightCorner(2, 2);
  const Matrix Wcc = W.bottomRightCorner(2, 2);
  const Matrix B = Wyc * Wcc.inverse();
  const Matrix reg = B * Wyc.transpose();
  const Matrix adj = Wyy - reg;
  const Eigen::Map<Matrix> E = M(K.ISSMD3, 4, 4);
  // Upper triangle adjusted, strictly lower unadjusted, coefficients beside.
  EXPECT_NEAR(E(0, 0), adj(0, 0), 1e-12);
  EXPECT_NEAR(E(0, 1), adj(0, 1), 1e-12);
  EXPECT_NEAR(E(1, 1), adj(1, 1), 1e-12);
  EXPECT_DOUBLE_EQ(E(1, 0), W(1, 0));
  EXPECT_LT((E.topRightCorner(2, 2) - B).cwiseAbs().maxCoeff(), 1e-12);
  EXPECT_LT((M(K.IWKSCR, 4, 5).topLeftCorner(2, 2) - reg).cwiseAbs().maxCoeff(), 1e-12);
  // The unadjusted matrix in both copies.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i <= j; ++i) {
      EXPECT_DOUBLE_EQ(R(K.ISSE)[j + i * 4], W(i, j));
      EXPECT_DOUBLE_EQ(R(K.ISSE2)[i + j * 4], W(i, j));
    }
  // Standard-error factors of the covariates and the parameters' covariate share.
  const Matrix inv = Wcc.inverse();
  EXPECT_NEAR(R(K.ISVSDE)[2], std::sqrt(inv(0, 0)), 1e-12);
  EXPECT_NEAR(R(K.ISVSDE)[3], std::sqrt(inv(1, 1)), 1e-12);
  const Eigen::Map<Matrix> est = M(K.IESTIM, 3, 4);
  for (int i = 0; i < 3; ++i) {
    const Vector x = est.row(i).tail(2).transpose();
    const real64 share = x.dot(inv * x);
    EXPECT_NEAR(R(K.ISAVER)[i], std::sqrt(factors(i) * factors(i) + share), 1e-12) << i;
  }
  // The whole matrix is kept for the estimates; total standard deviations of the slot.
  EXPECT_EQ(0, std::memcmp(R(K.ISVRGU), R(K.ISSMD3), 16 * sizeof(real64)));
  EXPECT_EQ(MNVCTL.NCOVDR, 0);
  EXPECT_EQ(MNVHDG.DFERR, 8);
}

TEST_F(ErrorTerm, SourcesOfTheErrorMatrix) {
  arrays(3, 0, 4);
  MnvWka& K = MNVWKA;
  const Matrix W = within4().topLeftCorner(3, 3);
  Matrix Res(3, 3);
  Res << 2, 0.5, -1,
         0.5, 3, 0.25,
         -1, 0.25, 1.5;
  matrices(W, Res);
  Eigen::Map<Matrix> U = M(K.IORTHE, 4, 3);
  U << 1, 2, 3,
       -1, 0.5, 2,
       0.25, 1, -1,
       4, 4, 4;
  MNVCTL.TOTWGT = 11;
  struct Case { int32 code; Matrix expected; };
  const Matrix numbered = U.middleRows(1, 3).transpose() * U.middleRows(1, 3);
  const Case cases[] = {{1, W}, {2, Res}, {3, W + Res}, {4, numbered}};
  for (const Case& c : cases) {
    error_term(c.code, 5);
    MNVHDG.HCFRST = 2;   // error term 1 defined by columns 2 to 4
    MNVHDG.HCLAST = 4;
    errmat();
    EXPECT_LT((M(K.ISSMD3, 3, 3) - c.expected).cwiseAbs().maxCoeff(), 1e-13) << c.code;
  }
  // Total standard deviations from the total SSCP and the weight of the cases.
  const Matrix T = M(K.ISSTOT, 3, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(R(K.ITOTSD)[i], std::sqrt(T(i, i) / 10.0), 1e-14);
  // No degrees of freedom: nothing at all; a single case: no total deviations.
  error_term(1, 0);
  MNVCTL.TOTWGT = 1;
  errmat();
  EXPECT_EQ(M(K.ISSMD3, 3, 3).cwiseAbs().maxCoeff(), 0.0);
  EXPECT_EQ(R(K.ITOTSD)[0], 0.0);
}

TEST_F(ErrorTerm, RepeatedCovariateGoesBackToTheErrorDegreesOfFreedom) {
  // Covariates X1 and X2 are the same variable.
  Matrix W = within4().topLeftCorner(3, 3);
  Matrix W4(4, 4);
  W4.topLeftCorner(3, 3) = W;
  W4.col(3) = W4.col(2);
  W4.row(3) = W4.row(2);
  for (int32 listedMark : {0, -1}) {
    SCOPED_TRACE(listedMark);
    arrays(2, 2, 2);
    matrices(W4, Matrix::Zero(4, 4));
    MnvWka& K = MNVWKA;
    I(K.IVRSEL)[3] = listedMark;   // a negative mark: a later copy of a repeated covariate
    error_term(1, 10);
    std::fflush(file);
    const size_t before = listing().size();
    errmat();
    EXPECT_EQ(MNVHDG.DFERR, 10 - 2 + 1);
    EXPECT_EQ(MNVHDG.ERRDFR, 9.0);
    EXPECT_EQ(MNVCTL.NCOVDR, 1);
    EXPECT_EQ(MNVHDG.DFHYP, 1);
    // The adjustment is that for the first covariate alone.
    const Matrix adj = W.topLeftCorner(2, 2) - W.topRightCorner(2, 1) *
                                                   W.bottomRightCorner(1, 1).inverse() *
                                                   W.bottomLeftCorner(1, 2);
    EXPECT_NEAR(R(K.ISSMD3)[0], adj(0, 0), 1e-12);
    EXPECT_NEAR(R(K.ISSMD3)[4 + 1], adj(1, 1), 1e-12);
    const std::string out = listing().substr(before);
    if (listedMark == 0) {
      EXPECT_NE(out.find("For WITHIN CELLS error matrix, these"), std::string::npos) << out;
      EXPECT_NE(out.find("covariates appear LINEARLY DEPENDENT on"), std::string::npos);
      EXPECT_NE(out.find("  X2"), std::string::npos) << out;
      EXPECT_NE(out.find("1 D.F. will be returned to this error term."), std::string::npos);
    } else {
      EXPECT_EQ(out.find("LINEARLY DEPENDENT"), std::string::npos) << out;
    }
    for (auto [loc, k] : blocks) FREMEM(loc, 8, 8, k, Wr);
    for (auto [loc, k] : iblocks) FREMEM(loc, 4, 4, k, Wr);
    blocks.clear();
    iblocks.clear();
  }
}

TEST_F(ErrorTerm, StatisticsOfTheErrorCorrelations) {
  arrays(3, 0, 2);
  const Matrix W = within4().topLeftCorner(3, 3);
  matrices(W, Matrix::Zero(3, 3));
  MnvWka& K = MNVWKA;
  MNVCTL.PECOR = 1;
  error_term(1, 6);
  errmat();
  errsta();
  const std::string out = listing();

  const Vector sd = (W.diagonal() / 6.0).cwiseSqrt();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(R(K.ISTDEV)[i], sd(i), 1e-14);
    EXPECT_NEAR(R(K.ISVSDE)[i], sd(i), 1e-14);
  }
  const Matrix Rm = sd.cwiseInverse().asDiagonal() * (W / 6.0) * sd.cwiseInverse().asDiagonal();
  const real64 logdet = std::log(Rm.determinant());
  const real64 chi = -(6 - (2 * 3 + 5) / 6.0) * logdet;
  const real64 fmax = std::pow(sd.maxCoeff() / sd.minCoeff(), 2);
  char line[160];
  std::snprintf(line, sizeof line, " Log(Determinant) =       %16.5f\n", logdet);
  EXPECT_NE(out.find(line), std::string::npos) << line << out;
  std::snprintf(line, sizeof line, " Bartlett test of sphericity = %10.5f with 3 D. F.\n", chi);
  EXPECT_NE(out.find(line), std::string::npos) << line << out;
  std::snprintf(line, sizeof line, " F(max) criterion =           %11.5f with (3,6) D. F.\n", fmax);
  EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_NE(out.find(" Statistics for WITHIN CELLS correlations\n"), std::string::npos);
  EXPECT_NE(out.find(" WITHIN CELLS Correlations with Std. Devs. on Diagonal\n"),
            std::string::npos);
  // Upper triangle: correlations; lower: the SSCP; the factor of the SSCP; half its log det.
  const Eigen::Map<Matrix> A = M(K.ISSEAD, 3, 3);
  EXPECT_NEAR(A(0, 2), Rm(0, 2), 1e-14);
  EXPECT_DOUBLE_EQ(A(2, 0), W(0, 2));
  const Matrix L = W.llt().matrixL();
  const Eigen::Map<Matrix> F = M(K.ISSMD3, 3, 3);
  EXPECT_LT((Matrix(F.triangularView<Eigen::Lower>()) - L).cwiseAbs().maxCoeff(), 1e-12);
  EXPECT_NEAR(MNVCTL.RACCUM, 0.5 * std::log(W.determinant()), 1e-12);
  EXPECT_EQ(MNVCTL.NNZERR, 3);
  EXPECT_EQ(MNVHDG.NCVREJ, 0);
  EXPECT_NEAR(R(K.IDIAGE)[1], L(1, 1), 1e-12);
}

// Data of large mean and small spread (about 107.868 +- 0.00002): the error sum of squares
// is tiny beside the square of the sum, yet is no rounding noise.
TEST_F(ErrorTerm, SmallSpreadAboutALargeMeanKeepsItsDeviation) {
  arrays(1, 0, 2);
  MnvWka& K = MNVWKA;
  const real64 sse = 1.04951729166667e-08;
  R(K.ISSWTH)[0] = sse;
  R(K.ISSTOT)[0] = 1.41335147916667e-08;
  R(K.IGMEAN)[0] = 107.86815;
  MNVCTL.TOTWGT = 48;
  error_term(1, 46);
  errmat();
  errsta();
  EXPECT_NEAR(R(K.ISTDEV)[0], 1.51048314446410e-05, 1e-15);
}

TEST_F(ErrorTerm, ConstantAndRepeatedVariablesMakeTheMatrixSingular) {
  arrays(3, 0, 2);
  MnvWka& K = MNVWKA;
  Matrix W = within4().topLeftCorner(3, 3);
  // Y2 is constant within cells; Y3 = Y1.
  W.row(1).setZero();
  W.col(1).setZero();
  W.col(2) = W.col(0);
  W.row(2) = W.row(0);
  matrices(W, Matrix::Zero(3, 3));
  MNVCTL.PECOR = 1;
  error_term(1, 6);
  errmat();
  errsta();
  const std::string out = listing();
  EXPECT_EQ(R(K.ISTDEV)[1], 0.0);
  EXPECT_EQ(R(K.ISSEAD)[0 + 1 * 3], 0.0);   // the zero deviation's row and column
  const std::string blank10(10, ' '), blank15(15, ' ');
  EXPECT_NE(out.find(" F(max) criterion =           " + blank10 + ". with (3,6) D. F."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" Log(Determinant) =       " + blank15 + ".\n"), std::string::npos);
  EXPECT_NE(out.find("The WITHIN CELLS error matrix is SINGULAR."), std::string::npos) << out;
  EXPECT_NE(out.find("These variables are LINEARLY DEPENDENT"), std::string::npos);
  EXPECT_NE(out.find("  Y2 "), std::string::npos);
  EXPECT_NE(out.find("  Y3 "), std::string::npos);
  EXPECT_NE(out.find("Multivariate tests will be skipped."), std::string::npos);
  EXPECT_EQ(MNVHDG.NCVREJ, 2);
  EXPECT_EQ(MNVCTL.RACCUM, MISSING);
}

// Mauchly's test and the epsilons of a within-subject effect of three transformed variables.
TEST_F(ErrorTerm, SphericityOfAWithinSubjectEffect) {
  arrays(3, 0, 2);
  MnvWka& K = MNVWKA;
  MnvCtl& C = MNVCTL;
  const Matrix S = within4().topLeftCorner(3, 3);
  matrices(S, Matrix::Zero(3, 3));
  C.WSDFLG = 1;
  C.PSAVER = 1;
  C.NAVBLK = 3;
  C.NCASUS = 8;
  C.NCASR = 8.0;
  C.NCELMX = 2;
  C.NCELNE = 2;   // both groups hold cases
  K.WSFGIV = 1;
  MNVHDG.HDGSEL = 4;
  std::memcpy(K.WSENAM, "TIME", 4);
  error_term(1, 6);
  errmat();
  errsta();
  const std::string out = listing();

  const Matrix cov = S / 6.0;
  const real64 lnw = std::log(cov.determinant()) - 3 * std::log(cov.trace() / 3);
  const real64 chi = -(6 - (2 * 9 + 3 + 2) / 18.0) * lnw;
  const real64 gg = S.trace() * S.trace() / (3 * S.squaredNorm());
  const real64 hf = std::min(1.0, (8 * 3 * gg - 2) / (3 * ((8 - 2) - 3 * gg)));
  char line[160];
  std::snprintf(line, sizeof line, " Mauchly sphericity test, W =%12.5f\n", std::exp(lnw));
  EXPECT_NE(out.find(line), std::string::npos) << line << out;
  std::snprintf(line, sizeof line, " Chi-square approx. =          %10.5f with 5 D. F.\n", chi);
  EXPECT_NE(out.find(line), std::string::npos) << line << out;
  std::snprintf(line, sizeof line, " Greenhouse-Geisser Epsilon =   %9.5f\n", gg);
  EXPECT_NE(out.find(line), std::string::npos) << line;
  std::snprintf(line, sizeof line, " Huynh-Feldt Epsilon =          %9.5f\n", hf);
  EXPECT_NE(out.find(line), std::string::npos) << line;
  std::snprintf(line, sizeof line, " Lower-bound Epsilon =          %9.5f\n", 1.0 / 3);
  EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_NEAR(C.EPSGG, gg, 1e-14);
  EXPECT_NEAR(C.EPSHF, hf, 1e-14);
  EXPECT_NE(out.find("Tests involving 'TIME' Within-Subject Effect.\n"), std::string::npos);
  EXPECT_NE(out.find("AVERAGED Tests of Significance that follow multivariate tests are "
                     "equivalent to\n"),
            std::string::npos);
  EXPECT_NE(out.find("Epsilons may be used to adjust d.f. for the AVERAGED results.\n"),
            std::string::npos);
  // Bartlett's test belongs to the other passes.
  EXPECT_EQ(out.find("Bartlett"), std::string::npos);
}

}  // namespace
