// BMP files for tests: any variant the loader reads, built byte by byte, and a 24-bit picture
// from a colour function.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/file_bytes.h"

namespace bmpfile {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFFu);
  put16(b, v >> 16);
}

}  // namespace bmpfile

// A whole BMP file: file and info headers, the palette (0x00RRGGBB entries), then the pixel
// bytes as given (bottom-up rows padded to 4 bytes, unless height is negative).
inline std::vector<uint8_t> bmpFile(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                    const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels) {
  using bmpfile::put16;
  using bmpfile::put32;
  std::vector<uint8_t> b;
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + static_cast<uint32_t>(pixels.size()));
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, static_cast<uint32_t>(width));
  put32(b, static_cast<uint32_t>(height));
  put16(b, 1);
  put16(b, bits);
  put32(b, compression);
  put32(b, static_cast<uint32_t>(pixels.size()));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, static_cast<uint32_t>(palette.size()));
  put32(b, 0);
  for (uint32_t c : palette) put32(b, c);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A 24-bit bottom-up BMP whose pixel (x, y) is colorAt(x, y) as 0x00RRGGBB.
inline std::vector<uint8_t> bmpFile24(int32_t width, int32_t height,
                                      const std::function<uint32_t(int32_t, int32_t)>& colorAt) {
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> pixels;
  pixels.reserve(rowBytes * static_cast<size_t>(height));
  for (int32_t y = height - 1; y >= 0; --y) {
    const size_t start = pixels.size();
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = colorAt(x, y);
      pixels.push_back(static_cast<uint8_t>(c));
      pixels.push_back(static_cast<uint8_t>(c >> 8));
      pixels.push_back(static_cast<uint8_t>(c >> 16));
    }
    pixels.resize(start + rowBytes, 0);
  }
  return bmpFile(width, height, 24, 0, {}, pixels);
}
