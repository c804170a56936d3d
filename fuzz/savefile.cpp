// The saved-data-file reader: the input is a saved data file whose header, case counts and
// check sums are made right before GET FILE reads it, so that the mutated dictionary and
// cases get past the check sums; what it read is saved and read again, and must come back
// the same.
#include <algorithm>
#include <cstring>
#include <string>
#include "fuzz/driver.h"

namespace {

constexpr char kMagic[8] = {'K', 'O', 'R', 'A', 'S', 'A', 'V', '\0'};
constexpr size_t kHeader = 24;   // magic, version, reserved, dictionary length

uint64_t u64(const std::string& s, size_t at) {
  uint64_t v = 0;
  if (at + 8 <= s.size()) std::memcpy(&v, s.data() + at, 8);
  return v;
}
void put64(std::string& s, size_t at, uint64_t v) { std::memcpy(s.data() + at, &v, 8); }

// A walk over the dictionary's bytes as the reader lays them out: its length when it holds
// together (0 when not) and the values a case takes.
struct Walk {
  const std::string& d;
  size_t at = 0;
  bool ok = true;
  void skip(size_t n) {
    if (n > d.size() - at) ok = false;
    else at += n;
  }
  uint32_t u32() {
    uint32_t v = 0;
    if (ok && at + 4 <= d.size()) std::memcpy(&v, d.data() + at, 4);
    skip(4);
    return v;
  }
  void text() { skip(u32()); }
};

size_t dictionary(const std::string& d, uint64_t& nvals) {
  Walk w{d};
  w.text();   // label, date, time
  w.text();
  w.text();
  const uint32_t nvars = w.u32();
  w.skip(4);  // weight
  nvals = 0;
  for (uint32_t j = 0; w.ok && j < nvars; ++j) {
    w.skip(8);
    w.text();
    const auto width = static_cast<int32_t>(w.u32());
    nvals += width <= 0 ? 1 : (static_cast<uint64_t>(width) + 7) / 8;
    w.skip(2 * 9);   // print and write formats
    w.text();        // label
    const uint32_t nlabels = w.u32();
    for (uint32_t k = 0; w.ok && k < nlabels; ++k) {
      w.skip(8);
      w.text();
    }
    w.skip(4 + 3 * 8 + 1 + 2 * 8);   // missing values, range
  }
  return w.ok ? w.at : 0;
}

// Two running sums over 8-byte words, as the writer keeps them.
void sums(const std::string& s, size_t words, uint64_t& a, uint64_t& b) {
  a = b = 0;
  for (size_t i = 0; i < words; ++i) {
    a += u64(s, 8 * i);
    b += a;
  }
}

// The input made a file the reader's checks pass: the magic and version, a dictionary
// length that fits (the walked one when the dictionary holds together), as many whole cases
// as the bytes after it hold, the case count at both ends and the check sums.
std::string fixed_up(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  in.resize(std::max(in.size(), kHeader), '\0');
  const std::string body = in.substr(kHeader);
  uint64_t nvals = 1;
  size_t dictlen = dictionary(body, nvals);
  if (dictlen == 0) dictlen = static_cast<size_t>(std::min<uint64_t>(u64(in, 16), body.size()));
  const size_t pad = (dictlen + 7) / 8 * 8;
  std::string out(kHeader, '\0');
  std::memcpy(out.data(), kMagic, 8);
  out[8] = 1;   // version
  put64(out, 16, dictlen);
  out.append(body.substr(0, std::min(dictlen, body.size())));
  out.resize(kHeader + pad + 8, '\0');
  // Cases: what follows the dictionary and its count, less a trailer when one is there.
  const size_t from = std::min(body.size(), pad + 8);
  size_t room = body.size() - from;
  room = room >= 24 ? room - 24 : room;
  const uint64_t ncases = nvals == 0 ? 0 : room / (8 * nvals);
  put64(out, kHeader + pad, ncases);
  out.append(body.substr(from, static_cast<size_t>(ncases * 8 * nvals)));
  uint64_t a, b;
  sums(out, out.size() / 8, a, b);
  out.resize(out.size() + 24, '\0');
  put64(out, out.size() - 24, ncases);
  put64(out, out.size() - 16, a);
  put64(out, out.size() - 8, b);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fixed_up(data, size);
  fuzz::scratch_file("in.sav", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  fuzz::round_trip("in.sav", "copy.sav");
  return 0;
}
