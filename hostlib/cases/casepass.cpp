// The pass over the active file's cases: one case at a time into the case buffer, with the
// end of every split group (a run of equal split values) and the end of the data signalled.
#include "host/ctl/casepass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/ctl/listing.h"
#include "host/ctl/messages.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/memory/memory.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/cases/transform.h"

namespace {

using host::ActiveFile;
using host::Variable;

struct SplitKey {
  int32 slot;     // first value slot of the split variable
  int32 slots;    // how many slots it takes
  bool numeric;
};

struct Pass {
  bool ready = false;       // OBINIT has run in this call
  bool begun = false;       // a pass has been begun since OBINIT
  bool open = false;        // a pass is in progress
  bool warned = false;      // a misuse was reported already in this call
  int32 loc = 0;            // real64 location of the case buffer
  int32 length = 0;         // values the buffer holds
  int32 passes = 0;         // passes begun since OBINIT
  int64_t next = 0;         // 0-based number of the next case
  bool ingroup = false;     // a group has delivered cases and has not been ended
  bool done = false;        // the end of the data has been signalled
  std::vector<SplitKey> split;
  std::vector<real64> key;  // the current group's split values, every slot
  std::unordered_set<std::string> seen;   // every group's split values in this pass
  bool unsorted = false;    // a group came back: reported once per pass
  bool headings = true;     // the groups of this pass are headed in the listing

  // The active file's layout as last seen, refreshed when any of it changes under the pass.
  const ActiveFile* file = nullptr;
  real64* buffer = nullptr;  // the case buffer's first value
  const real64* data = nullptr;
  const Variable* vars = nullptr;
  int32 nvals = 0;
  int64_t ncases = 0;
  int32 copy = 0;           // values copied into the buffer per case
  int32 weightix = 0;       // WGTVAR the weight was looked up for
  const Variable* weight = nullptr;
  bool plain = false;       // the weight has no user-missing values

  // The short road of OBSERV: a case inside its group, numeric split values, a weight
  // without user-missing values. Armed after a delivery, disarmed at every end.
  bool fast = false;
  int32 nkeys = 0;
  int32 keyslot[8] = {};
  real64 keyval[8] = {};
  int32 wslot = -1;         // the weight's slot, -1 unweighted

  // Values the procedure writes into the case for variables it joined (DICRDC) go back to
  // the active file: slots keep .. nvals of the last case delivered, row `last`.
  int32 keep = -1;
  int64_t last = -1;
};

Pass g_pass;

void internal(const std::string& detail) { host::report(12301, 1, 3, detail); }

// Obtains (or keeps) a case buffer of at least `values` reals.
bool obtain_buffer(int32 values) {
  Pass& p = g_pass;
  int32 need = std::max(values, 1);
  if (p.loc != 0 && p.length >= need) {
    CMNGLB.CASEIX = p.loc;   // a procedure may have cleared it at its start
    return true;
  }
  host::host_release(p.loc);
  p.loc = host::host_block(static_cast<int64_t>(need) * 8);
  p.length = p.loc == 0 ? 0 : need;
  if (p.loc == 0) {
    host::report(12, 1, 3, "the case buffer needs " + std::to_string(int64_t{need} * 8) +
                               " bytes of the work area");
    return false;
  }
  p.buffer = host::work_base() + (p.loc - 1);
  std::fill_n(p.buffer, need, CMNGLB.SYSMVL);
  CMNGLB.CASEIX = p.loc;
  return true;
}

void refresh_layout() {
  Pass& p = g_pass;
  p.file = &host::active();
  const ActiveFile& file = *p.file;
  p.data = file.data.data();
  p.vars = file.dict.vars.data();
  p.nvals = file.dict.nvals();
  p.ncases = p.nvals == 0 ? file.ncases
                          : std::min<int64_t>(file.ncases, file.data.size() / p.nvals);
  p.copy = std::min(p.nvals, p.length);
  p.weightix = -1;   // looked up again
  p.keep = file.keepfrom >= 0 && file.keepfrom < p.copy ? file.keepfrom : -1;
  p.last = -1;
}

// Stores the joined variables' values of the case delivered last back into its row.
void write_back() {
  Pass& p = g_pass;
  if (p.last < 0 || p.buffer == nullptr) return;
  host::ActiveFile& file = host::active();
  const int32 nvals = file.dict.nvals();
  const size_t row = static_cast<size_t>(p.last) * static_cast<size_t>(nvals);
  const int32 upto = std::min(p.copy, nvals);
  if (p.keep < upto && row + static_cast<size_t>(upto) <= file.data.size())
    std::memcpy(file.data.data() + row + p.keep, p.buffer + p.keep,
                sizeof(real64) * static_cast<size_t>(upto - p.keep));
  p.last = -1;
}

bool layout_changed() {
  const Pass& p = g_pass;
  const ActiveFile& file = *p.file;
  return file.data.data() != p.data || file.dict.vars.data() != p.vars ||
         file.dict.nvals() != p.nvals;
}

// The weight variable procedures see: CMNGLB.WGTVAR, which a procedure may set to 0 for a
// pass of its own. Only a numeric variable weighs.
const Variable* weight_variable() {
  Pass& p = g_pass;
  if (CMNGLB.WGTVAR != p.weightix) {
    p.weightix = CMNGLB.WGTVAR;
    const Variable* v = p.file->dict.byindex(p.weightix);
    p.weight = (v != nullptr && v->width == 0) ? v : nullptr;
    p.plain = p.weight != nullptr && p.weight->nmiss == 0 && !p.weight->hasrange;
  }
  return p.weight;
}

// A case's weight: 0 when the weight is missing.
real64 case_weight(const real64* row) {
  const Variable* weight = weight_variable();
  if (weight == nullptr) return 1.0;
  real64 value = row[weight->slot];
  if (g_pass.plain)   // the common case, without a call per case
    return value == CMNGLB.SYSMVL || std::isnan(value) ? 0.0 : value;
  return host::ismissing(*weight, value, false) ? 0.0 : value;
}

bool same_group(const real64* row) {
  const real64* key = g_pass.key.data();
  for (const SplitKey& s : g_pass.split) {
    if (s.numeric) {
      if (row[s.slot] != *key) return false;
    } else if (std::memcmp(row + s.slot, key, sizeof(real64) * s.slots) != 0) {
      return false;
    }
    key += s.slots;
  }
  return true;
}

void start_group(const real64* row, void* W) {
  Pass& p = g_pass;
  p.key.clear();
  int32 k = 0;
  for (const SplitKey& s : p.split) {
    p.key.insert(p.key.end(), row + s.slot, row + s.slot + s.slots);
    std::memcpy(&CMNGLB.SPLVAL[k++], row + s.slot, sizeof(real64));   // first 8 characters
  }
  p.ingroup = true;
  // Groups are runs of equal split values: values that come back after others mean the
  // file is not sorted, and one group is analysed in pieces.
  if (!p.split.empty() && !p.unsorted &&
      !p.seen.insert(std::string(reinterpret_cast<const char*>(p.key.data()),
                                 p.key.size() * sizeof(real64)))
           .second) {
    p.unsorted = true;
    host::report(308, 2, 2, "case " + std::to_string(p.next) + " starts a second group with the values of an earlier one");
  }
  if (p.passes == 1 && p.headings && !p.split.empty()) OBSPHD(W, CMNGLB.PAGWID, 0);
}

void signal_end(bool data) {
  g_pass.fast = false;
  CMNGLB.EOGRP = 1;
  CMNGLB.EODATA = data ? 1 : 0;
}

// Four values at a time: fixed-size moves the compiler turns into a few vector moves.
inline void copy_case(real64* buffer, const real64* row, int32 n) {
  int32 v = 0;
  for (; v + 4 <= n; v += 4) std::memcpy(buffer + v, row + v, 4 * sizeof(real64));
  for (; v < n; ++v) buffer[v] = row[v];
}

inline void deliver(const real64* row) {
  Pass& p = g_pass;
  copy_case(p.buffer, row, p.copy);
  if (p.keep >= 0) p.last = p.next;
  ++p.next;
  CMNGLB.CASNUM = static_cast<real64>(p.next);
  CMNOBV.OBCASE = static_cast<int32>(std::min<int64_t>(p.next, INT32_MAX));
  CMNGLB.CASWGT = case_weight(row);
  CMNGLB.EODATA = CMNGLB.EOGRP = 0;
}

void arm_fast() {
  Pass& p = g_pass;
  p.fast = false;
  if (!p.open || !p.ingroup || (p.weight != nullptr && !p.plain)) return;
  p.nkeys = 0;
  for (const SplitKey& s : p.split) {
    if (!s.numeric) return;
    p.keyslot[p.nkeys] = s.slot;
    p.keyval[p.nkeys] = p.key[p.nkeys];   // one slot per key so far
    ++p.nkeys;
  }
  p.wslot = p.weight == nullptr ? -1 : p.weight->slot;
  p.fast = true;
}

}  // namespace

void OBINIT(void* W) {
  Pass& p = g_pass;
  if (CMNSYS.TRPEND) host::transform_flush();   // the pass sees the pending transformations
  host::settle_cases();
  const ActiveFile& file = host::active();
  if (!file.defined) {
    ERROR(4096, 1, 3);
    return;
  }
  if (!obtain_buffer(file.dict.nvals())) return;
  const auto& vars = file.dict.vars;
  CMNOBV.CASLEN = file.dict.nvals();
  CMNGLB.WGTVAR = 0;
  if (file.weight >= 0 && file.weight < static_cast<int32>(vars.size()) &&
      vars[file.weight].width == 0)
    CMNGLB.WGTVAR = vars[file.weight].slot + 1;
  CMNGLB.NSPLIT = 0;
  std::fill(std::begin(CMNGLB.SPLVAR), std::end(CMNGLB.SPLVAR), 0);
  for (int32 position : file.split) {
    if (CMNGLB.NSPLIT == 8) break;
    if (position < 0 || position >= static_cast<int32>(vars.size())) continue;
    CMNGLB.SPLVAR[CMNGLB.NSPLIT++] = vars[position].slot + 1;
  }
  if (CMNDIC.CURDIC == 1) {
    CMNDIC.NVALS = file.dict.nvals();
    CMNDIC.NVARS = static_cast<int32>(vars.size());
  }
  CMNGLB.EODATA = CMNGLB.EOGRP = 0;
  p.ready = true;
  p.begun = p.open = false;
  p.passes = 0;
}

void OBPINI(void* W) {
  Pass& p = g_pass;
  if (!p.ready) {
    OBINIT(W);   // a pass over the active file needs the set-up even when the caller skipped it
    if (!p.ready) return;
  }
  const ActiveFile& file = host::active();
  if (!obtain_buffer(file.dict.nvals())) return;   // the file grew since OBINIT
  CMNOBV.CASLEN = file.dict.nvals();
  p.split.clear();
  for (int32 position : file.split) {   // the file's own, as OBSPHD shows them
    if (p.split.size() == 8) break;
    if (position < 0 || position >= static_cast<int32>(file.dict.vars.size())) continue;
    const Variable& v = file.dict.vars[position];
    p.split.push_back({v.slot, v.slots(), v.width == 0});
  }
  refresh_layout();
  host::missing_rules_changed();   // resolved again, once, for this pass
  p.begun = p.open = true;
  ++p.passes;
  p.next = 0;
  p.ingroup = p.done = p.fast = false;
  p.headings = true;
  p.seen.clear();
  p.unsorted = p.passes > 1 && p.unsorted;   // said once for the call
  CMNGLB.EODATA = CMNGLB.EOGRP = 0;
}

namespace {

// Everything but the delivery of a case within a group: the ends, the start of a group,
// a layout that changed under the pass.
__attribute__((noinline)) void observe_edge(void* W) {
  Pass& p = g_pass;
  if (!p.open || p.done) {
    if (!p.begun && !p.warned) {
      p.warned = true;
      internal("OBSERV: no pass over the cases has been begun");
    }
    signal_end(true);
    return;
  }
  if (layout_changed()) refresh_layout();
  if (p.next >= p.ncases) {
    if (p.ingroup) {
      p.ingroup = false;
      signal_end(false);
    } else {
      p.done = true;
      signal_end(true);
    }
    return;
  }
  const real64* row = p.data + p.next * p.nvals;
  if (p.ingroup && !same_group(row)) {
    p.ingroup = false;
    signal_end(false);
    return;
  }
  bool first = !p.ingroup;
  deliver(row);
  if (first) start_group(row, W);
  arm_fast();
}

}  // namespace

// The common call, a case inside its group, takes the short road: no call, no lookup.
void OBSERV(void* W) {
  Pass& p = g_pass;
  if (p.keep >= 0) {
    write_back();
    p.fast = false;   // the short road does not record the row to keep
  }
  if (p.fast) {
    const ActiveFile& file = *p.file;
    const int64_t next = p.next;
    // A dictionary that changes disarms the short road (case_layout_changed): only the
    // cases are checked here.
    if (next < p.ncases && file.data.data() == p.data && CMNGLB.WGTVAR == p.weightix) {
      const real64* row = p.data + next * p.nvals;
      int32 k = 0;
      while (k < p.nkeys && row[p.keyslot[k]] == p.keyval[k]) ++k;
      if (k == p.nkeys) {
        copy_case(p.buffer, row, p.copy);
        p.next = next + 1;
        CMNGLB.CASNUM = static_cast<real64>(next + 1);
        CMNOBV.OBCASE = static_cast<int32>(std::min<int64_t>(next + 1, INT32_MAX));
        real64 weight = 1.0;
        if (p.wslot >= 0) {
          weight = row[p.wslot];
          if (weight == CMNGLB.SYSMVL || std::isnan(weight)) weight = 0.0;
        }
        CMNGLB.CASWGT = weight;
        CMNGLB.EODATA = CMNGLB.EOGRP = 0;
        return;
      }
    }
  }
  observe_edge(W);
}

void OBPEND(void* W) {
  if (g_pass.keep >= 0) write_back();
  g_pass.open = g_pass.fast = false;
}

void OBMOVE(const real64* source, real64* destination, const int32& n) {
  if (n > 0) std::memmove(destination, source, sizeof(real64) * n);
}

namespace host {

void pass_without_headings() { g_pass.headings = false; }

void case_layout_changed() { g_pass.fast = false; }

void pass_end_call() {
  missing_rules_changed();   // commands between calls may change them
  if (g_pass.keep >= 0) write_back();
  host_release(g_pass.loc);
  g_pass = Pass();
  CMNGLB.CASEIX = 0;
  CMNOBV.CASLEN = 0;
}

}  // namespace host
