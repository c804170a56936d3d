// NLR of a three-parameter exponential model, A*EXP(-B*X)+C, on 100,000 cases read from CSV,
// numerical derivatives and default criteria, run through kora as a user would: the target
// is 0.25 s wall for the whole run.
//   bench_nlr [CASES] [DIR] [keep]   (keep: leave the CSV in DIR for a reference fit)
#include <cstdio>
#include <cstdlib>
#include <string>
#include "kora_bench.h"

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string data = dir + "/bench_nlr.csv", commands = dir + "/bench_nlr.cmd";
  const std::string listing = dir + "/bench_nlr.lst";
  if (!bench::write_decay(data, cases, "\r\n")) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  char text[1024];
  std::snprintf(text, sizeof text, "GET FILE='%s'.\nMODEL PROGRAM A=2 B=0.5 C=0.5.\nCOMPUTE PRED = A*EXP(-B*X)+C.\n"
                 "NLR Y.\n",
                 data.c_str());
  const bench::Run run = bench::run_kora(argv[0], commands, text, listing);
  std::printf("cases           %ld (A*EXP(-B*X)+C, numerical derivatives)\n", cases);
  bench::report(run, 0.25, 0, listing);
  if (argc <= 3) std::remove(data.c_str());   // a third argument keeps the data
  return run.ran ? 0 : 1;
}
