// The host's uniform generator: the seed behind URAND.
#pragma once
#include <cstdint>

namespace host {

constexpr std::uint64_t kDefaultSeed = 2000000;

// Restarts the sequence of URAND from the given seed.
void urand_seed(std::uint64_t seed);

}  // namespace host
