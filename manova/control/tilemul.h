// A block of eight rows by four columns of sums, each sum added to one product at a time in
// the order of the terms: the inner step of the blocked triangle products.
#ifndef KORA_MANOVA_TILEMUL_H
#define KORA_MANOVA_TILEMUL_H
#include <cstring>
#include <vector>
#include "host/koractl.h"

namespace tilemul {

typedef real64 Lanes __attribute__((vector_size(32)));

// sum(r, c) at sums[r + c * lds] += a[r + t * lda] * b[c + t * ldb], t from 0 to count - 1,
// r below 8, c below 4. Called from the kernels' AVX2 and plain builds alike.
__attribute__((always_inline)) inline void madd8x4(real64* sums, long lds, const real64* a,
                                                   long lda, const real64* b, long ldb,
                                                   long count) {
  Lanes s[2][4];
  for (int c = 0; c < 4; ++c) {
    std::memcpy(&s[0][c], sums + c * lds, sizeof(Lanes));
    std::memcpy(&s[1][c], sums + c * lds + 4, sizeof(Lanes));
  }
  for (long t = 0; t < count; ++t) {
    Lanes a0, a1;
    std::memcpy(&a0, a + t * lda, sizeof a0);
    std::memcpy(&a1, a + t * lda + 4, sizeof a1);
    const real64* bt = b + t * ldb;
    for (int c = 0; c < 4; ++c) {
      const real64 v = bt[c];
      const Lanes bv = {v, v, v, v};
      s[0][c] += a0 * bv;
      s[1][c] += a1 * bv;
    }
  }
  for (int c = 0; c < 4; ++c) {
    std::memcpy(sums + c * lds, &s[0][c], sizeof(Lanes));
    std::memcpy(sums + c * lds + 4, &s[1][c], sizeof(Lanes));
  }
}

// Rows of `width` sums' operands, `ld` apart in `pack`, copied four columns together, one
// group of four after another: group g's row r at grouped[(g rows + r) 4]. madd8x4 then reads
// its second operand in storage order. A last group of fewer than four is left out.
inline void group_columns(const real64* pack, long ld, long rows, long width,
                          std::vector<real64>& grouped) {
  const long groups = width / 4;
  grouped.resize(static_cast<size_t>(groups * rows * 4));
  for (long g = 0; g < groups; ++g)
    for (long r = 0; r < rows; ++r)
      std::memcpy(&grouped[(g * rows + r) * 4], pack + r * ld + 4 * g, 4 * sizeof(real64));
}

}  // namespace tilemul

#endif
