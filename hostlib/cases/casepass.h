// The case pass as the kora program sees it around a procedure call.
#pragma once

namespace host {

// Ends a pass the procedure left open and gives the case buffer back; harmless when nothing
// is open.
void pass_end_call();

}  // namespace host
