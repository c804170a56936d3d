// Files that are no regular files: the input is a CSV file that GET reads through a symbolic
// link and through a FIFO a thread writes, and that SAVE writes through a link to a file
// not yet there and into a FIFO a thread drains. All of them lie in the scratch folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <string>
#include <thread>
#include "fuzz/driver.h"

namespace {

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Offers the bytes to every reader that opens the FIFO, whole, until stopped.
void feed(const std::string path, const std::string bytes, const std::atomic<bool>& stop) {
  while (!stop) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {   // no reader yet
      pause();
      continue;
    }
    for (size_t at = 0; at < bytes.size() && !stop;) {
      const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (put > 0) at += static_cast<size_t>(put);
      else if (errno == EAGAIN || errno == EINTR) pause();
      else break;   // the reader went
    }
    ::close(fd);
  }
}

// Reads whatever is written into the FIFO until stopped; its reading end stays open, so a
// writer never waits for it.
void drain(const std::string path, const std::atomic<bool>& stop) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  char chunk[65536];
  while (!stop)
    if (::read(fd, chunk, sizeof chunk) <= 0) pause();
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;   // a reader that went
  (void)quiet;
  const std::string& dir = fuzz::scratch();
  fuzz::scratch_file("in.csv", data, size);
  if (::symlink("in.csv", (dir + "/link.csv").c_str()) != 0 ||
      ::symlink("target.sav", (dir + "/out.sav").c_str()) != 0 ||
      ::mkfifo((dir + "/pipe.csv").c_str(), 0600) != 0 ||
      ::mkfifo((dir + "/sink.sav").c_str(), 0600) != 0)
    std::abort();
  std::atomic<bool> stop{false};
  std::thread writer(feed, dir + "/pipe.csv",
                     std::string(reinterpret_cast<const char*>(data), size), std::cref(stop));
  std::thread reader(drain, dir + "/sink.sav", std::cref(stop));
  fuzz::run(
      "GET FILE='link.csv'.\nSAVE OUTFILE='out.sav'.\nGET FILE='out.sav'.\n"
      "SAVE OUTFILE='sink.sav'.\nGET FILE='pipe.csv'.\nLIST.\n");
  stop = true;
  writer.join();
  reader.join();
  return 0;
}
