// The option subcommands of MANOVA on their own: each reader's settings in the private blocks,
// its messages, and the passes of the dispatcher that they take part in. Each test stacks one
// command over a small dictionary and runs the first pass, or the later pass, over it.
#include <gtest/gtest.h>
#include <iterator>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "host/koractl.h"
#include "hostlib/tokens/lexer.h"
#include "hostlib/listing/listing.h"
#include "hostlib/memory/memory.h"
#include "hostlib/dictionary/state.h"
#include "hostlib/tokens/tokens.h"
#include "manova/control/control.h"
#include "manova/control/parse.h"
#include "manova/test/command_fixture.h"

namespace {

// The dictionary of the fixture. The numbers the tests expect for analysis variables are not
// positions in this list but places in the command's own variable list: in MANOVA Y1 Y2 Y3 WITH X
// the covariate X is variable 4, although it stands ninth here.
const char* const kVariables[] = {"Y1", "Y2", "Y3", "Y4", "Y5", "Y6", "A", "B", "X", "Z"};

// Two between-subjects factors of 2 and 3 levels, three dependent variables.
const char* const kBetween = "MANOVA Y1 Y2 Y3 BY A(1,2) B(1,3)";

// Short names for the global blocks the readers write to. They are references, so a test sees a
// reader's change at once, and a value assigned through them is what the next reader call finds.
MnvCtl& C = MNVCTL;
MnvWka& K = MNVWKA;
MnvHdg& H = MNVHDG;

// Wraps the base fixture with the two stages of a run: first_pass() reads a command once,
// later_call() reads it again with the arrays in place. The protected helpers drive the readers;
// the public ones only look at the result, and are public because the free function check_flags
// calls one of them.
class Options : public CommandFixture {
 protected:
  Options() : CommandFixture({std::begin(kVariables), std::end(kVariables)}) {}
  // Gives the next case of a table a new fixture inside the same test. Without it the flags, work
  // arrays and listing of one case would carry over, and the exact message lists would no longer
  // match. The calls stay paired, since gtest runs its own TearDown after the last SetUp made
  // here.
  void again() {
    TearDown();
    SetUp();
  }

  // Stacks the command and runs the command set-up: the first subcommand is current.
  void setup(const std::string& command) {
    // The lexer reports trouble through this string rather than by stopping, so it is checked
    // before the command set-up runs over the stacked tokens. An ASSERT macro returns from the
    // enclosing function only, which has to be void for that; the calling test goes on after it.
    std::string error;
    host::stack_command(host::tokenize(command, 1, error));
    ASSERT_TRUE(error.empty()) << error;
    CMDSET(Wi, Wr, Wi);
    ASSERT_FALSE(C.ABORT) << listing();
  }
  // The first pass over the variable list and the subcommands given; an ERROR subcommand
  // ahead of them keeps the note on the default error term out of the messages.
  void first_pass(const std::string& subcommands, const char* variables = kBetween) {
    // With the default variables and CONTRAST(A)=DEVIATION the command becomes MANOVA Y1 Y2 Y3 BY
    // A(1,2) B(1,3) / ERROR=W / CONTRAST(A)=DEVIATION. A subcommand string may hold several
    // subcommands with slashes of its own, and none at its start.
    setup(std::string(variables) + " / ERROR=W / " + subcommands);
    SUBCMD(Wi, Wr);
    // Set only after SUBCMD has returned, so the readers have just run as on a first pass, while
    // whatever the test calls next, later_call() above all, runs as a later pass.
    K.LATPAS = 1;
  }
  // Memory plan, model arrays and one later call, as the run makes them after a data pass that
  // found every cell.
  void later_call() {
    // Needs first_pass() before it, which reads the command and sets LATPAS. The memory plan comes
    // ahead of the model arrays, and either step can set ABORT, so each is checked before the next
    // one builds on it.
    MEMPLN(Wi);
    ASSERT_FALSE(C.ABORT) << listing();
    MDLARR(Wi, Wi);
    ASSERT_FALSE(C.ABORT) << listing();
    // The counts of the first pass are cleared so that what a test reads afterwards belongs to the
    // later pass alone. A later call that reads just a TRANSFORM must leave DSGTOT at 0, which
    // could not be seen if the first pass's 1 were still in it.
    K.DSGTOT = K.DSGCNT = 0;
    // Puts the token position back by way of the end of the variable list and steps on to the next
    // subcommand, so that SUBCMD reads the same subcommands a second time.
    SSETPT(Wi, K.TOKSTA, C.VLSTOK - 1);
    SSNXT1(Wi, K.TOKSTA);
    // No data pass runs in these tests, so the results the later call needs from one are filled in
    // by hand: as many cells found as there can be, and a positive DFWITH.
    C.NCELNE = C.NCELMX;
    C.DFWITH = 5;
    SUBCMD(Wi, Wr);
  }


 public:
  // Collects the message numbers from the listing in the order they were printed, repeats
  // included, so a test can tell one warning from two and check which came first. A listing line
  // that begins with "Warning 12251:" gives 12251; lines without such a beginning, for instance
  // the rest of a long message, are passed over.
  std::vector<int> messages() {
    static const std::regex kMessage("^(Error|Warning|Note) ([0-9]+):");
    std::vector<int> out;
    std::istringstream in(listing());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, kMessage)) out.push_back(std::stoi(m[2]));
    return out;
  }
  // Copies n entries of the integer work area. Locations count from 1, so loc 5 with n 2 reads
  // Wi[4] and Wi[5]. A location of 0 would point in front of the array, which is why tests of
  // arrays that may be absent assert a positive location first.
  std::vector<int32> ints(int32 loc, int32 n) {
    return std::vector<int32>(Wi + loc - 1, Wi + loc - 1 + n);
  }
  // The same for the real work area; here loc counts in elements of real64, not in integers.
  std::vector<real64> reals(int32 loc, int32 n) {
    return std::vector<real64>(Wr + loc - 1, Wr + loc - 1 + n);
  }
  std::vector<std::string> names(int32 loc, int32 n) {
    std::vector<std::string> out;
    for (int32 k = 1; k <= n; ++k) {
      // A name is a field of exactly 8 characters with no terminator, so the length has to be
      // given. Only trailing blanks are cut; the copies that are aligned to the right keep their
      // leading blanks and are compared as raw fields instead. For a field of blanks
      // find_last_not_of gives npos, npos + 1 is 0, and the result is the empty string.
      std::string name(parse::name_at(Wi, loc, k), 8);
      out.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return out;
  }
  // The number of elements the memory table has for a named work array, or 0 when the name is not
  // in the table. The search covers the first WKHIGH names of 6 characters each and gives a slot
  // counted from 1, hence the slot - 1.
  int32 held(const char* name) {
    const int32 slot = IWDNDX(CText(name, 6), &C.WKNAME[0][0], 6, 6, K.WKHIGH);
    return slot > 0 ? K.WKCNT[slot - 1] : 0;
  }
};

// Flags a subcommand leaves: the field and the value it must hold.
struct Flag {
  // Points into one of the global blocks, so the address in a case table stays good when again()
  // resets the fixture between cases.
  flag* field;
  int value;
};
// A command tail with what it must leave behind. Flags that are not listed are not checked, and an
// empty flag list makes the case one about messages alone.
struct FlagCase {
  const char* subcommands;
  std::vector<Flag> flags;
  std::vector<int> messages;
};

// The warnings that predicted means, residuals and plots are not produced yet are tested on
// their own (below); here they would only repeat.
std::vector<int> without_not_produced(std::vector<int> numbers) {
  // Works on a copy, and only the messages actually printed go through it. A case that listed one
  // of these three numbers as expected could therefore never match.
  std::erase_if(numbers, [](int n) { return n == 12178 || n == 12180 || n == 12199; });
  return numbers;
}

// Compares each listed flag and then the whole message list, in order. It uses EXPECT throughout,
// so one run shows each mismatch of a case.
void check_flags(Options& t, const FlagCase& c) {
  for (const Flag& f : c.flags) {
    // A Flag carries no name, so a failure can name it only by its address; the trace of the
    // subcommands set by the caller says which case it was.
    SCOPED_TRACE(static_cast<const void*>(f.field));
    EXPECT_EQ(*f.field, f.value);
  }
  EXPECT_EQ(without_not_produced(t.messages()), c.messages) << t.listing();
}

// Commands that stop: the subcommand and the messages the first pass gives for it.
struct ErrorCase {
  // The message list is exact and ordered. Two numbers mean that the reader printed both before
  // the command stopped, as when a number list gives its own message ahead of that of the
  // subcommand.
  const char* subcommands;
  std::vector<int> messages;
};

// ---- CONTRAST and PARTITION

struct ContrastCase {
  const char* subcommands;
  // Counted from 1 in the order of the command, so A is 1 and B is 2 under kBetween; the tables in
  // the control block are read at factor - 1.
  int32 factor;
  int32 code;
  int32 reference;               // minus CONARG when the contrast has a reference category
  std::vector<real64> values;    // the SPECIAL matrix or the POLYNOMIAL metric
};

TEST_F(Options, ContrastsLandInTheFactorTables) {
  // B has three levels, so a SPECIAL matrix for it takes 3 x 3 = 9 numbers and a POLYNOMIAL metric
  // 3. The form 3*1 stands for three ones, so both SPECIAL cases must store the same nine values.
  // POLYNOMIAL without an argument still stores a metric, the equally spaced 1 2 3.
  const ContrastCase cases[] = {
      {"CONTRAST(A)=DEVIATION", 1, 1, 0, {}},
      {"CONTRAST(B)=DEVIATION(2)", 2, 1, 2, {}},
      {"CONTRAST(B)=SIMPLE(3)", 2, 6, 3, {}},
      {"CONTRAST(B)=DIFFERENCE", 2, 4, 0, {}},
      {"CONTRAST(B)=HELMERT", 2, 5, 0, {}},
      {"CONTRAST(B)=REPEATED", 2, 7, 0, {}},
      {"CONTRAST(B)=NONE", 2, 8, 0, {}},
      {"CONTRAST(B) POLYNOMIAL", 2, 3, 0, {1, 2, 3}},
      {"CONTRAST(B)=POLYNOMIAL(1 2 4)", 2, 3, 0, {1, 2, 4}},
      {"CONTRAST(B)=SPECIAL(1 1 1 1 0 -1 0 1 -1)", 2, 2, 0, {1, 1, 1, 1, 0, -1, 0, 1, -1}},
      {"CONTRAST(B)=SPECIAL(3*1 1 0 -1 0 1 -1)", 2, 2, 0, {1, 1, 1, 1, 0, -1, 0, 1, -1}},
  };
  for (const ContrastCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_FALSE(C.ABORT) << listing();
    EXPECT_TRUE(messages().empty()) << listing();
    EXPECT_EQ(C.CONTYP[c.factor - 1], c.code);
    // CONARG has two meanings told apart by its sign. DEVIATION(2) stores -2, a reference
    // category; a contrast with neither a reference nor values stores 0; a matrix or metric stores
    // the positive location of its array. A reader of CONARG must look at the sign before using it
    // as a location.
    if (c.values.empty()) {
      EXPECT_EQ(C.CONARG[c.factor - 1], -c.reference);
    } else {
      ASSERT_GT(C.CONARG[c.factor - 1], 0);
      EXPECT_EQ(reals(C.CONARG[c.factor - 1], static_cast<int32>(c.values.size())), c.values);
      // The array is also registered under a name that ends in the factor number, and the table
      // entry must agree with that registration, or freeing and finding the array by name would
      // touch another place.
      EXPECT_EQ(WKLOCN(c.factor == 2 ? "ICNP 2" : "ICNP 1", Wi), C.CONARG[c.factor - 1]);
    }
    again();
  }
}

TEST_F(Options, ContrastErrors) {
  // The reference category has to be a whole number from 1 to the number of levels: for the three
  // levels of B the values 4, 0 and 1.5 each give 12022. The unclosed DEVIATION(2 gives the same
  // number. A metric too short and one too long are told apart: 2 numbers give 12032, 4 numbers
  // give 12027 and then 12025.
  const ErrorCase cases[] = {
      {"CONTRAST=HELMERT", {12020}},                     // two factors: name one
      {"CONTRAST(Q)=HELMERT", {12020}},
      {"CONTRAST(A=HELMERT", {12020}},
      {"CONTRAST(A)=FOO", {12021}},
      {"CONTRAST(B)=DEVIATION(4)", {12022}},
      {"CONTRAST(B)=DEVIATION(0)", {12022}},
      {"CONTRAST(B)=SIMPLE(1.5)", {12022}},
      {"CONTRAST(B)=DEVIATION(2", {12022}},
      {"CONTRAST(A)=HELMERT FOO", {12023}},
      {"CONTRAST(A)=HELMERT (1)", {12061}},
      {"CONTRAST(B)=SPECIAL(1 1 1 1 0 -1 0 1)", {12031, 12024}},   // 8 numbers for 3 x 3
      {"CONTRAST(B)=POLYNOMIAL(1 2)", {12032}},
      {"CONTRAST(B)=POLYNOMIAL(1 2 3 4)", {12027, 12025}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
}

TEST_F(Options, ARepeatedContrastReplacesTheEarlierOneAndItsMemory) {
  // The two contrasts need arrays of different length under the same name, 9 values and then 3, so
  // the test sees whether the first array was returned before the second was taken.
  first_pass("CONTRAST(B)=SPECIAL(1 1 1 1 0 -1 0 1 -1) / CONTRAST(B)=POLYNOMIAL");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(C.CONTYP[1], 3);
  EXPECT_EQ(K.MEMTOT, 3 * 8);   // the 3 values of the metric, the 9 of the matrix given back
  EXPECT_EQ(held("ICNP 2"), 3);
  again();
  // The other direction: HELMERT needs no array, so the metric of the earlier POLYNOMIAL must go
  // entirely, from the byte total, from the memory table and from CONARG. A location left in
  // CONARG would look like an argument of the new contrast.
  first_pass("CONTRAST(B)=POLYNOMIAL / CONTRAST(B)=HELMERT");
  EXPECT_EQ(K.MEMTOT, 0);
  EXPECT_EQ(held("ICNP 2"), 0);
  EXPECT_EQ(C.CONARG[1], 0);
}

TEST_F(Options, EachSplitGroupStartsFromTheDefaultContrasts) {
  // The reset after the data pass sets the contrast codes back; the argument of a SPECIAL of
  // the first pass must not become the metric of the default POLYNOMIAL of T.
  first_pass("WSDESIGN / DESIGN / CONTRAST(T)=SPECIAL(1 1 1 1 -1 0 0 1 -1) / WSDESIGN / DESIGN",
             "MANOVA Y1 Y2 Y3 BY A(1,2) / WSFACTORS=T(3)");
  EXPECT_FALSE(C.ABORT) << listing();
  // T is the second factor, after A, so its entry is at index 1. A positive value here is the
  // location of the SPECIAL matrix, the leftover that the later call has to deal with.
  EXPECT_GT(C.CONARG[1], 0);
  // Does by hand what the reset does to the codes: 1 is DEVIATION for the between-subjects factor
  // A, 3 is POLYNOMIAL for the within-subjects factor T. CONARG is left alone on purpose.
  C.CONTYP[0] = 1;
  C.CONTYP[1] = 3;
  later_call();
  EXPECT_FALSE(C.ABORT) << listing();
  // The later call ends at the first DESIGN, before the CONTRAST is reached, so the default code 3
  // must stand. With it CONARG must be 0; the old location would make the first three numbers of
  // the matrix, 1 1 1, pass for a metric.
  EXPECT_EQ(C.CONTYP[1], 3);
  EXPECT_EQ(C.CONARG[1], 0);
}

TEST_F(Options, NonOrthogonalContrastsOfWithinFactorsAreWarnedAbout) {
  // T has three levels here. A SPECIAL matrix gets a warning number of its own, 12252, and the
  // built-in contrasts share 12251. None of the cases lists flags, so check_flags compares the
  // messages only.
  const FlagCase cases[] = {
      {"CONTRAST(T)=DEVIATION", {}, {12251}},
      {"CONTRAST(T)=SIMPLE(1)", {}, {12251}},
      {"CONTRAST(T)=REPEATED", {}, {12251}},
      {"CONTRAST(T)=SPECIAL(1 1 1 1 -1 0 0 1 -1)", {}, {12252}},
      {"CONTRAST(T)=POLYNOMIAL", {}, {}},
      {"CONTRAST(T)=HELMERT", {}, {}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands, "MANOVA Y1 Y2 Y3 BY A(1,2) / WSFACTORS=T(3)");
    EXPECT_FALSE(C.ABORT) << listing();
    check_flags(*this, c);
    again();
  }
  // Two levels, or a between-subjects factor: nothing to say.
  first_pass("CONTRAST(T)=DEVIATION / CONTRAST(A)=DEVIATION",
             "MANOVA Y1 Y2 BY A(1,3) / WSFACTORS=T(2)");
  EXPECT_TRUE(messages().empty()) << listing();
}

struct PartitionCase {
  // The variable list is part of the case because the factor name may be left out only when the
  // command has a single factor.
  const char* variables;
  const char* subcommands;
  int32 factor;
  std::vector<int32> sizes;   // the factor's degrees of freedom, then those of its parts
};

TEST_F(Options, PartitionsSplitTheDegreesOfFreedom) {
  // B has 3 levels and so 2 degrees of freedom. The list (1 1) splits them into two parts, (2)
  // keeps them as one, and (0 2) shows that an empty part is allowed. PARTITION(B) without a list
  // goes back to parts of one degree each, which is again 1 and 1.
  const PartitionCase cases[] = {
      {kBetween, "PARTITION(B)=(1 1)", 2, {2, 1, 1}},
      {kBetween, "PARTITION(B)=(2)", 2, {2, 2, 0}},
      {kBetween, "PARTITION(B) (0 2)", 2, {2, 0, 2}},
      {kBetween, "PARTITION(B)=(2) / PARTITION(B)", 2, {2, 1, 1}},   // back to the default
      {"MANOVA Y1 BY B(1,3)", "PARTITION (2)", 1, {2, 2, 0}},         // the only factor
      {"MANOVA Y1 BY B(1,3)", "PARTITION=(2)", 1, {2, 2, 0}},
  };
  for (const PartitionCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands, c.variables);
    EXPECT_FALSE(C.ABORT) << listing();
    std::vector<int32> sizes;
    // The level table is stored by columns of 20 entries, one row for each factor: the first
    // column has the factor's degrees of freedom, the next ones its parts. For factor 2 the
    // entries read lie 1, 21 and 41 places after the start of the table.
    for (int32 j = 0; j < 3; ++j) sizes.push_back(Wi[K.ILEVSZ - 1 + (c.factor - 1) + 20 * j]);
    EXPECT_EQ(sizes, c.sizes);
    // The reader's scratch array for the list must be gone again; WKLOCN gives 0 for a name that
    // holds no memory.
    EXPECT_EQ(WKLOCN("IDFVEC", Wi), 0);
    again();
  }
}

TEST_F(Options, PartitionErrors) {
  // The parts must be whole, not negative, and together no more than the 2 degrees of freedom of
  // B. A list with more numbers than that, (1 1 1), is first reported as too long with 12027 and
  // then refused with 12060.
  const ErrorCase cases[] = {
      {"PARTITION=(1)", {12056}},
      {"PARTITION (1)", {12056}},
      {"PARTITION(Q)", {12057}},
      {"PARTITION(B", {12058}},
      {"PARTITION(B)=()", {12059}},
      {"PARTITION(B)=1", {12059}},
      {"PARTITION FOO", {12055}},
      {"PARTITION(B)=(1 2)", {12060}},     // the parts take 3 of 2 degrees of freedom
      {"PARTITION(B)=(1.5)", {12060}},
      {"PARTITION(B)=(-1)", {12060}},
      {"PARTITION(B)=(1 1 1)", {12027, 12060}},
      {"PARTITION(B)=(1 1) 3", {12061}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    // The scratch array has to be released on the error paths too, also when the error is found
    // after the list was read.
    EXPECT_EQ(WKLOCN("IDFVEC", Wi), 0);
    again();
  }
}

// ---- TRANSFORM, WSDESIGN, RENAME, MEASURES

struct TransformCase {
  const char* snippet;
  // The length of one variable list, while count is the number of variables in the lists together:
  // (Y1 Y2 Y3/Y4 Y5 Y6) gives 3 and 6. The code uses the same numbers as the contrast codes of the
  // factors, and a negative argument is a reference category, as in CONARG.
  int32 p;
  int32 count;
  int32 code;
  int32 argument;               // IDPTR2 when it is no array
  std::vector<real64> values;   // the SPECIAL matrix or metric when it is one
  // The listed variables as positions in the analysis list, in the order written: (Y2 Y1) gives 2,
  // 1. The names that follow are in the order of the analysis variables, not in this one.
  std::vector<int32> list;
  std::vector<std::string> names;
};

TEST_F(Options, TransformSetsTheTransformationOfTheStep) {
  const TransformCase cases[] = {
      {"TRANSFORM(Y1 Y2 Y3/Y4 Y5 Y6)=POLYNOMIAL", 3, 6, 3, 0, {1, 2, 3},
       {1, 2, 3, 4, 5, 6}, {"T1", "T2", "T3", "T4", "T5", "T6"}},
      {"TRANSFORM(Y4 TO Y6)=CONTRAST(DEVIATION(1))", 3, 3, 1, -1, {}, {4, 5, 6},
       {"Y1", "Y2", "Y3", "T1", "T2", "T3"}},
      {"TRANSFORM(Y2 Y1)=SPECIAL(1 1 1 -1)", 2, 2, 2, 0, {1, 1, 1, -1}, {2, 1},
       {"T2", "T1", "Y3", "Y4", "Y5", "Y6"}},
      {"TRANSFORM=HELMERT", 6, 6, 5, 0, {}, {1, 2, 3, 4, 5, 6},
       {"T1", "T2", "T3", "T4", "T5", "T6"}},
      {"TRANSFORM(Y1 Y2/Y3 Y4)=BASIS(POLYNOMIAL(1 3))", 2, 4, 3, 0, {1, 3}, {1, 2, 3, 4},
       {"T1", "T2", "T3", "T4", "T5", "T6"}},   // unlisted variables: their own numbers
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.snippet);
    // The reader is called directly, without SUBCMD, so that its fields can be looked at before
    // any step of the dispatcher follows. The snippet must therefore be a single TRANSFORM.
    setup(std::string("MANOVA Y1 TO Y6 / ") + c.snippet);
    K.LATPAS = 1;   // a later pass keeps the argument array for the design set-up
    const flag transform = 0;
    TRFPRS(Wi, Wr, transform);
    EXPECT_FALSE(C.ABORT) << listing();
    // The reader has to use up its whole subcommand; a token left over would be taken for the
    // start of something else by whoever reads next.
    EXPECT_TRUE(parse::at_end());
    EXPECT_EQ(C.TRNDIM, c.p);
    EXPECT_EQ(C.TRNNV, c.count);
    EXPECT_EQ(C.TRNCON, c.code);
    if (c.values.empty()) {
      EXPECT_EQ(K.IDPTR2, c.argument);
    } else {
      ASSERT_GT(K.IDPTR2, 0);
      EXPECT_EQ(reals(K.IDPTR2, static_cast<int32>(c.values.size())), c.values);
    }
    EXPECT_EQ(ints(K.ITRNVL, c.count), c.list);
    // A listed variable is named T and its place in the list. For TRANSFORM(Y2 Y1) the variable Y1
    // was listed second and becomes T2, and Y2 becomes T1, so the names read T2, T1 in the order
    // of the analysis variables.
    EXPECT_EQ(names(K.IDEPNM, 6), c.names);
    // The original names are kept in a second array, untouched by the transformation.
    EXPECT_EQ(names(K.IDPNM2, 6), (std::vector<std::string>{"Y1", "Y2", "Y3", "Y4", "Y5", "Y6"}));
    // The third copy is aligned to the right for printing: a name of two letters has six blanks
    // before it. The comparison works for the cases above because their first names are all two
    // letters long.
    EXPECT_EQ(std::string(parse::name_at(Wi, K.IDPNMR, 1), 8), "      " + c.names[0]);
    EXPECT_TRUE(C.TRNDON && C.TRNONL);
    EXPECT_FALSE(K.DSGFLG);
    again();
  }
}

TEST_F(Options, TransformForms) {
  setup("MANOVA Y1 Y2 / TRANSFORM=BASIS ORTHONORM HELMERT");
  const flag transform = 0;
  TRFPRS(Wi, Wr, transform);
  // BASIS and ORTHONORM may stand together ahead of the contrast, and each sets its own flag.
  EXPECT_TRUE(C.TRNBAS && C.TRNORT);
  again();
  // A second TRANSFORM, and one after the orthonormal WSDESIGN, says its own form.
  first_pass("TRANSFORM=ORTHONORM BASIS HELMERT / DESIGN / TRANSFORM=CONTRAST(HELMERT)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_FALSE(C.TRNBAS || C.TRNORT);
  EXPECT_EQ(C.TRNCNT, 2);
  again();
  // A WSDESIGN step uses an orthonormal transformation of its own; the TRANSFORM after it does not
  // ask for one, so the flag must be off again.
  first_pass("WSDESIGN / TRANSFORM=DIFFERENCE", "MANOVA Y1 Y2 / WSFACTORS=T(2)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_FALSE(C.TRNORT);
}

TEST_F(Options, TransformErrors) {
  // The command has three dependent variables. Lists divided by a slash must be equally long, so
  // (Y1 Y2/Y3) is refused. SPECIAL over two variables needs 2 x 2 = 4 numbers: three of them give
  // the message of the number list and then 12076, none at all gives 12076 alone.
  const ErrorCase cases[] = {
      {"TRANSFORM=ORTHONORM", {12063}},
      {"TRANSFORM=CONTRAST", {12063}},
      {"TRANSFORM", {12283}},
      {"TRANSFORM(Y1 Y2)", {12283}},
      {"TRANSFORM(Y1 Y2/Y3)=HELMERT", {12064}},
      {"TRANSFORM(Y1 FOO)=HELMERT", {12065}},
      {"TRANSFORM()=HELMERT", {12065}},
      {"TRANSFORM(Y3 TO Y1)=HELMERT", {12070}},
      {"TRANSFORM(Y1 Y1)=HELMERT", {12043}},
      {"TRANSFORM(Y1 Y2", {12074}},
      {"TRANSFORM(Y1 Y2=HELMERT", {12065}},   // the list goes on with something not a name
      {"TRANSFORM=FOO", {12278}},
      {"TRANSFORM(Y1 Y2 Y3)=DEVIATION(4)", {12063}},
      {"TRANSFORM(Y1 Y2 Y3)=DEVIATION(1.5)", {12062}},
      {"TRANSFORM(Y1 Y2 Y3)=DEVIATION(1", {12074}},
      {"TRANSFORM(Y1 Y2 Y3)=DEVIATION(1) 5", {12061}},
      {"TRANSFORM(Y1 Y2 Y3)=HELMERT 5", {12063}},
      {"TRANSFORM=CONTRAST(HELMERT", {12074}},
      {"TRANSFORM(Y1 Y2)=SPECIAL(1 2 3)", {12031, 12076}},
      {"TRANSFORM(Y1 Y2)=SPECIAL", {12076}},
      {"TRANSFORM(Y1 Y2)=POLYNOMIAL(1)", {12032}},
      {"TRANSFORM(Y1 Y2)=POLYNOMIAL(1 2 3)", {12027, 12077}},
      {"TRANSFORM=WSDESIGN", {12075}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    EXPECT_EQ(WKLOCN("IDPTR2", Wi), 0);   // the first pass keeps no argument array
    again();
  }
}

TEST_F(Options, ATransformOfItsOwnEndsALaterCall) {
  first_pass("TRANSFORM(Y1 Y2 Y3)=SPECIAL(1 1 1 1 -1 0 0 1 -1) / DESIGN");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(C.TRNCNT, 1);
  EXPECT_EQ(K.DSGTOT, 1);
  // The first pass checks the matrix and gives it back; the values are read anew on the later
  // pass, where they are needed.
  EXPECT_EQ(WKLOCN("IDPTR2", Wi), 0);
  later_call();
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(K.DSGTOT, 0);   // only the transformation was read
  EXPECT_TRUE(C.TRNONL);
  ASSERT_GT(K.IDPTR2, 0);
  EXPECT_EQ(reals(K.IDPTR2, 9), (std::vector<real64>{1, 1, 1, 1, -1, 0, 0, 1, -1}));
  // The next call goes on where the last one stopped and so reads the DESIGN. The total rises from
  // 0 to 1, and the mark that only a transformation was read is taken off.
  SUBCMD(Wi, Wr);
  EXPECT_EQ(K.DSGTOT, 1);
  EXPECT_FALSE(C.TRNONL);
}

TEST_F(Options, AWithinDesignTransformAtTheEndStillGetsTheImplicitDesign) {
  setup("MANOVA Y1 Y2 BY A(1,2) / WSFACTORS=T(2) / WSDESIGN / DESIGN / TRANSFORM=WSDESIGN");
  SUBCMD(Wi, Wr);
  EXPECT_FALSE(C.ABORT) << listing();
  // WSDESIGN, DESIGN, the TRANSFORM's within step and the implicit DESIGN.
  EXPECT_EQ(K.DSGTOT, 4);
  // DSGCNT is the smaller count: of the four steps it takes in two, in line with the one DESIGN
  // given and the one implied.
  EXPECT_EQ(K.DSGCNT, 2);
  EXPECT_EQ(C.MXCOLS, 2);
}

TEST_F(Options, WithinDesignsNameTheTransformedVariables) {
  first_pass("WSDESIGN", "MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(4)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(names(K.IDEPNM, 4), (std::vector<std::string>{"T1", "T2", "T3", "T4"}));
  EXPECT_EQ(ints(K.ITRNVL, 4), (std::vector<int32>{1, 2, 3, 4}));
  EXPECT_EQ(C.TRNDIM, 4);
  EXPECT_TRUE(MNVCTL.TRNSTP);
  again();
  // A covariate in parentheses is repeated for each within-subjects cell: its copies take its
  // name.
  first_pass("WSDESIGN", "MANOVA Y1 Y2 WITH (X) / WSFACTORS=T(2)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(names(K.IDEPNM, 4), (std::vector<std::string>{"T1", "T2", "TX", "TX"}));
  again();
  // Names from a RENAME ahead of the WSDESIGN win over the T names the step would otherwise give.
  first_pass("RENAME=A1 B1 C1 D1 / WSDESIGN", "MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(4)");
  EXPECT_EQ(names(K.IDEPNM, 4), (std::vector<std::string>{"A1", "B1", "C1", "D1"}));
}

struct RenameCase {
  const char* variables;
  const char* subcommands;
  // The names after the subcommand, also when it fails. A reader that stops halfway leaves the
  // names it has already placed.
  std::vector<std::string> names;
  std::vector<int> messages;
};

TEST_F(Options, RenameGivesTheAnalysisVariablesNewNames) {
  // Two settings: without within-subjects factors the names form one flat list, and parentheses
  // are refused. With four variables over T(2) a pair of parentheses covers one group of two, so
  // (A) C names the first variable of each group and leaves the second as it was.
  const char* three = "MANOVA Y1 Y2 Y3";
  const char* within = "MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(2)";
  // A star keeps the old name. T1 TO T3 is expanded by its number, so both ends need the same stem
  // and a number, in rising order. A range is checked before it is stored: T1 TO T4 over three
  // variables changes nothing, whereas the single names A B C D fill three places before the
  // fourth gives 12061.
  const RenameCase cases[] = {
      {three, "RENAME=U1 * U3", {"U1", "Y2", "U3"}, {}},
      {three, "RENAME=U1", {"U1", "Y2", "Y3"}, {}},
      {three, "RENAME=T1 TO T3", {"T1", "T2", "T3"}, {}},
      {three, "RENAME=Q T8 TO T9", {"Q", "T8", "T9"}, {}},
      {within, "RENAME=(A B) (C D)", {"A", "B", "C", "D"}, {}},
      {within, "RENAME=(A) C", {"A", "Y2", "C", "Y4"}, {}},
      {three, "RENAME", {"Y1", "Y2", "Y3"}, {12067}},
      {three, "RENAME=WITHIN", {"Y1", "Y2", "Y3"}, {12040}},
      {three, "RENAME=LONGNAME9", {"Y1", "Y2", "Y3"}, {12253}},
      {three, "RENAME=T1 TO LONGNAME9", {"Y1", "Y2", "Y3"}, {12253}},
      {three, "RENAME=T1 TO 3", {"Y1", "Y2", "Y3"}, {12254}},
      {three, "RENAME=T3 TO T1", {"Y1", "Y2", "Y3"}, {12255}},
      {three, "RENAME=U1 TO V3", {"Y1", "Y2", "Y3"}, {12255}},
      {three, "RENAME=U TO U3", {"Y1", "Y2", "Y3"}, {12255}},
      {three, "RENAME=T1 TO T4", {"Y1", "Y2", "Y3"}, {12256}},
      {three, "RENAME=A B C D", {"A", "B", "C"}, {12061}},
      {three, "RENAME=(A B)", {"Y1", "Y2", "Y3"}, {12287}},
      {within, "RENAME=A B C (D E)", {"A", "B", "C", "Y4"}, {12287}},
      {within, "RENAME=(A B C)", {"A", "B", "Y3", "Y4"}, {12256}},
      {within, "RENAME=()", {"Y1", "Y2", "Y3", "Y4"}, {12288}},
      {within, "RENAME=(A", {"A", "Y2", "Y3", "Y4"}, {12074}},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands, c.variables);
    // In this table a message and a stop go together: each case that prints one must abort, and
    // each without one must not.
    EXPECT_EQ(C.ABORT != 0, !c.messages.empty());
    EXPECT_EQ(messages(), c.messages) << listing();
    const int32 n = static_cast<int32>(c.names.size());
    EXPECT_EQ(names(K.IDEPNM, n), c.names);
    // The right-aligned copy has to follow the new name, or the old one when the reader refused.
    // Only the last characters of the field are compared: for U1 the part from index 6 on.
    EXPECT_EQ(std::string(parse::name_at(Wi, K.IDPNMR, 1), 8).substr(8 - c.names[0].size()),
              c.names[0]);
    // The mark that a RENAME was given is set even when its names are refused.
    EXPECT_TRUE(K.RENGIV);
    again();
  }
}

TEST_F(Options, MeasuresNameTheMeasuresOfADoublyMultivariateDesign) {
  // Four variables over the two levels of T make two measures, so the command takes two names.
  first_pass("MEASURES=M1 LONGER", "MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(2)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(names(K.IAVDNS, 2), (std::vector<std::string>{"M1", "LONGER"}));
  // The list by variable repeats a measure's name for each of its within-subjects cells, here
  // twice. Both name lists also have a right-aligned copy, where LONGER has two blanks before it
  // and M1 has six.
  EXPECT_EQ(names(K.IAVDPN, 4), (std::vector<std::string>{"M1", "M1", "LONGER", "LONGER"}));
  EXPECT_EQ(std::string(parse::name_at(Wi, K.IAVDN2, 2), 8), "  LONGER");
  EXPECT_EQ(std::string(parse::name_at(Wi, K.IAVDP2, 2), 8), "      M1");
  again();
  // The factor name in parentheses is optional. A star leaves the measure its default name, MEAS.
  // and its number; the star may follow a name but not open the list, as the error cases show.
  first_pass("MEASURES(T)=FIRST *", "MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(2)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(names(K.IAVDNS, 2), (std::vector<std::string>{"FIRST", "MEAS.2"}));
  again();
  // Without within-subjects factors the names have nothing to name.
  first_pass("MEASURES=M1 M2 M3");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_TRUE(messages().empty()) << listing();
}

TEST_F(Options, MeasuresErrors) {
  const ErrorCase cases[] = {
      {"MEASURES", {12037}},      {"MEASURES=3", {12037}},  {"MEASURES=* M", {12037}},
      {"MEASURES(", {12034}},     {"MEASURES(Q)=M", {12035}},
      {"MEASURES(T=M", {12036}},  {"MEASURES=A B C", {12061}},   // two measures only
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands, "MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(2)");
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
}

// ---- ANALYSIS, CRITERIA, MISSING, METHODS

struct AnalysisCase {
  const char* subcommands;
  // The slots lie one after another, each with its dependent variables first and its covariates
  // last. Slot i runs from starts[i] to starts[i + 1] - 1. For Y1 Y2 WITH X/Y3 the first slot is
  // entries 1 to 3, that is 1 2 4 with one covariate, and the second is entry 4, that is 3.
  std::vector<int32> variables;   // IANLVR
  std::vector<int32> starts;      // IANLST, one more than the slots
  std::vector<int32> covariates;  // IANLCV
  // For (Y1/Y2) WITH X the covariate X is stored once, in a third slot of its own with no
  // dependent variable, and this flag tells that it belongs to the analyses before it.
  int32 shared;                   // ANLNXT: covariates of every analysis in the last slot
};

TEST_F(Options, AnalysisListsTheVariablesOfEachAnalysis) {
  const AnalysisCase cases[] = {
      {"ANALYSIS=Y1 Y2 WITH X/Y3", {1, 2, 4, 3}, {1, 4, 5}, {1, 0}, 0},
      {"ANALYSIS=Y3", {3, 0, 0, 0}, {1, 2}, {0}, 0},
      {"ANALYSIS=(Y1/Y2) WITH X", {1, 2, 4, 0}, {1, 2, 3, 4}, {0, 0, 1}, 1},
      {"ANALYSIS=(Y1 TO Y3 WITH X)", {1, 2, 3, 4}, {1, 5}, {1}, 0},
      {"ANALYSIS(CONDITIONAL)", {1, 2, 3, 4}, {1, 5}, {1}, 0},   // the variable list as given
  };
  for (const AnalysisCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands, "MANOVA Y1 Y2 Y3 WITH X");
    EXPECT_FALSE(C.ABORT) << listing();
    EXPECT_TRUE(messages().empty()) << listing();
    // The number of slots is taken from the covariate list, which has one entry for each. A slot
    // of shared covariates counts as well, so (Y1/Y2) WITH X gives NANLYS 3, although it asks for
    // two analyses.
    const int32 slots = static_cast<int32>(c.covariates.size());
    // Four entries are compared in each case, as many as there are variables; places the
    // subcommand does not use must hold 0.
    EXPECT_EQ(ints(K.IANLVR, 4), c.variables);
    EXPECT_EQ(ints(K.IANLST, slots + 1), c.starts);
    EXPECT_EQ(ints(K.IANLCV, slots), c.covariates);
    EXPECT_EQ(C.NANLYS, slots);
    EXPECT_EQ(C.ANLNXT, c.shared);
    EXPECT_TRUE(C.ANLSPC);
    again();
  }
  // Of two contradicting keywords the last one counts.
  first_pass("ANALYSIS(UNCONDITIONAL CONDITIONAL)=Y1/Y2", "MANOVA Y1 Y2 Y3 WITH X");
  EXPECT_TRUE(C.ANLCND);
  EXPECT_EQ(C.NANLYS, 2);
}

TEST_F(Options, AnalysisErrors) {
  const ErrorCase cases[] = {
      {"ANALYSIS=Y1 Y1", {12043}},
      {"ANALYSIS=(Y1 WITH Y2/Y3) WITH Y2", {12043}},   // Y2 twice in the first analysis
      {"ANALYSIS=Y1 TO X/Y1", {12177}},               // five positions for four variables
      {"ANALYSIS(FOO)", {12069}},
      {"ANALYSIS(CONDITIONAL", {12069}},
      {"ANALYSIS(REPEATED(SOME))", {12069}},
      {"ANALYSIS(REPEATED)=(Y1)", {12068}},           // no within-subjects transformation
      {"ANALYSIS(REPEATED)=Y1", {12103}},
      {"ANALYSIS=Y1 WITH", {12105}},
      {"ANALYSIS=Y1 WITH FOO", {12106}},
      {"ANALYSIS=FOO", {12107}},
      {"ANALYSIS=Y1 TO", {12107}},
      {"ANALYSIS=Y1 3", {12107}},
      {"ANALYSIS=Y1)", {12108}},
      {"ANALYSIS=(Y1 WITH X WITH Y2)", {12108}},
      {"ANALYSIS=(Y1 Y2) Y3", {12108}},
      {"ANALYSIS=WITH X", {12109}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands, "MANOVA Y1 Y2 Y3 WITH X");
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
  // At the end of the command.
  for (const char* command : {"MANOVA Y1 Y2 / ANALYSIS=", "MANOVA Y1 Y2 / ANALYSIS=(Y1 Y2"}) {
    SCOPED_TRACE(command);
    // Here the command ends inside ANALYSIS with no token after it, so the reader has to notice
    // the end of the command itself.
    setup(command);
    SUBCMD(Wi, Wr);
    EXPECT_TRUE(C.ABORT);
    // Index 24 is the character after the equals sign. It is the opening parenthesis in the second
    // command and the terminating null in the first, so this picks 12108 for the open list and
    // 12069 for the missing one.
    EXPECT_EQ(messages(), (std::vector<int>{command[24] == '(' ? 12108 : 12069}));
    again();
  }
}

TEST_F(Options, ASlashEndsAnalysisUnlessAVariableFollows) {
  // The slash has two uses: it parts two analyses and it ends the subcommand. After the first
  // slash comes Y2, a variable, so the list goes on; after the second comes PRINT, which is none.
  setup("MANOVA Y1 Y2 Y3 / ANALYSIS=Y1/Y2 / PRINT=TRANSFORM");
  K.ANLGIV = 1;
  ANLPRS(Wi, Wr, K.IANLST, K.IANLCV, K.IANLND);
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(C.NANLYS, 2);
  // The reader must leave the slash unread, because the step to the next subcommand starts from
  // it. If it were used up, PRINT would be skipped or misread.
  EXPECT_TRUE(parse::at_code(TC_SLASH));
  SSNXT1(Wi, K.TOKSTA);
  EXPECT_TRUE(QEQUAL("PRI"));
}

struct RepeatedCase {
  const char* snippet;
  // The measure each group belongs to. With T(2) the variables Y1 Y2 are measure 1 and Y3 Y4
  // measure 2, so (Y3 Y4/Y1 Y2) gives 2, 1.
  std::vector<int32> measures;   // IANLND, one entry per group
  int message;
};

TEST_F(Options, RepeatedMeasuresTakeWholeGroupsOnTheLaterPass) {
  const RepeatedCase cases[] = {
      {"ANALYSIS(REPEATED)=(Y3 Y4/Y1 Y2)", {2, 1}, 0},
      {"ANALYSIS(REPEATED(EACH))", {1, 2}, 0},
      {"ANALYSIS(REPEATED)=(Y1 Y2 Y3)", {}, 12104},   // not a multiple of 2
      {"ANALYSIS(REPEATED)=(Y2 Y3)", {}, 12104},      // across two measures
  };
  for (const RepeatedCase& c : cases) {
    SCOPED_TRACE(c.snippet);
    setup(std::string("MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(2) / ") + c.snippet);
    SKPSLS(Wi, K.TOKSTA);   // past the slash that ends WSFACTORS
    // ANLPRS is called without the dispatcher, so the marks that a run would have by now are set
    // here: the subcommand was given, and this is a later pass.
    K.ANLGIV = K.LATPAS = 1;
    MNVCTL.TRNSTP = 1;   // a WSDESIGN step went before
    ANLPRS(Wi, Wr, K.IANLST, K.IANLCV, K.IANLND);
    EXPECT_TRUE(C.WSDFLG);
    if (c.message == 0) {
      EXPECT_FALSE(C.ABORT) << listing();
      EXPECT_EQ(ints(K.IANLND, static_cast<int32>(c.measures.size())), c.measures);
    } else {
      EXPECT_EQ(messages(), std::vector<int>{c.message});
    }
    again();
  }
  // Once more with LATPAS as the set-up leaves it: on the first pass only the mark for EACH is
  // looked at, not the groups.
  setup("MANOVA Y1 Y2 Y3 Y4 / WSFACTORS=T(2) / ANALYSIS(REPEATED(EACH))");
  SKPSLS(Wi, K.TOKSTA);
  K.ANLGIV = 1;
  MNVCTL.TRNSTP = 1;
  ANLPRS(Wi, Wr, K.IANLST, K.IANLCV, K.IANLND);
  EXPECT_TRUE(C.ANLEAC);
}

TEST_F(Options, AWithinCommandGetsItsRepeatedMeasuresAnalysis) {
  // The implicit WSDESIGN and ANALYSIS ahead of the DESIGN: no error, and on the later pass
  // the analysis groups the measures.
  first_pass("DESIGN", "MANOVA Y1 Y2 Y3 Y4 BY A(1,2) / WSFACTORS=T(2)");
  EXPECT_FALSE(C.ABORT) << listing();
  // The analysis counts as specified and as a within-subjects one although the command has no
  // ANALYSIS of its own.
  EXPECT_TRUE(C.ANLSPC && C.WSDFLG);
}

TEST_F(Options, SettingsOfCriteriaMissingAndMethods) {
  // Keywords are taken from left to right and a later one undoes an earlier one: INCLUDE LISTWISE
  // ends with INCMIS 0, and CHOLESKY QR ends with CHOLES 0. Some accepted keywords only print
  // messages and set nothing that is checked here, hence the empty flag lists.
  const FlagCase cases[] = {
      {"MISSING=INCLUDE", {{&C.INCMIS, 1}}, {}},
      {"MISSING=INCLUDE LISTWISE", {{&C.INCMIS, 0}}, {}},
      {"MISSING INCLUDE EXCLUDE", {{&C.INCMIS, 0}}, {}},
      {"METHODS=SSTYPE(UNIQUE)", {{&C.SSUNIQ, 1}}, {12050}},
      {"METHODS=SSTYPE(SEQUENTIAL)", {{&C.SSUNIQ, 0}}, {12050}},
      {"METHODS=ESTIM(CHOLESKY NOCONSTANT)", {{&C.CHOLES, 1}, {&C.MCONST, 0}}, {12050}},
      {"METHODS=CHOLESKY QR ORIGIN NOORIGIN", {{&C.CHOLES, 0}, {&C.MCONST, 1}}, {}},
      {"METHODS=MODELTYPE(MEANS) BALANCED LASTRES", {}, {12050, 12053, 12051, 12052}},
      {"METHODS=NOBALANCED NOLASTRES OBSERVATIONS", {}, {12051, 12052, 12053}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_FALSE(C.ABORT) << listing();
    check_flags(*this, c);
    again();
  }
  // The keywords may come in either order, and SETCONST is read as CRITERIA is. The values are
  // compared exactly, so a number must be converted to the same real64 that the compiler makes of
  // the literal.
  first_pass("CRITERIA=EPS(1E-10) ZETA(1E-6)");
  EXPECT_EQ(C.TOLEPS, 1e-10);
  EXPECT_EQ(C.DZERO, 1e-6);
  again();
  first_pass("SETCONST ZETA(1E-6) EPS(1E-10)");
  EXPECT_EQ(C.TOLEPS, 1e-10);
  EXPECT_EQ(C.DZERO, 1e-6);
  again();
  first_pass("CRITERIA");   // nothing given: the defaults
  EXPECT_EQ(C.TOLEPS, 1e-8);
  EXPECT_EQ(C.DZERO, 1e-8);
}

TEST_F(Options, CriteriaMissingAndMethodsErrors) {
  // Both tolerances must be positive numbers: X, 0 and -1E-8 each give 12102. A missing opening
  // parenthesis gives 12072 and a missing closing one 12074.
  const ErrorCase cases[] = {
      {"CRITERIA=", {12071}},          {"CRITERIA=TOL(1)", {12073}},
      {"CRITERIA=EPS 1", {12072}},     {"CRITERIA=EPS(X)", {12102}},
      {"CRITERIA=EPS(0)", {12102}},    {"CRITERIA=ZETA(-1E-8)", {12102}},
      {"CRITERIA=EPS(1E-9", {12074}},  {"MISSING=PAIRWISE", {12179}},
      {"MISSING=3", {12179}},          {"METHODS=FOO", {12054}},
      {"METHODS=(QR)", {12054}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
}

// ---- PRINT and NOPRINT

TEST_F(Options, PrintAndNoprintSetTheirFlags) {
  // NOPRINT turns the meaning of a list round, so NOPRINT=SIGNIF(NONE) sets the flags that
  // PRINT=SIGNIF(NONE) clears. A keyword without a list gives its default choice: CELLINFO alone
  // asks for means and leaves CELSRC at 0, which MEANS COV sets. AVONLY brings the averaged tests
  // with it, with or without AVERF around it.
  const FlagCase cases[] = {
      {"PRINT=CELLINFO(MEANS COV) HOMOGENEITY(BOXM)",
       {{&C.PCMEAN, 1}, {&C.PCCOV, 1}, {&C.PCCOR, 0}, {&C.PHBOXM, 1}, {&C.PHBART, 0},
        {&C.CELSRC, 1}}, {}},
      {"PRINT CELLINFO", {{&C.PCMEAN, 1}, {&C.CELSRC, 0}}, {}},
      {"PRINT=CELLINFO(ALL) ERROR DESIGN",
       {{&C.PCMEAN, 1}, {&C.PCSSCP, 1}, {&C.PCCOV, 1}, {&C.PCCOR, 1}, {&C.PESSCP, 1},
        {&C.PECOR, 1}, {&C.PECOV, 0}, {&C.PDOVER, 1}, {&C.PDSOLN, 0}}, {}},
      {"PRINT=DESIGN(ALL) TRANSFORM",
       {{&C.PDONEW, 1}, {&C.PDOVER, 1}, {&C.PDSOLN, 1}, {&C.PDDECO, 1}, {&C.PDBIAS, 1},
        {&C.PDREDU, 1}, {&C.PDCOLL, 1}, {&C.PTRANS, 1}}, {}},
      {"PRINT=ERROR(STDDEV COV)", {{&C.PECOR, 1}, {&C.PECOV, 1}, {&C.PESSCP, 0}}, {}},
      {"PRINT=SIGNIF(NONE)",
       {{&C.PSHYP, 0}, {&C.PSMULT, 0}, {&C.PSDIMR, 0}, {&C.PSUNIV, 0}, {&C.PSSTEP, 0},
        {&C.PSEIGN, 0}, {&C.PSAVER, 0}, {&C.PSEFSZ, 0}, {&C.PSEFSP, 0}, {&C.PSGG, 0},
        {&C.PSHF, 0}}, {}},
      {"NOPRINT=SIGNIF(NONE)",
       {{&C.PSHYP, 1}, {&C.PSMULT, 1}, {&C.PSDIMR, 1}, {&C.PSUNIV, 1}, {&C.PSSTEP, 1},
        {&C.PSEIGN, 1}, {&C.PSAVER, 1}, {&C.PSEFSZ, 1}, {&C.PSEFSP, 1}, {&C.PSGG, 1},
        {&C.PSHF, 1}, {&C.PSBRIF, 0}}, {}},
      {"NOPRINT=SIGNIF(UNIV MULTIV) / PRINT=SIGNIF", {{&C.PSUNIV, 0}, {&C.PSMULT, 1}}, {}},
      {"PRINT=SIGNIF(AVERF(AVONLY) SINGLEDF)",
       {{&C.PSAVER, 1}, {&C.PSAVO, 1}, {&H.PSSING, 1}}, {}},
      {"PRINT=SIGNIF(AVONLY)", {{&C.PSAVO, 1}, {&C.PSAVER, 1}}, {}},
      {"PRINT=SIGNIF(BRIEF) / PRINT=SIGNIF(FULL)", {{&C.PSBRIF, 0}, {&C.PSAVER, 1}}, {}},
      {"PRINT=SIGNIF(EFSIZE HF GG STEPDOWN EIGEN DIMENR HYPOTH)",
       {{&C.PSEFSZ, 1}, {&C.PSEFSP, 1}, {&C.PSHF, 1}, {&C.PSGG, 1}, {&C.PSSTEP, 1},
        {&C.PSEIGN, 1}, {&C.PSDIMR, 1}, {&C.PSHYP, 1}}, {}},
      {"PRINT=PARAMETERS", {{&C.PPNOES, 0}}, {}},
      {"PRINT=PARAMETERS(COR NEGSUM ORTHO TSQ OPTIMAL)",
       {{&C.PPNOES, 1}, {&C.PPCOR, 1}, {&C.PPNEGS, 1}, {&C.PPORTH, 1}, {&C.PPOPT, 1},
        {&C.PPTSQ, 0}}, {}},
      {"PRINT=PARAMETERS(EFSIZE)", {{&C.PPNOES, 0}, {&C.PPEFSZ, 1}}, {}},
      {"PRINT=PARAMETERS(ALL) / NOPRINT=PARAMETERS(ESTIM)",
       {{&C.PPNOES, 1}, {&C.PPCOR, 1}, {&C.PPTSQ, 1}}, {}},
      {"PRINT=PRINCOMPS", {{&C.PPCOMP, 1}}, {12182}},
      {"PRINT=PRINCOMPS(COV ROTATE(EQUAMAX))",
       {{&C.PPCOMP, 0}, {&C.PCCOVF, 1}}, {12182}},
      {"PRINT=DISCRIM", {{&C.DSRAW, 1}, {&C.DSSTAN, 1}, {&C.DSESTM, 1}, {&C.DSCOR, 1}},
       {12183}},
      {"PRINT=DISCRIM(RAW) CELLINFO", {{&C.DSRAW, 1}, {&C.DSSTAN, 0}, {&C.PCMEAN, 1}},
       {12183}},
      {"PRINT=FORMAT(WIDE (1)) TRANSFORM", {{&C.PTRANS, 1}}, {12187}},
      {"PRINT=POBS", {{&C.RSCASE, 1}, {&C.PLRES, 0}}, {}},
      {"PRINT=POBS(PLOT)", {{&C.RSCASE, 1}, {&C.PLRES, 1}}, {}},
      {"PRINT=PMEANS", {{&C.PMEANF, 1}, {&C.PRDMNF, 1}}, {}},
      {"PRINT=OMEANS", {{&C.PCMEAN, 1}}, {}},
      {"PRINT=HOMOGENEITY(BARTLETT COCHRAN)", {{&C.PHBART, 1}, {&C.PHCOCH, 1}, {&C.PHBOXM, 0}},
       {}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_FALSE(C.ABORT) << listing();
    check_flags(*this, c);
    again();
  }
}

TEST_F(Options, NoprintClearsSomeFlagsOnlyOnTheLaterPass) {
  // The homogeneity tests are made during the data pass, which follows the first pass.
  first_pass("PRINT=HOMOGENEITY DESIGN(SOLUTION BIAS) / NOPRINT=HOMOGENEITY DESIGN(ALL) / DESIGN");
  EXPECT_FALSE(C.ABORT) << listing();
  // After the first pass the tests asked for by PRINT are still on, although the NOPRINT came
  // later; the same holds for the solution and the bias. Switched off now, they would be missing
  // from the work done before the later pass.
  EXPECT_TRUE(C.PHBART && C.PHCOCH && C.PHBOXM && C.CELSRC);
  EXPECT_TRUE(C.PDSOLN && C.PDBIAS);
  EXPECT_FALSE(C.PDREDU);
  // The DESIGN at the end gives the later call its stop, after both PRINT and NOPRINT have been
  // read again. This time the NOPRINT takes effect.
  later_call();
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_FALSE(C.PHBART || C.PHCOCH || C.PHBOXM || C.PDSOLN || C.PDBIAS);
}

TEST_F(Options, PrintRespectsTheDataItHas) {
  // Box's M compares covariance matrices: with one dependent variable Bartlett's test instead.
  first_pass("PRINT=HOMOGENEITY(BOXM)", "MANOVA Y1 BY A(1,2)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_TRUE(C.PHBART);
  EXPECT_FALSE(C.PHBOXM);
  EXPECT_EQ(messages(), std::vector<int>{12249});
  again();
  // Under matrix input there are no cases to test for homogeneity.
  setup(std::string(kBetween) + " / PRINT=HOMOGENEITY(ALL) CELLINFO(COV)");
  // PRTPRS is called directly, not through SUBCMD, so the mark for matrix input and the subcommand
  // index are put in by hand after the set-up.
  C.MATIN = 1;
  K.SUBIDX = 13;
  PRTPRS(Wi, Wr);
  EXPECT_FALSE(C.ABORT) << listing();
  // Even an explicit ALL sets none of the homogeneity tests, while the covariances of the cells,
  // which do not need cases, stay on.
  EXPECT_FALSE(C.PHBART || C.PHCOCH || C.PHBOXM);
  EXPECT_TRUE(C.PCCOV && C.CELSRC);
}

TEST_F(Options, PrintErrors) {
  // FORMAT, PRINCOMPS and DISCRIM print their own message as soon as the keyword is read, so a
  // fault in the list after it comes second: FORMAT(WIDE gives 12187 and then 12071.
  const ErrorCase cases[] = {
      {"PRINT=FOO", {12096}},
      {"PRINT=CELLINFO(FOO)", {12113}},
      {"PRINT=CELLINFO(MEANS", {12071}},
      {"PRINT=SIGNIF(AVERF(FOO))", {12113}},
      {"PRINT=SIGNIF(AVERF(AVONLY)", {12071}},
      {"PRINT=FORMAT(WIDE", {12187, 12071}},
      {"PRINT=PRINCOMPS(FOO)", {12182, 12114}},
      {"PRINT=DISCRIM(RAW", {12183, 12071}},
      {"NOPRINT=CELLINFO(3)", {12113}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
}

// ---- output options

TEST_F(Options, OutputOptionsSetTheirFields) {
  // Lists are read from left to right here too: in DISCRIM=RAW NONE ALL the NONE clears RAW and
  // the ALL then sets the four flags. NONE also undoes an earlier subcommand, as in PCOMPS=ALL /
  // PCOMPS=NONE. Messages are not held back when repeated, so PLOT=ALL / PLOT=NONE shows 12250
  // twice.
  const FlagCase cases[] = {
      {"PCOMPS", {{&C.PPCOMP, 1}, {&C.PCCOVF, 0}}, {}},
      {"PCOMPS=COV", {{&C.PPCOMP, 0}, {&C.PCCOVF, 1}}, {}},
      {"PCOMPS=COR COV", {{&C.PPCOMP, 1}, {&C.PCCOVF, 1}}, {}},
      {"PCOMPS=ALL / PCOMPS=NONE", {{&C.PPCOMP, 0}, {&C.PCCOVF, 0}}, {}},
      {"DISCRIM", {{&C.DSRAW, 1}, {&C.DSSTAN, 1}, {&C.DSESTM, 1}, {&C.DSCOR, 1},
                   {&C.DSCFLG, 1}}, {}},
      {"DISCRIM=RAW", {{&C.DSRAW, 1}, {&C.DSSTAN, 0}, {&C.DSESTM, 0}, {&C.DSCOR, 0},
                       {&C.DSCFLG, 1}}, {}},
      {"DISCRIM=STAN ESTIM CROSS SQCOR", {{&C.DSRAW, 0}, {&C.DSSTAN, 1}, {&C.DSESTM, 1},
                                          {&C.DSCOR, 0}}, {}},
      {"DISCRIM=NONE", {{&C.DSRAW, 0}, {&C.DSCOR, 0}, {&C.DSCFLG, 0}}, {}},
      {"DISCRIM=RAW NONE ALL", {{&C.DSRAW, 1}, {&C.DSSTAN, 1}, {&C.DSESTM, 1}, {&C.DSCOR, 1}},
       {}},
      {"DISCRIM=RAW ROTATE", {{&C.DSRAW, 1}, {&C.DSSTAN, 0}, {&C.DSCOR, 1}}, {}},
      {"PRINT=SIGNIF(BRIEF) / DISCRIM", {{&C.DSRAW, 1}, {&C.DSCFLG, 0}}, {}},
      {"OMEANS", {{&C.PCMEAN, 1}}, {}},
      {"OMEANS=TABLES(A)", {{&C.PCMEAN, 0}}, {}},
      {"OMEANS=VARIABLES(Y2)", {{&C.PCMEAN, 1}}, {}},
      {"PMEANS", {{&C.PMEANF, 1}, {&C.PRDMNF, 1}}, {}},
      {"PMEANS=PLOT", {{&C.PMEANF, 1}, {&C.PLPME, 1}, {&C.PRDMNF, 1}}, {}},
      {"RESIDUALS", {{&C.RSCASE, 1}, {&C.PLRES, 0}}, {}},
      {"RESIDUALS=PLOT", {{&C.RSCASE, 0}, {&C.PLRES, 1}}, {}},
      {"RESIDUALS=CASEWISE PLOT ERROR(WITHIN)", {{&C.RSCASE, 1}, {&C.PLRES, 1}}, {}},
      {"CINTERVAL", {{&C.PPNOES, 0}, {&C.CIINDV, 1}, {&C.CIMULT, 0}}, {}},
      {"CINTERVAL=JOINT(1.2)", {{&C.CIINDV, 0}}, {12221}},
      {"CINTERVAL=MULTIVARIATE(PILLAI)", {{&C.CIMULT, 1}}, {}},
      {"CINTERVAL=MULTIVARIATE UNIVARIATE", {{&C.CIMULT, 0}}, {}},
      {"POWER=APPROXIMATE EXACT", {{&C.PWRAPP, 0}}, {12210}},
      {"POWER=EXACT APPROXIMATE", {{&C.PWRAPP, 1}}, {12209}},
      {"POWER=EXACT", {{&C.PWRAPP, 0}}, {}},
      {"PLOT=CELLPLOTS NORMAL BOXPLOTS ZCORR CHI RESIDUALS",
       {{&C.PLCELL, 1}, {&C.PLNORM, 1}, {&C.PLBOXP, 1}, {&C.PLZCOR, 1}, {&C.PLCHI, 1},
        {&C.PLRES, 1}, {&C.PLPME, 0}, {&C.PRDMNF, 0}}, {12257}},
      {"PLOT=POBS", {{&C.PLRES, 1}}, {}},
      {"PLOT=STEMLEAF", {{&C.PLSTEM, 0}}, {12250}},
      {"PLOT=SIZE(40,20) NORMAL", {{&C.PLNORM, 1}}, {12208}},
      {"PLOT=PMEANS", {{&C.PLPME, 1}, {&C.PMEANF, 1}, {&C.PRDMNF, 1}}, {12212}},
      {"PMEANS / PLOT=PMEANS", {{&C.PLPME, 1}, {&C.PMEANF, 1}}, {}},
      {"PLOT=ALL", {{&C.PLCELL, 1}, {&C.PLNORM, 1}, {&C.PLBOXP, 1}, {&C.PLZCOR, 1},
                    {&C.PLCHI, 1}, {&C.PLRES, 1}, {&C.PLPME, 1}, {&C.PLSTEM, 0}},
       {12212, 12250}},
      {"PLOT=ALL / PLOT=NONE", {{&C.PLCELL, 0}, {&C.PLNORM, 0}, {&C.PLBOXP, 0},
                                {&C.PLZCOR, 0}, {&C.PLCHI, 0}, {&C.PLRES, 0}, {&C.PLPME, 0}},
       {12212, 12250, 12250}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_FALSE(C.ABORT) << listing();
    check_flags(*this, c);
    again();
  }
}

struct NumberCase {
  const char* subcommands;
  std::vector<real64> values;   // the fields below, in order
  std::vector<int> messages;
};

TEST_F(Options, OutputOptionsSetTheirNumbers) {
  // PCMINE, NCOMP, PCROT, DISALP, DSROT, CIALPH, CIMETH, PWRTAL, PWRALF
  auto fields = [] {
    // Integer codes are widened to real64 so that the nine fields fit one vector. The blocks are
    // read at the moment of the call, hence a lambda and not a vector made once before the loop.
    return std::vector<real64>{C.PCMINE, static_cast<real64>(C.NCOMP),
                               static_cast<real64>(H.PCROT), C.DISALP,
                               static_cast<real64>(H.DSROT), C.CIALPH,
                               static_cast<real64>(C.CIMETH), C.PWRTAL, C.PWRALF};
  };
  // NCOMP(1) is stored as 2, and 3.7 is cut to 3. POWER stores one minus the level given: T(.01)
  // gives 0.99 and F(0.1) gives 0.9, a keyword alone gives 0.95, and -1 means not asked for. A
  // level out of range leaves the default: ALPHA(1.5) does so without a message, JOINT(1.2) with
  // 12221 and FPOWER(1.5) with 12211.
  const NumberCase cases[] = {
      {"PCOMPS=NCOMP(1)", {0, 2, 0, 0.25, 0, 0.95, 1, -1, -1}, {}},
      {"PCOMPS=NCOMP(3.7) MINEIGEN(0.5) ROTATE(EQUAMAX)", {0.5, 3, 3, 0.25, 0, 0.95, 1, -1, -1},
       {}},
      {"PCOMPS=ROTATE", {0, 0, 2, 0.25, 0, 0.95, 1, -1, -1}, {}},
      {"PCOMPS=ALL / PCOMPS=NONE", {0, 0, 1, 0.25, 0, 0.95, 1, -1, -1}, {}},
      {"DISCRIM=ALPHA(1.5)", {0, 0, 0, 0.25, 0, 0.95, 1, -1, -1}, {}},
      {"DISCRIM=ALPHA(0.1) ROTATE(QUARTIMAX)", {0, 0, 0, 0.1, 4, 0.95, 1, -1, -1}, {}},
      {"CINTERVAL=JOINT(1.2)", {0, 0, 0, 0.25, 0, 0.95, 1, -1, -1}, {12221}},
      {"CINTERVAL=INDIVIDUAL(0.9) UNIVARIATE(BONFER)", {0, 0, 0, 0.25, 0, 0.9, 2, -1, -1}, {}},
      {"CINTERVAL=MULTIVARIATE(PILLAI)", {0, 0, 0, 0.25, 0, 0.95, 6, -1, -1}, {}},
      {"CINTERVAL=MULTIVARIATE", {0, 0, 0, 0.25, 0, 0.95, 3, -1, -1}, {}},
      {"CINTERVAL=MULTIVARIATE(HOTELLING) (0.99)", {0, 0, 0, 0.25, 0, 0.99, 5, -1, -1}, {}},
      {"CINTERVAL=MULTIVARIATE(WILKS)", {0, 0, 0, 0.25, 0, 0.95, 4, -1, -1}, {}},
      {"POWER=T(.01)", {0, 0, 0, 0.25, 0, 0.95, 1, 0.99, -1}, {}},
      {"POWER", {0, 0, 0, 0.25, 0, 0.95, 1, 0.95, 0.95}, {}},
      {"POWER=F(0.1) TPOWER", {0, 0, 0, 0.25, 0, 0.95, 1, 0.95, 0.9}, {}},
      {"POWER=FPOWER(1.5)", {0, 0, 0, 0.25, 0, 0.95, 1, -1, 0.95}, {12211}},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_FALSE(C.ABORT) << listing();
    const std::vector<real64> got = fields();
    // The sizes must agree before the loop uses one index for both vectors. The small tolerance
    // allows for rounding in values that are computed, such as 1 - .01; the number after a failure
    // is the field's place in the list above, counted from 0.
    ASSERT_EQ(got.size(), c.values.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.values[k], 1e-12) << k;
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
}

TEST_F(Options, OutputOptionErrors) {
  // A level out of range is only a warning, so in JOINT(1.2 it is followed by the error for the
  // missing parenthesis: 12221, then 12204. With JOINT(0.9 only the error is left.
  const ErrorCase cases[] = {
      {"PCOMPS=FOO", {12114}},
      {"PCOMPS=3", {12071}},
      {"PCOMPS=ROTATE(FOO)", {12079}},
      {"PCOMPS=ROTATE(VARIMAX", {12071}},
      {"PCOMPS=ROTATE(VARIMAX COR)", {12074}},
      {"PCOMPS=MINEIGEN 1", {12072}},
      {"PCOMPS=MINEIGEN(X)", {12062}},
      {"PCOMPS=NCOMP(3", {12074}},
      {"DISCRIM=FOO", {12115}},
      {"DISCRIM=ALPHA .5", {12072}},
      {"DISCRIM=ROTATE(FOO)", {12079}},
      {"OMEANS=FOO", {12098}},
      {"OMEANS=TABLES(Q)", {12092}},
      {"PMEANS=VARIABLES(FOO)", {12099}},
      {"RESIDUALS=FOO", {12181}},
      {"RESIDUALS=3", {12181}},
      {"RESIDUALS=ERROR WITHIN", {12072}},
      {"RESIDUALS=ERROR(FOO)", {12078, 12097}},
      {"RESIDUALS=ERROR(W", {12074}},
      {"CINTERVAL=FOO", {12203}},
      {"CINTERVAL=(X)", {12204}},
      {"CINTERVAL=JOINT(1.2", {12221, 12204}},
      {"CINTERVAL=JOINT(0.9", {12204}},
      {"CINTERVAL=MULTIVARIATE(SCHEFFE)", {12205}},
      {"CINTERVAL=MULTIVARIATE(ROY", {12205}},
      {"CINTERVAL=UNIVARIATE(ROY)", {12206}},
      {"POWER=FOO", {12201}},
      {"POWER=T(X)", {12202}},
      {"POWER=F(2", {12211, 12202}},
      {"PLOT=FOO", {12093}},
      {"PLOT=SIZE(40", {12208, 12071}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_TRUE(C.ABORT);
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
}

TEST_F(Options, ObservedMeansKeepTheirTablesInArraysThatOnlyGrow) {
  first_pass("OMEANS=VARIABLES(Y1 Y3) TABLES(A B A BY B)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(H.OMNVAR, 2);
  EXPECT_EQ(H.OMNTBL, 3);
  EXPECT_TRUE(C.PCMEAN);
  EXPECT_EQ(ints(H.IOMVRK, 2), (std::vector<int32>{1, 3}));
  // A table's key depends on its factors, not on its place in the list: A is 1, B is 2 and A BY B
  // is 3, the sum of the two. TABLES(B) alone therefore gives 2 further down.
  EXPECT_EQ(ints(H.IOMKYK, 3), (std::vector<int32>{1, 2, 3}));
  EXPECT_EQ(K.MEMTOT, MEMALU(2, 4) + MEMALU(3, 4));   // the bytes of the two arrays
  again();
  // A shorter OMEANS after a longer one: the arrays keep the room the later pass needs for the
  // first, and the table count of an OMEANS without TABLES stays.
  first_pass("OMEANS=TABLES(A B A BY B) / OMEANS=VARIABLES(Y2) / OMEANS=TABLES(B)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_GE(held("IOMKYK"), 3);
  EXPECT_GE(held("IOMVRK"), 3);
  // The counts are those of the last OMEANS, one table and, as it names no variables, the three
  // dependent ones. The memory held is that of the longest list seen, so a count must not be taken
  // from the size of the array.
  EXPECT_EQ(H.OMNTBL, 1);
  EXPECT_EQ(H.OMNVAR, 3);
  EXPECT_EQ(ints(H.IOMKYK, 1), std::vector<int32>{2});
  // The later pass goes through the three OMEANS again, the long one first. An array cut to the
  // last, short list would be overrun here.
  later_call();
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(ints(H.IOMKYK, 1), std::vector<int32>{2});
  again();
  // The same lists may be nested in PRINT=OMEANS; the reader must come out of the inner
  // parentheses at the right place, which the CELLINFO after it shows.
  first_pass("PRINT=OMEANS(VARIABLES(Y2) TABLES(A)) CELLINFO(SSCP)");
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(H.OMNVAR, 1);
  EXPECT_EQ(H.OMNTBL, 1);
  EXPECT_TRUE(C.PCSSCP);
  EXPECT_EQ(ints(H.IOMVRK, 1), std::vector<int32>{2});
  EXPECT_EQ(ints(H.IOMKYK, 1), std::vector<int32>{1});
}

TEST_F(Options, PredictedMeansAreCountedFirstAndStoredOnTheLaterPass) {
  first_pass("PMEANS=TABLES(B) VARIABLES(Y3 Y1) / DESIGN");
  EXPECT_FALSE(C.ABORT) << listing();
  // The first pass only counts. The second pair of fields holds the largest counts, from which the
  // arrays can be made before the later pass fills them.
  EXPECT_EQ(H.PMNTBL, 1);
  EXPECT_EQ(H.PMNVAR, 2);
  EXPECT_EQ(H.PMNTMX, 1);
  EXPECT_EQ(H.PMNVMX, 2);
  EXPECT_TRUE(C.PMEANF && C.PRDMNF);
  later_call();
  EXPECT_FALSE(C.ABORT) << listing();
  // The variables are kept in the order written, Y3 before Y1, and the table for B has the same
  // key as in OMEANS.
  EXPECT_EQ(ints(H.IPMVRK, 2), (std::vector<int32>{3, 1}));
  EXPECT_EQ(ints(H.IPMKYK, 1), std::vector<int32>{2});
  again();
  // Without VARIABLES, and for PLOT=PMEANS, every analysis variable.
  first_pass("PLOT=PMEANS / DESIGN");
  EXPECT_EQ(H.PMNVAR, 3);
  EXPECT_EQ(H.PMNVMX, 3);
  C.PMEANF = C.PRDMNF = C.PLPME = 0;   // as the reset after the data pass leaves them
  later_call();
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(ints(H.IPMVRK, 3), (std::vector<int32>{1, 2, 3}));
}

TEST_F(Options, AnErrorTermForResidualsIsRefusedOnTheLaterPass) {
  first_pass("RESIDUALS=ERROR(WITHIN) / DESIGN");
  EXPECT_FALSE(C.ABORT) << listing();
  // The first pass takes the error term without a word; the later pass gives 12118, keeps RSERRT
  // at 0 and lets the command run on.
  EXPECT_TRUE(messages().empty()) << listing();
  EXPECT_EQ(C.RSERRT, 0);
  later_call();
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_EQ(messages(), std::vector<int>{12118});
  EXPECT_EQ(C.RSERRT, 0);
}

TEST_F(Options, MatrixInputDropsWhatNeedsCases) {
  setup(std::string(kBetween) + " / PLOT=BOXPLOTS CELLPLOTS NORMAL CHI PMEANS ZCORR");
  // Set after the set-up and before the reader, which decides by it what to drop. ZCORR is the
  // only plot in the list that stays.
  C.MATIN = 1;
  PLTPRS(Wi, Wr);
  EXPECT_FALSE(C.ABORT) << listing();
  EXPECT_FALSE(C.PLBOXP || C.PLCELL || C.PLNORM || C.PLCHI || C.PLPME);
  EXPECT_TRUE(C.PLZCOR);
  again();
  setup(std::string(kBetween) + " / RESIDUALS=CASEWISE PLOT");
  C.MATIN = 1;
  RSDPRS(Wi, Wr);
  // The casewise list is dropped under matrix input, but the flag for the residual plot is still
  // set.
  EXPECT_FALSE(C.RSCASE);
  EXPECT_TRUE(C.PLRES);
}

// Output that is read but not built yet says so once, on the first pass, and only when some of
// it was asked for.
TEST_F(Options, OutputThatIsNotProducedYetIsNamed) {
  struct Case {
    const char* subcommands;
    std::vector<int> messages;
  };
  // The message list is compared as printed, not through without_not_produced. An empty list here
  // therefore also rules out 12178, 12180 and 12199, which check_flags would pass over.
  const Case cases[] = {
      {"PMEANS", {}},
      {"PRINT=PMEANS", {}},
      {"RESIDUALS", {}},
      {"RESIDUALS=PLOT", {}},
      {"PLOT=RESIDUALS PMEANS", {12212}},
      {"RESIDUALS=ERROR(WITHIN)", {}},
      {"PRINT=POBS", {}},
      {"PLOT=BOXPLOTS", {}},
      {"PLOT=RESIDUALS", {}},
      {"PLOT=CHI", {12257}},
      {"PLOT=NONE", {12250}},
      {"PRINT=CELLINFO(MEANS)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subcommands);
    first_pass(c.subcommands);
    EXPECT_FALSE(C.ABORT) << listing();
    EXPECT_EQ(messages(), c.messages) << listing();
    again();
  }
}

}  // namespace
