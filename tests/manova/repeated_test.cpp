// A repeated-measures design through kora: one analysis per within-subjects effect, checked
// against values worked out here from the raw scores. The scores of each subject go through
// the orthonormal polynomial contrasts; the between-subjects test is the one-way analysis of
// the scaled sum, the within-subjects tests are the averaged and multivariate tests on the
// other contrasts, and the sphericity block comes from their within-cells SSCP matrix.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

using koratest::Result;
using koratest::run;
using Matrix = std::vector<std::vector<double>>;

std::string format(const char* f, double a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}

// A row of an analysis-of-variance table as it is printed.
std::string row(const std::string& label, double ss, int df, double ms, double f = NAN,
                double sig = NAN) {
  std::string s = " " + label + std::string(label.size() < 20 ? 20 - label.size() : 0, ' ');
  s += format("%11.2f", ss) + format(" %7.0f", df) + format(" %9.2f", ms);
  if (!std::isnan(f)) s += format(" %9.2f", f) + format(" %9.3f", sig);
  return s + "\n";
}

// Whether the text holds the row, a value that falls on a rounding tie (24.2 / 8 = 3.025)
// printed either way: its last bit decides, and that is rounding noise.
bool has_row(const std::string& text, const std::string& label, double ss, int df, double ms,
             double f = NAN, double sig = NAN) {
  for (const double nudge : {1.0, 1.0 - 1e-12, 1.0 + 1e-12})
    if (text.find(row(label, ss * nudge, df, ms * nudge, f * nudge, sig)) != std::string::npos)
      return true;
  return false;
}

// The regularised incomplete beta I_x(a, b) by its continued fraction.
double ibeta(double x, double a, double b) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (x > (a + 1) / (a + b + 2)) return 1.0 - ibeta(1.0 - x, b, a);
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x)) / a;
  double f = 1, c = 1, d = 0;
  for (int i = 0; i <= 2000; ++i) {
    const int m = i / 2;
    const double num = i == 0       ? 1
                       : i % 2 == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                    : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
    d = 1 + num * d;
    d = std::fabs(d) < 1e-300 ? 1e-300 : d;
    c = 1 + num / c;
    c = std::fabs(c) < 1e-300 ? 1e-300 : c;
    d = 1 / d;
    f *= c * d;
    if (std::fabs(1 - c * d) < 1e-15) break;
  }
  return front * (f - 1);
}

double upper_f(double f, double d1, double d2) { return ibeta(d2 / (d2 + d1 * f), d2 / 2, d1 / 2); }

// P(chi-square(df) > x) by the series of the lower incomplete gamma.
double upper_chi(double x, int df) {
  const double a = df / 2.0, z = x / 2.0;
  double term = 1.0 / a, sum = term;
  for (int n = 1; n < 1000 && term > 1e-17 * sum; ++n) sum += term *= z / (a + n);
  return 1.0 - std::exp(-z + a * std::log(z) - std::lgamma(a)) * sum;
}

double det(Matrix a) {
  const size_t n = a.size();
  double d = 1;
  for (size_t c = 0; c < n; ++c) {
    size_t piv = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    if (piv != c) {
      std::swap(a[piv], a[c]);
      d = -d;
    }
    d *= a[c][c];
    for (size_t r = c + 1; r < n; ++r) {
      const double m = a[r][c] / a[c][c];
      for (size_t k = c; k < n; ++k) a[r][k] -= m * a[c][k];
    }
  }
  return d;
}

// Orthonormal polynomial contrasts of k equally spaced levels: Gram-Schmidt on the powers.
Matrix polynomials(int k) {
  Matrix c;
  for (int deg = 0; deg < k; ++deg) {
    std::vector<double> v(k);
    for (int t = 0; t < k; ++t) v[t] = std::pow(t + 1.0, deg);
    for (const auto& u : c) {
      double dot = 0;
      for (int t = 0; t < k; ++t) dot += u[t] * v[t];
      for (int t = 0; t < k; ++t) v[t] -= dot * u[t];
    }
    double norm = 0;
    for (double x : v) norm += x * x;
    for (double& x : v) x /= std::sqrt(norm);
    c.push_back(v);
  }
  return c;
}

struct Case {
  const char* name;
  std::vector<std::vector<std::vector<double>>> scores;   // group, subject, time
};
// A test's name in the listing of tests is the design's, not a dump of these fields.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Everything the listing should show, worked out from the scores. Cells are of equal size.
struct Expected {
  int k, p, groups, subjects;
  double ss_between_error, ss_group;         // between-subjects test on the scaled sum
  Matrix error, time, gbytime;               // p x p SSCP matrices of the other contrasts
};

Expected expected(const Case& c) {
  Expected e{};
  e.groups = static_cast<int>(c.scores.size());
  e.k = static_cast<int>(c.scores[0][0].size());
  e.p = e.k - 1;
  const Matrix poly = polynomials(e.k);
  std::vector<std::vector<std::vector<double>>> z;   // group, subject, contrast
  for (const auto& g : c.scores) {
    z.emplace_back();
    for (const auto& s : g) {
      std::vector<double> v(e.k, 0.0);
      for (int j = 0; j < e.k; ++j)
        for (int t = 0; t < e.k; ++t) v[j] += poly[j][t] * s[t];
      z.back().push_back(v);
      ++e.subjects;
    }
  }
  std::vector<std::vector<double>> mean(e.groups, std::vector<double>(e.k, 0.0));
  std::vector<double> grand(e.k, 0.0);
  for (int g = 0; g < e.groups; ++g) {
    for (const auto& v : z[g])
      for (int j = 0; j < e.k; ++j) mean[g][j] += v[j] / z[g].size();
    for (int j = 0; j < e.k; ++j) grand[j] += mean[g][j] / e.groups;
  }
  e.error = e.time = e.gbytime = Matrix(e.p, std::vector<double>(e.p, 0.0));
  for (int g = 0; g < e.groups; ++g) {
    const double n = static_cast<double>(z[g].size());
    e.ss_group += n * std::pow(mean[g][0] - grand[0], 2);
    for (const auto& v : z[g]) e.ss_between_error += std::pow(v[0] - mean[g][0], 2);
    for (int i = 0; i < e.p; ++i)
      for (int j = 0; j < e.p; ++j) {
        for (const auto& v : z[g])
          e.error[i][j] += (v[i + 1] - mean[g][i + 1]) * (v[j + 1] - mean[g][j + 1]);
        e.gbytime[i][j] += n * (mean[g][i + 1] - grand[i + 1]) * (mean[g][j + 1] - grand[j + 1]);
        e.time[i][j] += n * grand[i + 1] * grand[j + 1];
      }
  }
  return e;
}

double trace(const Matrix& a) {
  double t = 0;
  for (size_t i = 0; i < a.size(); ++i) t += a[i][i];
  return t;
}

Matrix plus(const Matrix& a, const Matrix& b) {
  Matrix s = a;
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a.size(); ++j) s[i][j] += b[i][j];
  return s;
}

std::string command(const Case& c) {
  const int k = static_cast<int>(c.scores[0][0].size());
  std::string names;
  for (int t = 1; t <= k; ++t) names += " T" + std::to_string(t);
  std::string s = "DATA LIST LIST / G" + names + ".\nBEGIN DATA\n";
  for (size_t g = 0; g < c.scores.size(); ++g)
    for (const auto& subject : c.scores[g]) {
      s += std::to_string(g + 1);
      for (double x : subject) s.append(" ").append(format("%g", x));
      s += "\n";
    }
  s += "END DATA\nMANOVA" + names + " BY G(1," + std::to_string(c.scores.size()) +
       ") /WSFACTORS=TIME(" + std::to_string(k) + ") /DESIGN.\n";
  return s;
}

// The text of the listing from the first line that holds `from` on.
std::string after(const Result& r, const std::string& from) {
  const size_t at = r.out.find(from);
  return at == std::string::npos ? std::string() : r.out.substr(at);
}

const Case CASES[] = {
    {"two groups, three times",
     {{{3, 5, 6}, {4, 6, 9}, {2, 4, 5}, {5, 6, 8}},
      {{4, 8, 12}, {3, 6, 10}, {5, 9, 11}, {4, 7, 13}}}},
    {"two groups, four times",
     {{{2, 4, 5, 7}, {3, 3, 6, 8}, {1, 4, 4, 5}, {4, 5, 7, 7}, {2, 2, 5, 6}},
      {{3, 6, 9, 10}, {2, 5, 7, 11}, {4, 6, 10, 12}, {3, 7, 8, 10}, {5, 6, 9, 13}}}},
};

class Repeated : public ::testing::TestWithParam<Case> {};

TEST_P(Repeated, EachWithinSubjectsEffectIsItsOwnAnalysis) {
  const Case& c = GetParam();
  const Expected e = expected(c);
  const Result r = run(command(c));
  ASSERT_EQ(r.status, 0) << r.out;

  // Analysis 1: the between-subjects effects, tested on the scaled sum alone.
  const int n = e.subjects, g = e.groups, p = e.p;
  const int dfe = n - g;
  const std::string between = after(r, "Tests of Between-Subjects Effects.");
  ASSERT_FALSE(between.empty()) << r.out;
  EXPECT_NE(between.find("Tests of Significance for T1 using UNIQUE sums of squares"),
            std::string::npos) << r.out;
  const double msb = e.ss_between_error / dfe, fg = e.ss_group / (g - 1) / msb;
  EXPECT_TRUE(has_row(between, "WITHIN CELLS", e.ss_between_error, dfe, msb)) << r.out;
  EXPECT_NE(between.find(row("G", e.ss_group, g - 1, e.ss_group / (g - 1), fg,
                             upper_f(fg, g - 1, dfe))),
            std::string::npos)
      << r.out;

  // Analysis 2: the TIME effect, on the other contrasts.
  const std::string within = after(r, "Tests involving 'TIME' Within-Subject Effect.");
  ASSERT_FALSE(within.empty()) << r.out;

  // Sphericity on the within-cells SSCP of the contrasts (its scale cancels in W and the
  // epsilons).
  const double tr = trace(e.error);
  const double w = det(e.error) / std::pow(tr / p, p);
  const double chi = -(dfe - (2.0 * p * p + p + 2) / (6.0 * p)) * std::log(w);
  const int dfchi = p * (p + 1) / 2 - 1;
  double tr2 = 0;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j) tr2 += e.error[i][j] * e.error[j][i];
  const double gg = tr * tr / (p * tr2);
  const double hf = std::min(1.0, (n * p * gg - 2) / (p * (dfe - p * gg)));
  EXPECT_NE(within.find(" Mauchly sphericity test, W =" + format("%12.5f", w)), std::string::npos)
      << r.out;
  EXPECT_NE(within.find(" Chi-square approx. =" + std::string(10, ' ') + format("%10.5f", chi) +
                        " with " + std::to_string(dfchi) + " D. F."),
            std::string::npos)
      << r.out;
  EXPECT_NE(within.find(" Significance = " + std::string(10, ' ') +
                        format("%15.3f", upper_chi(chi, dfchi))),
            std::string::npos)
      << r.out;
  EXPECT_NE(within.find(" Greenhouse-Geisser Epsilon =   " + format("%9.5f", gg)),
            std::string::npos) << r.out;
  EXPECT_NE(within.find(" Huynh-Feldt Epsilon =          " + format("%9.5f", hf)),
            std::string::npos) << r.out;
  EXPECT_NE(within.find(" Lower-bound Epsilon =          " + format("%9.5f", 1.0 / p)),
            std::string::npos) << r.out;

  // The multivariate tests of TIME and G BY TIME: Wilks' lambda det(E) / det(E + H).
  const double wt = det(e.error) / det(plus(e.error, e.time));
  const double wg = det(e.error) / det(plus(e.error, e.gbytime));
  const std::string time_block = after(r, " EFFECT .. TIME\n");
  const std::string gbyt_block = after(r, " EFFECT .. G BY TIME\n");
  EXPECT_NE(time_block.find(" Wilks                 " + format("%.5f", wt)), std::string::npos)
      << r.out;
  EXPECT_NE(gbyt_block.find(" Wilks                 " + format("%.5f", wg)), std::string::npos)
      << r.out;

  // The averaged tests: the traces of the SSCP matrices, on p times the degrees of freedom.
  const std::string averaged = after(r, " AVERAGED Tests of Significance for ");
  ASSERT_FALSE(averaged.empty()) << r.out;
  const int dfa = p * dfe;
  const double msa = tr / dfa;
  const double ft = trace(e.time) / p / msa;
  const double fgt = trace(e.gbytime) / (p * (g - 1)) / msa;
  EXPECT_NE(averaged.find(row("WITHIN CELLS", tr, dfa, msa)), std::string::npos) << r.out;
  EXPECT_NE(averaged.find(row("TIME", trace(e.time), p, trace(e.time) / p, ft,
                              upper_f(ft, p, dfa))),
            std::string::npos)
      << r.out;
  EXPECT_NE(averaged.find(row("G BY TIME", trace(e.gbytime), p * (g - 1),
                              trace(e.gbytime) / (p * (g - 1)), fgt,
                              upper_f(fgt, p * (g - 1), dfa))),
            std::string::npos)
      << r.out;

  // Two analyses, no more: the between-subjects tests and the tests of TIME once each.
  EXPECT_EQ(r.count("Tests of Between-Subjects Effects."), 1) << r.out;
  EXPECT_EQ(r.count("Tests involving 'TIME' Within-Subject Effect."), 1) << r.out;
  EXPECT_EQ(r.count(" AVERAGED Tests of Significance for "), 1) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Designs, Repeated, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string s;
                           for (const char* q = info.param.name; *q; ++q)
                             if (std::isalnum(static_cast<unsigned char>(*q))) s += *q;
                           return s;
                         });


// Two within-subjects factors, the last varying fastest over the variables: SIDE takes the
// contrast columns behind those of TIME, so its analysis must pick them by the column table
// of the within-subjects design, not by position.
TEST(WithinFactors, TwoWithinFactorsPickTheirOwnContrastColumns) {
  const std::vector<std::vector<double>> rows = {
      {1, 3, 5, 6, 1, 2, 2}, {1, 4, 6, 9, 2, 2, 3}, {1, 2, 4, 5, 1, 3, 3},
      {1, 5, 6, 8, 2, 4, 4}, {2, 4, 8, 12, 3, 3, 5}, {2, 3, 6, 10, 1, 2, 4},
      {2, 5, 9, 11, 2, 4, 7}, {2, 4, 7, 13, 3, 5, 6}};
  std::string cmd = "DATA LIST LIST / G V1 V2 V3 V4 V5 V6.\nBEGIN DATA\n";
  for (const auto& r : rows) {
    for (double x : r) cmd += format("%g ", x);
    cmd += "\n";
  }
  cmd += "END DATA\nMANOVA V1 TO V6 BY G(1,2) /WSFACTORS=TIME(3) SIDE(2) /DESIGN.\n";
  const Result r = run(cmd);
  ASSERT_EQ(r.status, 0) << r.out;

  // Error, constant and group sums of squares of one contrast of the six scores.
  const Matrix time = polynomials(3), side = polynomials(2);
  struct Sums { double error = 0, constant = 0, group = 0; };
  auto sums = [&](int t, int s) {
    double mean[2] = {0, 0};
    std::vector<double> z[2];
    for (const auto& row : rows) {
      double v = 0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 2; ++b) v += time[t][a] * side[s][b] * row[1 + 2 * a + b];
      z[static_cast<int>(row[0]) - 1].push_back(v);
    }
    Sums out;
    for (int g = 0; g < 2; ++g) {
      for (double v : z[g]) mean[g] += v / z[g].size();
    }
    const double grand = (mean[0] + mean[1]) / 2;
    for (int g = 0; g < 2; ++g) {
      for (double v : z[g]) out.error += (v - mean[g]) * (v - mean[g]);
      out.group += z[g].size() * (mean[g] - grand) * (mean[g] - grand);
    }
    out.constant = rows.size() * grand * grand;
    return out;
  };

  // SIDE: one column, a univariate table of its own.
  const Sums sd = sums(0, 1);
  const std::string side_part = after(r, "Tests involving 'SIDE' Within-Subject Effect.");
  ASSERT_FALSE(side_part.empty()) << r.out;
  const double ms = sd.error / 6, fs = sd.constant / ms, fgs = sd.group / ms;
  EXPECT_NE(side_part.find(row("WITHIN CELLS", sd.error, 6, ms)), std::string::npos) << r.out;
  EXPECT_NE(side_part.find(row("SIDE", sd.constant, 1, sd.constant, fs, upper_f(fs, 1, 6))),
            std::string::npos) << r.out;
  EXPECT_NE(side_part.find(row("G BY SIDE", sd.group, 1, sd.group, fgs, upper_f(fgs, 1, 6))),
            std::string::npos) << r.out;

  // TIME BY SIDE: the linear and quadratic TIME contrasts of the SIDE contrast, averaged.
  const Sums l = sums(1, 1), q = sums(2, 1);
  const std::string inter = after(r, "Tests involving 'TIME BY SIDE' Within-Subject Effect.");
  const std::string averaged = inter.substr(std::min(inter.size(), inter.find(" AVERAGED Tests")));
  ASSERT_FALSE(averaged.empty()) << r.out;
  const double err = l.error + q.error, mse = err / 12;
  const double hyp = l.constant + q.constant, grp = l.group + q.group;
  EXPECT_NE(averaged.find(row("WITHIN CELLS", err, 12, mse)), std::string::npos) << r.out;
  EXPECT_NE(averaged.find(row("TIME BY SIDE", hyp, 2, hyp / 2, hyp / 2 / mse,
                              upper_f(hyp / 2 / mse, 2, 12))),
            std::string::npos) << r.out;
  EXPECT_NE(averaged.find(row("G BY TIME BY SIDE", grp, 2, grp / 2, grp / 2 / mse,
                              upper_f(grp / 2 / mse, 2, 12))),
            std::string::npos) << r.out;

  // The four within-subjects effects in the order of their design: four analyses.
  const size_t b = r.out.find("Tests of Between-Subjects Effects.");
  const size_t t = r.out.find("Tests involving 'TIME' Within-Subject Effect.");
  const size_t s = r.out.find("Tests involving 'SIDE' Within-Subject Effect.");
  const size_t ts = r.out.find("Tests involving 'TIME BY SIDE' Within-Subject Effect.");
  ASSERT_NE(ts, std::string::npos) << r.out;
  EXPECT_LT(b, t);
  EXPECT_LT(t, s);
  EXPECT_LT(s, ts);
}

}  // namespace
