// NLR against the certified values of the NIST nonlinear regression data sets, from both
// starting points: estimates, standard errors, residual sum of squares and residual SD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kora_run.h"

namespace {

const std::string kData = std::string(KORA_SOURCE_DIR) + "/tests/data/nist-nls/";

struct Problem {
  const char* file;
  const char* variables;     // as the data columns stand
  const char* dependent;     // a transformation of Y when the model is of LN(Y)
  const char* model;
  std::vector<const char*> derivatives;   // analytic derivatives where differences are too rough
  // The residuals lie at the rounding of double precision: the standard errors and the
  // residual sum of squares rest on that rounding and are checked only to 1 %.
  bool rounding = false;
};
// A test's name in the listing of tests is the problem's, not a dump of these fields.
void PrintTo(const Problem& p, std::ostream* out) { *out << p.file; }

const char* kDen = "(1+B5*X+B6*X**2+B7*X**3)";
const char* kNum = "(B1+B2*X+B3*X**2+B4*X**3)";
const std::string kHahnD5 = std::string("-") + kNum + "*X/" + kDen + "**2";
const std::string kHahnD6 = std::string("-") + kNum + "*X**2/" + kDen + "**2";
const std::string kHahnD7 = std::string("-") + kNum + "*X**3/" + kDen + "**2";
const std::string kHahnD1 = std::string("1/") + kDen;
const std::string kHahnD2 = std::string("X/") + kDen;
const std::string kHahnD3 = std::string("X**2/") + kDen;
const std::string kHahnD4 = std::string("X**3/") + kDen;

const std::vector<const char*> kLanczos = {"EXP(-B2*X)", "-B1*X*EXP(-B2*X)", "EXP(-B4*X)",
                                           "-B3*X*EXP(-B4*X)", "EXP(-B6*X)", "-B5*X*EXP(-B6*X)"};
const char* kThreeExp = "B1*EXP(-B2*X) + B3*EXP(-B4*X) + B5*EXP(-B6*X)";

const Problem kProblems[] = {
    {"Chwirut1", "Y X", nullptr, "EXP(-B1*X)/(B2+B3*X)", {}},
    {"Chwirut2", "Y X", nullptr, "EXP(-B1*X)/(B2+B3*X)", {}},
    {"DanWood", "Y X", nullptr, "B1*X**B2", {}},
    {"Gauss1", "Y X", nullptr,
     "B1*EXP(-B2*X) + B3*EXP(-(X-B4)**2/B5**2) + B6*EXP(-(X-B7)**2/B8**2)", {}},
    {"Gauss2", "Y X", nullptr,
     "B1*EXP(-B2*X) + B3*EXP(-(X-B4)**2/B5**2) + B6*EXP(-(X-B7)**2/B8**2)", {}},
    {"Hahn1", "Y X", nullptr, "(B1+B2*X+B3*X**2+B4*X**3)/(1+B5*X+B6*X**2+B7*X**3)",
     {kHahnD1.c_str(), kHahnD2.c_str(), kHahnD3.c_str(), kHahnD4.c_str(), kHahnD5.c_str(),
      kHahnD6.c_str(), kHahnD7.c_str()}},
    {"Kirby2", "Y X", nullptr, "(B1 + B2*X + B3*X**2)/(1 + B4*X + B5*X**2)", {}},
    {"Lanczos3", "Y X", nullptr, kThreeExp, kLanczos},
    {"Misra1a", "Y X", nullptr, "B1*(1-EXP(-B2*X))", {}},
    {"Misra1b", "Y X", nullptr, "B1*(1-(1+B2*X/2)**(-2))", {}},
    {"Nelson", "Y X1 X2", "LY = LN(Y)", "B1 - B2*X1*EXP(-B3*X2)", {}},
    {"Misra1c", "Y X", nullptr, "B1*(1-(1+2*B2*X)**(-.5))", {}},
    {"Misra1d", "Y X", nullptr, "B1*B2*X*((1+B2*X)**(-1))", {}},
    {"BoxBOD", "Y X", nullptr, "B1*(1-EXP(-B2*X))", {"1-EXP(-B2*X)", "B1*X*EXP(-B2*X)"}},
    {"Rat42", "Y X", nullptr, "B1/(1+EXP(B2-B3*X))", {}},
    {"Rat43", "Y X", nullptr, "B1/((1+EXP(B2-B3*X))**(1/B4))", {}},
    {"MGH09", "Y X", nullptr, "B1*(X**2+X*B2)/(X**2+X*B3+B4)", {}},
    {"MGH10", "Y X", nullptr, "B1*EXP(B2/(X+B3))",
     {"EXP(B2/(X+B3))", "B1*EXP(B2/(X+B3))/(X+B3)", "-B1*B2*EXP(B2/(X+B3))/(X+B3)**2"}},
    {"MGH17", "Y X", nullptr, "B1+B2*EXP(-X*B4)+B3*EXP(-X*B5)",
     {"1", "EXP(-X*B4)", "EXP(-X*B5)", "-B2*X*EXP(-X*B4)", "-B3*X*EXP(-X*B5)"}},
    {"Eckerle4", "Y X", nullptr, "(B1/B2)*EXP(-0.5*((X-B3)/B2)**2)", {}},
    {"Lanczos1", "Y X", nullptr, kThreeExp, kLanczos, true},
    {"Lanczos2", "Y X", nullptr, kThreeExp, kLanczos},
};

struct Certified {
  std::vector<double> start[2], value, se;
  double rss = 0, rsd = 0;
  std::string data;
};

Certified read(const std::string& name) {
  Certified c;
  std::ifstream in(kData + name + ".dat");
  const std::regex param(R"(\s*b\d+\s*=\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*)");
  const std::regex rss(R"(Residual Sum of Squares:\s+(\S+).*)");
  const std::regex rsd(R"(Residual Standard Deviation:\s+(\S+).*)");
  const std::regex data(R"(\s*Data:\s+y\s.*)");
  bool in_data = false;
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (in_data) {
      if (line.find_first_not_of(' ') != std::string::npos) c.data += line + "\n";
    } else if (std::regex_match(line, m, param)) {
      c.start[0].push_back(std::stod(m[1]));
      c.start[1].push_back(std::stod(m[2]));
      c.value.push_back(std::stod(m[3]));
      c.se.push_back(std::stod(m[4]));
    } else if (std::regex_match(line, m, rss)) {
      c.rss = std::stod(m[1]);
    } else if (std::regex_match(line, m, rsd)) {
      c.rsd = std::stod(m[1]);
    } else if (std::regex_match(line, data)) {
      in_data = true;
    }
  }
  return c;
}

std::string commands(const Problem& p, const Certified& c, int start, const std::string& criteria,
                     const std::string& procedure = "NLR") {
  std::ostringstream s;
  s.precision(17);
  s << "DATA LIST FREE / " << p.variables << ".\nBEGIN DATA\n" << c.data << "END DATA.\n";
  if (p.dependent) s << "COMPUTE " << p.dependent << ".\n";
  s << "MODEL PROGRAM";
  for (size_t k = 0; k < c.value.size(); ++k) s << " B" << k + 1 << "=" << c.start[start][k];
  s << ".\nCOMPUTE PRED = " << p.model << ".\n";
  if (!p.derivatives.empty()) {
    s << "DERIVATIVES.\n";
    for (size_t k = 0; k < p.derivatives.size(); ++k)
      s << "COMPUTE D.B" << k + 1 << " = " << p.derivatives[k] << ".\n";
  }
  s << procedure << " " << (p.dependent ? "LY" : "Y") << criteria << ".\n";
  return s.str();
}

// The printed value agrees with the certified one to 6 significant digits, or, where the
// column holds only 6, to the last digit shown.
::testing::AssertionResult agrees(const std::string& printed, double certified) {
  const double value = std::stod(printed);
  const double error = std::fabs(value - certified);
  if (error <= 1e-6 * std::fabs(certified)) return ::testing::AssertionSuccess();
  std::string mantissa = printed.substr(0, printed.find('E'));
  int exponent = printed.find('E') == std::string::npos ? 0 : std::stoi(printed.substr(printed.find('E') + 1));
  const size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  int digits = 0;
  bool leading = true;
  for (char ch : mantissa) {
    if (ch < '0' || ch > '9') continue;
    if (ch != '0') leading = false;
    if (!leading) ++digits;
  }
  const double unit = std::pow(10.0, exponent - decimals);
  if (digits >= 6 && error <= 0.51 * unit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << printed << " against " << certified;
}

// A standard error or sum of squares that rests on rounding agrees to 1 %.
::testing::AssertionResult residualAgrees(const Problem& p, const std::string& printed,
                                          double certified) {
  if (!p.rounding) return agrees(printed, certified);
  if (std::fabs(std::stod(printed) - certified) <= 0.01 * std::fabs(certified))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << printed << " against " << certified;
}

struct Fit {
  std::vector<std::string> estimate, se;
  std::string rss, rms;
};

Fit results(const koratest::Result& r) {
  Fit f;
  const std::regex row(R"(  B\d+\s+(\S+)\s+(\S+)\s+\S+\s+\S+)");
  const std::regex residual(R"(  Residual\s+\d+\s+(\S+)\s+(\S+))");
  std::smatch m;
  for (const std::string& line : r.lines) {
    // The rows of the correlation matrix would read as estimates with four parameters.
    if (line.find("Correlation Matrix") != std::string::npos) break;
    if (std::regex_match(line, m, row)) {
      f.estimate.push_back(m[1]);
      f.se.push_back(m[2]);
    } else if (std::regex_match(line, m, residual)) {
      f.rss = m[1];
      f.rms = m[2];
    }
  }
  return f;
}

// The defaults stop some problems early; these criteria let every start converge.
const std::string kCriteria = " /CRITERIA SSCON(1E-15) PCON(1E-15) RCON(1E-15) ITER(1000)";

class Nist : public ::testing::TestWithParam<Problem> {};

TEST_P(Nist, BothStartsReachTheCertifiedValues) {
  const Problem& p = GetParam();
  const Certified c = read(p.file);
  ASSERT_FALSE(c.value.empty()) << p.file;
  for (int start = 0; start < 2; ++start) {
    const koratest::Result r = koratest::run(commands(p, c, start, kCriteria));
    SCOPED_TRACE(std::string(p.file) + " start " + std::to_string(start + 1));
    EXPECT_EQ(r.status, 0) << r.out;
    const Fit f = results(r);
    ASSERT_EQ(f.estimate.size(), c.value.size()) << r.out;
    for (size_t k = 0; k < c.value.size(); ++k) {
      EXPECT_TRUE(agrees(f.estimate[k], c.value[k])) << "B" << k + 1;
      EXPECT_TRUE(residualAgrees(p, f.se[k], c.se[k])) << "se of B" << k + 1;
    }
    ASSERT_FALSE(f.rss.empty()) << r.out;
    EXPECT_TRUE(residualAgrees(p, f.rss, c.rss));
    EXPECT_TRUE(residualAgrees(p, f.rms, c.rsd * c.rsd));
  }
}

// CNLR from both starts, without bounds and with bounds that the solution leaves inactive
// (each parameter kept within ten times its certified magnitude on its own side of 0).
TEST_P(Nist, CnlrReachesTheCertifiedValues) {
  const Problem& p = GetParam();
  const Certified c = read(p.file);
  ASSERT_FALSE(c.value.empty()) << p.file;
  std::ostringstream bounds;
  bounds.precision(17);
  bounds << " /BOUNDS";
  for (size_t k = 0; k < c.value.size(); ++k) {
    const double lo = c.value[k] > 0 ? 0.0 : 10 * c.value[k];
    const double hi = c.value[k] > 0 ? 10 * c.value[k] : 0.0;
    bounds << (k ? "; " : " ") << lo << " <= B" << k + 1 << " <= " << hi;
  }
  const std::string limit = " /CRITERIA ITER(500)";
  // Runs that stop short, each saying so. As a good SQP method (SLSQP, from the same start)
  // does: the three-exponential models from start 2 without bounds end at the stationary
  // point where two of the exponentials merge, a first-order optimum with a singular
  // derivative matrix (warning 16693); MGH10 from start 1 (where MINPACK's routine fails
  // too) reaches the iteration limit.
  const std::set<std::string> shortOf = {"Lanczos1 2 free", "Lanczos2 2 free",
                                         "Lanczos3 2 free", "MGH10 1 free",
                                         "MGH10 1 bounded"};
  for (const std::string& extra : {limit, limit + bounds.str()})
    for (int start = 0; start < 2; ++start) {
      const std::string which = std::string(p.file) + " " + std::to_string(start + 1) +
                                (extra == limit ? " free" : " bounded");
      const koratest::Result r = koratest::run(commands(p, c, start, extra, "CNLR"));
      SCOPED_TRACE(std::string(p.file) + " start " + std::to_string(start + 1) + extra);
      if (shortOf.count(which)) {
        const std::vector<int> warnings = koratest::numbers(r.out);
        auto warned = [&](int number) {
          return std::find(warnings.begin(), warnings.end(), number) != warnings.end();
        };
        if (r.has("Optimal solution found.")) EXPECT_TRUE(warned(16693)) << r.out;
        else EXPECT_TRUE(warned(16697) || warned(16698) ||
                         r.has("the requested accuracy could not be achieved")) << r.out;
        continue;
      }
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_TRUE(r.has("Optimal solution found.")) << r.out;
      const Fit f = results(r);
      ASSERT_EQ(f.estimate.size(), c.value.size()) << r.out;
      for (size_t k = 0; k < c.value.size(); ++k) {
        EXPECT_TRUE(agrees(f.estimate[k], c.value[k])) << "B" << k + 1;
        EXPECT_TRUE(residualAgrees(p, f.se[k], c.se[k])) << "se of B" << k + 1;
      }
      ASSERT_FALSE(f.rss.empty()) << r.out;
      EXPECT_TRUE(residualAgrees(p, f.rss, c.rss));
    }
}

INSTANTIATE_TEST_SUITE_P(Certified, Nist, ::testing::ValuesIn(kProblems),
                         [](const auto& info) { return std::string(info.param.file); });

// ITER counts passes of both kinds: ITER 1 stops after the first trial point.
TEST(NistDefaults, IterationLimitIsReportedAsSuch) {
  const Certified c = read("Misra1a");
  const koratest::Result r = koratest::run(commands(kProblems[8], c, 0, " /CRITERIA ITER(1)"));
  EXPECT_TRUE(r.has("Run stopped after 2 model evaluations and 1 derivative evaluations.")) << r.out;
  EXPECT_TRUE(r.has("The iterations limit has been reached.")) << r.out;
}

// MGH17 from start 1 without bounds reaches its solution only when the search is taken again
// in the parameters' own units: a limit too small for that second search still stops the
// run at the limit, with the warning, and never as a solution.
TEST(NistDefaults, RepeatedSearchKeepsTheIterationLimit) {
  const Problem& p = *std::find_if(std::begin(kProblems), std::end(kProblems),
                                   [](const Problem& q) { return std::string(q.file) == "MGH17"; });
  const Certified c = read("MGH17");
  for (const char* limit : {"100", "220"}) {
    SCOPED_TRACE(limit);
    const koratest::Result r =
        koratest::run(commands(p, c, 0, std::string(" /CRITERIA ITER(") + limit + ")", "CNLR"));
    const std::vector<int> warnings = koratest::numbers(r.out);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), 16697), warnings.end()) << r.out;
    EXPECT_TRUE(r.has(std::string("Run stopped after ") + limit + " major iterations.")) << r.out;
    EXPECT_FALSE(r.has("Optimal solution found.")) << r.out;
  }
}

}  // namespace
