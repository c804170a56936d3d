// The MATRIX entry as the host calls it: a command error pending at entry, a check-only run,
// and the closing line on every path; every table is given back.
#include <gtest/gtest.h>
#include "compile_fixture.h"

// Runs whole MATRIX programs, given as strings, through the entry and checks what the host sees
// afterwards. call_matrix sets the host globals, feeds the program through a command reader, makes
// the call and gathers the listing, its message numbers, the error flag and the count of leaked
// blocks. The tests vary two flags, pending error and check-only, and compare the outcomes. The
// flags are process-wide globals, so call_matrix clears them again before it returns.
extern "C" void MATRIX(void* W);

namespace {

struct Outcome {
  std::string listing;
  std::vector<int> messages;
  bool errflg = false;
  int32 leaked = 0;
  bool has(const std::string& t) const { return listing.find(t) != std::string::npos; }
};

Outcome call_matrix(const std::string& program, bool errflg, bool noexec) {
  Outcome o;
  CMNMCH.INTLOW = INT32_MIN;
  CMNMCH.INTHIGH = INT32_MAX;
  CMNGLB.LSTUNT = 6;
  CMNSYS.MXLOOP = 40;
  host::page_settings(59, 132);
  host::command_start("MATRIX");
  host::work_init(8 << 20);
  std::FILE* out = std::tmpfile();
  host::listing_open(out);
  host::CommandText matrix;
  host::Token t;
  t.cls = TK_WORD;
  t.text = "MATRIX";
  matrix.tokens.push_back(t);
  matrix.text = "MATRIX.";
  matrix.line = 1;
  std::istringstream in(program);
  host::CommandReader reader(in);
  host::mx_begin(matrix, [&](host::CommandText& next) {
    std::string error;
    return reader.next(next, error);
  });
  // Set after the set-up calls, so that both flags hold exactly these values when MATRIX is
  // entered.
  CMNGLB.ERRFLG = errflg ? 1 : 0;
  CMNGLB.NOEXEC = noexec ? 1 : 0;
  host::work_call_begin();
  MATRIX(host::work_base());
  // Copied before ERRFLG is cleared below, or the outcome would always show no error.
  o.errflg = CMNGLB.ERRFLG != 0;
  o.leaked = host::work_call_end();
  host::CommandText unread;
  host::mx_end(unread);
  CMNGLB.ERRFLG = 0;
  CMNGLB.NOEXEC = 0;
  host::listing_open(nullptr);
  // The listing is detached from the file first; reading then starts at the beginning, and fclose
  // also deletes the temporary file.
  std::rewind(out);
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0) o.listing.append(chunk, n);
  std::fclose(out);
  o.messages = mtctest::message_numbers(o.listing);
  return o;
}

TEST(MatrixEntry, AnErrorPendingAtEntryChecksTheProgramWithoutRunningIt) {
  const auto o = call_matrix("PRINT {1,2} /TITLE='shown'.\nEND MATRIX.\n", true, false);
  EXPECT_EQ(o.messages, std::vector<int>{12582}) << o.listing;
  EXPECT_FALSE(o.has("shown")) << o.listing;
  EXPECT_TRUE(o.errflg);
  EXPECT_TRUE(o.has("------ END MATRIX -----"));
  EXPECT_EQ(o.leaked, 0);
}

TEST(MatrixEntry, APendingErrorAndACompileErrorReportOnlyTheCompileError) {
  const auto o = call_matrix("PRINT A+B C.\nEND MATRIX.\n", true, false);
  // The pending error alone would give 12582, as in the test above; here 12302 must stand alone.
  EXPECT_EQ(o.messages, std::vector<int>{12302}) << o.listing;
  EXPECT_TRUE(o.errflg);
}

TEST(MatrixEntry, ACheckCompilesAndReportsButRunsNothing) {
  const auto clean = call_matrix("PRINT {1,2} /TITLE='shown'.\nEND MATRIX.\n", false, true);
  EXPECT_TRUE(clean.messages.empty()) << clean.listing;
  EXPECT_FALSE(clean.has("shown"));
  EXPECT_FALSE(clean.errflg);
  EXPECT_TRUE(clean.has("------ END MATRIX -----"));
  EXPECT_EQ(clean.leaked, 0);
  // The LOOP is never closed, which is found without running anything, so even a check raises the
  // error flag.
  const auto bad = call_matrix("LOOP I = 1 TO 2.\nEND MATRIX.\n", false, true);
  EXPECT_EQ(bad.messages, std::vector<int>{12479}) << bad.listing;
  EXPECT_TRUE(bad.errflg);
}

TEST(MatrixEntry, ARunPrintsItsOpeningAndClosingLines) {
  const auto o = call_matrix("PRINT {1,2} /TITLE='shown'.\nEND MATRIX.\n", false, false);
  EXPECT_TRUE(o.messages.empty()) << o.listing;
  // A missing text gives npos, the largest value: without the opening line this comparison fails,
  // and without the title the next one does.
  EXPECT_LT(o.listing.find("Run MATRIX procedure:"), o.listing.find("shown"));
  EXPECT_LT(o.listing.find("shown"), o.listing.find("------ END MATRIX -----"));
  EXPECT_FALSE(o.errflg);
  EXPECT_EQ(o.leaked, 0);
}

}  // namespace
