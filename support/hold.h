// Texts held to the room a chart gives them.
#pragma once
#include <cstring>
#include "host/koratypes.h"

// A text longer than `limit` is held to it with "..." at its end, so the cut shows.
inline void hold(char* line, int32& length, int32 limit) {
  if (length <= limit) return;
  int32 keep = limit - 3;
  while (keep > 0 && line[keep - 1] == ' ') --keep;
  std::memcpy(line + keep, "...", 3);
  std::memset(line + keep + 3, ' ', static_cast<size_t>(length - keep - 3));
  length = keep + 3;
}
