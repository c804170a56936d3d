// Saved data files of the host's own format: the dictionary and the exact values survive
// SAVE and GET, damaged files are refused, a failed SAVE leaves the old file alone.
#include <dirent.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "harness.h"

namespace cmdtest {
namespace {

// A reader of the layout as the user guide describes it, written apart from the program.
struct Layout {
  // Held by reference: the string must outlive the Layout, as the parameter of decode() does.
  const std::string& b;
  // Every read moves this offset on, so the order of the calls is the order of the fields in the
  // file.
  size_t at = 0;
  // Copied with memcpy because texts of any length come before the numbers, which may then lie at
  // unaligned offsets. The bytes are taken in the machine's own order, and the end of the string
  // is not checked: the caller passes a whole file.
  uint32_t u32() { uint32_t v; std::memcpy(&v, b.data() + at, 4); at += 4; return v; }
  int32_t i32() { int32_t v; std::memcpy(&v, b.data() + at, 4); at += 4; return v; }
  uint64_t u64() { uint64_t v; std::memcpy(&v, b.data() + at, 8); at += 8; return v; }
  double f64() { double v; std::memcpy(&v, b.data() + at, 8); at += 8; return v; }
  bool u8() { return b[at++] != 0; }
  // A four-byte length, then that many bytes without padding: "two" takes 4 + 3 = 7 bytes.
  std::string text() { const uint32_t n = u32(); std::string t = b.substr(at, n); at += n; return t; }
  std::string raw(size_t n) { std::string t = b.substr(at, n); at += n; return t; }
};

struct Var {
  std::string name, longname, label;
  // Width 0 means a number; any other width is the length of a string in bytes.
  int32_t width = 0, fmtw = 0, fmtd = 0;
  std::vector<std::pair<double, std::string>> labels;
  int32_t nmiss = 0;
  double miss[3] = {0, 0, 0};
  bool range = false;
};

struct Decoded {
  std::string label, date;
  // Zero-based index of the weight variable, or -1 for none; -2 shows that nothing was decoded.
  int32_t weight = -2;
  std::vector<Var> vars;
  uint64_t ncases = 0;
  // Case after case, in eight-byte words. The pieces of a string are kept here too, as the bits of
  // doubles.
  std::vector<double> values;
  bool sums_match = false;
};

Decoded decode(const std::string& bytes) {
  Decoded d;
  Layout r{bytes};
  // The explicit length keeps the closing NUL, which is the eighth byte of the magic.
  EXPECT_EQ(r.raw(8), std::string("KORASAV\0", 8));
  EXPECT_EQ(r.u32(), 1u);
  r.u32();
  const uint64_t dictlen = r.u64();
  // The header before this point is 8 + 4 + 4 + 8 = 24 bytes.
  // DamagedTruncatedAndForeignFilesAreRefused changes bytes by these offsets: 8 is the version, 23
  // the top byte of the dictionary length.
  const size_t dict_start = r.at;
  d.label = r.text();
  d.date = r.text();
  r.text();
  const uint32_t nvars = r.u32();
  d.weight = r.i32();
  size_t nvals = 0;
  for (uint32_t j = 0; j < nvars; ++j) {
    Var v;
    v.name = r.raw(8);
    v.longname = r.text();
    v.width = r.i32();
    v.fmtw = r.i32();
    v.fmtd = r.i32();
    r.u8();
    EXPECT_EQ(r.i32(), v.fmtw);   // the write format as the print format
    EXPECT_EQ(r.i32(), v.fmtd);
    r.u8();
    v.label = r.text();
    const uint32_t nl = r.u32();
    for (uint32_t k = 0; k < nl; ++k) {
      // Read in a statement of its own: as arguments of one call, the value and the text could be
      // read in either order.
      const double value = r.f64();
      v.labels.emplace_back(value, r.text());
    }
    v.nmiss = r.i32();
    // Three slots are present whatever nmiss says, so all three must be read to stay in step.
    for (double& m : v.miss) m = r.f64();
    v.range = r.u8();
    r.f64();
    r.f64();
    // Words one case needs for this variable: a number takes 1, an A10 string (10 + 7) / 8 = 2.
    nvals += v.width == 0 ? 1 : (v.width + 7) / 8;
    d.vars.push_back(v);
  }
  EXPECT_EQ(r.at - dict_start, dictlen);
  // The cases start on the next multiple of eight: a dictionary of 61 bytes is followed by 3 bytes
  // of padding. The length itself does not count them.
  r.at = dict_start + (dictlen + 7) / 8 * 8;
  d.ncases = r.u64();
  for (size_t k = 0; k < d.ncases * nvals; ++k) d.values.push_back(r.f64());
  // Two sums over every word before the trailer: plain, and running.
  uint64_t a = 0, s = 0;
  // r.at now stands at the trailer, so the sums cover header, dictionary, padding, count and
  // cases. The running sum notices order: words 1, 2, 3 give 6 and 10, while 2, 1, 3 give 6 and
  // 11. Overflow simply wraps, the type being unsigned.
  for (size_t k = 0; k + 8 <= r.at; k += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + k, 8);
    a += w;
    s += a;
  }
  EXPECT_EQ(r.u64(), d.ncases);
  // The trailer is three words: the case count again, the plain sum and the running sum. Nothing
  // may follow them.
  const uint64_t a2 = r.u64(), s2 = r.u64();
  d.sums_match = a == a2 && s == s2;
  EXPECT_EQ(r.at, bytes.size());
  return d;
}

std::vector<std::string> folder(const std::string& dir) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list. Names that begin with a dot are left out,
  // "." and ".." among them.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The values are picked to show losses: 0.1 and 1e-300 would not survive a trip through F8.2, -9
// is declared missing, and the A10 string needs two words. The text ends after a whole command, so
// that each test can append its own.
const char* kDefined =
    "DATA LIST FREE / id y w (F8.2) x (A10).\n"
    "BEGIN DATA\n"
    "1 2.5 1 first\n"
    "2 -9 2 second\n"
    "3 0.1 1.5 third\n"
    "4 1e-300 1 fourth\n"
    "END DATA.\n"
    "MISSING VALUES y (-9).\n"
    "VARIABLE LABELS y 'The response'.\n"
    "VALUE LABELS id 1 'one' 2 'two'.\n"
    "WEIGHT BY w.\n";

TEST(DataFile, SaveKeepsTheWholeDictionaryAndGetSaveWritesTheSameBytes) {
  Workspace w;
  Result r = w.run(std::string(kDefined) +
                   "SAVE OUTFILE='" + w.path("a.sav") + "'.\n"
                   "GET FILE='" + w.path("a.sav") + "'.\n"
                   "SAVE OUTFILE='" + w.path("b.sav") + "'.\n"
                   "COMPUTE z = y * 2.\n"
                   "LIST VARIABLES=id z.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const std::string a = w.read("a.sav"), b = w.read("b.sav");
  EXPECT_EQ(a, b);   // the date too is the file's own
  const Decoded d = decode(a);
  EXPECT_TRUE(d.sums_match);
  ASSERT_EQ(d.vars.size(), 4u);
  EXPECT_EQ(d.vars[0].name, "ID      ");
  ASSERT_EQ(d.vars[0].labels.size(), 2u);
  EXPECT_EQ(d.vars[0].labels[1], std::make_pair(2.0, std::string("two")));
  EXPECT_EQ(d.vars[1].label, "The response");
  EXPECT_EQ(d.vars[1].nmiss, 1);
  EXPECT_EQ(d.vars[1].miss[0], -9.0);
  EXPECT_EQ(d.vars[3].width, 10);
  EXPECT_EQ(d.weight, 2);   // W, the third variable
  EXPECT_EQ(d.date.size(), 9u);
  EXPECT_EQ(d.ncases, 4u);
  // id y w, then x in two 8-byte pieces: the values exactly as DATA LIST read them.
  ASSERT_EQ(d.values.size(), 4u * 5);
  // A case is five words, so this is word 1 (y) of the third case, counting from 0.
  EXPECT_EQ(d.values[5 * 2 + 1], 0.1);
  EXPECT_EQ(d.values[5 * 3 + 1], 1e-300);
  EXPECT_EQ(d.values[5 * 1 + 2], 2.0);
  // The two pieces of x lie side by side in the vector, so ten characters can be read straight
  // across them, padding blanks included.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.values[5 * 1 + 3]), 10), "second    ");
  // The -9 declared missing came back missing: twice it is no value.
  const int head = r.find("      ID        Z");
  ASSERT_GE(head, 0) << r.listing;
  // The first case stands two lines below the heading, so this is the second one; the first gives
  // 2.5 * 2 = 5.00.
  EXPECT_EQ(r.lines[head + 3], "    2.00        .") << r.listing;
  EXPECT_EQ(r.lines[head + 2], "    1.00     5.00") << r.listing;
}

TEST(DataFile, ACsvNameWritesCsvAndGetTellsTheKindsApartByContent) {
  Workspace w;
  Result r = w.run(std::string(kDefined) +
                   "SAVE OUTFILE='" + w.path("a.CSV") + "'.\n"
                   "SAVE OUTFILE='" + w.path("saved.csv.dat") + "'.\n"
                   "GET FILE='" + w.path("a.CSV") + "'.\n"
                   "LIST VARIABLES=y.\n"
                   "GET FILE='" + w.path("saved.csv.dat") + "'.\n"
                   "LIST VARIABLES=y.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // The ending decides, in either case of letters: a.CSV becomes text, while saved.csv.dat, with
  // .csv in the middle, gets the host's own format.
  EXPECT_EQ(w.read("a.CSV").substr(0, 16), "ID,Y,W,X\r\n1,2.5,");
  EXPECT_EQ(w.read("saved.csv.dat").substr(0, 7), "KORASAV");
  for (const std::string& name : folder(w.dir()))
    EXPECT_EQ(name.find(".saving"), std::string::npos) << name;   // nothing left over
}

TEST(DataFile, LongColumnNamesResolveAfterSaveAndGet) {
  Workspace w;
  const std::string wide(300, 'w');   // a header cell far longer than any name
  w.write("r.csv", "id,response.t1,response.t2," + wide + "\n1,10,15,7\n2,20,22,8\n3,30,39,9\n");
  Result r = w.run("GET FILE='" + w.path("r.csv") + "'.\n"
                   "SAVE OUTFILE='" + w.path("r.sav") + "'.\n"
                   "GET FILE='" + w.path("r.sav") + "'.\n"
                   "COMPUTE d = response.t2 - response.t1.\n"
                   "LIST VARIABLES=response.t2 d.\n"
                   "LIST VARIABLES=" + wide + ".\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  // response.t1 and response.t2 share their first eight characters, so the second is listed as
  // RESPONS1. The commands still find it by its long name, which the saved file keeps as it was
  // written.
  const int head = r.find("RESPONS1        D");
  ASSERT_GE(head, 0) << r.listing;
  EXPECT_EQ(r.lines[head + 2], "      15     5.00");
  EXPECT_EQ(r.lines[head + 4], "      39     9.00");
  EXPECT_EQ(decode(w.read("r.sav")).vars[2].longname, "response.t2");
  // Searching from below the first heading passes over earlier lines that may hold the same short
  // name, such as a note from GET about shortened names.
  const int last = r.find("WWWWWWWW", head + 1);
  ASSERT_GE(last, 0) << r.listing;
  EXPECT_EQ(r.lines[last + 4], "       9");
}

// A file cut or changed anywhere is refused with the file named and no active file left.
TEST(DataFile, DamagedTruncatedAndForeignFilesAreRefused) {
  Workspace w;
  Result made = w.run(std::string(kDefined) + "SAVE OUTFILE='" + w.path("good.sav") + "'.\n");
  ASSERT_EQ(made.status, 0) << made.listing;
  const std::string good = w.read("good.sav");
  // The cuts and changes below use fixed offsets from both ends, which must fall inside the file.
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* what;
    std::string bytes;
    int message;
  };
  // Flipping a bit is sure to change the byte, whereas storing a fixed value might happen to match
  // what was there.
  auto flipped = [&](size_t at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x10);
    return b;
  };
  std::string later = good;
  later[8] = 2;
  std::string longer_count = good;
  // The trailer is 24 bytes long and begins with the count; its low byte now says 5 where the file
  // holds 4 cases.
  longer_count[good.size() - 24] = 5;   // the case count at the end
  // Cutting 40 bytes removes the trailer and the last 16 bytes of the cases; cutting 8 removes
  // just the running sum. The later version has sums that no longer match either, yet must give
  // 214, so the version has to be judged before the sums. The picture lacks the magic and is
  // refused as a foreign file with 201.
  const std::vector<Case> cases = {
      {"only the magic", good.substr(0, 8), 213},
      {"cut in the dictionary", good.substr(0, 60), 213},
      {"cut in the cases", good.substr(0, good.size() - 40), 213},
      {"cut in the trailer", good.substr(0, good.size() - 8), 213},
      {"one more byte", good + "x", 213},
      {"a value changed", flipped(good.size() - 30), 213},
      {"the file label changed", flipped(36), 213},
      {"a case count changed", longer_count, 213},
      {"the dictionary length huge", [&] { std::string b = good; b[23] = 0x40; return b; }(), 213},
      {"a later version", later, 214},
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 201},
  };
  for (const Case& c : cases) {
    w.write("bad.sav", c.bytes);
    // An active file exists before GET, so the 4096 from LIST proves that the failed GET dropped
    // it.
    Result r = w.run(std::string(kDefined) +
                     "GET FILE='" + w.path("bad.sav") + "'.\n"
                     "LIST.\n");
    ASSERT_TRUE(Clean(r)) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    const std::vector<int> m = r.messages();
    // The count is asserted first because the lines below index both messages.
    ASSERT_EQ(m.size(), 2u) << c.what << "\n" << r.listing;
    EXPECT_EQ(m[0], c.message) << c.what << "\n" << r.listing;
    EXPECT_EQ(m[1], 4096) << c.what << "\n" << r.listing;   // no active file, not the old one
    EXPECT_TRUE(r.has(w.path("bad.sav"))) << c.what << "\n" << r.listing;
  }
}

TEST(DataFile, AFailedSaveLeavesTheOldFileAndNoPartialOne) {
  Workspace w;
  w.write("old.sav", "what was there");
  // Two targets that cannot be written, a file in a folder that does not exist and the folder
  // itself; each SAVE reports its own 202.
  Result r = w.run(std::string(kDefined) +
                   "SAVE OUTFILE='" + w.path("missing/new.sav") + "'.\n"
                   "SAVE OUTFILE='" + w.dir() + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages(), (std::vector<int>{202, 202})) << r.listing;
  EXPECT_TRUE(r.has(w.path("missing/new.sav"))) << r.listing;
  EXPECT_EQ(w.read("old.sav"), "what was there");
  // The matrix language's SAVE opens its file when the statement runs: a SAVE that fails
  // before it writes leaves the old file whole.
  Result m = w.run(std::string(kDefined) +
                   "MATRIX.\n"
                   "COMPUTE X = {1, 2; 3, 4}.\n"
                   "SAVE X /OUTFILE='" + w.path("old.sav") + "' /VARIABLES=A A.\n"
                   "END MATRIX.\n");
  ASSERT_TRUE(Clean(m));
  EXPECT_EQ(w.read("old.sav"), "what was there") << m.listing;
  for (const std::string& name : folder(w.dir()))
    EXPECT_EQ(name.find(".saving"), std::string::npos) << name;
}

TEST(DataFile, TheMatrixLanguageLabelsWhatItSavesAndTheNewActiveFile) {
  Workspace w;
  Result r = w.run(std::string(kDefined) +
                   "MATRIX.\n"
                   "COMPUTE X = {1, 2; 3, 4}.\n"
                   "SAVE X /OUTFILE='" + w.path("m.sav") + "' /VARIABLES=A B.\n"
                   "SAVE X /OUTFILE=* /VARIABLES=C D.\n"
                   "END MATRIX.\n"
                   "SAVE OUTFILE='" + w.path("active.sav") + "'.\n");
  ASSERT_TRUE(Clean(r));
  EXPECT_EQ(r.status, 0) << r.listing;
  const Decoded m = decode(w.read("m.sav"));
  EXPECT_EQ(m.label, "MATRIX saved file");
  // The weight set by kDefined belongs to the old active file and must not pass into the matrix
  // file.
  EXPECT_EQ(m.weight, -1);
  // Each row of X becomes a case, so the values come out row by row.
  EXPECT_EQ(m.values, (std::vector<double>{1, 2, 3, 4}));
  // OUTFILE=* made X the active file in place of the cases of kDefined, and the SAVE after END
  // MATRIX wrote it out.
  const Decoded a = decode(w.read("active.sav"));
  EXPECT_EQ(a.label, "File created by MATRIX");
  EXPECT_EQ(a.values, (std::vector<double>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace cmdtest
