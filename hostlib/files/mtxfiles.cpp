// Matrix-format files of MANOVA. The command's MATRIX subcommand fills CMNMTI/CMNMTX afresh.
// Output rows go through the saved-file routines (FBWRIT on MTXUNT), input records are taken
// whole from the saved file or the active file when MTXOPN is called.
#include "host/ctl/mtxfiles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/ctl/casepass.h"
#include "host/ctl/dictionary.h"
#include "host/ctl/files.h"
#include "host/koracom.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/files/files.h"
#include "hostlib/memory/memory.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/listing/listing.h"

namespace {

// Numbers that host::report is given for trouble with matrix files, passed with a detail that
// names the variable, row or file.
constexpr int32 kSetUp = 230;       // a routine called before the output was described
constexpr int32 kNoVariable = 231;
constexpr int32 kStringFactor = 232;
constexpr int32 kRowLength = 233;
constexpr int32 kUnknownType = 235;
constexpr int32 kTwice = 236;
constexpr int32 kSameFile = 237;
constexpr int32 kMaxSplit = 8;      // CMNGLB.SPLVAL and CMNMTI.MTIGRP hold 8 group values

// Eight characters each, blank-padded, with no use made of the ending null. The order counts:
// MTXNOC, MTXMEA and MTXSTD take their type by position 0, 1 and 2.
const char* const kRowTypes[] = {"N       ", "MEAN    ", "STDDEV  ", "CORR    ",
                                 "COV     ", "COUNT   "};

// The output being described and the one row being built. MTXMRD and MTXVAR fill the description;
// start, MTXVOB and MTXWRT work through the row fields again for each row.
struct Output {
  bool ready = false;
  int32 dict = 0;                   // scratch dictionary of the file's variables
  int32 nsplit = 0, nf = 0, ndep = 0;
  std::vector<int32> vars;          // positions in the output dictionary of the variables
  // True from an accepted start until MTXWRT takes the row. While it is false, values given to
  // MTXVOB are dropped.
  bool started = false;
  char type[8];
  char varname[8];
  std::vector<real64> factors, values;
};

// The input as a private copy of its records, with a cursor. Once MTXOPN has filled it, reading no
// longer depends on the file or the active file it came from.
struct Input {
  bool open = false;
  std::vector<real64> data;         // every record, nvals values each
  int32 nvals = 0, ngroup = 0;
  size_t nrec = 0, cur = 0;
  // Counted from 1 in real64 units from work_base; 0 means that no block is held.
  int32 loc = 0;                    // host block of the current record
  bool boundary = false;            // the current record starts the next group
  host::Dictionary groups;          // the group variables, for the group's heading
};

Output g_out;
Input g_in;

// Gives the block back and forgets the input. MTXOBV sets loc to 0 when it releases the block
// after the last record, so the test here keeps it from being released twice.
void release_input() {
  if (g_in.loc > 0) host::host_release(g_in.loc);
  g_in = Input{};
}

// The variable without its missing-value rules, which were declared for the data and not for the
// statistics or group values stored under its name.
host::Variable plain(const host::Variable& from) {
  host::Variable v = from;
  v.nmiss = 0;
  v.hasrange = false;
  return v;
}

host::Variable text8(const char* name) {
  host::Variable v;
  host::name8(name, v.name);
  v.width = 8;
  v.fmtw = 8;
  v.fmtd = 0;
  return v;
}

// nullptr until MTXMRD has run to its end, so the output routines use this as their test that the
// file was described.
host::Dictionary* out_dict() { return g_out.ready ? host::dictionary_of(g_out.dict) : nullptr; }

// Adds a variable unless its name is taken; false (reported at `level`) when it is.
bool add_once(host::Dictionary& d, const host::Variable& v, int32 level) {
  const std::string name = v.trimmed();
  if (d.find(name) >= 0) {
    host::report(kTwice, 1, level, name);
    return false;
  }
  d.add(v);
  return true;
}

// Begins a row and discards whatever an unfinished one had collected. On a wrong factor count the
// row is marked as not started, so the values that follow are ignored and MTXWRT reports instead
// of writing a mixed row.
void start(const char* type, const int32& nf, const real64* values, const char* varname) {
  if (!g_out.ready) {
    host::report(kSetUp, 1, 3, std::string("a row of type ") + std::string(type, 8));
    return;
  }
  if (nf != g_out.nf) {
    host::report(kSetUp, 1, 3, std::to_string(nf) + " factor values given for " +
                                   std::to_string(g_out.nf) + " factor variables");
    g_out.started = false;
    return;
  }
  g_out.started = true;
  std::memcpy(g_out.type, type, 8);
  std::memset(g_out.varname, ' ', 8);
  if (varname != nullptr) std::memcpy(g_out.varname, varname, 8);
  g_out.factors.assign(values, values + std::max(nf, 0));
  g_out.values.clear();
}

// Readers match the row type as an 8-character word, so "mean" is not MEAN.
bool known_type(const real64& value) {
  // The word travels as the bytes of a real64, so it is copied out and compared as characters,
  // never as a number.
  char word[8];
  std::memcpy(word, &value, 8);
  for (const char* t : kRowTypes)
    if (std::memcmp(word, t, 8) == 0) return true;
  return false;
}

std::string type_text(const char* word) {
  std::string s(word, 8);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Why a dictionary is not that of a matrix-format file; empty when it is. r and v are the
// 1-based value indices of ROWTYPE_ and VARNAME_.
std::string layout_problem(const host::Dictionary& d, int32& r, int32& v) {
  const int32 pr = d.find("ROWTYPE_"), pv = d.find("VARNAME_");
  if (pr < 0) return "there is no variable ROWTYPE_";
  if (pv < 0) return "there is no variable VARNAME_";
  if (pv < pr) return "VARNAME_ comes before ROWTYPE_";
  if (d.vars[pr].width < 1 || d.vars[pr].width > 8) return "ROWTYPE_ is not a string of up to 8 characters";
  // A file without CORR rows has VARNAME_ empty throughout, which reads as a numeric column.
  if (d.vars[pv].width > 8) return "VARNAME_ is a string longer than 8 characters";
  // The variables before ROWTYPE_ are the group variables, and their values must fit MTIGRP. With
  // pr = 8 they stand at positions 0 to 7 and just fit; pr = 9 is refused.
  if (pr > kMaxSplit) return "more than 8 variables come before ROWTYPE_";
  if (static_cast<size_t>(pv) + 1 >= d.vars.size()) return "no variable follows VARNAME_";
  // Group variables may be short strings, while factors and statistics must be numeric. Each
  // variable must also fill exactly one value, which lets MTXOPN use one number both as the count
  // of group variables and as the count of group values.
  for (size_t k = 0; k < d.vars.size(); ++k) {
    const host::Variable& x = d.vars[k];
    if (static_cast<int32>(k) == pr || static_cast<int32>(k) == pv) continue;
    if (static_cast<int32>(k) > pr && x.width != 0)
      return "variable " + x.trimmed() + " after ROWTYPE_ is not numeric";
    if (x.slots() != 1) return "variable " + x.trimmed() + " is a string longer than 8 characters";
  }
  r = d.vars[pr].slot + 1;
  v = d.vars[pv].slot + 1;
  return std::string();
}

// Copies the current record into the host block that MTI072 points to. It has to run whenever cur
// moves to another record, or the block would still show the previous one.
void hold_record() {
  real64* w = host::work_base();
  if (w != nullptr && g_in.loc > 0)
    std::memcpy(w + (g_in.loc - 1), g_in.data.data() + g_in.cur * g_in.nvals,
                sizeof(real64) * static_cast<size_t>(g_in.nvals));
}

}  // namespace

// A command that stops before the last record of its matrix input gives the record back here.
void host::matrix_input_end_call() {
  release_input();
  CMNMTI.MTXEOF = 1;
}

void MTXINI() {
  release_input();
  g_out = Output{};
  // Both blocks are replaced whole, so MTXEOF has to be set after this and not before.
  CMNMTI = CmnMti{};
  CMNMTX = CmnMtx{};
  CMNMTI.MTXEOF = 1;   // no input is open, so no record follows
}

// Lays out the front of the output dictionary: split variables, ROWTYPE_, factors, VARNAME_.
// MTXVAR appends the dependent variables after them. With 1 split variable, 2 factors and 3
// dependents, a case has 1 + 1 + 2 + 1 + 3 = 8 values, in the same order MTXWRT builds a record.
void MTXMRD(const int32& ndep, void* W, const int32& nf, const int32* factors,
            const int32& level) {
  g_out = Output{};
  const host::Dictionary* cur = host::dictionary_of(CMNDIC.CURDIC);
  if (cur == nullptr) return host::report(kSetUp, 1, level, "there is no current dictionary");
  if (ndep < 1 || nf < 0)
    return host::report(kSetUp, 1, level, std::to_string(ndep) + " variables and " +
                                              std::to_string(nf) + " factors");
  const int32 dict = host::dictionary_new();
  host::Dictionary* d = host::dictionary_of(dict);
  if (d == nullptr) return host::report(kSetUp, 1, level, "no dictionary can be made");
  d->clear();
  const int32 nsplit = std::min(CMNGLB.NSPLIT, kMaxSplit);
  for (int32 k = 0; k < nsplit; ++k) {
    const host::Variable* s = cur->byindex(CMNGLB.SPLVAR[k]);
    if (s == nullptr)
      return host::report(kNoVariable, 1, level, "split variable " + std::to_string(CMNGLB.SPLVAR[k]));
    host::Variable v = plain(*s);
    // The group value travels as one real64, so a longer string keeps its first 8 characters.
    if (v.width > 8) v.width = 8;
    if (!add_once(*d, v, level)) return;
  }
  d->add(text8("ROWTYPE_"));
  for (int32 k = 0; k < nf; ++k) {
    const host::Variable* f = cur->byindex(factors[k]);
    if (f == nullptr)
      return host::report(kNoVariable, 1, level, "factor variable " + std::to_string(factors[k]));
    if (f->width != 0) return host::report(kStringFactor, 1, level, f->trimmed());
    if (!add_once(*d, plain(*f), level)) return;
  }
  if (!add_once(*d, text8("VARNAME_"), level)) return;
  // Set only after every variable was accepted. An earlier return leaves the output undescribed,
  // and the later routines then report that.
  g_out.ready = true;
  g_out.dict = dict;
  g_out.nsplit = nsplit;
  g_out.nf = nf;
  g_out.ndep = ndep;
}

// Here notfound answers only whether the index exists. A string, a repeated name or one variable
// too many leaves it 0 and is reported instead.
void MTXVAR(const int32& index, flag& notfound, void* W) {
  notfound = 1;
  host::Dictionary* d = out_dict();
  const host::Dictionary* cur = host::dictionary_of(CMNDIC.CURDIC);
  if (d == nullptr || cur == nullptr) return host::report(kSetUp, 1, 3, "MTXVAR");
  const host::Variable* x = cur->byindex(index);
  if (x == nullptr) return;
  notfound = 0;
  if (static_cast<int32>(g_out.vars.size()) >= g_out.ndep)
    return host::report(kSetUp, 1, 3, "more than " + std::to_string(g_out.ndep) + " variables");
  // The statistics of a string are not defined.
  if (x->width != 0) return host::report(kStringFactor, 1, 3, x->trimmed());
  host::Variable v = plain(*x);
  v.vlabels.clear();
  // Statistics need more places than the data did.
  v.fmtw = std::max(v.fmtw, 12);
  v.fmtd = std::max(v.fmtd, 4);
  if (!add_once(*d, v, 3)) return;
  // Positions count the leading variables too. After 1 split variable, ROWTYPE_, 2 factors and
  // VARNAME_, the first dependent makes the size 6 and is kept as position 5.
  g_out.vars.push_back(static_cast<int32>(d->vars.size()) - 1);
}

// Opens the output for writing and gives it its dictionary. Nothing is opened when the output is
// the active file, because MTXNDI hands the dictionary over at the end.
void MTXDIC(void* W) {
  if (out_dict() == nullptr) return host::report(kSetUp, 1, 3, "MTXDIC");
  if (CMNMTX.MTXACT) return;
  // Opening for writing empties the file, so the input it is would be lost.
  if (!CMNMTI.MTIACT && CMNMTI.MTIUNT != 0 && CMNMTI.MTIUNT == CMNMTX.MTXUNT)
    return host::report(kSameFile, 1, 3, host::handle_file(CMNMTX.MTXUNT) != nullptr
                                             ? host::handle_file(CMNMTX.MTXUNT)->path
                                             : std::string());
  if (static_cast<int32>(g_out.vars.size()) != g_out.ndep)
    return host::report(kSetUp, 1, 3, std::to_string(g_out.vars.size()) + " of " +
                                          std::to_string(g_out.ndep) + " variables declared");
  // The clearing comes first so that it cannot undo the kind set next, which tells the open that
  // this is a saved data file.
  std::memset(&CMNIO, 0, 16);
  CMNIO.FKIND = 2;
  FIOPEN(CMNMTX.MTXUNT, 2);
  if (CMNGLB.ERRFLG) return;
  // SVDIC takes the dictionary from CURDIC, so the output's is made current for that call alone.
  // The procedure's own must be put back, since MTXVAR and others look up variables through it.
  const int32 kept = CMNDIC.CURDIC;
  CMNDIC.CURDIC = g_out.dict;
  const int32 option = 0;
  const flag no = 0;
  SVDIC(CMNMTX.MTXUNT, option, no, no, W);
  CMNDIC.CURDIC = kept;
}

void MTXNOC(const int32& zero, const flag& f, int32& w, void* W, const int32& nf,
            const real64* values) {
  start(kRowTypes[0], nf, values, nullptr);
}
void MTXMEA(void* W, const int32& nf, const real64* values) {
  start(kRowTypes[1], nf, values, nullptr);
}
void MTXSTD(void* W, const int32& nf, const real64* values) {
  start(kRowTypes[2], nf, values, nullptr);
}
// The row type comes from the caller as 8 characters, and i counts the variables declared through
// MTXVAR from 1. The variable's name goes into VARNAME_; the N, MEAN and STDDEV rows leave that
// blank.
void MTXCRR(const int32& i, const char* type, void* W, const int32& nf, const real64* values) {
  const host::Dictionary* d = out_dict();
  if (d == nullptr || i < 1 || i > static_cast<int32>(g_out.vars.size())) {
    g_out.started = false;
    return host::report(kSetUp, 1, 3, "a CORR row for variable " + std::to_string(i) + " of " +
                                          std::to_string(g_out.vars.size()));
  }
  start(type, nf, values, d->vars[g_out.vars[i - 1]].name);
}

// Values must come in the order in which MTXVAR declared the variables; MTXWRT checks only how
// many there are.
void MTXVOB(const real64& x, void* W) {
  if (g_out.started) g_out.values.push_back(x);
}

void MTXWRT(void* W) {
  const host::Dictionary* d = out_dict();
  if (d == nullptr || !g_out.started) return host::report(kSetUp, 1, 3, "a row written before it was started");
  // Cleared before the length check, so a row refused there is gone and the next one needs its own
  // start.
  g_out.started = false;
  const size_t ndep = static_cast<size_t>(g_out.ndep);
  if (g_out.values.size() != ndep || g_out.vars.size() != ndep)
    return host::report(kRowLength, 1, 3,
                        type_text(g_out.type) + " row with " +
                            std::to_string(g_out.values.size()) + " values for " +
                            std::to_string(g_out.vars.size()) + " variables");
  std::vector<real64> record;
  record.reserve(static_cast<size_t>(d->nvals()));
  // The group values are those in CMNGLB at the time of writing, not at the start of the row.
  for (int32 k = 0; k < g_out.nsplit; ++k) record.push_back(CMNGLB.SPLVAL[k]);
  real64 word;
  std::memcpy(&word, g_out.type, 8);
  record.push_back(word);
  record.insert(record.end(), g_out.factors.begin(), g_out.factors.end());
  std::memcpy(&word, g_out.varname, 8);
  record.push_back(word);
  record.insert(record.end(), g_out.values.begin(), g_out.values.end());
  const int32 n = static_cast<int32>(record.size()), size = 8, option = 1;
  FBWRIT(CMNMTX.MTXUNT, record.data(), n, size, option);
}

// Makes the rows written so far the new active file. If OBNEWF fails, the active file's split and
// weight settings are left alone.
void MTXNDI(void* W) {
  if (out_dict() == nullptr || !CMNMTX.MTXACT) return host::report(kSetUp, 1, 3, "MTXNDI");
  const int32 ins[4] = {};
  OBNEWF(W, g_out.dict, 0, 0, ins, -1, 1);
  if (CMNGLB.ERRFLG) return;
  // The new file is split by the same variables: they are its first ones.
  CMNGLB.NSPLIT = g_out.nsplit;
  for (int32 k = 0; k < g_out.nsplit; ++k) CMNGLB.SPLVAR[k] = k + 1;
  // WGTVAR numbered a variable of the old file. It and the split variables must be set before
  // TRFLSV, which copies them into the new active file.
  CMNGLB.WGTVAR = 0;
  TRFLSV(W);
  g_out = Output{};
}

// A saved file gets its contents when it is closed, so the output is not complete before this
// call. Kind 0 means it is not open and there is nothing to close.
void MTXCLS(void* W) {
  if (!CMNMTX.MTXACT) {
    const host::HandleFile* f = host::handle_file(CMNMTX.MTXUNT);
    if (f != nullptr && f->kind != 0) FICLOS(CMNMTX.MTXUNT);
  }
  g_out = Output{};
}

// Tests the layout alone, without reading records. The reason for a 0 is not reported here but
// kept as the detail of the next report of 12228.
flag QMXSVM(void* W) {
  const host::Dictionary* d = host::dictionary_of(CMNMTI.MTIDIC);
  if (d == nullptr) {
    host::pending_detail(12228, "the matrix input has no dictionary");
    return 0;
  }
  int32 r = 0, v = 0;
  const std::string problem = layout_problem(*d, r, v);
  if (problem.empty()) return 1;
  host::pending_detail(12228, problem);
  return 0;
}

// Here failed stays 1 until the last statement, so each early return counts as a failure, with its
// reason left as a detail for message 12217.
void MTXOPN(void* W, flag& failed) {
  failed = 1;
  release_input();
  CMNMTI.MTXEOF = 1;
  const host::Dictionary* dict = nullptr;
  const std::vector<real64>* data = nullptr;
  std::string name = "the active file";
  std::vector<real64> passed;
  if (CMNMTI.MTIACT) {
    const host::ActiveFile& a = host::active();
    if (!a.defined) return host::pending_detail(12217, "there is no active file");
    // Through a case pass, so that the cases are those the commands before made of the file.
    const flag more = CMNGLB.MORPAS;
    // Set for the duration of this pass only. The caller's value is put back before the error test
    // below, so a failed pass restores it too.
    CMNGLB.MORPAS = 1;
    OBPINI(W);
    host::pass_without_headings();
    const size_t nvals = static_cast<size_t>(host::active().dict.nvals());
    while (!CMNGLB.ERRFLG) {
      OBSERV(W);
      if (CMNGLB.ERRFLG || CMNGLB.EODATA) break;
      // The end of a split group brings no case, so nothing is copied for it.
      if (CMNGLB.EOGRP) continue;
      const real64* x = host::work_base() + (CMNGLB.CASEIX - 1);
      passed.insert(passed.end(), x, x + nvals);
    }
    OBPEND(W);
    CMNGLB.MORPAS = more;
    if (CMNGLB.ERRFLG) return host::pending_detail(12217, "the active file could not be read");
    dict = &host::active().dict;
    data = &passed;
  } else {
    const host::HandleFile* f = host::handle_file(CMNMTI.MTIUNT);
    if (f == nullptr || f->kind != 2 || f->mode != 1)
      return host::pending_detail(12217, "the file is not open for reading");
    dict = &f->saved.dict;
    data = &f->saved.data;
    name = f->path;
  }
  // Without records a file's layout is not known (its columns read as numeric).
  const int32 nvals = dict->nvals();
  // Whole records only: 17 values at 8 to a record make 2 records, and the last value is left out
  // of the copy.
  const size_t nrec = nvals > 0 ? data->size() / static_cast<size_t>(nvals) : 0;
  if (nrec == 0) return host::pending_detail(12217, name + ": the file holds no records");
  int32 r = 0, v = 0;
  const std::string problem = layout_problem(*dict, r, v);
  if (!problem.empty()) return host::pending_detail(12217, name + ": " + problem);
  const int32 loc = host::host_block(static_cast<int64_t>(nvals) * 8);
  if (loc == 0) return host::pending_detail(12217, name + ": no room in the work area for a record");
  // Filled only after all checks have passed and the block was obtained, so a failed open leaves
  // no half-open input behind.
  g_in.open = true;
  // A copy, because the cases of the pass live in a local vector that ends with this call.
  g_in.data.assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(nrec * nvals));
  g_in.nvals = nvals;
  g_in.ngroup = r - 1;
  g_in.nrec = nrec;
  g_in.loc = loc;
  g_in.groups.clear();
  for (int32 k = 0; k < r - 1 && k < static_cast<int32>(dict->vars.size()); ++k)
    g_in.groups.add(dict->vars[static_cast<size_t>(k)]);
  // A record of another row type is passed over by the reader; say which, once.
  size_t unknown = 0, first = 0;
  // Runs backwards so that first ends as the earliest one. If records 3 and 7 are unknown, first
  // goes from 6 to 2, and the message names record 3 and says 2 records in all.
  for (size_t k = nrec; k-- > 0;)
    if (!known_type(g_in.data[k * nvals + (r - 1)])) {
      ++unknown;
      first = k;
    }
  if (unknown > 0)
    host::report(kUnknownType, 1, 2,
                 name + ": record " + std::to_string(first + 1) + " has \"" +
                     type_text(reinterpret_cast<const char*>(&g_in.data[first * nvals + (r - 1)])) +
                     "\"" +
                     (unknown > 1 ? " (" + std::to_string(unknown) + " records in all)" : ""));
  hold_record();
  CMNMTI.MTI072 = loc;
  CMNMTI.MTI092 = r;
  CMNMTI.MTINVL = nvals;
  CMNMTI.MTXEOF = 0;
  std::fill(std::begin(CMNMTI.MTIGRP), std::end(CMNMTI.MTIGRP), 0.0);
  // The first record's group becomes the current one. The layout check has already held r - 1 to
  // 8, the size of MTIGRP.
  std::memcpy(CMNMTI.MTIGRP, g_in.data.data(), sizeof(real64) * static_cast<size_t>(r - 1));
  failed = 0;
}

// Tells whether the current record belongs to the current group. At a new group it answers 0 once,
// and the next call adopts that group and answers 1. For records of groups 1, 1, 2, each read
// after a 1, the answers are 1, 1, 0, 1.
flag QMXSSF(void* W) {
  if (!g_in.open || CMNMTI.MTXEOF) return 0;
  const real64* rec = g_in.data.data() + g_in.cur * g_in.nvals;
  const size_t bytes = sizeof(real64) * static_cast<size_t>(g_in.ngroup);
  // Compared byte for byte, since a group value may hold characters. Without group variables no
  // bytes are compared, and all records form one group.
  if (std::memcmp(rec, CMNMTI.MTIGRP, bytes) == 0) {
    g_in.boundary = false;
    return 1;
  }
  if (!g_in.boundary) {
    g_in.boundary = true;
    return 0;
  }
  std::memcpy(CMNMTI.MTIGRP, rec, bytes);
  // Matrix rows written from here on carry the new group's values, as MTXWRT takes them from
  // SPLVAL.
  std::memcpy(CMNGLB.SPLVAL, rec, bytes);
  g_in.boundary = false;
  return 1;
}

// Copies n values of the current record from the 1-based position, then moves on if asked. With 8
// values to a record, position 6 and n = 3 reach exactly the end, while position 7 would need a
// ninth and is refused. Passing n = 0 with advance skips a record.
void MTXOBV(void* W, const int32& position, const int32& n, real64* values, const flag& advance,
            flag& error) {
  error = 1;
  if (!g_in.open || CMNMTI.MTXEOF) return;
  if (position < 1 || n < 0 || position - 1 + n > g_in.nvals) return;
  const real64* rec = g_in.data.data() + g_in.cur * g_in.nvals;
  if (n > 0) std::memcpy(values, rec + (position - 1), sizeof(real64) * static_cast<size_t>(n));
  error = 0;
  if (!advance) return;
  // After the last record the block is given back at once, but the input stays open, so MTXPHD can
  // still print the heading of the last group.
  if (++g_in.cur >= g_in.nrec) {
    CMNMTI.MTXEOF = 1;
    host::host_release(g_in.loc);
    g_in.loc = 0;
    CMNMTI.MTI072 = 0;
    return;
  }
  hold_record();
}

void MTXPHD(void* W, const int32& width) {
  if (!g_in.open || g_in.ngroup < 1) return;
  std::vector<int32> vars;
  for (int32 k = 0; k < g_in.ngroup; ++k) vars.push_back(k);
  // The values come from MTIGRP and not from the current record, which may already be the first of
  // the next group.
  host::split_heading(g_in.groups, vars, CMNMTI.MTIGRP, width);
}
