// URAND: xoshiro256** (Blackman and Vigna), its state filled from the seed by splitmix64.
// The top 53 bits of each draw make a double in [0, 1), so j = trunc(u n) + 1 stays in 1..n.
#include "hostlib/numerics/random.h"
#include "host/koractl.h"

namespace {

struct Xoshiro {
  std::uint64_t s[4];
};

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

inline std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

Xoshiro seeded(std::uint64_t seed) {
  Xoshiro g;
  for (auto& word : g.s) word = splitmix64(seed);
  return g;
}

Xoshiro& generator() {
  static Xoshiro g = seeded(host::kDefaultSeed);
  return g;
}

std::uint64_t next(Xoshiro& g) {
  const std::uint64_t result = rotl(g.s[1] * 5, 7) * 9;
  const std::uint64_t t = g.s[1] << 17;
  g.s[2] ^= g.s[0];
  g.s[3] ^= g.s[1];
  g.s[1] ^= g.s[2];
  g.s[0] ^= g.s[3];
  g.s[2] ^= t;
  g.s[3] = rotl(g.s[3], 45);
  return result;
}

}  // namespace

namespace host {

void urand_seed(std::uint64_t seed) { generator() = seeded(seed); }

}  // namespace host

real64 URAND(const int32&) {
  return static_cast<real64>(next(generator()) >> 11) * 0x1.0p-53;
}
