// Basic types of the host interface: widths, flags and text arguments.
// A text argument is a fixed-length, blank-padded field whose declared length travels with it.
#pragma once
#include <cstdint>
#include <cstddef>

using int32 = std::int32_t;
using real64 = double;
using real32 = float;
using flag = std::uint8_t;  // 0 false, 1 true

// Writable text field: pointer and declared length.
struct Text {
  char* p;
  int32 n;
  Text(char* ptr, int32 len) : p(ptr), n(len) {}
  template <std::size_t N>
  Text(char (&a)[N]) : p(a), n(static_cast<int32>(N)) {}
};

// Read-only text field. A string literal counts without its terminating NUL.
struct CText {
  const char* p;
  int32 n;
  CText(const char* ptr, int32 len) : p(ptr), n(len) {}
  CText(Text t) : p(t.p), n(t.n) {}
  template <std::size_t N>
  CText(const char (&a)[N]) : p(a), n(static_cast<int32>(N) - (a[N - 1] == '\0' ? 1 : 0)) {}
  template <std::size_t N>
  CText(char (&a)[N]) : p(a), n(static_cast<int32>(N)) {}
};

// Keyword table: n entries of 8 blank-padded characters, one entry every `stride` characters.
// Built from a constant array such as `constexpr char WORDS[3][9] = {"DESIGN  ", ...}`.
struct KeyTable {
  const char* p;
  int32 stride;
  KeyTable(const char* ptr, int32 s) : p(ptr), stride(s) {}
  template <std::size_t R, std::size_t C>
  KeyTable(const char (&a)[R][C]) : p(&a[0][0]), stride(static_cast<int32>(C)) {}
};
