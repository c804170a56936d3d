// The saved results: the new variables SAVE declares (and their report), the OUTFILE of
// estimates, the SAVE pass that fills the new variables, the starting values read from a
// FILE=, and the solution list of the groups.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "nlr/nlrctl.h"

using nlr::undefined;

namespace {

constexpr int32 kActiveDictionary = 1;

std::string name8(const char* p) { return std::string(p, 8); }

void set_name(const std::string& name) {
  std::memset(CMADIC.VARNAM, ' ', 8);
  std::memcpy(CMADIC.VARNAM, name.data(), std::min<size_t>(name.size(), 8));
}

void clear_words() {
  CMNDIC.HASLBL = 0;
  CMNDIC.DIC32 = 0;
  CMNDIC.DIC44 = 0;
}

bool exists(int32 dictionary, const std::string& name, void* W) {
  const int32 saved = CMNDIC.CURDIC;
  CMNDIC.CURDIC = dictionary;
  int32 index = 0;
  DICSCH(index, CText(name.data(), static_cast<int32>(name.size())), W);
  CMNDIC.CURDIC = saved;
  return index > 0;
}

// A free name: the base (up to the first blank or underscore), an underscore and a number.
bool NLRUNM(std::string& name, int32 scratch, void* W) {
  std::string base = nlr::trimmed(name);
  const size_t cut = base.find('_');
  if (cut != std::string::npos) base = base.substr(0, cut);
  for (int32 k = 1; k < 100000; ++k) {
    const std::string digits = std::string("_").append(std::to_string(k));
    if (digits.size() >= 8) return false;
    const std::string candidate = base.substr(0, 8 - digits.size()) + digits;
    if (!exists(kActiveDictionary, candidate, W) && !exists(scratch, candidate, W)) {
      name = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

// The new variables, in the scratch dictionary `handle`: PRED, RESIDUAL, LOSS, derivatives.
void NEWVAR(void* W, int32 n, const int32* derloc, int32& handle) {
  NlrCtl& c = NLRCTL;
  const int32 saved = CMNDIC.CURDIC;
  DICRDI(handle, W);
  if (handle == 0) {
    ERROR(16642, 2, 3);
    return;
  }
  auto append = [&] {
    // RESID(PRED) beside SAVE PRED, say: two new variables of one name cannot both be
    // declared, so the later one takes a free name (the report lists it).
    const std::string name = nlr::trimmed(name8(CMADIC.VARNAM));
    const auto entry = CMADIC;
    const auto words = CMNDIC;
    const bool twice = exists(handle, name, W);
    std::string fresh = name;
    const bool renamed = twice && NLRUNM(fresh, handle, W);
    CMADIC = entry;
    CMNDIC = words;
    if (twice && !renamed) {
      ERROR(16641, 2, 3);
      return;
    }
    if (renamed) set_name(fresh);
    CMNDIC.CURDIC = handle;
    DICPUT(0, c.NNEWVR, W);
    CMNDIC.CURDIC = saved;
  };
  CMNDIC.CURDIC = saved;
  if (c.SVPRED) {
    DICGET(c.PRDIDX, W);
    append();
  }
  if (std::string(reinterpret_cast<const char*>(c.RESNAM), 8) != "        ") {
    DICGET(c.DEPIDX, W);
    std::memcpy(CMADIC.VARNAM, c.RESNAM, 8);
    clear_words();
    append();
  }
  if (c.SVLOSS && c.LOSIDX != 0) {
    DICGET(c.LOSIDX, W);
    append();
  }
  if (c.SVDERV) {
    for (int32 i = 0; i < n; ++i) {
      if (derloc[i] == 0) {
        const std::string param = nlr::param_name(W, CMNMDL.PARFST + i);
        DICGET(c.PRDIDX, W);
        set_name("D." + param.substr(0, 6));
      } else {
        DICGET(derloc[i], W);
      }
      clear_words();
      append();
    }
  }
  CMNDIC.CURDIC = saved;
}

void NEWRPT(void* W, int32 handle) {
  NlrCtl& c = NLRCTL;
  const int32 saved = CMNDIC.CURDIC;
  if (c.NNEWVR + 5 >= CMNGLB.LINLFT) DPHEAD();
  const char* title = "The following new variables are being created:";
  PRTLCC(CMNGLB.LSTUNT, 2, title, 46);
  nlr::prints(std::string("Name") + std::string(15, ' '), 2);   // a field of 19
  nlr::prints("", 1);
  LINECT(4);
  // Two new variables of one name would collide when they join the file: the later one
  // takes a free name too.
  std::vector<std::string> taken;
  for (int32 k = 0; k < c.NNEWVR; ++k) {
    // The new variables are numeric: the k-th one starts at slot k.
    const int32 index = k + 1;
    CMNDIC.CURDIC = handle;
    DICGET(index, W);
    std::string name = name8(CMADIC.VARNAM);
    CMNDIC.CURDIC = saved;
    int32 found = 0;
    DICSCH(found, CText(name.data(), 8), W);
    const bool clash = found >= 1 && found <= CMNSYS.NACTVR;
    const bool twice = std::find(taken.begin(), taken.end(), name) != taken.end();
    if (clash || twice) {
      std::string fresh = name;
      if (!NLRUNM(fresh, handle, W)) {
        ERROR(16641, 2, 3);
        break;
      }
      CMNDIC.CURDIC = handle;
      DICGET(index, W);
      set_name(fresh);
      DICPUT(index, c.NNEWVR, W);
      name = name8(CMADIC.VARNAM);
    }
    taken.push_back(name);
    CMNDIC.CURDIC = saved;
    nlr::prints("  " + name, 1);
    LINECT(1);
  }
  CMNDIC.CURDIC = saved;
}

// The FILE= starting values: the file stays open for the groups to read.
void STVFIL(void* W, int32& pos) {
  NlrCtl& c = NLRCTL;
  const int32 saved = CMNDIC.CURDIC;
  int32 err = 0;
  FILREF(c.STVHDL, 1, 0, 9, err);
  if (err == 0) {
    CMNIO.FKIND = 2;
    FOPEN2(c.STVHDL, 1, err);
    if (err == 0) FCLCHN(W, c.STVHDL, err);
  }
  bool made = false;
  if (err == 0) {
    CMNDIC.CURDIC = 0;
    flag ok = 0;
    int32 header[4] = {0, 0, 0, 0};
    char label[64];
    SFDICR(c.STVHDL, 1, 1, 0, ok, header, label, err, W);
    made = ok != 0 && CMNDIC.CURDIC != 0;
    c.STVFMT = header[3] != 0;
    if (!ok && err == 0) err = 16647;
  }
  if (err == 0) {
    const int32 file = CMNDIC.CURDIC;
    const int32 nvals = CMNDIC.NVALS;
    std::vector<int32> map(static_cast<size_t>(std::max(nvals, 0)), 0);
    for (int32 k = CMNMDL.PARFST; k <= CMNMDL.PARLST; ++k) {
      CMNDIC.CURDIC = saved;
      const std::string name = nlr::param_name(W, k);
      CMNDIC.CURDIC = file;
      int32 j = 0;
      DICSCH(j, CText(name.data(), 8), W);
      if (j >= 1 && j <= nvals) map[j - 1] = k;
    }
    // Runs of consecutive file variables that go to consecutive slots.
    std::vector<int32> runs;
    for (int32 i = 0; i < nvals;) {
      const int32 first = map[i];
      int32 length = 0;
      if (first != 0) {
        length = 1;
        while (i + length < nvals && map[i + length] == first + length) ++length;
      }
      i += length;
      int32 skip = 0;
      while (i < nvals && map[i] == 0) {
        ++skip;
        ++i;
      }
      runs.insert(runs.end(), {first, length, skip});
    }
    c.NSTVRN = static_cast<int32>(runs.size() / 3);
    c.NSTVLN = std::max<int32>(static_cast<int32>(runs.size()), 1);
    if (QNOMEM(c.STVRUN, 4, c.NSTVLN, 4, W)) {
      c.STVRUN = 0;
      err = 16648;
    } else {
      std::copy(runs.begin(), runs.end(), nlr::i4(W, c.STVRUN));
    }
    CMNDIC.CURDIC = file;
  }
  if (made) DICTRU(0, W);
  CMNDIC.CURDIC = saved;
  if (err != 0) {
    // Nothing of a file that cannot be used is kept open.
    if (c.STVHDL != 0) FICLOS(c.STVHDL);
    c.STVHDL = 0;
    ERROR(err, 3, 3);
  }
  if (CMNSYM.TOKCLS != TK_END && !(CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_SLASH))
    SSNXT1(W, pos);
}

void OUTREF(void* W, int32& pos) {
  NlrCtl& c = NLRCTL;
  int32 err = 0;
  FILREF(c.OUTHDL, 2, 1, 9, err);
  if (err != 0) {
    c.OUTHDL = 0;
    ERROR(err, 3, 3);
  }
  if (CMNSYM.TOKCLS != TK_END && !(CMNSYM.TOKCLS == TK_SYMBOL && CMNSYM.TOKCOD == TC_SLASH))
    SSNXT1(W, pos);
}

// Reads the next case of the starting-values file into the parameter slots.
void STVRED(void* W, real64* cs) {
  NlrCtl& c = NLRCTL;
  if (c.STVHDL == 0 || c.STVRUN == 0) return;
  flag end = 0;
  FBPRD(c.STVHDL, cs, nlr::i4(W, c.STVRUN), c.NSTVRN, 8, c.STVFMT, end);
  if (end) {
    FICLOS(c.STVHDL);
    c.STVHDL = 0;
  }
}

// What FILE= left: the file and the run table.
void STVEND(void* W) {
  NlrCtl& c = NLRCTL;
  if (c.STVHDL != 0) FICLOS(c.STVHDL);
  c.STVHDL = 0;
  if (c.STVRUN != 0) FREMEM(c.STVRUN, 4, 4, c.NSTVLN, W);
  c.STVRUN = 0;
}

// Appends a group's record block to the solution list; false when no node could be had.
bool NLRLNK(void* W, int32& head, int32& tail, int32 block) {
  int32 node = 0, got = 0;
  GETMEM(node, 4, 2, 4, got, W);
  if (node == 0 || got < 2) {
    if (node != 0) FREMEM(node, 4, 4, got, W);
    return false;
  }
  int32* v = nlr::i4(W, node);
  v[0] = 0;
  v[1] = block;
  if (head == 0) head = node;
  else nlr::i4(W, tail)[0] = node;
  tail = node;
  return true;
}

void NLRFRE(void* W, int32 count, int32& head) {
  while (head != 0) {
    const int32 node = head;
    head = nlr::i4(W, node)[0];
    const int32 block = nlr::i4(W, node)[1];
    FREMEM(node, 4, 4, 2, W);
    if (block != 0) FREMEM(block, 8, 8, count, W);
  }
}

void NLROUT(void* W, int32 n, int32 head, int32 handle, int32 losidx, int32 S) {
  const int32 saved = CMNDIC.CURDIC;
  int32 status = 0;
  const int32 nsplit = CMNGLB.NSPLIT;
  const int32 nrec = n + nsplit + 2;
  const int32 nvar = n + nsplit + 2 + (S > 1 ? 1 : 0);
  int32 scratch = 0;
  DICRDI(scratch, W);
  if (scratch == 0) status = 16642;
  flag failed = 0;
  if (!status) {
    DICRDA(nsplit, CMNGLB.SPLVAR, nvar, scratch, failed, W);
    for (int32 m = CMNMDL.PARFST; m <= CMNMDL.PARLST && !failed; ++m)
      DICRDA(1, &m, 0, scratch, failed, W);
    if (!failed && losidx != 0) DICRDA(1, &losidx, 0, scratch, failed, W);
    if (failed) status = 16642;
  }
  bool current = false;
  if (!status) {
    CMNDIC.CURDIC = scratch;
    current = true;
    auto found = [&](const char* name) {
      int32 index = 0;
      DICSCH(index, CText(name, static_cast<int32>(std::strlen(name))), W);
      return index > 0;
    };
    if ((losidx == 0 && found("SSE")) || found("NCASES") || (S > 1 && found("SAMPLE"))) status = 16643;
  }
  if (!status) {
    auto create = [&](const char* name, int32 w, int32 d) {
      CMNDIC.VARTYP = 0;
      clear_words();
      set_name(name);
      CMNDIC.PRTFMT = CMNDIC.WRTFMT = DIFENC(5, w, d);
      DICPUT(0, 0, W);
    };
    if (losidx == 0) create("SSE", 10, 8);
    create("NCASES", 8, 0);
    if (S > 1) create("SAMPLE", 6, 0);
  }
  if (!status) {
    char name[8];
    FINFO2(handle, name);
    CMNIO.FKIND = 2;
    FOPEN2(handle, 2, status);
    if (!status) {
      FCLCHN(W, handle, status);
      if (status) FICLOS(handle);   // opened but refused: not left open
    }
  }
  if (!status) {
    CMNDIC.CURDIC = scratch;
    const int32 weight = CMNGLB.WGTVAR;
    CMNGLB.WGTVAR = 0;
    CMNFIL.FIL0 = -1;
    SVDIC(handle, CMNSYS.SVOPTW, 1, 0, W);
    CMNGLB.WGTVAR = weight;
    for (int32 node = head; node != 0 && !CMNGLB.ERRFLG; node = nlr::i4(W, node)[0]) {
      const real64* block = nlr::r8(W, nlr::i4(W, node)[1]);
      for (int32 j = 0; j < S; ++j) {
        const real64* rec = block + static_cast<int64_t>(j) * nrec;
        if (nsplit > 0) FBWRIT(handle, rec + n + 2, nsplit, 8, CMNSYS.SVOPTW);
        FBWRIT(handle, rec, n + 2, 8, CMNSYS.SVOPTW);
        if (S > 1) {
          const real64 v = j == 0 ? CMNGLB.SYSMVL : static_cast<real64>(j);
          FBWRIT(handle, &v, 1, 8, CMNSYS.SVOPTW);
        }
      }
    }
    FICLOS(handle);
  }
  if (current) {
    CMNDIC.CURDIC = scratch;
    DICTRU(0, W);
  }
  CMNDIC.CURDIC = saved;
  if (status) ERROR(status, 2, 3);
}

// The SAVE pass: the new variables of every case from its group's estimates.
void NLRSAV(void* W, int32 n, int32 head, int32 nrec, int32 S, real64* bh, const int32* derloc) {
  NlrCtl& c = NLRCTL;
  if (CMNGLB.ERRFLG) return;
  CMNGLB.SAVCNT = c.NNEWVR;
  OBPINI(W);
  if (CMNGLB.ERRFLG) return;
  const int32 weight = CMNGLB.WGTVAR;
  CMNGLB.WGTVAR = 0;
  DICGNV(W);
  int32 k = CMNDIC.NVALS - c.NNEWVR + 1;
  int32 pred = 0, resid = 0, loss = 0, deriv = 0;
  if (c.SVPRED) pred = k++;
  if (std::string(reinterpret_cast<const char*>(c.RESNAM), 8) != "        ") resid = k++;
  if (c.SVLOSS) loss = k++;
  if (c.SVDERV) deriv = k;
  int32 node = head;
  const real64* rec = nullptr;
  auto next_group = [&] {
    rec = node != 0 ? nlr::r8(W, nlr::i4(W, node)[1]) : nullptr;
    if (node != 0) node = nlr::i4(W, node)[0];
    if (rec) DERSTP(n, rec, bh);
  };
  next_group();
  std::vector<real64> row(static_cast<size_t>(n));
  for (;;) {
    OBSERV(W);
    if (CMNGLB.EODATA || CMNGLB.ERRFLG) break;
    if (CMNGLB.EOGRP) {
      next_group();
      continue;
    }
    // A group the estimation never reached keeps its new variables missing.
    if (rec == nullptr) continue;
    real64* cs = nlr::casev(W);
    LRMOVE(rec, cs + (CMNMDL.PARFST - 1), n);
    cs[c.PRDIDX - 1] = CMNGLB.SYSMVL;
    if (c.LOSIDX != 0) cs[c.LOSIDX - 1] = CMNGLB.SYSMVL;
    for (int32 i = 0; i < n; ++i)
      if (derloc[i] != 0) cs[derloc[i] - 1] = CMNGLB.SYSMVL;
    OBEXEC(W, W, W, 10);
    const real64 p = cs[c.PRDIDX - 1];
    if (pred) cs[pred - 1] = p;
    if (resid) {
      const flag include = 0;
      const bool missing = undefined(p) || QAMISS(cs[c.DEPIDX - 1], c.DEPIDX, include, W);
      cs[resid - 1] = missing ? CMNGLB.SYSMVL : cs[c.DEPIDX - 1] - p;
    }
    if (loss) cs[loss - 1] = cs[c.LOSIDX - 1];
    if (deriv) {
      const int32 var = c.LOSIDX != 0 ? c.LOSIDX : c.PRDIDX;
      const real64 value = cs[var - 1];
      if (!undefined(value)) {
        flag ok = 0;
        NLRNDR(W, n, rec, bh, cs, value, derloc, var, weight, row.data(), ok);
        // Each case's own values; a derivative that could not be had stays missing.
        for (int32 i = 0; i < n; ++i) cs[deriv - 1 + i] = ok ? row[i] : CMNGLB.SYSMVL;
      } else {
        for (int32 i = 0; i < n; ++i) cs[deriv - 1 + i] = CMNGLB.SYSMVL;
      }
    }
  }
  CMNGLB.WGTVAR = weight;
  OBPEND(W);
  (void)nrec;
  (void)S;
}
