// Benchmark of the matrix language's functions through kora (not run by ctest):
//  1. INV, DET and CALL EIGEN of a 300 by 300 symmetric matrix;
//  2. GET of 1,000,000 cases by 8 variables from the active file into a matrix, then SSCP, and
//     SSCP alone beyond the same GET.
// Each is timed as the difference between a run that does the work and the same run without
// it, so the start-up and the reading of the data file do not count.
//   bench_matrix_functions [CASES] [DIR]
#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string kora_path(const char* argv0) {
  std::string self = argv0;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/kora";
}

// Seconds of one kora run of the commands; negative when kora failed.
double run(const std::string& kora, const std::string& dir, const std::string& name,
           const std::string& commands) {
  const std::string path = dir + "/" + name + ".cmd", listing = dir + "/" + name + ".lst";
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(commands.c_str(), f);
    std::fclose(f);
  }
  const double t0 = now();
  const int status = std::system((kora + " -o " + listing + " " + path).c_str());
  const double t = now() - t0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1.0;
}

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

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string kora = kora_path(argv[0]);

  const std::string setup =
      "MATRIX.\n"
      "COMPUTE U = UNIFORM(300, 300).\n"
      "COMPUTE S = T(U) * U / 300 + IDENT(300).\n";
  const double base = run(kora, dir, "bench_mtx_base", setup + "END MATRIX.\n");
  const double linalg = run(kora, dir, "bench_mtx_linalg",
                            setup + "COMPUTE I = INV(S).\nCOMPUTE D = DET(S).\n"
                                    "CALL EIGEN(S, V, L).\nEND MATRIX.\n");
  std::printf("INV, DET and CALL EIGEN of a 300 by 300 symmetric matrix: %.3f s\n",
              linalg - base);

  const std::string data = dir + "/bench_mtx_cases.csv";
  if (!generate(data, cases)) {
    std::fprintf(stderr, "cannot write %s\n", data.c_str());
    return 2;
  }
  const std::string read = "GET FILE='" + data + "'.\nLIST /CASES=FROM 1 TO 1.\n";
  const double plain = run(kora, dir, "bench_mtx_plain", read);
  const std::string matrix_get = read + "MATRIX.\nGET X /VARIABLES=ALL /MISSING=OMIT.\n";
  const double got = run(kora, dir, "bench_mtx_got", matrix_get + "PRINT X(1, :).\nEND MATRIX.\n");
  const double get = run(kora, dir, "bench_mtx_get",
                         matrix_get + "PRINT X(1, :).\nCOMPUTE C = SSCP(X).\nPRINT C.\nEND MATRIX.\n");
  std::printf("GET of %ld cases by 8 variables and SSCP: %.3f s (the whole run %.3f s)\n", cases,
              get - plain, get);
  std::printf("SSCP beyond the GET: %.3f s\n", get - got);
  std::remove(data.c_str());
  return base < 0 || linalg < 0 || plain < 0 || got < 0 || get < 0 ? 1 : 0;
}
