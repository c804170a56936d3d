// The case pass as the kora program sees it around a procedure call.
#pragma once

namespace host {

// Ends a pass the procedure left open and gives the case buffer back; harmless when nothing
// is open.
void pass_end_call();

// The missing-value rules QAMISS and QLMISS resolved are to be looked up again: a
// dictionary entry changed in place, or the scratch dictionaries went.
void missing_rules_changed();

}  // namespace host
