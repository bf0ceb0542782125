// Writes 24-bit uncompressed BMP files, bottom-up rows padded to 4 bytes.
#include "bmp_writer.h"

#include <cstdio>

namespace {

// Header sizes in bytes; their sum (54) is both the pixel data offset and the part of the file
// size before the pixels.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBitsPerPixel = 24;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dpi

void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
  // Writes the low 16 bits first, then the high ones, so the four bytes come out little-endian as
  // BMP requires.
  put16(out, v & 0xFFFFu);
  put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> encodeBmp(const Image& image) {
  // Rounds three bytes per pixel up to a multiple of four: width 5 gives 15, then (15 + 3) & ~3 =
  // 16, so each row gets one zero pad byte.
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  std::vector<uint8_t> out;
  out.reserve(offset + dataBytes);
  out.push_back('B');
  out.push_back('M');
  // Total file size: a 5 x 2 image gives 54 + 16 * 2 = 86.
  put32(&out, offset + dataBytes);
  put32(&out, 0);
  put32(&out, offset);
  put32(&out, kInfoHeaderSize);
  put32(&out, static_cast<uint32_t>(image.width));
  put32(&out, static_cast<uint32_t>(image.height));  // positive: bottom-up
  put16(&out, 1);
  put16(&out, kBitsPerPixel);
  put32(&out, 0);  // BI_RGB
  put32(&out, dataBytes);
  put32(&out, kPixelsPerMetre);
  put32(&out, kPixelsPerMetre);
  put32(&out, 0);
  put32(&out, 0);
  const std::vector<uint8_t> bgr = toBgrBytes(image);
  // toBgrBytes lists rows top to bottom, but the positive height makes the file bottom-up, so rows
  // are copied from the last to the first.
  for (int32_t y = image.height - 1; y >= 0; --y) {
    const size_t start = static_cast<size_t>(y) * image.width * 3;
    out.insert(out.end(), bgr.begin() + static_cast<std::ptrdiff_t>(start),
               bgr.begin() + static_cast<std::ptrdiff_t>(start + static_cast<size_t>(image.width) * 3));
    for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}
