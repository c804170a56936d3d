// The files a procedure opens through the host, as the kora program and the file routines
// see them: one table of handles for the run, every file closed when a call ends.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "host/koratypes.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/files/output.h"

namespace host {

// A file known by handle. The definition (path, name) lasts for the run; what is open
// lasts until FICLOS or the end of the call.
struct HandleFile {
  int32 handle = 0;
  std::string path;
  char name[8];              // the file's 8-character name, blank-padded
  int32 kind = 0;            // 0 not open, 1 text, 2 saved data, 4/5 scratch
  int32 defkind = 0;         // the kind the file was named as (FILREF), for an open that
                             // finds CMNIO.FKIND cleared
  int32 mode = 0;            // 1 read, 2 write
  int32 reclen = 0;          // text: record length; scratch: block length in bytes
  bool failed = false;       // an I/O failure was reported; no further report
  std::FILE* fp = nullptr;
  std::unique_ptr<OutputFile> out;   // text written: where fp's bytes go until the call ends
  // Text reading: where each record read began, so FCBSP can step back over several.
  std::vector<int64_t> starts;
  // Saved data: read, the file's cases; written, the dictionary (SVDIC) and every value
  // written, a stream cut into cases when the file is closed.
  ActiveFile saved;
  std::vector<real64> values;
  size_t readpos = 0;        // values read so far
  bool header = false;       // the dictionary was written
  int64_t blocks = 0;        // scratch: blocks written
};

HandleFile* handle_file(int32 handle);   // nullptr when the handle is undefined
bool is_saved_handle(int32 handle);      // open as a saved data file

// The saved-file side of FBWRIT, FBREAD, FRWIND, FICLOS (the work file keeps its own).
void saved_write(HandleFile& f, const real64* values, int32 n);
void saved_read(HandleFile& f, real64* buffer, int32 n, flag& end);
bool saved_close(HandleFile& f);         // false when writing it failed (reported)
void saved_open(HandleFile& f, int32 mode, int32& status);

// Attaches a detail to the next report of `number` without one (a file name, the reason).
void pending_detail(int32 number, const std::string& detail);

// The default path of the procedures' text output file when SET RESULTS names none.
void results_default(const std::string& path);
void results_path(const std::string& path);   // SET RESULTS

// Closes every file the procedure left open (the work file among them) and drops its
// scratch dictionaries. What the call wrote takes the place of the files it names only when
// the call succeeded; a failed call leaves them as they were.
void files_end_call(bool succeeded = true);
void work_end_call();                    // the work file alone
void files_startup();                    // the host's own handles and CMNSYS.ACTHDL, SCRHDL

}  // namespace host
