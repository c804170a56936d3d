// A file that cannot be opened: the message says which folder a relative name was taken from.
#include <unistd.h>
#include "harness.h"

namespace cmdtest {
namespace {

// kora is started without a change of folder, so the current folder of this process is also the
// one kora takes relative names from. An empty result means getcwd failed.
std::string here() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

struct Missing {
  const char* commands;
  int message;
  const char* path;
};
// The third row fails on opening for writing, since the folder is not there, and so expects 202
// where the reads expect 200.
const Missing kMissing[] = {
    {"GET FILE='no-such-kora-file.csv'.", 200, "no-such-kora-file.csv"},
    {"DATA LIST FILE='no-such-kora-dir/data.txt' / X.", 200, "no-such-kora-dir/data.txt"},
    {"DATA LIST FREE / X.\nBEGIN DATA\n1\nEND DATA.\nSAVE OUTFILE='no-such-kora-dir/x.csv'.", 202,
     "no-such-kora-dir/x.csv"},
    {"MATRIX.\nGET X /FILE='no-such-kora-file.csv'.\nEND MATRIX.", 200, "no-such-kora-file.csv"},
};

TEST(FileNames, RelativeNameThatCannotBeOpenedNamesTheCurrentFolder) {
  const std::string folder = here();
  ASSERT_FALSE(folder.empty());
  for (const Missing& m : kMissing) {
    Workspace w;
    Result r = w.run(m.commands);
    ASSERT_TRUE(Clean(r)) << m.commands;
    EXPECT_EQ(r.status, 1) << m.commands;
    EXPECT_EQ(r.messages(), std::vector<int>{m.message}) << m.commands << "\n" << r.listing;
    // The match ends just before the reason for the failure, which is not compared.
    EXPECT_TRUE(r.has(std::string(m.path) + " (in the current folder, " + folder + "): "))
        << m.commands << "\n" << r.listing;
  }
}

TEST(FileNames, AbsoluteNameAndCommandFile) {
  Workspace w;
  Result r = w.run("GET FILE='" + w.path("none.csv") + "'.");
  ASSERT_TRUE(Clean(r));
  EXPECT_TRUE(r.has(w.path("none.csv") + ": No such file")) << r.listing;
  EXPECT_FALSE(r.has("current folder")) << r.listing;

  // run would write a command file first, so invoke is used. Status 2 is one that Clean rejects,
  // and the message is looked for on standard error, not in the listing.
  Result c = w.invoke({"no-such-kora-commands.cmd"});
  EXPECT_EQ(c.status, 2);
  EXPECT_NE(c.errors.find("'no-such-kora-commands.cmd' (in the current folder, " + here() + "): "),
            std::string::npos)
      << c.errors;
}

}  // namespace
}  // namespace cmdtest
