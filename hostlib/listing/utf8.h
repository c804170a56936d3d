// Text in UTF-8: cuts that never split a character, widths counted in characters.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// The longest prefix of text[0, n) of at most `bytes` bytes that ends on a character boundary.
inline size_t utf8_cut(const char* text, size_t n, size_t bytes) {
  size_t k = n < bytes ? n : bytes;
  if (k == n) return k;
  // Step back over continuation bytes (10xxxxxx) to the start of the character cut through.
  while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
  return k;
}

// Characters (code points) of text[0, n): every byte that is not a continuation byte.
inline size_t utf8_length(const char* text, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  return count;
}
inline size_t utf8_length(const std::string& s) { return utf8_length(s.data(), s.size()); }

// The byte length of the first `chars` characters of text[0, n).
inline size_t utf8_prefix(const char* text, size_t n, size_t chars) {
  size_t i = 0, seen = 0;
  for (; i < n; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == chars) break;
      ++seen;
    }
  }
  return i;
}

}  // namespace host
