// The user's stop key: SIGINT sets a flag that ATNJMP polls; nothing ever jumps, so every
// procedure still runs its clean-up. A second stop before the poll ends the program.
#include <csignal>
#include "host/ctl/messages.h"
#include "hostlib/messages.h"

namespace {

constexpr int32 USER_STOP = 11;
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void on_interrupt(int) {
  if (stop_requested) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  stop_requested = 1;
}

}  // namespace

namespace host {
void attention_install() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}
}  // namespace host

void ATNJMP(void* W) {
  if (!stop_requested) return;
  stop_requested = 0;
  ERROR(USER_STOP, 1, 3);
}
