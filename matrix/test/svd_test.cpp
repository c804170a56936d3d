// SVAL, RANK, CALL SVD and GINV through their handlers, on the host's decomposition.
#include <cmath>
#include "handler_harness.h"

// GCC 12 takes the vectors in rows of the tables below for uninitialised when it inlines them.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

using harness::Handlers;
using harness::Values;
using harness::expect_values;

TEST_F(Handlers, SingularValuesAndRank) {
  push(3, 2, {1, 2, 3, 4, 5, 6});
  XQTSVL(W, IW);
  expect_values(top(), 2, 1, {9.525518091565107, 0.5143005806586443}, 1e-14);
  ::POPOPS(1, W);
  struct Case {
    const char* what;
    int32 r, c;
    Values a;
    double rank;
  };
  const Case cases[] = {
      {"zero matrix", 2, 3, {0, 0, 0, 0, 0, 0}, 0},
      {"identity", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3},
      // The second singular value is 1E-9 of the first: not counted.
      {"ratio 1E-9", 2, 2, {1, 0, 0, 1e-9}, 1},
      {"ratio 1E-7", 2, 2, {1, 0, 0, 1e-7}, 2},
      {"rank 2 of 3", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(c.r, c.c, c.a);
    XQTRNK(W, IW);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    expect_values(top(), 1, 1, {c.rank});
    ::POPOPS(1, W);
  }
  undefined();
  XQTSVL(W, IW);
  EXPECT_TRUE(reported(12498));
  EXPECT_EQ(depth(), 1);
}

TEST_F(Handlers, SingularValueDecomposition) {
  const int32 u = variable("U"), q = variable("Q"), v = variable("V");
  const Values a = {1, 2, 3, 4, 5, 6};
  push(3, 2, a);
  reference(u);
  reference(q);
  reference(v);
  XQTSVD(W, IW);
  ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
  EXPECT_EQ(depth(), 0);
  const harness::Matrix U = read(u), Q = read(q), V = read(v);
  ASSERT_EQ(U.rows, 3);
  ASSERT_EQ(U.cols, 3);
  ASSERT_EQ(Q.rows, 3);
  ASSERT_EQ(Q.cols, 2);
  ASSERT_EQ(V.rows, 2);
  EXPECT_NEAR(Q.values[0], 9.525518091565107, 1e-13);
  EXPECT_NEAR(Q.values[3], 0.5143005806586443, 1e-13);
  // U Q V' gives A back.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 2; ++l) sum += U.values[i * 3 + k] * Q.values[k * 2 + l] * V.values[j * 2 + l];
      EXPECT_NEAR(sum, a[i * 2 + j], 1e-13);
    }
  push(2, 2, {1, 0, 0, 1});
  reference(u);
  reference(u);
  reference(v);
  XQTSVD(W, IW);
  EXPECT_TRUE(reported(12567));
  EXPECT_EQ(depth(), 0);
  CMNGLB.ERRFLG = 0;
  push(2, 2, {1, 0, 0, 1});
  reference(u);
  push(1);
  reference(v);
  XQTSVD(W, IW);
  EXPECT_TRUE(reported(12391));
  // U kept its value.
  EXPECT_EQ(read(u).rows, 3);
}

TEST_F(Handlers, GeneralisedInverse) {
  struct Case {
    const char* what;
    int32 r, c;
    Values a, g;
  };
  const Case cases[] = {
      {"scalar 2", 1, 1, {2}, {0.5}},
      {"below the absolute tolerance", 1, 1, {5e-9}, {0}},
      {"zero 2 by 3", 2, 3, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"wide, through the transpose", 2, 3, {1, 2, 3, 4, 5, 6},
       {-17.0 / 18, 4.0 / 9, -1.0 / 9, 1.0 / 9, 13.0 / 18, -2.0 / 9}},
      {"invertible", 2, 2, {4, 2, 2, 3}, {0.375, -0.25, -0.25, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push(c.r, c.c, c.a);
    XQTGIN(W, IW);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    expect_values(top(), c.c, c.r, c.g, 1e-14);
    // Twice gives the matrix back when its singular values are well inside the tolerance.
    if (c.what[0] == 'w' || c.what[0] == 'i') {
      XQTGIN(W, IW);
      expect_values(top(), c.r, c.c, c.a, 1e-13);
    }
    ::POPOPS(1, W);
  }
  undefined();
  XQTGIN(W, IW);
  EXPECT_TRUE(reported(12495));
}
