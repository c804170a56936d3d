// Start values of the shared data blocks, set once before the first command.
#pragma once

namespace kora {

// Machine constants, the system-missing value, locale and plot characters, the listing unit.
void koracom_start();

}  // namespace kora
