// MANOVA through kora as a user runs it, default output (not run by ctest):
//  1. a two-factor (4 by 3) design with one covariate and 5 dependent variables on CASES cases
//     read from CSV: the whole run, and MANOVA's own share (the run less the same read alone);
//  2. a two-factor design with a 1,001-level factor, one case per cell: 2,002 design columns;
//  3. a one-way design of 2,000 cells, 2 dependent variables, 100,000 cases;
//  4. a one-way design of 5,000 cells, 5 dependent variables, 200,000 cases, a 2G work area.
//   bench_manova [CASES] [DIR]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include "kora_bench.h"

namespace {

// One case per cell of A(1,1001) by B(1,2), two dependent variables with trends in both.
bool generate_wide(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20260105);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::fputs("A,B,Y1,Y2\n", f);
  for (int a = 1; a <= 1001; ++a)
    for (int b = 1; b <= 2; ++b)
      std::fprintf(f, "%d,%d,%.4f,%.4f\n", a, b, 0.01 * a + 0.5 * b + noise(random),
                   0.02 * a - 0.3 * b + noise(random));
  return std::fclose(f) == 0;
}

// 100,000 cases spread over 2,000 groups, 50 a group.
bool generate_oneway(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20260106);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::fputs("G,Y1,Y2\n", f);
  for (int c = 0; c < 100000; ++c) {
    const int g = 1 + c % 2000;
    std::fprintf(f, "%d,%.4f,%.4f\n", g, 0.001 * g + noise(random), -0.002 * g + noise(random));
  }
  return std::fclose(f) == 0;
}

// 200,000 cases spread over 5,000 groups, 40 a group, five dependent variables.
bool generate_levels(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20260107);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::fputs("G,Y1,Y2,Y3,Y4,Y5\n", f);
  for (int c = 0; c < 200000; ++c) {
    const int g = 1 + c % 5000;
    std::fprintf(f, "%d", g);
    for (int k = 1; k <= 5; ++k) std::fprintf(f, ",%.4f", 0.0002 * k * g + noise(random));
    std::fputc('\n', f);
  }
  return std::fclose(f) == 0;
}

bool many_cells(const char* argv0, const std::string& dir, const std::string& name,
                bool (*make)(const std::string&), const char* manova, const char* what,
                double target, const char* workspace = nullptr) {
  const std::string data = dir + "/" + name + ".csv", commands = dir + "/" + name + ".cmd";
  const std::string listing = dir + "/" + name + ".lst";
  if (!make(data)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return false;
  }
  const std::string text = "GET FILE='" + data + "'.\n" + manova + "\n";
  const bench::Run run = workspace ? bench::run_kora(argv0, commands, text, listing,
                                                     "--workspace", workspace)
                                   : bench::run_kora(argv0, commands, text, listing);
  std::printf("\n%s\n", what);
  bench::report(run, target, 0.0, listing);
  std::remove(data.c_str());
  return run.ran;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string data = dir + "/bench_manova.csv", commands = dir + "/bench_manova.cmd";
  const std::string listing = dir + "/bench_manova.lst";
  if (!bench::write_manova(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  const std::string get = "GET FILE='" + data + "'.\n";
  const bench::Run read = bench::run_kora(argv[0], dir + "/bench_manova_read.cmd",
                                          get + "LIST /CASES=FROM 1 TO 1.\n",
                                          dir + "/bench_manova_read.lst");
  const bench::Run run = bench::run_kora(
      argv[0], commands, get + "MANOVA Y1 TO Y5 BY A(1,4) B(1,3) WITH X.\n", listing);
  std::printf("cases           %ld (4 x 3 cells, 1 covariate, 5 dependent variables)\n", cases);
  bench::report(run, 1.5, 0.0, listing);
  const double share = run.seconds - read.seconds;
  std::printf("read alone      %.3f s\n", read.seconds);
  std::printf("MANOVA's share  %.3f s   target 0.50 s   %s\n", share,
              read.ran && share < 0.5 ? "met" : "NOT met");
  std::remove(data.c_str());

  const bool wide = many_cells(argv[0], dir, "bench_manova_wide", generate_wide,
                               "MANOVA Y1 Y2 BY A(1,1001) B(1,2).",
                               "A(1,1001) by B(1,2), one case a cell (2,002 design columns)", 3.0);
  const bool oneway = many_cells(argv[0], dir, "bench_manova_oneway", generate_oneway,
                                 "MANOVA Y1 Y2 BY G(1,2000).",
                                 "one-way, 2,000 cells, 2 dependent variables, 100,000 cases", 1.5);
  const bool levels = many_cells(argv[0], dir, "bench_manova_levels", generate_levels,
                                 "MANOVA Y1 TO Y5 BY G(1,5000).",
                                 "one-way, 5,000 cells, 5 dependent variables, 200,000 cases", 5.0,
                                 "2G");
  return run.ran && read.ran && wide && oneway && levels ? 0 : 1;
}
