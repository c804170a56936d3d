// LIST of 100,000 cases read by DATA LIST (print format F8.2), once with ordinary values and
// once with values near 1e300 that the fixed form cannot hold: both runs should take about
// as long.
//   bench_list [CASES] [DIR]
#include <cstdio>
#include <cstdlib>
#include <string>
#include "kora_bench.h"

namespace {

bool generate(const std::string& path, long cases, bool huge) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  for (long c = 0; c < cases; ++c) {
    if (huge)
      std::fprintf(f, "%ld.5e300 -%ld.25e299\n", 1 + c % 9, 1 + c % 7);
    else
      std::fprintf(f, "%ld.5 -%ld.25\n", c % 1000, c % 700);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  bool ran = true;
  for (const bool huge : {false, true}) {
    const std::string stem = dir + (huge ? "/bench_list_huge" : "/bench_list_plain");
    const std::string data = stem + ".dat", commands = stem + ".cmd", listing = stem + ".lst";
    if (!generate(data, cases, huge)) {
      std::fprintf(stderr, "cannot write %s\n", data.c_str());
      return 2;
    }
    const std::string text = "DATA LIST FILE='" + data + "' FREE / X Y.\nLIST.\n";
    const bench::Run run = bench::run_kora(argv[0], commands, text, listing);
    std::printf("%s values   %ld cases, 2 variables\n", huge ? "1e300   " : "ordinary", cases);
    bench::report(run, 0.5, 0, listing);
    ran = ran && run.ran;
    std::remove(data.c_str());
  }
  return ran ? 0 : 1;
}
