// Blocks of the work area: placement, units, shortages, give-back, sub-heaps, leak check.
// Each test lays out a small work area so that every location can be worked out by hand:
// the first 64 bytes are the host's, so the first block starts at byte 64.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/koractl.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "file_text.h"

namespace {

constexpr int64_t kHeader = 64;

class Memory : public ::testing::Test {
 protected:
  std::FILE* listing = nullptr;
  void* W = nullptr;

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    host::pass_end_call();
    CMNGLB.ERRFLG = 0;
  }
  void TearDown() override {
    host::work_call_end();
    host::work_init(int64_t{256} << 20);
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
  }
  // A fresh work area with `free` bytes after the host's header.
  void area(int64_t free) {
    ASSERT_TRUE(host::work_init(kHeader + free));
    W = host::work_base();
    host::work_call_begin();
  }
  std::string text() {
    return file_text(listing);
  }
  // True when the whole free part can be had as one block: nothing held, nothing lost.
  bool whole(int64_t free) {
    int32 loc = 0;
    if (QNOMEM(loc, 8, static_cast<int32>(free / 8), 8, W)) return false;
    FREMEM(loc, 8, 8, static_cast<int32>(free / 8), W);
    return true;
  }
};

TEST_F(Memory, FirstFitReusesTheLowestHoleAndJoinsNeighbours) {
  area(1024);
  int32 a, b, c, d, e, f;
  ASSERT_FALSE(QNOMEM(a, 8, 16, 8, W));   // bytes 64..191
  ASSERT_FALSE(QNOMEM(b, 8, 16, 8, W));   // 192..319
  ASSERT_FALSE(QNOMEM(c, 8, 16, 8, W));   // 320..447
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 25);
  EXPECT_EQ(c, 41);
  FREMEM(b, 8, 8, 16, W);
  ASSERT_FALSE(QNOMEM(d, 8, 8, 8, W));    // first fit: the front of b's hole
  ASSERT_FALSE(QNOMEM(e, 8, 8, 8, W));    // the rest of it
  EXPECT_EQ(d, 25);
  EXPECT_EQ(e, 33);
  FREMEM(a, 8, 8, 16, W);
  FREMEM(e, 8, 8, 8, W);
  FREMEM(d, 8, 8, 8, W);
  ASSERT_FALSE(QNOMEM(f, 8, 32, 8, W));   // a, d and e joined again: 256 bytes at 64
  EXPECT_EQ(f, 9);
  FREMEM(f, 8, 8, 32, W);
  FREMEM(c, 8, 8, 16, W);
  EXPECT_TRUE(whole(1024));
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

// The location comes back in the caller's unit whatever the element size, and every block
// starts on 8 bytes.
TEST_F(Memory, LocationsInEitherUnitAreAligned) {
  struct Case {
    int32 unit, count, elsize;
    int64_t offset;   // where the block must start
  };
  const Case cases[] = {
      {4, 3, 8, 64},    // 24 bytes
      {8, 5, 4, 88},    // 20 bytes, rounded to 24
      {4, 1, 4, 112},   // 4 bytes, rounded to 8
      {8, 2, 8, 120},
  };
  area(1024);
  auto* bytes = reinterpret_cast<char*>(W);
  for (const Case& c : cases) {
    int32 loc = 0;
    ASSERT_FALSE(QNOMEM(loc, c.unit, c.count, c.elsize, W));
    EXPECT_EQ(loc, c.offset / c.unit + 1) << "unit " << c.unit << " count " << c.count;
    EXPECT_GT(loc, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes + int64_t{loc - 1} * c.unit) % 8, 0u);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(W) % 64, 0u);
}

TEST_F(Memory, MemaluRoundsToEightAndRefusesNegatives) {
  struct Case {
    int32 count, elsize, bytes;
  };
  const Case cases[] = {
      {0, 8, 0}, {1, 4, 8}, {3, 4, 16}, {5, 8, 40}, {7, 1, 8},
      {-1, 8, 0}, {8, -4, 0}, {INT32_MAX, 8, INT32_MAX}, {300000000, 8, INT32_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MEMALU(c.count, c.elsize), c.bytes) << c.count << " x " << c.elsize;
}

TEST_F(Memory, QnomemIsAllOrNothing) {
  area(800);
  int32 loc = 0;
  EXPECT_TRUE(QNOMEM(loc, 8, 101, 8, W));   // 808 bytes: one more element than there is
  EXPECT_TRUE(QNOMEM(loc, 4, -1, 4, W));    // a negative count cannot be had
  EXPECT_TRUE(whole(800));                  // the refusals took nothing
  EXPECT_EQ(CMNGLB.ERRFLG, 0);              // a shortage is the caller's to report
}

TEST_F(Memory, GetmemTakesWhatThereIs) {
  area(800);
  int32 loc = 0, got = 0, other = 0;
  GETMEM(loc, 8, -1, 8, got, W);            // all that is free
  EXPECT_EQ(got, 100);
  EXPECT_EQ(loc, 9);
  EXPECT_TRUE(QNOMEM(other, 8, 1, 8, W));
  FREMEM(loc, 8, 8, got, W);

  GETMEM(loc, 4, 150, 8, got, W);           // more than there is: the most there is
  EXPECT_EQ(got, 100);
  EXPECT_EQ(loc, 17);
  FREMEM(loc, 4, 8, got, W);

  GETMEM(loc, 8, -1, 16, got, W);           // whole elements only
  EXPECT_EQ(got, 50);
  FREMEM(loc, 8, 16, got, W);

  // With a hole in the middle, a short GETMEM gets the largest free run.
  int32 a, b, c;
  ASSERT_FALSE(QNOMEM(a, 8, 20, 8, W));
  ASSERT_FALSE(QNOMEM(b, 8, 50, 8, W));
  ASSERT_FALSE(QNOMEM(c, 8, 30, 8, W));
  FREMEM(b, 8, 8, 50, W);
  GETMEM(loc, 8, 60, 8, got, W);
  EXPECT_EQ(got, 50);
  EXPECT_EQ(loc, b);
  EXPECT_EQ(MEMUNS(0, 4), 0);               // nothing left anywhere
  FREMEM(loc, 8, 8, got, W);
  EXPECT_EQ(MEMUNS(0, 4), 400);             // the largest run, in bytes
  FREMEM(a, 8, 8, 20, W);
  FREMEM(c, 8, 8, 30, W);
  EXPECT_TRUE(whole(800));
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

// FREMEM takes the element size before the count, and the location in the obtaining unit.
TEST_F(Memory, FrememTakesElementSizeBeforeCount) {
  area(256);
  int32 loc = 0, got = 0;
  ASSERT_FALSE(QNOMEM(loc, 8, 3, 4, W));    // 3 int32 counted in 8-byte locations
  FREMEM(loc, 8, 4, 3, W);
  GETMEM(loc, 4, 5, 8, got, W);
  ASSERT_EQ(got, 5);
  FREMEM(loc, 4, 8, got, W);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_TRUE(whole(256));
}

TEST_F(Memory, BlocksOfNoElementsNeedNoGiveBack) {
  area(256);
  int32 loc = 0, got = -1;
  EXPECT_FALSE(QNOMEM(loc, 4, 0, 4, W));
  EXPECT_GT(loc, 1);
  GETMEM(loc, 8, 0, 8, got, W);
  EXPECT_EQ(got, 0);
  EXPECT_GT(loc, 1);
  FREMEM(loc, 8, 8, 0, W);
  int32 none = 0;
  FREMEM(none, 8, 8, 0, W);                 // also at location 0: nothing was obtained
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_EQ(host::work_call_end(), 0);
  host::work_call_begin();
  EXPECT_TRUE(whole(256));
}

TEST_F(Memory, KpmemKeepsTheFrontAndGivesBackTheRest) {
  area(800);
  int32 loc = 0, got = 0, kept = 0, next = 0;
  GETMEM(loc, 8, 100, 8, got, W);
  ASSERT_EQ(got, 100);
  KPMEM(loc, 8, 40, 8, kept, W);
  EXPECT_EQ(kept, 40);
  ASSERT_FALSE(QNOMEM(next, 8, 60, 8, W));  // the 60 given back follow the kept 40
  EXPECT_EQ(next, loc + 40);
  FREMEM(next, 8, 8, 60, W);
  FREMEM(loc, 8, 8, kept, W);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);

  GETMEM(loc, 4, 10, 8, got, W);
  KPMEM(loc, 4, 0, 8, kept, W);             // keeping nothing gives it all back
  EXPECT_EQ(kept, 0);
  EXPECT_TRUE(whole(800));

  GETMEM(loc, 8, 10, 8, got, W);
  KPMEM(loc, 8, 11, 8, kept, W);            // a block cannot grow
  EXPECT_EQ(kept, 10);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_NE(text().find("Error 12301"), std::string::npos);
  FREMEM(loc, 8, 8, 10, W);
}

// The matrix language's scratch area: 200 locations of a block become a heap of their own
// whose slots are numbered 1 to 200 from the area's start.
TEST_F(Memory, InmemMakesAPrivateHeap) {
  area(4096);
  int32 loc = 0, slot = 0, got = 0;
  ASSERT_FALSE(QNOMEM(loc, 8, 200, 8, W));
  real64* scratch = host::work_base() + (loc - 1);
  INMEM(200, scratch);
  int32 before = MEMUNS(0, 4);
  for (int32 k = 1; k <= 200; ++k) {
    GETMEM(slot, 8, 1, 8, got, scratch);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(slot, k);
  }
  GETMEM(slot, 8, 1, 8, got, scratch);      // full
  EXPECT_EQ(got, 0);
  EXPECT_EQ(slot, 0);
  int32 five = 5;
  FREMEM(five, 8, 8, 1, scratch);
  GETMEM(slot, 8, 1, 8, got, scratch);
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(MEMUNS(0, 4), before);          // the work area itself did not change
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  FREMEM(loc, 8, 8, 200, W);
  EXPECT_TRUE(whole(4096));
  EXPECT_EQ(host::work_call_end(), 0);      // slots are not blocks of the work area
  host::work_call_begin();
}

// A give-back that names no block in use is reported and leaves the heap as it was.
TEST_F(Memory, BadGiveBackIsReportedAndHarmless) {
  struct Case {
    const char* what;
    int32 offset;   // from the block's location, in the unit below
    int32 unit, elsize, count;
    bool twice;
  };
  const Case cases[] = {
      {"inside a block", 2, 8, 8, 4, false},
      {"below the work area", -100, 8, 8, 4, false},
      {"past the work area", 100000, 8, 8, 4, false},
      {"unit 3", 0, 3, 8, 4, false},
      {"negative count", 0, 8, 8, -4, false},
      {"given back twice", 0, 8, 8, 16, true},
  };
  for (const Case& c : cases) {
    area(1024);
    int32 keep = 0, loc = 0;
    ASSERT_FALSE(QNOMEM(keep, 8, 8, 8, W));
    ASSERT_FALSE(QNOMEM(loc, 8, 16, 8, W));
    CMNGLB.ERRFLG = 0;
    int32 bad = loc + c.offset;
    if (c.twice) FREMEM(loc, 8, 8, 16, W);
    FREMEM(bad, c.unit, c.elsize, c.count, W);
    EXPECT_EQ(CMNGLB.ERRFLG, 1) << c.what;
    if (!c.twice) FREMEM(loc, 8, 8, 16, W);
    FREMEM(keep, 8, 8, 8, W);
    EXPECT_TRUE(whole(1024)) << c.what;
    host::work_call_end();
  }
  EXPECT_NE(text().find("Error 12301"), std::string::npos);
}

TEST_F(Memory, FrememOfTheWrongSizeIsReportedAndTheBlockStillGoesBack) {
  area(512);
  int32 loc = 0;
  ASSERT_FALSE(QNOMEM(loc, 8, 10, 8, W));
  FREMEM(loc, 8, 8, 12, W);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_TRUE(whole(512));
}

TEST_F(Memory, HostBlocksAreNotTheProceduresToGiveBack) {
  area(512);
  int32 loc = host::host_block(80);
  ASSERT_GT(loc, 1);
  FREMEM(loc, 8, 8, 10, W);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_EQ(host::work_call_end(), 0);      // nor are they leaks
  host::host_release(loc);
  host::work_call_begin();
  EXPECT_TRUE(whole(512));
}

TEST_F(Memory, LeakedBlocksAreReportedAndReclaimed) {
  area(1024);
  int32 before = 0;
  ASSERT_FALSE(QNOMEM(before, 8, 4, 8, W));   // obtained outside the call: not a leak
  host::work_call_begin();
  int32 a = 0, b = 0, c = 0, got = 0;
  ASSERT_FALSE(QNOMEM(a, 4, 10, 4, W));        // 40 bytes
  ASSERT_FALSE(QNOMEM(b, 8, 8, 8, W));
  GETMEM(c, 8, 3, 8, got, W);                  // 24 bytes
  FREMEM(b, 8, 8, 8, W);
  EXPECT_EQ(host::work_peak(), 32 + 40 + 64 + 24);
  EXPECT_EQ(host::work_call_end(), 2);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  std::string out = text();
  EXPECT_NE(out.find("Error 10"), std::string::npos);
  EXPECT_NE(out.find("2 blocks, 64 bytes"), std::string::npos);
  FREMEM(before, 8, 8, 4, W);
  host::work_call_begin();
  EXPECT_TRUE(whole(1024));
}

TEST_F(Memory, WorkAreaSizeIsChecked) {
  EXPECT_FALSE(host::work_init(16));               // not even the host's header
  EXPECT_FALSE(host::work_init(int64_t{1} << 40)); // locations would not fit an int32
  area(256);
  int32 loc = host::host_block(8);
  EXPECT_FALSE(host::work_init(4096));             // a block is held
  EXPECT_EQ(host::work_size(), kHeader + 256);
  host::host_release(loc);
  EXPECT_TRUE(host::work_init(4096));
}

}  // namespace

// A long random run of takes, give-backs and trims against a plain map of the area's 8-byte
// units: every location is the model's first fit, and a trim or a give-back in any order
// joins the free runs again, so the whole area is one run at the end.
TEST_F(Memory, RandomTakesAndGiveBacksMatchAFirstFitModel) {
  constexpr int32 kUnits = 512;
  area(int64_t{kUnits} * 8);
  std::vector<bool> busy(kUnits, false);   // unit u is bytes 64 + 8u
  struct Held { int32 loc, count; };
  std::vector<Held> held;
  auto first_fit = [&](int32 count) {
    for (int32 start = 0, run = 0; start + run < kUnits;) {
      if (busy[start + run]) {
        start += run + 1;
        run = 0;
      } else if (++run == count) {
        return start;
      }
    }
    return -1;
  };
  auto mark = [&](int32 unit, int32 count, bool value) {
    for (int32 u = unit; u < unit + count; ++u) busy[u] = value;
  };
  uint32_t seed = 12345;
  auto next = [&](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32>((seed >> 8) % bound);
  };
  for (int step = 0; step < 4000; ++step) {
    const int32 op = next(10);
    if (op < 5 || held.empty()) {
      const int32 count = 1 + next(op == 0 ? 64 : 6);
      const int32 want = first_fit(count);
      int32 loc = 0;
      const bool refused = QNOMEM(loc, 8, count, 8, W);
      ASSERT_EQ(refused, want < 0) << "step " << step;
      if (refused) continue;
      ASSERT_EQ(loc, want + kHeader / 8 + 1) << "step " << step;
      mark(want, count, true);
      held.push_back({loc, count});
    } else {
      const size_t k = static_cast<size_t>(next(static_cast<uint32_t>(held.size())));
      Held& h = held[k];
      const int32 unit = h.loc - kHeader / 8 - 1;
      if (op == 9 && h.count > 1) {
        const int32 keep = 1 + next(static_cast<uint32_t>(h.count - 1));
        int32 got = 0;
        KPMEM(h.loc, 8, keep, 8, got, W);
        ASSERT_EQ(got, keep);
        mark(unit + keep, h.count - keep, false);
        h.count = keep;
      } else {
        FREMEM(h.loc, 8, 8, h.count, W);
        mark(unit, h.count, false);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  for (const Held& h : held) FREMEM(h.loc, 8, 8, h.count, W);
  EXPECT_TRUE(whole(int64_t{kUnits} * 8));
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_EQ(host::work_call_end(), 0);
}
