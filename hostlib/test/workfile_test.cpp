// The work file: a stream of values, so reads need not match the writes that made it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/koractl.h"
#include "hostlib/files/files.h"
#include "hostlib/listing/listing.h"

namespace {

class WorkFile : public ::testing::Test {
 protected:
  std::FILE* listing = nullptr;

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    host::files_end_call();
    CMNGLB.ERRFLG = 0;
  }
  void TearDown() override {
    host::files_end_call();
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
  }
  int count(const std::string& what) {
    std::fflush(listing);
    std::rewind(listing);
    std::string all;
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, listing)) > 0) all.append(chunk, n);
    int found = 0;
    for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1))
      ++found;
    return found;
  }
};

TEST_F(WorkFile, ReadsSpanTheWritesThatMadeThem) {
  WOPEN2();
  const int32 unit = CMNGLB.WRKUNT;
  EXPECT_GE(unit, 900);
  EXPECT_NE(unit, 999);
  // One record written in three calls (as a case built from split values, estimates, one
  // more value), then read back in one call.
  const real64 split[2] = {1, 2}, estimates[3] = {0.5, -1.25, 1e300}, last = -0.0;
  FBWRIT(unit, split, 2, 8, 1);
  FBWRIT(unit, estimates, 3, 8, 1);
  FBWRIT(unit, &last, 1, 8, 1);
  FRWIND(unit);
  real64 record[6] = {};
  flag end = 1;
  FBREAD(unit, record, 6, 8, 1, end);
  ASSERT_EQ(end, 0);
  const real64 expect[6] = {1, 2, 0.5, -1.25, 1e300, -0.0};
  EXPECT_EQ(std::memcmp(record, expect, sizeof expect), 0);   // bitwise, -0.0 included
  FBREAD(unit, record, 1, 8, 1, end);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

TEST_F(WorkFile, FewerValuesThanAskedEndTheFileAndDeliverNothing) {
  WOPEN2();
  const int32 unit = CMNGLB.WRKUNT;
  const real64 values[6] = {1, 2, 3, 4, 5, 6};
  FBWRIT(unit, values, 6, 8, 1);
  FRWIND(unit);
  real64 chunk[4] = {-9, -9, -9, -9};
  flag end = 0;
  FBREAD(unit, chunk, 4, 8, 1, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(chunk[3], 4);
  real64 rest[4] = {-9, -9, -9, -9};
  FBREAD(unit, rest, 4, 8, 1, end);   // two left
  EXPECT_EQ(end, 1);
  EXPECT_EQ(rest[0], -9);
  FBREAD(unit, rest, 2, 8, 1, end);   // but two can be had
  EXPECT_EQ(end, 0);
  EXPECT_EQ(rest[1], 6);
}

TEST_F(WorkFile, WritesAppendWhileReadingGoesOn) {
  WOPEN2();
  const int32 unit = CMNGLB.WRKUNT;
  const real64 first[3] = {1, 2, 3}, more[2] = {4, 5};
  FBWRIT(unit, first, 3, 8, 1);
  FRWIND(unit);
  real64 got[3];
  flag end = 0;
  FBREAD(unit, got, 2, 8, 1, end);
  FBWRIT(unit, more, 2, 8, 1);
  FBREAD(unit, got, 3, 8, 1, end);
  ASSERT_EQ(end, 0);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[1], 4);
  EXPECT_EQ(got[2], 5);
  FRWIND(unit);                        // and a rewind reads it all again
  real64 all[5];
  FBREAD(unit, all, 5, 8, 1, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(all[0], 1);
  EXPECT_EQ(all[4], 5);
}

// More than the stream's buffer, so the values pass through the file itself.
TEST_F(WorkFile, ALargeRoundTripKeepsEveryBit) {
  WOPEN2();
  const int32 unit = CMNGLB.WRKUNT;
  const int32 records = 50000, length = 7;
  std::vector<real64> record(length);
  for (int32 r = 0; r < records; ++r) {
    for (int32 k = 0; k < length; ++k) record[k] = r * 10.0 + k + 1.0 / 3.0;
    std::memcpy(&record[length - 1], "TEXT8CHR", 8);   // text in numeric storage
    FBWRIT(unit, record.data(), length, 8, 1);
  }
  FRWIND(unit);
  std::vector<real64> back(static_cast<size_t>(records) * length);
  flag end = 1;
  FBREAD(unit, back.data(), records * length, 8, 1, end);
  ASSERT_EQ(end, 0);
  for (int32 r = 0; r < records; r += 997) {
    EXPECT_EQ(back[static_cast<size_t>(r) * length + 2], r * 10.0 + 2 + 1.0 / 3.0);
    EXPECT_EQ(std::memcmp(&back[static_cast<size_t>(r) * length + length - 1], "TEXT8CHR", 8), 0);
  }
}

TEST_F(WorkFile, OpeningAgainStartsEmpty) {
  WOPEN2();
  const real64 value = 7;
  FBWRIT(CMNGLB.WRKUNT, &value, 1, 8, 1);
  WOPEN2();
  FRWIND(CMNGLB.WRKUNT);
  real64 got = 0;
  flag end = 0;
  FBREAD(CMNGLB.WRKUNT, &got, 1, 8, 1, end);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
}

TEST_F(WorkFile, ClosingIsTolerant) {
  WCLOS2();                            // never opened
  WOPEN2();
  int32 unit = CMNGLB.WRKUNT;
  FICLOS(unit);
  WCLOS2();                            // closed already
  host::files_end_call();
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_EQ(CMNGLB.WRKUNT, 0);
}

// A unit that is not open is an I/O failure: reported once, however often it is used,
// and a read of it ends the caller's loop.
TEST_F(WorkFile, UnitsThatAreNotOpenAreReportedOnce) {
  const real64 value = 1;
  int32 unit = 900;
  for (int k = 0; k < 3; ++k) FBWRIT(unit, &value, 1, 8, 1);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_EQ(count("Error 202"), 1);
  real64 got = 0;
  flag end = 0;
  FBREAD(unit, &got, 1, 8, 1, end);
  EXPECT_EQ(end, 1);
  host::files_end_call();              // a new call reports afresh
  CMNGLB.ERRFLG = 0;
  FBREAD(unit, &got, 1, 8, 1, end);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_EQ(count("Error 200"), 1);
}

TEST_F(WorkFile, ProcedureLeavesItOpen) {
  WOPEN2();
  int32 unit = CMNGLB.WRKUNT;
  host::files_end_call();
  EXPECT_EQ(CMNGLB.WRKUNT, 0);
  real64 got = 0;
  flag end = 0;
  FBREAD(unit, &got, 1, 8, 1, end);    // it is gone
  EXPECT_EQ(end, 1);
}

}  // namespace
