// CNLR with BOOTSTRAP: 200 resamples of 1,000 cases, a three-parameter decay to a level,
// A*EXP(-B*X)+C, numerical derivatives, run through kora as a user would: the target is
// 0.5 s wall for the whole run.
//   bench_cnlr_bootstrap [CASES] [SAMPLES] [DIR]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include "kora_bench.h"

namespace {

bool generate(const std::string& path, long cases) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20261229);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::uniform_real_distribution<double> where(0.0, 5.0);
  std::fputs("X,Y\n", f);
  for (long c = 0; c < cases; ++c) {
    const double x = where(random);
    std::fprintf(f, "%.6f,%.6f\n", x, 3.0 * std::exp(-0.7 * x) + 1.0 + noise(random));
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000;
  const long samples = argc > 2 ? std::atol(argv[2]) : 200;
  const std::string dir = argc > 3 ? argv[3] : "/tmp";
  const std::string data = dir + "/bench_cnlr.csv", commands = dir + "/bench_cnlr.cmd";
  const std::string listing = dir + "/bench_cnlr.lst";
  if (!generate(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  char text[1024];
  std::snprintf(text, sizeof text,
                "GET FILE='%s'.\nMODEL PROGRAM A=2 B=0.5 C=0.5.\nCOMPUTE PRED = A*EXP(-B*X)+C.\n"
                "CNLR Y /BOOTSTRAP %ld.\n",
                data.c_str(), samples);
  const bench::Run run = bench::run_kora(argv[0], commands, text, listing);
  std::printf("cases           %ld, %ld bootstrap samples (A*EXP(-B*X)+C)\n", cases, samples);
  bench::report(run, 0.5, 0, listing);
  std::remove(data.c_str());
  return run.ran ? 0 : 1;
}
