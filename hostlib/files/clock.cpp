// The date and time of day in the fixed-width texts of a file's label (local time).
#include "host/ctl/clock.h"

#include <algorithm>
#include <cstring>
#include <ctime>

void CCLOCK(char* date, char* time) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d %b %y", &local);   // 9 characters
  std::memset(date, ' ', 9);
  std::memcpy(date, text, std::min<size_t>(std::strlen(text), 9));
  std::strftime(text, sizeof text, "%H:%M:%S", &local);   // 8 characters
  std::memcpy(time, text, 8);
}
