// The work area as the host sees it: one buffer for the whole run, and the check that a
// procedure gave back every block it obtained during its call.
#pragma once
#include <cstdint>
#include <vector>
#include "host/koratypes.h"

namespace host {

// Allocates the work area of `bytes` (rounded down to 8; at most about 8 GiB, so that every
// location fits an int32 in 4-byte units). False when it cannot be had or blocks are held;
// the previous work area then stays.
bool work_init(int64_t bytes);
real64* work_base();               // null before work_init
int64_t work_size();               // bytes

// Around one procedure call. work_call_end releases every block obtained since
// work_call_begin that is still held (host blocks apart), reports message 10 once with the
// count and bytes, and returns the number of such blocks.
void work_call_begin();
int32 work_call_end();

// The host's own blocks obtained since work_call_begin and still held once the host's end of
// the call has given back its own are left behind: reports message 10 for them, gives them back
// and returns their number. Called before work_call_end.
int32 work_host_end();

// The host's own blocks (the case buffer): real64 locations, ignored by the leak check and
// refused to FREMEM. host_block returns 0 when the block cannot be had.
int32 host_block(int64_t bytes);
void host_release(int32 loc);

// The blocks of the work area still held, the host's too: for a check between runs.
struct HeldBlock {
  int32 loc;       // real64 location
  int64_t bytes;
  bool host;
};
std::vector<HeldBlock> work_held();
// Gives back every block, the host's too, as a fresh work area of the same size.
void work_reset();

// Most bytes held at once since the last work_call_begin (since work_init before any call).
int64_t work_peak();

}  // namespace host
