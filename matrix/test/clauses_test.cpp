// Statements that act through the option block: a reset, one setter per subcommand in the
// order written, the executor; file specifications become handles, 999 the active file.
#include <gtest/gtest.h>
#include "compile_fixture.h"

namespace {

using mtctest::compile;
using Code = std::vector<std::string>;

// Handles are the host's; only their place and the active file's 999 are fixed.
Code without_handles(Code code) {
  for (size_t i = 0; i + 1 < code.size(); ++i)
    if (code[i].rfind("CON ", 0) == 0 && code[i + 1] == "OP 88/1" && code[i] != "CON 999")
      code[i] = "CON handle";
  return code;
}

TEST(MatrixClauses, ReadCompilesItsSubcommandsInOrder) {
  const auto r = compile("READ X /FILE='d.txt' /FIELD=1 TO 8 /SIZE={3,1}.\n");
  EXPECT_FALSE(r.failed) << r.listing;
  EXPECT_EQ(without_handles(r.code),
            (Code{"OP 94/0", "CON handle", "OP 88/1", "CON 1", "CON 8", "CON 0", "OP 92/3",
                  "CMX 1x2", "OP 89/1", "VAR 1", "OP 95/0"}))
      << r.listing;
}

TEST(MatrixClauses, TheActiveFileIsHandle999) {
  const auto given = compile("GET X /FILE=*.\n");
  const auto implicit = compile("GET X.\n");
  const Code expected{"OP 104/0", "CON 999", "OP 88/1", "VAR 1", "OP 105/0"};
  EXPECT_EQ(given.code, expected) << given.listing;
  EXPECT_EQ(implicit.code, expected) << implicit.listing;
  const auto save = compile("SAVE Y /OUTFILE=*.\nSAVE X.\n");
  EXPECT_EQ(save.code, (Code{"OP 106/0", "CON 999", "OP 116/1", "VAR 1", "OP 107/1",
                             "OP 106/0", "CON 999", "OP 116/1", "VAR 2", "OP 107/1"}))
      << save.listing;
}

TEST(MatrixClauses, ALaterReadTakesTheEarlierFile) {
  const auto r = compile(
      "READ X /FILE='d.txt' /FIELD=1 TO 8 /SIZE={1,1}.\nREAD Y /FIELD=1 TO 8 /SIZE={1,1}.\n");
  EXPECT_FALSE(r.failed) << r.listing;
  ASSERT_GE(r.code.size(), 3u);
  const std::string handle = r.code[1];
  EXPECT_NE(handle, "CON 999");
  // The second READ gets an implicit FILE with the same handle before its executor.
  ASSERT_EQ(r.code.size(), 22u) << r.listing;
  EXPECT_EQ(r.code[11], "OP 94/0");
  EXPECT_EQ(r.code[18], handle);
  EXPECT_EQ(r.code[19], "OP 88/1");
  EXPECT_EQ(r.code[21], "OP 95/0");
}

struct Case {
  const char* program;
  std::vector<int> messages;
};

const Case kClauseErrors[] = {
    {"READ X(1,1) /FILE='d.txt' /FIELD=1 TO 10 BY 3.\n", {12377}},
    {"READ X(1,1) /FILE='d.txt' /FIELD=5 TO 2.\n", {12504}},
    {"READ X /FILE='d.txt' /FIELD=1 TO 8.\n", {12456}},
    {"READ X(1,1) /FIELD=1 TO 8.\n", {12510}},
    {"WRITE X /FIELD=1 TO 8.\n", {12452}},
    {"WRITE X /OUTFILE='o.txt'.\n", {12518}},
    {"READ X(1,1) /FILE='d.txt' /FIELD=1 TO 8 /MODE=ROUND.\n", {12376}},
    {"READ X(1,1) /FILE='d.txt' /FIELD=1 TO 8.\nWRITE X /OUTFILE='d.txt' /FIELD=1 TO 8.\n",
     {33}},
    {"SAVE X.\n", {14342}},
    {"MSAVE M /TYPE=COV.\n", {14343}},
    {"MSAVE M /TYPE=COV /OUTFILE='a'.\nMSAVE M2 /TYPE=COV /OUTFILE='b'.\n", {14306}},
    {"GET X /FILE=/.\n", {12302}},
    {"PRINT X /TITLE='A' /TITLE='B'.\n", {12375}},
};

TEST(MatrixClauses, SubcommandErrorsReportTheirMessages) {
  for (const Case& c : kClauseErrors) {
    const auto r = compile(c.program);
    EXPECT_EQ(r.messages, c.messages) << c.program << r.listing;
    EXPECT_EQ(r.leaked, 0) << c.program;
  }
}

TEST(MatrixClauses, MissingAndSysmisTakeAWordOrASignedValue) {
  const auto omit = compile("GET X /MISSING=OMIT.\n");
  EXPECT_FALSE(omit.failed) << omit.listing;
  const auto value = compile("GET X /MISSING=-999 /SYSMIS=-1.5.\n");
  EXPECT_FALSE(value.failed) << value.listing;
  // The value and its code (3: a replacement value; SYSMIS 2) come before the setter.
  EXPECT_EQ(value.code, (Code{"OP 104/0", "CON -999", "CON 3", "OP 110/2", "CON -1.5",
                              "CON 2", "OP 111/2", "CON 999", "OP 88/1", "VAR 1", "OP 105/0"}))
      << value.listing;
}

TEST(MatrixClauses, TheTwentyFirstReadFileIsRefused) {
  std::string program;
  for (int i = 1; i <= 21; ++i)
    program += "READ X(1,1) /FILE='f" + std::to_string(i) + ".txt' /FIELD=1 TO 8.\n";
  const auto r = compile(program);
  EXPECT_EQ(r.messages, std::vector<int>{12508}) << r.listing;
}

TEST(MatrixClauses, MgetTakesASlashAfterItsKeyword) {
  // MGET FILE = f parses as MGET / FILE f; with the slash written there is an empty
  // subcommand before it.
  const auto bare = compile("MGET FILE=*.\n");
  const auto slash = compile("MGET /FILE=*.\n");
  EXPECT_FALSE(bare.failed) << bare.listing;
  EXPECT_FALSE(slash.failed) << slash.listing;
  EXPECT_EQ(bare.code, slash.code);
  EXPECT_EQ(slash.code.back(), "OP 122/0");
}

}  // namespace
