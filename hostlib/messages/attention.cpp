// The user's stop key: SIGINT sets a flag that ATNJMP (and the host commands) poll; nothing
// ever jumps, so every procedure still runs its clean-up. The run then ends. A second stop
// before the poll ends the program at once.
#include <csignal>
#include "host/ctl/messages.h"
#include "hostlib/messages/messages.h"

namespace {

constexpr int32 USER_STOP = 11;
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t stop_seen = 0;   // a stop was asked for during the run

extern "C" void on_interrupt(int) {
  if (stop_requested) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  stop_requested = 1;
  stop_seen = 1;
}

}  // namespace

namespace host {
bool attention_pending() { return stop_requested != 0; }
bool attention_seen() { return stop_seen != 0; }

bool attention_stop() {
  if (!stop_requested) return false;
  stop_requested = 0;
  ERROR(USER_STOP, 1, 3);
  return true;
}

void attention_install() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}
}  // namespace host

void ATNJMP(void* W) {
  if (stop_requested) host::attention_stop();
}
