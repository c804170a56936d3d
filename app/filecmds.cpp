// GET FILE and SAVE OUTFILE: the active file from and to a saved data file.
#include "app/session.h"
#include "hostlib/messages/messages.h"
#include "hostlib/files/datafile.h"

namespace kora {
namespace {

// KEYWORD [=] 'path' and nothing after it.
bool file_named(const CommandText& cmd, const char* keyword, std::string& path) {
  Cursor c(cmd, 1);
  if (!c.word(keyword)) return fail(7, std::string(keyword) + "='file' is missing");
  // The result is ignored because the equals sign is optional.
  c.symbol(TC_EQ);
  if (!c.string(path)) return fail(7, std::string(keyword) + " needs a quoted file name");
  if (!c.end()) return fail(5, c.describe());
  return true;
}

}  // namespace

// The refresh must follow the reset, or the shared blocks would go on describing the dropped file.
void drop_active_file() {
  host::active().reset();
  refresh_blocks();
}

bool cmd_get(const CommandText& cmd) {
  std::string path;
  if (!file_named(cmd, "FILE", path)) return false;
  // Read into a local file first, so that a failed or stopped read leaves the active file as it
  // was.
  host::ActiveFile file;
  host::SaveFileError error;
  std::vector<host::SaveFileError> notes;
  if (!host::read_datafile(path, file, error, &notes)) {
    if (host::attention_stop()) return false;   // the stop key, answered once
    return fail(error.number, error.detail);
  }
  host::active() = std::move(file);
  refresh_blocks();
  // Notes come out only once the file is in place; a failed read reports its error alone.
  for (const host::SaveFileError& note : notes) host::report(note.number, 4, 1, note.detail);
  return true;
}

bool cmd_save(const CommandText& cmd) {
  std::string path;
  if (!file_named(cmd, "OUTFILE", path)) return false;
  // Comes after the syntax check, so a malformed command is reported as such even with no active
  // file.
  if (!host::active().defined) return fail(4096);
  host::SaveFileError error;
  if (!host::write_datafile(path, host::active(), error)) {
    // A write broken off by the stop key gets no error message of its own.
    if (host::attention_stop()) return false;
    return fail(error.number, error.detail);
  }
  return true;
}

}  // namespace kora
