// NLR of a three-parameter exponential model, A*EXP(-B*X)+C, on 100,000 cases read from CSV,
// numerical derivatives and default criteria, run through kora as a user would: the target
// is 0.25 s wall for the whole run.
//   bench_nlr [CASES] [DIR]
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

constexpr double kTargetSeconds = 0.25;

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Decay to a level, with noise of SD 0.05.
bool generate(const std::string& path, long cases) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20261229);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::uniform_real_distribution<double> where(0.0, 5.0);
  std::fputs("X,Y\r\n", f);
  for (long c = 0; c < cases; ++c) {
    const double x = where(random);
    std::fprintf(f, "%.6f,%.6f\r\n", x, 3.0 * std::exp(-0.7 * x) + 1.0 + noise(random));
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
  const long cases = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string data = dir + "/bench_nlr.csv", commands = dir + "/bench_nlr.cmd";
  const std::string listing = dir + "/bench_nlr.lst";
  if (!generate(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  if (FILE* f = std::fopen(commands.c_str(), "w")) {
    std::fprintf(f,
                 "GET FILE='%s'.\nMODEL PROGRAM A=2 B=0.5 C=0.5.\nCOMPUTE PRED = A*EXP(-B*X)+C.\n"
                 "NLR Y.\n",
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
  std::printf("cases           %ld (A*EXP(-B*X)+C, numerical derivatives)\n", cases);
  std::printf("kora run        %s\n", ran ? "ran" : "FAILED (see the listing)");
  std::printf("wall            %.3f s   target %.2f s   %s\n", seconds, kTargetSeconds,
              seconds < kTargetSeconds ? "met" : "NOT met");
  std::printf("peak RSS        %.1f MB\n", mb);
  std::printf("listing         %s\n", listing.c_str());
  std::remove(data.c_str());
  return ran ? 0 : 1;
}
