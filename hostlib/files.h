// The files a procedure opens through the host, as the kora program sees them.
#pragma once

namespace host {

// Closes every file the procedure left open (the work file among them).
void files_end_call();

}  // namespace host
