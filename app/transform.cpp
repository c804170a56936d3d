// The transformation commands: COMPUTE and IF, and the blocks of the model program
// (MODEL PROGRAM, DERIVATIVES, CONSTRAINED FUNCTIONS) that NLR and CNLR evaluate.
#include "app/session.h"
#include "hostlib/cases/transform.h"

namespace kora {

bool cmd_compute(const CommandText& cmd) { return host::transform_compute(cmd.tokens, false); }
bool cmd_if(const CommandText& cmd) { return host::transform_compute(cmd.tokens, true); }
bool cmd_model_program(const CommandText& cmd) { return host::transform_model_program(cmd.tokens); }
bool cmd_derivatives(const CommandText& cmd) { return host::transform_derivatives(cmd.tokens); }
bool cmd_constraints(const CommandText& cmd) { return host::transform_constraints(cmd.tokens); }

}  // namespace kora
