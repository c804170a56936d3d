// What SAVE and MSAVE share: names of new variables (given, TO ranges, default roots), a new
// dictionary of them, and the opening of an output file with its width check.
#pragma once
#include <string>
#include <vector>
#include "host/koractl.h"
#include "matrix/core/runtime.h"
#include "matrix/core/tables.h"

namespace mtc {

constexpr int32 kActiveFile = 999;
constexpr int32 kFileLevel = -4;
inline void file_error(int32 n, void* W) { ERRLIN(n, kFileLevel, W); }

using Name = std::string;  // 8 characters, blank-padded, upper case

Name name8(const char* p);
Name name8(const std::string& s);
inline bool is_to(const Name& n) { return n == "TO      "; }
// The names held in a record of count 8-character cells.
std::vector<Name> names_of(int32 rec, int32 count, void* W);
bool valid(const Name& n);
bool exists(const Name& n, void* W);
// Names of `cols` new variables from the given ones, the rest root1, root2, ... numbered on;
// 0, or 228 a name twice, 229 TO misplaced, 230 an invalid name or range.
int32 VNMEXP(const std::vector<Name>& given, int32 cols, const char* root, std::vector<Name>& out);
// A new variable in the current dictionary: numeric F8.2, or an 8-character string.
bool new_variable(const Name& name, bool string, void* W);
// A new dictionary, made current; its handle, 0 when none can be made (reported).
int32 new_dictionary(void* W);
// Opens the output (999 the active file); 0, or 1 the active file cannot be written, 2 the
// file cannot be written, 4 another width than recorded in the table, 5 a host failure
// (reported). `made` tells whether the file's variables still have to be made (its first
// write); `table` holds handles and `widths` their widths.
// Writes the current dictionary to the saved file `handle` (SVDIC) labelled "MATRIX saved
// file", with no weight variable; the file label and weight the host had are kept.
void SAVDIC(int32 handle, int32 option, flag keep, void* W);
int32 OUTOPN(int32 file, int32 width, bool& made, int32* table, int32* widths, int32 count,
             int32 newdict);

}  // namespace mtc
