// Writes 8-bit single-plane PCX files: run-length lines and the 256-colour palette at the end.
#include "pcx_writer.h"

namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kRunFlag = 0xC0;
constexpr int32_t kLongestRun = 63;
constexpr uint8_t kPaletteMarker = 0x0C;

void put16(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  (*out)[at] = static_cast<uint8_t>(v);
  (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
}

void encodeLine(const uint8_t* line, int32_t width, std::vector<uint8_t>* out) {
  int32_t x = 0;
  while (x < width) {
    const uint8_t value = line[x];
    int32_t run = 1;
    while (x + run < width && run < kLongestRun && line[x + run] == value) ++run;
    if (run == 1 && value < kRunFlag) {
      out->push_back(value);
    } else {
      out->push_back(static_cast<uint8_t>(kRunFlag | run));
      out->push_back(value);
    }
    x += run;
  }
}

}  // namespace

std::vector<uint8_t> encodePcx(const IndexedPicture& picture) {
  std::vector<uint8_t> out(kHeaderSize, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version with a 256-colour palette
  out[2] = 1;     // run-length encoding
  out[3] = 8;     // bits per pixel and plane
  put16(&out, 4, 0);
  put16(&out, 6, 0);
  put16(&out, 8, static_cast<uint32_t>(picture.width - 1));
  put16(&out, 10, static_cast<uint32_t>(picture.height - 1));
  put16(&out, 12, 72);
  put16(&out, 14, 72);
  out[65] = 1;                                            // planes
  put16(&out, 66, static_cast<uint32_t>(picture.width));  // bytes per line (width is even)
  put16(&out, 68, 1);                                     // palette is colour
  put16(&out, 70, static_cast<uint32_t>(picture.width));
  put16(&out, 72, static_cast<uint32_t>(picture.height));
  for (int32_t y = 0; y < picture.height; ++y) {
    encodeLine(&picture.indices[static_cast<size_t>(y) * picture.width], picture.width, &out);
  }
  out.push_back(kPaletteMarker);
  out.insert(out.end(), picture.palette.begin(), picture.palette.end());
  return out;
}
