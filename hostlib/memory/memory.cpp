// Blocks of the work area: first fit over a free list, counted in 4- or 8-byte units.
// Location 1 is never handed out: several tables store location - 1 and read 0 as "none".
#include "hostlib/memory/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/ctl/memory.h"
#include "hostlib/messages/messages.h"

namespace {

constexpr int64_t kReserve = 64;   // the host's bytes at the start of the work area
// Every location must fit an int32 even in 4-byte units.
constexpr int64_t kMaxBytes = (static_cast<int64_t>(INT32_MAX) - 1) * 4;

// A free run of a heap.
struct Run {
  int64_t offset;
  int64_t bytes;
};

struct Block {
  int64_t size;       // bytes, a multiple of 8
  uint64_t serial;    // order of allocation, for the leak check
  bool host;          // the host's own block
};

// The blocks in use of a heap, by offset: an open-addressed table with linear probing, since
// a block is taken and given back on nearly every step of a matrix program. An entry's
// pointer stays good until the next emplace or erase.
class HeldTable {
 public:
  struct Entry {
    int64_t first = kEmpty;   // offset
    Block second{};
  };
  using iterator = Entry*;

  iterator end() const { return nullptr; }
  bool empty() const { return count_ == 0; }

  iterator find(int64_t offset) {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(offset);; i = (i + 1) & mask_) {
      if (slots_[i].first == offset) return &slots_[i];
      if (slots_[i].first == kEmpty) return nullptr;
    }
  }

  // The offset is not in the table (blocks never overlap).
  void emplace(int64_t offset, const Block& block) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    size_t i = home(offset);
    while (slots_[i].first != kEmpty) i = (i + 1) & mask_;
    slots_[i] = Entry{offset, block};
    ++count_;
  }

  // Backward-shift deletion: later entries of the same probe run move up, so no tombstones.
  void erase(iterator entry) {
    size_t hole = static_cast<size_t>(entry - slots_.data());
    for (size_t i = (hole + 1) & mask_; slots_[i].first != kEmpty; i = (i + 1) & mask_) {
      const size_t want = home(slots_[i].first);
      // Move the entry into the hole when its home does not lie in (hole, i].
      if (((i - want) & mask_) >= ((i - hole) & mask_)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole].first = kEmpty;
    --count_;
  }

  // The offsets held now, for a walk that gives blocks back.
  std::vector<int64_t> offsets() const {
    std::vector<int64_t> all;
    all.reserve(count_);
    for (const Entry& e : slots_)
      if (e.first != kEmpty) all.push_back(e.first);
    return all;
  }

 private:
  static constexpr int64_t kEmpty = -1;

  size_t home(int64_t offset) const {
    return static_cast<size_t>((static_cast<uint64_t>(offset) >> 3) * 0x9E3779B97F4A7C15ull >>
                               shift_);
  }

  void grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    const size_t size = old.empty() ? 16 : old.size() * 2;
    slots_.assign(size, Entry{});
    mask_ = size - 1;
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    count_ = 0;
    for (const Entry& e : old)
      if (e.first != kEmpty) emplace(e.first, e.second);
  }

  std::vector<Entry> slots_;
  size_t count_ = 0;
  size_t mask_ = 0;
  int shift_ = 64;
};

// One heap: the work area itself, or a private heap that INMEM laid out inside it.
// The bookkeeping lives here, never in the managed bytes.
struct Heap {
  char* base = nullptr;
  int64_t size = 0;                    // bytes
  int64_t reserve = 0;                 // leading bytes never handed out
  // In address order. Runs are few, and most changes shrink, grow or join one in place.
  std::vector<Run> free;
  HeldTable held;
};
using Held = decltype(Heap::held);

Heap g_work;
void* g_raw = nullptr;                 // what calloc returned, for free
std::map<const char*, Heap> g_private; // INMEM heaps by their first byte
Heap* g_last_private = nullptr;        // the one found last, as most calls use the same one
uint64_t g_serial = 0;
uint64_t g_call_mark = 0;              // blocks with a larger serial belong to the call
int64_t g_used = 0;                    // bytes held in the work area itself
int64_t g_peak = 0;

int64_t round8(int64_t bytes) { return (bytes + 7) / 8 * 8; }

void internal(const std::string& detail) { host::report(12301, 1, 3, detail); }

Heap* heap_of(const void* W) {
  if (W == nullptr) return nullptr;
  if (g_work.base != nullptr && W == g_work.base) return &g_work;
  if (g_last_private != nullptr && g_last_private->base == W) return g_last_private;
  auto it = g_private.find(static_cast<const char*>(W));
  if (it == g_private.end()) return nullptr;
  g_last_private = &it->second;
  return g_last_private;
}

// First fit: the lowest free run that holds `bytes`; -1 when none does.
int64_t take(Heap& heap, int64_t bytes, bool host) {
  for (auto it = heap.free.begin(); it != heap.free.end(); ++it) {
    if (it->bytes < bytes) continue;
    const int64_t offset = it->offset;
    if (it->bytes == bytes) {
      heap.free.erase(it);
    } else {
      it->offset += bytes;
      it->bytes -= bytes;
    }
    heap.held.emplace(offset, Block{bytes, ++g_serial, host});
    if (&heap == &g_work) {
      g_used += bytes;
      g_peak = std::max(g_peak, g_used);
    }
    return offset;
  }
  return -1;
}

int64_t largest(const Heap& heap) {
  int64_t best = 0;
  for (const Run& run : heap.free) best = std::max(best, run.bytes);
  return best;
}

// Returns [offset, offset + bytes) to the free list, joining its neighbours.
void give_run(Heap& heap, int64_t offset, int64_t bytes) {
  auto next = std::lower_bound(heap.free.begin(), heap.free.end(), offset,
                               [](const Run& run, int64_t at) { return run.offset < at; });
  const bool joins_next = next != heap.free.end() && next->offset == offset + bytes;
  if (next != heap.free.begin()) {
    auto prev = std::prev(next);
    if (prev->offset + prev->bytes == offset) {
      prev->bytes += bytes;
      if (joins_next) {
        prev->bytes += next->bytes;
        heap.free.erase(next);
      }
      return;
    }
  }
  if (joins_next) {
    next->offset = offset;
    next->bytes += bytes;
    return;
  }
  heap.free.insert(next, Run{offset, bytes});
}

// Private heaps inside a run of the work area that is given back are gone with it.
void drop_private(int64_t offset, int64_t bytes) {
  const char* lo = g_work.base + offset;
  const char* hi = lo + bytes;
  for (auto it = g_private.begin(); it != g_private.end();) {
    if (it->first < hi && it->first + it->second.size > lo) {
      if (g_last_private == &it->second) g_last_private = nullptr;
      it = g_private.erase(it);
    } else
      ++it;
  }
}

void give(Heap& heap, Held::iterator block) {
  int64_t offset = block->first, bytes = block->second.size;
  heap.held.erase(block);
  give_run(heap, offset, bytes);
  if (&heap == &g_work) {
    g_used -= bytes;
    drop_private(offset, bytes);
  }
}

bool unit_ok(int32 unit) { return unit == 4 || unit == 8; }

int32 location(const Heap& heap, int64_t offset, int32 unit) {
  return static_cast<int32>(offset / unit + 1);
}

// Where a block of no elements "is": a valid location with nothing behind it.
int32 empty_location(const Heap& heap, int32 unit) {
  return static_cast<int32>(heap.reserve / unit + 1);
}

// The held block that starts at loc, or held.end().
Held::iterator block_at(Heap& heap, int32 loc, int32 unit) {
  if (loc < 1) return heap.held.end();
  int64_t offset = static_cast<int64_t>(loc - 1) * unit;
  auto it = heap.held.find(offset);
  if (it == heap.held.end() || it->second.host) return heap.held.end();
  return it;
}

std::string where(const char* routine, int32 loc, int32 unit) {
  return std::string(routine) + ": location " + std::to_string(loc) + " (unit " +
         std::to_string(unit) + ")";
}

// Checks the arguments every routine shares; reports and returns null when they are unusable.
Heap* usable(const char* routine, int32 unit, int32 elsize, const void* W) {
  if (!unit_ok(unit)) {
    internal(std::string(routine) + ": location unit " + std::to_string(unit) +
             " is neither 4 nor 8");
    return nullptr;
  }
  if (elsize <= 0) {
    internal(std::string(routine) + ": element size " + std::to_string(elsize) +
             " is not positive");
    return nullptr;
  }
  Heap* heap = heap_of(W);
  if (heap == nullptr) internal(std::string(routine) + ": the work area is not a known heap");
  return heap;
}

}  // namespace

bool QNOMEM(int32& loc, const int32& unit, const int32& count, const int32& elsize, void* W) {
  Heap* heap = usable("QNOMEM", unit, elsize, W);
  if (heap == nullptr || count < 0) return true;
  if (count == 0) {
    loc = empty_location(*heap, unit);
    return false;
  }
  int64_t offset = take(*heap, round8(static_cast<int64_t>(count) * elsize), false);
  if (offset < 0) return true;
  loc = location(*heap, offset, unit);
  return false;
}

void GETMEM(int32& loc, const int32& unit, const int32& count, const int32& elsize, int32& got,
            void* W) {
  loc = 0;
  got = 0;
  Heap* heap = usable("GETMEM", unit, elsize, W);
  if (heap == nullptr) return;
  if (count < -1) {
    internal("GETMEM: count " + std::to_string(count) + " is negative");
    return;
  }
  if (count == 0) {
    loc = empty_location(*heap, unit);
    return;
  }
  int64_t want = count;
  if (count > 0) {
    // Most requests fit: the largest free run is only looked for when this one does not.
    const int64_t offset = take(*heap, round8(want * elsize), false);
    if (offset >= 0) {
      loc = location(*heap, offset, unit);
      got = count;
      return;
    }
  }
  if (count < 0 || round8(want * elsize) > largest(*heap)) {
    // All that is free, or the most there is: whole elements of the largest free run.
    want = std::min<int64_t>(largest(*heap) / elsize, INT32_MAX);
    if (want == 0) return;
  }
  int64_t offset = take(*heap, round8(want * elsize), false);
  if (offset < 0) return;
  loc = location(*heap, offset, unit);
  got = static_cast<int32>(want);
}

void FREMEM(const int32& loc, const int32& unit, const int32& elsize, const int32& count,
            void* W) {
  if (count == 0) return;   // a block of no elements was never laid out
  Heap* heap = usable("FREMEM", unit, elsize, W);
  if (heap == nullptr) return;
  if (count < 0) {
    internal(where("FREMEM", loc, unit) + ": count " + std::to_string(count) + " is negative");
    return;
  }
  auto block = block_at(*heap, loc, unit);
  if (block == heap->held.end()) {
    internal(where("FREMEM", loc, unit) + " is not the start of a block in use");
    return;
  }
  int64_t bytes = round8(static_cast<int64_t>(count) * elsize);
  int64_t size = block->second.size;
  give(*heap, block);   // the whole block goes back either way, so the heap stays sound
  if (bytes != size)
    internal(where("FREMEM", loc, unit) + ": " + std::to_string(bytes) +
             " bytes given back for a block of " + std::to_string(size));
}

void KPMEM(const int32& loc, const int32& unit, const int32& keep, const int32& elsize,
           int32& got, void* W) {
  got = 0;
  Heap* heap = usable("KPMEM", unit, elsize, W);
  if (heap == nullptr) return;
  auto block = block_at(*heap, loc, unit);
  if (block == heap->held.end()) {
    internal(where("KPMEM", loc, unit) + " is not the start of a block in use");
    return;
  }
  int64_t size = block->second.size;
  if (keep < 0 || round8(static_cast<int64_t>(keep) * elsize) > size) {
    internal(where("KPMEM", loc, unit) + ": cannot keep " + std::to_string(keep) +
             " elements of a block of " + std::to_string(size) + " bytes");
    got = static_cast<int32>(std::min<int64_t>(size / elsize, INT32_MAX));
    return;
  }
  if (keep == 0) {
    give(*heap, block);
    return;
  }
  int64_t kept = round8(static_cast<int64_t>(keep) * elsize);
  if (kept < size) {
    block->second.size = kept;
    give_run(*heap, block->first + kept, size - kept);
    if (heap == &g_work) {
      g_used -= size - kept;
      drop_private(block->first + kept, size - kept);
    }
  }
  got = keep;
}

int32 MEMALU(const int32& count, const int32& elsize) {
  if (count < 0 || elsize < 0) return 0;
  return static_cast<int32>(
      std::min<int64_t>(round8(static_cast<int64_t>(count) * elsize), INT32_MAX));
}

// Bytes of the largest free run of the work area: a request of at most that many is met
// whole. The word the caller passes is the host's and is not needed here.
int32 MEMUNS(const int32& word2, const int32& unit) {
  return static_cast<int32>(std::min<int64_t>(largest(g_work), INT32_MAX / 8 * 8));
}

// Memory figures are reported by the procedures themselves (MEMPSB); nothing to show here.
void SHOMEM(void* W) {}

void INMEM(const int32& n, void* area) {
  const char* first = static_cast<const char*>(area);
  int64_t bytes = static_cast<int64_t>(n) * 8;
  if (g_work.base == nullptr || n <= 0 || first < g_work.base + kReserve ||
      first + bytes > g_work.base + g_work.size || (first - g_work.base) % 8 != 0) {
    internal("INMEM: " + std::to_string(n) + " locations at the given address are not inside "
             "the work area");
    return;
  }
  drop_private(first - g_work.base, bytes);
  Heap& heap = g_private[first];
  heap.base = const_cast<char*>(first);
  heap.size = bytes;
  heap.reserve = 0;   // slots 1 to n: the caller reads 0 as "no slot"
  heap.free.push_back(Run{0, bytes});
}

namespace host {

bool work_init(int64_t bytes) {
  bytes = bytes / 8 * 8;
  if (bytes < kReserve + 8 || bytes > kMaxBytes || !g_work.held.empty()) return false;
  // calloc leaves untouched pages unbacked; the extra 64 bytes give the alignment.
  void* raw = std::calloc(static_cast<size_t>(bytes) + 64, 1);
  if (raw == nullptr) return false;
  std::free(g_raw);
  g_raw = raw;
  auto address = reinterpret_cast<uintptr_t>(raw);
  g_work = Heap();
  g_work.base = reinterpret_cast<char*>((address + 63) / 64 * 64);
  g_work.size = bytes;
  g_work.reserve = kReserve;
  g_work.free.push_back(Run{kReserve, bytes - kReserve});
  g_private.clear();
  g_last_private = nullptr;
  g_used = 0;
  g_peak = 0;
  return true;
}

real64* work_base() { return reinterpret_cast<real64*>(g_work.base); }

int64_t work_size() { return g_work.size; }

void work_call_begin() {
  g_call_mark = g_serial;
  g_peak = g_used;
}

int32 work_call_end() {
  int32 count = 0;
  int64_t bytes = 0;
  for (const int64_t offset : g_work.held.offsets()) {
    auto block = g_work.held.find(offset);
    if (block->second.host || block->second.serial <= g_call_mark) continue;
    ++count;
    bytes += block->second.size;
    give(g_work, block);
  }
  g_private.clear();   // their blocks lived inside blocks of the call
  g_last_private = nullptr;
  g_call_mark = g_serial;
  if (count > 0)
    report(10, 1, 3, std::to_string(count) + (count == 1 ? " block, " : " blocks, ") +
                         std::to_string(bytes) + " bytes");
  return count;
}

int32 work_host_end() {
  int32 count = 0;
  int64_t bytes = 0;
  for (const int64_t offset : g_work.held.offsets()) {
    auto block = g_work.held.find(offset);
    if (!block->second.host || block->second.serial <= g_call_mark) continue;
    ++count;
    bytes += block->second.size;
    give(g_work, block);
  }
  if (count > 0)
    report(10, 1, 3, std::to_string(count) + (count == 1 ? " block, " : " blocks, ") +
                         std::to_string(bytes) + " bytes");
  return count;
}

int32 host_block(int64_t bytes) {
  if (g_work.base == nullptr || bytes < 0 || bytes > g_work.size) return 0;
  int64_t offset = take(g_work, round8(std::max<int64_t>(bytes, 8)), true);
  return offset < 0 ? 0 : location(g_work, offset, 8);
}

void host_release(int32 loc) {
  if (loc < 1) return;
  auto it = g_work.held.find(static_cast<int64_t>(loc - 1) * 8);
  if (it != g_work.held.end() && it->second.host) give(g_work, it);
}

std::vector<HeldBlock> work_held() {
  std::vector<HeldBlock> held;
  for (const int64_t offset : g_work.held.offsets()) {
    const auto block = g_work.held.find(offset);
    held.push_back({location(g_work, offset, 8), block->second.size, block->second.host});
  }
  return held;
}

void work_reset() {
  for (const int64_t offset : g_work.held.offsets()) give(g_work, g_work.held.find(offset));
  g_private.clear();
  g_last_private = nullptr;
  g_call_mark = g_serial;
}

int64_t work_peak() { return g_peak; }

}  // namespace host
