// The work file: an anonymous temporary file private to one call, read and written as one
// stream of values (a read may take what several writes put there). Writes always append.
#include "host/ctl/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "hostlib/files/files.h"
#include "hostlib/messages/messages.h"

namespace {

constexpr int32 kWorkUnit = 900;          // units from 900 up; 999 stands for the active file
constexpr size_t kBuffer = 1 << 20;

struct WorkFile {
  std::FILE* fp = nullptr;
  std::unique_ptr<char[]> buffer;         // stdio's buffer; outlives every stream using it
  int64_t size = 0;                       // bytes written
  int64_t readpos = 0;                    // bytes read since the last rewind
  bool writing = true;                    // the stream's last operation was a write
  bool seek = false;                      // the stream must be placed before the next read
  bool failed = false;                    // an I/O failure was reported; no further report
};

WorkFile g_work;
bool g_unknown_reported = false;          // a unit that is not open was reported this call

// One report per failure, so that a loop over a million cases prints one message.
void fail(WorkFile& file, int32 number, const std::string& what) {
  if (file.failed) return;
  file.failed = true;
  host::report(number, 1, 3, what + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

WorkFile* file_of(int32 unit, int32 number, const char* routine) {
  if (unit == kWorkUnit && g_work.fp != nullptr) return &g_work;
  if (g_work.failed) return nullptr;   // the work file could not be made; that was reported
  if (!g_unknown_reported) {
    g_unknown_reported = true;
    host::report(number, 1, 3,
                 std::string(routine) + ": unit " + std::to_string(unit) + " is not open");
  }
  return nullptr;
}

bool sizes_ok(const char* routine, int32 n, int32 size) {
  if (n >= 0 && size > 0) return true;
  host::report(12301, 1, 3,
               std::string(routine) + ": " + std::to_string(n) + " values of " +
                   std::to_string(size) + " bytes");
  return false;
}

void close_work() {
  if (g_work.fp != nullptr) std::fclose(g_work.fp);
  g_work.fp = nullptr;
  g_work.size = g_work.readpos = 0;
  g_work.failed = false;
  CMNGLB.WRKUNT = 0;
}

}  // namespace

// A new, empty work file each time: a procedure that opens it again starts afresh.
void WOPEN2() {
  close_work();
  errno = 0;
  g_work.fp = std::tmpfile();
  if (g_work.fp == nullptr) {
    fail(g_work, 200, "the work file cannot be created");
    return;
  }
  if (!g_work.buffer) g_work.buffer.reset(new char[kBuffer]);
  std::setvbuf(g_work.fp, g_work.buffer.get(), _IOFBF, kBuffer);
  g_work.writing = true;
  g_work.seek = false;
  CMNGLB.WRKUNT = kWorkUnit;
}

void WCLOS2() { close_work(); }

void FRWIND(const int32& unit) {
  if (unit != kWorkUnit && host::is_saved_handle(unit)) {
    host::handle_file(unit)->readpos = 0;
    return;
  }
  WorkFile* file = file_of(unit, 200, "FRWIND");
  if (file == nullptr) return;
  file->readpos = 0;
  file->seek = true;
}

void FBWRIT(const int32& unit, const real64* values, const int32& n, const int32& size,
            const int32& option) {
  if (unit != kWorkUnit && host::is_saved_handle(unit)) {
    host::HandleFile& saved = *host::handle_file(unit);
    if (saved.mode == 2 && sizes_ok("FBWRIT", n, size)) host::saved_write(saved, values, n);
    else if (saved.mode != 2) host::report(207, 1, 3, "FBWRIT: " + saved.path + " is open for reading");
    return;
  }
  WorkFile* file = file_of(unit, 202, "FBWRIT");
  if (file == nullptr || file->failed || !sizes_ok("FBWRIT", n, size) || n == 0) return;
  errno = 0;
  if (!file->writing && std::fseek(file->fp, 0, SEEK_END) != 0) {
    fail(*file, 202, "the work file cannot be written");
    return;
  }
  file->writing = true;
  auto count = static_cast<size_t>(n);
  if (std::fwrite(values, static_cast<size_t>(size), count, file->fp) != count) {
    fail(*file, 202, "the work file cannot be written");
    return;
  }
  file->size += static_cast<int64_t>(n) * size;
}

void FBREAD(const int32& unit, real64* buffer, const int32& n, const int32& size,
            const int32& option, flag& end) {
  end = 1;   // a failed read must still end the caller's loop
  if (unit != kWorkUnit && host::is_saved_handle(unit)) {
    host::HandleFile& saved = *host::handle_file(unit);
    if (saved.mode == 1 && sizes_ok("FBREAD", n, size)) host::saved_read(saved, buffer, n, end);
    else if (saved.mode != 1) host::report(207, 1, 3, "FBREAD: " + saved.path + " is open for writing");
    return;
  }
  WorkFile* file = file_of(unit, 200, "FBREAD");
  if (file == nullptr || file->failed || !sizes_ok("FBREAD", n, size)) return;
  int64_t bytes = static_cast<int64_t>(n) * size;
  if (file->readpos + bytes > file->size) return;   // fewer than n values left
  end = 0;
  if (n == 0) return;
  errno = 0;
  if (file->writing || file->seek) {
    // Switching from writing to reading needs a seek, which also flushes what was written.
    if (fseeko(file->fp, static_cast<off_t>(file->readpos), SEEK_SET) != 0) {
      end = 1;
      fail(*file, 200, "the work file cannot be read");
      return;
    }
    file->writing = file->seek = false;
  }
  auto count = static_cast<size_t>(n);
  if (std::fread(buffer, static_cast<size_t>(size), count, file->fp) != count) {
    end = 1;
    fail(*file, 200, "the work file cannot be read");
    return;
  }
  file->readpos += bytes;
}

namespace host {

void work_end_call() {
  close_work();
  g_unknown_reported = false;
}

}  // namespace host
