// Saved data files: CSV with a header row of variable names (RFC 4180 quoting).
// An empty cell is system-missing; a column holding any text is a string variable.
#pragma once
#include <string>
#include "hostlib/state.h"

namespace host {

// What went wrong: a host message number and the text that goes with it.
struct SaveFileError {
  int32 number = 0;
  std::string detail;
};

// Reads the file into `file` (replacing what it held). False with `error` filled on failure;
// `file` is then left empty.
bool read_savefile(const std::string& path, ActiveFile& file, SaveFileError& error);

// Writes the active file's names and values. False with `error` filled on failure.
bool write_savefile(const std::string& path, const ActiveFile& file, SaveFileError& error);

// A name a variable may carry: 1 to 8 characters, a letter (or @ # $) first, then letters,
// digits and _ . @ # $, not a reserved word (TO, BY, WITH, ALL, AND, OR, NOT, EQ ... NE).
bool valid_name(const std::string& name);

}  // namespace host
