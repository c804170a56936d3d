// The transformation language inside the host: expressions compiled once to a compact
// instruction list, an evaluator that runs it per case, the pending transformations of the
// active file and the model program of the nonlinear regressions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "hostlib/dictionary/state.h"

namespace host {

enum Op : int32 {
  OP_CONST, OP_LOAD, OP_LOADU,                       // push a constant, a variable
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_POW,            // two operands on the stack
  OP_ADDC, OP_SUBC, OP_MULC, OP_DIVC, OP_POWC,       // top of stack with a constant
  OP_ADDV, OP_SUBV, OP_MULV, OP_DIVV,                // top of stack with a plain variable
  OP_NEG, OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE, OP_AND, OP_OR, OP_NOT,
  OP_ABS, OP_EXP, OP_LN, OP_LG10, OP_SQRT, OP_SIN, OP_COS, OP_ARTAN, OP_ARSIN,
  OP_TRUNC, OP_RND, OP_MOD,
  OP_MISSV,      // MISSING(variable): system- or user-missing
  OP_SYSMISV,    // SYSMIS(variable): system-missing only
  OP_ISSYS,      // MISSING(expression), SYSMIS(expression)
  OP_STORE,      // pops into a variable: end of a statement
  OP_JUMPF,      // pops a condition; unless it is true, jumps to arg
  OP_SREL,       // pushes the truth of string relation arg
};

struct Instr {
  int32 op;
  int32 arg;     // 0-based slot, constant index, user-missing spec or jump target
};

// User-missing values of a variable, for the loads that must test them.
struct MissSpec {
  int32 nmiss = 0;
  real64 miss[3] = {0, 0, 0};
  bool hasrange = false;
  real64 lo = 0, hi = 0;
};

// One side of a string relation: a string variable's bytes in the case, or a text.
struct StringOperand {
  int32 slot = -1;     // 0-based first slot of the variable; -1 for the text
  int32 width = 0;     // the variable's width in bytes
  std::string text;
};

// A relation of two strings, compared byte by byte with the shorter padded with blanks.
struct StringRelation {
  int32 op = OP_EQ;
  StringOperand left, right;
};

// Values an expression may hold on the evaluator's stack at once.
constexpr int32 kStackLimit = 500;

struct Program {
  std::vector<Instr> code;
  std::vector<real64> consts;
  std::vector<MissSpec> specs;
  std::vector<StringRelation> strings;
  std::vector<int32> reads;     // 1-based indices of the variables read, first use order
  std::vector<int32> writes;    // ... and assigned
  int32 depth = 0;              // most values on the stack at once
  void clear() { *this = Program(); }
};

// Names a program may use. Lookup returns the 1-based index of a variable, 0 when the name
// is unknown; for a target it may create the variable. `string` tells a string variable.
struct Names {
  std::function<int32(const std::string& name, bool target, bool& string)> lookup;
  std::function<const Variable*(int32 index)> variable;   // null: no user-missing values
};

// Where a compile error stands, and its number.
struct CompileError {
  int32 number = 0;
  std::string detail;
};

// Compiles tokens [first, end) of a COMPUTE (target = expression) or, when `conditional`,
// an IF ((condition) target = expression) and appends the statement to the program.
bool compile_statement(const std::vector<Token>& tokens, size_t first, bool conditional,
                       const Names& names, Program& program, CompileError& error);

// Runs the program on one case; values[v - 1] is variable v.
void run_program(const Program& program, real64* values);

// Runs the program over `count` cases at once (OBEXBK, OBEXBD): false, and nothing run,
// when it cannot run by blocks. With nvary > 0 it runs again with variable first + i taking
// varied[i], one at a time, into out + (i + 1) count.
bool run_program_block(const Program& program, const real64* values, int32 count, int32 nvars,
                       const int32* vars, const int32* offsets, const real64* data,
                       int32 stride, int32 result, real64* out, int32 nvary = 0,
                       int32 first = 0, const real64* varied = nullptr);

// The commands, from the kora program. Each returns false when it reported an error.
bool transform_compute(const std::vector<Token>& tokens, bool conditional);
bool transform_model_program(const std::vector<Token>& tokens);
bool transform_derivatives(const std::vector<Token>& tokens);
bool transform_constraints(const std::vector<Token>& tokens);

// Any other command ends a model-program block; a new active file drops what refers to the
// old one.
void transform_block_end();
void transform_new_file();

// Runs the pending transformations over the active file (nothing when none is pending).
void transform_flush();

// Around an NLR or CNLR call: the parameters and the model program's own variables join
// the active file for the call and leave it afterwards.
// model_call_begin is false, after its message, when commands of the model program had
// errors: the procedure is not run.
bool model_call_begin();
void model_call_end();
// Whether the variable at this position of the active dictionary is one of the model's for
// the call (a procedure may save a variable under the same name).
bool model_owns(int32 position);

}  // namespace host
