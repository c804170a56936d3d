// WRITE: the life-table file's fixed records, with and without the identification records, the
// note in the listing, and fields that do not fit their columns.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kora_run.h"

namespace {

struct ResultsFile {
  std::string path;
  ResultsFile() {
    char tmpl[] = "/tmp/kora_survival_results_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    if (fd >= 0) ::close(fd);
    path = tmpl;
  }
  ~ResultsFile() { std::remove(path.c_str()); }
  std::vector<std::string> records() const {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

// Ten cases; the table of G = 1, H = 1 holds the times 1 (event), 5 (withdrawn), 7 (event).
const char* const kData =
    "DATA LIST FREE / t s g h.\nBEGIN DATA\n"
    "1 1 1 1\n2 0 1 2\n3 1 2 1\n4 1 2 2\n5 0 1 1\n6 1 2 2\n7 1 1 1\n8 1 2 2\n9 1 1 2\n12 0 2 1\n"
    "END DATA.\nVARIABLE LABELS t 'Time on study'.\nVALUE LABELS g 1 'Treated' 2 'Control'.\n";

std::string pad(std::string s) { return s + std::string(80 - s.size(), ' '); }

// By hand, intervals of 2 from 0 with the last one open: n = 3, 2, 2, 1; e = 3, 2, 1.5, 1;
// Q = 1/3, 0, 0, 1; S = 2/3, 2/3, 2/3, 0; f(1) = (1 - 2/3) / 2; hazard(1) = 2 Q / ((1 + P) h) = 0.2;
// SE of S(1) = S sqrt(Q / (e P)) = 0.2722; SE of f(1) = f sqrt(P / (e Q)) = 0.1361;
// SE of the hazard(1) = 0.2 sqrt((1 - 0.2^2) / 1) = 0.1960; S reaches 0 in the open row.
const std::vector<std::string> kFirstTable = {
    pad("30    1  0.00    3.00    0.00    3.00    1.00"),
    pad("31    10.3333330.6666670.6666670.1666670.200000 0.2722 0.1361 0.1960"),
    pad("30    1  2.00    2.00    0.00    2.00    0.00"),
    pad("31    10.0000001.0000000.6666670.0000000.000000 0.2722 0.0000 0.0000"),
    pad("30    1  4.00    2.00    1.00    1.50    0.00"),
    pad("31    10.0000001.0000000.6666670.0000000.000000 0.2722 0.0000 0.0000"),
    pad("30    1  6.00    1.00    0.00    1.00    1.00"),
    pad("31    11.0000000.0000000.000000                 0.0000"),
    pad("40"),
};

TEST(SurvivalFile, WriteBothIdentifiesEveryTable) {
  ResultsFile file;
  const auto r = koratest::run(std::string(kData) + "SET RESULTS='" + file.path + "'.\n" +
                               "SURVIVAL TABLES=t BY g(1,2) BY h(1,2) /INTERVALS=THRU 6 BY 2 /STATUS=s(1)"
                               " /PRINT=NOTABLE /WRITE=BOTH.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto rec = file.records();
  ASSERT_GE(rec.size(), 12u);
  EXPECT_EQ(rec[0], pad("10    1T       Time on study                           2   4"));
  EXPECT_EQ(rec[1], pad("20    1G                                                   1Treated"));
  EXPECT_EQ(rec[2], pad("20    1H                                                   1"));
  for (size_t i = 0; i < kFirstTable.size(); ++i) EXPECT_EQ(rec[3 + i], kFirstTable[i]) << i;
  // Four tables of four rows each: 12 records per table, and the note for each.
  EXPECT_EQ(rec.size(), 48u);
  EXPECT_EQ(r.count("        12 Survival Life Table Output File\nWritten to " + file.path + "\n"), 4) << r.out;
  EXPECT_FALSE(r.has(" Life Table\n"));
}

TEST(SurvivalFile, WriteTablesHasRowsOnly) {
  ResultsFile file;
  const auto r = koratest::run(std::string(kData) + "SET RESULTS='" + file.path + "'.\n" +
                               "SURVIVAL TABLES=t BY g(1,2) BY h(1,2) /INTERVALS=THRU 6 BY 2 /STATUS=s(1)"
                               " /WRITE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto rec = file.records();
  ASSERT_GE(rec.size(), kFirstTable.size());
  for (size_t i = 0; i < kFirstTable.size(); ++i) EXPECT_EQ(rec[i], kFirstTable[i]) << i;
  EXPECT_EQ(r.count("         9 Survival Life Table Output File"), 4) << r.out;
  EXPECT_TRUE(r.has(" Life Table\n"));   // the tables are printed too
}

TEST(SurvivalFile, RowsNotInUseAndEmptyTablesWriteNothing) {
  ResultsFile file;
  // G = 2 has one case, which leaves in the first interval: the table is empty.
  const auto r = koratest::run(
      "DATA LIST FREE / t s g.\nBEGIN DATA\n1 1 1\n3 1 1\n1 1 2\nEND DATA.\nSET RESULTS='" + file.path +
      "'.\nSURVIVAL TABLES=t BY g(1,2) /INTERVALS=THRU 8 BY 2 /STATUS=s(1) /WRITE=TABLES.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto rec = file.records();
  // Two rows in use out of five: 2 x 2 + 1 records.
  ASSERT_EQ(rec.size(), 5u);
  EXPECT_EQ(rec[0].substr(0, 13), "30    1  0.00");
  EXPECT_EQ(rec[2].substr(0, 13), "30    1  2.00");
  EXPECT_EQ(rec[4], pad("40"));
  EXPECT_TRUE(r.has("The table is skipped."));
  EXPECT_EQ(r.count("Survival Life Table Output File"), 1);
}

TEST(SurvivalFile, FieldsThatDoNotFitAreReported) {
  ResultsFile file;
  const auto r = koratest::run(
      "DATA LIST FREE / t s.\nBEGIN DATA\n500 1\n1500 1\n2500 0\n2600 1\nEND DATA.\nSET RESULTS='" +
      file.path + "'.\nSURVIVAL TABLES=t /INTERVALS=THRU 3000 BY 1000 /STATUS=s(1) /WRITE.\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count("Warning 13171"), 1) << r.out;
  // The message names the first value that did not fit: the start of the second interval.
  EXPECT_TRUE(r.has("The first is an interval start, 1000, in record 30 of table 1 (columns 8 to 13)."))
      << r.out;
  for (const std::string& line : file.records()) EXPECT_EQ(line.size(), 80u) << line;
}

}  // namespace
