// What the benchmarks share: the clock, where kora is, and one timed run of kora on a
// command file with the wall time and the peak memory of the run.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace bench {

// The median of the times of several rounds.
inline double median(std::vector<double> s) {
  std::sort(s.begin(), s.end());
  return s.empty() ? 0.0 : s[s.size() / 2];
}

inline double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// kora sits beside the benchmark's own program.
inline std::string kora_path(const char* argv0) {
  std::string self = argv0;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/kora";
}

// Writes the command file, then runs kora on it with its listing in `listing`.
struct Run {
  bool ran = false;        // kora exited with status 0
  double seconds = 0;      // wall time of the whole run
  double mb = 0;           // peak resident memory of the kora process
};
// option and value, when given, go to kora ahead of the command file (as "--workspace", "2G").
inline Run run_kora(const char* argv0, const std::string& commands, const std::string& text,
                    const std::string& listing, const char* option = nullptr,
                    const char* value = nullptr) {
  Run r;
  if (FILE* f = std::fopen(commands.c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  const std::string kora = kora_path(argv0);
  const double start = now();
  const pid_t child = fork();
  if (child == 0) {
    if (option != nullptr && value != nullptr)
      execl(kora.c_str(), kora.c_str(), option, value, "-o", listing.c_str(), commands.c_str(),
            static_cast<char*>(nullptr));
    else
      execl(kora.c_str(), kora.c_str(), "-o", listing.c_str(), commands.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  r.seconds = now() - start;
  r.mb = usage.ru_maxrss / 1024.0;
  r.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The report's common lines: whether kora ran, its time against the target, its memory.
inline void report(const Run& r, double target_seconds, double target_mb,
                   const std::string& listing) {
  std::printf("kora run        %s\n", r.ran ? "ran" : "FAILED (see the listing)");
  std::printf("wall            %.3f s   target %.2f s   %s\n", r.seconds, target_seconds,
              r.seconds < target_seconds ? "met" : "NOT met");
  if (target_mb > 0)
    std::printf("peak RSS        %.1f MB   target %.0f MB   %s\n", r.mb, target_mb,
                r.mb < target_mb ? "met" : "NOT met");
  else
    std::printf("peak RSS        %.1f MB\n", r.mb);
  std::printf("listing         %s\n", listing.c_str());
}

// A CSV file of X and Y for the decay to a level 3 exp(-0.7 X) + 1 with noise of SD 0.05, X
// uniform on 0 to 5; the same cases for the same seed, with the line end given.
inline bool write_decay(const std::string& path, long cases, const char* line_end) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20261229);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::uniform_real_distribution<double> where(0.0, 5.0);
  std::fprintf(f, "X,Y%s", line_end);
  for (long c = 0; c < cases; ++c) {
    const double x = where(random);
    std::fprintf(f, "%.6f,%.6f%s", x, 3.0 * std::exp(-0.7 * x) + 1.0 + noise(random), line_end);
  }
  return std::fclose(f) == 0;
}

// The data of the 4 by 3 MANOVA benchmarks: A, B, a covariate X and five dependent variables
// with cell effects, a covariate slope and unit-variance noise; the same cases for the seed.
inline bool write_manova(const std::string& path, long cases) {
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

}  // namespace bench
