// SPECIAL contrasts: the LU inversion against Eigen, the singularity threshold, and the checks
// and listing lines of SPCCHK.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "manova/control/control.h"
#include "manova/design/design.h"
#include "file_text.h"
#include "app/startup.h"

namespace {

using Matrix = Eigen::MatrixXd;

// Factors and then inverts in the one buffer. The matrix is taken by value because both routines
// work in place, and pivots and scales carry the row interchanges and scaling from SPCINV to
// INVFAC. When singular comes back non-zero INVFAC is skipped, so the returned matrix is not an
// inverse.
Matrix invert(Matrix a, int32& singular) {
  const int32 n = static_cast<int32>(a.rows());
  std::vector<int32> pivots(n);
  std::vector<real64> scales(n);
  SPCINV(a.data(), n, n, pivots.data(), scales.data(), singular);
  if (!singular) INVFAC(a.data(), n, n, pivots.data(), scales.data());
  return a;
}

TEST(SpecialInverse, MatchesEigenWithRowInterchanges) {
  Matrix a(4, 4);
  a << 0, 2, 1, 3,     // a zero first pivot forces an interchange
      1, 1, 0, 2,
      4, -1, 2, 0,
      2, 0, 5, 1;
  // Starts at the opposite of the expected value, so the check also proves that SPCINV sets the
  // flag.
  int32 singular = 1;
  const Matrix inv = invert(a, singular);
  ASSERT_EQ(singular, 0);
  EXPECT_TRUE(inv.isApprox(a.inverse(), 1e-12));
  for (int n : {1, 3, 6}) {
    // Random entries lie in [-1, 1], so adding n keeps each diagonal element at n - 1 or more, no
    // less than the rest of its row can add up to.
    Matrix r = Matrix::Random(n, n) + n * Matrix::Identity(n, n);
    EXPECT_TRUE(invert(r, singular).isApprox(r.inverse(), 1e-11)) << n;
    EXPECT_EQ(singular, 0);
  }
}

TEST(SpecialInverse, SingularMatricesAreRefused) {
  struct Case {
    const char* what;
    std::vector<real64> rows;   // row by row
    int32 singular;
  };
  // The last two cases bracket the threshold, which is inclusive: column 2 is (1, 1e-13), a ratio
  // of 1e-13, and is refused, while 2e-13 passes.
  const Case cases[] = {
      {"two equal rows", {1, 1, 1, 1, 0, -1, 1, 0, -1}, 1},
      {"a zero column", {1, 0, 2, 3, 0, 1, 4, 0, 5}, 1},
      {"pivot exactly 1e-13 of its column", {1, 1, 0, 1e-13}, 1},
      {"pivot twice that", {1, 1, 0, 2e-13}, 0},
  };
  for (const Case& c : cases) {
    const int n = c.rows.size() == 9 ? 3 : 2;
    Matrix a(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a(i, j) = c.rows[i * n + j];
    // Neither expected value, so a flag left unset fails both kinds of case.
    int32 singular = -1;
    invert(a, singular);
    EXPECT_EQ(singular, c.singular) << c.what;
  }
}

// SPCCHK prints into the listing and reads the factor's name.
class SpecialCheck : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  int32* Wi = nullptr;
  // One-based position in Wi, counted in int32 words; the first word is Wi[names - 1].
  int32 names = 0;

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 20));
    Wi = reinterpret_cast<int32*>(host::work_base());
    file = std::tmpfile();
    host::listing_open(file);
    host::page_settings(60, 132);
    host::command_start("MANOVA");
    CMNGLB.ERRFLG = 0;
    kora::koracom_start();   // the blocks as the program starts them
    // These blocks are global, so an ABORT left by an earlier test would otherwise carry over.
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    MNVCTL.LTRUE = 1;
    MNVCTL.DZERO = 1.0e-8;
    // True means the allocation failed. 40 words of 4 bytes are the 160 bytes blanked below.
    ASSERT_FALSE(QNOMEM(names, 4, 40, 4, Wi));
    std::memset(Wi + names - 1, ' ', 160);
    // Names take 8 bytes, or two words, each, so factor 2 starts two words in.
    std::memcpy(Wi + names - 1 + 2, "GROUP", 5);   // factor 2
    MNVWKA.IFACNM = names;
  }
  void TearDown() override {
    FREMEM(names, 4, 4, 40, Wi);
    // Detach the listing before its file is closed.
    host::listing_open(nullptr);
    std::fclose(file);
  }
  std::string listing() {
    return file_text(file);
  }
  // The user's rows, typed row by row, into the parser's storage: row i in column i.
  Matrix check(const std::vector<std::vector<real64>>& rows, int32 owner) {
    const int32 k = static_cast<int32>(rows.size());
    std::vector<real64> s(k * k), a(k * k, 0.0), scales(k);
    std::vector<int32> pivots(k);
    for (int32 i = 0; i < k; ++i)
      for (int32 j = 0; j < k; ++j) s[j + i * k] = rows[i][j];
    // An owner above 0 picks the factor name; 0 stands for the transformation matrix.
    SPCCHK(a.data(), k, k, s.data(), pivots.data(), scales.data(), owner, Wi);
    // The conversion to Matrix copies the values out before the local buffer goes.
    return Eigen::Map<Matrix>(a.data(), k, k);
  }
};

TEST_F(SpecialCheck, SimpleContrastsGiveTheSimpleBasis) {
  Matrix simple(3, 3);
  CONSMD(simple.data(), 3, 3);
  // The constant must not matter: 2, 2, 2 over its sum 6 gives the same 1/3, 1/3, 1/3 as 1, 1, 1
  // over 3.
  for (real64 c : {1.0, 2.0}) {
    const Matrix basis = check({{c, c, c}, {1, 0, -1}, {0, 1, -1}}, 2);
    EXPECT_FALSE(MNVCTL.ABORT);
    EXPECT_TRUE(basis.isApprox(simple, 1e-14)) << basis;
  }
  EXPECT_EQ(listing().find("WARNING"), std::string::npos);
  // k = 1: any non-zero constant gives the basis (1).
  EXPECT_NEAR(check({{4}}, 2)(0, 0), 1.0, 1e-15);
}

TEST_F(SpecialCheck, RowsThatDoNotSumToZeroAreReportedOnce) {
  // Row 1 sums to 3 and is exempt as the constant row. The determinant is 1, so the bad sums only
  // warn.
  const Matrix basis = check({{1, 1, 1}, {1, 1, 0}, {0, 1, -2}}, 2);
  EXPECT_FALSE(MNVCTL.ABORT);
  const std::string text = listing();
  EXPECT_NE(text.find(" *** WARNING *** Possible error in special contrasts for GROUP"),
            std::string::npos) << text;
  EXPECT_NE(text.find("                  Row 2 sums to       2.0000000"), std::string::npos)
      << text;
  EXPECT_NE(text.find("                  Row 3 sums to      -1.0000000"), std::string::npos)
      << text;
  // One heading serves both reported rows.
  EXPECT_EQ(text.find("WARNING", text.find("WARNING") + 1), std::string::npos);
  // The basis is still the inverse of the scaled matrix.
  Matrix c(3, 3);
  // Only the first row is scaled; the others enter as typed.
  c << 1. / 3, 1. / 3, 1. / 3, 1, 1, 0, 0, 1, -2;
  EXPECT_TRUE(basis.isApprox(c.inverse(), 1e-12));
}

TEST_F(SpecialCheck, ZeroFirstRowAndSingularMatrixStopTheAnalysis) {
  struct Case {
    std::vector<std::vector<real64>> rows;
    int32 owner;
    const char* line;
  };
  const Case cases[] = {
      {{{1, -1, 0}, {1, 0, -1}, {0, 1, -1}}, 2,
       " First row of special contrast matrix for factor GROUP sums to zero."},
      {{{0}}, 0, " First row of special contrast matrix for Transformation matrix sums to zero."},
      {{{1, 1, 1}, {1, 0, -1}, {1, 0, -1}}, 2,
       " The special contrast matrix for factor GROUP is SINGULAR."},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or the flag from the previous one would satisfy the check.
    MNVCTL.ABORT = 0;
    check(c.rows, c.owner);
    EXPECT_TRUE(MNVCTL.ABORT) << c.line;
    const std::string text = listing();
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_NE(text.find(" The analysis is terminated."), std::string::npos);
  }
}

}  // namespace
