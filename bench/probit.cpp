// PROBIT on 100,000 dose groups with a factor of 10 levels and one covariate, MODEL BOTH and
// the default output, read from CSV and run through kora as a user would: the target is
// 0.5 s wall for the whole run (two models).
//   bench_probit [CASES] [DIR] [keep]   (keep: leave the CSV in DIR for profiling)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include "kora_bench.h"

namespace {

// Levels differ in potency; responses are binomial around a probit curve in log10 dose.
bool generate(const std::string& path, long cases) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20261229);
  std::uniform_real_distribution<double> logdose(-0.5, 1.5);
  std::fputs("LEVEL,DOSE,N,R\r\n", f);
  for (long c = 0; c < cases; ++c) {
    const int level = 1 + static_cast<int>(c % 10);
    const double x = logdose(random);
    const double p = 0.5 * std::erfc(-(-1.2 + 0.1 * level + 1.8 * x) / std::sqrt(2.0));
    const int n = 20 + static_cast<int>(c % 31);
    std::binomial_distribution<int> draw(n, p);
    std::fprintf(f, "%d,%.5f,%d,%d\r\n", level, std::pow(10.0, x), n, draw(random));
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string data = dir + "/bench_probit.csv", commands = dir + "/bench_probit.cmd";
  const std::string listing = dir + "/bench_probit.lst";
  if (!generate(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  char text[1024];
  std::snprintf(text, sizeof text, "GET FILE='%s'.\nPROBIT R OF N BY LEVEL(1,10) WITH DOSE /MODEL BOTH.\n",
                 data.c_str());
  const bench::Run run = bench::run_kora(argv[0], commands, text, listing);
  std::printf("cases           %ld dose groups (10 levels, 1 covariate, logit and probit)\n",
              cases);
  bench::report(run, 0.5, 0, listing);
  if (argc <= 3) std::remove(data.c_str());   // a third argument keeps the data for profiling
  return run.ran ? 0 : 1;
}
