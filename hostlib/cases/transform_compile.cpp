// The expression compiler: tokens of one COMPUTE or IF into postfix instructions.
// A constant or plain variable as the right operand folds into its operator (one dispatch).
#include <cmath>
#include <cstring>
#include "host/koracom.h"
#include "hostlib/cases/transform.h"

namespace host {
namespace {

// Bounds recursion, not evaluator stack use: the parser calls itself for nested parentheses, signs
// and NOT, so a long enough run of them would otherwise exhaust the native call stack. The 201st
// open level gives error 4018.
constexpr int32 kMaxDepth = 200;   // nesting of parentheses, signs and function calls

struct Function {
  const char* name;
  int32 op;
  int32 args;
};
// Names match exactly as spelled here. The entries for MISSING and SYSMIS are starting points,
// since function() picks the final instruction from the form of the argument.
constexpr Function kFunctions[] = {
    {"ABS", OP_ABS, 1},     {"EXP", OP_EXP, 1},     {"LN", OP_LN, 1},
    {"LG10", OP_LG10, 1},   {"SQRT", OP_SQRT, 1},   {"SIN", OP_SIN, 1},
    {"COS", OP_COS, 1},     {"ARTAN", OP_ARTAN, 1}, {"ARSIN", OP_ARSIN, 1},
    {"TRUNC", OP_TRUNC, 1}, {"RND", OP_RND, 1},     {"MOD", OP_MOD, 2},
    {"MISSING", OP_MISSV, 1}, {"SYSMIS", OP_SYSMISV, 1},
};

struct Relation {
  const char* word;
  int32 code;     // symbol code written in its place
  int32 op;
};
// The word and the symbol of a relation are interchangeable, so A EQ B and A = B compile alike.
constexpr Relation kRelations[] = {
    {"EQ", TC_EQ, OP_EQ}, {"NE", TC_NE, OP_NE}, {"LT", TC_LT, OP_LT},
    {"LE", TC_LE, OP_LE}, {"GT", TC_GT, OP_GT}, {"GE", TC_GE, OP_GE},
};

std::string where(const Token& t) {
  return "line " + std::to_string(t.line) + ", column " + std::to_string(t.col);
}

// A recursive-descent parser for one statement, with one method per precedence level: OR binds
// loosest, then AND, NOT, relations, + and -, * and /, signs, and ** tightest. Operands are
// emitted before their operator, which yields postfix code. On success an expression method leaves
// the cursor on the first token it did not take and exactly one more value counted in depth_; on
// failure error_ is already filled in.
class Compiler {
 public:
  Compiler(const std::vector<Token>& tokens, size_t first, const Names& names, Program& program,
           CompileError& error)
      : names_(names), p_(program), error_(error) {
    // The tokens may carry a sign inside a number ("X -1", "-2**2"): the sign is taken as
    // an operator of its own, so that "X -1" subtracts and -2**2 is -(2**2).
    for (size_t k = first; k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      if (t.cls == TK_NUMBER && (t.text[0] == '-' || t.text[0] == '+')) {
        Token sign = t;
        sign.cls = TK_SYMBOL;
        sign.code = t.text[0] == '-' ? TC_MINUS : TC_PLUS;
        sign.text = t.text.substr(0, 1);
        Token number = t;
        number.text = t.text.substr(1);
        // The sign now lives in the token before, so the value must lose it or it would be applied
        // twice.
        number.val = std::fabs(t.val);
        number.col = t.col + 1;
        t_.push_back(sign);
        t_.push_back(number);
      } else {
        t_.push_back(t);
      }
    }
    // cur() hands out this token once the list is used up. It matches no symbol or word, so the
    // parsing loops stop without bounds checks of their own. Its position is just after the last
    // token, or after the token before `first` when the statement is empty, so that an error at
    // the end still points somewhere useful.
    end_.cls = TK_END;
    if (!t_.empty()) {
      end_.line = t_.back().line;
      end_.col = t_.back().col + static_cast<int32>(t_.back().text.size());
    } else if (first > 0 && first <= tokens.size()) {
      end_.line = tokens[first - 1].line;
      end_.col = tokens[first - 1].col + static_cast<int32>(tokens[first - 1].text.size());
    }
  }

  bool statement(bool conditional) {
    // A failed statement must leave no half-built code behind, because later statements append to
    // the same program. Writes need no copy here: assign() records the target after its last step
    // that can fail. Constants and specs added meanwhile stay, and no remaining instruction refers
    // to them.
    const size_t start_code = p_.code.size();
    const std::vector<int32> start_reads = p_.reads;
    const size_t start_strings = p_.strings.size();
    bool ok = conditional ? condition_then_assign() : assign();
    if (!ok) {
      p_.code.resize(start_code);
      p_.reads = start_reads;
      p_.strings.resize(start_strings);
    }
    return ok;
  }

 private:
  const Names& names_;
  Program& p_;
  CompileError& error_;
  std::vector<Token> t_;
  size_t i_ = 0;
  Token end_;
  int32 depth_ = 0;

  const Token& cur() const { return i_ < t_.size() ? t_[i_] : end_; }
  bool symbol(int32 code) const { return cur().cls == TK_SYMBOL && cur().code == code; }
  bool word(const char* w) const { return cur().cls == TK_WORD && cur().text == w; }

  // Returns false so that callers can report and leave in one expression. Callers give up at once,
  // so the first error found is the one kept.
  bool fail(int32 number, const Token& at, const std::string& what = std::string()) {
    error_.number = number;
    const std::string text = at.cls == TK_END ? "the end of the command" : "\"" + at.text + "\"";
    error_.detail = (what.empty() ? text : what) + " at " + where(at);
    return false;
  }

  void emit(int32 op, int32 arg = 0) {
    p_.code.push_back({op, arg});
  }
  // Tracks how many values the run will hold at this point; the peak over all statements becomes
  // the program's depth, from which the block evaluator sizes its stack. Every emitted instruction
  // that changes the stack height needs its matching push() or pop().
  void push() {
    if (++depth_ > p_.depth) p_.depth = depth_;
  }
  void pop(int32 n = 1) { depth_ -= n; }

  int32 constant(real64 v) {
    // Compares bits rather than values: with == a negative zero would share the slot of a positive
    // one, and a NaN would never match itself.
    for (size_t k = 0; k < p_.consts.size(); ++k)
      if (std::memcmp(&p_.consts[k], &v, sizeof v) == 0) return static_cast<int32>(k);
    p_.consts.push_back(v);
    return static_cast<int32>(p_.consts.size() - 1);
  }

  void note(std::vector<int32>& list, int32 index) {
    for (int32 v : list)
      if (v == index) return;
    list.push_back(index);
  }

  // The target of an assignment, created when the names allow it.
  bool target(int32& index) {
    const Token& t = cur();
    if (t.cls != TK_WORD || t.code != 0) return fail(4001, t);
    bool string = false;
    // A long name assigns to the variable made from a column of that name, never a new one.
    const bool longname = t.text.size() > 8;
    // The second argument permits creation, so a name of nine or more characters is looked up
    // without it and an unknown one ends in error 4017.
    index = names_.lookup(t.text, !longname, string);
    if (longname && index == 0) return fail(4017, t);
    if (index == 0) return fail(4016, t);
    if (index < 0) return fail(4019, t);
    if (string) return fail(4006, t);
    ++i_;
    return true;
  }

  bool assign() {
    // The name is skipped now and revisited after the right side. A new variable is thus not yet
    // known while its own expression compiles, so X = X + 1 with X unknown fails on the read and
    // creates nothing.
    const size_t name_at = i_;
    if (cur().cls != TK_WORD || cur().code != 0) return fail(4001, cur());
    ++i_;
    if (!symbol(TC_EQ)) return fail(4001, cur(), "\"=\" expected, found " + shown(cur()));
    ++i_;
    if (!expression()) return false;
    // Leftover tokens mean the expression ended early, as in X = 1 2, where parsing stops before
    // the 2.
    if (i_ < t_.size()) return fail(4008, cur());
    // The target is looked up (and maybe created) only once the expression is sound.
    const size_t after = i_;
    i_ = name_at;
    int32 index = 0;
    if (!target(index)) return false;
    i_ = after;
    emit(OP_STORE, index - 1);
    pop();
    note(p_.writes, index);
    return true;
  }

  bool condition_then_assign() {
    if (!symbol(TC_LPAREN)) return fail(4009, cur());
    ++i_;
    if (!expression()) return false;
    if (!symbol(TC_RPAREN)) return fail(4003, cur());
    ++i_;
    // The jump target is unknown until the assignment is compiled, so its position is kept and
    // patched below. In an empty program, IF (X > 1) Y = 2 with X free of user-missing values
    // gives LOAD, CONST, GT, JUMPF, CONST, STORE; JUMPF at 3 gets target 6, just past STORE.
    // Targets count from the start of the whole program, not of the statement.
    const size_t jump = p_.code.size();
    emit(OP_JUMPF, 0);
    pop();
    if (!assign()) return false;
    p_.code[jump].arg = static_cast<int32>(p_.code.size());
    return true;
  }

  static std::string shown(const Token& t) {
    return t.cls == TK_END ? "the end of the command" : "\"" + t.text + "\"";
  }

  bool expression() { return disjunction(); }

  bool disjunction() {
    if (!conjunction()) return false;
    while (word("OR") || symbol(TC_BAR)) {
      ++i_;
      if (!conjunction()) return false;
      emit(OP_OR);
      pop();
    }
    return true;
  }

  bool conjunction() {
    if (!negation()) return false;
    while (word("AND") || symbol(TC_AMP)) {
      ++i_;
      if (!negation()) return false;
      emit(OP_AND);
      pop();
    }
    return true;
  }

  // Sits above relations, so NOT A = B negates the whole comparison rather than A.
  bool negation() {
    if (word("NOT") || symbol(TC_TILDE)) {
      ++i_;
      if (++depth_guard_ > kMaxDepth) return fail(4018, cur());
      const bool ok = negation();
      --depth_guard_;
      if (!ok) return false;
      emit(OP_NOT);
      return true;
    }
    return relation();
  }

  int32 relation_op() const {
    const Token& t = cur();
    if (t.cls == TK_WORD) {
      for (const Relation& r : kRelations)
        if (t.text == r.word) return r.op;
      return -1;
    }
    if (t.cls != TK_SYMBOL) return -1;
    for (const Relation& r : kRelations)
      if (t.code == r.code) return r.op;
    return -1;
  }

  // A text, or a string variable not followed by "(".
  bool at_string() const {
    // Looks ahead without moving the cursor, and looks names up as non-targets so that the test
    // cannot create a variable.
    const Token& t = cur();
    if (t.cls == TK_STRING) return true;
    if (t.cls != TK_WORD || t.code != 0) return false;
    if (i_ + 1 < t_.size() && t_[i_ + 1].cls == TK_SYMBOL && t_[i_ + 1].code == TC_LPAREN)
      return false;
    bool string = false;
    return names_.lookup(t.text, false, string) > 0 && string;
  }

  bool string_operand(StringOperand& s) {
    const Token& t = cur();
    if (!at_string())
      return fail(4006, t, "a string compared with " + shown(t));
    if (t.cls == TK_STRING) {
      s.text = t.text;
    } else {
      bool string = false;
      const int32 index = names_.lookup(t.text, false, string);
      const Variable* v = names_.variable ? names_.variable(index) : nullptr;
      // Without the variable's description its width in bytes is unknown, and the comparison
      // cannot be set up.
      if (v == nullptr) return fail(4005, t);
      s.slot = index - 1;
      s.width = v->width;
      note(p_.reads, index);
    }
    ++i_;
    return true;
  }

  // A string compared with a string gives a number: 1 when the relation holds, else 0.
  bool string_relation() {
    StringRelation r;
    if (!string_operand(r.left)) return false;
    const Token& left = t_[i_ - 1];
    // A string has no numeric value of its own, so a relation must follow it directly.
    r.op = relation_op();
    if (r.op < 0)
      return fail(4006, left, shown(left) + " (a string followed by " + shown(cur()) + ")");
    ++i_;
    if (!string_operand(r.right)) return false;
    p_.strings.push_back(std::move(r));
    emit(OP_SREL, static_cast<int32>(p_.strings.size() - 1));
    push();
    return true;
  }

  bool relation() {
    if (at_string() ? !string_relation() : !sum()) return false;
    // Relations chain from the left on their 0 or 1 results: 3 > 2 > 1 becomes 1 > 1, which is 0.
    // After a string relation the chain goes on with that number, so the further operands are
    // numeric.
    for (int32 op = relation_op(); op >= 0; op = relation_op()) {
      ++i_;
      if (!sum()) return false;
      emit(op);
      pop();
    }
    return true;
  }

  // Folds a one-instruction right operand into the operator.
  void binary(int32 op, size_t right_start) {
    // Exactly one instruction since right_start means the right operand is a lone constant, load
    // or string relation. A + 2 starts as LOAD, CONST and ends as LOAD, ADDC, the constant's index
    // carried over. A load with user-missing values takes two entries, so it is never folded and
    // its test still runs. There is no fused form of ** with a variable.
    const bool single = p_.code.size() == right_start + 1;
    const Instr last = single ? p_.code.back() : Instr{0, 0};
    int32 fused = -1;
    if (single && last.op == OP_CONST) {
      switch (op) {
        case OP_ADD: fused = OP_ADDC; break;
        case OP_SUB: fused = OP_SUBC; break;
        case OP_MUL: fused = OP_MULC; break;
        case OP_DIV: fused = OP_DIVC; break;
        case OP_POW: fused = OP_POWC; break;
      }
    } else if (single && last.op == OP_LOAD) {
      switch (op) {
        case OP_ADD: fused = OP_ADDV; break;
        case OP_SUB: fused = OP_SUBV; break;
        case OP_MUL: fused = OP_MULV; break;
        case OP_DIV: fused = OP_DIVV; break;
      }
    }
    if (fused >= 0) {
      p_.code.back() = {fused, last.arg};
    } else {
      emit(op);
    }
    // Needed after folding too, since the operand's push was already counted. The recorded peak
    // may therefore exceed what the run uses, but does not fall below it.
    pop();
  }

  bool sum() {
    if (!product()) return false;
    while (symbol(TC_PLUS) || symbol(TC_MINUS)) {
      const int32 op = symbol(TC_PLUS) ? OP_ADD : OP_SUB;
      ++i_;
      const size_t start = p_.code.size();
      if (!product()) return false;
      binary(op, start);
    }
    return true;
  }

  bool product() {
    if (!unary()) return false;
    while (symbol(TC_STAR) || symbol(TC_SLASH)) {
      const int32 op = symbol(TC_STAR) ? OP_MUL : OP_DIV;
      ++i_;
      const size_t start = p_.code.size();
      if (!unary()) return false;
      binary(op, start);
    }
    return true;
  }

  // Unary minus binds less tightly than **: -2**2 is -4.
  bool unary() {
    if (symbol(TC_MINUS) || symbol(TC_PLUS)) {
      const bool minus = symbol(TC_MINUS);
      ++i_;
      if (++depth_guard_ > kMaxDepth) return fail(4018, cur());
      const bool ok = unary();
      --depth_guard_;
      if (!ok) return false;
      // Emitted after the operand, powers included: -2**2 gives CONST 2, POWC 2, NEG. A plus sign
      // emits nothing.
      if (minus) emit(OP_NEG);
      return true;
    }
    return power();
  }

  bool power() {
    if (!primary()) return false;
    // Repeated powers group from the left: 2**3**2 is 8**2, or 64.
    while (symbol(TC_POWER)) {
      ++i_;
      const size_t start = p_.code.size();
      // The exponent may carry its own sign: 2**-1.
      if (symbol(TC_MINUS) || symbol(TC_PLUS)) {
        const bool minus = symbol(TC_MINUS);
        ++i_;
        if (!primary()) return false;
        // The negation makes the exponent two instructions, so 2**-1 keeps the plain OP_POW.
        if (minus) emit(OP_NEG);
      } else if (!primary()) {
        return false;
      }
      binary(OP_POW, start);
    }
    return true;
  }

  int32 depth_guard_ = 0;

  bool primary() {
    const Token& t = cur();
    if (t.cls == TK_NUMBER) {
      emit(OP_CONST, constant(t.val));
      push();
      ++i_;
      return true;
    }
    if (t.cls == TK_SYMBOL && t.code == TC_LPAREN) {
      ++i_;
      if (++depth_guard_ > kMaxDepth) return fail(4018, t);
      const bool ok = expression();
      --depth_guard_;
      if (!ok) return false;
      if (!symbol(TC_RPAREN)) return fail(4003, cur());
      ++i_;
      return true;
    }
    if (t.cls == TK_WORD && t.code == 0) {
      if (i_ + 1 < t_.size() && t_[i_ + 1].cls == TK_SYMBOL && t_[i_ + 1].code == TC_LPAREN)
        return function();
      return variable(OP_LOAD);
    }
    if (t.cls == TK_STRING) return fail(4006, t, "the text '" + t.text + "'");
    return fail(4002, t);
  }

  bool variable(int32 load) {
    const Token& t = cur();
    if (t.cls != TK_WORD || t.code != 0) return fail(4002, t);
    bool string = false;
    const int32 index = names_.lookup(t.text, false, string);
    if (index <= 0) return fail(t.text.size() > 8 ? 4017 : 4005, t);
    if (string) return fail(4006, t);
    // Recorded for tests by MISSING and SYSMIS as well, since they also read the variable.
    note(p_.reads, index);
    const Variable* v = names_.variable ? names_.variable(index) : nullptr;
    const bool user = v != nullptr && (v->nmiss > 0 || v->hasrange);
    if (load == OP_LOAD && user) {
      MissSpec s;
      s.nmiss = v->nmiss;
      std::copy(v->miss, v->miss + 3, s.miss);
      s.hasrange = v->hasrange;
      s.lo = v->lo;
      s.hi = v->hi;
      p_.specs.push_back(s);
      // The spec's position travels in the upper bits; the slot below them.
      emit(OP_LOADU, index - 1);
      // A second entry that carries the spec index and is not an operation: the evaluator steps
      // over it when it runs the load. Code that walks the instructions must skip it likewise.
      p_.code.push_back({-1, static_cast<int32>(p_.specs.size() - 1)});
    } else if (load == OP_MISSV && user) {
      MissSpec s;
      s.nmiss = v->nmiss;
      std::copy(v->miss, v->miss + 3, s.miss);
      s.hasrange = v->hasrange;
      s.lo = v->lo;
      s.hi = v->hi;
      p_.specs.push_back(s);
      emit(OP_MISSV, index - 1);
      p_.code.push_back({-1, static_cast<int32>(p_.specs.size() - 1)});
    } else {
      // Without user-missing values MISSING and SYSMIS ask the same question, so they share one
      // instruction.
      emit(load == OP_MISSV ? OP_SYSMISV : load, index - 1);
    }
    push();
    ++i_;
    return true;
  }

  bool function() {
    const Token& name = cur();
    const Function* f = nullptr;
    for (const Function& g : kFunctions)
      if (name.text == g.name) f = &g;
    if (!f) return fail(4004, name);
    // primary() has already seen the parenthesis, so skipping both tokens stays within the list.
    i_ += 2;   // the name and "("
    if (f->op == OP_MISSV || f->op == OP_SYSMISV) {
      // A lone variable is tested as stored; any other argument for being system-missing.
      const bool lone = cur().cls == TK_WORD && cur().code == 0 && i_ + 1 < t_.size() &&
                        t_[i_ + 1].cls == TK_SYMBOL && t_[i_ + 1].code == TC_RPAREN;
      if (lone) {
        if (!variable(f->op == OP_MISSV ? OP_MISSV : OP_SYSMISV)) return false;
      } else {
        if (!expression()) return false;
        // The argument was evaluated normally, which turns user-missing values into missing ones.
        // If 9 is user-missing for X and X holds 9, SYSMIS(X) is 0 but SYSMIS(X + 0) is 1.
        emit(OP_ISSYS);
      }
      if (!symbol(TC_RPAREN)) return fail(4007, cur(), name.text + " takes one argument; found " + shown(cur()));
      ++i_;
      return true;
    }
    for (int32 k = 0; k < f->args; ++k) {
      if (k > 0) {
        if (!symbol(TC_COMMA)) return fail(4007, cur(), name.text + " takes " + std::to_string(f->args) + " arguments; found " + shown(cur()));
        ++i_;
      }
      if (++depth_guard_ > kMaxDepth) return fail(4018, cur());
      const bool ok = expression();
      --depth_guard_;
      if (!ok) return false;
    }
    if (!symbol(TC_RPAREN)) {
      if (symbol(TC_COMMA))
        return fail(4007, cur(), name.text + " takes " + std::to_string(f->args) + " argument" + (f->args > 1 ? "s" : "") + "; found \",\"");
      return fail(4003, cur());
    }
    ++i_;
    emit(f->op);
    // The arguments are replaced by one result: MOD drops one value from the count, the
    // one-argument functions none.
    pop(f->args - 1);
    return true;
  }
};

}  // namespace

bool compile_statement(const std::vector<Token>& tokens, size_t first, bool conditional,
                       const Names& names, Program& program, CompileError& error) {
  const size_t before = program.code.size();
  const int32 depth = program.depth;
  Compiler c(tokens, first, names, program, error);
  if (!c.statement(conditional)) return false;
  // The nesting limit alone does not ensure this: every level of 1 < 2 + 3 * ( leaves three values
  // waiting, so 200 levels would need more than 600. The peak is known only after the whole
  // statement has been compiled.
  if (program.depth > kStackLimit) {
    program.code.resize(before);
    program.depth = depth;
    error.number = 4018;
    error.detail = "the expression needs " + std::to_string(program.depth) + " values at once";
    return false;
  }
  return true;
}

}  // namespace host
