// Matrix-format files: rows written by the row routines read back exactly through the input
// routines, group by group; the active file as output and input; the layout and row errors of
// both sides as numbered messages; and files of the matrix language's MSAVE and MGET.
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
#include "hostlib/cases/casepass.h"
#include "hostlib/files/files.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/messages/messages.h"
#include "hostlib/dictionary/state.h"
#include "file_text.h"

namespace {

// The kora program beside this test program (both are built into one folder).
std::string kora_path() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::string();
  std::string dir(self, static_cast<size_t>(n));
  return dir.substr(0, dir.rfind('/')) + "/kora";
}

}  // namespace

#define KORA_BIN kora_path()
#include "kora_run.h"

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

std::string word(real64 value) {
  std::string s(reinterpret_cast<const char*>(&value), 8);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The numbers printed under a matrix's title line.
std::vector<double> printed(const koratest::Result& r, const std::string& title) {
  std::vector<double> values;
  size_t k = 0;
  while (k < r.lines.size() && r.lines[k] != title) ++k;
  for (++k; k < r.lines.size(); ++k) {
    std::istringstream in(r.lines[k]);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    if (row.empty()) break;
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

constexpr int64_t kWork = 1 << 16;

// One record as a reader sees it.
struct Row {
  real64 group;
  std::string type;
  real64 factor;
  std::string varname;
  std::vector<real64> values;
  bool operator==(const Row& o) const {
    return group == o.group && type == o.type && factor == o.factor && varname == o.varname &&
           values == o.values;
  }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  out << r.group << " " << r.type << " " << r.factor << " " << r.varname;
  for (real64 v : r.values) out << " " << v;
  return out;
}

class MtxFiles : public ::testing::Test {
 protected:
  std::FILE* listing = nullptr;
  std::string dir;
  real64* W = nullptr;
  real64 M = 0;   // system-missing
  int64_t room = 0;   // the largest block a fresh work area gives

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    host::command_context("TEST", 1);
    ASSERT_TRUE(host::work_init(kWork));
    W = host::work_base();
    for (room = kWork; room > 0; room -= 8) {
      const int32 loc = host::host_block(room);
      if (loc == 0) continue;
      host::host_release(loc);
      break;
    }
    CMNGLB.SYSMVL = M = -DBL_MAX;
    CMNGLB.ERRFLG = 0;
    CMNGLB.NSPLIT = 0;
    CMNGLB.WGTVAR = 0;
    char tmpl[] = "/tmp/kora-mtx-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    host::active().reset();
    CMNDIC.CURDIC = 1;
    MTXINI();
  }
  void TearDown() override {
    MTXINI();
    host::files_end_call();
    host::pass_end_call();
    host::active().reset();
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
    CMNGLB.NSPLIT = 0;
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  int32 refer(const std::string& path, int32 mode) {
    std::memset(CMASYM.TOKTXT, ' ', sizeof CMASYM.TOKTXT);
    std::memcpy(CMASYM.TOKTXT, path.data(), path.size());
    CMNSYM.TOKCLS = TK_STRING;
    CMNSYM.TOKLEN = static_cast<int32>(path.size());
    CMNSYM.TOKCOD = 0;
    int32 handle = 0, err = -1;
    FILREF(handle, mode, 0, 9, err);
    EXPECT_EQ(err, 0);
    return handle;
  }
  bool reported(int32 number) {
    return file_text(listing).find(" " + std::to_string(number) + ":") != std::string::npos;
  }
  bool says(const std::string& text) { return file_text(listing).find(text) != std::string::npos; }
  // Nothing of the work area is held: the whole of it can be had again.
  bool work_free() {
    const int32 loc = host::host_block(room);
    if (loc == 0) return false;
    host::host_release(loc);
    return true;
  }

  // Active file: G (split), A (factor), X, Y, S (string).
  void active_file() {
    host::ActiveFile& file = host::active();
    file.reset();
    file.defined = true;
    for (const char* n : {"G", "A", "X", "Y"}) file.dict.add(variable(n, 0));
    file.dict.add(variable("S", 8));
    file.data = {1, 1, 2.0, 3.0, text8("s")};
    file.ncases = 1;
    CMNDIC.CURDIC = 1;
    DICGNV(W);
  }
  int32 index(const char* name) {
    char key[8];
    host::name8(name, key);
    int32 k = 0;
    DICSCH(k, CText(key, 8), W);
    return k;
  }

  // The named input, as the matrix input check opens it: its dictionary in MTIDIC.
  bool open_input(const std::string& path) {
    const int32 h = refer(path, 1);
    std::memset(&CMNIO, 0, 16);
    CMNIO.FKIND = 2;
    CMNMTI.MTIUNT = h;
    FIOPEN(h, 1);
    if (CMNGLB.ERRFLG) return false;
    const int32 kept = CMNDIC.CURDIC;
    CMNDIC.CURDIC = 0;
    flag ok = 0;
    int32 header[4];
    char label[64];
    int32 err = -1;
    SFDICR(h, 1, 1, 0, ok, header, label, err, W);
    CMNMTI.MTIDIC = CMNDIC.CURDIC;
    CMNDIC.CURDIC = kept;
    return ok && err == 0;
  }

  // Every record of the input, read group by group as the matrix input reader does; the
  // group values are those the routines made current.
  std::vector<std::vector<Row>> read_groups(int32 nfactor, int32 ndep) {
    std::vector<std::vector<Row>> groups;
    const int32 r = CMNMTI.MTI092;
    for (int guard = 0; !CMNMTI.MTXEOF && guard < 100; ++guard) {
      std::vector<Row> rows;
      while (!CMNMTI.MTXEOF && QMXSSF(W)) {
        Row row;
        row.group = r > 1 ? CMNMTI.MTIGRP[0] : 0.0;
        real64 t = 0, f = M, name = 0, scratch = 0;
        flag err = 1;
        MTXOBV(W, r, 1, &t, 0, err);
        EXPECT_EQ(err, 0);
        if (nfactor > 0) MTXOBV(W, r + 1, 1, &f, 0, err);
        MTXOBV(W, r + nfactor + 1, 1, &name, 0, err);
        row.values.resize(static_cast<size_t>(ndep));
        MTXOBV(W, r + nfactor + 2, ndep, row.values.data(), 0, err);
        EXPECT_EQ(err, 0);
        row.type = word(t);
        // The record is in the work area as well, position p at element MTI072 + p - 1.
        EXPECT_EQ(word(W[CMNMTI.MTI072 + r - 2]), row.type);
        row.factor = f;
        row.varname = word(name);
        rows.push_back(row);
        MTXOBV(W, r, 1, &scratch, 1, err);
        EXPECT_EQ(err, 0);
      }
      groups.push_back(rows);
    }
    return groups;
  }
};

// A split variable, a factor and two variables: two groups of N, MEAN, STDDEV and CORR rows.
// Values that a printed form would round (a large offset, a third, a tiny deviation) come
// back bit for bit; pooled rows carry no factor value.
TEST_F(MtxFiles, NamedFileRoundTripByGroups) {
  active_file();
  const std::string path = dir + "/cells.csv";
  CMNGLB.NSPLIT = 1;
  CMNGLB.SPLVAR[0] = index("G");
  CMNMTX.MTXUNT = refer(path, 2);
  CMNMTX.MTXACT = 0;
  const int32 factors[] = {index("A")};
  MTXMRD(2, W, 1, factors, -4);
  ASSERT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
  for (const char* n : {"X", "Y"}) {
    flag missing = 1;
    MTXVAR(index(n), missing, W);
    EXPECT_EQ(missing, 0);
  }
  MTXDIC(W);
  int32 code = -1;
  FCLCHN(W, CMNMTX.MTXUNT, code);
  ASSERT_EQ(code, 0);

  const real64 pooled[] = {M}, cell1[] = {1}, cell2[] = {2};
  const real64 third = 1.0 / 3.0, big = 1e6 + 0.1;
  int32 w = 0;
  auto values = [&](std::initializer_list<real64> xs) {
    for (real64 x : xs) MTXVOB(x, W);
    MTXWRT(W);
  };
  CMNGLB.SPLVAL[0] = 1;
  MTXNOC(0, 0, w, W, 1, pooled);
  values({5, 5});
  MTXMEA(W, 1, cell1);
  values({big, third});
  MTXNOC(0, 0, w, W, 1, cell1);
  values({2.5, 2.5});
  MTXSTD(W, 1, pooled);
  values({0.25, 1e-9});
  MTXCRR(1, "CORR    ", W, 1, pooled);
  values({1, -0.375});
  MTXCRR(2, "CORR    ", W, 1, pooled);
  values({-0.375, 1});
  CMNGLB.SPLVAL[0] = 2;
  MTXNOC(0, 0, w, W, 1, pooled);
  values({3, 3});
  MTXMEA(W, 1, cell2);
  values({-4, 7});
  MTXCLS(W);
  host::output_settle(path);   // as the end of the call leaves it
  ASSERT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
  EXPECT_EQ(slurp(path),
            "G,ROWTYPE_,A,VARNAME_,X,Y\r\n"
            "1,\"N\",,\"\",5,5\r\n"
            "1,\"MEAN\",1,\"\",1000000.1,0.3333333333333333\r\n"
            "1,\"N\",1,\"\",2.5,2.5\r\n"
            "1,\"STDDEV\",,\"\",0.25,1e-09\r\n"
            "1,\"CORR\",,\"X\",1,-0.375\r\n"
            "1,\"CORR\",,\"Y\",-0.375,1\r\n"
            "2,\"N\",,\"\",3,3\r\n"
            "2,\"MEAN\",2,\"\",-4,7\r\n");

  ASSERT_TRUE(open_input(path));
  EXPECT_EQ(QMXSVM(W), 1);
  flag failed = 1;
  MTXOPN(W, failed);
  ASSERT_EQ(failed, 0) << file_text(listing);
  EXPECT_EQ(CMNMTI.MTI092, 2);
  EXPECT_EQ(CMNMTI.MTINVL, 6);
  ASSERT_GT(CMNMTI.MTI072, 1);
  // The first record sits in the work area, its group value first.
  EXPECT_EQ(W[CMNMTI.MTI072 - 1], 1.0);
  EXPECT_EQ(word(W[CMNMTI.MTI072]), "N");
  const std::vector<std::vector<Row>> want = {
      {{1, "N", M, "", {5, 5}},
       {1, "MEAN", 1, "", {big, third}},
       {1, "N", 1, "", {2.5, 2.5}},
       {1, "STDDEV", M, "", {0.25, 1e-9}},
       {1, "CORR", M, "X", {1, -0.375}},
       {1, "CORR", M, "Y", {-0.375, 1}}},
      {{2, "N", M, "", {3, 3}}, {2, "MEAN", 2, "", {-4, 7}}}};
  EXPECT_EQ(read_groups(1, 2), want);
  EXPECT_EQ(CMNGLB.SPLVAL[0], 2.0);
  // At the end nothing more is read, and the record's block has gone back.
  real64 x = 0;
  flag err = 0;
  MTXOBV(W, 1, 1, &x, 0, err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(QMXSSF(W), 0);
  EXPECT_TRUE(work_free());
  EXPECT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
}

// Output to the active file without factors: the rows become the new active file (split by
// the same variable), which then reads back as matrix input through a case pass, both groups.
TEST_F(MtxFiles, ActiveFileOutputThenInput) {
  active_file();
  CMNGLB.NSPLIT = 1;
  CMNGLB.SPLVAR[0] = index("G");
  CMNGLB.SPLVAL[0] = 7;
  CMNMTX.MTXACT = 1;
  CMNMTX.MTXUNT = CMNSYS.ACTHDL;
  std::memset(&CMNIO, 0, 16);
  CMNIO.FKIND = 2;
  FIOPEN(CMNSYS.ACTHDL, 2);
  MTXMRD(1, W, 0, nullptr, -4);
  flag missing = 1;
  MTXVAR(index("Y"), missing, W);
  ASSERT_EQ(missing, 0);
  int32 w = 0;
  MTXNOC(0, 0, w, W, 0, nullptr);
  MTXVOB(4, W);
  MTXWRT(W);
  MTXMEA(W, 0, nullptr);
  MTXVOB(2.5, W);
  MTXWRT(W);
  MTXSTD(W, 0, nullptr);
  MTXVOB(1.5, W);
  MTXWRT(W);
  MTXCRR(1, "CORR    ", W, 0, nullptr);
  MTXVOB(1, W);
  MTXWRT(W);
  CMNGLB.SPLVAL[0] = 8;
  MTXNOC(0, 0, w, W, 0, nullptr);
  MTXVOB(6, W);
  MTXWRT(W);
  MTXNDI(W);
  MTXCLS(W);
  ASSERT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
  const host::ActiveFile& file = host::active();
  ASSERT_EQ(file.dict.vars.size(), 4u);
  EXPECT_EQ(file.dict.vars[0].trimmed(), "G");
  EXPECT_EQ(file.dict.vars[1].trimmed(), "ROWTYPE_");
  EXPECT_EQ(file.dict.vars[2].trimmed(), "VARNAME_");
  EXPECT_EQ(file.dict.vars[3].trimmed(), "Y");
  EXPECT_EQ(file.ncases, 5);
  ASSERT_EQ(file.split.size(), 1u);
  EXPECT_EQ(file.split[0], 0);
  EXPECT_EQ(file.weight, -1);

  MTXINI();
  CMNMTI.MTIACT = 1;
  CMNMTI.MTIDIC = 1;
  EXPECT_EQ(QMXSVM(W), 1);
  flag failed = 1;
  MTXOPN(W, failed);
  ASSERT_EQ(failed, 0) << file_text(listing);
  const std::vector<std::vector<Row>> want = {{{7, "N", M, "", {4}},
                                               {7, "MEAN", M, "", {2.5}},
                                               {7, "STDDEV", M, "", {1.5}},
                                               {7, "CORR", M, "Y", {1}}},
                                              {{8, "N", M, "", {6}}}};
  EXPECT_EQ(read_groups(0, 1), want);
  host::pass_end_call();   // the case buffer of the pass, as at the end of the call
  EXPECT_TRUE(work_free());
}

// Inputs that are not matrix-format files: the open fails with the reason on the caller's
// message, and nothing of the work area stays held.
TEST_F(MtxFiles, InputLayoutErrors) {
  struct Case {
    const char* name;
    const char* text;     // nullptr: the file does not exist
    bool accepted;        // by the dictionary's acceptance test
    const char* reason;   // in the listing after the caller's 12217
  };
  const Case cases[] = {
      {"missing", nullptr, false, "not open for reading"},
      {"norowtype", "G,VARNAME_,X\r\n1,\"\",2\r\n", false, "there is no variable ROWTYPE_"},
      {"novarname", "ROWTYPE_,X\r\n\"N\",2\r\n", false, "there is no variable VARNAME_"},
      {"swapped", "VARNAME_,ROWTYPE_,X\r\n\"\",\"N\",2\r\n", false,
       "VARNAME_ comes before ROWTYPE_"},
      {"novalues", "ROWTYPE_,VARNAME_\r\n\"N\",\"\"\r\n", false, "no variable follows VARNAME_"},
      {"textfactor", "ROWTYPE_,A,VARNAME_,X\r\n\"MEAN\",\"lo\",\"\",1\r\n", false,
       "variable A after ROWTYPE_ is not numeric"},
      {"numbertype", "ROWTYPE_,VARNAME_,X\r\n1,\"\",1\r\n", false, "ROWTYPE_ is not a string"},
      {"shortrow", "ROWTYPE_,VARNAME_,X,Y\r\n\"MEAN\",\"\",1\r\n", false, "not open for reading"},
      {"norecords", "ROWTYPE_,VARNAME_,X\r\n", false, "the file holds no records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MTXINI();
    const std::string path = dir + "/" + c.name + ".csv";
    if (c.text != nullptr) std::ofstream(path, std::ios::binary) << c.text;
    const bool opened = open_input(path);
    if (opened) {
      EXPECT_EQ(QMXSVM(W), c.accepted ? 1 : 0);
    }
    flag failed = 0;
    MTXOPN(W, failed);
    EXPECT_EQ(failed, 1);
    ERROR(12217, 1, -4);
    EXPECT_TRUE(says(c.reason)) << file_text(listing);
    EXPECT_EQ(CMNMTI.MTXEOF, 1);
    real64 x = 0;
    flag err = 0;
    MTXOBV(W, 1, 1, &x, 1, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(QMXSSF(W), 0);
    EXPECT_TRUE(work_free());
    if (opened) FICLOS(CMNMTI.MTIUNT);
    CMNGLB.ERRFLG = 0;
  }
  // A short row is the saved-file reader's own error.
  EXPECT_TRUE(reported(204));
}

// A record of a row type that no reader knows is named once, and still delivered so that the
// reader can pass over it; values asked for outside the record are refused.
TEST_F(MtxFiles, UnknownRowTypeAndPositions) {
  const std::string path = dir + "/odd.csv";
  std::ofstream(path, std::ios::binary)
      << "ROWTYPE_,VARNAME_,X\r\n\"N\",\"\",3\r\n\"BOGUS\",\"\",9\r\n\"mean\",\"\",2\r\n"
         "\"SCALE\",\"\",1\r\n";
  ASSERT_TRUE(open_input(path));
  ASSERT_EQ(QMXSVM(W), 1);
  flag failed = 1;
  MTXOPN(W, failed);
  ASSERT_EQ(failed, 0);
  EXPECT_TRUE(reported(235));
  EXPECT_TRUE(says("record 2 has \"BOGUS\" (3 records in all)")) << file_text(listing);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  struct Ask {
    int32 position, n;
    bool error;
  };
  for (const Ask& a : {Ask{0, 1, true}, Ask{3, 2, true}, Ask{4, 1, true}, Ask{1, -1, true},
                       Ask{1, 3, false}, Ask{3, 0, false}}) {
    real64 x[3] = {0, 0, 0};
    flag err = 0;
    MTXOBV(W, a.position, a.n, x, 0, err);
    EXPECT_EQ(err, a.error ? 1 : 0) << a.position << " " << a.n;
  }
  const std::vector<std::vector<Row>> want = {{{0, "N", M, "", {3}},
                                               {0, "BOGUS", M, "", {9}},
                                               {0, "mean", M, "", {2}},
                                               {0, "SCALE", M, "", {1}}}};
  EXPECT_EQ(read_groups(0, 1), want);
}

// Output misuse: each is a numbered message, and no row of the wrong shape reaches the file.
TEST_F(MtxFiles, OutputErrors) {
  active_file();
  const std::string path = dir + "/out.csv";
  struct Case {
    const char* name;
    int32 ndep, nf;
    int32 factor;     // a dictionary index
    int32 number;
  };
  const Case describe[] = {{"string factor", 1, 1, 5, 232},
                           {"no such factor", 1, 1, 99, 231},
                           {"no variables", 0, 0, 0, 230}};
  for (const Case& c : describe) {
    SCOPED_TRACE(c.name);
    MTXINI();
    CMNGLB.ERRFLG = 0;
    const int32 list[] = {c.factor};
    MTXMRD(c.ndep, W, c.nf, list, -4);
    EXPECT_TRUE(reported(c.number)) << file_text(listing);
    EXPECT_EQ(CMNGLB.ERRFLG, 1);
    // Nothing was set up, so no row can be started.
    flag missing = 0;
    MTXVAR(index("X"), missing, W);
    EXPECT_EQ(missing, 1);
  }
  CMNGLB.ERRFLG = 0;
  MTXINI();
  CMNMTX.MTXUNT = refer(path, 2);
  const int32 factors[] = {index("A")};
  MTXMRD(2, W, 1, factors, -4);
  ASSERT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
  flag missing = 0;
  MTXVAR(999, missing, W);
  EXPECT_EQ(missing, 1);
  MTXVAR(index("X"), missing, W);
  MTXVAR(index("A"), missing, W);         // already a factor of the file
  EXPECT_TRUE(reported(236));
  CMNGLB.ERRFLG = 0;
  MTXVAR(index("Y"), missing, W);
  MTXDIC(W);
  ASSERT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
  const real64 cell[] = {1}, two[] = {1, 2};
  int32 w = 0;
  MTXMEA(W, 1, cell);
  MTXVOB(10, W);                          // one value short
  MTXWRT(W);
  EXPECT_TRUE(reported(233));
  EXPECT_TRUE(says("MEAN row with 1 values for 2 variables")) << file_text(listing);
  MTXNOC(0, 0, w, W, 2, two);             // two factor values for one factor
  MTXVOB(1, W);
  MTXVOB(1, W);
  MTXWRT(W);                              // not started: refused
  MTXCRR(3, "CORR    ", W, 1, cell);      // no third variable
  MTXWRT(W);
  MTXMEA(W, 1, cell);
  MTXVOB(10, W);
  MTXVOB(20, W);
  MTXWRT(W);
  MTXWRT(W);                              // a row is written once
  MTXCLS(W);
  host::output_settle(path);   // as the end of the call leaves it
  const std::string written = "ROWTYPE_,A,VARNAME_,X,Y\r\n\"MEAN\",1,\"\",10,20\r\n";
  EXPECT_EQ(slurp(path), written);

  // The output may not be the file the input is read from: that file keeps its records.
  CMNGLB.ERRFLG = 0;
  MTXINI();
  ASSERT_TRUE(open_input(path));
  CMNMTX.MTXUNT = CMNMTI.MTIUNT;
  MTXMRD(1, W, 0, nullptr, -4);
  MTXVAR(index("X"), missing, W);
  MTXDIC(W);
  EXPECT_TRUE(reported(237));
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  flag failed = 1;
  MTXOPN(W, failed);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(slurp(path), written);
}

// A string split variable travels as its group value, 8 characters: a longer one is cut to
// 8 in the file, so that every variable of the file is one value and the file reads back.
TEST_F(MtxFiles, LongStringSplitVariable) {
  host::ActiveFile& file = host::active();
  file.defined = true;
  file.dict.add(variable("REGION", 12));
  file.dict.add(variable("X", 0));
  file.data = {text8("northern"), text8("part"), 1.0};
  file.ncases = 1;
  CMNDIC.CURDIC = 1;
  DICGNV(W);
  const std::string path = dir + "/region.csv";
  CMNGLB.NSPLIT = 1;
  CMNGLB.SPLVAR[0] = index("REGION");
  CMNMTX.MTXUNT = refer(path, 2);
  MTXMRD(1, W, 0, nullptr, -4);
  flag missing = 1;
  MTXVAR(index("X"), missing, W);
  MTXDIC(W);
  CMNGLB.SPLVAL[0] = text8("northern");
  MTXMEA(W, 0, nullptr);
  MTXVOB(1.25, W);
  MTXWRT(W);
  MTXCLS(W);
  host::output_settle(path);   // as the end of the call leaves it
  ASSERT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
  EXPECT_EQ(slurp(path), "REGION,ROWTYPE_,VARNAME_,X\r\n\"northern\",\"MEAN\",\"\",1.25\r\n");
  ASSERT_TRUE(open_input(path));
  ASSERT_EQ(QMXSVM(W), 1);
  flag failed = 1;
  MTXOPN(W, failed);
  ASSERT_EQ(failed, 0) << file_text(listing);
  EXPECT_EQ(word(CMNMTI.MTIGRP[0]), "northern");
}

// Nothing of one command's matrix output or input reaches the next: the output to the active
// file is forgotten, and an input left half read gives no records and no held block.
TEST_F(MtxFiles, EachCommandStartsAfresh) {
  active_file();
  const std::string path = dir + "/half.csv";
  std::ofstream(path, std::ios::binary) << "ROWTYPE_,VARNAME_,X\r\n\"N\",\"\",3\r\n\"MEAN\",\"\",2\r\n";
  ASSERT_TRUE(open_input(path));
  flag failed = 1;
  MTXOPN(W, failed);
  ASSERT_EQ(failed, 0);
  CMNMTX.MTXACT = 1;
  CMNMTX.MTXUNT = CMNSYS.ACTHDL;
  MTXMRD(1, W, 0, nullptr, -4);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  const int32 input = CMNMTI.MTIUNT;

  MTXINI();
  EXPECT_EQ(CMNMTX.MTXACT, 0);
  EXPECT_EQ(CMNMTI.MTXEOF, 1);
  EXPECT_EQ(QMXSSF(W), 0);
  EXPECT_TRUE(work_free());
  MTXMEA(W, 0, nullptr);
  EXPECT_TRUE(reported(230));
  CMNGLB.ERRFLG = 0;
  FICLOS(input);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

// The files of the matrix language: one that MSAVE wrote reads through the input routines,
// and one that the row routines wrote reads with MGET.
TEST_F(MtxFiles, FilesOfTheMatrixLanguage) {
  if (::access(kora_path().c_str(), X_OK) != 0) GTEST_SKIP() << "kora is not built";
  const std::string saved = dir + "/msave.csv";
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE G = {3}.\n"
      "MSAVE {4, 4} /TYPE=N /OUTFILE='" + saved + "' /VARIABLES=X, Y /SPLIT=G /FACTOR={1}"
      " /SNAMES=G /FNAMES=A.\n"
      "MSAVE {1.5, -2.25} /TYPE=MEAN /SPLIT=G /FACTOR={1}.\n"
      "MSAVE {0.75, 3} /TYPE=STDDEV /SPLIT=G.\n"
      "MSAVE {1, 0.125; 0.125, 1} /TYPE=CORR /SPLIT=G.\n"
      "END MATRIX.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(open_input(saved)) << file_text(listing);
  ASSERT_EQ(QMXSVM(W), 1) << file_text(listing);
  flag failed = 1;
  MTXOPN(W, failed);
  ASSERT_EQ(failed, 0) << file_text(listing);
  const std::vector<std::vector<Row>> want = {{{3, "N", 1, "", {4, 4}},
                                               {3, "MEAN", 1, "", {1.5, -2.25}},
                                               {3, "STDDEV", M, "", {0.75, 3}},
                                               {3, "CORR", M, "X", {1, 0.125}},
                                               {3, "CORR", M, "Y", {0.125, 1}}}};
  EXPECT_EQ(read_groups(1, 2), want) << slurp(saved);
  FICLOS(CMNMTI.MTIUNT);

  // Rows of the routines, with a split variable and a factor, into MGET.
  MTXINI();
  active_file();
  const std::string path = dir + "/rows.csv";
  CMNGLB.NSPLIT = 1;
  CMNGLB.SPLVAR[0] = index("G");
  CMNMTX.MTXUNT = refer(path, 2);
  const int32 factors[] = {index("A")};
  MTXMRD(2, W, 1, factors, -4);
  flag missing = 1;
  MTXVAR(index("X"), missing, W);
  MTXVAR(index("Y"), missing, W);
  MTXDIC(W);
  const real64 pooled[] = {M}, cell[] = {2};
  CMNGLB.SPLVAL[0] = 5;
  MTXMEA(W, 1, cell);
  MTXVOB(0.1, W);
  MTXVOB(-7, W);
  MTXWRT(W);
  MTXCRR(1, "CORR    ", W, 1, pooled);
  MTXVOB(1, W);
  MTXVOB(-0.5, W);
  MTXWRT(W);
  MTXCRR(2, "CORR    ", W, 1, pooled);
  MTXVOB(-0.5, W);
  MTXVOB(1, W);
  MTXWRT(W);
  MTXCLS(W);
  host::output_settle(path);   // as the end of the call leaves it
  ASSERT_EQ(CMNGLB.ERRFLG, 0) << file_text(listing);
  const koratest::Result g = koratest::run("MATRIX.\nMGET /FILE='" + path +
                                           "'.\nPRINT MNF1S1.\nPRINT CRF2S1.\nEND MATRIX.\n");
  ASSERT_EQ(g.status, 0) << g.out;
  EXPECT_TRUE(g.has("MGET created vector MNF1S1.")) << g.out;
  // A pooled row after a cell row counts as the next cell in the names MGET makes.
  EXPECT_TRUE(g.has("MGET created matrix CRF2S1.")) << g.out;
  EXPECT_FALSE(g.has("Warning")) << g.out;
  EXPECT_EQ(printed(g, "MNF1S1"), (std::vector<double>{0.1, -7})) << g.out;
  EXPECT_EQ(printed(g, "CRF2S1"), (std::vector<double>{1, -0.5, -0.5, 1})) << g.out;
}

}  // namespace
