// Row types of matrix-format files, shared by MGET and MSAVE: 8-character keywords numbered
// 1 to 6 in this order.
#include <cstring>
#include "matrix/functions/frame.h"



namespace {
constexpr char ROWTYPES[6][9] = {"COV     ", "CORR    ", "MEAN    ", "STDDEV  ", "N       ",
                                 "COUNT   "};
}  // namespace

void ROWTYP(const int32& direction, const int32& kind, int32& number, char* word, flag& found) {
  found = 0;
  if (kind != 1 && kind != 2) return;
  if (direction == 1) {
    if (number < 1 || number > 6) return;
    std::memcpy(word, ROWTYPES[number - 1], 8);
    found = 1;
    return;
  }
  if (direction != 2) return;
  char upper[8];
  for (int k = 0; k < 8; ++k) {
    const char ch = word[k];
    upper[k] = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  number = 0;
  for (int32 t = 0; t < 6; ++t)
    if (std::memcmp(upper, ROWTYPES[t], 8) == 0) number = t + 1;
  found = number > 0 ? 1 : 0;
}

