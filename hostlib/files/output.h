// Where every writer's bytes go: the one place that decides how a named file is written.
//
// A regular file (or a name no file has yet) is written under a temporary name beside it and
// renamed over it when the writer commits, so a failure leaves the file as it was; its
// permission bits survive. A symbolic link is followed and its final target written so (the
// link stays a link). A device, FIFO or anything else that is not a regular file is written
// directly and never replaced. A file the run reads (the command file, a text file open for
// reading) or the listing is refused with message 245.
#pragma once
#include <sys/types.h>
#include <cstdio>
#include <memory>
#include <string>
#include "hostlib/files/csvfile.h"

namespace host {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { abandon(); }

  // Opens `path` for writing; with `keep`, what the file holds now comes first (appending).
  bool open(const std::string& path, SaveFileError& error, bool keep = false);
  // Reopens a finished but uncommitted output to write more after what it holds.
  bool resume(SaveFileError& error);

  int fd() const { return fd_; }
  std::FILE* stream();               // a buffered stream over fd(), made on first use
  bool direct() const { return direct_; }
  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }
  const std::string& writing() const { return direct_ ? target_ : temp_; }

  // Flushes and closes; false with `error` filled when what was written did not all arrive.
  bool finish(SaveFileError& error);
  // finish(), then the temporary file takes the target's place.
  bool commit(SaveFileError& error);
  // Closes and removes the temporary file; the target is left as it was.
  void abandon();

 private:
  std::string path_, target_, temp_;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  bool direct_ = false;
  bool open_ = false;                // temp_ exists and is ours
};

// Whether `path` could be written as OutputFile::open would, without writing anything.
bool output_possible(const std::string& path, SaveFileError& error);

// Outputs a procedure finished during its call wait here until the call ends: kept when
// it succeeded, abandoned when it failed.
void output_hold(std::unique_ptr<OutputFile> out);
std::unique_ptr<OutputFile> output_take(const std::string& path);   // a held one, or null
void output_settle(const std::string& path);   // a held output of `path` is committed now
void outputs_end_call(bool keep);

// The files the run reads while it runs, which no output may replace.
// By name ("-" is standard input); `what` says what it is in message 245.
void input_begin(const std::string& path, const std::string& what);
void input_end(const std::string& path);
// The listing: no output replaces it and no command reads it.
void listing_file(const std::string& path);
// Whether `path` names the listing, `error` then filled with message 246.
bool reads_listing(const std::string& path, SaveFileError& error);
bool listing_read();   // a command named the listing as data: the file is kept, not written

}  // namespace host
