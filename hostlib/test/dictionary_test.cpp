// The dictionary routines over a small active file: AGE (index 1), NAME A12 (index 2, two
// slots), SEX (index 4) with value labels and a missing range, two cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/koractl.h"
#include "hostlib/listing/listing.h"
#include "hostlib/dictionary/state.h"
#include "file_text.h"

namespace {

// Text is held in the data as the raw bytes of a real64, eight characters to a slot. Shorter text
// is padded with blanks and longer text is cut, so "ANN BAKER" becomes "ANN BAKE" and "" becomes
// eight blanks. The result is a bit pattern and not a meaningful number, which is why the tests
// below compare stored text with memcmp.
real64 text8(const char* s) {
  char chars[8];
  std::memset(chars, ' ', 8);
  std::memcpy(chars, s, std::min<size_t>(std::strlen(s), 8));
  real64 value;
  std::memcpy(&value, chars, 8);
  return value;
}

// A width of 0 makes a numeric variable. Otherwise it is the string's length in characters, so 12
// needs two slots of eight.
host::Variable variable(const char* name, int32 width) {
  host::Variable v;
  host::name8(name, v.name);
  v.width = width;
  return v;
}

// Each test starts from the same globals, because the routines under test take their input from
// CMNGLB, CMNDIC, CMADIC and the active file and leave their results there. Indexes passed to them
// are 1-based slot numbers, so SEX, the third variable, has index 4.
class Dictionary : public ::testing::Test {
 protected:
  std::FILE* listing = nullptr;

  void SetUp() override {
    listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    host::listing_open(listing);
    CMNGLB.SYSMVL = -DBL_MAX;
    CMNGLB.ERRFLG = 0;
    // With CURDIC at 0 the lookups find nothing, so this has to be set before a test calls any DIC
    // routine.
    CMNDIC.CURDIC = 1;
    host::ActiveFile& file = host::active();
    file.reset();
    file.defined = true;
    // Given in lower case on purpose: DICGET is expected to hand the name back as "AGE     ".
    host::Variable age = variable("age", 0);
    age.label = "Age in years";
    age.fmtw = 3;
    age.fmtd = 0;
    age.nmiss = 1;
    age.miss[0] = 99;
    host::Variable name = variable("NAME", 12);
    name.nmiss = 1;
    name.miss[0] = text8("NONE");
    host::Variable sex = variable("SEX", 0);
    sex.vlabels = {{1, "Male"}, {2, "Female"}};
    // SEX has a range for its missing values, while AGE and NAME each list a single one, so the
    // tests meet both forms.
    sex.hasrange = true;
    sex.lo = 7;
    sex.hi = 9;
    file.dict.add(age);
    file.dict.add(name);
    file.dict.add(sex);
    // One row per case and one column per slot: AGE, the two halves of NAME, SEX. The second case
    // has AGE 99, which is the value declared missing above.
    const real64 cases[2][4] = {{31, text8("ANN BAKER"), text8("    "), 2},
                                {99, text8("BOB"), text8(""), 1}};
    // The array is contiguous, so the 2 x 4 values can be copied as one run. The length must stay
    // ncases times the slots per case, here 8; a variable added to the fixture needs its columns
    // in the rows above too.
    file.data.assign(&cases[0][0], &cases[0][0] + 8);
    file.ncases = 2;
  }
  // The listing is detached before its file is closed, so that nothing can print to a closed
  // stream. ERRFLG is cleared because some tests raise it deliberately.
  void TearDown() override {
    host::active().reset();
    host::listing_open(nullptr);
    std::fclose(listing);
    CMNGLB.ERRFLG = 0;
  }
  std::string text() {
    return file_text(listing);
  }
  // Builds the current entry from nothing, as input for DICPUT. The name must have at most 8
  // characters, since it is copied by its own length into a field of 8. Zeroing HASLBL, DIC32 and
  // DIC44 keeps the label, value labels and missing values of an earlier DICGET from going along
  // with the new entry.
  void entry(const char* name, int32 type) {
    std::memset(CMADIC.VARNAM, ' ', 8);
    std::memcpy(CMADIC.VARNAM, name, std::strlen(name));
    CMNDIC.VARTYP = type;
    CMNDIC.PRTFMT = CMNDIC.WRTFMT = type == 0 ? DIFENC(5, 10, 3) : DIFENC(1, type, 0);
    CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
  }
};

// NAME fills slots 2 and 3, which puts SEX at 4. Names match in either case of letters but only as
// a whole: "AG" and "AGEX" both give 0.
TEST_F(Dictionary, DicschGivesTheFirstSlotPlusOne) {
  struct Case {
    const char* name;
    int32 length, index;
  };
  const Case cases[] = {
      {"AGE     ", 8, 1}, {"NAME", 4, 2}, {"SEX", 3, 4}, {"sex", 3, 4},
      {"AGEX    ", 8, 0}, {"AG", 2, 0},   {"", 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no lookup returns, so a name that is not found must really write 0.
    int32 index = -7;
    DICSCH(index, CText(c.name, c.length), nullptr);
    EXPECT_EQ(index, c.index) << c.name;
  }
  // A token field of 255 characters: only its first 8 count.
  char token[255];
  std::memset(token, ' ', sizeof token);
  std::memcpy(token, "NAME", 4);
  int32 index = 0;
  DICSCH(index, CText(token, 255), nullptr);
  EXPECT_EQ(index, 2);
  CMNDIC.CURDIC = 0;   // no current dictionary
  DICSCH(index, "AGE", nullptr);
  EXPECT_EQ(index, 0);
}

// Formats are packed as type * 65536 + width * 256 + decimals: AGE with width 3 and no decimals is
// 327680 + 768 + 0 = 328448. HASLBL concerns the variable label alone, so SEX has 0 there despite
// its value labels.
TEST_F(Dictionary, DicgetMakesTheEntryCurrent) {
  struct Case {
    int32 index;
    const char* name;
    int32 type, format, haslbl;
  };
  const Case cases[] = {
      {1, "AGE     ", 0, 5 * 65536 + 3 * 256 + 0, 1},
      {2, "NAME    ", 12, 1 * 65536 + 12 * 256 + 0, 0},
      {4, "SEX     ", 0, 5 * 65536 + 8 * 256 + 2, 0},
      {3, "        ", 0, 0, 0},   // inside NAME: no variable starts there
      {0, "        ", 0, 0, 0},
      {5, "        ", 0, 0, 0},
  };
  for (const Case& c : cases) {
    DICGET(c.index, nullptr);
    EXPECT_EQ(std::string(CMADIC.VARNAM, 8), c.name) << c.index;
    EXPECT_EQ(CMNDIC.VARTYP, c.type) << c.index;
    EXPECT_EQ(CMNDIC.PRTFMT, c.format) << c.index;
    EXPECT_EQ(CMNDIC.WRTFMT, c.format) << c.index;
    EXPECT_EQ(CMNDIC.HASLBL, c.haslbl) << c.index;
  }
  // NVALS counts slots and NVARS variables; they differ by one because NAME takes two slots.
  DICGNV(nullptr);
  EXPECT_EQ(CMNDIC.NVALS, 4);
  EXPECT_EQ(CMNDIC.NVARS, 3);
}

// Both calls work on the entry DICGET made current and fill the whole field with blanks after the
// text. VRLABG also gives the length without trailing blanks, 0 where the variable has no label.
TEST_F(Dictionary, VariableLabels) {
  char label[40];
  int32 length = -1;
  DICGET(1, nullptr);
  VARLAB(40, label);
  EXPECT_EQ(std::string(label, 40), std::string("Age in years") + std::string(28, ' '));
  VRLABG(40, label, length);
  EXPECT_EQ(length, 12);
  VRLABG(4, label, length);   // cut to the field, trailing blank dropped
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(label, 4), "Age ");
  DICGET(4, nullptr);
  VRLABG(40, label, length);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(std::string(label, 40), std::string(40, ' '));
}

TEST_F(Dictionary, ValueLabels) {
  DICGET(4, nullptr);
  real64 slots[6];   // three labels of 16 characters in numeric storage
  // The labels are those of consecutive values from the start value, here 0, 1 and 2. There is no
  // label for 0, so its 16 characters are blank; 3 x 16 characters fill the six reals exactly.
  VLBINT(3, 0.0, slots, 16, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(slots), 48),
            std::string(16, ' ') + "Male            " + "Female          ");
  real64 eight[3];
  VLBINT(3, 1.0, eight, 8, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(eight), 24), "Male    Female          ");
  char label[20];
  VLBLST(1, 2.0, label, 20, nullptr);
  EXPECT_EQ(std::string(label, 20), "Female              ");
  // A value between two labelled ones gets blanks, not the label of a neighbour.
  VLBLST(1, 1.5, label, 20, nullptr);
  EXPECT_EQ(std::string(label, 20), std::string(20, ' '));
  DICGET(1, nullptr);   // no value labels
  VLBINT(2, 1.0, eight, 8, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(eight), 16), std::string(16, ' '));
}

// With include set, values declared missing by the user count as valid, but the system-missing
// value stays missing. The range of SEX holds both its ends: 7 and 9 are missing, 6.99 and 9.5 are
// not. No DICGET comes first, as QAMISS is given the index itself.
TEST_F(Dictionary, MissingValues) {
  const real64 sysmis = -DBL_MAX;
  struct Case {
    int32 index;
    real64 value;
    bool include, missing;
  };
  const Case cases[] = {
      {1, 31, false, false},     {1, 99, false, true},  {1, 99, true, false},
      {1, sysmis, true, true},   {4, 7, false, true},   {4, 9, false, true},
      {4, 8.5, false, true},     {4, 9.5, false, false}, {4, 6.99, false, false},
      {4, 8, true, false},       {2, text8("NONE"), false, true},
      {2, text8("NONE"), true, false}, {2, text8("ANN"), false, false},
      {3, sysmis, false, true},  {3, 5, false, false},   // no variable at 3: only system-missing
  };
  for (const Case& c : cases) {
    flag include = c.include ? 1 : 0;
    EXPECT_EQ(QAMISS(c.value, c.index, include, nullptr), c.missing)
        << "index " << c.index << " value " << c.value << " include " << c.include;
  }
}

// Index 0 asks for a new variable at the end. Two additions of one slot each take the file from 4
// to 6 slots per case, so the values of both cases must be laid out again: SEX of the second case
// moves from data[7] to data[9]. New numbers start as system-missing and new strings as blanks.
TEST_F(Dictionary, DicputAppendsAVariableToEveryCase) {
  DICGET(1, nullptr);           // AGE as the template: its label goes with HASLBL
  // The template's name has to be changed before DICPUT, which refuses a name already in the
  // dictionary.
  std::memcpy(CMADIC.VARNAM, "PRED    ", 8);
  CMNDIC.PRTFMT = CMNDIC.WRTFMT = DIFENC(5, 10, 8);
  CMNDIC.DIC44 = 0;             // without the template's missing values
  DICPUT(0, 1, nullptr);
  entry("CODE", 8);             // a string from scratch
  DICPUT(0, 2, nullptr);
  ASSERT_EQ(CMNGLB.ERRFLG, 0);
  const host::ActiveFile& file = host::active();
  EXPECT_EQ(CMNDIC.NVALS, 6);
  ASSERT_EQ(file.data.size(), 12u);
  int32 pred = 0, code = 0;
  DICSCH(pred, "PRED", nullptr);
  DICSCH(code, "CODE", nullptr);
  EXPECT_EQ(pred, 5);
  EXPECT_EQ(code, 6);
  real64 blanks = text8("");
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(file.data[c * 6 + 4], -DBL_MAX);
    EXPECT_EQ(std::memcmp(&file.data[c * 6 + 5], &blanks, 8), 0);
  }
  EXPECT_EQ(file.data[0], 31);
  EXPECT_EQ(file.data[6 + 3], 1);
  EXPECT_EQ(std::memcmp(&file.data[6 + 1], "BOB     ", 8), 0);
  DICGET(pred, nullptr);
  EXPECT_EQ(CMNDIC.PRTFMT, DIFENC(5, 10, 8));
  char label[40];
  VARLAB(40, label);
  EXPECT_EQ(std::string(label, 12), "Age in years");
  EXPECT_FALSE(QAMISS(99.0, pred, 0, nullptr));
  DICGET(1, nullptr);           // with them: the entry word is left as DICGET set it
  std::memcpy(CMADIC.VARNAM, "RESID   ", 8);
  DICPUT(0, 1, nullptr);
  // RESID follows the six slots in use, so its index is 7. It inherited 99 as a missing value from
  // AGE, unlike PRED, for which DIC44 was zeroed.
  EXPECT_TRUE(QAMISS(99.0, 7, 0, nullptr));
}

// A nonzero index replaces the entry there in place: the slot stays 4, the new name is found and
// the old one no longer is.
TEST_F(Dictionary, DicputReplacesAnEntry) {
  DICGET(4, nullptr);
  std::memcpy(CMADIC.VARNAM, "GENDER  ", 8);
  DICPUT(4, 0, nullptr);
  EXPECT_EQ(CMNGLB.ERRFLG, 0);
  int32 index = 0;
  DICSCH(index, "GENDER", nullptr);
  EXPECT_EQ(index, 4);
  DICSCH(index, "SEX", nullptr);
  EXPECT_EQ(index, 0);
  char label[20];
  VLBLST(1, 1.0, label, 20, nullptr);   // the value labels stayed with DIC32
  EXPECT_EQ(std::string(label, 4), "Male");
}

// Entries the dictionary cannot hold are refused with an internal error and change nothing.
TEST_F(Dictionary, DicputRefusals) {
  struct Case {
    const char* what;
    int32 index;
    const char* name;
    int32 type;
  };
  // The last two cases would alter how existing data is stored. A string of 8 fits the one slot of
  // AGE but is of another kind, and a string of 20 needs three slots where NAME has two.
  const Case cases[] = {
      {"a name already there", 0, "AGE", 0},
      {"a blank name", 0, "", 0},
      {"a negative type", 0, "NEW", -3},
      {"rename onto another variable", 1, "SEX", 0},
      {"no variable at the index", 3, "NEW", 0},
      {"number to string", 1, "AGE", 8},
      {"string to more slots", 2, "NAME", 20},
  };
  for (const Case& c : cases) {
    // Cleared for each case, since otherwise the first refusal would satisfy the check for all the
    // later ones.
    CMNGLB.ERRFLG = 0;
    entry(c.name, c.type);
    DICPUT(c.index, 0, nullptr);
    EXPECT_EQ(CMNGLB.ERRFLG, 1) << c.what;
    DICGNV(nullptr);
    EXPECT_EQ(CMNDIC.NVALS, 4) << c.what;
    EXPECT_EQ(host::active().data.size(), 8u) << c.what;
  }
  int32 index = 0;
  DICSCH(index, "AGE", nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_NE(text().find("Error 12301"), std::string::npos);
}

TEST_F(Dictionary, DictruRefusesTheActiveDictionary) {
  DICTRU(0, nullptr);
  EXPECT_EQ(CMNGLB.ERRFLG, 1);
  DICGNV(nullptr);
  EXPECT_EQ(CMNDIC.NVARS, 3);
}

// Here CURDIC is still 1 and it is the active file that is empty. The outputs must be overwritten
// with zeros and blanks, not left as they were.
TEST_F(Dictionary, NoActiveFileMeansNoDictionary) {
  host::active().reset();
  int32 index = 9;
  DICSCH(index, "AGE", nullptr);
  EXPECT_EQ(index, 0);
  DICGNV(nullptr);
  EXPECT_EQ(CMNDIC.NVALS, 0);
  EXPECT_EQ(CMNDIC.NVARS, 0);
  DICGET(1, nullptr);
  EXPECT_EQ(std::string(CMADIC.VARNAM, 8), "        ");
}

}  // namespace

// The name lookup through every kind of change to a dictionary: after each step, names and
// the positions they must find (-1 none), in any case of letters, long names whole only.
TEST(DictionaryLookup, StaysRightAcrossEveryChange) {
  using Names = std::vector<std::pair<const char*, int32>>;
  host::Dictionary d;
  host::Dictionary copy;
  auto with_long = [](const char* name, const char* longname) {
    host::Variable v = variable(name, 0);
    v.longname = longname;
    return v;
  };
  // Works on a copy, so the stored variable keeps its old names until replace is called. The long
  // name is cleared as well, and must then stop being found.
  auto renamed = [&d](int32 position, const char* name) {
    host::Variable v = d.vars[static_cast<size_t>(position)];
    host::name8(name, v.name);
    v.longname.clear();
    d.replace(position, v);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    Names names;
  };
  // The steps share one dictionary and run in order, each building on the state the one before
  // left. A step inserted or moved shifts the positions that later steps expect.
  const Step steps[] = {
      {"added", [&] {
         d.add(variable("AGE", 0));
         d.add(variable("NAME", 12));
         d.add(variable("sex", 0));
         d.add(with_long("INCOMEOF", "IncomeOfHousehold"));
       },
       {{"AGE", 0}, {"age", 0}, {"Name", 1}, {"SEX", 2}, {"INCOMEOF", 3},
        {"incomeofhousehold", 3}, {"INCOMEOFHOUSEHOLDS", -1}, {"AG", -1}, {"AGEX", -1}}},
      {"renamed", [&] { renamed(2, "GENDER"); }, {{"SEX", -1}, {"gender", 2}, {"AGE", 0}}},
      {"renamed to a freed name", [&] { renamed(0, "SEX"); }, {{"AGE", -1}, {"SEX", 0}, {"GENDER", 2}}},
      {"long name dropped by a rename", [&] { renamed(3, "INCOME"); },
       {{"IncomeOfHousehold", -1}, {"INCOMEOF", -1}, {"INCOME", 3}}},
      {"long name held twice", [&] {
         // The two long names differ only in case, so neither column can claim the name and the
         // lookup gives -1. The short names still tell them apart.
         d.add(with_long("REGIONA", "RegionOfResidence"));
         d.add(with_long("REGIONB", "REGIONOFRESIDENCE"));
       },
       {{"RegionOfResidence", -1}, {"REGIONA", 4}, {"REGIONB", 5}}},
      {"replaced keeping the name", [&] {
         host::Variable v = d.vars[1];
         v.label = "Full name";
         d.replace(1, v);
       },
       {{"NAME", 1}, {"SEX", 0}}},
      {"a name held twice", [&] { d.add(variable("NAME", 0)); }, {{"NAME", 1}}},
      {"the first of two renamed", [&] { renamed(1, "FULLNAME"); }, {{"NAME", 6}, {"FULLNAME", 1}}},
      {"pushed into vars directly", [&] {
         // This goes round add, so the slot and the slot table are filled in by hand. The slot is
         // read before the push, while nvals() is still the first free one, and 7 is the position
         // the variable takes after positions 0 to 6. The lookup has to notice the change without
         // being told.
         host::Variable v = variable("DIRECT", 0);
         v.slot = d.nvals();
         d.vars.push_back(v);
         d.slotvar.push_back(7);
       },
       {{"DIRECT", 7}, {"NAME", 6}, {"NOSUCH", -1}}},
      {"added after a direct push", [&] { d.add(variable("LAST", 0)); }, {{"DIRECT", 7}, {"LAST", 8}}},
      {"copied, then the copy grows", [&] {
         // The copy gains a name that the original must not find, which would fail if the two
         // shared one lookup.
         copy = d;
         copy.add(variable("ONLYCOPY", 0));
       },
       {{"ONLYCOPY", -1}, {"LAST", 8}}},
      {"replaced by the copy", [&] { d = copy; }, {{"ONLYCOPY", 9}, {"GENDER", 2}}},
      {"moved from a fresh one", [&] {
         // After the move, names of the former contents must be gone, even though the lookup had
         // already been used for them.
         host::Dictionary fresh;
         fresh.add(variable("Z", 0));
         d = std::move(fresh);
       },
       {{"Z", 0}, {"GENDER", -1}, {"ONLYCOPY", -1}}},
      {"emptied", [&] { d.clear(); }, {{"Z", -1}}},
      {"added after emptying", [&] { d.add(variable("GENDER", 0)); }, {{"GENDER", 0}, {"Z", -1}}},
  };
  for (const Step& s : steps) {
    s.change();
    for (const auto& [name, position] : s.names) EXPECT_EQ(d.find(name), position) << s.what << ": " << name;
  }
  EXPECT_EQ(copy.find("ONLYCOPY"), 9);   // the copy kept its own lookup
}

// A long name is the one column's that had it even when the variables are many.
TEST(DictionaryLookup, ManyVariables) {
  host::Dictionary d;
  for (int32 k = 0; k < 5000; ++k) {
    host::Variable v = variable(std::string("V").append(std::to_string(k)).c_str(), 0);
    // Five columns get a long name: 999, 1999 and so on to 4999. "LongName2000" is therefore not
    // found, although V2000 exists.
    if (k % 1000 == 999) v.longname = std::string("LongName").append(std::to_string(k));
    d.add(v);
  }
  EXPECT_EQ(d.find("v0"), 0);
  EXPECT_EQ(d.find("V4999"), 4999);
  EXPECT_EQ(d.find("V5000"), -1);
  EXPECT_EQ(d.find("LONGNAME1999"), 1999);
  EXPECT_EQ(d.find("LongName2000"), -1);
}
