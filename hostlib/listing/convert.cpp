// Character moves, blank fills and character tests on text fields and on text held in
// numeric storage. Positions are 1-based; numeric storage is moved bytewise, never as reals.
#include "host/ctl/convert.h"
#include <cctype>
#include <cstring>

namespace {
constexpr char BLANK = ' ';

const char* bytes(const void* p) { return static_cast<const char*>(p); }
char* bytes(void* p) { return static_cast<char*>(p); }

// memmove: callers shift text inside one field (source and target may overlap).
void move(const char* src, int32 spos, char* dst, int32 dpos, int32 n) {
  if (n <= 0) return;
  std::memmove(dst + dpos - 1, src + spos - 1, static_cast<size_t>(n));
}

int32 width(const char* text, int32 start, int32 length, int32 fill) {
  const char* p = text + start - 1;
  int32 n = length;
  while (n > 0 && static_cast<unsigned char>(p[n - 1]) == static_cast<unsigned char>(fill)) --n;
  return n;
}
}  // namespace

void CHMVCC(const char* src, const int32& spos, char* dst, const int32& dpos, const int32& n) {
  move(src, spos, dst, dpos, n);
}
void CHMVNC(const void* src, const int32& spos, char* dst, const int32& dpos, const int32& n) {
  move(bytes(src), spos, dst, dpos, n);
}
void CHMVCN(const char* src, const int32& spos, void* dst, const int32& dpos, const int32& n) {
  move(src, spos, bytes(dst), dpos, n);
}
void CHMVNN(const void* src, const int32& spos, void* dst, const int32& dpos, const int32& n) {
  move(bytes(src), spos, bytes(dst), dpos, n);
}

void CHBLKC(char* text, const int32& pos, const int32& n) {
  if (n > 0) std::memset(text + pos - 1, BLANK, static_cast<size_t>(n));
}
void CHBLKN(void* text, const int32& pos, const int32& n) { CHBLKC(bytes(text), pos, n); }

void CHFTC(const char* text, const int32& pos, char& c) { c = text[pos - 1]; }
void CHFTN(const void* text, const int32& pos, char& c) { c = bytes(text)[pos - 1]; }

void CHSTRC(char* text, const int32& pos, CText chars) { move(chars.p, 1, text, pos, chars.n); }
void CHSTRN(void* text, const int32& pos, CText chars) { move(chars.p, 1, bytes(text), pos, chars.n); }

void CHNSTC(char* text, const int32& pos, const char& c) { text[pos - 1] = c; }
void CHNSTN(void* text, const int32& pos, const char& c) { bytes(text)[pos - 1] = c; }

void CHUPRC(char* text, const int32& n) {
  for (int32 i = 0; i < n; ++i)
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
}

int32 ICHWDC(const char* text, const int32& start, const int32& length, const int32& fill) {
  return width(text, start, length, fill);
}
int32 ICHWDN(const void* text, const int32& start, const int32& length, const int32& fill) {
  return width(bytes(text), start, length, fill);
}

int32 ICNUMC(const char* text, const int32& pos) {
  return static_cast<unsigned char>(text[pos - 1]);
}
int32 ICNUMN(const void* text, const int32& pos) {
  return static_cast<unsigned char>(bytes(text)[pos - 1]);
}

int32 ICNDXC(const char* text, const int32& n, const char& c) {
  for (int32 i = 0; i < n; ++i)
    if (text[i] == c) return i + 1;
  return 0;
}

int32 LTRMC(const char* text, const int32& n) {
  for (int32 i = 0; i < n; ++i)
    if (text[i] != BLANK) return i + 1;
  return 0;
}
