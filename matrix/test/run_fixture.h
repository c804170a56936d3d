// A run-time set-up for the executor's unit tests: the interpreter's tables in a work area of
// a chosen size, named variables, hand-built instruction lists and the captured listing.
// Every test ends by giving the tables back; a block still held then is a leak.
#pragma once
#include <cfloat>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "file_text.h"
#include "host/koractl.h"
#include "hostlib/files/files.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"

namespace mtc::test {

class Runtime : public ::testing::Test {
 public:
  std::FILE* listing = nullptr;
  void* W = nullptr;

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    CMNGLB.ERRFLG = 0;
    CMNGLB.SYSMVL = -DBL_MAX;   // as the program sets it, so that no ordinary value reads as missing
    CMNGLB.STMODE = 0;
    CMNGLB.PAGWID = 132;
    saved_length = CMNGLB.PAGLEN;
    CMNGLB.PAGLEN = 1000000;   // one long page: no page headers between the lines
    CMNGLB.LINLFT = CMNGLB.PAGLEN;
    CMNSYS.MXLOOP = 40;
    CMNSYS.TRPEND = 0;
    start(int64_t{8} << 20);
  }

  void TearDown() override {
    finish();
    host::work_init(int64_t{256} << 20);
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
    CMNGLB.STMODE = 0;
    CMNGLB.PAGLEN = saved_length;
    CMNGLB.LINLFT = saved_length;
  }

  // The tables of one run in a fresh work area of `bytes`.
  void start(int64_t bytes) {
    ASSERT_TRUE(host::work_init(bytes));
    if (CMNSYS.SCRHDL == 0) host::files_startup();
    W = host::work_base();
    host::work_call_begin();
    MXCMN = MxCmn{};
    ATALOC(W);
    SSINIT(W);
    ODALOC(W);
    BJALOC(W);
    INALOC(W);
    LTALOC(W);
    SKALOC(W);
    RUNARE(W);
    ASSERT_EQ(CMNGLB.ERRFLG, 0) << text();
    started = true;
  }

  // Gives every table back; true when nothing was left behind.
  void finish() {
    if (!started) return;
    started = false;
    const flag err = CMNGLB.ERRFLG;
    SSCLOS();
    RESREL(W);
    TBRELS(W);
    EXPECT_EQ(host::work_call_end(), 0) << "blocks left in the work area";
    CMNGLB.ERRFLG = err;
  }

  std::string text() { return file_text(listing); }

  // A fresh, empty listing.
  void relisting() {
    host::listing_open(nullptr);
    std::fclose(listing);
    listing = std::tmpfile();
    host::listing_open(listing);
  }

  // A fresh run: the last one's tables given back, an empty listing, no error.
  void restart() {
    finish();
    CMNGLB.ERRFLG = 0;
    relisting();
    start(int64_t{8} << 20);
  }

  // A named variable, undefined until it is given a value.
  int32 var(const char* name) {
    const int32 k = ++MXCMN.OTNVAR;
    MXCMN.OTTOP = MXCMN.OTNVAR;
    ODKIND(W, k) = OD_UNDEF;
    char padded[8];
    std::memset(padded, ' ', 8);
    std::memcpy(padded, name, std::min<size_t>(8, std::strlen(name)));
    std::memcpy(ODNAME(W, k), padded, 8);
    return k;
  }

  // A new record holding the values.
  int32 record(const std::vector<real64>& values) {
    const int32 rec = GETWS(static_cast<int32>(values.size()), W);
    EXPECT_NE(rec, 0);
    ASGNWS(rec, W);
    real64* at = WLOC(W, GTWLOC(rec, W));
    for (size_t i = 0; i < values.size(); ++i) at[i] = values[i];
    FREEWS(rec, W);
    return rec;
  }

  // Gives OD k (a named variable or a stack entry) the rows x cols values.
  void set(int32 k, int32 rows, int32 cols, const std::vector<real64>& values) {
    ASSERT_EQ(values.size(), size_t(rows) * cols);
    if (ODKIND(W, k) == OD_DIRECT) FREEOD(k, W);
    ODKIND(W, k) = OD_DIRECT;
    INITOD(k, W);
    ODROWS(W, k) = rows;
    ODCOLS(W, k) = cols;
    ODALR(W, k) = record(values);
  }

  // Pushes a direct temporary holding the values.
  int32 push(int32 rows, int32 cols, const std::vector<real64>& values) {
    const int32 k = PSHOPS(OD_DIRECT, W);
    set(k, rows, cols, values);
    ODTEMP(W, k) = 1;
    return k;
  }

  std::vector<real64> values_of(int32 rec, int32 n) {
    std::vector<real64> v(size_t(std::max(n, 0)));
    const flag err = CMNGLB.ERRFLG;   // a run that failed still has values to look at
    CMNGLB.ERRFLG = 0;
    ASGNWS(rec, W);
    if (!CMNGLB.ERRFLG) {
      const real64* at = WLOC(W, GTWLOC(rec, W));
      for (int32 i = 0; i < n; ++i) v[size_t(i)] = at[i];
      FREEWS(rec, W);
    }
    CMNGLB.ERRFLG = err;
    return v;
  }

  // The values of a direct OD, row by row.
  std::vector<real64> values(int32 k) {
    EXPECT_EQ(ODKIND(W, k), OD_DIRECT);
    if (ODKIND(W, k) != OD_DIRECT) return {};
    return values_of(ODALR(W, k), ODROWS(W, k) * ODCOLS(W, k));
  }

  std::vector<int32> shape(int32 k) { return {ODROWS(W, k), ODCOLS(W, k)}; }

  // Instruction emitters of the tests: a scalar constant, a constant matrix row by row.
  void con(real64 x) { EMTCON(x, W); }
  void matrix(int32 rows, int32 cols, std::initializer_list<real64> values) {
    int32 row = 0;
    auto it = values.begin();
    for (int32 r = 1; r <= rows; ++r) {
      for (int32 c = 1; c <= cols; ++c) con(*it++);
      EMTROW(++row, W);
    }
    EMTCNS(rows * cols + rows, W);
  }
  void assign(int32 target) {
    EMTVAR(target, W);
    EMTOPR(OP_ASSIGN, 2, W);
  }

  // Runs the instruction list as the executor does for a whole program.
  void run() { MXEXEC(W); }

  bool failed() const { return CMNGLB.ERRFLG != 0; }

 private:
  bool started = false;
  int32 saved_length = 59;
};

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace mtc::test
