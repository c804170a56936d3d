// Damaged programs: statements cut at every token, and statements of every kind put where
// they do not belong. Each compiles or fails with messages, leaves no block behind, and
// never leaves a pending jump in a program that compiled.
#include <gtest/gtest.h>
#include <sstream>
#include "compile_fixture.h"

namespace {

using mtctest::compile;

// Openers, closers and branches of LOOP and DO IF stand among plain statements, so combining them
// gives unmatched and crossed structures. Blanks mark the places where the cutting test may cut.
const char* const kStatements[] = {
    "COMPUTE A(1,2) = {1, 2; 3, 4} * B` ** 2 &* -C(:, 1:3:1).",
    "LOOP I = 1 TO 10 BY 2 IF A(I) > 0.",
    "END LOOP IF NOT (A = 3 OR B <> 2 XOR C).",
    "DO IF A GE 1 AND B.",
    "ELSE IF A LT 0.",
    "ELSE.",
    "END IF.",
    "IF (A > 0)) COMPUTE B = IDENT(3, 4).",
    "BREAK.",
    "CALL EIGEN(A, V, L).",
    "CALL ERROR(7).",
    "RELEASE A, B.",
    "PRINT (A + B) /FORMAT='F8.2' /TITLE='Sum' /RNAMES=R /CLABELS=A B C.",
    "DISPLAY DICTIONARY /STATUS.",
    "READ X /FILE='d.txt' /FIELD=1 TO 8 BY 2 /SIZE={3,1}.",
    "WRITE X /OUTFILE='w.txt' /FIELD=1 TO 10 /HOLD.",
    "GET X /FILE=* /VARIABLES=A TO C /MISSING=OMIT.",
    "SAVE X /OUTFILE=* /NAMES=N.",
    "MGET /TYPE=CORR.",
    "MSAVE M /TYPE=COV /OUTFILE=*.",
    "END MATRIX.",
};

// The words of a statement, joined back with blanks.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// The last word, which carries the period, is always dropped and a new period added, so "END IF."
// is tried as "END.". One-word statements such as "BREAK." have no shorter form and are skipped.
// The COMPUTE that follows makes the compiler carry on after the damage.
TEST(MatrixRobustness, StatementsCutAtEveryWordCompileOrFailCleanly) {
  for (const char* statement : kStatements) {
    const auto w = words(statement);
    for (size_t keep = 1; keep < w.size(); ++keep) {
      std::string cut;
      for (size_t i = 0; i < keep; ++i) cut += (i ? " " : "") + w[i];
      const auto r = compile(cut + ".\nCOMPUTE Z = 1.\n");
      EXPECT_EQ(r.leaked, 0) << cut;
      if (r.failed) { EXPECT_FALSE(r.messages.empty()) << cut << r.listing; }
      if (!r.failed) {
        for (const std::string& line : r.code)
          EXPECT_EQ(line.find("pending"), std::string::npos) << cut << r.listing;
      }
    }
  }
}

// All 441 ordered pairs run in both modes, each with a third statement picked by the sum of the
// indices: 1 and 3 give LOOP, DO IF, then ELSE IF.
TEST(MatrixRobustness, StatementsInEveryOrderCompileOrFailCleanly) {
  const size_t n = std::size(kStatements);
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b) {
      const std::string program = std::string(kStatements[a]) + "\n" + kStatements[b] + "\n" +
                                  kStatements[(a + b) % n] + "\n";
      for (bool stmode : {false, true}) {
        const auto r = compile(program, stmode);
        EXPECT_EQ(r.leaked, 0) << program;
        if (r.failed) { EXPECT_FALSE(r.messages.empty()) << program << r.listing; }
        // Pending jumps are checked only for whole programs, since in statement mode the listed
        // code is just what the stack holds after the last call.
        if (!r.failed && !stmode) {
          for (const std::string& line : r.code)
            EXPECT_EQ(line.find("pending"), std::string::npos) << program << r.listing;
        }
      }
    }
  }
}

}  // namespace
