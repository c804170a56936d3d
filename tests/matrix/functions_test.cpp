// MATRIX programs that compute with the built-in functions, run through kora: the printed
// numbers against exact or independently computed values, and run-time errors of the
// functions ending the execution with their source line.
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

// The numbers printed on the lines under the title line, up to the first line that holds
// anything else.
std::vector<double> printed(const koratest::Result& r, const std::string& title) {
  std::vector<double> values;
  size_t k = 0;
  auto trim = [](const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  while (k < r.lines.size() && trim(r.lines[k]) != title) ++k;
  for (++k; k < r.lines.size(); ++k) {
    std::istringstream in(r.lines[k]);
    std::vector<double> row;
    std::string word;
    bool numbers = true;
    while (in >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      if (*end != '\0') numbers = false;
      row.push_back(v);
    }
    if (row.empty() || !numbers) break;
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << "value " << k;
}

}  // namespace

TEST(MatrixFunctions, ProgramOfLinearAlgebra) {
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE A = {4, 2; 2, 3}.\n"
      "COMPUTE H = MAKE(4, 4, 0).\n"
      "LOOP I = 1 TO 4.\n"
      "LOOP J = 1 TO 4.\n"
      "COMPUTE H(I, J) = 1 / (I + J - 1).\n"
      "END LOOP.\n"
      "END LOOP.\n"
      "PRINT INV(H).\n"
      "PRINT DET(A).\n"
      "PRINT SOLVE(A, {2; 1}).\n"
      "CALL EIGEN(A, V, L).\n"
      "PRINT L.\n"
      "PRINT SWEEP(A, 1).\n"
      "PRINT GINV({1, 2, 3; 4, 5, 6}).\n"
      "PRINT RANK(MAGIC(4)).\n"
      "PRINT CSUM(MAGIC(6)).\n"
      "PRINT GRADE({30, 10, 20, 10}).\n"
      "PRINT KRONEKER(IDENT(2), A).\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // The Hilbert matrix of order 4 has an integer inverse.
  expect_near(printed(r, "INV(H)"),
              {16, -120, 240, -140, -120, 1200, -2700, 1680, 240, -2700, 6480, -4200, -140, 1680,
               -4200, 2800},
              1e-6);
  expect_near(printed(r, "DET(A)"), {8}, 1e-9);
  expect_near(printed(r, "SOLVE(A,{2;1})"), {0.5, 0}, 1e-9);
  // Eigenvalues of (4 2; 2 3): (7 +- sqrt(17)) / 2, largest first.
  expect_near(printed(r, "L"), {(7 + std::sqrt(17.0)) / 2, (7 - std::sqrt(17.0)) / 2}, 1e-8);
  expect_near(printed(r, "SWEEP(A,1)"), {0.25, 0.5, -0.5, 2}, 1e-9);
  expect_near(printed(r, "GINV({1,2,3;4,5,6})"),
              {-17.0 / 18, 4.0 / 9, -1.0 / 9, 1.0 / 9, 13.0 / 18, -2.0 / 9}, 1e-9);
  // MAGIC(4) is singular: rank 3.
  expect_near(printed(r, "RANK(MAGIC(4))"), {3}, 0);
  expect_near(printed(r, "CSUM(MAGIC(6))"), {111, 111, 111, 111, 111, 111}, 0);
  expect_near(printed(r, "GRADE({30,10,20,10})"), {4, 1, 3, 2}, 0);
  expect_near(printed(r, "KRONEKER(IDENT(2),A)"),
              {4, 2, 0, 0, 2, 3, 0, 0, 0, 0, 4, 2, 0, 0, 2, 3}, 0);
}

TEST(MatrixFunctions, RunTimeErrorsEndTheExecution) {
  struct Case {
    const char* statement;
    int message;
  };
  const Case cases[] = {
      {"COMPUTE X = LN({1, 0})", 12386},
      {"COMPUTE X = INV({1, 2; 2, 4})", 12417},
      {"COMPUTE X = {1, 2, 3} + {1; 2; 3}", 12348},
      {"COMPUTE X = MAGIC(2)", 12418},
      {"COMPUTE X = CHOL({1, 2; 2, 1})", 12389},
      {"COMPUTE X = {1, 2; 3, 4} ** 4294967298", 12482},
      // Sizes are worked out in 64 bits: no wrapped product reaches the workspace.
      {"COMPUTE X = MAKE(1E9, 1E9, 0)", 14335},
      {"COMPUTE X = IDENT(100000)", 12477},
      {"COMPUTE X = KRONEKER(MAKE(50000, 1, 1), MAKE(50000, 1, 1))", 12477},
      {"COMPUTE X = 1:1E10", 12574},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const koratest::Result r = koratest::run(std::string("MATRIX.\nCOMPUTE Y = 1.\n") + c.statement +
                                             ".\nPRINT Y.\nEND MATRIX.\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has(">Error encountered in source line #     3")) << r.out;
    EXPECT_TRUE(r.has("Error " + std::to_string(c.message) + ":")) << r.out;
    EXPECT_TRUE(r.has("--Error ends execution--"));
    EXPECT_FALSE(r.has("\nY\n")) << "the statement after the error ran";
  }
}

// Every operator and function whose result can leave the range of real64 reports its own
// error, and the statement stores nothing: the PRINT after it never runs.
TEST(MatrixFunctions, ResultsBeyondTheRangeAreErrorsOfTheirOperator) {
  const std::string big = "{1.5E308, 1E308; 1E308, 1.5E308}";
  const struct {
    std::string expression;
    int message;
  } cases[] = {
      {"{1E308, 2} + {1E308, 1}", 14370},
      {"1E308 + 1E308", 14370},
      {"{1E308, 2} - {-1E308, 1}", 14371},
      {"-1E308 - 1E308", 14371},
      {"{1E308, 2} &* {10, 1}", 14372},
      {"{1E308, 2} * 10", 14372},
      {"1E308 * 10", 14372},
      {"{1E308, 2} / {1E-10, 1}", 14373},
      {"{1E308, 2} &/ {1E-10, 1}", 14373},
      {"1E308 / 0.1", 14373},
      {"{1E200, 1; 1, 1} * {1E200, 1; 1, 1}", 14374},
      {"{1E200, 1; 1, 1} ** 2", 14375},
      {"CSSQ({1E200; 1})", 14376},
      {"CSUM({1E308; 1E308})", 14377},
      {"MSSQ({1E200; 1})", 14378},
      {"MSUM({1E308; 1E308})", 14379},
      {"RSSQ({1E200, 1})", 14380},
      {"RSUM({1E308, 1E308})", 14381},
      {"EVAL(" + big + ")", 14387},
      {"SVAL(" + big + ")", 14388},
      {"SSCP({1E200, 1})", 14390},
      {"KRONEKER({1E200}, {1E200})", 14392},
      {"TRACE({1E308, 0; 0, 1E308})", 14393},
      {"SWEEP({1E-308, 1E10; 1E10, 1}, 1)", 14394},
      {"EXP(1000)", 12306},
      {"1E308 &** 2", 12570},
      {"DET({1E200, 0; 0, 1E200})", 12475},
  };
  for (const auto& c : cases) {
    const koratest::Result r = koratest::run("MATRIX.\nCOMPUTE X = " + c.expression +
                                             ".\nPRINT X.\nEND MATRIX.\n");
    EXPECT_EQ(r.status, 1) << c.expression << "\n" << r.out;
    EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{c.message}) << c.expression << "\n"
                                                                     << r.out;
    EXPECT_FALSE(r.has("***")) << c.expression;
  }
  for (const char* call : {"CALL EIGEN(B, V, L).\nPRINT L.\n", "CALL SVD(B, U, Q, V).\nPRINT Q.\n"}) {
    const koratest::Result r =
        koratest::run("MATRIX.\nCOMPUTE B = " + big + ".\n" + call + "END MATRIX.\n");
    EXPECT_EQ(koratest::numbers(r.out), std::vector<int>{call[5] == 'E' ? 14385 : 14386})
        << r.out;
  }
}

// Near the top of the range the decompositions still give the values: the symmetric matrix
// 1E307 {15, 1; 1, 1.5} has the eigenvalues and singular values 1E307 (16.5 +- sqrt(186.25)) / 2.
TEST(MatrixFunctions, DecompositionsOfVeryLargeMatrices) {
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE B = {1.5E308, 1E307; 1E307, 1.5E307}.\n"
      "PRINT EVAL(B).\n"
      "CALL EIGEN(B, V, L).\n"
      "PRINT L.\n"
      "PRINT SVAL(B).\n"
      "PRINT RANK({1.5E308, 1E308; 1E308, 1.5E308}).\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const double root = std::sqrt(186.25);
  const std::vector<double> want = {(16.5 + root) / 20, (16.5 - root) / 20};
  for (const char* title : {"EVAL(B)", "L", "SVAL(B)"}) {
    // The values are printed under a common factor: "10 ** 308   X" on the line below the title.
    size_t k = 0;
    while (k < r.lines.size() && r.lines[k] != title) ++k;
    ASSERT_LT(k + 3, r.lines.size()) << title << "\n" << r.out;
    EXPECT_NE(r.lines[k + 1].find("10 ** 308"), std::string::npos) << r.out;
    expect_near({std::stod(r.lines[k + 2]), std::stod(r.lines[k + 3])}, want, 1e-8);
  }
  expect_near(printed(r, "RANK({1.5E308,1E308;1E308,1.5E308})"), {2}, 0);
}
