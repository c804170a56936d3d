// The compiler's tables in the work area: the symbol table's chains and growth, and the
// allocation of every table at the first compile call when the work area is short.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "compile_fixture.h"

namespace {

using namespace mtc;
using mtctest::compile;

// A fresh symbol table in a work area of its own; released by the destructor.
struct SymbolTable {
  void* W;
  SymbolTable() {
    host::work_init(1 << 20);
    W = host::work_base();
    host::work_call_begin();
    MXZERO();
    INTSYM(W);
  }
  ~SymbolTable() {
    RELCTB(W);
    EXPECT_EQ(host::work_call_end(), 0);
  }
  int32 enter(const std::string& name) {
    char text[8];
    std::memset(text, ' ', 8);
    std::memcpy(text, name.data(), std::min<size_t>(8, name.size()));
    int32 entry = 0;
    EXPECT_TRUE(SYMENT(text, entry, W)) << name;
    return entry;
  }
  static int32 home(const std::string& name) {
    int32 h = 0;
    for (size_t i = 0; i < 8; ++i) h += i < name.size() ? std::toupper(name[i]) : ' ';
    return h % 17 + 1;
  }
};

TEST(MatrixSymbols, BuiltinsAreFoundWhateverTheCase) {
  SymbolTable t;
  const int32 abs = t.enter("abs");
  EXPECT_EQ(t.enter("Abs"), abs);
  EXPECT_EQ(SYTYP(t.W, abs), SY_FUNCTION);
  EXPECT_EQ(SYOP(t.W, abs), 27);
  EXPECT_EQ(SYBI(t.W, abs), 1);
  const int32 svd = t.enter("SVD");
  EXPECT_EQ(SYTYP(t.W, svd), SY_ROUTINE);
  EXPECT_EQ(SYNRG(t.W, svd), 4);
  EXPECT_EQ(SYNRG(t.W, t.enter("IDENT")), 102);
  EXPECT_EQ(SYOP(t.W, t.enter("T")), SYOP(t.W, t.enter("TRANSPOS")));
  EXPECT_EQ(t.enter("EOF"), MXCMN.STEOF);
}

TEST(MatrixSymbols, NewNamesTakeTheirHomeOrTheNextOverflowEntry) {
  SymbolTable t;
  // Names sharing one chain: the first takes the home entry when it is free, later ones
  // the overflow entries in order.
  const std::string base = "Q";
  const int32 home = SymbolTable::home(base);
  const bool free = std::memcmp(SYNAM(t.W, home), "--UNDEF-", 8) == 0;
  const int32 next = MXCMN.STNEXT;
  const int32 first = t.enter(base);
  EXPECT_EQ(first, free ? home : next);
  // "Q" and a name with the same character sum land in one chain.
  const int32 second = t.enter("P!");   // 'P' + '!' = 'Q' + ' '
  EXPECT_EQ(SymbolTable::home("P!"), home);
  EXPECT_EQ(second, free ? next : next + 1);
  EXPECT_EQ(SYTYP(t.W, second), SY_NEW);
}

TEST(MatrixSymbols, TheTableGrowsAndKeepsItsEntries) {
  SymbolTable t;
  std::vector<int32> entries;
  for (int i = 0; i < 200; ++i) entries.push_back(t.enter(std::string("V").append(std::to_string(i))));
  EXPECT_EQ(MXCMN.STCAP, 280);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(t.enter(std::string("V").append(std::to_string(i))), entries[i]) << i;
  EXPECT_EQ(SYTYP(t.W, t.enter("ABS")), SY_FUNCTION);   // the built-ins survive the growth
}

TEST(MatrixSymbols, NamesAreEightCharactersLong) {
  const auto r = compile("COMPUTE ABCDEFGHIJ = 1.\nCOMPUTE ABCDEFGHXY = 2.\n");
  EXPECT_EQ(r.code, (std::vector<std::string>{"CON 1", "VAR 1", "OP 1/0", "CON 2", "VAR 1",
                                               "OP 1/0"}));
}

TEST(MatrixTables, AShortWorkAreaStopsTheCompileCleanly) {
  // Every size from too small for the first table to enough for all of them.
  int failures = 0;
  for (int64_t bytes = 4096; bytes <= 96 * 1024; bytes += 4096) {
    const auto r = compile("COMPUTE A = {1,2;3,4}.\nPRINT A.\n", false, bytes);
    EXPECT_EQ(r.leaked, 0) << bytes;
    if (r.failed) {
      ++failures;
      EXPECT_EQ(r.messages, std::vector<int>{12569}) << bytes << r.listing;
      EXPECT_TRUE(r.has("Rest of MATRIX input skipped.")) << bytes << r.listing;
      EXPECT_TRUE(r.code.empty()) << bytes;
    } else {
      EXPECT_EQ(r.code.size(), 5u) << bytes << r.listing;
    }
  }
  EXPECT_GT(failures, 3);
  EXPECT_FALSE(compile("PRINT 1.\n", false, 96 * 1024).failed);
}

}  // namespace
