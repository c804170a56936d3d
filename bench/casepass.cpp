// One pass over the active file as a procedure makes it: 1,000,000 cases of 8 numeric
// variables, each with user-missing values, every case tested listwise (QLMISS) and summed.
// The target is 20 ns a case.
//   bench_casepass [CASES] [PASSES]
#include <time.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include "app/startup.h"
#include "host/koractl.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/memory/memory.h"
#include "hostlib/dictionary/state.h"

namespace {

constexpr int kVars = 8;
constexpr double kTargetNs = 20.0;

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The thread's own processor time: on a shared machine the wall clock also counts the time
// other processes had the core.
double cpu_now() {
  timespec t {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int passes = argc > 2 ? std::atoi(argv[2]) : 5;
  kora::koracom_start();
  host::work_init(64ll << 20);
  real64* W = host::work_base();

  // Values 0..99 with 1 in 200 of them -9 (a user-missing code) and 1 in 500 system-missing.
  host::ActiveFile& file = host::active();
  file.reset();
  for (int j = 0; j < kVars; ++j) {
    host::Variable v;
    char name[4] = {'V', static_cast<char>('1' + j), 0, 0};
    host::name8(name, v.name);
    v.nmiss = 1;
    v.miss[0] = -9;
    if (j % 2 == 1) {   // half of them with a range as well
      v.hasrange = true;
      v.lo = 1000;
      v.hi = 2000;
    }
    file.dict.add(v);
  }
  file.data.resize(static_cast<size_t>(cases) * kVars);
  std::mt19937_64 random(20261229);
  for (real64& x : file.data) {
    const uint64_t r = random() % 1000;
    x = r < 5 ? -9.0 : r < 7 ? CMNGLB.SYSMVL : static_cast<real64>(random() % 100);
  }
  file.ncases = cases;
  file.defined = true;

  int32 list[kVars];
  for (int j = 0; j < kVars; ++j) list[j] = j + 1;
  double best = 1e30, bestcpu = 1e30, sum = 0;
  long kept = 0;
  for (int pass = 0; pass < passes; ++pass) {
    host::work_call_begin();
    const double t0 = now(), c0 = cpu_now();
    OBINIT(W);
    OBPINI(W);
    double sums[kVars] = {};
    kept = 0;
    for (;;) {
      OBSERV(W);
      if (CMNGLB.EODATA) break;
      if (CMNGLB.EOGRP) continue;
      const real64* row = W + CMNGLB.CASEIX - 1;
      if (QLMISS(row, kVars, list, 0, W)) continue;
      for (int j = 0; j < kVars; ++j) sums[j] += row[j];   // a sum per variable, as for means
      ++kept;
    }
    OBPEND(W);
    const double t = now() - t0, c = cpu_now() - c0;
    sum = 0;
    for (double x : sums) sum += x;
    host::pass_end_call();
    host::work_call_end();
    best = std::min(best, t);
    bestcpu = std::min(bestcpu, c);
  }
  const double ns = bestcpu / static_cast<double>(cases) * 1e9;
  std::printf("cases           %ld x %d variables, %ld complete (sum %.17g)\n", cases, kVars, kept, sum);
  std::printf("pass            %.4f s wall, %.4f s processor, best of %d   %.1f ns a case   "
              "target %.0f ns   %s\n",
              best, bestcpu, passes, ns, kTargetNs, ns < kTargetNs ? "met" : "MISSED");
  return 0;
}
