// A decoded picture: 32-bit pixels 0x00RRGGBB, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width * height

  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes a BMP file (any common variant) and, when width and height are both non-zero,
// scales it to that size with nearest sampling. Returns false when the file is missing or
// cannot be decoded.
bool loadBitmapFile(const char* path, int32_t width, int32_t height, Bitmap* out);

// Nearest-neighbour scale of source to width x height.
Bitmap scaleBitmapNearest(const Bitmap& source, int32_t width, int32_t height);
