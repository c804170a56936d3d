// GET FILE and one pass over the cases: 1,000,000 cases of 8 numeric variables (about
// 110 MB of CSV) against the targets of 0.5 s wall in all, GET FILE at the rate of 0.4 s for
// 5,000,000 cases, and 1.1 x the data as reals plus 4 MB and the work area touched; then GET FILE of
// the same cases from a saved data file against 0.05 s for 1,000,000 cases; SAVE of them to
// a saved data file and to CSV.
//   bench_getfile [CASES] [DIR]     (bench_getfile 5000000 for the large file)
// A DIR given keeps the CSV there for the next run, which reads it as it stands.
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "app/startup.h"
#include "host/koractl.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/memory/memory.h"
#include "hostlib/files/datafile.h"

namespace {

constexpr int kVars = 8;
constexpr double kTargetSeconds = 0.5;
constexpr double kGetSeconds = 0.4;   // for 5,000,000 cases
constexpr double kSavedTargetSeconds = 0.05;   // the same cases from a saved data file, per 1,000,000

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long peak_rss_kb() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long rss_kb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Values with six decimals below 100000, as a statistics package would write them.
// Written beside the path and renamed, so that a run cut short leaves no file to be reused.
bool generate(const std::string& path, long cases) {
  const std::string part = path + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<double> value(0.0, 100000.0);
  std::string line;
  for (int j = 0; j < kVars; ++j) {
    if (j) line += ',';
    line += 'V';
    line += std::to_string(j + 1);
  }
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), f);
  char text[32];
  for (long c = 0; c < cases; ++c) {
    line.clear();
    for (int j = 0; j < kVars; ++j) {
      if (j) line += ',';
      auto [end, ec] = std::to_chars(text, text + sizeof text, value(random),
                                     std::chars_format::fixed, 6);
      line.append(text, end);
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0 && std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string dir = argc > 2 ? argv[2] : "";
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kora-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      return 2;
    }
    dir = pattern;
  }
  const bool keep = argc > 2;
  const std::string path = dir + "/cases-" + std::to_string(cases) + ".csv";
  if ((!keep || access(path.c_str(), R_OK) != 0) && !generate(path, cases)) {
    std::perror(path.c_str());
    return 2;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const double megabytes = std::ftell(f) / 1e6;
  std::fclose(f);

  kora::koracom_start();
  host::work_init(64ll << 20);
  real64* W = host::work_base();
  const long before = rss_kb();

  const double t0 = now();
  host::SaveFileError error;
  if (!host::read_datafile(path, host::active(), error)) {
    std::fprintf(stderr, "GET FILE failed: %d %s\n", error.number, error.detail.c_str());
    return 1;
  }
  const double t1 = now();
  host::work_call_begin();
  OBINIT(W);
  OBPINI(W);
  double sum = 0;
  long seen = 0;
  for (;;) {
    OBSERV(W);
    if (CMNGLB.EODATA) break;
    if (CMNGLB.EOGRP) continue;
    sum += W[CMNGLB.CASEIX - 1];
    ++seen;
  }
  OBPEND(W);
  const int64_t touched = host::work_peak();
  host::pass_end_call();
  host::work_call_end();
  const double t2 = now();

  const double data_mb = static_cast<double>(cases) * kVars * 8 / 1e6;
  const double grown_mb = (peak_rss_kb() - before) * 1024.0 / 1e6;
  const double limit_mb = 1.1 * data_mb + 4 + touched / 1e6;   // a fixed 4 MB, whatever the cores
  const double get_target = kGetSeconds * static_cast<double>(cases) / 5e6;
  std::printf("file            %.1f MB, %ld cases x %d variables (%ld passed, sum of V1 %.6g)\n",
              megabytes, cases, kVars, seen, sum);
  std::printf("GET FILE        %.3f s   target %.2f s   %s\n", t1 - t0, get_target,
              t1 - t0 < get_target ? "met" : "MISSED");
  std::printf("OBSERV pass     %.3f s\n", t2 - t1);
  std::printf("total           %.3f s   target %.1f s   %s\n", t2 - t0, kTargetSeconds,
              t2 - t0 < kTargetSeconds ? "met" : "MISSED");
  std::printf("peak RSS        %.1f MB, %.1f MB above the start   target %.1f MB (1.1 x %.0f MB + 4 MB + "
              "%.1f kB of work area touched)   %s\n",
              peak_rss_kb() * 1024.0 / 1e6, grown_mb, limit_mb, data_mb, touched / 1e3,
              grown_mb < limit_mb ? "met" : "MISSED");
  if (!keep) std::remove(path.c_str());

  // The same cases from a saved data file of the host's own format: the median of 5 reads.
  const std::string saved = dir + "/cases.sav";
  const double w0 = now();
  if (!host::write_datafile(saved, host::active(), error)) {
    std::fprintf(stderr, "SAVE OUTFILE failed: %d %s\n", error.number, error.detail.c_str());
    return 1;
  }
  const double w1 = now();
  const std::string written = dir + "/written.csv";
  if (!host::write_datafile(written, host::active(), error)) {
    std::fprintf(stderr, "SAVE OUTFILE failed: %d %s\n", error.number, error.detail.c_str());
    return 1;
  }
  const double w2 = now();
  std::remove(written.c_str());
  std::printf("SAVE saved      %.4f s\n", w1 - w0);
  std::printf("SAVE CSV        %.4f s\n", w2 - w1);
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    host::active().reset();
    const double s0 = now();
    if (!host::read_datafile(saved, host::active(), error)) {
      std::fprintf(stderr, "GET FILE failed: %d %s\n", error.number, error.detail.c_str());
      return 1;
    }
    times.push_back(now() - s0);
  }
  std::sort(times.begin(), times.end());
  const double saved_target = kSavedTargetSeconds * static_cast<double>(cases) / 1e6;
  std::printf("GET FILE saved  %.4f s (median of 5, %ld cases)   target %.3f s   %s\n", times[2],
              static_cast<long>(host::active().ncases), saved_target,
              times[2] < saved_target ? "met" : "MISSED");
  std::remove(saved.c_str());
  if (argc <= 2) rmdir(dir.c_str());
  return 0;
}
