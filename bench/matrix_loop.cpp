// The MATRIX language's scalar speed through kora (not run by ctest):
//  1. a loop of N iterations of COMPUTE S=S+I**2 (every pass goes through the executor, the
//     operand stack, the workspace records and the host's work-area blocks);
//  2. the product of two 500 by 500 matrices, each sum of products in extended precision.
// Each figure is the difference between a run that does the work and the same run without
// it, so the start-up of kora does not count. Every run is repeated; the fastest and the
// slowest are shown, since the machine may be shared.
//   bench_matrix_loop [N] [REPEATS] [DIR]
#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  } else {
    return -1.0;
  }
  const double t0 = now();
  const int status = std::system((kora + " -o " + listing + " " + path).c_str());
  const double t = now() - t0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1.0;
}

// The work's seconds in each repeat: the run with it less the run without it.
bool measure(const std::string& kora, const std::string& dir, const std::string& name,
             const std::string& with, const std::string& without, int repeats,
             std::vector<double>& seconds) {
  for (int r = 0; r < repeats; ++r) {
    const double base = run(kora, dir, name + "_base", without);
    const double full = run(kora, dir, name, with);
    if (base < 0 || full < 0) {
      std::fprintf(stderr, "kora failed: see %s/%s*.lst\n", dir.c_str(), name.c_str());
      return false;
    }
    seconds.push_back(std::max(0.0, full - base));
  }
  return true;
}

void show(const char* what, const std::vector<double>& seconds) {
  const auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.end());
  std::printf("%s: %.3f s to %.3f s over %zu runs\n", what, *lo, *hi, seconds.size());
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string dir = argc > 3 ? argv[3] : "/tmp";
  const std::string kora = kora_path(argv[0]);

  const std::string limit = "SET MXLOOPS=" + std::to_string(2 * n) + ".\n";
  const std::string loop = limit + "MATRIX.\nCOMPUTE S=0.\nLOOP I=1 TO " + std::to_string(n) +
                           ".\nCOMPUTE S=S+I**2.\nEND LOOP.\nPRINT S.\nEND MATRIX.\n";
  const std::string empty = limit + "MATRIX.\nCOMPUTE S=0.\nPRINT S.\nEND MATRIX.\n";
  const std::string made = "MATRIX.\nCOMPUTE A=UNIFORM(500,500).\nCOMPUTE B=UNIFORM(500,500).\n";
  const std::string product = made + "COMPUTE C=A*B.\nPRINT C(1,1).\nEND MATRIX.\n";
  const std::string operands = made + "COMPUTE C=A(1,1).\nPRINT C(1,1).\nEND MATRIX.\n";

  std::vector<double> loop_s, product_s;
  if (!measure(kora, dir, "bench_matrix_loop", loop, empty, repeats, loop_s)) return 1;
  if (!measure(kora, dir, "bench_matrix_product", product, operands, repeats, product_s))
    return 1;
  const std::string title = std::to_string(n) + " passes of COMPUTE S=S+I**2";
  show(title.c_str(), loop_s);
  show("500 x 500 product, extended-precision sums", product_s);
  return 0;
}
