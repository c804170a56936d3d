// Scalar arithmetic in a running loop, where the executor carries 1 by 1 values in scratch
// slots: the sums must be exact whatever the work area's size, and a failing element must
// still get its message and end the program.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

// X is 1 x 1024 (1..8 repeated), Y, Z and V two, three and four rows of it: the loop mixes
// 1 by 1 elements of large matrices with scalar temporaries, and in a small work area Z and V
// take turns on the scratch file. Sum of X(1,K)**2 = 128 * 204; U = -1024*1025/8 + 2*512.
const char* kScalarLoop = R"(SET MXLOOPS=2000.
MATRIX.
COMPUTE X={1,2,3,4,5,6,7,8}.
LOOP K=1 TO 7.
COMPUTE X={X,X}.
END LOOP.
COMPUTE Y={X;X}.
COMPUTE Z={Y;X}.
COMPUTE V={Y;Y}.
COMPUTE S=0.
COMPUTE U=0.
LOOP K=1 TO 1024.
COMPUTE S=S+X(1,K)**2.
COMPUTE U=U-K/4+(Y(2,K)>=5)*2.
COMPUTE S=S+Z(3,K)-V(4,K).
END LOOP.
COMPUTE R={S,U}.
PRINT R.
END MATRIX.
)";

std::string line_after(const koratest::Result& r, const std::string& title) {
  for (size_t i = 0; i + 1 < r.lines.size(); ++i)
    if (r.lines[i] == title) return r.lines[i + 1];
  return std::string();
}

}  // namespace

TEST(MatrixScalarLoop, SumsAreExactInAnyWorkArea) {
  for (const std::string set : {"", "SET WORKSPACE=88.\n"}) {
    SCOPED_TRACE(set);
    const koratest::Result r = koratest::run(set + kScalarLoop);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(koratest::numbers(r.out).empty()) << r.out;
    EXPECT_EQ(line_after(r, "R"), "   26112 -130176") << r.out;
  }
}

// The division by zero at K=3 is the general path's to report, in a loop as outside one.
TEST(MatrixScalarLoop, AFailingElementStillEndsTheProgram) {
  const koratest::Result once = koratest::run("MATRIX.\nCOMPUTE Q=1/0.\nPRINT Q.\nEND MATRIX.\n");
  const koratest::Result looped = koratest::run(R"(MATRIX.
COMPUTE S=0.
LOOP K=1 TO 5.
COMPUTE Q=1/(K-3).
COMPUTE S=S+Q.
END LOOP.
PRINT S.
END MATRIX.
)");
  const std::vector<int> want = koratest::numbers(once.out);
  ASSERT_FALSE(want.empty()) << once.out;
  EXPECT_EQ(koratest::numbers(looped.out), want) << looped.out;
  EXPECT_TRUE(looped.has("--Error ends execution--")) << looped.out;
  EXPECT_EQ(line_after(looped, "S"), "") << looped.out;
}
