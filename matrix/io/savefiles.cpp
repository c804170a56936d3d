// What SAVE and MSAVE share: names of new variables, their dictionary, and the output file.
#include "matrix/io/savefiles.h"
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace mtc {

// Takes exactly 8 characters, with no terminator needed. Folding to upper case lets is_to and the
// duplicate test in VNMEXP compare names byte for byte.
Name name8(const char* p) {
  Name n(p, 8);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return n;
}
// Longer text is cut and shorter text padded to 8 characters, so distinct long names can become
// equal: COL100000 turns into COL10000, which VNMEXP then reports as a duplicate.
Name name8(const std::string& s) {
  Name n = s.substr(0, 8);
  n.resize(8, ' ');
  return name8(n.data());
}
// The names held in a record of count 8-character cells.
std::vector<Name> names_of(int32 rec, int32 count, void* W) {
  std::vector<Name> names;
  if (rec == 0 || count <= 0) return names;
  std::vector<char> text(static_cast<size_t>(count) * 8, ' ');
  // The record is held from here to FREEWS. Its text is copied out in between, so the names do not
  // depend on the record afterwards.
  ASGNWS(rec, W);
  if (CMNGLB.ERRFLG) return names;
  CHMVNC(WLOC(W, GTWLOC(rec, W)), 1, text.data(), 1, 8 * count);
  FREEWS(rec, W);
  for (int32 k = 0; k < count; ++k) names.push_back(name8(text.data() + 8 * k));
  return names;
}

namespace {
// A name's root and its number suffix; false when it has no suffix.
bool split_number(const Name& n, std::string& root, int32& number) {
  // A name that fills all 8 characters has no blank; find then gives npos and substr takes the
  // whole name.
  std::string s = n.substr(0, n.find(' '));
  size_t k = s.size();
  while (k > 0 && s[k - 1] >= '0' && s[k - 1] <= '9') --k;
  // VAR12 gives root VAR and number 12. A name of digits alone has no root and is refused, and the
  // limit of 6 digits keeps stoi within int32.
  if (k == s.size() || k == 0 || s.size() - k > 6) return false;
  root = s.substr(0, k);
  number = std::stoi(s.substr(k));
  return true;
}

}  // namespace

bool valid(const Name& n) { return DIVART(8, CText(n.data(), 8)) == 0; }

bool exists(const Name& n, void* W) {
  int32 index = 0;
  DICSCH(index, CText(n.data(), 8), W);
  return index > 0;
}

// The names of the new variables for `cols` columns; 0 or an error number.
int32 VNMEXP(const std::vector<Name>& given, int32 cols, const char* root, std::vector<Name>& out) {
  // Names already in out count as made: they take up columns and cannot be used again.
  std::unordered_set<Name> made(out.begin(), out.end());
  // A name is taken when made before; a new one is entered as it is tested.
  auto taken = [&](const Name& n) { return !made.insert(n).second; };
  // Given names beyond the number of columns are not looked at, so an error among them goes
  // unreported.
  for (size_t k = 0; k < given.size() && static_cast<int32>(out.size()) < cols; ++k) {
    if (is_to(given[k])) return 229;
    const bool range = k + 1 < given.size() && is_to(given[k + 1]);
    if (!range) {
      if (!valid(given[k])) return 230;
      if (taken(given[k])) return 228;
      out.push_back(given[k]);
      continue;
    }
    if (k + 2 >= given.size()) return 229;
    std::string ra, rb;
    int32 a = 0, b = 0;
    // X1 TO X3 makes X1, X2, X3, or just X1, X2 when cols is 2. Differing roots or a falling range
    // give 230. The end name is not checked by valid here, since each name generated is checked
    // below.
    if (!valid(given[k]) || !split_number(given[k], ra, a) || !split_number(given[k + 2], rb, b) ||
        ra != rb || b < a)
      return 230;
    for (int32 v = a; v <= b && static_cast<int32>(out.size()) < cols; ++v) {
      const Name n = name8(ra + std::to_string(v));
      if (!valid(n)) return 230;
      if (taken(n)) return 228;
      out.push_back(n);
    }
    // Passes over TO and the end name; the loop's own step then reaches the next name.
    k += 2;
  }
  // The remaining columns get the default names, numbered on from those made.
  for (int32 v = static_cast<int32>(out.size()) + 1; static_cast<int32>(out.size()) < cols; ++v) {
    // The number is the column's position, not a count of defaults: after A and B, the third
    // column is COL3. A given COL3 in first place therefore clashes with the default of column 3
    // and ends in 228.
    const Name n = name8(root + std::to_string(v));
    if (taken(n)) return 228;
    out.push_back(n);
  }
  return 0;
}

bool new_variable(const Name& name, bool string, void* W) {
  const int32 none = 0;
  DICGET(none, W);  // a fresh entry
  std::memcpy(CMADIC.VARNAM, name.data(), 8);
  // The type is the string's length in characters, 0 for a numeric variable.
  CMNDIC.VARTYP = string ? 8 : 0;
  CMNDIC.PRTFMT = CMNDIC.WRTFMT = string ? DIFENC(1, 8, 0) : DIFENC(5, 8, 2);
  CMNDIC.HASLBL = CMNDIC.DIC32 = CMNDIC.DIC44 = 0;
  const int32 append = 0, one = 1;
  DICPUT(append, one, W);
  return CMNGLB.ERRFLG == 0;
}

int32 new_dictionary(void* W) {
  int32 handle = 0;
  DICRDI(handle, W);
  if (handle == 0) {
    file_error(1, W);
    return 0;
  }
  CMNDIC.CURDIC = handle;
  return handle;
}

// Control goes in two steps: the file is opened unless FKIND shows it already open for writing
// (2), then its width is recorded or compared. Statuses 1, 2 and 5 return before the width table
// is touched.
int32 OUTOPN(int32 file, int32 width, bool& made, int32* table, int32* widths, int32 count,
             int32 newdict) {
  made = false;
  char name[8];
  const int32 write = 2;
  if (file == kActiveFile) {
    FINFO2(CMNSYS.ACTHDL, name);
    if (CMNIO.FKIND != 0 && CMNIO.FKIND != 2) return 1;
    if (CMNIO.FKIND == 0) {
      FIOPEN(CMNSYS.ACTHDL, write);
      if (CMNGLB.ERRFLG) return 5;
      made = true;
    } else {
      // The active file can be open while its variables are still unmade. SAVMAT passes SVNREC,
      // which it sets to the dictionary's handle once that is built, so 0 still asks for
      // variables.
      made = newdict == 0;
    }
  } else {
    FINFO2(file, name);
    if (CMNIO.FKIND != 0 && CMNIO.FKIND != 2) return 2;
    if (CMNIO.FKIND == 0) {
      IZERO(&CMNIO.IOWCNT, 4);
      int32 status = 0;
      FOPEN2(file, write, status);
      if (status == 0) FCLCHN(nullptr, file, status);
      if (status != 0) {
        ERROR(status, 1, 3);
        return 5;
      }
      made = true;
    }
  }
  const int32 handle = file == kActiveFile ? CMNSYS.ACTHDL : file;
  for (int32 k = 0; k < count; ++k) {
    // The active file may stand in the table under its real handle or as 999. The loop goes on
    // after a match, so repeated entries are all handled, and a file without an entry passes with
    // no width check.
    if (table[k] != handle && !(file == kActiveFile && table[k] == kActiveFile)) continue;
    // A first write of 3 columns records 3; a later one of 4 columns returns 4, the status for a
    // differing width.
    if (made)
      widths[k] = width;
    else if (widths[k] != width)
      return 4;
  }
  return 0;
}

// The label and weight are globals of the host, so they are replaced just for the SVDIC call and
// put back afterwards, whether or not it reported an error.
void SAVDIC(int32 handle, int32 option, flag keep, void* W) {
  char label[sizeof CMAFIL.FILLAB];
  std::memcpy(label, CMAFIL.FILLAB, sizeof label);
  const int32 weight = CMNGLB.WGTVAR;
  std::memset(CMAFIL.FILLAB, ' ', sizeof CMAFIL.FILLAB);
  // Copies the 17 characters without the terminator; the rest of the label stays blank.
  std::memcpy(CMAFIL.FILLAB, "MATRIX saved file", 17);
  CMNGLB.WGTVAR = 0;
  const flag no = 0;
  SVDIC(handle, option, keep, no, W);
  std::memcpy(CMAFIL.FILLAB, label, sizeof label);
  CMNGLB.WGTVAR = weight;
}

}  // namespace mtc
