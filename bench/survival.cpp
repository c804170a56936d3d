// SURVIVAL on 1,000,000 cases read from CSV: one control variable with 4 values, 20 intervals,
// the life tables and the exact Gehan comparison of the 4 groups, run through kora as a user
// would. The targets are 1.0 s wall and 300 MB peak memory for the whole run.
//   bench_survival [CASES] [DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr double kTargetSeconds = 1.0;
constexpr double kTargetMB = 300.0;

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Exponential times with a rate per group, censored by a uniform follow-up of up to 120.
bool generate(const std::string& path, long cases) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::fputs("TIME,STATUS,GROUP\r\n", f);
  for (long c = 0; c < cases; ++c) {
    const int group = 1 + static_cast<int>(c % 4);
    const double rate = 0.02 * (1.0 + 0.15 * group);
    const double event = -std::log(1.0 - uniform(random)) / rate;
    const double follow = 120.0 * uniform(random);
    const bool died = event <= follow;
    std::fprintf(f, "%.2f,%d,%d\r\n", died ? event : follow, died ? 1 : 0, group);
  }
  return std::fclose(f) == 0;
}

std::string kora_path(const char* argv0) {
  std::string self = argv0;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/kora";
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string data = dir + "/bench_survival.csv", commands = dir + "/bench_survival.cmd";
  const std::string listing = dir + "/bench_survival.lst";
  if (!generate(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  // The exact comparison keeps one row of 3 values per case: 24 MB for 1,000,000 cases.
  if (FILE* f = std::fopen(commands.c_str(), "w")) {
    std::fprintf(f,
                 "SET WORKSPACE=65536.\nGET FILE='%s'.\n"
                 "SURVIVAL TABLES=TIME BY GROUP(1,4) /INTERVALS=THRU 100 BY 5 /STATUS=STATUS(1)\n"
                 "  /COMPARE /CALCULATE=EXACT.\n",
                 data.c_str());
    std::fclose(f);
  }
  const std::string kora = kora_path(argv[0]);
  const double start = now();
  const pid_t child = fork();
  if (child == 0) {
    execl(kora.c_str(), kora.c_str(), "-o", listing.c_str(), commands.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const double seconds = now() - start;
  const double mb = usage.ru_maxrss / 1024.0;
  const bool ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("cases           %ld (4 groups, 20 intervals, exact Gehan comparison)\n", cases);
  std::printf("kora run        %s\n", ran ? "ran" : "FAILED (see the listing)");
  std::printf("wall            %.3f s   target %.1f s   %s\n", seconds, kTargetSeconds,
              seconds < kTargetSeconds ? "met" : "NOT met");
  std::printf("peak RSS        %.1f MB   target %.0f MB   %s\n", mb, kTargetMB,
              mb < kTargetMB ? "met" : "NOT met");
  std::printf("listing         %s\n", listing.c_str());
  std::remove(data.c_str());
  return ran ? 0 : 1;
}
