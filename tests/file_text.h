// Everything written so far to a temporary file, such as a listing captured in a test, or the
// whole of a file a run wrote (empty when there is none).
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

inline std::string file_text(const std::string& path) {
  std::string all;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) all.append(chunk, n);
    std::fclose(f);
  }
  return all;
}
