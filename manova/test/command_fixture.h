// A MANOVA command stacked over a small active file of numeric variables, with the listing
// captured: the fixture of the tests that drive the parser's routines directly.
#pragma once
#include <gtest/gtest.h>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/tokens/tokens.h"
#include "manova/control/control.h"
#include "file_text.h"
#include "app/startup.h"

class CommandFixture : public ::testing::Test {
 protected:
  explicit CommandFixture(std::vector<const char*> variables) : variables_(std::move(variables)) {}

  std::FILE* file = nullptr;
  int32* Wi = nullptr;
  real64* Wr = nullptr;

  void SetUp() override {
    ASSERT_TRUE(host::work_init(1 << 22));
    Wr = host::work_base();
    Wi = reinterpret_cast<int32*>(Wr);
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
    host::page_settings(59, 132);
    host::command_start("MANOVA");
    CMNGLB.LINLFT = CMNGLB.PAGLEN;   // a fresh page, whatever an earlier test printed
    kora::koracom_start();   // the blocks as the program starts them
    CMNGLB.ERRFLG = 0;
    CMNGLB.NOEXEC = 0;
    CMNGLB.KWFLAG[1] = 0;
    MNVCTL = MnvCtl{};
    MNVWKA = MnvWka{};
    MNVHDG = MnvHdg{};
    host::ActiveFile& active = host::active();
    active.reset();
    active.defined = true;
    for (const char* name : variables_) {
      host::Variable v;
      host::name8(name, v.name);
      active.dict.add(v);
    }
    CMNDIC.CURDIC = 1;
    CMNDIC.NVARS = static_cast<int32>(active.dict.vars.size());
    CMNDIC.NVALS = active.dict.nvals();
    host::work_call_begin();
  }
  void TearDown() override {
    PRCEND(Wi);
    EXPECT_EQ(host::work_call_end(), 0);
    host::unstack();
    host::listing_open(nullptr);
    std::fclose(file);
    host::active().reset();
    CMNDIC.CURDIC = 0;
    CMNGLB.NOEXEC = 0;
  }

 public:
  std::string listing() { return file_text(file); }

 private:
  std::vector<const char*> variables_;
};
