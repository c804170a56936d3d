// Registry of message tables; lookups search the tables in registration order.
#include "hostlib/messages/messages.h"
#include "hostlib/messages/msgtable.h"
#include <vector>

namespace host {
namespace {
struct Table {
  const MessageText* entries;
  int32 count;
};
std::vector<Table>& tables() {
  static std::vector<Table> all;  // built before any table registers (function-local static)
  return all;
}
}  // namespace

bool register_messages(const MessageText* entries, int32 count) {
  tables().push_back({entries, count});
  return true;
}

const char* registered_text(int32 number) {
  for (const Table& t : tables())
    for (int32 i = 0; i < t.count; ++i)
      if (t.entries[i].number == number) return t.entries[i].text;
  return nullptr;
}

const char* message_text(int32 number) { return registered_text(number); }

}  // namespace host
