// Benchmark of MATRIX SAVE and MSAVE of a wide matrix (not run by ctest): MAKE(5, 40000, 1)
// saved as 40,000 new variables, to the active file by SAVE and to a file by MSAVE. Timed as
// the difference from the same MATRIX program without the save; the median over the rounds.
//   bench_matrix_save [RUNS] [DIR] [COLUMNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "kora_bench.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const long columns = argc > 3 ? std::atol(argv[3]) : 40000;
  const std::string stem = dir + "/bench_matrix_save";
  const std::string commands = stem + ".cmd", listing = stem + ".lst", saved = stem + ".sav";
  const std::string make = "MATRIX.\nCOMPUTE X = MAKE(5, " + std::to_string(columns) + ", 1).\n";
  const std::string end = "END MATRIX.\n";
  const std::string kinds[][2] = {
      {"SAVE to the active file", "SAVE X /OUTFILE=*.\n"},
      {"MSAVE to a file", "MSAVE X /TYPE=COV /OUTFILE='" + saved + "'.\n"},
  };
  bool ran = true;
  for (const auto& kind : kinds) {
    std::vector<double> beyond;
    for (int r = 0; r < runs; ++r) {
      const bench::Run base = bench::run_kora(argv[0], commands, make + end, listing);
      const bench::Run full = bench::run_kora(argv[0], commands, make + kind[1] + end, listing);
      ran = ran && base.ran && full.ran;
      beyond.push_back(full.seconds - base.seconds);
    }
    std::printf("%s of MAKE(5, %ld, 1): %.3f s   %s\n", kind[0].c_str(), columns,
                bench::median(beyond), ran ? "ran" : "FAILED (see the listing)");
  }
  std::remove(saved.c_str());
  return ran ? 0 : 1;
}
