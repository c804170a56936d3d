// Pieces shared by READ, WRITE and EOF.
#include "matrix/io/textfiles.h"
#include <algorithm>
#include <cstring>

namespace mtc {

int32 format_text(char* format, void* W) {
  std::memset(format, ' ', 16);
  const OptBlk& o = MXCMN.OPTBLK;
  if (o.OBFMT[0] == 0 || o.OBFMT[1] <= 0) return 0;
  const int32 rec = o.OBFMT[0];
  ASGNWS(rec, W);
  if (CMNGLB.ERRFLG) return 0;
  const int32 loc = GTWLOC(rec, W);
  // OBFMT[1] counts cells of 8 characters: 1 gives 8, and 2 or more give 16, the size of the
  // caller's buffer. The length returned includes trailing blanks.
  const int32 n = std::min<int32>(16, std::min(o.OBFMT[1], 2) * 8);
  if (loc > 0) CHMVNC(WLOC(W, loc), 1, format, 1, n);
  FREEWS(rec, W);
  CHUPRC(format, n);
  return n;
}

// Compares 8 bytes without regard to a terminator, so each word must supply at least 8 characters.
int32 mode_index(const char* mode, const char* first, const char* second) {
  if (std::memcmp(mode, first, 8) == 0) return 1;
  if (std::memcmp(mode, second, 8) == 0) return 2;
  return 0;
}

int32 file_entry(const int32* table, int32 count, int32 handle) {
  for (int32 k = 0; k < count; ++k)
    if (table[k] == handle || table[k] == -handle) return k;
  return -1;
}

}  // namespace mtc
