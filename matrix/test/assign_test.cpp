// Assignment, subscripted fetches and stores, the constructor and RELEASE, on hand-built
// instruction lists.
#include <functional>
#include "run_fixture.h"

namespace mtc::test {
namespace {

// Holds the numbers of six named matrices, which fresh() must renew at the start of each case. It
// gives values to X, M, V and C but leaves R and U without one. So a case can use U as an
// undefined operand, and R shows afterwards whether a result was assigned.
class Assign : public Runtime {
 public:
  int32 X = 0, M = 0, V = 0, C = 0, R = 0, U = 0;

  void fresh() {
    restart();
    X = var("X");
    M = var("M");
    V = var("V");
    C = var("C");
    R = var("R");
    U = var("U");
    set(X, 2, 2, {1, 2, 3, 4});
    set(M, 3, 4, {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34});
    set(V, 1, 5, {1, 2, 3, 4, 5});
    set(C, 5, 1, {10, 20, 30, 40, 50});
  }
  // A subscript operand: a constant, a vector constant, or the whole dimension.
  void sub(std::initializer_list<real64> values) {
    // A single index goes on as a plain constant, and two or more as a 1 x n matrix, so sub({4,
    // 1}) emits one 1 x 2 operand rather than two subscripts.
    if (values.size() == 1)
      con(*values.begin());
    else
      matrix(1, static_cast<int32>(values.size()), values);
  }
  // The empty operand stands for a colon and counts as one subscript in fetch() and store().
  void all() { EMTEMP(W); }
  // The subscripts must be emitted before this call, first dimension first, because the matrix
  // goes on after them. The count covers the subscripts alone, and the middle argument of EMTSUB
  // is 1 for a fetch and 0 for a store.
  void fetch(int32 m, int32 count) {
    EMTVAR(m, W);
    EMTSUB(count, 1, W);
  }
  // The value must be emitted first, then the subscripts, then this call. The assignment consumes
  // all of them plus the target, hence count + 2: Z({1,3},2) := v has two subscripts and four
  // operands.
  void store(int32 m, int32 count) {
    EMTVAR(m, W);
    EMTSUB(count, 0, W);
    EMTOPR(OP_ASSIGN, count + 2, W);
  }
};

struct FetchCase {
  const char* name;
  std::function<void(Assign&)> program;   // leaves the fetched value in R
  // Rows, then columns. Left empty in the cases that expect a message, where it is not compared.
  std::vector<int32> shape;
  std::vector<real64> values;
  int error;                              // message expected instead, 0 for none
};

TEST_F(Assign, SubscriptedFetches) {
  // The result takes its shape and order from the subscripts: M(:,{4,1}) reads column 4 and then
  // column 1 in each of three rows, giving a 3 x 2 matrix that starts 14, 11. Fractions are cut
  // off, so X(2.9,1.2) is X(2,1), which is 3. One subscript is accepted on the row V and the
  // column C, but on the 3 x 4 matrix M it is an error.
  const FetchCase cases[] = {
      {"X(2,1)", [](Assign& t) { t.sub({2}); t.sub({1}); t.fetch(t.X, 2); }, {1, 1}, {3}, 0},
      {"M(2,:)", [](Assign& t) { t.sub({2}); t.all(); t.fetch(t.M, 2); }, {1, 4},
       {21, 22, 23, 24}, 0},
      {"M(:,{4,1})", [](Assign& t) { t.all(); t.sub({4, 1}); t.fetch(t.M, 2); }, {3, 2},
       {14, 11, 24, 21, 34, 31}, 0},
      {"V(3)", [](Assign& t) { t.sub({3}); t.fetch(t.V, 1); }, {1, 1}, {3}, 0},
      {"C(3)", [](Assign& t) { t.sub({3}); t.fetch(t.C, 1); }, {1, 1}, {30}, 0},
      {"C({5,1})", [](Assign& t) { t.sub({5, 1}); t.fetch(t.C, 1); }, {2, 1}, {50, 10}, 0},
      {"X(2.9,1.2)", [](Assign& t) { t.sub({2.9}); t.sub({1.2}); t.fetch(t.X, 2); }, {1, 1},
       {3}, 0},
      {"M(3)", [](Assign& t) { t.sub({3}); t.fetch(t.M, 1); }, {}, {}, 12355},
      {"M(0,1)", [](Assign& t) { t.sub({0}); t.sub({1}); t.fetch(t.M, 2); }, {}, {}, 12354},
      {"M(4,1)", [](Assign& t) { t.sub({4}); t.sub({1}); t.fetch(t.M, 2); }, {}, {}, 12354},
      {"M(X,1)", [](Assign& t) { EMTVAR(t.X, t.W); t.sub({1}); t.fetch(t.M, 2); }, {}, {},
       12352},
      {"M(1,U)", [](Assign& t) { t.sub({1}); EMTVAR(t.U, t.W); t.fetch(t.M, 2); }, {}, {},
       12351},
      {"U(1)", [](Assign& t) { t.sub({1}); t.fetch(t.U, 1); }, {}, {}, 12349},
  };
  for (const FetchCase& c : cases) {
    fresh();
    c.program(*this);
    // The case's program only leaves its value as an operand; this assignment moves it into R for
    // every case.
    assign(R);
    run();
    const std::string out = text();
    if (c.error != 0) {
      EXPECT_TRUE(failed()) << c.name;
      EXPECT_TRUE(contains(out, std::to_string(c.error))) << c.name << "\n" << out;
      // An error must stop the program before the assignment, so R still has no value.
      EXPECT_EQ(ODKIND(W, R), OD_UNDEF) << c.name;
    } else {
      // A fatal assertion, since shape and values mean nothing after a failed run. It ends the
      // whole test, so later cases are not tried.
      ASSERT_FALSE(failed()) << c.name << "\n" << out;
      EXPECT_EQ(shape(R), c.shape) << c.name;
      EXPECT_EQ(values(R), c.values) << c.name;
    }
    CMNGLB.ERRFLG = 0;
  }
}

struct StoreCase {
  const char* name;
  std::function<void(Assign&)> program;   // stores into Z, a 3 x 3 matrix of 1..9
  std::vector<real64> after;              // Z afterwards
  int error;
};

TEST_F(Assign, SubscriptedStoresChangeTheRegionOrNothing) {
  const std::vector<real64> z = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The region's shape must match the value's exactly. Rows {1,3} of column 2 form a 2 x 1 region,
  // so {70;80} puts 70 at Z(1,2) and 80 at Z(3,2), while the row {70,80} is refused although it
  // also has two elements.
  const StoreCase cases[] = {
      {"Z({1,3},2) := {70;80}",
       [](Assign& t) { t.matrix(2, 1, {70, 80}); t.sub({1, 3}); t.sub({2}); t.store(t.R, 2); },
       {1, 70, 3, 4, 5, 6, 7, 80, 9}, 0},
      {"Z(2,:) := {0,0,0}",
       [](Assign& t) { t.matrix(1, 3, {0, 0, 0}); t.sub({2}); t.all(); t.store(t.R, 2); },
       {1, 2, 3, 0, 0, 0, 7, 8, 9}, 0},
      {"Z({1,3},2) := {70,80}",
       [](Assign& t) { t.matrix(1, 2, {70, 80}); t.sub({1, 3}); t.sub({2}); t.store(t.R, 2); },
       z, 12328},
      {"Z({1,3},2) := 5 (no spreading)",
       [](Assign& t) { t.con(5); t.sub({1, 3}); t.sub({2}); t.store(t.R, 2); }, z, 12328},
      {"Z({1,4},2) := {70;80}",
       [](Assign& t) { t.matrix(2, 1, {70, 80}); t.sub({1, 4}); t.sub({2}); t.store(t.R, 2); },
       z, 12329},
      {"Z(0,1) := 5", [](Assign& t) { t.con(5); t.sub({0}); t.sub({1}); t.store(t.R, 2); },
       z, 12329},
      {"Z(2) := 5", [](Assign& t) { t.con(5); t.sub({2}); t.store(t.R, 1); }, z, 12323},
      {"Z(X,1) := 5",
       [](Assign& t) { t.con(5); EMTVAR(t.X, t.W); t.sub({1}); t.store(t.R, 2); }, z, 12326},
      {"Z(1,U) := 5",
       [](Assign& t) { t.con(5); t.sub({1}); EMTVAR(t.U, t.W); t.store(t.R, 2); }, z, 12324},
      {"Z(1,1) := U",
       [](Assign& t) { EMTVAR(t.U, t.W); t.sub({1}); t.sub({1}); t.store(t.R, 2); }, z,
       12322},
  };
  for (const StoreCase& c : cases) {
    fresh();
    set(R, 3, 3, z);
    // R plays the part of Z, so it must be filled after fresh() and before the program runs.
    c.program(*this);
    run();
    const std::string out = text();
    if (c.error != 0) {
      EXPECT_TRUE(failed()) << c.name;
      EXPECT_TRUE(contains(out, std::to_string(c.error))) << c.name << "\n" << out;
    } else {
      EXPECT_FALSE(failed()) << c.name << "\n" << out;
    }
    // Checked after errors too. With rows {1,4} the first index is valid and the second is not, so
    // 70 must not have been written to row 1 before the error was found.
    EXPECT_EQ(values(R), c.after) << c.name;
    CMNGLB.ERRFLG = 0;
  }
}

// With one subscript on a column, the value must hold as many elements as the region: a
// row of two is not stored into one element.
TEST_F(Assign, AValueLargerThanTheRegionOfOneSubscriptIsRefused) {
  fresh();
  matrix(1, 2, {7, 8});
  sub({2});
  store(C, 1);
  run();
  EXPECT_TRUE(contains(text(), "12328")) << text();
  EXPECT_EQ(values(C), (std::vector<real64>{10, 20, 30, 40, 50}));
}

// A subscripted store does not create its target: U has no size to check the subscripts against,
// and it must stay undefined afterwards.
TEST_F(Assign, AStoreIntoAMatrixWithNoValueIsRefused) {
  fresh();
  con(5);
  sub({1});
  sub({1});
  store(U, 2);
  run();
  EXPECT_TRUE(contains(text(), "12331")) << text();
  EXPECT_EQ(ODKIND(W, U), OD_UNDEF);
}

// A value, or a subscript, that is the target itself is read from a copy: reading it while
// storing into it would see values already overwritten.
TEST_F(Assign, AMatrixAssignedIntoItselfIsReadBeforeItChanges) {
  fresh();
  set(R, 1, 2, {5, 6});
  EMTVAR(R, W);        // R({2,1}) := R swaps the two
  sub({2, 1});
  store(R, 1);
  EMTVAR(X, W);        // X := X keeps X
  assign(X);
  set(C, 1, 3, {3, 1, 2});
  matrix(1, 3, {7, 8, 9});   // C(C) := {7,8,9} uses C's old values as indices
  EMTVAR(C, W);
  store(C, 1);
  run();
  ASSERT_FALSE(failed()) << text();
  // The value 5 goes to R(2) and 6 to R(1). Without a copy, the first store would overwrite the 6
  // before it was read, and the result would be {5,5}.
  EXPECT_EQ(values(R), (std::vector<real64>{6, 5}));
  EXPECT_EQ(values(X), (std::vector<real64>{1, 2, 3, 4}));
  // The old indices 3, 1, 2 send 7 to C(3), 8 to C(1) and 9 to C(2). Read in place, the third
  // index would already have become 7, which is out of range.
  EXPECT_EQ(values(C), (std::vector<real64>{8, 9, 7}));
}

struct BuildCase {
  const char* name;
  std::function<void(Assign&)> program;   // leaves the constructed matrix in R
  std::vector<int32> shape;
  std::vector<real64> values;
  int error;
};

TEST_F(Assign, TheConstructorJoinsItemsAndStacksRows) {
  // Emits the items of each row followed by a row mark numbered from 1. The final count includes
  // the marks: {X,C} gives two items and one mark, so 3. The cases capture this lambda by
  // reference, so it must outlive them.
  auto items = [](Assign& t, std::initializer_list<std::initializer_list<int32>> rows) {
    int32 n = 0, row = 0;
    for (const auto& r : rows) {
      for (int32 od : r) {
        EMTVAR(od, t.W);
        ++n;
      }
      EMTROW(++row, t.W);
      ++n;
    }
    EMTCNS(n, t.W);
  };
  // Items in a row need equal row counts and stacked rows equal column counts. A 1 x 1 item is not
  // spread to fit: {X,S} with a 2 x 2 X is an error.
  const BuildCase cases[] = {
      {"{1,2;3,4}", [](Assign& t) { t.matrix(2, 2, {1, 2, 3, 4}); }, {2, 2}, {1, 2, 3, 4}, 0},
      {"{X,C2}",
       [&](Assign& t) { t.set(t.C, 2, 1, {7, 8}); items(t, {{t.X, t.C}}); }, {2, 3},
       {1, 2, 7, 3, 4, 8}, 0},
      {"{V3;M23}",
       [&](Assign& t) {
         t.set(t.V, 1, 3, {-1, -2, -3});
         t.set(t.M, 2, 3, {1, 2, 3, 4, 5, 6});
         items(t, {{t.V}, {t.M}});
       },
       {3, 3}, {-1, -2, -3, 1, 2, 3, 4, 5, 6}, 0},
      {"{X,S}",
       [&](Assign& t) { t.set(t.C, 1, 1, {9}); items(t, {{t.X, t.C}}); }, {}, {}, 12364},
      {"{V3;V2}",
       [&](Assign& t) {
         t.set(t.V, 1, 3, {1, 2, 3});
         t.set(t.C, 1, 2, {1, 2});
         items(t, {{t.V}, {t.C}});
       },
       {}, {}, 12365},
      {"{X,U}", [&](Assign& t) { items(t, {{t.X, t.U}}); }, {}, {}, 12363},
  };
  for (const BuildCase& c : cases) {
    fresh();
    c.program(*this);
    assign(R);
    run();
    const std::string out = text();
    if (c.error != 0) {
      EXPECT_TRUE(failed()) << c.name;
      EXPECT_TRUE(contains(out, std::to_string(c.error))) << c.name << "\n" << out;
      EXPECT_EQ(ODKIND(W, R), OD_UNDEF) << c.name;
    } else {
      ASSERT_FALSE(failed()) << c.name << "\n" << out;
      EXPECT_EQ(shape(R), c.shape) << c.name;
      EXPECT_EQ(values(R), c.values) << c.name;
    }
    CMNGLB.ERRFLG = 0;
  }
  // Relies on {X,U} being the last case, as its output is the one read here. Names are padded to
  // eight characters in the message.
  EXPECT_TRUE(contains(text(), "Matrix - 'U       ' is undefined"));
}

TEST_F(Assign, ReleaseMakesAMatrixUndefinedAndWarnsWhenItAlreadyIs) {
  fresh();
  EMTVAR(X, W);
  EMTOPR(OP_RELS, 1, W);
  // Drops the operand left by the release, so the next statement starts without it.
  EMTPOP(W);
  EMTVAR(U, W);        // never defined: a warning, and the program goes on
  EMTOPR(OP_RELS, 1, W);
  EMTPOP(W);
  matrix(1, 1, {4});
  assign(R);
  run();
  EXPECT_FALSE(failed()) << text();
  EXPECT_EQ(ODKIND(W, X), OD_UNDEF);
  EXPECT_EQ(values(R), std::vector<real64>{4});
  const std::string out = text();
  EXPECT_TRUE(contains(out, "Matrix - 'U       ' is undefined")) << out;
  EXPECT_TRUE(contains(out, "Warning 12490")) << out;

  EMTVAR(X, W);        // a later use of X
  assign(R);
  // There is no fresh() before this second run, so X is still undefined from the first. Reading it
  // is an error, whereas releasing an undefined matrix only warned.
  run();
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "Matrix - 'X       ' is undefined"));
  EXPECT_TRUE(contains(text(), "12492"));
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// Random two-subscript fetches and stores against a model of the matrix: index lists in any
// order and with repeats, whole rows or columns, indices out of range.
TEST_F(Assign, RandomSubscriptsAgreeWithAModel) {
  // The fixed seed lets a trial number printed on failure be reproduced with the same build.
  uint64_t seed = 99;
  auto next = [&](uint64_t bound) {
    // Only the high 31 bits of the state are used, because the low bits of such a generator repeat
    // after short cycles. The result lies in 0 to bound - 1.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int32>((seed >> 33) % bound);
  };
  struct Sub { bool all; std::vector<real64> idx; };
  auto make = [&](int32 bound) {
    Sub s{next(4) == 0, {}};
    const int32 k = 1 + next(4);
    // Draws 0 to bound, sometimes one more, plus a half that truncation must remove. For bound 3
    // the values run from 0.5 to 4.5, so indices 0 and 4 test both sides of the valid range 1 to
    // 3.
    for (int32 i = 0; i < k; ++i) s.idx.push_back(next(bound + 1) + (next(8) == 0 ? 1 : 0) + 0.5);
    return s;
  };
  auto emit = [&](const Sub& s) {
    if (s.all) {
      EMTEMP(W);
    } else if (s.idx.size() == 1) {
      con(s.idx[0]);
    } else {
      // Builds the list at run time through the constructor: three indices are three constants and
      // a row mark, so the count is 4.
      for (real64 x : s.idx) con(x);
      EMTROW(1, W);
      EMTCNS(static_cast<int32>(s.idx.size()) + 1, W);
    }
  };
  auto indices = [](const Sub& s, int32 bound, bool& ok) {
    std::vector<int32> out;
    if (s.all) {
      for (int32 i = 1; i <= bound; ++i) out.push_back(i);
      return out;
    }
    for (real64 x : s.idx) {
      const int32 i = static_cast<int32>(x);
      // The flag is only ever cleared here, so one variable set to true beforehand can collect the
      // verdict on rows and columns together. Bad indices are still kept in the list, which gives
      // the value its size.
      ok = ok && i >= 1 && i <= bound;
      out.push_back(i);
    }
    return out;
  };
  for (int32 trial = 0; trial < 300; ++trial) {
    fresh();
    const int32 r = 1 + next(5), c = 1 + next(5);
    std::vector<real64> m(size_t(r) * c);
    for (size_t i = 0; i < m.size(); ++i) m[i] = 100 + real64(i);
    set(M, r, c, m);
    const Sub rs = make(r), cs = make(c);
    bool ok = true;
    const std::vector<int32> ri = indices(rs, r, ok), ci = indices(cs, c, ok);
    const bool storing = next(2) == 0;
    std::vector<real64> value(ri.size() * ci.size());
    // Negative and all different, so a stored element cannot be mistaken for an old one, which is
    // 100 or more.
    for (size_t i = 0; i < value.size(); ++i) value[i] = -1.0 - real64(i);
    if (storing) {
      // The value goes on first, then the subscripts and the target.
      set(R, static_cast<int32>(ri.size()), static_cast<int32>(ci.size()), value);
      EMTVAR(R, W);
      emit(rs);
      emit(cs);
      store(M, 2);
    } else {
      emit(rs);
      emit(cs);
      fetch(M, 2);
      assign(R);
    }
    run();
    if (!ok) {
      EXPECT_TRUE(failed()) << "trial " << trial;
      EXPECT_TRUE(contains(text(), storing ? "12329" : "12354")) << text();
      EXPECT_EQ(values(M), m) << "trial " << trial;
      continue;
    }
    ASSERT_FALSE(failed()) << "trial " << trial << "\n" << text();
    if (storing) {
      std::vector<real64> expect = m;
      // Repeated indices are written in row order and the last one wins: row 1 with columns {2,2}
      // stores -1 and then -2 in the same element, leaving -2.
      for (size_t i = 0; i < ri.size(); ++i)
        for (size_t j = 0; j < ci.size(); ++j)
          expect[size_t(ri[i] - 1) * c + size_t(ci[j] - 1)] = value[i * ci.size() + j];
      EXPECT_EQ(values(M), expect) << "trial " << trial;
    } else {
      std::vector<real64> expect;
      for (int32 i : ri)
        for (int32 j : ci) expect.push_back(m[size_t(i - 1) * c + size_t(j - 1)]);
      EXPECT_EQ(shape(R), (std::vector<int32>{int32(ri.size()), int32(ci.size())}));
      EXPECT_EQ(values(R), expect) << "trial " << trial;
    }
  }
}

}  // namespace
}  // namespace mtc::test
