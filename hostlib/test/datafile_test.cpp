// Saved data files written under a temporary name: a SAVE stopped part way leaves the file
// it would replace whole and nothing else behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostlib/dictionary/state.h"
#include "hostlib/files/datafile.h"
#include "hostlib/messages/messages.h"

namespace {

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DataFileWrite, AStoppedSaveLeavesTheOldFileWholeAndNoPartOfTheNewOne) {
  char tmpl[] = "/tmp/kora-datafile-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  for (const std::string name : {"old.sav", "old.csv"}) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "the file before";
    host::ActiveFile file;
    file.defined = true;
    host::Variable v;
    host::name8("X", v.name);
    file.dict.add(v);
    file.ncases = 3000000;   // several pieces, so the stop is seen between them
    file.data.assign(static_cast<size_t>(file.ncases), 1.5);
    host::attention_install();
    std::raise(SIGINT);
    host::SaveFileError error;
    EXPECT_FALSE(host::write_datafile(path, file, error)) << name;
    EXPECT_EQ(error.number, 11) << name;
    host::attention_stop();
    std::signal(SIGINT, SIG_DFL);
    EXPECT_EQ(contents(path), "the file before") << name;
  }
  EXPECT_EQ(entries(dir).size(), 2u);   // old.sav and old.csv, no temporary file
  std::remove((dir + "/old.sav").c_str());
  std::remove((dir + "/old.csv").c_str());
  rmdir(dir.c_str());
}

}  // namespace
