// Reordering of the analysis variables: the symmetric exchanges against the permuted matrix
// P A P', the order lists of the worked example, and the round trip back to the command order.
#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <cstring>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/memory/memory.h"
#include "manova/control/control.h"

namespace {

using Matrix = Eigen::MatrixXd;

// A symmetric matrix with distinct entries: a(i, j) = 10 min(i, j) + max(i, j).
Matrix symmetric(int32 n) {
  // The entries stay distinct only while the indexes are single digits: (2, 5) and (5, 2) both
  // give 25, and no other pair does. Every value is at least 11, so a negative marker can't be
  // mistaken for an entry.
  Matrix a(n, n);
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = 1; j <= n; ++j) a(i - 1, j - 1) = 10.0 * std::min(i, j) + std::max(i, j);
  return a;
}

// The matrix with variables p and q exchanged.
Matrix exchanged(const Matrix& a, int32 p, int32 q) {
  Eigen::PermutationMatrix<Eigen::Dynamic> perm(static_cast<int>(a.rows()));
  perm.setIdentity();
  // A single transposition is its own inverse, so the side it is applied on makes no difference;
  // with p = q the permutation stays the identity and the matrix comes back unchanged.
  perm.applyTranspositionOnTheRight(p - 1, q - 1);
  return perm.transpose() * a * perm;
}

TEST(SymmetricExchange, MatchesThePermutedMatrixOnItsTriangle) {
  const int32 n = 6;
  const real64 untouched = -7.0;
  // All 36 ordered pairs are run, so the exchanges must accept p > q as well as p < q, and must
  // leave the matrix as it is when p = q.
  for (int32 p = 1; p <= n; ++p)
    for (int32 q = 1; q <= n; ++q) {
      const Matrix a = symmetric(n), want = exchanged(a, p, q);
      // SWPSQM on the upper triangle; the strict lower triangle holds a marker.
      Matrix u = a;
      // The marker shows two things: a write below the diagonal would destroy it, and a read from
      // there would carry -7 into the upper triangle.
      for (int32 i = 0; i < n; ++i)
        for (int32 j = 0; j < i; ++j) u(i, j) = untouched;
      SWPSQM(u.data(), n, p, q);
      // SWPSQ2 on an upper and a lower triangle at once.
      Matrix up = a, low = a;
      for (int32 i = 0; i < n; ++i)
        for (int32 j = 0; j < n; ++j) {
          if (i > j) up(i, j) = untouched;
          if (i < j) low(i, j) = untouched;
        }
      SWPSQ2(up.data(), low.data(), n, p, q);
      for (int32 i = 0; i < n; ++i)
        for (int32 j = 0; j < n; ++j) {
          // Each triangle is compared with the full permuted matrix. An entry whose mirror image
          // crosses the diagonal in the exchange must therefore be found on the stored side.
          const real64 above = i <= j ? want(i, j) : untouched;
          const real64 below = i >= j ? want(i, j) : untouched;
          EXPECT_EQ(u(i, j), above) << p << "," << q << " at " << i + 1 << "," << j + 1;
          EXPECT_EQ(up(i, j), above) << p << "," << q << " at " << i + 1 << "," << j + 1;
          EXPECT_EQ(low(i, j), below) << p << "," << q << " at " << i + 1 << "," << j + 1;
        }
    }
}

// Three variables with every array of the reorder held, filled with values that name their
// variable, so that a permutation can be read back.
class Reorder : public ::testing::Test {
 protected:
  static constexpr int32 N = 3, CELLS = 2, COLUMNS = 4;
  real64* Wr = nullptr;
  int32* Wi = nullptr;
  // Location and length of each block taken, kept because the release in TearDown must be given
  // the same length again.
  std::vector<std::pair<int32, int32>> reals, ints;
  Matrix sscp[4];   // within, between, total, saved within: symmetric, entries by variable

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 20));
    Wr = host::work_base();
    // Both pointers view the same work area. Real locations count 8-byte units and integer
    // locations 4-byte units, so a location is meaningful only with the pointer of its own type.
    Wi = reinterpret_cast<int32*>(Wr);
    CMNGLB.ERRFLG = 0;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MnvCtl& C = MNVCTL;
    MnvWka& K = MNVWKA;
    C.LTRUE = 1;
    C.NDEP = N;
    C.NCELNE = CELLS;
    C.NCELLS = COLUMNS;
    C.NWFAC = 1;
    // With a count of 2 the saved copies are expected to follow the reordering; the test that sets
    // it to 1 expects them to stay.
    C.TRNCNT = 2;
    C.ANLNDV = 2;
    C.ANLNCV = 1;
    // One block carries several lists at fixed offsets. With N = 3 it has 34 integers, and the
    // lists used here start at offsets 0, 6, 9 and 25.
    K.IANLND = integer(11 * N + 1);
    K.IVRPOS = K.IANLND + 2 * N;
    K.IVRREC = K.IANLND + 3 * N;
    K.IDEPVX = K.IANLND + 8 * N + 1;
    for (int32 v = 1; v <= N; ++v) {
      I(K.IANLND)[v - 1] = I(K.IVRPOS)[v - 1] = I(K.IVRREC)[v - 1] = v;
      I(K.IDEPVX)[v - 1] = 100 + v;
    }
    // An N by N + 1 block holds two triangles, the lower from its first value and the upper one
    // column later, so that the two diagonals don't collide. With N = 3 the second diagonal
    // element lies at offset 4 for the lower triangle and at 7 for the upper.
    K.ISSRES = real(N * (N + 1));
    K.ISSWTH = K.ISSRES + N;
    K.ISVRES = real(N * (N + 1));
    K.ISVWRS = real(N * (N + 1));
    K.ISVREG = real(N * (N + 1));
    K.ISSTOT = real(N * N);
    // The factor tells the four matrices apart at the same position: entry (1, 2) is 12, 24, 36
    // and 48.
    for (int32 m = 0; m < 4; ++m) sscp[m] = symmetric(N) * (m + 1);
    for (int32 j = 0; j < N; ++j)
      for (int32 i = 0; i < N; ++i) {
        if (i <= j) {
          R(K.ISSWTH)[i + j * N] = sscp[0](i, j);
          R(K.ISVRES + N)[i + j * N] = sscp[0](i, j);
          R(K.ISVWRS + N)[i + j * N] = sscp[3](i, j);
          R(K.ISSTOT)[i + j * N] = sscp[2](i, j);
        }
        if (i >= j) {
          R(K.ISSRES)[i + j * N] = sscp[1](i, j);
          R(K.ISVRES)[i + j * N] = sscp[1](i, j);
          R(K.ISVWRS)[i + j * N] = sscp[3](i, j);
        }
      }
    // Columns per variable: value 10 v + row.
    for (int32* loc : {&K.IORTHE, &K.IORTSV, &K.IESTIM}) *loc = columns(COLUMNS);
    for (int32* loc : {&K.ICELLM, &K.ISVCLM}) *loc = columns(CELLS);
    K.IGMEAN = real(N);
    K.ISVSDE = real(2 * N);
    K.ITOTSD = K.ISVSDE + N;
    for (int32 v = 1; v <= N; ++v) R(K.IGMEAN)[v - 1] = R(K.ITOTSD)[v - 1] = v;
    K.IDEPNM = names("DEP");
    K.IDPNMR = names("RIGHT");
    K.IAVDPN = names("MEAS", 2);
    K.IAVDP2 = K.IAVDPN + 2 * N;
  }
  void TearDown() override {
    for (auto [loc, n] : reals) FREMEM(loc, 8, 8, n, Wr);
    for (auto [loc, n] : ints) FREMEM(loc, 4, 4, n, Wr);
  }
  int32 real(int32 n) {
    int32 loc = 0;
    // A true result means that no memory was obtained. The check is an EXPECT because the ASSERT
    // forms can't be used in a function that returns a value.
    EXPECT_FALSE(QNOMEM(loc, 8, n, 8, Wr));
    std::fill(Wr + loc - 1, Wr + loc - 1 + n, 0.0);
    reals.push_back({loc, n});
    return loc;
  }
  int32 integer(int32 n) {
    int32 loc = 0;
    EXPECT_FALSE(QNOMEM(loc, 4, n, 4, Wr));
    ints.push_back({loc, n});
    return loc;
  }
  int32 columns(int32 rows) {
    const int32 loc = real(rows * N);
    for (int32 v = 1; v <= N; ++v)
      for (int32 r = 1; r <= rows; ++r) R(loc)[(r - 1) + (v - 1) * rows] = 10 * v + r;
    return loc;
  }
  // lists of N 8-character names root + v
  int32 names(const char* root, int32 lists = 1) {
    // An 8-character name takes two integers, so a second list starts 2N integers after the first.
    const int32 loc = integer(2 * N * lists);
    char* p = reinterpret_cast<char*>(I(loc));
    for (int32 l = 0; l < lists; ++l)
      for (int32 v = 1; v <= N; ++v) {
        std::string s = std::string(root) + std::to_string(v) + (l ? "R" : "");
        // Names are padded with blanks and stored without a terminating null: "MEAS1R" becomes
        // "MEAS1R" and two blanks.
        s.resize(8, ' ');
        std::memcpy(p + 8 * (l * N + v - 1), s.data(), 8);
      }
    return loc;
  }
  // Locations are 1-based, hence the - 1; location 1 is the first element of the work area.
  real64* R(int32 loc) { return Wr + loc - 1; }
  int32* I(int32 loc) { return Wi + loc - 1; }
  std::vector<int32> list(int32 loc) { return std::vector<int32>(I(loc), I(loc) + N); }
  std::string name(int32 loc, int32 k) {
    return std::string(reinterpret_cast<const char*>(I(loc)) + 8 * (k - 1), 8);
  }

  // Every array holds the variables in the order `at`: position k holds variable at[k].
  void expect_order(const std::vector<int32>& at, bool copies) {
    const MnvWka& K = MNVWKA;
    auto permuted = [&](const Matrix& a) {
      Matrix b(N, N);
      for (int32 k = 0; k < N; ++k)
        for (int32 l = 0; l < N; ++l) b(k, l) = a(at[k] - 1, at[l] - 1);
      return b;
    };
    const Matrix w = permuted(sscp[0]), b = permuted(sscp[1]), t = permuted(sscp[2]),
                 s = copies ? permuted(sscp[3]) : sscp[3];
    for (int32 j = 0; j < N; ++j)
      for (int32 i = 0; i < N; ++i) {
        if (i <= j) {
          EXPECT_EQ(R(K.ISSWTH)[i + j * N], w(i, j));
          EXPECT_EQ(R(K.ISVRES + N)[i + j * N], w(i, j));
          EXPECT_EQ(R(K.ISVWRS + N)[i + j * N], s(i, j));
          EXPECT_EQ(R(K.ISSTOT)[i + j * N], t(i, j));
        }
        if (i >= j) {
          EXPECT_EQ(R(K.ISSRES)[i + j * N], b(i, j));
          EXPECT_EQ(R(K.ISVRES)[i + j * N], b(i, j));
          EXPECT_EQ(R(K.ISVWRS)[i + j * N], s(i, j));
        }
      }
    for (int32 k = 1; k <= N; ++k) {
      const int32 v = at[k - 1];
      for (int32 r = 1; r <= COLUMNS; ++r) {
        EXPECT_EQ(R(K.IORTHE)[(r - 1) + (k - 1) * COLUMNS], 10 * v + r);
        // This array is expected in the new order whatever `copies` says, unlike the saved cell
        // means and the saved within matrix.
        EXPECT_EQ(R(K.IORTSV)[(r - 1) + (k - 1) * COLUMNS], 10 * v + r);
        EXPECT_EQ(R(K.IESTIM)[(r - 1) + (k - 1) * COLUMNS], 10 * v + r);
      }
      for (int32 r = 1; r <= CELLS; ++r) {
        EXPECT_EQ(R(K.ICELLM)[(r - 1) + (k - 1) * CELLS], 10 * v + r);
        // Without the copies, position k still holds the values of variable k, the order in which
        // SetUp filled them.
        EXPECT_EQ(R(K.ISVCLM)[(r - 1) + (k - 1) * CELLS], 10 * (copies ? v : k) + r);
      }
      EXPECT_EQ(R(K.IGMEAN)[k - 1], v);
      EXPECT_EQ(R(K.ITOTSD)[k - 1], v);
      EXPECT_EQ(I(K.IDEPVX)[k - 1], 100 + v);
      const std::string n = std::to_string(v);
      EXPECT_EQ(name(K.IDEPNM, k), ("DEP" + n + "    ").substr(0, 8));
      EXPECT_EQ(name(K.IDPNMR, k), ("RIGHT" + n + "  ").substr(0, 8));
      EXPECT_EQ(name(K.IAVDPN, k), ("MEAS" + n + "   ").substr(0, 8));
      EXPECT_EQ(name(K.IAVDPN, N + k), ("MEAS" + n + "R  ").substr(0, 8));
    }
    // The residual matrix is saved for the analysis, and its counts become current.
    for (int32 i = 0; i < N * (N + 1); ++i) EXPECT_EQ(R(K.ISVREG)[i], R(K.ISSRES)[i]);
    // The counts must equal ANLNDV = 2 and ANLNCV = 1 from SetUp, and their sum.
    EXPECT_EQ(MNVCTL.NVARTE, 2);
    EXPECT_EQ(MNVCTL.NCOV, 1);
    EXPECT_EQ(MNVCTL.ANLNVR, 3);
  }
};

TEST_F(Reorder, AnAnalysisOrderAndTheIdentityBack) {
  // A cycle of three isn't its own inverse, so the two lists checked below differ and can't be
  // confused: IVRPOS gives the position of each variable (variable 1 at position 3), IVRREC the
  // variable at each position (position 1 holds variable 2).
  for (int32 v = 1; v <= N; ++v) I(MNVWKA.IANLND)[v - 1] = v % N + 1;   // 2, 3, 1
  REORDR(Wr, Wi);
  ASSERT_FALSE(MNVCTL.ABORT);
  EXPECT_EQ(list(MNVWKA.IVRPOS), (std::vector<int32>{3, 1, 2}));
  EXPECT_EQ(list(MNVWKA.IVRREC), (std::vector<int32>{2, 3, 1}));
  expect_order({2, 3, 1}, true);

  // The request is in command numbering, not relative to the present arrangement: 1, 2, 3 must
  // undo the first call. Read as relative, it would leave 2, 3, 1 in place.
  for (int32 v = 1; v <= N; ++v) I(MNVWKA.IANLND)[v - 1] = v;
  REORDR(Wr, Wi);
  EXPECT_EQ(list(MNVWKA.IVRPOS), (std::vector<int32>{1, 2, 3}));
  EXPECT_EQ(list(MNVWKA.IVRREC), (std::vector<int32>{1, 2, 3}));
  expect_order({1, 2, 3}, true);
}

TEST_F(Reorder, TheCurrentOrderExchangesNothingButSetsTheCounts) {
  REORDR(Wr, Wi);
  // For the identity order the flag has no effect, since moved and unmoved copies look the same.
  expect_order({1, 2, 3}, true);
}

TEST_F(Reorder, OneTransformationLeavesTheSavedCopiesAlone) {
  MNVCTL.TRNCNT = 1;
  const int32 order[N] = {3, 1, 2};
  std::copy(order, order + N, I(MNVWKA.IANLND));
  REORDR(Wr, Wi);
  expect_order({3, 1, 2}, false);
}

TEST_F(Reorder, AnOrderNamingNoVariableStopsTheRun) {
  // The list becomes 1, 4, 3, and 4 is beyond the three variables.
  I(MNVWKA.IANLND)[1] = 4;
  REORDR(Wr, Wi);
  EXPECT_TRUE(MNVCTL.ABORT);
  EXPECT_TRUE(CMNGLB.ERRFLG);
  // The flag is global and outlives the fixture, so it is cleared here for whatever test runs
  // next.
  CMNGLB.ERRFLG = 0;
}

}  // namespace
