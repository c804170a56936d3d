// LIST: the cases of the active file in columns under a heading of names. A case wider
// than the page goes on as many lines as it needs, the heading likewise.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "app/session.h"
#include "host/koracom.h"
#include "host/koractl.h"
#include "hostlib/listing/encoders.h"
#include "hostlib/listing/listing.h"
#include "hostlib/messages/messages.h"
#include "hostlib/listing/utf8.h"

namespace kora {
namespace {

// A value as its print format shows it, through the host's number encoder; "." for
// system-missing. A value the format's width cannot show gets the narrowest wider field
// that can, so a column is widened, never overrun.
std::string format_value(const host::Variable& v, const real64* c) {
  if (v.width > 0) {
    const char* p = reinterpret_cast<const char*>(c + v.slot);
    size_t n = static_cast<size_t>(v.width);
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(p, n);
  }
  const real64 x = c[v.slot];
  if (x == CMNGLB.SYSMVL) return ".";
  constexpr int32 kWidest = 40;
  for (int32 w = std::clamp(v.fmtw, 1, kWidest); w <= kWidest; ++w) {
    std::string text = host::number_text(x, w, v.fmtd, v.expfmt);
    if (text[0] != '*') return text;
  }
  return std::string(static_cast<size_t>(std::clamp(v.fmtw, 1, kWidest)), '*');
}

}  // namespace

bool cmd_list(const CommandText& cmd) {
  const host::ActiveFile& file = host::active();
  if (!file.defined) return fail(4096);
  Cursor c(cmd, 1);
  std::vector<int32> list;
  if (c.word("VARIABLES")) {
    c.symbol(TC_EQ);
    if (!parse_varlist(c, file.dict, list)) return false;
  } else if (c.is_name() && !c.is_word("CASES")) {
    if (!parse_varlist(c, file.dict, list)) return false;
  }
  int64_t from = 1, to = -1;
  while (!c.end()) {
    if (c.symbol(TC_SLASH)) continue;
    if (!c.word("CASES")) return fail(306, c.describe());
    c.symbol(TC_EQ);
    real64 a = 0, b = 0;
    if (!c.word("FROM") || !c.number(a) || a < 1 || a != std::floor(a))
      return fail(306, "CASES=FROM n [TO m] with whole numbers from 1");
    from = static_cast<int64_t>(a);
    if (c.cur().cls == TK_WORD && (c.cur().code == TC_TO || c.cur().text == "TO")) {
      c.advance();
      if (!c.number(b) || b < a || b != std::floor(b))
        return fail(306, "CASES=FROM n TO m needs a whole m not below n");
      to = static_cast<int64_t>(b);
    }
  }
  if (list.empty())
    for (size_t k = 0; k < file.dict.vars.size(); ++k) list.push_back(static_cast<int32>(k));
  const int64_t last = to < 0 ? file.ncases : std::min(to, file.ncases);
  const int32 nvals = file.dict.nvals();

  // Column widths: the name, the format, and the widest value listed.
  std::vector<size_t> width(list.size());
  for (size_t j = 0; j < list.size(); ++j) {
    const host::Variable& v = file.dict.vars[list[j]];
    width[j] = std::max<size_t>(v.trimmed().size(), static_cast<size_t>(v.fmtw));
  }
  // Widths in characters, so that text in UTF-8 lines up.
  for (int64_t i = from; i <= last; ++i) {
    const real64* row = file.data.data() + static_cast<size_t>(i - 1) * nvals;
    for (size_t j = 0; j < list.size(); ++j)
      width[j] = std::max(width[j], host::utf8_length(format_value(file.dict.vars[list[j]], row)));
  }
  const size_t page = static_cast<size_t>(std::max(CMNGLB.PAGWID, 40));

  // The lines of one row: as many runs of columns as the page width needs.
  auto lines = [&](auto&& cell) {
    std::vector<std::string> out;
    std::string line;
    for (size_t j = 0; j < list.size(); ++j) {
      const bool numeric = file.dict.vars[list[j]].width == 0;
      std::string text = cell(j);
      const size_t chars = host::utf8_length(text);
      const size_t pad = width[j] > chars ? width[j] - chars : 0;
      std::string field = numeric ? std::string(pad, ' ') + text : text + std::string(pad, ' ');
      if (!line.empty() && host::utf8_length(line) + 1 + width[j] > page) {
        out.push_back(line);
        line = "   ";
      }
      line += line.empty() ? field : " " + field;
    }
    out.push_back(line);
    return out;
  };
  std::vector<std::string> heading = lines([&](size_t j) { return file.dict.vars[list[j]].trimmed(); });
  heading.insert(heading.begin(), std::string());
  heading.push_back(std::string());
  auto emit = [](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) host::listing_line(row.data(), static_cast<int32>(row.size()));
  };
  // A heading goes with at least the first row under it, and a new page repeats it. Lines
  // are counted once shown: a page filled to its foot is ended there.
  bool headed = false;   // the heading stands on this page
  auto show = [&](const std::vector<std::string>& text) {
    size_t need = text.size() + (headed ? 0 : heading.size());
    if (need > static_cast<size_t>(std::max(host::lines_left(), 0))) {
      LINECT(0);
      headed = false;
      need = text.size() + heading.size();
    }
    if (!headed) emit(heading);
    emit(text);
    LINECT(static_cast<int32>(need));
    headed = CMNGLB.LINLFT != CMNGLB.PAGLEN;
  };
  if (from > last) show({});
  for (int64_t i = from; i <= last; ++i) {
    if (host::attention_stop()) return false;
    const real64* row = file.data.data() + static_cast<size_t>(i - 1) * nvals;
    show(lines([&](size_t j) { return format_value(file.dict.vars[list[j]], row); }));
  }
  return true;
}

}  // namespace kora
