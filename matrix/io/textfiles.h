// Pieces shared by READ, WRITE and EOF: the FORMAT text of the statement, the mode word, and
// the entry of a file in the program's read or write table.
#pragma once
#include "host/koractl.h"
#include "matrix/core/runtime.h"
#include "matrix/core/tables.h"

namespace mtc {

// The statement's FORMAT (the first two cells of OBFMT), upper-cased, in 16 characters;
// its length, 0 when there is none.
int32 format_text(char* format, void* W);
// 1 or 2 when the 8-character mode is the first or second word, else 0.
int32 mode_index(const char* mode, const char* first, const char* second);
// Index (from 0) of the table entry whose absolute value is handle, -1 when none.
int32 file_entry(const int32* table, int32 count, int32 handle);

}  // namespace mtc
