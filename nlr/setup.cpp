// The set-up report: which derivatives are analytic, the variable list of the stored case
// records, and the new variables SAVE declares.
#include <cstring>
#include <string>
#include <vector>
#include "nlr/nlrctl.h"

NlrCtl NLRCTL;

namespace nlr {

void prints(const std::string& text, int32 spacing) {
  PRTLNC(CMNGLB.LSTUNT, spacing, text.data(), static_cast<int32>(text.size()));
}

void line(const char* text, int32 spacing) { prints(std::string(text), spacing); }

std::string param_name(void* W, int32 slot) {
  DICGET(slot, W);
  return std::string(CMADIC.VARNAM, 8);
}

std::string trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace nlr

namespace {

using nlr::param_name;
using nlr::prints;
using nlr::trimmed;

void DERRPT(void* W, const int32& n, int32* derloc) {
  const int32 first = CMNMDL.PARFST;
  for (int32 k = 0; k < n; ++k) {
    const std::string name = param_name(W, first + k);
    const std::string candidate = "D." + name.substr(0, 6);
    int32 index = 0;
    DICSCH(index, CText(candidate.data(), static_cast<int32>(candidate.size())), W);
    // A "D." variable the programs do not compute (one saved by an earlier run, say) is
    // no derivative: the derivative is then taken numerically.
    flag assigned = 0;
    if (index > 0) {
      OBASGN(11, index, assigned);
      if (!assigned) OBASGN(10, index, assigned);
    }
    // With a loss function the "D." variables are derivatives of the prediction, not of
    // the loss: every derivative of the loss is taken numerically.
    derloc[k] = assigned && NLRCTL.LOSIDX == 0 ? index : 0;
  }
  // A "D." variable that several parameters find is the derivative of none of them.
  for (int32 i = 1; i < n; ++i) {
    if (derloc[i] == 0) continue;
    int32 k = 0;
    if (!QSIMTC(derloc[i], derloc, i, k) || k < 1) continue;
    const int32 shared = derloc[i];
    DICGET(shared, W);
    const std::string variable = trimmed(std::string(CMADIC.VARNAM, 8));
    std::string text = variable + " might be the derivative with respect to " +
                       trimmed(param_name(W, first + k - 1));
    derloc[k - 1] = 0;
    for (int32 j = i; j < n; ++j) {
      if (derloc[j] != shared) continue;
      if (static_cast<int32>(text.size()) + 12 <= CMNGLB.PAGWID)
        text += " or " + trimmed(param_name(W, first + j));
      derloc[j] = 0;
    }
    if (static_cast<int32>(text.size()) < CMNGLB.PAGWID) text += ".";
    prints(text, 2);
    LINECT(2);
    ERROR(16620, 2, 2);
  }
  int32 numerical = 0;
  for (int32 k = 0; k < n; ++k)
    if (derloc[k] == 0) ++numerical;
  if (numerical == 0 || numerical == n) {
    prints(numerical == 0 ? "All the derivatives will be calculated analytically."
                          : "All the derivatives will be calculated numerically.", 2);
    LINECT(2);
    return;
  }
  if (CMNGLB.LINLFT < 3) LINECT(0);
  prints("The derivatives with respect to the following parameters will be calculated", 2);
  LINECT(2);
  std::string text = "numerically: ";
  for (int32 k = 0; k < n; ++k) {
    if (derloc[k] != 0) continue;
    if (static_cast<int32>(text.size()) + 9 > CMNGLB.PAGWID) {
      prints(text, 1);
      LINECT(1);
      text.clear();
    }
    text += param_name(W, first + k) + " ";
  }
  prints(text, 1);
  LINECT(1);
}

void CASLST(void* W) {
  NlrCtl& c = NLRCTL;
  c.NMDVAR = 0;
  if (CMNSYS.MDVCNT == 0) {
    ERROR(16684, 2, 3);
    return;
  }
  const int32* list = nlr::i4(W, CMNSYS.MDVLOC);
  for (int32 k = 0; k < CMNSYS.MDVCNT; ++k)
    if (list[k] < CMNMDL.PARFST) ++c.NMDVAR;
  if (QNOMEM(c.CASLOC, 4, c.NMDVAR + 2, 4, W)) {   // true: no memory
    c.CASLOC = 0;
    ERROR(16685, 2, 3);
    return;
  }
  int32* cas = nlr::i4(W, c.CASLOC);
  cas[0] = 0;
  cas[1] = c.DEPIDX;
  int32 j = 2;
  for (int32 k = 0; k < CMNSYS.MDVCNT; ++k)
    if (list[k] < CMNMDL.PARFST) cas[j++] = list[k];
}

}  // namespace

void NLRSET(void* W, const int32& n, int32& handle, int32* derloc) {
  handle = 0;
  DERRPT(W, n, derloc);
  CASLST(W);
  if (NLRCTL.NNEWVR != 0 && !CMNGLB.ERRFLG) {
    NEWVAR(W, n, derloc, handle);
    if (handle != 0 && !CMNGLB.ERRFLG) NEWRPT(W, handle);
  }
}
