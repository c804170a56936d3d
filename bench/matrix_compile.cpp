// Compiling a long matrix-language program: STATEMENTS statements of every kind (assignments
// with constructors, subscripts and calls, loops, conditionals, PRINT with subcommands),
// checked by kora without running (--check), so the time is the host's input and the compile.
//   bench_matrix_compile [STATEMENTS] [DIR]
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// False means the file could not be opened or closed; the close counts because buffered text may
// reach the disk only then.
bool generate(const std::string& path, long statements) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fputs("MATRIX.\n", f);
  // Each turn writes eight commands, ELSE, BREAK and the two ENDs included, so a count is rounded
  // up: 10 gives two turns and 16 statements.
  for (long i = 0; i < statements; i += 8) {
    // As i moves in eights, v takes 50 values, 0 to 392, and the names repeat from then on however
    // long the program is.
    const long v = i % 400;
    std::fprintf(f, "COMPUTE A%ld = {1, 2; 3, 4} * B%ld + (C%ld(1, 2) - 3) / 2.\n", v, v, v);
    std::fprintf(f, "LOOP I = 1 TO 10 BY 2.\n");
    std::fprintf(f, "DO IF A%ld(1, 1) > I AND NOT B%ld = 0.\n", v, v);
    std::fprintf(f, "COMPUTE S(I, :) = T(A%ld) &* ABS(-B%ld) ** 2.\n", v, v);
    std::fprintf(f, "ELSE.\nBREAK.\nEND IF.\n");
    std::fprintf(f, "END LOOP.\n");
  }
  std::fputs("PRINT (A1 + B1) /FORMAT='F8.2' /TITLE='Sum'.\nEND MATRIX.\n", f);
  return std::fclose(f) == 0;
}

// "bin/bench" gives "bin/kora"; a name without a slash gives "./kora", as execl does not search
// PATH.
std::string kora_path(const char* argv0) {
  std::string self = argv0;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/kora";
}

}  // namespace

int main(int argc, char** argv) {
  const long statements = argc > 1 ? std::atol(argv[1]) : 80000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string commands = dir + "/bench_matrix_compile.cmd";
  const std::string listing = dir + "/bench_matrix_compile.lst";
  if (!generate(commands, statements)) {
    std::fprintf(stderr, "cannot write %s\n", commands.c_str());
    return 2;
  }
  const std::string kora = kora_path(argv[0]);
  const double start = now();
  const pid_t child = fork();
  if (child == 0) {
    execl(kora.c_str(), kora.c_str(), "--check", "-o", listing.c_str(), commands.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails. The parent then sees a nonzero status, and _exit leaves the
    // stdio buffers copied from the parent unflushed.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Read after the wait, so the time runs from before the fork to kora's exit, process start
  // included.
  const double seconds = now() - start;
  // A child ended by a signal has no exit status to read, so WIFEXITED is tested first.
  const bool ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("statements      %ld\n", statements);
  std::printf("kora --check    %s\n", ran ? "compiled" : "FAILED (see the listing)");
  std::printf("seconds         %.3f\n", seconds);
  std::printf("per statement   %.2f us\n", 1e6 * seconds / static_cast<double>(statements));
  std::remove(commands.c_str());
  // After a failure the listing stays, since the message above refers to it.
  if (ran) std::remove(listing.c_str());
  return ran ? 0 : 1;
}
