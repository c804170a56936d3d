// The work area's share of a buffer that GET, MGET and MSAVE keep in a C++ container: a block
// as large as the buffer is held while it lives, so that SET WORKSPACE bounds the buffer too
// and a shortage is reported as the statement's own memory error.
#pragma once
#include <algorithm>
#include <cstdint>
#include "host/koractl.h"

namespace mtc {

class WorkShare {
 public:
  explicit WorkShare(void* W) : W_(W) {}
  ~WorkShare() { give_back(); }
  WorkShare(const WorkShare&) = delete;
  WorkShare& operator=(const WorkShare&) = delete;

  // Holds room for at least `values` real64 values; false when the work area has not that
  // much free. The room doubles as it grows, so that many cases cost few steps.
  bool fit(int64_t values) {
    if (values <= held_) return true;
    if (values > INT32_MAX) return false;
    const int64_t doubled = std::min<int64_t>(std::max(values, held_ * 2), INT32_MAX);
    give_back();
    for (const int64_t want : {doubled, values}) {
      int32 loc = 0;
      const int32 count = static_cast<int32>(want), unit = 8, size = 8;
      if (!QNOMEM(loc, unit, count, size, W_)) {
        loc_ = loc;
        held_ = count;
        return true;
      }
    }
    return false;
  }

  // Gives the block back, e.g. just before the buffer's values move into a record.
  void give_back() {
    if (held_ > 0) {
      const int32 unit = 8, size = 8, count = static_cast<int32>(held_);
      FREMEM(loc_, unit, size, count, W_);
    }
    held_ = 0;
    loc_ = 0;
  }

 private:
  void* W_;
  int32 loc_ = 0;
  int64_t held_ = 0;
};

}  // namespace mtc
