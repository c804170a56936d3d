// Pending transformations of the active file and the model program of NLR and CNLR.
// COMPUTE and IF create their variables at once and compute them at the next pass; the
// model program is kept as tokens and compiled afresh for every call against the file.
#include "host/ctl/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/koracom.h"
#include "hostlib/memory/memory.h"
#include "hostlib/messages/messages.h"
#include "hostlib/cases/transform.h"

namespace host {
namespace {

enum class Block { Active, Model, Derivatives, Constraints };

struct Parameter {
  std::string name;
  real64 start;
};

struct Model {
  bool defined = false;
  std::vector<Parameter> params;
  // COMPUTE and IF commands of each block, as read: tokens and whether conditional.
  struct Source {
    std::vector<Token> tokens;
    bool conditional;
  };
  std::vector<Source> model, derivatives, constraints;
  std::vector<std::string> own;   // the model's own variables, first assignment order
  int32 refused = 0;              // COMPUTE and IF commands of its blocks that had errors
};

struct Call {
  bool active = false;
  int32 first = 0;      // position in dict.vars of the first parameter
  int32 count = 0;      // variables added for the call
  int32 mdvloc = 0;     // real64 location of the model-variable list
  Program programs[4];  // codes 8 to 11
};

struct State {
  Block block = Block::Active;
  Program pending;      // every pending COMPUTE and IF of the active file, in order
  Model model;
  Call call;
};

State& state() {
  static State s;
  return s;
}

void report_at(const CompileError& e) { report(e.number, 3, 3, e.detail); }

std::string at_token(const Token& t) {
  return "\"" + t.text + "\" at line " + std::to_string(t.line) + ", column " + std::to_string(t.col);
}

// Appends numeric variables to the active file, every case holding system-missing in them.
// The cases are widened at the next settle_cases(), once for all the variables owed.
void append_numeric(const std::vector<std::string>& names) {
  ActiveFile& file = active();
  for (const std::string& name : names) {
    Variable v;
    name8(name, v.name);
    v.width = 0;
    v.fmtw = 8;
    v.fmtd = 2;
    file.dict.add(v);
    ++file.owed;
  }
}

// Drops `count` variables at dictionary positions first, first + 1, ... with their values.
void remove_variables(int32 first, int32 count) {
  ActiveFile& file = active();
  if (count <= 0 || first < 0 || first + count > static_cast<int32>(file.dict.vars.size())) return;
  settle_cases();
  const int32 before = file.dict.nvals();
  std::vector<char> keep(static_cast<size_t>(before), 1);
  Dictionary dict;
  for (int32 k = 0; k < static_cast<int32>(file.dict.vars.size()); ++k) {
    const Variable& v = file.dict.vars[k];
    if (k >= first && k < first + count) {
      std::fill_n(keep.begin() + v.slot, v.slots(), 0);
      continue;
    }
    dict.add(v);
  }
  const int32 after = dict.nvals();
  std::vector<real64> data(static_cast<size_t>(file.ncases) * after);
  for (int64_t c = 0; c < file.ncases; ++c) {
    const real64* from = file.data.data() + c * before;
    real64* to = data.data() + c * after;
    for (int32 s = 0; s < before; ++s)
      if (keep[s]) *to++ = from[s];
  }
  // Weight and split variables stand before the removed ones and keep their positions.
  file.dict = std::move(dict);
  file.data.swap(data);
}

// Names of the active file; a new target is appended as a numeric variable.
Names active_names() {
  Names names;
  names.lookup = [](const std::string& name, bool target, bool& string) -> int32 {
    ActiveFile& file = active();
    const int32 position = file.dict.find(name);
    if (position >= 0) {
      const Variable& v = file.dict.vars[position];
      string = v.width > 0;
      return v.slot + 1;
    }
    if (!target) return 0;
    append_numeric({name});
    return file.dict.vars.back().slot + 1;
  };
  names.variable = [](int32 index) { return active().dict.byindex(index); };
  return names;
}

int32 find_param(const Model& m, const std::string& name) {
  for (size_t k = 0; k < m.params.size(); ++k)
    if (m.params[k].name == name) return static_cast<int32>(k);
  return -1;
}

int32 find_own(const Model& m, const std::string& name) {
  for (size_t k = 0; k < m.own.size(); ++k)
    if (m.own[k] == name) return static_cast<int32>(k);
  return -1;
}

std::string name_of(const std::string& text) {
  char n[8];
  name8(text, n);
  return std::string(n, 8);
}

// Names of a model program laid out as in the call: the active file's variables, then the
// parameters, then the model's own variables. With `grow`, new targets join the own list.
// A parameter cannot be assigned: the procedure owns those slots.
Names model_names(Model& m, bool grow) {
  Names names;
  names.lookup = [&m, grow](const std::string& text, bool target, bool& string) -> int32 {
    const ActiveFile& file = active();
    const std::string name = name_of(text);
    const int32 base = file.dict.nvals();
    // Parameters and the model's own names have at most 8 characters; a longer name can
    // only be a column's original name.
    const int32 p = text.size() > 8 ? -1 : find_param(m, name);
    if (p >= 0) return target ? -1 : base + p + 1;
    const int32 position = file.dict.find(text);
    if (position >= 0) {
      string = file.dict.vars[position].width > 0;
      return file.dict.vars[position].slot + 1;
    }
    if (text.size() > 8) return 0;
    int32 own = find_own(m, name);
    if (own < 0) {
      if (!target || !grow) return 0;
      m.own.push_back(name);
      own = static_cast<int32>(m.own.size()) - 1;
    }
    return base + static_cast<int32>(m.params.size()) + own + 1;
  };
  names.variable = [](int32 index) { return active().dict.byindex(index); };
  return names;
}

std::vector<Model::Source>* current_block(Model& m) {
  switch (state().block) {
    case Block::Model: return &m.model;
    case Block::Derivatives: return &m.derivatives;
    case Block::Constraints: return &m.constraints;
    case Block::Active: return nullptr;
  }
  return nullptr;
}

}  // namespace

bool transform_compute(const std::vector<Token>& tokens, bool conditional) {
  State& s = state();
  CompileError error;
  if (s.block != Block::Active) {
    // Checked now, for the message at the command; compiled again for every call.
    Model& m = s.model;
    const size_t own_before = m.own.size();
    Program check;
    if (!compile_statement(tokens, 1, conditional, model_names(m, true), check, error)) {
      m.own.resize(own_before);
      ++m.refused;
      report_at(error);
      return false;
    }
    current_block(m)->push_back({tokens, conditional});
    return true;
  }
  if (!active().defined) {
    report(4096, 3, 3, std::string());
    return false;
  }
  if (!compile_statement(tokens, 1, conditional, active_names(), s.pending, error)) {
    report_at(error);
    return false;
  }
  CMNSYS.TRPEND = 1;
  return true;
}

// MODEL PROGRAM name=value [name=value ...].
bool transform_model_program(const std::vector<Token>& tokens) {
  State& s = state();
  Model m;
  size_t i = 2;
  while (i < tokens.size()) {
    const Token& name = tokens[i];
    if (name.cls != TK_WORD || name.code != 0) {
      report(4010, 3, 3, at_token(name));
      return false;
    }
    if (name.text.size() > 8) {
      report(4017, 3, 3, at_token(name));
      return false;
    }
    if (find_param(m, name_of(name.text)) >= 0 || active().dict.find(name.text) >= 0) {
      report(4011, 3, 3, at_token(name));
      return false;
    }
    if (i + 1 >= tokens.size()) {
      report(4012, 3, 3, at_token(name));
      return false;
    }
    const Token& eq = tokens[i + 1];
    if (eq.cls != TK_SYMBOL || eq.code != TC_EQ) {
      report(4012, 3, 3, at_token(eq));
      return false;
    }
    size_t k = i + 2;
    real64 sign = 1;
    if (k < tokens.size() && tokens[k].cls == TK_SYMBOL &&
        (tokens[k].code == TC_MINUS || tokens[k].code == TC_PLUS)) {
      sign = tokens[k].code == TC_MINUS ? -1 : 1;
      ++k;
    }
    if (k >= tokens.size() || tokens[k].cls != TK_NUMBER) {
      report(4012, 3, 3, k < tokens.size() ? at_token(tokens[k]) : at_token(eq));
      return false;
    }
    m.params.push_back({name_of(name.text), sign * tokens[k].val});
    i = k + 1;
    if (i < tokens.size() && tokens[i].cls == TK_SYMBOL && tokens[i].code == TC_COMMA) ++i;
  }
  if (m.params.empty()) {
    report(4010, 3, 3, "the command names no parameter");
    return false;
  }
  m.defined = true;
  s.model = std::move(m);
  s.block = Block::Model;
  return true;
}

namespace {

bool open_block(const std::vector<Token>& tokens, size_t words, Block block) {
  State& s = state();
  if (!s.model.defined) {
    report(4013, 3, 3, std::string());
    return false;
  }
  if (tokens.size() > words) {
    report(5, 3, 3, at_token(tokens[words]));
    return false;
  }
  s.block = block;
  // A block given again replaces the earlier one.
  current_block(s.model)->clear();
  return true;
}

}  // namespace

bool transform_derivatives(const std::vector<Token>& tokens) {
  return open_block(tokens, 1, Block::Derivatives);
}

bool transform_constraints(const std::vector<Token>& tokens) {
  return open_block(tokens, 2, Block::Constraints);
}

void transform_block_end() { state().block = Block::Active; }

void transform_new_file() {
  State& s = state();
  s.pending.clear();
  CMNSYS.TRPEND = 0;
  s.block = Block::Active;
}

void transform_flush() {
  settle_cases();
  State& s = state();
  if (s.pending.code.empty()) {
    CMNSYS.TRPEND = 0;
    return;
  }
  ActiveFile& file = active();
  const int32 stride = file.dict.nvals();
  for (int64_t c = 0; c < file.ncases; ++c) run_program(s.pending, file.data.data() + c * stride);
  s.pending.clear();
  CMNSYS.TRPEND = 0;
}

bool model_call_begin() {
  State& s = state();
  Call& call = s.call;
  call = Call();
  CMNMDL = CmnMdl{};
  CMNOBV.MDLPRG = 0;
  CMNSYS.MDVLOC = CMNSYS.MDVCNT = 0;
  Model& m = s.model;
  ActiveFile& file = active();
  if (!m.defined || !file.defined) return true;
  // A model without the commands that were refused is not the model the user wrote.
  if (m.refused > 0) {
    report(4020, 3, 3, std::to_string(m.refused) + (m.refused == 1 ? " of its commands was" : " of its commands were") +
                           " refused");
    return false;
  }
  const int32 base = file.dict.nvals();
  const int32 nparams = static_cast<int32>(m.params.size());
  // Compile every block against the file as it stands now; the own list may only grow.
  Names names = model_names(m, true);
  const std::vector<Model::Source>* blocks[3] = {&m.constraints, &m.model, &m.derivatives};
  const int32 codes[3] = {8, 10, 11};
  for (int32 b = 0; b < 3; ++b) {
    Program& program = call.programs[codes[b] - 8];
    for (const Model::Source& src : *blocks[b]) {
      CompileError error;
      if (!compile_statement(src.tokens, 1, src.conditional, names, program, error)) {
        report(error.number, 2, 3, error.detail);
        call.programs[0].clear();
        call.programs[2].clear();
        call.programs[3].clear();
        return true;
      }
    }
  }
  // The initial values: a parameter slot still undefined receives its start, so that values
  // the procedure placed there first (from a file, from an earlier group) stand.
  Program& init = call.programs[1];
  for (int32 k = 0; k < nparams; ++k) {
    init.consts.push_back(m.params[k].start);
    const int32 after = static_cast<int32>(init.code.size()) + 4;
    init.code.push_back({OP_SYSMISV, base + k});
    init.code.push_back({OP_JUMPF, after});
    init.code.push_back({OP_CONST, k});
    init.code.push_back({OP_STORE, base + k});
  }
  init.depth = 1;

  std::vector<std::string> added;
  for (const Parameter& p : m.params) added.push_back(p.name);
  for (const std::string& o : m.own) added.push_back(o);
  call.first = static_cast<int32>(file.dict.vars.size());
  append_numeric(added);
  settle_cases();   // the procedure passes over the cases next
  call.count = static_cast<int32>(added.size());
  call.active = true;

  // The variables the programs read, for the procedure's case records.
  std::vector<int32> used;
  for (const Program* p : {&call.programs[2], &call.programs[3], &call.programs[0]})
    for (int32 v : p->reads)
      if (std::find(used.begin(), used.end(), v) == used.end()) used.push_back(v);
  if (!used.empty()) {
    call.mdvloc = host_block(static_cast<int64_t>(used.size()) * 4);
    if (call.mdvloc != 0) {
      auto* list = reinterpret_cast<int32*>(work_base() + (call.mdvloc - 1));
      std::copy(used.begin(), used.end(), list);
      CMNSYS.MDVLOC = 2 * (call.mdvloc - 1) + 1;   // in 4-byte units
      CMNSYS.MDVCNT = static_cast<int32>(used.size());
    }
  }
  CMNMDL.PARFST = base + 1;
  CMNMDL.PARLST = base + nparams;
  CMNMDL.DERPRG = m.derivatives.empty() ? 0 : 1;
  CMNMDL.CONPRG = m.constraints.empty() ? 0 : 1;
  CMNOBV.MDLPRG = m.model.empty() ? 0 : 1;
  CMNSYS.NACTVR = base;
  CMNDIC.NVALS = file.dict.nvals();
  CMNDIC.NVARS = static_cast<int32>(file.dict.vars.size());
  return true;
}

bool model_owns(int32 position) {
  const Call& call = state().call;
  return call.active && position >= call.first && position < call.first + call.count;
}

void model_call_end() {
  State& s = state();
  Call& call = s.call;
  if (call.active) {
    active().keepfrom = -1;   // the procedure's passes are over
    remove_variables(call.first, call.count);
  }
  host_release(call.mdvloc);
  call = Call();
  CMNMDL = CmnMdl{};
  CMNOBV.MDLPRG = 0;
  CMNSYS.MDVLOC = CMNSYS.MDVCNT = 0;
}

}  // namespace host

void OBEXEC(void* W1, void* W2, void* W3, const int32& code) {
  host::Call& call = host::state().call;
  if (!call.active || code < 8 || code > 11 || CMNGLB.CASEIX <= 0) return;
  real64* values = host::work_base() + (CMNGLB.CASEIX - 1);
  host::run_program(call.programs[code - 8], values);
}

void OBEXBK(const int32& code, const int32& count, const int32& nvars, const int32* vars,
            const int32* offsets, const real64* data, const int32& stride, const int32& result,
            real64* out, flag& ok) {
  const host::Call& call = host::state().call;
  ok = 0;
  if (!call.active || code < 8 || code > 11 || CMNGLB.CASEIX <= 0) return;
  const real64* values = host::work_base() + (CMNGLB.CASEIX - 1);
  ok = host::run_program_block(call.programs[code - 8], values, count, nvars, vars, offsets,
                               data, stride, result, out) ? 1 : 0;
}

void OBEXBD(const int32& code, const int32& count, const int32& nvars, const int32* vars,
            const int32* offsets, const real64* data, const int32& stride, const int32& result,
            const int32& nvary, const int32& first, const real64* varied, real64* out,
            flag& ok) {
  const host::Call& call = host::state().call;
  ok = 0;
  if (!call.active || code < 8 || code > 11 || CMNGLB.CASEIX <= 0) return;
  const real64* values = host::work_base() + (CMNGLB.CASEIX - 1);
  ok = host::run_program_block(call.programs[code - 8], values, count, nvars, vars, offsets,
                               data, stride, result, out, nvary, first, varied) ? 1 : 0;
}

void OBASGN(const int32& code, const int32& index, flag& assigned) {
  const host::Call& call = host::state().call;
  assigned = 0;
  if (!call.active || code < 8 || code > 11) return;
  const std::vector<int32>& writes = call.programs[code - 8].writes;
  assigned = std::find(writes.begin(), writes.end(), index) != writes.end() ? 1 : 0;
}

void TRCHKE(void* W, int32& code) {
  code = 0;
  if (CMNSYS.TRPEND && !host::active().defined) code = 4096;
}

void TRFINL(void* W) { host::transform_flush(); }

void TRRDIC(void* W) {
  const host::ActiveFile& file = host::active();
  CMNDIC.CURDIC = file.defined ? 1 : 0;
  CMNDIC.NVALS = file.dict.nvals();
  CMNDIC.NVARS = static_cast<int32>(file.dict.vars.size());
  CMNSYS.NACTVR = file.dict.nvals();
}

void TRENDP(void* W, const flag& keep) { CMNSYS.TRPEND = 0; }

