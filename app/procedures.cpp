// Procedure commands: the table of libraries and entries, the loader, and one call of an
// entry with the command stacked and the host's clean-up after it.
#include <dlfcn.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <map>
#include "app/session.h"
#include "support/version.h"
#include "host/koracom.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/files/files.h"
#include "hostlib/memory/memory.h"
#include "hostlib/messages/messages.h"
#include "hostlib/tokens/tokens.h"
#include "hostlib/cases/transform.h"

namespace kora {
namespace {

using OneView = void (*)(void* W);
using TwoViews = void (*)(int32* Wi, real64* Wr);

struct Procedure {
  const char* command;
  const char* library;   // file name, found beside kora or in KORA_LIBDIR
  const char* entry;
  bool two_views;        // entry(int32* Wi, real64* Wr) rather than entry(W)
  const char* version;   // the library's version record, null for the test library
};
constexpr Procedure kProcedures[] = {
    {"MANOVA", "libkoraman.so", "MANOVA", true, "MAN_VERSION"},
    {"MATRIX", "libkoramtc.so", "MATRIX", false, "MTC_VERSION"},
    {"SURVIVAL", "libkorasur.so", "SRSURV", false, "SUR_VERSION"},
    {"NLR", "libkoranlr.so", "NLR", false, "NLR_VERSION"},
    {"CNLR", "libkoranlr.so", "CNLR", false, "NLR_VERSION"},
    {"PROBIT", "libkorapro.so", "PBTCTL", false, "PRO_VERSION"},
};
// The test library, when KORA_TESTPROC names its file.
constexpr Procedure kTestProcedure = {"TESTPROC", nullptr, "TSTPRC", true, nullptr};

const Procedure* find(const std::string& name) {
  for (const Procedure& p : kProcedures)
    if (name == p.command) return &p;
  const char* test = std::getenv("KORA_TESTPROC");
  if (name == kTestProcedure.command && test && *test) return &kTestProcedure;
  return nullptr;
}

std::string exe_dir() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string s(path, static_cast<size_t>(n));
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? "." : s.substr(0, slash);
}

// A library is opened once and kept for the whole run; a failure is remembered with its text.
struct Loaded {
  void* handle = nullptr;
  std::string error;
};

Loaded& load(const Procedure& p) {
  static std::map<std::string, Loaded> libraries;
  std::string key = p.library ? p.library : std::getenv("KORA_TESTPROC");
  auto it = libraries.find(key);
  if (it != libraries.end()) return it->second;
  Loaded& lib = libraries[key];
  std::vector<std::string> paths;
  if (!p.library) {
    paths.push_back(key);
  } else {
    if (const char* dir = std::getenv("KORA_LIBDIR"); dir && *dir) paths.push_back(std::string(dir) + "/" + key);
    paths.push_back(exe_dir() + "/" + key);
    paths.push_back(exe_dir() + "/../" KORA_PRIVATE_LIBDIR "/" + key);   // as installed
  }
  for (const std::string& path : paths) {
    lib.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib.handle) break;
    if (const char* why = ::dlerror()) lib.error = why;
  }
  // A library built for another interface level is refused rather than called.
  if (lib.handle && p.version) {
    const auto* record = static_cast<const VersionRecord*>(::dlsym(lib.handle, p.version));
    if (!record || record->major != kInterfaceLevel) {
      lib.error = key + " has no version record of interface level " + std::to_string(kInterfaceLevel);
      ::dlclose(lib.handle);
      lib.handle = nullptr;
    }
  }
  return lib;
}

}  // namespace

bool is_procedure(const std::string& name) { return find(name) != nullptr; }

bool run_procedure(const CommandText& cmd, const Session& s) {
  const Procedure& p = *find(cmd.tokens.front().text);
  Loaded& lib = load(p);
  if (!lib.handle) return fail(8, lib.error);
  ::dlerror();
  void* entry = ::dlsym(lib.handle, p.entry);
  if (!entry) return fail(9, cmd.tokens.front().text);

  real64* W = host::work_base();
  if (!W) return fail(12);
  refresh_blocks();
  host::stack_command(cmd.tokens);
  CMNGLB.ERRFLG = 0;
  CMNGLB.NOEXEC = s.check ? 1 : 0;
  host::work_call_begin();
  // The nonlinear regressions see the model program's parameters and variables.
  const bool model = std::string(p.entry) == "NLR" || std::string(p.entry) == "CNLR";
  const bool run = !model || host::model_call_begin();
  if (!run) {
    // the model program's errors were reported; the procedure does not run
  } else if (p.two_views) {
    reinterpret_cast<TwoViews>(entry)(reinterpret_cast<int32*>(W), W);
  } else {
    reinterpret_cast<OneView>(entry)(W);
  }
  if (model) host::model_call_end();
  // Whatever the procedure left behind is closed and given back here.
  host::pass_end_call();
  // What the call wrote takes the place of its files only when the call succeeded.
  host::files_end_call(CMNGLB.ERRFLG == 0 && host::error_count() == 0 && !host::attention_seen());
  const int32 leaked = host::work_call_end();
  host::unstack();
  const bool failed = CMNGLB.ERRFLG != 0 || leaked > 0;
  CMNGLB.NOEXEC = 0;
  refresh_blocks();
  return !failed;
}

}  // namespace kora
