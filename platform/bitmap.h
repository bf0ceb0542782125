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

#include <string>

// No picture of the show comes near this; a header claiming more is refused before anything
// is allocated for it.
constexpr int32_t kMaxBitmapSide = 8192;

// Decodes a BMP file (any common variant) and, when width and height are both non-zero,
// scales it to that size with nearest sampling. Returns false when the file is missing, is
// not a regular file, claims more than kMaxBitmapSide pixels on a side or cannot be decoded;
// then reason (when given) says which, in a few words.
bool loadBitmapFile(const char* path, int32_t width, int32_t height, Bitmap* out, std::string* reason = nullptr);

// Nearest-neighbour scale of source to width x height.
Bitmap scaleBitmapNearest(const Bitmap& source, int32_t width, int32_t height);
