// Benchmark of new variables made by COMPUTE (not run by ctest): 100 new variables on
// 100,000 cases and 200 on 200,000, each COMPUTE making one, then a LIST of the first case.
// Timed as the difference from the same run without the COMPUTE commands, so the start-up
// and the reading of the data do not count; the median over the rounds.
//   bench_compute [RUNS] [DIR] [LARGEST]   (LARGEST 1 leaves out the 200 by 200,000 case)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "kora_bench.h"

namespace {

bool generate(const std::string& path, long cases) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  for (long c = 0; c < cases; ++c) std::fprintf(f, "%ld.5\n", c % 1000);
  return std::fclose(f) == 0;
}


}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const int largest = argc > 3 ? std::atoi(argv[3]) : 2;
  struct Case {
    int vars;
    long cases;
  };
  const Case all[] = {{100, 100000}, {200, 200000}};
  bool ran = true;
  for (int k = 0; k < largest && k < 2; ++k) {
    const Case& c = all[k];
    const std::string stem = dir + "/bench_compute";
    const std::string data = stem + ".dat", commands = stem + ".cmd", listing = stem + ".lst";
    if (!generate(data, c.cases)) {
      std::fprintf(stderr, "cannot write %s\n", data.c_str());
      return 2;
    }
    const std::string read = "DATA LIST FILE='" + data + "' FREE / X.\n";
    std::string computes;
    for (int v = 1; v <= c.vars; ++v)
      computes.append("COMPUTE V").append(std::to_string(v)).append(" = X + ").append(std::to_string(v)).append(".\n");
    const std::string list = "LIST /CASES=FROM 1 TO 1.\n";
    std::vector<double> beyond;
    double mb = 0;
    for (int r = 0; r < runs; ++r) {
      const bench::Run base = bench::run_kora(argv[0], commands, read + list, listing);
      const bench::Run full = bench::run_kora(argv[0], commands, read + computes + list, listing);
      ran = ran && base.ran && full.ran;
      beyond.push_back(full.seconds - base.seconds);
      mb = std::max(mb, full.mb);
    }
    std::printf("COMPUTE of %d new variables on %ld cases: %.3f s   peak RSS %.1f MB   %s\n",
                c.vars, c.cases, bench::median(beyond), mb, ran ? "ran" : "FAILED (see the listing)");
    std::remove(data.c_str());
  }
  return ran ? 0 : 1;
}
