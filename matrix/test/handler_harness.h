// A handler harness: the interpreter's run-time tables in a fresh work area, operand
// descriptors pushed by hand, one handler called, and its result, messages and blocks read
// back. The listing is captured so that message numbers can be checked.
#pragma once
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "file_text.h"
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "matrix/core/compiler.h"
#include "matrix/core/runtime.h"
#include "matrix/core/tables.h"
#include "matrix/functions/frame.h"

namespace harness {

using Values = std::vector<double>;

struct Matrix {
  int32 kind = 0;  // kind of the descriptor on top: 3 direct, 1 undefined
  int32 rows = 0, cols = 0;
  Values values;
};

class Handlers : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  real64* W = nullptr;
  int32* IW = nullptr;

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 23));
    W = host::work_base();
    IW = reinterpret_cast<int32*>(W);
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
    host::page_settings(59, 132);
    CMNGLB.LINLFT = CMNGLB.PAGLEN;
    CMNGLB.SYSMVL = -DBL_MAX;
    CMNGLB.ERRFLG = 0;
    CMNGLB.STMODE = 0;
    host::work_call_begin();
    mtc::MXZERO();
    mtc::ATALOC(W);
    ::SSINIT(W);
    mtc::ODALOC(W);
    mtc::INALOC(W);
    mtc::LTALOC(W);
    ::RUNARE(W);
    ASSERT_FALSE(CMNGLB.ERRFLG) << listing();
    // One instruction; handlers with a varying operand count read it from here.
    mtc::MXCMN.ITCNT = 1;
    mtc::MXCMN.ITPC = 1;
  }

  void TearDown() override {
    // Every temporary left on the stack, every variable, the scratch area, then the tables:
    // whatever a handler obtained and did not give back shows up as a leaked block.
    mtc::MXCMN.OTNVAR = 0;
    const int32 all = mtc::MXCMN.OTTOP;
    for (int32 k = 1; k <= all; ++k)
      if (mtc::ODKIND(W, k) == mtc::OD_DIRECT && mtc::ODALR(W, k) != 0) ::FREEOD(k, W);
    mtc::MXCMN.OTTOP = 0;
    if (mtc::MXCMN.ATSCR) {
      ::FREEWS(mtc::MXCMN.ATSCR, W);
      ::DALCWS(mtc::MXCMN.ATSCR, W);
    }
    mtc::TBRELS(W);
    EXPECT_EQ(host::work_call_end(), 0) << "leaked blocks";
    host::listing_open(nullptr);
    std::fclose(file);
    CMNGLB.ERRFLG = 0;
  }

  std::string listing() { return file_text(file); }
  // True when the listing reports message `number` (as an error or a warning).
  bool reported(int number) {
    const std::string text = listing(), n = std::to_string(number);
    return text.find("Error " + n) != std::string::npos ||
           text.find("Warning " + n) != std::string::npos;
  }

  // The operand count of the instruction being executed.
  void operands(int32 n) { mtc::INOP2(W, 1) = n; }

  // A direct temporary holding rows by cols values, row by row.
  int32 push(int32 rows, int32 cols, const Values& values) {
    EXPECT_EQ(values.size(), static_cast<size_t>(rows) * cols);
    const int32 rec = ::GETWS(std::max<int32>(rows * cols, 1), W);
    ::ASGNWS(rec, W);
    real64* p = mtc::WLOC(W, ::GTWLOC(rec, W));
    for (size_t k = 0; k < values.size(); ++k) p[k] = values[k];
    ::FREEWS(rec, W);
    const int32 od = ::PSHOPS(mtc::OD_DIRECT, W);
    mtc::ODROWS(W, od) = rows;
    mtc::ODCOLS(W, od) = cols;
    mtc::ODALR(W, od) = rec;
    mtc::ODTEMP(W, od) = 1;
    return od;
  }
  int32 push(double value) { return push(1, 1, {value}); }

  // A named variable (create them before pushing any operand): its descriptor number.
  int32 variable(const char* name, int32 rows = 0, int32 cols = 0, const Values& values = {}) {
    EXPECT_EQ(mtc::MXCMN.OTTOP, mtc::MXCMN.OTNVAR) << "variables come before operands";
    int32 od = 0;
    if (rows == 0) {
      od = ::PSHOPS(mtc::OD_UNDEF, W);
    } else {
      od = push(rows, cols, values);
      mtc::ODTEMP(W, od) = 0;
    }
    char field[8];
    std::memset(field, ' ', 8);
    std::memcpy(field, name, std::min<size_t>(std::strlen(name), 8));
    std::memcpy(mtc::ODNAME(W, od), field, 8);
    mtc::MXCMN.OTNVAR = mtc::MXCMN.OTTOP;
    return od;
  }
  // An operand that stands for variable od.
  int32 reference(int32 od) {
    const int32 k = ::PSHOPS(mtc::OD_INDIRECT, W);
    mtc::ODROWS(W, k) = od;
    return k;
  }
  // An operand without a value.
  int32 undefined() { return ::PSHOPS(mtc::OD_UNDEF, W); }

  Matrix read(int32 od) {
    Matrix m;
    m.kind = mtc::ODKIND(W, od);
    if (m.kind != mtc::OD_DIRECT) return m;
    m.rows = mtc::ODROWS(W, od);
    m.cols = mtc::ODCOLS(W, od);
    const int32 rec = mtc::ODALR(W, od);
    ::ASGNWS(rec, W);
    const real64* p = mtc::WLOC(W, ::GTWLOC(rec, W));
    m.values.assign(p, p + static_cast<size_t>(m.rows) * m.cols);
    ::FREEWS(rec, W);
    return m;
  }
  // The descriptor on top of the stack.
  Matrix top() { return read(mtc::MXCMN.OTTOP); }
  int32 depth() { return mtc::MXCMN.OTTOP - mtc::MXCMN.OTNVAR; }
};

inline void expect_values(const Matrix& m, int32 rows, int32 cols, const Values& want,
                          double tol = 0.0) {
  ASSERT_EQ(m.kind, mtc::OD_DIRECT);
  ASSERT_EQ(m.rows, rows);
  ASSERT_EQ(m.cols, cols);
  ASSERT_EQ(m.values.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    if (tol == 0.0)
      EXPECT_EQ(m.values[k], want[k]) << "element " << k;
    else
      EXPECT_NEAR(m.values[k], want[k], tol * std::max(1.0, std::fabs(want[k]))) << "element " << k;
  }
}

}  // namespace harness
