// Files by handle: specifications, text records, the scratch file, saved data files, the
// dictionaries procedures make and the new active file. Each test works in its own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/koractl.h"
#include "hostlib/files/files.h"
#include "hostlib/cases/casepass.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"
#include "file_text.h"

namespace {

host::Variable variable(const char* name, int32 width) {
  host::Variable v;
  host::name8(name, v.name);
  v.width = width;
  return v;
}

real64 text8(const char* s) {
  char chars[8];
  std::memset(chars, ' ', 8);
  std::memcpy(chars, s, std::min<size_t>(std::strlen(s), 8));
  real64 value;
  std::memcpy(&value, chars, 8);
  return value;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class Files : public ::testing::Test {
 protected:
  std::FILE* listing = nullptr;
  std::string dir;
  real64 W[16] = {};

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    host::command_context("TEST", 1);
    CMNGLB.SYSMVL = -DBL_MAX;
    CMNGLB.ERRFLG = 0;
    char tmpl[] = "/tmp/kora-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    host::active().reset();
    CMNDIC.CURDIC = 1;
  }
  void TearDown() override {
    host::files_end_call();
    host::pass_end_call();
    host::active().reset();
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  // The current token, as a procedure's parser leaves it before FILREF.
  void token(int32 cls, const std::string& text) {
    std::memset(CMASYM.TOKTXT, ' ', sizeof CMASYM.TOKTXT);
    std::memcpy(CMASYM.TOKTXT, text.data(), text.size());
    CMNSYM.TOKCLS = cls;
    CMNSYM.TOKLEN = static_cast<int32>(text.size());
    CMNSYM.TOKCOD = 0;
  }
  int32 refer(const std::string& path, int32 mode, int32 kind = 15) {
    token(TK_STRING, path);
    int32 handle = 0, err = -1;
    FILREF(handle, mode, 0, kind, err);
    EXPECT_EQ(err, 0);
    EXPECT_GT(handle, 0);
    return handle;
  }
  int32 open(int32 handle, int32 kind, int32 mode) {
    std::memset(&CMNIO, 0, sizeof CMNIO);
    CMNIO.FKIND = kind;
    int32 status = -1;
    FOPEN2(handle, mode, status);
    return status;
  }
  bool reported(int32 number) {
    return file_text(listing).find(" " + std::to_string(number) + ":") != std::string::npos;
  }
  int count(const std::string& what) {
    std::string all = file_text(listing);
    int n = 0;
    for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
    return n;
  }
  // Active file: X (numeric), S (A8), Y (numeric); three cases.
  void small_active() {
    host::ActiveFile& file = host::active();
    file.defined = true;
    file.dict.add(variable("X", 0));
    file.dict.add(variable("S", 8));
    file.dict.add(variable("Y", 0));
    file.data = {1, text8("one"), 10, 2, text8("two"), 20, 3, text8("three"), 30};
    file.ncases = 3;
    CMNDIC.CURDIC = 1;
    DICGNV(W);
  }
};

TEST_F(Files, SpecificationsGiveOneHandlePerPath) {
  int32 a = refer(dir + "/a.txt", 1);
  int32 b = refer(dir + "/b.txt", 2);
  EXPECT_NE(a, b);
  EXPECT_EQ(refer(dir + "/a.txt", 2), a);            // the same file, the same handle
  EXPECT_NE(a, kActiveHandle);
  EXPECT_NE(b, kActiveHandle);

  // A name stands for the file of that name in lower case; FINFO finds it by its name.
  token(TK_WORD, "MYDATA");
  int32 byname = 0, err = -1;
  FILREF(byname, 1, 0, 15, err);
  EXPECT_EQ(err, 0);
  char name[8];
  FINFO2(byname, name);
  EXPECT_EQ(std::string(name, 8), "MYDATA  ");
  EXPECT_EQ(std::string(CMNIO.IONAME, 6), "mydata");
  EXPECT_EQ(CMNIO.FKIND, 0);                        // defined, not open
  int32 found = 0;
  FINFO(found, "MYDATA  ");
  EXPECT_EQ(found, byname);
  EXPECT_EQ(CMNSYM.TOKCLS, TK_WORD);                // the token was not passed over
}

TEST_F(Files, SpecificationErrorsAreMessageNumbers) {
  struct Case { int32 cls; const char* text; int32 kind; int32 err; };
  const Case cases[] = {
      {TK_NUMBER, "12", 15, 205},   // a number is no file
      {TK_END, "", 15, 205},        // nothing left in the command
      {TK_STRING, "x.csv", 7, 208}, // a kind the host has no files of
  };
  for (const Case& c : cases) {
    token(c.cls, c.text);
    int32 handle = -1, err = 0;
    FILREF(handle, 1, 0, c.kind, err);
    EXPECT_EQ(err, c.err) << c.text;
    EXPECT_EQ(handle, 0) << c.text;
  }
  char name[8];
  FINFO2(4711, name);
  EXPECT_EQ(CMNIO.FKIND, -1);                       // undefined
  flag ok = 1;
  FVERFY(4711, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);                      // the callers report, not FILREF
}

TEST_F(Files, TextRecordsRoundTripAndStepBack) {
  int32 h = refer(dir + "/t.txt", 2);
  ASSERT_EQ(open(h, 1, 2), 0);
  int32 code = -1;
  FCLCHN(W, h, code);
  EXPECT_EQ(code, 0);
  FCPMV(h, "1 2 3", 5);
  FCPMV(h, "four", 4);
  FICLOS(h);
  host::output_settle(dir + "/t.txt");              // what a call wrote, as its end leaves it
  EXPECT_EQ(slurp(dir + "/t.txt"), "1 2 3\nfour\n");

  flag ok = 0;
  FVERFY(h, ok);
  EXPECT_EQ(ok, 1);
  ASSERT_EQ(open(h, 1, 1), 0);
  char rec[8];
  flag end = 1;
  FCGMC(h, rec, 8, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(std::string(rec, 8), "1 2 3   ");        // blank-padded
  FCBSP(h);                                        // read it again
  FCGMC(h, rec, 3, end);
  EXPECT_EQ(std::string(rec, 3), "1 2");            // cut at the length asked for
  FCGMC(h, rec, 8, end);
  EXPECT_EQ(std::string(rec, 8), "four    ");
  // The end-of-file test reads and steps back: the end must stay the end.
  FCGMC(h, rec, 1, end);
  EXPECT_EQ(end, 1);
  FCBSP(h);
  FCGMC(h, rec, 8, end);
  EXPECT_EQ(end, 1);
  FCBSP(h);
  FCBSP(h);                                        // back over "four"
  FCGMC(h, rec, 8, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(std::string(rec, 4), "four");
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

TEST_F(Files, CarriageReturnsOfOtherSystemsAreNotData) {
  std::ofstream(dir + "/crlf.txt", std::ios::binary) << "ab\r\ncd";
  int32 h = refer(dir + "/crlf.txt", 1);
  ASSERT_EQ(open(h, 1, 1), 0);
  char rec[4];
  flag end = 1;
  FCGMC(h, rec, 4, end);
  EXPECT_EQ(std::string(rec, 4), "ab  ");
  FCGMC(h, rec, 4, end);
  EXPECT_EQ(end, 0);                                // a last line without its end
  EXPECT_EQ(std::string(rec, 4), "cd  ");
}

TEST_F(Files, OpenFailuresAndMisuse) {
  int32 missing = refer(dir + "/none.txt", 1);
  EXPECT_EQ(open(missing, 1, 1), 200);
  char name[8];
  FINFO2(missing, name);
  EXPECT_EQ(CMNIO.FKIND, 0);                        // still not open
  int32 code = 0;
  FCLCHN(W, missing, code);
  EXPECT_NE(code, 0);

  int32 h = refer(dir + "/w.txt", 2);
  ASSERT_EQ(open(h, 1, 2), 0);
  EXPECT_EQ(open(h, 1, 1), 33);                     // open for writing: not for reading too
  EXPECT_EQ(open(h, 9, 2), 208);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);

  // Reading a file open for writing is reported once, however often it is tried.
  char rec[4];
  flag end = 0;
  for (int k = 0; k < 3; ++k) FCGMC(h, rec, 4, end);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(count(" 207:"), 1);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);

  // An unwritable place fails at the open with the reason.
  int32 bad = refer(dir + "/no/such/dir/x.txt", 2);
  EXPECT_EQ(open(bad, 1, 2), 202);
  FIOER1(bad, 202, -4);
  EXPECT_NE(file_text(listing).find("no/such/dir/x.txt"), std::string::npos);
}

TEST_F(Files, ScratchFileOfDirectBlocks) {
  const int32 h = CMNSYS.SCRHDL;
  char name[8];
  FINFO2(h, name);
  ASSERT_EQ(CMNIO.FKIND, 0);                        // the host's handle exists before use
  std::memset(&CMNIO.FKIND, 0, 86 * 4);
  CMNIO.IORECL = 1024;
  CMNIO.FKIND = 4;
  int32 err = -1;
  FOPEN2(h, 2, err);
  ASSERT_EQ(err, 0);
  real64 block[128];
  for (int32 b = 1; b <= 100; ++b) {
    for (int32 k = 0; k < 128; ++k) block[k] = b * 1000 + k;
    int32 status = -1;
    FDLOAD(h, block, 128, 8, status);
    ASSERT_EQ(status, 0);
  }
  FINFO2(h, name);
  CMNIO.FKIND = 5;
  FOPEN2(h, 2, err);
  ASSERT_EQ(err, 0);

  for (int32 k = 0; k < 128; ++k) block[k] = -k;
  FDUPDT(h, block, 128, 8, 7);
  real64 back[128];
  FDREAD(h, back, 128, 8, 7, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(back[5], -5.0);
  FDREAD(h, back, 128, 8, 100, err);               // the last block keeps what was loaded
  ASSERT_EQ(err, 0);
  EXPECT_EQ(back[127], 100127.0);
  FDREAD(h, back, 128, 8, 8, err);
  EXPECT_EQ(back[0], 8000.0);

  for (int32 outside : {0, 101, -3}) {
    FDREAD(h, back, 128, 8, outside, err);
    EXPECT_EQ(err, 209) << outside;
  }
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  FDUPDT(h, block, 128, 8, 101);                   // no status to give back: reported
  EXPECT_TRUE(reported(209));
  host::files_end_call();                          // a call's scratch file does not outlive it
  FINFO2(h, name);
  EXPECT_EQ(CMNIO.FKIND, 0);
}

TEST_F(Files, SavedFileRoundTripWithCasesInPieces) {
  small_active();
  const std::string path = dir + "/out.csv";
  int32 h = refer(path, 2, 9);
  ASSERT_EQ(open(h, 0, 2), 0);                      // a cleared kind: as named, a saved file
  SVDIC(h, CMNSYS.SVOPTW, 1, 0, W);
  // One case in three writes, as a procedure writes split values, estimates, then one more.
  const real64 x[] = {7.5};
  const real64 s[] = {text8("a,b\"c")};
  const real64 y[] = {CMNGLB.SYSMVL};
  for (int k = 0; k < 2; ++k) {
    FBWRIT(h, x, 1, 8, 1);
    FBWRIT(h, s, 1, 8, 1);
    FBWRIT(h, y, 1, 8, 1);
  }
  FICLOS(h);
  host::output_settle(path);
  EXPECT_EQ(slurp(path), "X,S,Y\r\n7.5,\"a,b\"\"c\",\r\n7.5,\"a,b\"\"c\",\r\n");
  EXPECT_EQ(CMNGLB.ERRFLG, 0);

  // Read back: the file's dictionary becomes current; a read may span cases.
  flag opened = 0;
  int32 status = -1;
  SFOPRD(h, opened, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(opened, 1);
  CMNDIC.CURDIC = 0;
  flag ok = 0;
  int32 header[4] = {-1, -1, -1, -1};
  char label[64];
  int32 err = -1;
  SFDICR(h, 1, 1, 0, ok, header, label, err, W);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(header[0], 3);
  EXPECT_EQ(header[2], 2);
  EXPECT_EQ(header[3], 0);
  EXPECT_GT(CMNDIC.CURDIC, 1);
  EXPECT_EQ(CMNDIC.NVALS, 3);
  int32 index = 0;
  DICSCH(index, "S       ", W);
  EXPECT_EQ(index, 2);
  DICGET(index, W);
  EXPECT_GT(CMNDIC.VARTYP, 0);

  real64 both[6];
  flag end = 1;
  FBREAD(h, both, 6, 8, 1, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(both[3], 7.5);
  EXPECT_EQ(std::memcmp(&both[4], &s[0], 8), 0);
  EXPECT_EQ(both[5], CMNGLB.SYSMVL);
  FBREAD(h, both, 1, 8, 1, end);
  EXPECT_EQ(end, 1);

  // Case by case into mapped slots: file value 1 -> slot 2, values 2 and 3 passed over.
  FRWIND(h);
  real64 slots[4] = {0, 0, 0, 0};
  const int32 runs[] = {2, 1, 2};
  FBPRD(h, slots, runs, 1, 8, 0, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(slots[1], 7.5);
  EXPECT_EQ(slots[0], 0.0);
  FBPRD(h, slots, runs, 1, 8, 0, end);
  EXPECT_EQ(end, 0);
  FBPRD(h, slots, runs, 1, 8, 0, end);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

TEST_F(Files, SavedFileErrors) {
  small_active();
  // A case left incomplete is not written as if whole.
  int32 h = refer(dir + "/part.csv", 2, 9);
  ASSERT_EQ(open(h, 2, 2), 0);
  SVDIC(h, 0, 1, 0, W);
  const real64 v[] = {1, text8("x"), 2, 3};
  FBWRIT(h, v, 4, 8, 1);
  FICLOS(h);
  EXPECT_TRUE(reported(210));
  host::output_settle(dir + "/part.csv");
  EXPECT_EQ(slurp(dir + "/part.csv"), "X,S,Y\r\n1,\"x\",2\r\n");

  // A file that is not a saved data file: the status is the message, with the file named.
  CMNGLB.ERRFLG = 0;
  std::ofstream(dir + "/bad.csv") << "A,B\n1,2,3\n";
  int32 bad = refer(dir + "/bad.csv", 1, 9);
  flag opened = 1;
  int32 status = 0;
  SFOPRD(bad, opened, status);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(status, 204);
  ERROR(status, 1, 3);
  EXPECT_NE(file_text(listing).find("bad.csv"), std::string::npos);

  // Writing through a handle open for reading, and a run that does not fit the case.
  CMNGLB.ERRFLG = 0;
  std::ofstream(dir + "/good.csv") << "A,B\n1,2\n";
  int32 good = refer(dir + "/good.csv", 1, 9);
  SFOPRD(good, opened, status);
  ASSERT_EQ(status, 0);
  FBWRIT(good, v, 1, 8, 1);
  EXPECT_TRUE(reported(207));
  real64 slots[4];
  const int32 runs[] = {1, 3, 0};
  flag end = 0;
  FBPRD(good, slots, runs, 1, 8, 0, end);
  EXPECT_EQ(end, 1);
  EXPECT_TRUE(reported(12301));
}

TEST_F(Files, ScratchDictionaryJoinsTheActiveFile) {
  small_active();
  int32 scratch = 0;
  DICRDI(scratch, W);
  ASSERT_GT(scratch, 1);
  const int32 list[] = {3};
  flag failed = 1;
  DICRDA(1, list, 4, scratch, failed, W);            // Y copied, with its attributes
  EXPECT_EQ(failed, 0);
  DICRDA(1, list, 0, scratch, failed, W);            // twice is a clash
  EXPECT_EQ(failed, 1);

  CMNDIC.CURDIC = scratch;
  int32 index = 0;
  DICSCH(index, "Y       ", W);
  EXPECT_EQ(index, 1);
  // A new variable in the scratch dictionary: the active file does not grow yet.
  std::memcpy(CMADIC.VARNAM, "PRED    ", 8);
  CMNDIC.VARTYP = CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
  CMNDIC.PRTFMT = CMNDIC.WRTFMT = DIFENC(5, 8, 2);
  DICPUT(0, 0, W);
  EXPECT_EQ(CMNDIC.NVALS, 2);
  EXPECT_EQ(host::active().dict.nvals(), 3);
  CMNDIC.CURDIC = 1;

  // Y is in the active file already: joining it is refused as a whole.
  DICRDC(W, scratch);
  EXPECT_TRUE(reported(101));
  EXPECT_EQ(host::active().dict.nvals(), 3);
  CMNGLB.ERRFLG = 0;

  int32 fresh = 0;
  DICRDI(fresh, W);
  CMNDIC.CURDIC = fresh;
  DICPUT(0, 0, W);                                   // PRED, still the current entry
  CMNDIC.CURDIC = 1;
  DICRDC(W, fresh);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  const host::ActiveFile& file = host::active();
  ASSERT_EQ(file.dict.nvals(), 4);
  EXPECT_EQ(file.data[3], CMNGLB.SYSMVL);            // every case starts missing

  // What the procedure writes into the new slot during a pass stays in each case.
  ASSERT_TRUE(host::work_init(int64_t{1} << 20));
  real64* work = host::work_base();
  OBINIT(work);
  OBPINI(work);
  for (;;) {
    OBSERV(work);
    if (CMNGLB.EOGRP || CMNGLB.EODATA) break;
    real64* c = work + CMNGLB.CASEIX - 1;
    c[3] = c[0] * 100 + c[2];                        // X * 100 + Y
  }
  OBPEND(work);
  EXPECT_EQ(file.data[3], 110.0);
  EXPECT_EQ(file.data[7], 220.0);
  EXPECT_EQ(file.data[11], 330.0);
  EXPECT_EQ(file.data[2], 10.0);                     // the file's own values untouched
  host::files_end_call();
  int32 stale = 0;
  CMNDIC.CURDIC = fresh;                             // dropped with the call
  DICSCH(stale, "PRED    ", W);
  EXPECT_EQ(stale, 0);
}

TEST_F(Files, NewActiveFileFromCasesWritten) {
  small_active();
  int32 dict = 0;
  DICRDI(dict, W);
  CMNDIC.CURDIC = dict;
  for (const char* n : {"COL1    ", "COL2    "}) {
    std::memcpy(CMADIC.VARNAM, n, 8);
    CMNDIC.VARTYP = CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
    CMNDIC.PRTFMT = CMNDIC.WRTFMT = DIFENC(5, 8, 2);
    DICPUT(0, 0, W);
  }
  CMNDIC.CURDIC = 1;
  char name[8];
  FINFO2(CMNSYS.ACTHDL, name);
  ASSERT_EQ(CMNIO.FKIND, 0);
  std::memset(&CMNIO, 0, 16);
  CMNIO.FKIND = 2;
  FIOPEN(CMNSYS.ACTHDL, 2);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  const real64 rows[] = {1, 2, 3, 4, 5, 6};
  for (int r = 0; r < 3; ++r) FBWRIT(CMNSYS.ACTHDL, rows + 2 * r, 2, 8, 1);
  EXPECT_EQ(host::active().dict.nvals(), 3);         // not replaced before OBNEWF
  const int32 ins[4] = {};
  OBNEWF(W, dict, 0, 0, ins, -1, 1);
  CMNGLB.NSPLIT = 0;
  CMNGLB.WGTVAR = 0;
  TRFLSV(W);
  const host::ActiveFile& file = host::active();
  ASSERT_EQ(file.dict.nvals(), 2);
  EXPECT_EQ(file.ncases, 3);
  EXPECT_EQ(file.data[5], 6.0);
  EXPECT_EQ(file.dict.vars[1].trimmed(), "COL2");
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

TEST_F(Files, ResultsFileIsWrittenThenAppended) {
  host::results_path(dir + "/tables.txt");
  BCD2IN(W);
  ASSERT_GT(CMNGLB.WRTUNT, 0);
  FCPMV(CMNGLB.WRTUNT, "10 first", 8);
  BCD2X();
  host::files_end_call();
  BCD2IN(W);                                        // a later command of the run adds to it
  FCPMV(CMNGLB.WRTUNT, "40", 2);
  char name[8];
  FINFO2(CMNGLB.WRTUNT, name);
  EXPECT_EQ(std::string(CMNIO.IONAME, (dir + "/tables.txt").size()), dir + "/tables.txt");
  BCD2X();
  host::files_end_call();
  EXPECT_EQ(slurp(dir + "/tables.txt"), "10 first\n40\n");
  host::results_path("");
}

}  // namespace
