// Everything written so far to a temporary file, such as a listing captured in a test.
#pragma once
#include <cstdio>
#include <string>

inline std::string file_text(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string all;
  char chunk[512];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) all.append(chunk, n);
  return all;
}
