// Test helper: a whole file's bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Empty when the file cannot be opened.
inline std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}
