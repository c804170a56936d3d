// The CSV reader's inner loops over plain text: line ends counted, and records of plain
// decimals taken into reals, with the machine's wider vector instructions where it has them.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/koratypes.h"

namespace host::csv {

// What one look over a stretch of text finds: its line ends, and the bytes that decide how
// it is read.
struct Scan {
  int64_t records = 0;   // records that end in it (a record that runs to the end counts)
  int64_t newlines = 0;
  int64_t blank = 0;     // records with nothing in them: at most that many cases fewer
  bool quote = false, nul = false, high = false;
};

// [b, e) of the text that starts at `text`, read as records without quoted fields; `last`
// when e is the end of the text.
Scan scan_plain(const char* text, const char* b, const char* e, bool last);

// True when the wide roads below are taken. Tests turn them off to hold the two roads to
// the same results; use_wide(true) takes them only where the machine has them.
bool wide();
void use_wide(bool on);

// The shape of a column's plain cells as bits: the integer digits (bit d, 0-16), the
// decimals (bit 17 + d), the characters with the sign (bit 34 + n) and a minus (bit 52).
constexpr int kShapeDecimals = 17, kShapeWidth = 34, kShapeNegative = 52;

// Up to `most` records from p on, each of `ncols` plain decimals ("-12.5,.25,7\r\n", at
// most 16 characters after the sign and 2^53 in their digits), into rows of `out`, their
// shapes ORed into shape[0 .. ncols-1] and their line ends counted in `newlines`. Stops at
// the first record that is anything else and near `end`; returns the records taken and
// moves p past them. Only on the wide road.
int64_t plain_rows(const char*& p, const char* end, int32 ncols, real64* out, int64_t most,
                   uint64_t* shape, int64_t& newlines);

}  // namespace host::csv
