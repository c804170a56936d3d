// The version record every procedure library exports for the host.
#pragma once
#include "host/koratypes.h"

#define KORA_EXPORT __attribute__((visibility("default")))

// The interface level a host and its procedure libraries must share.
constexpr int32 kInterfaceLevel = 60001;

struct VersionRecord {
  int32 major;        // 60001
  int32 minor;        // 60001
  int32 release;      // 105
  char built[21];     // "Mon dd yyyy hh:mm:ss" and a NUL
};

#define KORA_VERSION_RECORD {60001, 60001, 105, __DATE__ " " __TIME__}
