// The kora program: reads a command file, runs host commands and procedure commands in turn.
// An error skips the rest of its command only; the exit status says whether any command failed.
#include <getopt.h>
#include <sys/stat.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include "app/session.h"
#include "app/startup.h"
#include "host/koracom.h"
#include "hostlib/files/files.h"
#include "hostlib/files/output.h"
#include "hostlib/listing/listing.h"
#include "hostlib/charts/svg.h"
#include "hostlib/memory/memory.h"
#include "hostlib/messages/messages.h"
#include "hostlib/tokens/mxinput.h"
#include "hostlib/cases/transform.h"

namespace kora {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 130;   // the shells' status for a run ended by Ctrl-C

constexpr const char* kUsage =
    "Usage: kora [options] [FILE]\n"
    "Runs the commands in FILE, or in standard input when FILE is missing or \"-\".\n"
    "\n"
    "  -o, --output FILE      write the listing to FILE instead of standard output; error\n"
    "                         and warning lines then go to standard error as well\n"
    "  --workspace BYTES      size of the work area (a K, M or G suffix multiplies by 1024s)\n"
    "  --charts DIR           write the charts (SVG files) into DIR (default: beside the\n"
    "                         listing file, or the current folder)\n"
    "  --check                procedures only check their commands and report what they need\n"
    "  --statements           run MATRIX programs in statement mode, one statement at a time\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "Ctrl-C stops the command that runs and ends the run (exit status 130); a second Ctrl-C\n"
    "ends the program at once.\n"
    "Exit status: 0 when every command ran, 1 when a command failed, 2 for a bad invocation.\n";

enum class Kind {
  DataList, BeginData, EndData, Get, Save, MissingValues, VariableLabels, ValueLabels,
  Weight, SplitFile, Set, List, Finish,
  Compute, If, ModelProgram, Derivatives, Constraints
};
struct HostCommand {
  const char* first;
  const char* second;    // "" for one-word commands
  Kind kind;
};
constexpr HostCommand kCommands[] = {
    {"DATA", "LIST", Kind::DataList},         {"BEGIN", "DATA", Kind::BeginData},
    {"END", "DATA", Kind::EndData},           {"GET", "", Kind::Get},
    {"SAVE", "", Kind::Save},                 {"MISSING", "VALUES", Kind::MissingValues},
    {"VARIABLE", "LABELS", Kind::VariableLabels}, {"VALUE", "LABELS", Kind::ValueLabels},
    {"WEIGHT", "", Kind::Weight},             {"SPLIT", "FILE", Kind::SplitFile},
    {"SET", "", Kind::Set},                   {"LIST", "", Kind::List},
    {"FINISH", "", Kind::Finish},
    {"COMPUTE", "", Kind::Compute},           {"IF", "", Kind::If},
    {"MODEL", "PROGRAM", Kind::ModelProgram}, {"DERIVATIVES", "", Kind::Derivatives},
    {"CONSTRAINED", "FUNCTIONS", Kind::Constraints},
};

// A model program's blocks run up to the next command that passes over the cases (a
// procedure, LIST, SAVE) or defines a new active file; settings in between do not end them.
bool ends_model_block(const HostCommand* h) {
  return !h || h->kind == Kind::List || h->kind == Kind::Save || h->kind == Kind::DataList ||
         h->kind == Kind::Get || h->kind == Kind::Finish;
}

const HostCommand* host_command(const CommandText& cmd) {
  const std::vector<Token>& t = cmd.tokens;
  for (const HostCommand& h : kCommands) {
    if (t[0].cls != TK_WORD || t[0].text != h.first) continue;
    if (!*h.second) return &h;
    if (t.size() > 1 && t[1].cls == TK_WORD && t[1].text == h.second) return &h;
  }
  return nullptr;
}

// A host command's first word or a procedure.
bool host_command_word(const std::string& word) {
  for (const HostCommand& h : kCommands)
    if (word == h.first) return true;
  return is_procedure(word);
}

// A word in column 1 that starts a command; inside a MATRIX program any word, since its
// statements are one to a line.
bool command_word(const std::string& word) {
  return host::mx_reading() || host_command_word(word);
}

std::string command_name(const CommandText& cmd, const HostCommand* h) {
  if (h) return *h->second ? std::string(h->first) + " " + h->second : h->first;
  return cmd.tokens[0].text;
}

// One command from the reader, with the lexical error it may carry.
struct Next {
  CommandText cmd;
  std::string error;
  bool valid = false;
};

class Runner {
 public:
  Runner(std::istream& in, Session& s) : reader_(in, command_word), session_(s) {}

  // Runs every command; true when none failed.
  bool run() {
    bool all_ok = true;
    for (;;) {
      Next current;
      if (!take(current)) break;
      if (stopped()) break;
      bool finish = false;
      if (!run_one(current, finish)) all_ok = false;
      if (stopped()) break;
      if (finish) {
        Next after;
        if (!after_noted_ && take(after)) {
          host::command_context("FINISH", after.cmd.line);
          host::report(14, 4, 1, "line " + std::to_string(after.cmd.line));
        }
        break;
      }
    }
    return all_ok;
  }

 private:
  host::CommandReader reader_;
  Session& session_;
  Next ahead_;
  bool after_noted_ = false;   // the text after FINISH was noted already

  // After the stop key the run ends; a stop no command answered is reported here.
  bool stopped() {
    if (!host::attention_seen()) return false;
    if (host::attention_pending()) {
      host::command_context("", 0);
      host::attention_stop();
    }
    return true;
  }

  bool take(Next& n) {
    if (ahead_.valid) {
      n = std::move(ahead_);
      ahead_ = Next();
      return true;
    }
    n.valid = reader_.next(n.cmd, n.error);
    return n.valid;
  }

  // DATA LIST takes a BEGIN DATA that follows it, even when the DATA LIST itself is bad.
  const CommandText* inline_data() {
    if (!ahead_.valid) ahead_.valid = reader_.next(ahead_.cmd, ahead_.error);
    if (!ahead_.valid || !ahead_.error.empty() || ahead_.cmd.tokens.empty()) return nullptr;
    const HostCommand* h = host_command(ahead_.cmd);
    return h && h->kind == Kind::BeginData ? &ahead_.cmd : nullptr;
  }

  bool run_one(Next& n, bool& finish) {
    CommandText& cmd = n.cmd;
    if (cmd.tokens.empty() && n.error.empty()) return true;
    const HostCommand* h = cmd.tokens.empty() ? nullptr : host_command(cmd);
    const std::string name = cmd.tokens.empty() ? "" : command_name(cmd, h);
    host::command_context(name, cmd.line);
    host::command_start(name);
    CMNGLB.ERRFLG = 0;
    if (cmd.noperiod) warn(15, "");
    bool ok = run_command(n, h, finish);
    if (host::error_count() > 0) ok = false;
    return ok;
  }

  bool run_command(Next& n, const HostCommand* h, bool& finish) {
    const CommandText& cmd = n.cmd;
    if (!n.error.empty()) {
      // The inline data of a DATA LIST that could not even be read is passed over.
      if (h && h->kind == Kind::DataList && inline_data()) ahead_ = Next();
      if (h && (h->kind == Kind::DataList || h->kind == Kind::Get)) drop_active_file();
      return fail(cmd.errnum ? cmd.errnum : host::LEX_STRING, n.error);
    }
    if (ends_model_block(h)) host::transform_block_end();
    // Commands that pass over the cases see the pending transformations' results; a new
    // active file drops transformations of the old one.
    if (!h || h->kind == Kind::List || h->kind == Kind::Save) host::transform_flush();
    if (h && (h->kind == Kind::DataList || h->kind == Kind::Get)) host::transform_new_file();
    if (!h) {
      if (cmd.tokens[0].text == "MATRIX") return run_matrix(cmd);
      if (is_procedure(cmd.tokens[0].text)) return run_procedure(cmd, session_);
      return fail(1, cmd.tokens[0].text);
    }
    switch (h->kind) {
      case Kind::DataList: {
        bool used = false;
        const CommandText* data = inline_data();
        const bool ok = cmd_data_list(cmd, data, used);
        if (used) ahead_ = Next();
        if (!ok) drop_active_file();
        return ok;
      }
      case Kind::BeginData:
        return cmd.unterminated ? fail(4) : fail(5, "BEGIN DATA follows no DATA LIST");
      case Kind::EndData: return fail(6);
      case Kind::Get: {
        const bool ok = cmd_get(cmd);
        if (!ok) drop_active_file();
        return ok;
      }
      case Kind::Save: return cmd_save(cmd);
      case Kind::MissingValues: return cmd_missing_values(cmd);
      case Kind::VariableLabels: return cmd_variable_labels(cmd);
      case Kind::ValueLabels: return cmd_value_labels(cmd);
      case Kind::Weight: return cmd_weight(cmd);
      case Kind::SplitFile: return cmd_split_file(cmd);
      case Kind::Set: return cmd_set(cmd, session_);
      case Kind::List: return cmd_list(cmd);
      case Kind::Compute: return cmd_compute(cmd);
      case Kind::If: return cmd_if(cmd);
      case Kind::ModelProgram: return cmd_model_program(cmd);
      case Kind::Derivatives: return cmd_derivatives(cmd);
      case Kind::Constraints: return cmd_constraints(cmd);
      case Kind::Finish:
        finish = true;
        if (cmd.tokens.size() == 1) return true;
        // FINISH without its period takes the lines after it: they are text after the end.
        if (cmd.tokens[1].line > cmd.tokens[0].line) {
          host::report(14, 4, 1, "line " + std::to_string(cmd.tokens[1].line));
          after_noted_ = true;
          return true;
        }
        return fail(5, cmd.tokens[1].text);
    }
    return true;
  }

  // The lines after MATRIX are the program: the procedure reads them through the host's
  // program input, and the command it stopped at without reading (FINISH) runs next.
  bool run_matrix(const CommandText& cmd) {
    host::mx_begin(cmd, [this](CommandText& next) {
      Next n;
      if (!take(n)) return false;
      if (!n.error.empty() && n.cmd.errnum == 0) n.cmd.errnum = host::LEX_STRING;
      next = std::move(n.cmd);
      return true;
    }, host_command_word);
    const bool ok = run_procedure(cmd, session_);
    CommandText unread;
    if (host::mx_end(unread)) {
      ahead_.cmd = std::move(unread);
      ahead_.error.clear();
      ahead_.valid = true;
    }
    return ok;
  }
};

// "1048576", "512K", "64M", "1G".
bool parse_bytes(const std::string& text, int64_t& bytes) {
  if (text.empty()) return false;
  size_t i = 0;
  int64_t value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (value > (INT64_MAX / 10)) return false;
    value = value * 10 + (text[i++] - '0');
  }
  if (i == 0) return false;
  int shift = 0;
  if (i < text.size()) {
    switch (std::toupper(static_cast<unsigned char>(text[i++]))) {
      case 'K': shift = 10; break;
      case 'M': shift = 20; break;
      case 'G': shift = 30; break;
      default: return false;
    }
  }
  if (i != text.size() || value > (INT64_MAX >> shift)) return false;
  bytes = value << shift;
  return true;
}

// Charts go into the folder given, else beside the listing file, named after it; without a
// listing file, into the current folder, named after the command file.
void chart_output(const std::string& folder, const std::string& listing, const std::string& input) {
  const size_t slash = listing.rfind('/');
  const std::string beside = slash == std::string::npos ? "" : listing.substr(0, slash);
  std::string stem = slash == std::string::npos ? listing : listing.substr(slash + 1);
  if (listing.empty() && input != "-") stem = input.substr(input.rfind('/') + 1);
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  host::charts_folder(folder.empty() ? beside : folder);
  host::charts_prefix(stem);
}

int usage_error(const std::string& text) {
  std::fprintf(stderr, "kora: %s\nTry 'kora --help'.\n", text.c_str());
  return kExitUsage;
}

}  // namespace

// The options: one table for getopt_long, one case per option in parse_options.
enum OptionCode { OPT_OUTPUT = 'o', OPT_HELP = 'h', OPT_WORKSPACE = 256, OPT_CHECK, OPT_VERSION,
                  OPT_CHARTS, OPT_STATEMENTS };
constexpr struct option kOptions[] = {
    {"output", required_argument, nullptr, OPT_OUTPUT},
    {"workspace", required_argument, nullptr, OPT_WORKSPACE},
    {"charts", required_argument, nullptr, OPT_CHARTS},
    {"check", no_argument, nullptr, OPT_CHECK},
    {"statements", no_argument, nullptr, OPT_STATEMENTS},
    {"help", no_argument, nullptr, OPT_HELP},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};

struct Invocation {
  std::string input, listing, charts;
  bool have_input = false;
  bool done = false;       // --help or --version: nothing to run
};

// GNU conventions: "-oFILE", "-o FILE", "--output=FILE", "--workspace=N", "--" before a
// file name that starts with "-"; options may follow the file name. Returns 0 or the exit
// status of a bad invocation.
int parse_options(int argc, char** argv, Session& session, Invocation& how) {
  opterr = 0;   // the messages are ours
  optind = 1;
  for (;;) {
    const int previous = optind;
    const int code = getopt_long(argc, argv, ":ho:", kOptions, nullptr);
    if (code == -1) break;
    const std::string given = previous < argc ? argv[previous] : "";
    switch (code) {
      case OPT_OUTPUT: how.listing = optarg; break;
      case OPT_WORKSPACE:
        if (!parse_bytes(optarg, session.workspace))
          return usage_error(std::string("bad work-area size '") + optarg + "'");
        break;
      case OPT_CHARTS: how.charts = optarg; break;
      case OPT_CHECK: session.check = true; break;
      case OPT_STATEMENTS: session.statements = true; break;
      case OPT_HELP:
        std::fputs(kUsage, stdout);
        how.done = true;
        return 0;
      case OPT_VERSION:
        std::printf("kora %s\n", KORA_VERSION);
        how.done = true;
        return 0;
      case ':':
        if (given.rfind("--", 0) == 0) return usage_error(given + " needs a value");
        return usage_error(std::string(1, '-').append(1, static_cast<char>(optopt)).append(" needs a file name"));
      default:
        return usage_error("unknown option '" + given + "'");
    }
  }
  for (int i = optind; i < argc; ++i) {
    if (how.have_input) return usage_error("only one command file may be given");
    how.input = argv[i];
    how.have_input = true;
  }
  return 0;
}

int main(int argc, char** argv) {
  Session session;
  Invocation how;
  if (const int bad = parse_options(argc, argv, session, how); bad != 0 || how.done) {
    if (how.done && std::fflush(stdout) != 0) return kExitFailed;
    return bad;
  }
  const std::string& input = how.input;
  const std::string& listing = how.listing;
  const bool have_input = how.have_input;

  std::ifstream file;
  if (have_input && input != "-") {
    struct stat st {};
    if (::stat(input.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return usage_error("cannot read '" + input + "': it is a directory");
    file.open(input, std::ios::binary);
    if (!file) {
      const std::string why = std::strerror(errno);
      return usage_error("cannot read '" + input + "'" + host::folder_note(input) + ": " + why);
    }
  }
  // The command file is read while the run writes: no output may replace it.
  host::input_begin(have_input ? input : std::string("-"), "the command file");
  std::FILE* out = nullptr;
  host::OutputFile listing_out;
  bool listing_regular = true;
  if (!listing.empty()) {
    host::SaveFileError error;
    if (!listing_out.open(listing, error) || (out = listing_out.stream()) == nullptr) {
      if (error.number == 0) error = {202, listing + ": " + std::strerror(errno)};
      if (error.number != 202)
        return usage_error("Error " + std::to_string(error.number) + ": " +
                           host::message_text(error.number) + " (" + error.detail + ")");
      const std::string why = std::strerror(errno);
      return usage_error("cannot write '" + listing + "'" + host::folder_note(listing) + ": " + why);
    }
    host::listing_file(listing);
    listing_regular = !listing_out.direct();
    host::listing_open(out);
    host::listing_copies(true);
    // The procedures' text output file goes beside the listing unless SET RESULTS names one.
    const size_t slash = listing.find_last_of('/');
    const size_t dot = listing.find_last_of('.');
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    if (listing_regular)
      host::results_default((has_ext ? listing.substr(0, dot) : listing) + "-results.txt");
  }

  // A listing that is not a regular file (a device, a FIFO) has no folder to share.
  chart_output(how.charts, listing_regular ? listing : std::string(),
               have_input ? input : std::string("-"));
  koracom_start();
  host::page_settings(59, 132);
  host::attention_install();
  int status = 0;
  if (!host::work_init(session.workspace)) {
    host::report(12, 2, 3, std::to_string(session.workspace) + " bytes");
    std::fprintf(stderr, "kora: a work area of %lld bytes cannot be set up\n",
                 static_cast<long long>(session.workspace));
    status = kExitUsage;
  } else {
    refresh_blocks();
    CMNGLB.STMODE = session.statements ? 1 : 0;
    Runner runner(have_input && input != "-" ? static_cast<std::istream&>(file) : std::cin, session);
    status = runner.run() ? 0 : kExitFailed;
    if (host::attention_seen()) status = kExitStopped;
  }
  // A listing that could not be written is a failed run, wherever it went.
  if (out) {
    errno = 0;
    const bool bad = std::fflush(out) != 0 || host::listing_failed();
    host::listing_open(nullptr);
    host::SaveFileError error;
    // A listing a command wanted to read as data is left as it was.
    if (host::listing_read()) {
      listing_out.abandon();
      std::fprintf(stderr, "kora: the listing is not written to '%s': the run reads it as data\n",
                   listing.c_str());
      if (status == 0) status = kExitFailed;
    } else if (bad || !listing_out.commit(error)) {
      listing_out.abandon();
      std::fprintf(stderr, "kora: cannot write the listing '%s': %s\n", listing.c_str(),
                   std::strerror(errno != 0 ? errno : EIO));
      if (status == 0) status = kExitFailed;
    }
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || (!out && host::listing_failed())) {
    std::fprintf(stderr, "kora: cannot write the listing to standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    if (status == 0) status = kExitFailed;
  }
  return status;
}

}  // namespace kora

int main(int argc, char** argv) { return kora::main(argc, argv); }
