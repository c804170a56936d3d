// Benchmark of the matrix language's functions through kora (not run by ctest):
//  1. INV, DET and CALL EIGEN of a 300 by 300 symmetric matrix;
//  2. GET of 1,000,000 cases by 8 variables from the active file into a matrix, then SSCP:
//     GET alone, SSCP beyond the same GET, and both (target 0.05 s); GET again with missing
//     values defined for every variable, which the host then judges case by case.
// Each is timed as the difference between a run that does the work and the same run without
// it, so the start-up and the reading of the data file do not count. The runs of one round
// go in turn and every difference is taken within its round, the median over the rounds, so
// that a machine busy for a while weighs on both runs of a difference alike.
//   bench_matrix_functions [CASES] [DIR] [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "kora_bench.h"

namespace {

bool generate(const std::string& path, long cases) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20261229);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::fputs("V1,V2,V3,V4,V5,V6,V7,V8\r\n", f);
  for (long c = 0; c < cases; ++c) {
    for (int k = 0; k < 8; ++k) std::fprintf(f, k ? ",%.4f" : "%.4f", 10.0 * k + noise(random));
    std::fputs("\r\n", f);
  }
  return std::fclose(f) == 0;
}

struct Timed {
  Timed(std::string n, std::string c) : name(std::move(n)), commands(std::move(c)) {}
  std::string name, commands;
  std::vector<double> seconds;
  double mb = 0;   // the largest peak memory of its runs
  bool failed = false;

  double median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0.0 : s[s.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;

  const std::string data = dir + "/bench_mtx_cases.csv";
  if (!generate(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  const std::string setup =
      "MATRIX.\n"
      "COMPUTE U = UNIFORM(300, 300).\n"
      "COMPUTE S = T(U) * U / 300 + IDENT(300).\n";
  const std::string read = "GET FILE='" + data + "'.\nLIST /CASES=FROM 1 TO 1.\n";
  const std::string missing = "MISSING VALUES V1 V2 V3 V4 V5 V6 V7 V8 (-999).\n";
  const std::string get = "MATRIX.\nGET X /VARIABLES=ALL /MISSING=OMIT.\nPRINT X(1, :).\n";
  const std::string sscp = "COMPUTE C = SSCP(X).\nPRINT C.\n";
  std::vector<Timed> timed = {
      {"base", setup + "END MATRIX.\n"},
      {"linalg", setup + "COMPUTE I = INV(S).\nCOMPUTE D = DET(S).\nCALL EIGEN(S, V, L).\n"
                         "END MATRIX.\n"},
      {"plain", read},
      {"got", read + get + "END MATRIX.\n"},
      {"sscp", read + get + sscp + "END MATRIX.\n"},
      {"plain_missing", read + missing},
      {"got_missing", read + missing + get + "END MATRIX.\n"},
  };
  for (int round = 0; round < runs; ++round) {
    for (Timed& t : timed) {
      const std::string path = dir + "/bench_mtx_" + t.name;
      const bench::Run r = bench::run_kora(argv[0], path + ".cmd", t.commands, path + ".lst");
      t.failed = t.failed || !r.ran;
      t.seconds.push_back(r.seconds);
      t.mb = std::max(t.mb, r.mb);
    }
  }
  std::remove(data.c_str());
  auto at = [&](const char* name) -> const Timed& {
    return *std::find_if(timed.begin(), timed.end(), [&](const Timed& t) { return t.name == name; });
  };
  auto median = [&](const char* name) { return at(name).median(); };
  // The median over the rounds of one run's time less another's.
  auto beyond = [&](const char* name, const char* less) {
    std::vector<double> d;
    for (int round = 0; round < runs; ++round)
      d.push_back(at(name).seconds[static_cast<size_t>(round)] -
                  at(less).seconds[static_cast<size_t>(round)]);
    std::sort(d.begin(), d.end());
    return d[d.size() / 2];
  };
  std::printf("medians of %d rounds\n", runs);
  std::printf("INV, DET and CALL EIGEN of a 300 by 300 symmetric matrix: %.3f s\n",
              beyond("linalg", "base"));
  const double both = beyond("sscp", "plain");
  std::printf("GET of %ld cases by 8 variables and SSCP: %.3f s   target 0.050 s   %s\n", cases,
              both, both < 0.05 ? "met" : "NOT met");
  std::printf("  GET alone: %.3f s; SSCP beyond the GET: %.3f s; the whole run %.3f s\n",
              beyond("got", "plain"), beyond("sscp", "got"), median("sscp"));
  std::printf("GET with missing values defined: %.3f s\n", beyond("got_missing", "plain_missing"));
  std::printf("peak RSS: the read %.1f MB, with GET %.1f MB\n", at("plain").mb, at("got").mb);
  bool failed = false;
  for (const Timed& t : timed) {
    if (!t.failed) continue;
    std::printf("kora FAILED on %s (see %s/bench_mtx_%s.lst)\n", t.name.c_str(), dir.c_str(),
                t.name.c_str());
    failed = true;
  }
  return failed ? 1 : 0;
}
