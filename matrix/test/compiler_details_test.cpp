// Details of the compiler's pieces: deep nesting, jump patching, the text capture's limits,
// text constants, the line table, and the form of internal consistency messages.
#include <gtest/gtest.h>
#include <cstring>
#include "compile_fixture.h"

namespace {

using namespace mtc;
using mtctest::compile;
using Code = std::vector<std::string>;

TEST(MatrixDetails, ThirteenNestedStructuresGrowTheStatementStack) {
  std::string program;
  for (int i = 0; i < 13; ++i) program += "LOOP.\n";
  program += "BREAK.\n";
  for (int i = 0; i < 13; ++i) program += "END LOOP.\n";
  const auto r = compile(program);
  EXPECT_FALSE(r.failed) << r.listing;
  // The BREAK leaves the innermost loop only: past its jump back, to the next jump back.
  ASSERT_EQ(r.code.size(), 14u);
  EXPECT_EQ(r.code[0], "JMP 3");
  EXPECT_EQ(r.code[1], "JMP 1");
  EXPECT_EQ(r.code[13], "JMP 1");
}

TEST(MatrixDetails, AJumpPatchedTwiceIsAnInternalError) {
  host::work_init(1 << 20);
  void* W = host::work_base();
  std::FILE* out = std::tmpfile();
  host::listing_open(out);
  host::page_settings(59, 132);
  host::work_call_begin();
  MXZERO();
  INALOC(W);
  EXPECT_EQ(NXTINS(W), 1);
  EMTJMP(0, 1, W);
  CMNGLB.ERRFLG = 0;
  PATLOC(1, 7, W);
  EXPECT_EQ(INJMP(W, 1), 7);
  EXPECT_EQ(INOP2(W, 1), 0);
  EXPECT_FALSE(CMNGLB.ERRFLG);
  PATLOC(1, 9, W);   // no longer waiting: reported, and stored all the same
  EXPECT_TRUE(CMNGLB.ERRFLG);
  EXPECT_EQ(INJMP(W, 1), 9);
  CMNGLB.ERRFLG = 0;
  TBRELS(W);
  EXPECT_EQ(host::work_call_end(), 0);
  host::listing_open(nullptr);
  std::rewind(out);
  char text[512] = {};
  EXPECT_GT(std::fread(text, 1, sizeof text - 1, out), 0u);
  EXPECT_NE(std::strstr(text, "**ERROR** PATLOC. LOCATION NOT FLAGGED FOR PATCHING."), nullptr)
      << text;
  std::fclose(out);
}

TEST(MatrixDetails, InternalMessagesAreCutAtThePageWidth) {
  std::FILE* out = std::tmpfile();
  host::listing_open(out);
  host::page_settings(59, 40);
  host::command_start("MATRIX");
  INTERR("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmn", 50);
  INTER2("TWO VALUES", 10, 7, -12);
  CMNGLB.ERRFLG = 0;
  host::listing_open(nullptr);
  host::page_settings(59, 132);
  std::rewind(out);
  std::string text;
  char chunk[1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, n);
  std::fclose(out);
  EXPECT_NE(text.find("**ERROR** ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"), std::string::npos) << text;
  // The 7 ends in column 11, the -12 in column 23.
  EXPECT_NE(text.find("\n          7         -12\n"), std::string::npos) << text;
}

TEST(MatrixDetails, UserMessagesTakeTheirClassFromTheKind) {
  std::FILE* out = std::tmpfile();
  host::listing_open(out);
  MXCMN.RUNFLG = 0;
  USRERR(75, 4, 2);   // class 2 while compiling: a warning without the token context
  MXCMN.RUNFLG = 1;
  USRERR(75, 4, 2);
  MXCMN.RUNFLG = 0;
  host::listing_open(nullptr);
  std::rewind(out);
  std::string text;
  char chunk[1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, n);
  std::fclose(out);
  EXPECT_EQ(mtctest::message_numbers(text), (std::vector<int>{12375, 12375})) << text;
}

TEST(MatrixDetails, ALongTextConstantTakesOneElementPerEightCharacters) {
  const auto r = compile("PRINT A /TITLE='ABCDEFGHIJKLM'.\n");
  EXPECT_EQ(r.code, (Code{"CMX 1x2", "OP 101/1", "VAR 1", "OP 103/1"})) << r.listing;
  EXPECT_TRUE(r.texts.empty());   // a TITLE drops the captured text
}

TEST(MatrixDetails, EofTakesAFileNotAVariable) {
  const auto r = compile("COMPUTE E = EOF(INPUT).\n");
  EXPECT_FALSE(r.failed) << r.listing;
  ASSERT_EQ(r.code.size(), 4u) << r.listing;
  EXPECT_EQ(r.code[0].rfind("CON ", 0), 0u);
  EXPECT_NE(r.code[0], "CON 999");
  EXPECT_EQ(r.code[1], "OP 86/1");
  // Any other function of a name takes the variable.
  const auto abs = compile("COMPUTE E = ABS(INPUT).\n");
  EXPECT_EQ(abs.code, (Code{"VAR 2", "OP 27/1", "VAR 1", "OP 1/0"}));
}

TEST(MatrixDetails, ErrorWithAVariableCodeHaltsWithMinusOne) {
  const auto r = compile("CALL ERROR(X).\n");
  EXPECT_EQ(r.code, (Code{"HALT -1"}));
  EXPECT_EQ(r.messages, std::vector<int>{12301}) << r.listing;
}

TEST(MatrixDetails, TheExpressionTextTableGrows) {
  std::string program;
  for (int i = 1; i <= 60; ++i) program += "PRINT (A" + std::to_string(i) + ").\n";
  const auto r = compile(program);
  ASSERT_EQ(r.texts.size(), 60u);
  EXPECT_EQ(r.texts[50].second, "(A51)");
  EXPECT_EQ(r.texts[59].second, "(A60)");
  EXPECT_EQ(r.leaked, 0);
}

TEST(MatrixDetails, AnOperatorWordAtTheEndOfTheTextIsCutAtEighty) {
  char entry[80];
  struct Case {
    int32 fill;          // where the word starts
    const char* word;
    int32 fill_after;    // 0: the entry is full
    const char* tail;    // the entry's last characters
  };
  const Case kCases[] = {
      {77, "AND", 0, " AN "},     // the trailing blank would fall on 81: the word is cut
      {76, "AND", 0, " AND "},    // the trailing blank falls on 80: full
      {75, "AND", 80, " AND ."},  // one position is left
      {70, "AND", 75, nullptr},
      {80, "X", 0, "X"},
  };
  for (const Case& c : kCases) {
    std::memset(entry, '.', sizeof entry);
    int32 fill = c.fill;
    EXPAPP(c.word, static_cast<int32>(std::strlen(c.word)), entry, 80, fill);
    EXPECT_EQ(fill, c.fill_after) << c.fill << c.word;
    if (c.tail) {
      const size_t k = std::strlen(c.tail);
      EXPECT_EQ(std::string(entry + 80 - k, k), c.tail) << c.fill << c.word;
    }
  }
}

}  // namespace
