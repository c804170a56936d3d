// Helpers of the handler frame: operand slots, pinned data, pushing results, reporting errors,
// and the rounding of count arguments. Every helper works through the core's services.
#pragma once
#include <cstdint>
#include "host/koractl.h"
#include "matrix/core/runtime.h"
#include "matrix/core/tables.h"

namespace mtc {

// Slot of operand k (from 1) of an operator with n operands.
inline int32 slot(int32 k, int32 n) { return MXCMN.OTTOP - n + k; }
// Number of operands the compiler recorded on the instruction being executed.
inline int32 operand_count(void* W) { return INOP2(W, MXCMN.ITPC); }

inline bool failed() { return CMNGLB.ERRFLG != 0; }

// A run-time error (level 3) or warning (level 2) of the language, number n.
inline void error(int32 n, void* W) {
  const int32 level = 3;
  ERRLIN(n, level, W);
}
inline void warning(int32 n, void* W) {
  const int32 level = 2;
  ERRLIN(n, level, W);
}

// Pins a record and gives its first element; nullptr when the service failed (ERRFLG set).
real64* pin(int32 rec, void* W);
// Pins the record of direct descriptor od.
real64* pin_od(int32 od, void* W);
// Unpins and releases, ignoring 0.
void unpin(int32 rec, void* W);
void release(int32 rec, void* W);

// A new record of n locations (n may be 0: one location is taken so the record exists).
// 0 when the workspace cannot be had (reported). Sizes beyond int32 are a shortage too.
int32 obtain(int64_t n, void* W);

// Pushes a direct temporary holding rec; when the stack cannot grow, rec is released.
void push_result(int32 rows, int32 cols, int32 rec, void* W);
void push_undefined(void* W);
// Pops n operands and pushes an undefined descriptor in their place.
void pop_undefined(int32 n, void* W);

// Shape of a direct descriptor.
inline int32 rows_of(int32 od, void* W) { return ODROWS(W, od); }
inline int32 cols_of(int32 od, void* W) { return ODCOLS(W, od); }
inline int64_t size_of(int32 od, void* W) {
  return static_cast<int64_t>(ODROWS(W, od)) * ODCOLS(W, od);
}

// The value of a 1 by 1 direct descriptor.
real64 scalar_value(int32 od, void* W);

// Elements beyond 2**500 overflow the sums of squares of the decompositions: such a matrix
// is divided by the power of two k that brings its largest element below 1, which is exact,
// and k is returned (0: the matrix is unchanged). Results are multiplied back by 2**k.
int32 scale_down(real64* a, int64_t n);
// True when no element is an infinity or a NaN.
bool all_finite(const real64* x, int64_t n);

// Machine constants, with the usual values where the host has not set them.
real64 epsmch();
int32 intlow();
int32 inthigh();

// Count rounding: trunc(v - EPSMCH + 0.5) in extended precision, clamped to the int64 range.
int64_t round_count(real64 v);
// Range rounding: trunc(v + s), s = 0.5 - EPSMCH carrying v's sign.
int64_t round_range(real64 v);

}  // namespace mtc
