// Matrix-format files between the host's matrix-format routines and the matrix language:
// MGET reads the file the host's row writer makes (split and factor groups, values exact), and
// MSAVE writes rows in the very form that writer gives, so the host's reader takes them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "kora_run.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    char dir[] = "/tmp/kora_mtxf_XXXXXX";
    path = ::mkdtemp(dir) ? dir : "/tmp";
  }
  ~Folder() {
    std::remove((path + "/m.csv").c_str());
    ::rmdir(path.c_str());
  }
  std::string file() const { return "'" + path + "/m.csv'"; }
  std::string text() const {
    std::ifstream in(path + "/m.csv", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

std::vector<double> printed(const koratest::Result& r, const std::string& title) {
  std::vector<double> values;
  size_t k = 0;
  while (k < r.lines.size() && r.lines[k] != title) ++k;
  for (++k; k < r.lines.size(); ++k) {
    std::istringstream in(r.lines[k]);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    if (row.empty()) break;
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

// Two split groups of a file with one factor, as the host's row writer lays them out: pooled
// rows carry no factor value, CORR rows name their variable.
const char* const kHostRows =
    "G,ROWTYPE_,A,VARNAME_,X,Y\r\n"
    "1,\"N\",,\"\",5,5\r\n"
    "1,\"MEAN\",1,\"\",1000000.1,0.3333333333333333\r\n"
    "1,\"N\",1,\"\",2.5,2.5\r\n"
    "1,\"STDDEV\",,\"\",0.25,1e-09\r\n"
    "1,\"CORR\",,\"X\",1,-0.375\r\n"
    "1,\"CORR\",,\"Y\",-0.375,1\r\n"
    "2,\"N\",,\"\",3,3\r\n"
    "2,\"MEAN\",2,\"\",-4,7\r\n";

}  // namespace

TEST(MtxFiles, MgetReadsTheHostsRows) {
  Folder d;
  std::ofstream(d.path + "/m.csv", std::ios::binary) << kHostRows;
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "MGET /FILE=" + d.file() + ".\n"
      "PRINT (MNF2S1 - {1000000.1, 1/3}).\n"
      "PRINT NCF2S1.\n"
      "PRINT (SDF3S1 - {0.25, 1E-9}).\n"
      "PRINT CRF3S1.\n"
      "PRINT NCF1S2.\n"
      "PRINT MNF2S2.\n"
      "END MATRIX.\n");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* name : {"NCF1S1", "MNF2S1", "NCF2S1", "SDF3S1", "NCF1S2", "MNF2S2"})
    EXPECT_TRUE(r.has(std::string("MGET created vector ") + name + ".")) << name << "\n" << r.out;
  EXPECT_TRUE(r.has("MGET created matrix CRF3S1.")) << r.out;
  EXPECT_FALSE(r.has("Warning")) << r.out;
  // The values come through without rounding.
  EXPECT_EQ(printed(r, "MNF2S1-{1000000.1,1/3}"), (std::vector<double>{0, 0})) << r.out;
  EXPECT_EQ(printed(r, "SDF3S1-{0.25,1E-9}"), (std::vector<double>{0, 0})) << r.out;
  EXPECT_EQ(printed(r, "NCF2S1"), (std::vector<double>{2.5, 2.5})) << r.out;
  EXPECT_EQ(printed(r, "CRF3S1"), (std::vector<double>{1, -0.375, -0.375, 1})) << r.out;
  EXPECT_EQ(printed(r, "NCF1S2"), (std::vector<double>{3, 3})) << r.out;
  EXPECT_EQ(printed(r, "MNF2S2"), (std::vector<double>{-4, 7})) << r.out;
}

// MSAVE's rows of the same content are the host writer's rows, character for character
// (every line but the pooled N rows, which MSAVE cannot write before a factor value).
TEST(MtxFiles, MsaveWritesTheHostsLayout) {
  Folder d;
  const koratest::Result r = koratest::run(
      "MATRIX.\n"
      "COMPUTE G = {1}.\n"
      "MSAVE {1000000.1, 1/3} /TYPE=MEAN /OUTFILE=" + d.file() +
      " /VARIABLES=X, Y /SPLIT=G /SNAMES=G /FACTOR={1} /FNAMES=A.\n"
      "MSAVE {2.5, 2.5} /TYPE=N /SPLIT=G /FACTOR={1}.\n"
      "MSAVE {0.25, 1E-9} /TYPE=STDDEV /SPLIT=G.\n"
      "MSAVE {1, -0.375; -0.375, 1} /TYPE=CORR /SPLIT=G.\n"
      "COMPUTE G = {2}.\n"
      "MSAVE {-4, 7} /TYPE=MEAN /SPLIT=G /FACTOR={2}.\n"
      "END MATRIX.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("Warning")) << r.out;
  std::string want;
  std::istringstream rows(kHostRows);
  for (std::string line; std::getline(rows, line);)
    if (line.find("\"N\",,") == std::string::npos) want += line + "\n";
  EXPECT_EQ(d.text(), want);
}
