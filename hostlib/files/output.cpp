// Writing a named file: temporary name and rename for a regular file, the target of a link,
// straight into a device or FIFO; and the files of the run that no output may replace.
#include "hostlib/files/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "hostlib/messages/messages.h"

namespace host {
namespace {

// Each write goes through plan(), which resolves the path, looks at what is there and asks clash()
// whether the run is using that file. OutputFile::open() then picks a descriptor on either the
// target or a fresh temporary file, and finish(), resume(), commit() and abandon() move that
// output through its later states. Finished outputs can be parked in the shared Run with
// output_hold(), to be taken back, settled by name, or committed or abandoned together when the
// call ends. input_begin() and listing_file() must register their files before an output is
// opened, because clash() compares against what is registered at that moment.
constexpr int32 kCannotWrite = 202;
constexpr int32 kRunsFile = 245;
constexpr int32 kListingRead = 246;

std::string os_error() { return std::strerror(errno); }

// Device and inode together identify a file however its path is spelled, so a hard link or a
// relative name still matches.
struct Identity {
  dev_t dev;
  ino_t ino;
  bool operator<(const Identity& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
  bool operator==(const Identity& o) const { return dev == o.dev && ino == o.ino; }
};

struct Run {
  std::map<Identity, std::pair<int, std::string>> inputs;   // count, what it is
  bool listing = false;
  Identity listing_id{};
  bool listing_exists = false;
  std::string listing_target;
  bool listing_read = false;            // a command named it as data: it is kept
  std::vector<std::unique_ptr<OutputFile>> held;
};

// Built on first use and shared by the free functions below. Outputs still held when it is
// destroyed are abandoned by their destructors, which removes their temporary files.
Run& run() {
  static Run r;
  return r;
}

// The file a path ends at when every symbolic link on the way is followed; the last one
// may name a file not made yet.
std::string final_target(const std::string& path) {
  std::string at = path;
  // The limit ends a cycle of links; after 40 hops the name reached so far is returned.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size() - 1);
    if (n <= 0) return at;
    std::string next(link.data(), static_cast<size_t>(n));
    const size_t slash = at.find_last_of('/');
    // A relative link text counts from the folder of the link, not the working directory:
    // "/a/b/link" holding "c.csv" gives "/a/b/c.csv".
    if (next[0] != '/' && slash != std::string::npos) next = at.substr(0, slash + 1) + next;
    at = next;
  }
  return at;
}

std::string canonical(const std::string& path) {
  std::error_code ec;
  const auto c = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : c.string();
}

// Refused when the target is a file the run reads or its listing: "" or the detail.
std::string clash(const std::string& path, const std::string& target, const struct stat* st) {
  const Run& r = run();
  if (st != nullptr) {
    const auto it = r.inputs.find({st->st_dev, st->st_ino});
    if (it != r.inputs.end()) return path + " is " + it->second.second;
    if (r.listing && r.listing_exists && r.listing_id == Identity{st->st_dev, st->st_ino})
      return path + " is the listing";
  }
  // A listing that did not exist when it was named has no identity to compare, so its path is
  // compared instead, even if a file has appeared there since.
  if (r.listing && !r.listing_exists && canonical(target) == r.listing_target)
    return path + " is the listing";
  return std::string();
}

// What open() needs to know of a path: its final target and how it is to be written.
struct Plan {
  std::string target;
  bool exists = false, direct = false;
  struct stat st {};
};

bool plan(const std::string& path, Plan& p, SaveFileError& error) {
  p.target = final_target(path);
  // This fails for a name not made yet, which is no error here: exists stays false and the output
  // counts as a regular file.
  p.exists = ::stat(p.target.c_str(), &p.st) == 0;
  if (p.exists && S_ISDIR(p.st.st_mode)) {
    error = {kCannotWrite, path + ": is a directory"};
    return false;
  }
  p.direct = p.exists && !S_ISREG(p.st.st_mode);
  const std::string why = clash(path, p.target, p.exists ? &p.st : nullptr);
  if (!why.empty()) {
    error = {kRunsFile, why};
    return false;
  }
  return true;
}

bool copy_into(int from, int to) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // write() may take fewer bytes than offered, so the rest is offered again: if 40000 of 65536
    // go out, the next call starts at offset 40000.
    for (ssize_t put = 0; put < n;) {
      const ssize_t w = ::write(to, chunk + put, static_cast<size_t>(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      put += w;
    }
  }
}

}  // namespace

bool OutputFile::open(const std::string& path, SaveFileError& error, bool keep) {
  // Reusing an object first drops its unfinished output, so neither a descriptor nor a temporary
  // file is left behind.
  abandon();
  path_ = path;
  Plan p;
  if (!plan(path, p, error)) return false;
  target_ = p.target;
  direct_ = p.direct;
  if (direct_) {
    // A device or FIFO takes the bytes as they come; it is never made or emptied.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | (keep ? O_APPEND : 0));
    if (fd_ < 0) {
      error = {kCannotWrite, path + ": " + os_error()};
      return false;
    }
    return true;
  }
  // Shared by all outputs of the process, so two of them open on the same target still get
  // different temporary names.
  static uint64_t serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".saving-%ld-%llu", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(++serial));
    temp_ = target_ + suffix;
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses a name already in use, such as a leftover from a process with the same id;
    // the next serial is tried.
    if (fd_ < 0 && errno == EEXIST) continue;
    if (fd_ < 0) {
      // Taken before folder_note() runs, since a call made there could change errno.
      const std::string why = os_error();
      error = {kCannotWrite, path + folder_note(path) + ": " + why};
      return false;
    }
    open_ = true;
    if (p.exists) {
      // The mode given at creation is cut by the umask, so the old file's bits are set explicitly.
      // This comes before any data is copied.
      if (::fchmod(fd_, p.st.st_mode & 07777) != 0) {
        error = {kCannotWrite, path + ": " + os_error()};
        abandon();
        return false;
      }
      if (keep) {
        // The old content is copied into the temporary file, leaving the descriptor at its end, so
        // later writes follow it and the target itself stays untouched until commit().
        const int from = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
        const bool copied = from >= 0 && copy_into(from, fd_);
        if (from >= 0) ::close(from);
        if (!copied) {
          error = {kCannotWrite, path + ": " + os_error()};
          abandon();
          return false;
        }
      }
    }
    return true;
  }
  temp_.clear();
  error = {kCannotWrite, path + ": no temporary name beside it is free"};
  return false;
}

bool OutputFile::resume(SaveFileError& error) {
  if (fd_ >= 0) return true;
  const std::string& name = writing();
  // O_APPEND puts new bytes after those already written; without it they would overwrite from the
  // start.
  fd_ = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) {
    error = {kCannotWrite, path_ + ": " + os_error()};
    return false;
  }
  return true;
}

std::FILE* OutputFile::stream() {
  // The stream takes over the descriptor, so closing the stream closes fd_ too. That is why
  // finish() and abandon() close one or the other, never both.
  if (stream_ == nullptr && fd_ >= 0) stream_ = ::fdopen(fd_, "ab");
  return stream_;
}

bool OutputFile::finish(SaveFileError& error) {
  // Cleared so that a failure remembered by the stream from an earlier write, with no errno of its
  // own now, is reported as EIO and not as a stale error.
  errno = 0;
  bool ok = true;
  if (stream_ != nullptr) {
    ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // fclose() stands first in the test so that the stream is closed even when the flush failed.
    ok = std::fclose(stream_) == 0 && ok;
  } else if (fd_ >= 0) {
    ok = ::close(fd_) == 0;
  }
  stream_ = nullptr;
  fd_ = -1;
  if (!ok) error = {kCannotWrite, path_ + ": " + std::strerror(errno != 0 ? errno : EIO)};
  return ok;
}

bool OutputFile::commit(SaveFileError& error) {
  if (!finish(error)) {
    abandon();
    return false;
  }
  // Direct output has no temporary file, and after a successful commit open_ is false, so a second
  // commit() does nothing and succeeds.
  if (direct_ || !open_) return true;
  // Both names lie in the same folder, so the rename replaces the target in one step and a reader
  // sees either the old file or the complete new one.
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = {kCannotWrite, path_ + ": " + os_error()};
    abandon();
    return false;
  }
  open_ = false;
  return true;
}

// May be called repeatedly and in any state: the fields are reset, and after a commit open_ is
// false, so nothing is unlinked.
void OutputFile::abandon() {
  if (stream_ != nullptr) std::fclose(stream_);
  else if (fd_ >= 0) ::close(fd_);
  stream_ = nullptr;
  fd_ = -1;
  if (open_) ::unlink(temp_.c_str());
  open_ = false;
}

bool output_possible(const std::string& path, SaveFileError& error) {
  Plan p;
  if (!plan(path, p, error)) return false;
  if (p.direct) {
    // Opening a FIFO here would wait for a reader and then end what it reads.
    if (::access(p.target.c_str(), W_OK) == 0) return true;
    error = {kCannotWrite, path + ": " + os_error()};
    return false;
  }
  // Tries a real open, which creates a temporary file beside the target; the probe's destructor
  // removes it on return.
  OutputFile probe;
  return probe.open(path, error);
}

void output_hold(std::unique_ptr<OutputFile> out) {
  if (out) run().held.push_back(std::move(out));
}

// Matches the path exactly as it was given to open(). Ownership passes to the caller, so the end
// of the call no longer commits or abandons this output.
std::unique_ptr<OutputFile> output_take(const std::string& path) {
  auto& held = run().held;
  for (auto it = held.begin(); it != held.end(); ++it)
    if ((*it)->path() == path) {
      std::unique_ptr<OutputFile> out = std::move(*it);
      held.erase(it);
      return out;
    }
  return nullptr;
}

void output_settle(const std::string& path) {
  const std::string target = final_target(path);
  auto& held = run().held;
  for (auto it = held.begin(); it != held.end();) {
    // Comparing targets too catches an output held under another name, such as a link to the same
    // file.
    if ((*it)->path() != path && (*it)->target() != target) {
      ++it;
      continue;
    }
    SaveFileError error;
    if (!(*it)->commit(error)) report(error.number, 1, 3, error.detail);
    it = held.erase(it);
  }
}

void outputs_end_call(bool keep) {
  std::vector<std::unique_ptr<OutputFile>> held;
  // The shared list is emptied before the first commit, so the loop works on its own list whatever
  // happens to the shared one.
  held.swap(run().held);
  for (auto& out : held) {
    SaveFileError error;
    if (!keep) out->abandon();
    else if (!out->commit(error)) report(error.number, 1, 3, error.detail);
  }
}

void input_begin(const std::string& path, const std::string& what) {
  struct stat st {};
  const bool known = path == "-" ? ::fstat(STDIN_FILENO, &st) == 0 : ::stat(path.c_str(), &st) == 0;
  if (!known) return;
  auto& entry = run().inputs[{st.st_dev, st.st_ino}];
  // Uses are counted per file: opened twice, it stays protected until the second input_end(). The
  // first description is the one kept.
  if (entry.first++ == 0) entry.second = what;
}

void input_end(const std::string& path) {
  struct stat st {};
  // Standard input is not released here, so once registered its file stays protected.
  if (path == "-" || ::stat(path.c_str(), &st) != 0) return;
  auto& inputs = run().inputs;
  const auto it = inputs.find({st.st_dev, st.st_ino});
  if (it != inputs.end() && --it->second.first <= 0) inputs.erase(it);
}

void listing_file(const std::string& path) {
  Run& r = run();
  r.listing = !path.empty();
  if (!r.listing) return;
  const std::string target = final_target(path);
  struct stat st {};
  r.listing_exists = ::stat(target.c_str(), &st) == 0;
  if (r.listing_exists) r.listing_id = {st.st_dev, st.st_ino};
  r.listing_target = canonical(target);
}

bool reads_listing(const std::string& path, SaveFileError& error) {
  Run& r = run();
  struct stat st {};
  if (!r.listing || !r.listing_exists || ::stat(path.c_str(), &st) != 0 ||
      !(r.listing_id == Identity{st.st_dev, st.st_ino}))
    return false;
  error = {kListingRead, path + " is the listing"};
  // Set on a refused read and not cleared here, so listing_read() goes on answering true.
  r.listing_read = true;
  return true;
}

bool listing_read() { return run().listing_read; }

}  // namespace host
