// The LL(1) selection table computed from the productions: its size, its freedom from
// conflicts, and the entries the error codes of the parser rely on.
#include <gtest/gtest.h>
#include "matrix/core/compiler.h"

namespace {

using namespace mtc;

TEST(MatrixGrammar, TableHasTheSizeOfTheGrammarAndNoConflicts) {
  EXPECT_EQ(LLRHSCOUNT(), 578);
  EXPECT_EQ(LLPAIRS(), 2114);
  EXPECT_FALSE(LLCONFLICTS());
}

struct Selection {
  int32 nonterminal, terminal, production;
};

TEST(MatrixGrammar, SelectsTheExpectedProductions) {
  const Selection kCases[] = {
      {189, T_EOP, 273},      // an empty program
      {82, T_COMPUTE, 8},     // every statement starts with its action, then its body
      {84, T_LOOP, 23},
      {110, T_SLASH, 35},     // PRINT without operand, a subcommand follows
      {110, T_EOL, 35},
      {110, T_IDENT, 34},
      {179, T_LPAREN, 189},   // a parenthesised list behind a primary
      {179, T_RPAREN, 190},   // anything else ends the postfix
      {186, T_MATRIX, 213},   // keywords are names
      {142, T_EOL, 129},      // END alone
      {145, T_EOL, 144},      // LOOP without IF
  };
  for (const Selection& s : kCases)
    EXPECT_EQ(LLSELECT(s.nonterminal, s.terminal), s.production)
        << s.nonterminal << " with " << s.terminal;
  EXPECT_EQ(LLSELECT(186, T_NOT), 0);   // NOT, AND, OR, XOR, TO, BY and MGET are no names
  EXPECT_EQ(LLSELECT(186, T_TO), 0);
  EXPECT_EQ(LLSELECT(186, T_MGET), 0);
}

}  // namespace
