// SURVIVAL on 1,000,000 cases read from CSV: one control variable with 4 values (or GROUPS),
// 20 intervals and the one beyond, the life tables and the exact Gehan comparison of the
// groups, run through kora as a user would. The targets are 1.0 s wall (0.4 s with 2 groups)
// and 300 MB peak memory for the whole run.
// The work area is 64 MB, or KB kilobytes; 0 leaves the default (10,000,000 cases need it).
//   bench_survival [CASES] [DIR] [GROUPS] [KB]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include "kora_bench.h"

namespace {

// Exponential times with a rate per group, censored by a uniform follow-up of up to 120.
bool generate(const std::string& path, long cases, int groups) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::fputs("TIME,STATUS,GROUP\r\n", f);
  for (long c = 0; c < cases; ++c) {
    const int group = 1 + static_cast<int>(c % groups);
    const double rate = 0.02 * (1.0 + 0.15 * group);
    const double event = -std::log(1.0 - uniform(random)) / rate;
    const double follow = 120.0 * uniform(random);
    const bool died = event <= follow;
    std::fprintf(f, "%.2f,%d,%d\r\n", died ? event : follow, died ? 1 : 0, group);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const int groups = argc > 3 ? std::max(2, std::min(9, std::atoi(argv[3]))) : 4;
  const long kilobytes = argc > 4 ? std::atol(argv[4]) : 65536;
  const std::string data = dir + "/bench_survival.csv", commands = dir + "/bench_survival.cmd";
  const std::string listing = dir + "/bench_survival.lst";
  if (!generate(data, cases, groups)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  // The exact comparison keeps one row of 3 values per case: 24 MB for 1,000,000 cases.
  char workspace[64] = "";
  if (kilobytes > 0) std::snprintf(workspace, sizeof workspace, "SET WORKSPACE=%ld.\n", kilobytes);
  char text[1024];
  std::snprintf(text, sizeof text, "%sGET FILE='%s'.\n"
                 "SURVIVAL TABLES=TIME BY GROUP(1,%d) /INTERVALS=THRU 100 BY 5 /STATUS=STATUS(1)\n"
                 "  /COMPARE /CALCULATE=EXACT.\n",
                 workspace, data.c_str(), groups);
  const bench::Run run = bench::run_kora(argv[0], commands, text, listing);
  std::printf("cases           %ld (%d groups, 21 intervals, exact Gehan comparison)\n", cases,
              groups);
  bench::report(run, groups == 2 ? 0.4 : 1.0, 300.0, listing);
  std::remove(data.c_str());
  return run.ran ? 0 : 1;
}
