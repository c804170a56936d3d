// The kora program's side of the token stack: what it stacks before a procedure call.
#pragma once
#include <vector>
#include "hostlib/dictionary/state.h"

namespace host {

// Stacks a command for the procedure about to run; token 1 is the command name.
// The procedure opens it with SSTACK or QSTACK.
void stack_command(const std::vector<Token>& tokens);

// Drops the stacked command after the call.
void unstack();

}  // namespace host
