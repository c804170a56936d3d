// The MATRIX executor through kora: a 200 by 200 matrix filled element by element in nested
// loops (40,000 subscripted stores), then a 100 by 100 one under a 192 KiB work area, which
// is just enough when the rows are paged to the scratch file.
//   bench_matrix_executor [N] [DIR]
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Runs kora on the commands; the seconds taken, or a negative value when it failed.
double run(const std::string& kora, const std::string& path, const std::string& commands) {
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(commands.c_str(), f);
    std::fclose(f);
  } else {
    return -1;
  }
  const double start = now();
  const int status = std::system((kora + " " + path + " > " + path + ".lst").c_str());
  return status == 0 ? now() - start : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string kora = kora_path(argv[0]);
  // Rows are built by the constructor; M(I,J) stores through a subscripted assignment.
  auto program = [](int size) {
    const std::string k = std::to_string(size);
    return "MATRIX.\n"
           "COMPUTE R={0}.\n"
           "LOOP K=2 TO " + k + ".\nCOMPUTE R={R,0}.\nEND LOOP.\n"
           "COMPUTE M={R}.\n"
           "LOOP K=2 TO " + k + ".\nCOMPUTE M={M;R}.\nEND LOOP.\n"
           "LOOP I=1 TO " + k + ".\nLOOP J=1 TO " + k + ".\n"
           "COMPUTE M(I,J)=I*1000+J.\nEND LOOP.\nEND LOOP.\n"
           "COMPUTE S={M(1,1),M(" + k + "," + k + ")}.\n"
           "PRINT S.\nEND MATRIX.\n";
  };
  const std::string loops = "SET MXLOOPS=1000000.\n";
  const double large = run(kora, dir + "/bench_matrix_large.cmd", loops + program(n));
  const double small =
      run(kora, dir + "/bench_matrix_small.cmd", loops + "SET WORKSPACE=192.\n" + program(100));
  if (large < 0 || small < 0) {
    std::fprintf(stderr, "kora failed: see %s/bench_matrix_*.cmd.lst\n", dir.c_str());
    return 1;
  }
  std::printf("%d x %d filled element by element: %.3f s; 100 x 100 in a 192 KiB work area: %.3f s\n",
              n, n, large, small);
  return 0;
}
