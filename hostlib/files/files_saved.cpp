// Saved data files through handles: read whole when opened, written whole when closed.
// Values travel as one stream per file, so a case may take several writes (or one read
// several cases); the dictionary the writer gave (SVDIC) cuts the stream into cases.
#include "host/ctl/files.h"
#include "host/ctl/dictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/ctl/messages.h"
#include "host/koracom.h"
#include "hostlib/files/files.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/messages/messages.h"
#include "hostlib/files/datafile.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/cases/transform.h"

namespace {

using host::HandleFile;

constexpr int32 kSaved = 2;
constexpr int32 kRead = 1;
constexpr int32 kWrite = 2;

void internal(const std::string& detail) { host::report(12301, 1, 3, detail); }

HandleFile* saved(int32 handle, int32 mode, const char* routine) {
  HandleFile* f = host::handle_file(handle);
  if (f != nullptr && f->kind == kSaved && f->mode == mode) return f;
  host::report(f == nullptr ? 206 : 207, 1, 3,
               std::string(routine) + ": " + (f == nullptr ? "handle " + std::to_string(handle)
                                                           : f->path) +
                   (mode == kRead ? " is not open for reading" : " is not open for writing"));
  return nullptr;
}

// The file label, date and time a procedure set in CMAFIL for the file it makes.
void file_label_from_blocks(host::ActiveFile& file) {
  const std::string label(CMAFIL.FILLAB, 64);
  file.label = label.substr(0, label.find_last_not_of(std::string(" \0", 2)) + 1);
  file.date.clear();
  file.time.clear();
  if (CMAFIL.FILDAT[0] != ' ' && CMAFIL.FILDAT[0] != '\0') {
    file.date.assign(CMAFIL.FILDAT, 9);
    file.time.assign(CMAFIL.FILTIM, 8);
  }
}

size_t total_values(const HandleFile& f) {
  return static_cast<size_t>(f.saved.ncases) * static_cast<size_t>(f.saved.dict.nvals());
}

}  // namespace

namespace host {

void saved_open(HandleFile& f, int32 mode, int32& status) {
  status = 0;
  f.saved.reset();
  f.values.clear();
  f.readpos = 0;
  f.header = false;
  if (mode == kRead) {
    if (f.handle == kActiveHandle) {
      status = 207;
      return;
    }
    SaveFileError error;
    // An infinity is left in the values: the matrix language refuses it.
    if (!read_datafile(f.path, f.saved, error, nullptr, true)) {
      const bool named = error.detail.compare(0, f.path.size(), f.path) == 0;
      pending_detail(error.number, named ? error.detail : f.path + ": " + error.detail);
      status = error.number;
    }
    return;
  }
  if (f.handle == kActiveHandle) return;   // the cases wait for OBNEWF
  // A file that cannot be written fails at the open; the file of that name is replaced
  // only when the new one is complete.
  SaveFileError error;
  if (!datafile_writable(f.path, error)) {
    pending_detail(error.number, error.detail);
    status = error.number;
  }
}

void saved_write(HandleFile& f, const real64* values, int32 n) {
  if (n > 0) f.values.insert(f.values.end(), values, values + n);
}

void saved_read(HandleFile& f, real64* buffer, int32 n, flag& end) {
  end = 1;
  const size_t want = static_cast<size_t>(std::max(n, 0));
  if (f.readpos + want > total_values(f)) return;   // fewer than n values left
  std::memcpy(buffer, f.saved.data.data() + f.readpos, sizeof(real64) * want);
  f.readpos += want;
  end = 0;
}

bool saved_close(HandleFile& f) {
  if (f.mode != kWrite || f.handle == kActiveHandle) return true;
  if (!f.header) {
    if (f.values.empty()) return true;
    report(210, 1, 3, f.path + ": values were written without a dictionary; the file is empty");
    return false;
  }
  const size_t nvals = static_cast<size_t>(f.saved.dict.nvals());
  bool whole = nvals > 0 ? f.values.size() % nvals == 0 : f.values.empty();
  f.saved.defined = true;
  f.saved.ncases = nvals == 0 ? 0 : static_cast<int64_t>(f.values.size() / nvals);
  f.values.resize(static_cast<size_t>(f.saved.ncases) * nvals);
  f.saved.data.swap(f.values);
  SaveFileError error;
  // The file takes its new contents when the call has succeeded (files_end_call).
  auto out = std::make_unique<OutputFile>();
  bool ok = write_datafile(*out, f.path, f.saved, error);
  if (ok) output_hold(std::move(out));
  else report(error.number, 1, 3, error.detail);
  if (!whole) {
    report(210, 1, 3, f.path + ": the last case is incomplete and was left out");
    ok = false;
  }
  return ok;
}

}  // namespace host

void SFOPRD(const int32& handle, flag& opened, int32& status) {
  CMNIO.FKIND = kSaved;
  FOPEN2(handle, kRead, status);
  opened = status == 0 ? 1 : 0;
}

void SFDICR(const int32& handle, const flag& a, const flag& b, const flag& c, flag& ok,
            int32* header, char* label, int32& err, void* W) {
  ok = 0;
  err = 0;
  HandleFile* f = host::handle_file(handle);
  if (f == nullptr || f->kind != kSaved || f->mode != kRead) {
    err = f == nullptr ? 206 : 207;
    return;
  }
  int32 dict = host::dictionary_new();
  if (dict == 0) {
    err = 12301;
    return;
  }
  *host::dictionary_of(dict) = f->saved.dict;
  CMNDIC.CURDIC = dict;
  CMNDIC.NVALS = f->saved.dict.nvals();
  CMNDIC.NVARS = static_cast<int32>(f->saved.dict.vars.size());
  if (header != nullptr) {
    header[0] = CMNDIC.NVALS;
    header[1] = CMNDIC.NVARS;
    header[2] = static_cast<int32>(std::min<int64_t>(f->saved.ncases, INT32_MAX));
    header[3] = 0;   // every value one real64
  }
  if (label != nullptr) {
    std::memset(label, ' ', 64);
    std::memcpy(label, f->saved.label.data(), std::min<size_t>(f->saved.label.size(), 64));
  }
  ok = 1;
}

void SVDIC(const int32& handle, const int32& option, const flag& a, const flag& b, void* W) {
  HandleFile* f = saved(handle, kWrite, "SVDIC");
  if (f == nullptr) return;
  const host::Dictionary* dict = host::dictionary_of(CMNDIC.CURDIC);
  if (dict == nullptr || dict->vars.empty()) {
    internal("SVDIC: there is no current dictionary to write to " + f->path);
    return;
  }
  if (f->header) {
    internal("SVDIC: the dictionary of " + f->path + " was written already");
    return;
  }
  f->saved.dict = *dict;
  // The file label and date the procedure set for the file it writes.
  file_label_from_blocks(f->saved);
  // The weight variable goes with the active file's own dictionary only.
  const host::Variable* w = CMNDIC.CURDIC == 1 ? dict->byindex(CMNGLB.WGTVAR) : nullptr;
  f->saved.weight = w != nullptr && w->width == 0 ? static_cast<int32>(w - dict->vars.data()) : -1;
  f->header = true;
}

void FBPRD(const int32& handle, real64* values, const int32* runs, const int32& nruns,
           const int32& size, const int32& storage, flag& end) {
  end = 1;
  HandleFile* f = saved(handle, kRead, "FBPRD");
  if (f == nullptr) return;
  const size_t nvals = static_cast<size_t>(f->saved.dict.nvals());
  if (nvals == 0 || f->readpos + nvals > total_values(*f)) return;
  const real64* row = f->saved.data.data() + f->readpos;
  size_t at = 0;
  for (int32 r = 0; r < nruns; ++r) {
    const int32 first = runs[3 * r], count = runs[3 * r + 1], skip = runs[3 * r + 2];
    if (count < 0 || skip < 0 || (count > 0 && first < 1) ||
        at + static_cast<size_t>(count) + static_cast<size_t>(skip) > nvals) {
      internal("FBPRD: run " + std::to_string(r + 1) + " (" + std::to_string(first) + ", " +
               std::to_string(count) + ", " + std::to_string(skip) + ") does not fit a case of " +
               std::to_string(nvals) + " values");
      return;
    }
    if (count > 0) std::memcpy(values + (first - 1), row + at, sizeof(real64) * count);
    at += static_cast<size_t>(count) + static_cast<size_t>(skip);
  }
  f->readpos += nvals;
  end = 0;
}

void OBNEWF(void* W, const int32& record, const int32& a, const int32& b, const int32* ins,
            const int32& m, const flag& f) {
  const host::Dictionary* dict = record == 1 ? nullptr : host::dictionary_of(record);
  HandleFile* out = host::handle_file(kActiveHandle);
  if (dict == nullptr || dict->vars.empty()) {
    internal("OBNEWF: dictionary " + std::to_string(record) + " is not a new file's dictionary");
    return;
  }
  std::vector<real64> values;
  if (out != nullptr) values.swap(out->values);
  const size_t nvals = static_cast<size_t>(dict->nvals());
  if (values.size() % nvals != 0) {
    host::report(210, 1, 3, "the new active file's last case is incomplete");
    return;
  }
  host::ActiveFile next;
  next.defined = true;
  next.dict = *dict;
  file_label_from_blocks(next);
  next.ncases = static_cast<int64_t>(values.size() / nvals);
  next.data.swap(values);
  host::active() = std::move(next);
  host::missing_rules_changed();   // a new dictionary may sit where the old one was
  CMNDIC.CURDIC = 1;
  DICGNV(W);
  if (out != nullptr && out->kind != 0) FICLOS(kActiveHandle);
}

// A new active file: the old one's pending transformations are dropped, and the split and
// weight variables and the file label the procedure set in CMNGLB and CMAFIL are taken over.
void TRFLSV(void* W) {
  host::transform_new_file();
  host::ActiveFile& file = host::active();
  if (!file.defined) return;
  file_label_from_blocks(file);
  file.split.clear();
  for (int32 k = 0; k < std::min(CMNGLB.NSPLIT, 8); ++k) {
    const host::Variable* v = file.dict.byindex(CMNGLB.SPLVAR[k]);
    if (v != nullptr) file.split.push_back(static_cast<int32>(v - file.dict.vars.data()));
  }
  const host::Variable* w = file.dict.byindex(CMNGLB.WGTVAR);
  file.weight = w != nullptr && w->width == 0 ? static_cast<int32>(w - file.dict.vars.data()) : -1;
}
