// CSV files: a header row of variable names, then one record per case (RFC 4180 quoting).
// An empty cell is system-missing; a column holding text is a string variable.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "hostlib/dictionary/state.h"

namespace host {

// What went wrong: a host message number and the text that goes with it.
struct SaveFileError {
  int32 number = 0;
  std::string detail;
};

// Reads the file into `file` (replacing what it held). False with `error` filled on failure;
// `file` is then left empty. `notes` receives what the reader decided for the user to know:
// a row-label column passed over, names made to fit, cells made missing, text columns.
// Cells NA and NaN (any case), Inf and numbers too large for a real are system-missing in a
// numeric column; a quoted number is a number unless it has a leading zero ("007").
// A header whose first cell is empty marks a column of row labels, which is not read.
// Names longer than 8 characters or holding other characters are made valid and unique.
bool read_csvfile(const std::string& path, ActiveFile& file, SaveFileError& error,
                   std::vector<SaveFileError>* notes = nullptr);
// The same from `fd`, a regular file open for reading at `path`, which it closes.
bool read_csvfile(int fd, const std::string& path, ActiveFile& file, SaveFileError& error,
                  std::vector<SaveFileError>* notes = nullptr);

// Most bytes of one line taken from a pipe or a device.
constexpr size_t kStreamLine = size_t{16} << 20;

// A pipe or a device, `fd`, copied to an unnamed temporary file in pieces, `lead` (its
// bytes read already) first: the file, -1 with `error` filled. As `text`, a line longer than
// kStreamLine, or a NUL byte in text that is not UTF-16, ends it. Closes `fd`.
int spool_stream(int fd, const std::string& lead, const std::string& path, bool text,
                 SaveFileError& error);

// Writes the active file's names and values into `f` (the caller opens and closes it; `path`
// names it in messages). False with `error` filled on failure.
bool write_csvfile(std::FILE* f, const std::string& path, const ActiveFile& file,
                   SaveFileError& error);

// A name a variable may carry: 1 to 8 characters, a letter (or @ # $) first, then letters,
// digits and _ . @ # $, not a reserved word (TO, BY, WITH, ALL, AND, OR, NOT, EQ ... NE).
bool valid_name(const std::string& name);

}  // namespace host
