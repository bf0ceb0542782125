// Writes 8-bit single-plane PCX files: run-length lines and the 256-colour palette at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct IndexedPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indices;        // width * height, rows top to bottom
  std::array<uint8_t, 768> palette{};  // R, G, B per index
};

// The whole file's bytes. Runs stay inside a line and hold at most 63 bytes; values of 192 and
// above always go out as runs, so the decoder never mistakes them for counts.
std::vector<uint8_t> encodePcx(const IndexedPicture& picture);
