// Workspace records: scratch-area slots, paging least recently used first around pinned
// records, the shortage report, table growth, and a read-back that cannot find room.
#include "run_fixture.h"

namespace mtc::test {
namespace {

class Workspace : public Runtime {
 public:
  int32 filler = 0, filler_n = 0;

  // Leaves exactly `free` locations of the work area free, in one run at its end.
  void leave(int32 free) {
    const int32 avail = MEMAVL(W);
    ASSERT_GT(avail, free);
    filler_n = avail - free;
    int32 got = 0;
    GETMEM(filler, 8, filler_n, 8, got, W);
    ASSERT_EQ(got, filler_n);
    ASSERT_EQ(MEMAVL(W), free);
  }
  void TearDown() override {
    if (filler > 0) FREMEM(filler, 8, 8, filler_n, W);
    Runtime::TearDown();
  }
  int32 type(int32 rec) { return ARTYPE(W, rec - NSLOTS); }
  int32 loc(int32 rec) { return ARLOC(W, rec - NSLOTS); }
};

std::vector<real64> ramp(int32 n, real64 start) {
  std::vector<real64> v(static_cast<size_t>(n));
  for (int32 i = 0; i < n; ++i) v[size_t(i)] = start + i;
  return v;
}

TEST_F(Workspace, OneLocationComesFromTheScratchAreaUntilItIsFull) {
  const int32 records = MXCMN.ATHWM;
  std::vector<int32> slots;
  for (int32 i = 0; i < NSLOTS; ++i) {
    const int32 s = GETWS(1, W);
    ASSERT_GE(s, 1);
    ASSERT_LE(s, NSLOTS);
    slots.push_back(s);
  }
  EXPECT_EQ(MXCMN.ATHWM, records);   // no record was used
  ASGNWS(slots[7], W);               // a slot needs no pinning
  FREEWS(slots[7], W);
  const int32 rec = GETWS(1, W);     // the area is full: a record
  EXPECT_GT(rec, NSLOTS);
  EXPECT_EQ(type(rec), AR_RESIDENT);
  DALCWS(rec, W);
  DALCWS(slots[3], W);
  EXPECT_EQ(GETWS(1, W), slots[3]);  // a slot given back is handed out again
  for (int32 s : slots) DALCWS(s, W);
  EXPECT_FALSE(failed()) << text();
}

// a and b fill the work area; b is pinned. c needs room: only a, the least recently used
// record that alone is big enough, goes out. Reading a back then pages c out (b stays), and
// a's values come back.
TEST_F(Workspace, PagingTakesTheLeastRecentlyUsedAndNeverAPinnedRecord) {
  leave(100);
  const int32 a = record(ramp(40, 1000.0));
  const int32 b = record(ramp(40, 2000.0));
  ASGNWS(b, W);
  const int32 bloc = loc(b);
  const int32 c = record(ramp(30, 3000.0));
  EXPECT_EQ(type(a), AR_SECONDARY);
  EXPECT_EQ(type(b), AR_RESIDENT);
  EXPECT_EQ(type(c), AR_RESIDENT);
  ASGNWS(a, W);
  ASSERT_FALSE(failed()) << text();
  EXPECT_EQ(type(a), AR_RESIDENT);
  EXPECT_EQ(type(c), AR_SECONDARY);
  EXPECT_EQ(loc(b), bloc);
  const real64* at = WLOC(W, GTWLOC(a, W));
  EXPECT_EQ(at[0], 1000.0);
  EXPECT_EQ(at[39], 1039.0);
  FREEWS(a, W);
  FREEWS(b, W);
  EXPECT_EQ(values_of(c, 30), ramp(30, 3000.0));
  EXPECT_EQ(values_of(b, 40), ramp(40, 2000.0));
  for (int32 r : {a, b, c}) DALCWS(r, W);
}

// x (least recently used) alone would make the count reach the request, but the space it
// frees does not join the free run at the end; paging out y as well does.
TEST_F(Workspace, SpaceThatDoesNotJoinUpIsMadeByPagingOutMore) {
  leave(110);
  const int32 x = record(ramp(30, 1.0));
  const int32 p = record(ramp(10, 100.0));
  const int32 y = record(ramp(50, 200.0));
  ASGNWS(p, W);
  const int32 z = record(ramp(45, 300.0));
  ASSERT_FALSE(failed()) << text();
  EXPECT_EQ(type(x), AR_SECONDARY);
  EXPECT_EQ(type(y), AR_SECONDARY);
  EXPECT_EQ(type(z), AR_RESIDENT);
  FREEWS(p, W);
  EXPECT_EQ(values_of(x, 30), ramp(30, 1.0));
  EXPECT_EQ(values_of(y, 50), ramp(50, 200.0));
  EXPECT_EQ(values_of(z, 45), ramp(45, 300.0));
  for (int32 r : {x, p, y, z}) DALCWS(r, W);
}

TEST_F(Workspace, ARequestBeyondAllRoomIsReportedAndGetsNothing) {
  leave(100);
  const int32 a = record(ramp(60, 1.0));
  ASGNWS(a, W);
  const int32 next_free = ARNEXT(W, 1);
  EXPECT_EQ(GETWS(200, W), 0);
  EXPECT_TRUE(failed());
  const std::string out = text();
  EXPECT_TRUE(contains(out, "Number of locations requested = 200\n")) << out;
  EXPECT_TRUE(contains(out, "Number of locations available = 40\n")) << out;
  EXPECT_TRUE(contains(out, "12477")) << out;
  EXPECT_EQ(ARNEXT(W, 1), next_free);   // the record went back to the free list
  EXPECT_EQ(ARTYPE(W, next_free), AR_FREE);
  CMNGLB.ERRFLG = 0;
  FREEWS(a, W);
  DALCWS(a, W);
}

// A record that cannot be read back for want of room stays on the scratch file with its
// values, and comes back once room is made.
TEST_F(Workspace, AReadBackWithoutRoomLeavesTheRecordOnTheScratchFile) {
  leave(100);
  const int32 a = record(ramp(60, 7.0));
  const int32 b = record(ramp(60, 9.0));   // pages a out
  ASSERT_EQ(type(a), AR_SECONDARY);
  ASGNWS(b, W);
  ASGNWS(a, W);
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "12477"));
  EXPECT_EQ(type(a), AR_SECONDARY);
  CMNGLB.ERRFLG = 0;
  FREEWS(b, W);
  EXPECT_EQ(values_of(a, 60), ramp(60, 7.0));
  EXPECT_EQ(type(a), AR_RESIDENT);
  DALCWS(a, W);
  DALCWS(b, W);
  EXPECT_FALSE(failed()) << text();
}

TEST_F(Workspace, TheTableGrowsWhenRecord160IsInUse) {
  ASSERT_EQ(MXCMN.ATCAP, 160);
  std::vector<int32> recs;
  // Two locations each, so that no request is served from the scratch area.
  auto next = [&] { const real64 x = real64(recs.size()); recs.push_back(record({x, x})); };
  while (MXCMN.ATHWM < 160) next();
  next();   // records 1 to 3 are list heads, 4 the scratch area
  EXPECT_EQ(MXCMN.ATCAP, 320);
  EXPECT_EQ(recs.back() - NSLOTS, 161);
  for (size_t i = 0; i < recs.size(); ++i)
    ASSERT_EQ(values_of(recs[i], 2)[1], real64(i));
  for (int32 r : recs) DALCWS(r, W);
  EXPECT_FALSE(failed()) << text();
}

TEST_F(Workspace, RecordsOfTheWrongStateAreInternalFailures) {
  struct Case {
    void (*call)(void*, int32);
    const char* message;
  };
  const int32 free_record = ARNEXT(W, 1) + NSLOTS;
  const Case cases[] = {
      {[](void* W, int32 r) { ASGNWS(r, W); }, "ASGNWS: EMPTY ALLOCATION RECORD NUMBER"},
      {[](void* W, int32 r) { GTWLOC(r, W); }, "GTWLOC: INVALID ALLOCATION RECORD TYPE"},
      {[](void* W, int32 r) { DALCWS(r, W); }, "DALCWS: RECORD TYPE IS FREE - VALUE="},
  };
  for (const Case& c : cases) {
    c.call(W, free_record);
    EXPECT_TRUE(failed());
    EXPECT_TRUE(contains(text(), std::string("**ERROR** ") + c.message)) << c.message;
    CMNGLB.ERRFLG = 0;
  }
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// Random requests, pins, reads and frees in a small work area against a model of what every
// record holds. Paging, page-in, compaction of the scratch file and shortages all occur; every
// record keeps its values, and a pinned record never moves.
TEST_F(Workspace, RandomUseKeepsEveryRecordsValues) {
  leave(5000);
  struct Held {
    int32 rec;
    std::vector<real64> values;
    bool pinned = false;
    int32 where = 0;   // location while pinned
  };
  std::vector<Held> held;
  uint64_t seed = 20261229;
  auto next = [&](uint64_t bound) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % bound;
  };
  int32 shortages = 0, paged = 0;
  for (int32 step = 0; step < 1500; ++step) {
    const uint64_t op = next(10);
    if (op < 4 || held.empty()) {
      const int32 n = 1 + static_cast<int32>(next(op == 0 ? 2400 : 300));
      std::vector<real64> v(static_cast<size_t>(n));
      for (int32 i = 0; i < n; ++i) v[size_t(i)] = step * 10000.0 + i;
      const int32 rec = GETWS(n, W);
      if (rec == 0) {
        ASSERT_TRUE(failed());
        CMNGLB.ERRFLG = 0;
        ++shortages;
        continue;
      }
      ASGNWS(rec, W);
      ASSERT_FALSE(failed()) << text();
      std::copy(v.begin(), v.end(), WLOC(W, GTWLOC(rec, W)));
      FREEWS(rec, W);
      held.push_back({rec, v});
    } else {
      Held& h = held[next(held.size())];
      if (op < 6) {   // read back and compare
        ASGNWS(h.rec, W);
        if (failed()) {
          CMNGLB.ERRFLG = 0;
          ++shortages;
          continue;
        }
        const real64* at = WLOC(W, GTWLOC(h.rec, W));
        size_t bad = 0;
        while (bad < h.values.size() && h.values[bad] == at[bad]) ++bad;
        ASSERT_EQ(bad, h.values.size()) << "step " << step << " rec " << h.rec << " n "
                                        << h.values.size() << " got " << at[bad] << " want "
                                        << h.values[bad < h.values.size() ? bad : 0];
        if (!h.pinned) FREEWS(h.rec, W);
      } else if (op < 8) {   // pin or unpin
        if (h.pinned) {
          ASSERT_EQ(GTWLOC(h.rec, W), h.where) << "a pinned record moved";
          FREEWS(h.rec, W);
          h.pinned = false;
        } else {
          ASGNWS(h.rec, W);
          if (failed()) {
            CMNGLB.ERRFLG = 0;
            ++shortages;
            continue;
          }
          h.pinned = true;
          h.where = GTWLOC(h.rec, W);
        }
      } else {   // give back
        if (h.pinned) FREEWS(h.rec, W);
        DALCWS(h.rec, W);
        h = held.back();
        held.pop_back();
      }
    }
    ASSERT_FALSE(failed()) << "step " << step << "\n" << text();
    for (const Held& k : held) {
      const int32 type = ARTYPE(W, k.rec > NSLOTS ? k.rec - NSLOTS : 4);
      if (k.rec > NSLOTS && type == AR_SECONDARY) ++paged;
      if (k.pinned) { ASSERT_EQ(GTWLOC(k.rec, W), k.where) << "a pinned record moved"; }
    }
  }
  EXPECT_GT(paged, 0);
  EXPECT_GT(shortages, 0);
  for (Held& h : held)
    if (h.pinned) FREEWS(h.rec, W);
  // Resident records first: giving them back makes room to read the paged ones.
  for (int32 pass = 0; pass < 2; ++pass) {
    for (Held& h : held) {
      if (h.rec == 0) continue;
      const bool resident = h.rec <= NSLOTS || ARTYPE(W, h.rec - NSLOTS) == AR_RESIDENT;
      if (pass == 0 && !resident) continue;
      EXPECT_EQ(values_of(h.rec, static_cast<int32>(h.values.size())), h.values);
      DALCWS(h.rec, W);
      h.rec = 0;
    }
  }
  EXPECT_FALSE(failed()) << text();
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// The scratch file holds 12,799 locations: a longer record is passed over and a smaller one
// makes the room instead.
TEST_F(Workspace, ARecordTooLongForTheScratchFileIsNotChosenForPaging) {
  leave(30000);
  const int32 big = record(ramp(14000, 0.0));
  const int32 small = record(ramp(5000, 1.0));
  const int32 next = record(ramp(12000, 2.0));
  ASSERT_FALSE(failed()) << text();
  EXPECT_EQ(type(big), AR_RESIDENT);
  EXPECT_EQ(type(small), AR_SECONDARY);
  DALCWS(next, W);
  EXPECT_EQ(values_of(small, 5000), ramp(5000, 1.0));
  EXPECT_EQ(values_of(big, 14000), ramp(14000, 0.0));
  for (int32 r : {big, small}) DALCWS(r, W);
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// The clean-up after a read-back that failed for want of room gives back what it tried to
// pin: that adds no internal failure to the shortage already reported. Without a reported
// error the same call is still one.
TEST_F(Workspace, GivingBackARecordThatCouldNotBeReadBackAddsNoFailure) {
  leave(100);
  const int32 a = record(ramp(60, 7.0));
  const int32 b = record(ramp(60, 9.0));   // pages a out
  ASSERT_EQ(type(a), AR_SECONDARY);
  ASGNWS(b, W);
  ASGNWS(a, W);
  ASSERT_TRUE(failed());
  FREEWS(a, W);
  FREEWS(b, W);
  EXPECT_TRUE(contains(text(), "12477")) << text();
  EXPECT_FALSE(contains(text(), "FREEWS")) << text();
  EXPECT_FALSE(contains(text(), "12301")) << text();
  CMNGLB.ERRFLG = 0;
  FREEWS(a, W);
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "**ERROR** FREEWS: ALLOCATION RECORD OF INCORRECT TYPE")) << text();
  CMNGLB.ERRFLG = 0;
  EXPECT_EQ(values_of(a, 60), ramp(60, 7.0));
  DALCWS(a, W);
  DALCWS(b, W);
  EXPECT_FALSE(failed()) << text();
}

}  // namespace
}  // namespace mtc::test
