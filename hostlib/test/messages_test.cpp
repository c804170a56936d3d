// Numbered messages: the ERRFLG rule, the printed forms, the parse-time context line,
// numbered texts and the user's stop key.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/messages/messages.h"
#include "hostlib/messages/msgtable.h"
#include "hostlib/dictionary/state.h"
#include "file_text.h"

namespace {

// The numbers here are looked up by the tests below next to the host's own, such as 1 and 12301.
// Text 99903 has 94 characters so that it overruns the 85 that GETTXT is given.
constexpr host::MessageText TEST_TEXTS[] = {
    {99901, "Plot of %s against time"},
    {99902, "%s by %s"},
    {99904, "%c: a text two commands share."},
    {99903, "A text that runs on for a long time, far longer than the eighty-five characters a chart takes."},
};
KORA_MESSAGES(TEST_TEXTS);

// The listing, the stacked command, the command context and ERRFLG are shared by the whole
// program, so each test starts by resetting them and prints into a temporary file of its own.
class Messages : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  void SetUp() override {
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::listing_open(file);
    host::stacked() = host::StackedCommand();
    host::command_context("", 0);
    CMNGLB.ERRFLG = 0;
  }
  void TearDown() override {
    // Detached before the close, so that no later message goes to a closed stream.
    host::listing_open(nullptr);
    std::fclose(file);
    host::stacked() = host::StackedCommand();
  }
  std::string text() {
    return file_text(file);
  }
  // Poses as the parser halfway through a command: the first stacked token is the command's name,
  // and the current token sits in CMNSYM and CMASYM. TOKTXT is blank-filled with its length in
  // TOKLEN, so token must be no longer than TOKTXT.
  void stack(const char* command, const char* token, int32 line, int32 column) {
    host::StackedCommand& s = host::stacked();
    s.open = true;
    s.tokens.assign(1, host::Token());
    s.tokens[0].text = command;
    CMNSYM.TOKLIN = line;
    CMNSYM.TOKCOL = column;
    CMNSYM.TOKCLS = TK_WORD;
    CMNSYM.TOKLEN = static_cast<int32>(std::strlen(token));
    std::memset(CMASYM.TOKTXT, ' ', sizeof CMASYM.TOKTXT);
    std::memcpy(CMASYM.TOKTXT, token, std::strlen(token));
  }
};

TEST_F(Messages, FlagRuleAndPrintedForm) {
  struct Case { int32 number, cls, level; bool sets; const char* label; };
  const Case cases[] = {
      {7, 1, 3, true, "Error"},
      {7, 2, -4, true, "Error"},
      {7, 1, 5, true, "Error"},
      {7, 4, 3, true, "Error"},       // class 4 at an error level is still an error
      {7, 1, 2, false, "Warning"},
      {7, 1, 1, false, "Note"},
      {7, 4, 2, false, "Note"},       // class 4 notes
      {12545, 1, 3, false, "Note"},   // never sets the flag
  };
  for (const Case& c : cases) {
    // Each message overwrites the one before, and a shorter one leaves the old tail behind it, so
    // only the head is compared.
    std::rewind(file);
    CMNGLB.ERRFLG = 0;
    // A new context also restarts the error count, which is why it is 0 or 1 for each case and
    // does not add up over the loop.
    host::command_context("X", 1);
    const int32 number = c.number;
    ERROR(number, c.cls, c.level);
    EXPECT_EQ(CMNGLB.ERRFLG, c.sets ? 1 : 0) << c.number << " level " << c.level;
    EXPECT_EQ(host::error_count(), c.sets ? 1 : 0);
    const std::string head = std::string(c.label) + " " + std::to_string(c.number) + ": ";
    EXPECT_EQ(text().substr(0, head.size()), head) << c.level;
  }
}

TEST_F(Messages, WarningsNeverClearTheFlag) {
  ERROR(5, 3, 3);
  ERROR(5, 1, 2);
  ERROR(5, 1, 1);
  ERROR(12545, 1, 3);
  // Only the first call is an error; the two lower levels and 12545 neither reset the flag nor add
  // to the count.
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_EQ(host::error_count(), 1);
}

TEST_F(Messages, TextsFromTheTable) {
  ERROR(4096, 1, 3);
  ERROR(424242, 1, 2);
  host::report(200, 1, 3, "/no/such/file");
  EXPECT_EQ(text(),
            "Error 4096: There is no active file: define the data with DATA LIST or GET FILE first.\n"
            "Warning 424242: Message text not available.\n"
            "Error 200: The file cannot be opened: /no/such/file\n");
  EXPECT_EQ(host::message_text(424242), nullptr);
  EXPECT_STREQ(host::message_text(1), "Unrecognized command name.");
}

// A shared text names the command that runs, in capitals; with none running it starts bare.
TEST_F(Messages, SharedTextNamesTheRunningCommand) {
  host::command_context("cnlr", 4);
  ERROR(99904, 2, 2);
  // With no command the colon and blank after %c go too, so the line does not start with ": ".
  host::command_context("", 0);
  ERROR(99904, 2, 2);
  EXPECT_EQ(text(),
            "Warning 99904: CNLR: a text two commands share.\n"
            "Warning 99904: a text two commands share.\n");
}

TEST_F(Messages, ParseTimeContextLine) {
  // Class 3 is what asks for the context line; the same number with class 1 prints the message
  // alone.
  stack("MANOVA", "FROB", 3, 14);
  ERROR(5, 3, 3);
  ERROR(5, 1, 3);                 // run time: no context
  CMNSYM.TOKCLS = TK_END;
  CMNSYM.TOKLEN = 0;
  ERROR(7, 3, 3);                 // at the end of the command: no token to show
  EXPECT_EQ(text(),
            "Error 5: The command has an unexpected keyword or value.\n"
            "  in MANOVA at line 3, column 14, near \"FROB\"\n"
            "Error 5: The command has an unexpected keyword or value.\n"
            "Error 7: The command is missing a required keyword or value.\n"
            "  in MANOVA at line 3, column 14\n");
}

TEST_F(Messages, HostCommandContext) {
  // No stacked command is open here, so the context comes from this call and has a line but no
  // column or token.
  host::command_context("SPLIT FILE", 12);
  host::report(304, 3, 3, "");
  host::report(304, 1, 3, "");
  EXPECT_EQ(host::error_count(), 2);
  EXPECT_EQ(text(),
            "Error 304: SPLIT FILE takes at most 8 variables.\n"
            "  in SPLIT FILE at line 12\n"
            "Error 304: SPLIT FILE takes at most 8 variables.\n");
  host::command_context("LIST", 13);
  EXPECT_EQ(host::error_count(), 0);
}

TEST_F(Messages, ConsistencyFailure) {
  // ASSERT here is the host's routine, not a test macro. It prints its own line, with the blanks
  // that pad the name to 8 cut to one, and then raises 12301, which sets the flag.
  ASSERT(CText("MXQTO1  "), CText("CLASS .NE. 6"));
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  EXPECT_EQ(text(), "**ERROR** MXQTO1 CLASS .NE. 6\nError 12301: Internal consistency failure.\n");
}

TEST_F(Messages, FileErrorsAndMathHook) {
  FIOER1(3, 202, -4);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  // Cleared so that the next check shows the effect of FMATHERRQQ alone: it warns, returns 0 and
  // leaves the flag down.
  CMNGLB.ERRFLG = 0;
  EXPECT_EQ(FMATHERRQQ(CText("LOG"), -1.0), 0);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_EQ(text(),
            "Error 202: The file cannot be written.\n"
            "Warning 13: A numerical error occurred in a mathematical function: LOG\n");
}

TEST_F(Messages, NumberedTexts) {
  char line[100];
  // The fill shows where GETTXT stops writing: the text takes 29 characters, and line[29] must
  // still be '#', neither a terminator nor a blank.
  std::memset(line, '#', sizeof line);
  int32 length = -1, unused = -1;
  GETTXT(12301, line, 85, length, unused);
  EXPECT_EQ(std::string(line, static_cast<size_t>(length)), "Internal consistency failure.");
  EXPECT_EQ(line[length], '#');

  GETTXT(99903, line, 85, length, unused);   // held to 85 characters
  EXPECT_EQ(length, 85);
  GETTXT(99903, line, 20, length, unused);
  EXPECT_EQ(length, 20);
  GETTXT(424242, line, 85, length, unused);
  EXPECT_EQ(length, 0);

  const char title[] = "Survival time    ";
  // The insert is passed with its full width of 17, and its four trailing blanks are dropped
  // before the text goes on.
  GETTXS(99901, title, static_cast<int32>(std::strlen(title)), 1, line, 85, length);
  EXPECT_EQ(std::string(line, static_cast<size_t>(length)), "Plot of Survival time against time");

  const char two[] = "AGE     SEX     ";     // two inserts of 8 characters side by side
  // The width is that of one insert, so the second starts at character 8.
  GETTXS(99902, two, 8, 2, line, 85, length);
  EXPECT_EQ(std::string(line, static_cast<size_t>(length)), "AGE by SEX");
}

TEST_F(Messages, UserStopIsReportedOnceAndNeverJumps) {
  // Without the handler the SIGINT raised below would end the test program.
  host::attention_install();
  ATNJMP(nullptr);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  // raise returns only after the handler has run, so the stop is already pending at the next
  // ATNJMP, which reports it.
  std::raise(SIGINT);
  ATNJMP(nullptr);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  // Cleared by hand so that a second report of the same stop would show in the flag.
  CMNGLB.ERRFLG = 0;
  ATNJMP(nullptr);                // the stop was taken
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  EXPECT_EQ(text(), "Error 11: The run was stopped by the user.\n");
  // Gives the key its usual effect again for the tests that follow.
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace
