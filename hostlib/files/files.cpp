// Files by handle: file specifications, file information in CMNIO, opening and closing,
// text records, the procedures' text output file and the direct-access scratch file.
// Handles are defined for the run (one per path); what is open is closed when a call ends.
#include "host/ctl/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "host/ctl/messages.h"
#include "hostlib/files/files.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"

namespace {

using host::HandleFile;

constexpr int32 kFirstHandle = 1;
constexpr int32 kLastHandle = 899;      // 900 up: the work file and the host's own handles
constexpr int32 kScratchHandle = 901;   // the paging scratch file (CMNSYS.SCRHDL)
constexpr int32 kResultsHandle = 902;   // the procedures' text output file (WRTUNT)
constexpr int32 kTextRecord = 256;      // record length of a text file unless the opener sets one

enum Kind : int32 { NOT_OPEN = 0, TEXT = 1, SAVED = 2, PREFORMAT = 4, DIRECT = 5 };
enum Mode : int32 { READ = 1, WRITE = 2 };

struct Table {
  std::map<int32, HandleFile> files;
  int32 next = kFirstHandle;
  std::string results;                  // SET RESULTS
  std::string results_default = "kora-results.txt";
  bool results_written = false;         // later opens append to what this run wrote
  bool results_begun = false;           // the call made the first results of the run
};

Table& table() {
  static Table t;
  return t;
}

void set_name(HandleFile& f, const std::string& name) {
  std::memset(f.name, ' ', 8);
  for (size_t k = 0; k < name.size() && k < 8; ++k)
    f.name[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[k])));
}

// The handle of a path, made on first use; 0 when every handle is taken.
int32 define(const std::string& path, const std::string& name) {
  Table& t = table();
  for (auto& [handle, f] : t.files)
    if (handle <= kLastHandle && f.path == path) return handle;
  if (t.next > kLastHandle) return 0;
  HandleFile& f = t.files[t.next];
  f.handle = t.next;
  f.path = path;
  set_name(f, name);
  return t.next++;
}

HandleFile& fixed(int32 handle, const std::string& path, const std::string& name) {
  HandleFile& f = table().files[handle];
  f.handle = handle;
  if (f.path != path) {
    f.path = path;
    set_name(f, name);
  }
  return f;
}

void fail_once(HandleFile& f, int32 number, const std::string& what) {
  if (f.failed) return;
  f.failed = true;
  host::report(number, 1, 3, f.path + ": " + what);
}

// The cases written to the active file's handle wait for OBNEWF unless the call ends.
void close_file(HandleFile& f, bool ending = false) {
  if (f.kind == SAVED) host::saved_close(f);
  if (f.out) {
    // Text written waits for the end of the call to take the file's place.
    host::SaveFileError error;
    if (f.out->finish(error)) host::output_hold(std::move(f.out));
    else if (!f.failed) host::report(error.number, 1, 3, error.detail);
    f.out.reset();
  } else if (f.fp != nullptr) {
    std::fclose(f.fp);
    if (f.kind == TEXT && f.mode == READ) host::input_end(f.path);
  }
  f.fp = nullptr;
  f.kind = NOT_OPEN;
  f.mode = 0;
  f.failed = false;
  f.starts.clear();
  f.saved.reset();
  if (f.handle != kActiveHandle || ending) {
    f.values.clear();
    f.values.shrink_to_fit();
  }
  f.readpos = 0;
  f.header = false;
  f.blocks = 0;
}

// The file's name from its path: the last component without its extension.
std::string name_of_path(const std::string& path) {
  std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  auto dot = base.find('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

void open_text(HandleFile& f, int32 mode, int32& status) {
  f.reclen = CMNIO.IORECL > 0 ? CMNIO.IORECL : kTextRecord;
  if (mode == READ) {
    errno = 0;
    f.fp = std::fopen(f.path.c_str(), "rb");
    // A folder opens for reading but gives no record: it is refused as it is named.
    struct stat info;
    if (f.fp != nullptr && ::fstat(::fileno(f.fp), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::fclose(f.fp);
      f.fp = nullptr;
      errno = EISDIR;
    }
    if (f.fp == nullptr) {
      const std::string why = std::strerror(errno);
      host::pending_detail(200, f.path + host::folder_note(f.path) + ": " + why);
      status = 200;
      return;
    }
    host::input_begin(f.path, "open for reading");
    return;
  }
  Table& t = table();
  host::SaveFileError error;
  // Written again in the same call: on after what the call wrote before.
  f.out = host::output_take(f.path);
  bool ok;
  if (f.out) {
    ok = f.out->resume(error);
  } else {
    f.out = std::make_unique<host::OutputFile>();
    const bool append = f.handle == kResultsHandle && t.results_written;
    ok = f.out->open(f.path, error, append);
  }
  if (ok && f.out->stream() == nullptr) {
    error = {202, f.path + ": " + std::strerror(errno)};
    ok = false;
  }
  if (!ok) {
    f.out.reset();
    host::pending_detail(error.number, error.detail);
    status = error.number;
    return;
  }
  f.fp = f.out->stream();
  if (f.handle == kResultsHandle && !t.results_written) t.results_written = t.results_begun = true;
}

void open_scratch(HandleFile& f, int32 kind, int32& status) {
  // The direct-access open keeps the blocks the preformat open wrote on the same handle.
  if (kind == DIRECT && f.kind == PREFORMAT && f.fp != nullptr) return;
  errno = 0;
  f.fp = std::tmpfile();
  f.blocks = 0;
  if (f.fp == nullptr) {
    host::pending_detail(200, "the scratch file cannot be created: " + std::string(std::strerror(errno)));
    status = 200;
    return;
  }
  f.reclen = CMNIO.IORECL;
}

HandleFile* open_file(int32 handle, int32 kind, int32 mode, const char* routine) {
  HandleFile* f = host::handle_file(handle);
  if (f == nullptr) {
    host::report(206, 1, 3, std::string(routine) + ": handle " + std::to_string(handle));
    return nullptr;
  }
  if (f->kind == kind && (mode == 0 || f->mode == mode)) return f;
  if (f->kind == DIRECT && kind == DIRECT) return f;
  fail_once(*f, 207, std::string(routine) + " needs it open" +
                         (mode == READ ? " for reading" : mode == WRITE ? " for writing" : ""));
  return nullptr;
}

bool block_sizes(HandleFile& f, int32 n, int32 size, const char* routine) {
  if (n > 0 && size > 0 && n <= (1 << 20) / size) return true;
  fail_once(f, 12301, std::string(routine) + ": blocks of " + std::to_string(n) + " values of " +
                          std::to_string(size) + " bytes");
  return false;
}

}  // namespace

namespace host {

HandleFile* handle_file(int32 handle) {
  auto& files = table().files;
  auto it = files.find(handle);
  return it == files.end() ? nullptr : &it->second;
}

bool is_saved_handle(int32 handle) {
  const HandleFile* f = handle_file(handle);
  return f != nullptr && f->kind == SAVED;
}

void results_default(const std::string& path) { table().results_default = path; }
void results_path(const std::string& path) { table().results = path; }

void files_end_call(bool succeeded) {
  Table& t = table();
  const int32 errors = error_count();
  for (auto& [handle, f] : t.files)
    if (f.kind != NOT_OPEN || !f.values.empty()) close_file(f, true);
  // An error reported while closing fails the call too.
  const bool keep = succeeded && error_count() == errors;
  outputs_end_call(keep);
  // Results abandoned: the run's next results begin the file again.
  if (!keep && t.results_begun) t.results_written = false;
  t.results_begun = false;
  work_end_call();
  dictionaries_end_call();
}

}  // namespace host

void FILREF(int32& handle, const int32& mode, const int32& option, const int32& kind, int32& err) {
  handle = 0;
  err = 0;
  int32 n = std::clamp(CMNSYM.TOKLEN, 0, static_cast<int32>(sizeof CMASYM.TOKTXT));
  std::string text(CMASYM.TOKTXT, static_cast<size_t>(n));
  std::string path, name;
  if (CMNSYM.TOKCLS == TK_STRING && !text.empty()) {
    path = text;
    name = name_of_path(text);
  } else if (CMNSYM.TOKCLS == TK_WORD && CMNSYM.TOKCOD == 0 && !text.empty()) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    path = text;
    name = text;
  } else {
    host::pending_detail(205, text.empty() ? "the command ends" : "\"" + text + "\"");
    err = 205;
    return;
  }
  if (kind != 9 && kind != 15) {
    host::pending_detail(208, "kind " + std::to_string(kind));
    err = 208;
    return;
  }
  handle = define(path, name);
  if (handle == 0) {
    host::pending_detail(200, path + ": too many files");
    err = 200;
    return;
  }
  host::handle_file(handle)->defkind = kind == 9 ? SAVED : TEXT;
}

void FINFO2(const int32& handle, char* name) {
  CMNIO.IOWCNT = 86;
  std::memset(CMNIO.IOFORM, ' ', sizeof CMNIO.IOFORM);
  std::memset(CMNIO.IONAME, ' ', sizeof CMNIO.IONAME);
  const HandleFile* f = host::handle_file(handle);
  if (f == nullptr) {
    CMNIO.FKIND = -1;
    CMNIO.IORECL = 0;
    if (name != nullptr) std::memset(name, ' ', 8);
    return;
  }
  CMNIO.FKIND = f->kind;
  CMNIO.IORECL = f->kind == NOT_OPEN ? kTextRecord
                 : f->kind == SAVED  ? f->saved.dict.nvals()
                                     : f->reclen;
  CMNIO.IOFORM[0] = f->kind == PREFORMAT || f->kind == DIRECT ? 'F' : 'V';
  std::memcpy(CMNIO.IONAME, f->path.data(), std::min(f->path.size(), sizeof CMNIO.IONAME - 1));
  if (name != nullptr) std::memcpy(name, f->name, 8);
}

void FINFO(int32& handle, const char* name) {
  handle = 0;
  char key[8];
  std::memset(key, ' ', 8);
  for (int32 k = 0; k < 8 && name[k] != ' '; ++k)
    key[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[k])));
  for (const auto& [h, f] : table().files)
    if (std::memcmp(f.name, key, 8) == 0) {
      handle = h;
      break;
    }
  FINFO2(handle, nullptr);
}

void FVERFY(const int32& handle, flag& ok) {
  const HandleFile* f = host::handle_file(handle);
  ok = 0;
  if (f == nullptr || f->kind == PREFORMAT || f->kind == DIRECT) return;
  if (f->kind != NOT_OPEN) {
    ok = f->mode == READ ? 1 : 0;
    return;
  }
  host::output_settle(f->path);   // what the call wrote is what a read would find
  ok = ::access(f->path.c_str(), R_OK) == 0 ? 1 : 0;
}

void FOPEN2(const int32& handle, const int32& mode, int32& status) {
  status = 0;
  HandleFile* f = host::handle_file(handle);
  if (f == nullptr) {
    status = 206;
    return;
  }
  // A caller that cleared the record without setting the kind opens the file as it was named.
  int32 kind = CMNIO.FKIND > 0 ? CMNIO.FKIND : f->defkind;
  if (handle == kActiveHandle) kind = SAVED;
  if (mode != READ && mode != WRITE) {
    status = 12301;
    return;
  }
  if (kind != TEXT && kind != SAVED && kind != PREFORMAT && kind != DIRECT) {
    host::pending_detail(208, f->path + ": kind " + std::to_string(kind));
    status = 208;
    return;
  }
  if (f->kind != NOT_OPEN && !(kind == DIRECT && f->kind == PREFORMAT)) {
    if (f->kind == kind && f->mode == mode) return;   // open already, as asked
    host::pending_detail(33, f->path + " is open " +
                                 std::string(f->mode == READ ? "for reading" : "for writing"));
    status = 33;
    return;
  }
  if ((kind == PREFORMAT || kind == DIRECT) && mode != WRITE) {
    status = 12301;
    return;
  }
  f->failed = false;
  // What the call wrote to the file is read back as written.
  if (mode == READ) host::output_settle(f->path);
  if (kind == TEXT) open_text(*f, mode, status);
  else if (kind == SAVED) host::saved_open(*f, mode, status);
  else open_scratch(*f, kind, status);
  if (status != 0) {
    if (f->out) f->out.reset();
    else if (f->fp != nullptr) std::fclose(f->fp);
    f->fp = nullptr;
    f->kind = NOT_OPEN;
    f->mode = 0;
    return;
  }
  f->kind = kind;
  f->mode = mode;
}

void FIOPEN(const int32& handle, const int32& mode) {
  if (handle == kActiveHandle && host::handle_file(handle) == nullptr)
    fixed(kActiveHandle, "the active file", "*");
  int32 status = 0;
  FOPEN2(handle, mode, status);
  if (status != 0) ERROR(status, 1, 3);
}

void FCLCHN(void* W, const int32& handle, int32& code) {
  const HandleFile* f = host::handle_file(handle);
  code = f == nullptr ? 206 : f->kind == NOT_OPEN ? 207 : 0;
}

void FICLOS(const int32& handle) {
  if (handle == CMNGLB.WRKUNT && handle != 0) {
    WCLOS2();
    return;
  }
  HandleFile* f = host::handle_file(handle);
  if (f != nullptr && f->kind != NOT_OPEN) close_file(*f);
}

// A record is a line without its end ("\n" or "\r\n"); what lies beyond `length` is passed over.
void FCGMC(const int32& handle, char* record, const int32& length, flag& end) {
  end = 1;
  if (length > 0) std::memset(record, ' ', static_cast<size_t>(length));
  HandleFile* f = open_file(handle, TEXT, READ, "FCGMC");
  if (f == nullptr || f->failed) return;
  f->starts.push_back(static_cast<int64_t>(ftello(f->fp)));   // at the end too, for FCBSP
  int c = std::getc(f->fp);
  if (c == EOF) {
    if (std::ferror(f->fp)) fail_once(*f, 211, std::strerror(errno));
    return;
  }
  end = 0;
  int32 used = 0;
  for (; c != EOF && c != '\n'; c = std::getc(f->fp))
    if (used < length) record[used++] = static_cast<char>(c);
  if (used > 0 && used < length && record[used - 1] == '\r') record[used - 1] = ' ';
}

void FCBSP(const int32& handle) {
  HandleFile* f = open_file(handle, TEXT, READ, "FCBSP");
  if (f == nullptr || f->starts.empty()) return;
  if (fseeko(f->fp, static_cast<off_t>(f->starts.back()), SEEK_SET) != 0)
    fail_once(*f, 211, std::strerror(errno));
  f->starts.pop_back();
}

void FCPMV(const int32& handle, const char* record, const int32& length) {
  HandleFile* f = open_file(handle, TEXT, WRITE, "FCPMV");
  if (f == nullptr || f->failed) return;
  const size_t n = static_cast<size_t>(std::max(length, 0));
  errno = 0;
  if (std::fwrite(record, 1, n, f->fp) != n || std::fputc('\n', f->fp) == EOF)
    fail_once(*f, 202, std::strerror(errno));
}

void BCD2IN(void* W) {
  Table& t = table();
  const std::string& path = t.results.empty() ? t.results_default : t.results;
  HandleFile& f = fixed(kResultsHandle, path, name_of_path(path));
  CMNGLB.WRTUNT = kResultsHandle;
  if (f.kind == TEXT && f.mode == WRITE) return;
  if (f.kind != NOT_OPEN) close_file(f);
  CMNIO.FKIND = TEXT;
  CMNIO.IORECL = 0;
  int32 status = 0;
  FOPEN2(kResultsHandle, WRITE, status);
  if (status != 0) ERROR(status, 1, 3);
}

void BCD2X() {
  HandleFile* f = host::handle_file(kResultsHandle);
  if (f != nullptr && f->kind != NOT_OPEN) close_file(*f);
}

void FDLOAD(const int32& handle, const real64* buffer, const int32& n, const int32& size,
            int32& status) {
  status = 207;
  HandleFile* f = open_file(handle, PREFORMAT, WRITE, "FDLOAD");
  if (f == nullptr || !block_sizes(*f, n, size, "FDLOAD")) return;
  const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(size);
  if (f->reclen <= 0) f->reclen = static_cast<int32>(bytes);
  errno = 0;
  if (std::fseek(f->fp, 0, SEEK_END) != 0 || std::fwrite(buffer, 1, bytes, f->fp) != bytes) {
    status = 202;
    fail_once(*f, 202, std::strerror(errno));
    return;
  }
  ++f->blocks;
  status = 0;
}

namespace {

// The scratch file's block `block` (1-based) of n values of `size` bytes, or nullptr.
HandleFile* scratch_block(int32 handle, int32 n, int32 size, int32 block, const char* routine,
                          off_t& at, int32& err) {
  HandleFile* f = open_file(handle, DIRECT, 0, routine);
  err = 207;
  if (f == nullptr || !block_sizes(*f, n, size, routine)) return nullptr;
  const int64_t bytes = int64_t{n} * size;
  if (block < 1 || block > f->blocks || (f->reclen > 0 && bytes > f->reclen)) {
    err = 209;
    host::pending_detail(209, std::string(routine) + ": block " + std::to_string(block) + " of " +
                                  std::to_string(f->blocks));
    return nullptr;
  }
  const int64_t stride = f->reclen > 0 ? f->reclen : bytes;
  at = static_cast<off_t>((block - 1) * stride);
  err = 0;
  return f;
}

}  // namespace

void FDREAD(const int32& handle, real64* buffer, const int32& n, const int32& size,
            const int32& block, int32& err) {
  off_t at = 0;
  HandleFile* f = scratch_block(handle, n, size, block, "FDREAD", at, err);
  if (f == nullptr) return;
  const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(size);
  errno = 0;
  if (fseeko(f->fp, at, SEEK_SET) != 0 || std::fread(buffer, 1, bytes, f->fp) != bytes) {
    err = 211;
    host::pending_detail(211, "the scratch file: " + std::string(std::strerror(errno)));
  }
}

void FDUPDT(const int32& handle, const real64* buffer, const int32& n, const int32& size,
            const int32& block) {
  off_t at = 0;
  int32 err = 0;
  HandleFile* f = scratch_block(handle, n, size, block, "FDUPDT", at, err);
  if (f == nullptr) {
    if (err != 0) ERROR(err, 1, 5);   // the caller has no status to test
    return;
  }
  const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(size);
  errno = 0;
  if (fseeko(f->fp, at, SEEK_SET) != 0 || std::fwrite(buffer, 1, bytes, f->fp) != bytes)
    fail_once(*f, 202, std::strerror(errno));
}

namespace host {

// The host's own handles exist from the start, so FINFO2 reports them "not open".
void files_startup() {
  fixed(kScratchHandle, "the scratch file", "SCRATCH");
  CMNSYS.SCRHDL = kScratchHandle;
  CMNSYS.ACTHDL = kActiveHandle;
  fixed(kActiveHandle, "the active file", "*").defkind = SAVED;
}

}  // namespace host

namespace {
// Before any procedure runs: procedures read CMNSYS.ACTHDL and SCRHDL without asking.
const bool g_started = (host::files_startup(), true);
}  // namespace
