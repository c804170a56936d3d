// How a command file is cut into commands: a command ends at its period; a line starting in
// column 1 with a command name starts the next one; anything else continues the open one.
#include "harness.h"

namespace cmdtest {
namespace {

constexpr const char* kTwoCases =
    "DATA LIST FREE / X Y.\n"
    "BEGIN DATA\n"
    "1 2\n"
    "3 4\n"
    "END DATA\n";

TEST(CommandLayout, BlankAndSubcommandLinesContinueTheCommand) {
  Workspace w;
  // A blank line, then a subcommand in column 1: one LIST of case 2 only.
  Result r = w.run(std::string(kTwoCases) + "LIST Y\n\n   \n/CASES=FROM 2.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.messages().empty()) << r.listing;
  EXPECT_TRUE(r.has("4.00")) << r.listing;
  EXPECT_FALSE(r.has("2.00")) << r.listing;
}

TEST(CommandLayout, AWordThatIsNoCommandContinues) {
  Workspace w;
  Result r = w.run(std::string(kTwoCases) + "SPLIT FILE\nBY X.\nLIST\nY.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.messages().empty()) << r.listing;
  EXPECT_FALSE(r.has("1.00")) << r.listing;   // LIST Y: X is not listed
}

TEST(CommandLayout, ACommandNameInColumnOneEndsACommandWithoutPeriod) {
  Workspace w;
  Result r = w.run(std::string(kTwoCases) + "LIST X\nLIST Y.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(r.messages(), std::vector<int>{15}) << r.listing;
  const int warning = r.find("Warning 15:");
  ASSERT_GE(warning, 0);
  EXPECT_GE(r.find("LIST", warning), 0);       // it says which command
  EXPECT_TRUE(r.has("3.00") && r.has("4.00")) << r.listing;
}

TEST(CommandLayout, AByteOrderMarkIsNoText) {
  Workspace w;
  Result r = w.run(std::string("\xEF\xBB\xBF") + kTwoCases + "LIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(r.messages().empty()) << r.listing;
  EXPECT_TRUE(r.has("3.00")) << r.listing;
}

TEST(CommandLayout, TextAfterAFinishWithoutPeriodIsNotRead) {
  Workspace w;
  Result r = w.run(std::string(kTwoCases) + "FINISH\nsome notes about the run\nLIST.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(r.messages(), (std::vector<int>{15, 14})) << r.listing;
  EXPECT_FALSE(r.has("3.00")) << r.listing;
}

}  // namespace
}  // namespace cmdtest
