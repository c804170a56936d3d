// A two-factor (4 by 3) MANOVA with one covariate and 5 dependent variables on 1,000,000 cases
// read from CSV, default output, run through kora as a user would: the targets are 1.0 s wall
// and 400 MB peak memory for the whole run.
//   bench_manova [CASES] [DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr double kTargetSeconds = 1.0;
constexpr double kTargetMB = 400.0;

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Cell effects on every dependent variable, a covariate slope and unit-variance noise.
bool generate(const std::string& path, long cases) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(19980117);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::fputs("A,B,X,Y1,Y2,Y3,Y4,Y5\r\n", f);
  for (long c = 0; c < cases; ++c) {
    const int a = 1 + static_cast<int>(c % 4), b = 1 + static_cast<int>((c / 4) % 3);
    const double x = 50.0 + 10.0 * noise(random);
    std::fprintf(f, "%d,%d,%.4f", a, b, x);
    for (int k = 1; k <= 5; ++k)
      std::fprintf(f, ",%.4f", 0.3 * a + 0.2 * b * k + 0.05 * x + noise(random));
    std::fputs("\r\n", f);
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
  const std::string data = dir + "/bench_manova.csv", commands = dir + "/bench_manova.cmd";
  const std::string listing = dir + "/bench_manova.lst";
  if (!generate(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  if (FILE* f = std::fopen(commands.c_str(), "w")) {
    std::fprintf(f, "GET FILE='%s'.\nMANOVA Y1 TO Y5 BY A(1,4) B(1,3) WITH X.\n", data.c_str());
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
  std::printf("cases           %ld (4 x 3 cells, 1 covariate, 5 dependent variables)\n", cases);
  std::printf("kora run        %s\n", ran ? "ran" : "FAILED (see the listing)");
  std::printf("wall            %.3f s   target %.1f s   %s\n", seconds, kTargetSeconds,
              seconds < kTargetSeconds ? "met" : "NOT met");
  std::printf("peak RSS        %.1f MB   target %.0f MB   %s\n", mb, kTargetMB,
              mb < kTargetMB ? "met" : "NOT met");
  std::printf("listing         %s\n", listing.c_str());
  std::remove(data.c_str());
  return ran ? 0 : 1;
}
