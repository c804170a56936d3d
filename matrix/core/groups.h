// The cases of the split-file group the program is running for. The executor reads the whole
// group before the program starts, so every GET or MGET of the active file in that run sees
// the same cases, and a program that reads none of them still moves on to the next group.
#pragma once
#include <cstdint>
#include <vector>
#include "host/koractl.h"

namespace mtc {

struct GroupCases {
  bool active = false;          // a run per group is in progress
  int32 width = 0;              // values per case, as the case buffer holds them
  int64_t n = 0;                // cases of the current group
  std::vector<real64> values;   // n cases of width values, case by case

  const real64* row(int64_t k) const { return values.data() + k * width; }
};

GroupCases& group_cases();

}  // namespace mtc
