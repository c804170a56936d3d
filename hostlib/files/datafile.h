// Saved data files in the host's own format, and the choice between it and CSV.
//
// Layout (little-endian): "KORASAV" and a zero byte; the format version (uint32) and a
// reserved uint32; the length of the dictionary in bytes (uint64); the dictionary, padded
// with zeros to a multiple of 8 bytes; the case count (uint64); the cases, case after case,
// every value one real64 (a string in 8-byte pieces); then the case count again and two
// check sums (uint64 each) over every 8-byte word before them.
//
// The dictionary: the file label, date and time, the number of variables, the position of
// the weight variable (-1 none), then per variable its name (8 bytes), the column name it
// was made from, its width (0 numeric), print and write formats (width, decimals, exponent
// form), variable label, value labels, discrete missing values and missing range. A text
// is a uint32 length and its bytes.
#pragma once
#include <string>
#include <vector>
#include "hostlib/dictionary/state.h"
#include "hostlib/files/csvfile.h"

namespace host {

class OutputFile;

// Whether the file begins as a saved data file of the host's own format does.
bool is_datafile(const std::string& path);

// GET FILE: a saved data file of the host's own format, else CSV from another tool.
// A saved file's infinity or NaN is system-missing, counted in a note; with `as_read` it is
// left for the caller to refuse.
bool read_datafile(const std::string& path, ActiveFile& file, SaveFileError& error,
                   std::vector<SaveFileError>* notes = nullptr, bool as_read = false);

// SAVE OUTFILE: a saved data file, or CSV when the name ends in ".csv", written as
// OutputFile writes (a failure leaves the file of that name as it was). A file without a
// date gets today's.
bool write_datafile(const std::string& path, const ActiveFile& file, SaveFileError& error);
// The same written into `out` and finished, not yet committed: the caller commits it.
bool write_datafile(OutputFile& out, const std::string& path, const ActiveFile& file,
                    SaveFileError& error);

// Whether the path names a file that could be made or replaced (the folder takes a new file).
bool datafile_writable(const std::string& path, SaveFileError& error);

}  // namespace host
