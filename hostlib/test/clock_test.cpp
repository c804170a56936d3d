#include <gtest/gtest.h>
#include <ctime>
#include <regex>
#include <string>
#include "host/ctl/clock.h"

// The texts fill their fields exactly and show today's date and a time of day.
TEST(Clock, DateAndTimeFillTheirFields) {
  char date[10] = "#########", time[9] = "########";
  CCLOCK(date, time);
  EXPECT_EQ(date[9], '\0') << "wrote past the date field";
  EXPECT_EQ(time[8], '\0') << "wrote past the time field";
  EXPECT_TRUE(std::regex_match(std::string(date), std::regex("[0-9]{2} [A-Z][a-z]{2} [0-9]{2}")));
  EXPECT_TRUE(std::regex_match(std::string(time), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char year[3];
  std::strftime(year, sizeof year, "%y", &local);
  EXPECT_EQ(std::string(date + 7, 2), year);
}
