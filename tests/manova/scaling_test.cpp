// Badly scaled data through kora: the certified one-way sets with a large constant added to
// every value, and a multivariate covariance design whose values survive the shift exactly.
// A shifted decimal such as 1000000000001.4 is read as the nearest binary real, which is not
// the decimal itself; the values held here are those of exact rational arithmetic on the
// values as read (computed apart), and where the shift is exact nothing printed may change.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;

// The data lines of a NIST analysis-of-variance file, each value plus the shift.
std::string shifted_data(const std::string& name, double shift) {
  std::ifstream in(std::string(KORA_SOURCE_DIR) + "/tests/data/nist-anova/" + name + ".dat");
  std::string text, line;
  bool data = false;
  std::ostringstream out;
  while (std::getline(in, line)) {
    if (line.rfind("Data:", 0) == 0) {
      out.str("");
      data = true;
      continue;
    }
    std::istringstream words(line);
    int group;
    double y;
    if (data && words >> group >> y) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%d %.1f\n", group, y + shift);
      out << buf;
    }
  }
  return out.str();
}

std::string row(const char* label, const char* ss, int df, const char* ms, const char* f,
                const char* sig) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " %-20s%11s %7d %9s", label, ss, df, ms);
  std::string s = buf;
  if (f) {
    std::snprintf(buf, sizeof buf, " %9s %9s", f, sig);
    s += buf;
  }
  return s + "\n";
}

struct Shifted {
  const char* name;
  double shift;
  int groups, dfw;
  const char *ssw, *msw, *ssb, *msb, *f;
};

// Exact arithmetic on the shifted values as read; the certified values are 1.80 / 1.68 / 21,
// 18.00 / 16.08 / 201 and 180.00 / 160.08 / 2001.
const Shifted kShifted[] = {
    {"SmLs01", 1e12, 9, 180, "1.80", "0.01", "1.68", "0.21", "21.00"},
    {"SmLs01", 1e13, 9, 180, "1.80", "0.01", "1.68", "0.21", "21.01"},
    {"SmLs02", 1e12, 9, 1800, "18.00", "0.01", "16.08", "2.01", "201.01"},
    {"SmLs02", 1e13, 9, 1800, "18.02", "0.01", "16.11", "2.01", "201.20"},
    {"SmLs03", 1e12, 9, 18000, "180.01", "0.01", "160.10", "20.01", "2001.13"},
    {"SmLs03", 1e13, 9, 18000, "180.16", "0.01", "160.39", "20.05", "2003.12"},
};

TEST(BadlyScaled, CertifiedSetsShiftedByALargeConstant) {
  for (const Shifted& t : kShifted) {
    SCOPED_TRACE(std::string(t.name) + " + " + std::to_string(t.shift));
    const std::string data = shifted_data(t.name, t.shift);
    ASSERT_FALSE(data.empty());
    const Result r = run("DATA LIST FREE / G Y.\nBEGIN DATA\n" + data + "END DATA.\n" +
                         "MANOVA Y BY G(1," + std::to_string(t.groups) + ") /DESIGN.\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(row("WITHIN CELLS", t.ssw, t.dfw, t.msw, nullptr, nullptr))) << r.out;
    EXPECT_TRUE(r.has(row("G", t.ssb, t.groups - 1, t.msb, t.f, "0.000"))) << r.out;
  }
}

// The feeding trial with its values on quarters, so that adding 1E12 or 1E13 loses nothing.
std::string feeding(double shift) {
  static const double kData[][5] = {
      {1, 1, 20.25, 9.25, 31.0},  {1, 1, 21.5, 9.75, 32.5},  {1, 1, 19.0, 8.75, 30.25},
      {1, 2, 22.25, 8.75, 31.0},  {1, 2, 20.75, 8.0, 29.5},  {2, 1, 19.75, 10.5, 33.0},
      {2, 1, 22.0, 11.5, 34.75},  {2, 1, 20.5, 11.0, 33.5},  {2, 1, 22.5, 11.75, 35.25},
      {2, 2, 21.0, 10.0, 32.0},   {2, 2, 19.5, 9.5, 31.0},   {2, 2, 20.0, 9.5, 31.75},
      {3, 1, 21.0, 12.0, 36.0},   {3, 1, 21.75, 12.5, 37.0}, {3, 2, 19.75, 11.0, 34.25},
      {3, 2, 22.0, 12.0, 35.5},   {3, 2, 21.25, 11.5, 35.0}, {3, 2, 20.25, 11.0, 34.5}};
  std::string s = "DATA LIST FREE / DIET SEX START GAIN FEED.\nBEGIN DATA\n";
  for (const auto& c : kData) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.0f %.0f %.2f %.2f %.2f\n", c[0], c[1], c[2] + shift,
                  c[3] + shift, c[4] + shift);
    s += buf;
  }
  return s + "END DATA.\n";
}

// The listing from the first test on, which a common shift of the data must leave alone.
std::string tests_part(const std::string& out) {
  const size_t at = out.find("EFFECT ..");
  return at == std::string::npos ? "" : out.substr(at);
}

TEST(BadlyScaled, MultivariateCovarianceDesignUnchangedByAnExactShift) {
  const std::string command =
      "MANOVA GAIN FEED BY DIET(1,3) SEX(1,2) WITH START /PRINT=SIGNIF(STEPDOWN)\n"
      " /DESIGN=DIET SEX DIET BY SEX.\n";
  const Result plain = run(feeding(0) + command);
  EXPECT_EQ(plain.status, 0) << plain.out;
  const std::string want = tests_part(plain.out);
  ASSERT_FALSE(want.empty()) << plain.out;
  for (const double shift : {1e12, 1e13}) {
    const Result r = run(feeding(shift) + command);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(tests_part(r.out), want) << shift;
  }
}

// A covariate with a large mean and a small spread over many cases is no linear dependence:
// a pivot tolerance scaled by (mean * total weight)^2, as the squared sum of 5,000 values near
// 50 would give (1E-8 * 6.25E10 = 625 against a pivot near 450), would drop it. The pivot is
// judged against the covariate's own sums of squares.
TEST(BadlyScaled, LargeMeanCovariateIsKept) {
  std::string data = "DATA LIST FREE / G X Y.\nBEGIN DATA\n";
  unsigned state = 12345;
  auto uniform = [&state]() {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xFFFF) / 65536.0;
  };
  for (int i = 0; i < 5000; ++i) {
    const double x = 50.0 + 0.52 * (uniform() - 0.5) * 2.0;
    const double y = 2.0 + 0.5 * x + 0.1 * (uniform() - 0.5);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %.4f %.4f\n", i % 2 + 1, x, y);
    data += buf;
  }
  const Result r = run(data + "END DATA.\nMANOVA Y BY G(1,2) WITH X /DESIGN.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("LINEARLY DEPENDENT")) << r.out;
  EXPECT_TRUE(r.has("\n REGRESSION ")) << r.out;
}

// Working about an offset is for designs whose first column is 1 in every cell. A SPECIAL
// contrast whose rows do not sum to zero gives another first column; its estimates must be
// the least-squares coefficients of its own basis (computed apart: 12.5 and 15.0).
TEST(BadlyScaled, SpecialContrastWithoutZeroSumsKeepsItsEstimates) {
  const Result r = run(
      "DATA LIST FREE / A Y.\nBEGIN DATA\n"
      "1 12  1 13  2 15  2 16  2 14  3 18  3 19  3 17  3 20\nEND DATA.\n"
      "MANOVA Y BY A(1,3) /CONTRAST(A)=SPECIAL(1 1 1  1 0 0  0 1 0)"
      " /PRINT=PARAMETERS(ESTIM) /DESIGN.\n");
  EXPECT_TRUE(r.has("\n        2      12.5000000000 ")) << r.out;
  EXPECT_TRUE(r.has("\n        3      15.0000000000 ")) << r.out;
}

}  // namespace
