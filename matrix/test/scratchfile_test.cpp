// The paging scratch file: first-fit allocation, merging on free, a refused free that leaves
// the chain alone, compaction of the records on it, the shortage line, and block straddling.
#include "run_fixture.h"

namespace mtc::test {
namespace {

class ScratchFile : public Runtime {
 public:
  int32 word(int32 a) {
    int32 v = -1;
    SSBEG(W);
    SSRDWD(a, v, W);
    SSEND(W);
    return v;
  }
  // The free chain as (word address, size) pairs.
  std::vector<std::pair<int32, int32>> chain() {
    std::vector<std::pair<int32, int32>> blocks;
    for (int32 b = word(1); b != 0 && blocks.size() < 100; b = word(b + 1))
      blocks.emplace_back(b, word(b));
    return blocks;
  }
  int32 take(int32 n) {
    int32 a = 0;
    GETVSP(a, n, W);
    return a;
  }
  // A record on the scratch file holding n values from start, as constants are stored.
  int32 stored(int32 n, real64 start) {
    const int32 r = GETFR(W);
    const int32 a = take(n);
    std::vector<real64> v(static_cast<size_t>(n));
    for (int32 i = 0; i < n; ++i) v[size_t(i)] = start + i;
    SSWRLC(a, v.data(), n, W);
    SECINS(r, a, n, W);
    return r + NSLOTS;
  }
  std::vector<real64> read(int32 a, int32 n) {
    std::vector<real64> v(static_cast<size_t>(n), -1.0);
    SSRDLC(a, v.data(), n, W);
    return v;
  }
};

using Chain = std::vector<std::pair<int32, int32>>;

TEST_F(ScratchFile, AFreshFileServesTheFirstRequestFromLocationOne) {
  EXPECT_EQ(word(0), 25598);
  EXPECT_EQ(take(10), 1);
  EXPECT_EQ(chain(), (Chain{{22, 25578}}));
  EXPECT_EQ(word(0), 25578);
}

TEST_F(ScratchFile, FreeingBetweenTwoFreeBlocksMergesAllThree) {
  const int32 a = take(10), b = take(10), c = take(10), d = take(10);
  ASSERT_EQ((std::vector<int32>{a, b, c, d}), (std::vector<int32>{1, 11, 21, 31}));
  DELVSP(a, 10, W);
  DELVSP(c, 10, W);
  EXPECT_EQ(chain(), (Chain{{2, 20}, {42, 20}, {82, 25518}}));
  DELVSP(b, 10, W);
  EXPECT_EQ(chain(), (Chain{{2, 60}, {82, 25518}}));
  EXPECT_EQ(word(0), 25578);
  EXPECT_FALSE(failed()) << text();
}

TEST_F(ScratchFile, FreeingSpaceThatIsFreeIsRefusedAndChangesNothing) {
  const int32 a = take(10);
  take(10);
  DELVSP(a, 10, W);
  const Chain before = chain();
  const int32 total = word(0);
  DELVSP(a, 5, W);
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "**ERROR** DELVSP: ATTEMPT TO FREE UNALLOCATED SPACE"));
  EXPECT_EQ(chain(), before);
  EXPECT_EQ(word(0), total);
}

// Five records of 2000 locations; freeing the second and fourth leaves 6799 free locations
// in pieces of 2000, 2000 and 2799. A request of 5000 compacts the file: the three records
// move down with their values, and the request is served behind them.
TEST_F(ScratchFile, ARequestNoPieceHoldsCompactsTheRecordsDown) {
  std::vector<int32> recs;
  for (int32 i = 0; i < 5; ++i) recs.push_back(stored(2000, 10000.0 * i));
  DALCWS(recs[1], W);
  DALCWS(recs[3], W);
  EXPECT_EQ(take(5000), 6001);
  ASSERT_FALSE(failed()) << text();
  const int32 kept[] = {0, 2, 4};
  for (int32 k = 0; k < 3; ++k) {
    const int32 r = recs[size_t(kept[k])] - NSLOTS;
    EXPECT_EQ(ARLOC(W, r), 1 + 2000 * k);
    const std::vector<real64> v = read(ARLOC(W, r), 2000);
    EXPECT_EQ(v.front(), 10000.0 * kept[k]);
    EXPECT_EQ(v.back(), 10000.0 * kept[k] + 1999);
  }
  EXPECT_EQ(chain(), (Chain{{22002, 3598}}));
  for (int32 k : kept) DALCWS(recs[size_t(k)], W);
}

TEST_F(ScratchFile, ARequestBeyondTheFreeTotalIsReportedWithoutCompacting) {
  const int32 a = take(6000);
  take(10);
  DELVSP(a, 6000, W);
  const Chain before = chain();
  EXPECT_EQ(take(12790), 0);
  EXPECT_TRUE(failed());
  const std::string out = text();
  EXPECT_TRUE(contains(out, "Number of locations requested = 12790; "
                            "Number of locations available = 12789")) << out;
  EXPECT_TRUE(contains(out, "12477")) << out;
  EXPECT_EQ(chain(), before);
}

TEST_F(ScratchFile, AWriteAcrossABlockBoundaryKeepsTheRestOfBothBlocks) {
  take(200);
  const std::vector<real64> around = {1, 2, 3, 4, 5, 6};
  SSWRLC(125, around.data(), 6, W);   // locations 126..131, blocks 1 and 2
  const std::vector<real64> three = {-7, -8, -9};
  SSWRLC(127, three.data(), 3, W);    // the last of block 1, the first two of block 2
  EXPECT_EQ(read(125, 6), (std::vector<real64>{1, 2, -7, -8, -9, 6}));
  EXPECT_FALSE(failed()) << text();
}

TEST_F(ScratchFile, AnAddressOutsideTheFileIsReported) {
  const std::vector<real64> v(3, 1.0);
  SSWRLC(12798, v.data(), 3, W);
  EXPECT_TRUE(failed());
  EXPECT_TRUE(contains(text(), "12544")) << text();
}

}  // namespace
}  // namespace mtc::test

namespace mtc::test {
namespace {

// Random records on the scratch file, given back at random, against a model of their values:
// the free chain stays ascending, even and never adjacent, its total matches what is in use,
// no two records overlap, and compaction keeps every value.
TEST_F(ScratchFile, RandomRecordsKeepTheChainSoundAndTheirValues) {
  struct Held { int32 rec; int32 n; real64 first; };
  std::vector<Held> held;
  uint64_t seed = 7;
  auto next = [&](uint64_t bound) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % bound;
  };
  int32 refused = 0;
  for (int32 step = 0; step < 600; ++step) {
    if (next(3) != 0 || held.empty()) {
      const int32 n = 1 + static_cast<int32>(next(900));
      int32 in_use = 0;
      for (const Held& h : held) in_use += h.n;
      if (n > 12799 - in_use) {
        ++refused;
        continue;
      }
      held.push_back({stored(n, step * 1000.0), n, step * 1000.0});
      ASSERT_FALSE(failed()) << "step " << step << "\n" << text();
    } else {
      const size_t k = next(held.size());
      DALCWS(held[k].rec, W);
      held[k] = held.back();
      held.pop_back();
    }
    int64_t free_words = 0;
    int32 last_end = -1;
    for (const auto& [at, size] : chain()) {
      ASSERT_EQ(at % 2, 0);
      ASSERT_GE(size, 2);
      ASSERT_GT(at, last_end) << "blocks out of order or adjacent, step " << step;
      last_end = at + size;
      free_words += size;
    }
    int64_t used = 0;
    std::vector<std::pair<int32, int32>> spans;
    for (const Held& h : held) {
      used += h.n;
      spans.emplace_back(ARLOC(W, h.rec - NSLOTS), h.n);
    }
    ASSERT_EQ(free_words, word(0));
    ASSERT_EQ(free_words + 2 * used, 25598) << "step " << step;
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
      ASSERT_GE(spans[i].first, spans[i - 1].first + spans[i - 1].second) << "overlap";
  }
  EXPECT_GT(refused, 0);
  for (const Held& h : held) {
    const std::vector<real64> v = read(ARLOC(W, h.rec - NSLOTS), h.n);
    EXPECT_EQ(v.front(), h.first);
    EXPECT_EQ(v.back(), h.first + h.n - 1);
    DALCWS(h.rec, W);
  }
  EXPECT_EQ(chain(), (Chain{{2, 25598}}));
}

}  // namespace
}  // namespace mtc::test
