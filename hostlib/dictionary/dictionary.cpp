// The dictionary routines: lookups, the current entry in CMNDIC/CMADIC, labels, new variables.
// Handle 1 is the active file's dictionary; an index is a variable's first slot + 1.
#include "host/ctl/dictionary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "host/ctl/convert.h"
#include "host/koracom.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/cases/transform.h"
#include "hostlib/listing/utf8.h"

namespace host {

std::string Variable::trimmed() const {
  int32 n = 8;
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string(name, n);
}

namespace {

uint64_t key_of(const char name[8]) {
  uint64_t key = 0;
  std::memcpy(&key, name, 8);
  return key;
}

std::string upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int32 Dictionary::find(const std::string& name) const {
  // Variables pushed into vars directly are not in the index: then the scan finds them.
  const bool indexed = index_.indexed == vars.size();
  if (name.size() > 8) {
    if (indexed) {
      const auto it = index_.longnames.find(upper(name));
      return it == index_.longnames.end() ? -1 : it->second;
    }
    // A long name stands for the one column that had it; two columns of one name leave it
    // meaning neither, never the first.
    const std::string wanted = upper(name);
    int32 found = -1;
    for (size_t i = 0; i < vars.size(); ++i) {
      if (vars[i].longname.size() != name.size() || upper(vars[i].longname) != wanted) continue;
      if (found >= 0) return -1;
      found = static_cast<int32>(i);
    }
    return found;
  }
  char key[8];
  name8(name, key);
  if (indexed) {
    const auto it = index_.names.find(key_of(key));
    if (it == index_.names.end()) return -1;
    if (std::memcmp(vars[it->second].name, key, 8) == 0) return it->second;
  }
  for (size_t i = 0; i < vars.size(); ++i)
    if (std::memcmp(vars[i].name, key, 8) == 0) return static_cast<int32>(i);
  return -1;
}

void Dictionary::index_rest() {
  if (index_.indexed > vars.size()) {
    reindex();
    return;
  }
  for (size_t i = index_.indexed; i < vars.size(); ++i) {
    const auto position = static_cast<int32>(i);
    if (!index_.names.emplace(key_of(vars[i].name), position).second) index_.twice = true;
    if (!vars[i].longname.empty()) {
      const auto [it, fresh] = index_.longnames.emplace(upper(vars[i].longname), position);
      if (!fresh) it->second = -1;
    }
  }
  index_.indexed = vars.size();
}

void Dictionary::reindex() {
  index_ = Index();
  index_.names.reserve(vars.size());
  index_rest();
}

int32 Dictionary::add(const Variable& v) {
  index_rest();
  auto position = static_cast<int32>(vars.size());
  vars.push_back(v);
  vars.back().slot = nvals();
  slotvar.push_back(position);
  for (int32 k = 1; k < v.slots(); ++k) slotvar.push_back(-1);
  index_rest();
  missing_rules_changed();
  return position;
}

void Dictionary::replace(int32 position, const Variable& v) {
  if (position < 0 || static_cast<size_t>(position) >= vars.size()) return;
  Variable& old = vars[static_cast<size_t>(position)];
  const uint64_t was = key_of(old.name), is = key_of(v.name);
  const bool longname = upper(old.longname) != upper(v.longname);
  const int32 slot = old.slot;
  old = v;
  old.slot = slot;
  missing_rules_changed();
  if (was == is && !longname) return;
  // A plain rename moves one entry; with a name held twice or a long name changed, the
  // first holder of each name is found afresh.
  if (index_.twice || longname || index_.indexed != vars.size()) {
    reindex();
    return;
  }
  index_.names.erase(was);
  const auto [it, fresh] = index_.names.emplace(is, position);
  if (!fresh) {
    index_.twice = true;
    it->second = std::min(it->second, position);
  }
}

void Dictionary::clear() {
  vars.clear();
  slotvar.clear();
  index_ = Index();
  missing_rules_changed();
}

Dictionary& Dictionary::operator=(const Dictionary& other) {
  vars = other.vars;
  slotvar = other.slotvar;
  index_ = other.index_;
  missing_rules_changed();
  return *this;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  vars = std::move(other.vars);
  slotvar = std::move(other.slotvar);
  index_ = std::move(other.index_);
  other.index_ = Index();
  missing_rules_changed();
  return *this;
}

const Variable* Dictionary::byindex(int32 index) const {
  if (index < 1 || index > nvals()) return nullptr;
  int32 position = slotvar[index - 1];
  return position < 0 ? nullptr : &vars[position];
}

Variable* Dictionary::byindex(int32 index) {
  return const_cast<Variable*>(static_cast<const Dictionary*>(this)->byindex(index));
}

ActiveFile& active() {
  static ActiveFile file;
  return file;
}

void settle_cases() {
  ActiveFile& file = active();
  if (file.owed <= 0) {
    file.owed = 0;
    return;
  }
  const int32 after = file.dict.nvals();
  const int32 before = std::max(after - file.owed, 0);
  file.owed = 0;
  const auto ncases = static_cast<size_t>(file.ncases);
  std::vector<real64> data(ncases * static_cast<size_t>(after), CMNGLB.SYSMVL);
  const size_t have = before == 0 ? 0 : std::min(ncases, file.data.size() / static_cast<size_t>(before));
  for (size_t c = 0; c < have; ++c)
    std::copy_n(file.data.data() + c * before, before, data.data() + c * after);
  file.data.swap(data);
}

namespace {
constexpr int32 kFirstScratch = 2;
constexpr int32 kMaxScratch = 1000;   // open at once; a procedure making more leaks them
std::map<int32, Dictionary>& scratch() {
  static std::map<int32, Dictionary> dictionaries;
  return dictionaries;
}
int32 g_next_scratch = kFirstScratch;
}  // namespace

Dictionary* dictionary_of(int32 handle) {
  if (handle == 1) return active().defined ? &active().dict : nullptr;
  auto it = scratch().find(handle);
  return it == scratch().end() ? nullptr : &it->second;
}

int32 dictionary_new() {
  if (scratch().size() >= static_cast<size_t>(kMaxScratch)) return 0;
  // Handles are not reused within a call, so a stale handle finds nothing.
  if (g_next_scratch == INT32_MAX) return 0;
  int32 handle = g_next_scratch++;
  scratch()[handle];
  return handle;
}

void dictionaries_end_call() {
  scratch().clear();
  missing_rules_changed();
  g_next_scratch = kFirstScratch;
  active().keepfrom = -1;
}

void name8(const std::string& name, char out[8]) {
  std::memset(out, ' ', 8);
  for (size_t i = 0; i < name.size() && i < 8; ++i)
    out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
}

bool ismissing(const Variable& v, real64 value, bool include) {
  if (v.width > 0) {
    // A short string's missing values are its first 8 characters, compared bitwise.
    if (include) return false;
    for (int32 k = 0; k < v.nmiss && k < 3; ++k)
      if (std::memcmp(&value, &v.miss[k], 8) == 0) return true;
    return false;
  }
  if (value == CMNGLB.SYSMVL || std::isnan(value)) return true;   // NaN is no value either
  if (include) return false;
  for (int32 k = 0; k < v.nmiss && k < 3; ++k)
    if (value == v.miss[k]) return true;
  return v.hasrange && value >= v.lo && value <= v.hi;
}

}  // namespace host

namespace {

using host::Dictionary;
using host::Variable;

constexpr int32 kActive = 1;        // handle of the active file's dictionary
constexpr int32 kMaxWidth = 32767;  // widest string a variable may hold

// The entry DICGET made current: a copy, so that DICPUT can take its label, value labels
// and missing values over to a new variable built on it.
Variable g_entry;
bool g_has_entry = false;

void internal(const std::string& detail) { host::report(12301, 1, 3, detail); }

Dictionary* current() { return host::dictionary_of(CMNDIC.CURDIC); }

void blank_entry() {
  std::memset(CMADIC.VARNAM, ' ', 8);
  CMNDIC.VARTYP = 0;
  CMNDIC.PRTFMT = CMNDIC.WRTFMT = 0;
  CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
  g_entry = Variable();
  g_has_entry = false;
}

// The entry's name as the dictionary holds it: upper case, blank-padded.
std::string entry_name() {
  int32 n = 8;
  while (n > 0 && CMADIC.VARNAM[n - 1] == ' ') --n;
  return std::string(CMADIC.VARNAM, n);
}

// The current entry as a variable: name, type and print format from the blocks; the label,
// value labels and missing values of the template only where the entry's words keep them.
bool entry_variable(const char* routine, Variable& v) {
  std::string name = entry_name();
  if (name.empty() || name.find(' ') != std::string::npos) {
    internal(std::string(routine) + ": the entry's name \"" + std::string(CMADIC.VARNAM, 8) +
             "\" is not a name");
    return false;
  }
  if (CMNDIC.VARTYP < 0 || CMNDIC.VARTYP > kMaxWidth) {
    internal(std::string(routine) + ": type " + std::to_string(CMNDIC.VARTYP) + " of " + name +
             " is not a width");
    return false;
  }
  host::name8(name, v.name);
  v.width = CMNDIC.VARTYP;
  int32 width = (CMNDIC.PRTFMT >> 8) & 255, decimals = CMNDIC.PRTFMT & 255;
  if (v.width == 0 && width > 0) {
    v.fmtw = width;
    v.fmtd = std::min(decimals, width);
  }
  bool alike = g_has_entry && (g_entry.width == 0) == (v.width == 0);
  if (g_has_entry && CMNDIC.HASLBL != 0) v.label = g_entry.label;
  if (alike && CMNDIC.DIC32 != 0) v.vlabels = g_entry.vlabels;
  if (alike && CMNDIC.DIC44 != 0 && v.width <= 8) {
    v.nmiss = g_entry.nmiss;
    std::copy(g_entry.miss, g_entry.miss + 3, v.miss);
    v.hasrange = g_entry.hasrange && v.width == 0;
    v.lo = g_entry.lo;
    v.hi = g_entry.hi;
  }
  return true;
}

// Widens every case of the active file from `oldvals` values to the dictionary's, for the
// variables at positions first, first + 1, ...: system-missing for a number, blanks for a
// string.
void widen_cases(int32 oldvals, size_t first) {
  host::ActiveFile& file = host::active();
  const Dictionary& dict = file.dict;
  const int32 newvals = dict.nvals();
  std::vector<real64> fill(static_cast<size_t>(newvals - oldvals), CMNGLB.SYSMVL);
  for (size_t k = first; k < dict.vars.size(); ++k) {
    const Variable& v = dict.vars[k];
    if (v.width == 0) continue;
    for (int32 s = 0; s < v.slots(); ++s) std::memset(&fill[v.slot - oldvals + s], ' ', sizeof(real64));
  }
  auto ncases = static_cast<size_t>(file.ncases);
  std::vector<real64> data(ncases * newvals);
  size_t have = oldvals == 0 ? 0 : std::min(ncases, file.data.size() / oldvals);
  for (size_t c = 0; c < ncases; ++c) {
    if (c < have) std::memcpy(&data[c * newvals], &file.data[c * oldvals], sizeof(real64) * oldvals);
    else std::fill_n(&data[c * newvals], oldvals, CMNGLB.SYSMVL);
    std::copy(fill.begin(), fill.end(), &data[c * newvals + oldvals]);
  }
  file.data.swap(data);
}

int32 format_word(const Variable& v) {
  return v.width > 0 ? DIFENC(1, std::min(v.width, 255), 0)
                     : DIFENC(v.expfmt ? 17 : 5, v.fmtw, v.fmtd);
}

const std::string* value_label(const Variable& v, real64 value) {
  for (const auto& entry : v.vlabels) {
    bool same = v.width > 0 ? std::memcmp(&entry.value, &value, 8) == 0 : entry.value == value;
    if (same) return &entry.label;
  }
  return nullptr;
}

// A label into a field of `width` bytes, cut where a character ends, never inside one.
void put_text(char* field, int32 width, const std::string* text) {
  if (width <= 0) return;
  std::memset(field, ' ', width);
  if (text != nullptr)
    std::memcpy(field, text->data(), host::utf8_cut(text->data(), text->size(), static_cast<size_t>(width)));
}

}  // namespace

void DICSCH(int32& index, CText name, void* W) {
  index = 0;
  const Dictionary* dict = current();
  if (dict == nullptr || name.n <= 0) return;
  int32 n = name.n;
  while (n > 0 && name.p[n - 1] == ' ') --n;
  std::string key(name.p, static_cast<size_t>(n));
  // Callers hand the current word over cut to 8 characters: when it was longer, the whole
  // word is the name, found only as a column's original name.
  const int32 toklen = std::clamp(CMNSYM.TOKLEN, 0, static_cast<int32>(sizeof CMASYM.TOKTXT));
  if (n == 8 && CMNSYM.TOKCLS == TK_WORD && toklen > 8 && std::memcmp(name.p, CMASYM.TOKTXT, 8) == 0)
    key.assign(CMASYM.TOKTXT, static_cast<size_t>(toklen));
  const int32 position = dict->find(key);
  if (position >= 0) index = dict->vars[position].slot + 1;
  else if (key.size() > 8) host::report(708, 3, 3, key);
}

void DICGET(const int32& index, void* W) {
  const Dictionary* dict = current();
  const Variable* v = dict == nullptr ? nullptr : dict->byindex(index);
  if (v == nullptr) {
    blank_entry();
    return;
  }
  g_entry = *v;
  g_has_entry = true;
  std::memcpy(CMADIC.VARNAM, v->name, 8);
  CMNDIC.VARTYP = v->width;
  CMNDIC.PRTFMT = CMNDIC.WRTFMT = format_word(*v);
  CMNDIC.HASLBL = v->label.empty() ? 0 : 1;
  CMNDIC.DIC32 = v->vlabels.empty() ? 0 : 1;
  CMNDIC.DIC44 = (v->nmiss > 0 || v->hasrange) ? 1 : 0;
}

// The count word callers pass is not needed: the dictionary knows its own size.
void DICPUT(const int32& index, const int32& count, void* W) {
  Dictionary* dict = current();
  if (dict == nullptr) {
    internal("DICPUT: there is no current dictionary to store the entry in");
    return;
  }
  Variable v;
  if (!entry_variable("DICPUT", v)) return;
  int32 clash = dict->find(v.trimmed());
  if (index == 0) {
    if (clash >= 0) {
      internal("DICPUT: variable " + v.trimmed() + " exists already");
      return;
    }
    if (CMNDIC.CURDIC == kActive) host::settle_cases();
    int32 oldvals = dict->nvals();
    const size_t position = dict->vars.size();
    dict->add(v);
    if (CMNDIC.CURDIC == kActive) widen_cases(oldvals, position);   // scratch dictionaries hold no cases
  } else {
    Variable* old = dict->byindex(index);
    if (old == nullptr) {
      internal("DICPUT: index " + std::to_string(index) + " is not the start of a variable");
      return;
    }
    if (clash >= 0 && &dict->vars[clash] != old) {
      internal("DICPUT: variable " + v.trimmed() + " exists already");
      return;
    }
    // The cases keep their values, so a new type must read them the same way.
    bool same_kind = (old->width == 0) == (v.width == 0) && old->slots() == v.slots();
    if (!same_kind) {
      internal("DICPUT: the type of " + old->trimmed() + " cannot change from " +
               std::to_string(old->width) + " to " + std::to_string(v.width));
      return;
    }
    // A variable that keeps its name keeps the column name it was made from.
    if (std::memcmp(old->name, v.name, 8) == 0) v.longname = old->longname;
    dict->replace(dict->slotvar[index - 1], v);
  }
  CMNDIC.NVALS = dict->nvals();
  CMNDIC.NVARS = static_cast<int32>(dict->vars.size());
}

void DICGNV(void* W) {
  const Dictionary* dict = current();
  CMNDIC.NVALS = dict == nullptr ? 0 : dict->nvals();
  CMNDIC.NVARS = dict == nullptr ? 0 : static_cast<int32>(dict->vars.size());
}

// Only scratch dictionaries may be emptied. The handle stays valid (and empty) until the
// call ends, so a caller that restores it afterwards finds nothing rather than another's.
void DICTRU(const int32& mode, void* W) {
  if (CMNDIC.CURDIC == kActive) {
    internal("DICTRU: the active file's dictionary cannot be emptied");
    return;
  }
  if (Dictionary* dict = current()) dict->clear();
  CMNDIC.NVALS = CMNDIC.NVARS = 0;
}

void DICRDI(int32& handle, void* W) { handle = host::dictionary_new(); }

// Copies variables (by index) of the current dictionary into scratch dictionary `handle`.
// The reserve is room the caller expects to need; a vector grows as it must.
void DICRDA(const int32& n, const int32* list, const int32& reserve, const int32& handle,
            flag& failed, void* W) {
  failed = 1;
  const Dictionary* from = current();
  Dictionary* to = handle == kActive ? nullptr : host::dictionary_of(handle);
  if (from == nullptr || to == nullptr || from == to || n < 0) return;
  if (reserve > 0 && reserve < kMaxWidth) to->vars.reserve(to->vars.size() + reserve);
  for (int32 k = 0; k < n; ++k) {
    const Variable* v = from->byindex(list[k]);
    if (v == nullptr || to->find(v->trimmed()) >= 0) return;
    to->add(*v);
  }
  failed = 0;
}

// Joins the variables of scratch dictionary `handle` to the active file, system-missing (or
// blank) in every case; the case pass then keeps what the procedure writes into them.
void DICRDC(void* W, const int32& handle) {
  host::ActiveFile& file = host::active();
  const Dictionary* add = handle == kActive ? nullptr : host::dictionary_of(handle);
  if (!file.defined || add == nullptr) {
    internal("DICRDC: dictionary " + std::to_string(handle) + " cannot be joined to the active file");
    return;
  }
  for (const Variable& v : add->vars) {
    const int32 clash = file.dict.find(v.trimmed());
    if (clash >= 0 && !host::model_owns(clash)) {
      host::report(101, 1, 3, v.trimmed() + " exists in the active file");
      return;
    }
  }
  if (add->vars.empty()) return;
  host::settle_cases();
  int32 first = file.dict.nvals();
  const size_t position = file.dict.vars.size();
  for (const Variable& v : add->vars) file.dict.add(v);
  widen_cases(first, position);
  if (file.keepfrom < 0) file.keepfrom = first;
  if (CMNDIC.CURDIC == kActive) {
    CMNDIC.NVALS = file.dict.nvals();
    CMNDIC.NVARS = static_cast<int32>(file.dict.vars.size());
  }
}

void VARLAB(const int32& n, char* label) {
  put_text(label, n, g_has_entry ? &g_entry.label : nullptr);
}

void VRLABG(const int32& n, char* label, int32& length) {
  VARLAB(n, label);
  length = 0;
  if (!g_has_entry || n <= 0) return;
  auto used = static_cast<int32>(std::min<size_t>(g_entry.label.size(), n));
  while (used > 0 && label[used - 1] == ' ') --used;
  length = used;
}

void VLBINT(const int32& n, const real64& first, void* labels, const int32& width, void* W) {
  auto* field = static_cast<char*>(labels);
  for (int32 k = 0; k < n && width > 0; ++k) {
    const std::string* text = nullptr;
    if (g_has_entry && g_entry.width == 0) text = value_label(g_entry, first + k);
    put_text(field + static_cast<size_t>(k) * width, width, text);
  }
}

void VLBLST(const int32& one, const real64& value, char* label, const int32& width, void* W) {
  put_text(label, width, g_has_entry ? value_label(g_entry, value) : nullptr);
}
