// The subscripts of a READ or GET target: the rows and columns they select, each a range (first
// index and count) or the location of its index values, held pinned until the statement ends.
#pragma once
#include <vector>
#include "host/koractl.h"

namespace mtc {

// What differs between the statements: their message numbers and the routine that internal
// failures name.
struct SubscriptMessages {
  int32 onevector;    // one subscript on a target that is not a vector
  int32 undefined;    // a subscript without a value
  int32 notvector;    // a subscript that is not a vector
  const char* routine;
};

struct Subscripts {
  int32 nr = 1, nc = 1;            // rows and columns selected
  int32 rfirst = 1, cfirst = 1;    // first index, or the location of the index values
  flag rrange = 1, crange = 1;     // 1: a range from rfirst; 0: index values at rfirst
  std::vector<int32> pinned;
  void unpin(void* W) const;
};

// Reads the nsub subscripts just below the stack top for a target of r0 by c0. False after a
// reported error, with nothing left pinned.
bool read_subscripts(int32 nsub, int32 r0, int32 c0, const SubscriptMessages& m, Subscripts& s,
                     void* W);

}  // namespace mtc
