// Small fixtures for the effect tests.
#include "tests/fx/fx_fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/bmp_file.h"

// The returned pointer calls release() on the surface when it goes out of scope, so tests need no
// explicit cleanup.
SurfacePtr makeSurface(int32_t width, int32_t height) { return SurfacePtr(Surface::createOffscreen(width, height)); }

void fillRandom(Surface* surface, std::mt19937& rng) {
  for (int32_t y = 0; y < surface->height(); ++y) {
    uint8_t* row = surface->row(y);
    // Each rng() result is cut to its low byte; only width × 4 bytes per row are written, so any
    // padding past the pixels is left as it was.
    for (int32_t b = 0; b < surface->width() * 4; ++b) row[b] = static_cast<uint8_t>(rng());
  }
}

void fillPixels(Surface* surface, uint32_t pixel) {
  for (int32_t y = 0; y < surface->height(); ++y) {
    for (int32_t x = 0; x < surface->width(); ++x) setPixel(surface, x, y, pixel);
  }
}

std::vector<uint8_t> surfaceBytes(const Surface* surface) {
  // Rows are joined without any padding past width × 4 bytes, so two surfaces of equal size
  // compare by pixels alone.
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < surface->height(); ++y) {
    const uint8_t* row = surface->row(y);
    bytes.insert(bytes.end(), row, row + surface->width() * 4);
  }
  return bytes;
}

uint32_t pixelAt(const Surface* surface, int32_t x, int32_t y) {
  uint32_t v;
  // memcpy reads the 4 bytes without alignment concerns; x and y are not range-checked.
  std::memcpy(&v, surface->row(y) + x * 4, 4);
  return v;
}

void setPixel(Surface* surface, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(surface->row(y) + x * 4, &pixel, 4);
}

std::string makeTestFolder(const std::string& name) {
  // The process id in the name keeps concurrent test processes apart, and remove_all clears what
  // an earlier run left.
  std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("fx_" + name + "_" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

bool writeBmp(const std::string& path, int32_t width, int32_t height, uint32_t (*colorAt)(int32_t, int32_t)) {
  return writeFileBytes(path, bmpFile24(width, height, colorAt));
}

bool writeUniformBmp(const std::string& path, int32_t width, int32_t height, uint32_t color) {
  return writeFileBytes(path, bmpFile24(width, height, [color](int32_t, int32_t) { return color; }));
}

bool writePcx(const std::string& path, const std::vector<uint8_t>& data) {
  // The header of an 8-bit 320 x 240 picture in one plane; the decoding reads none of it.
  std::vector<uint8_t> bytes(128, 0);
  bytes[0] = 0x0A;  // maker
  bytes[1] = 5;     // version
  bytes[2] = 1;     // run-length encoded
  bytes[3] = 8;     // bits per pixel
  // 319 is split low byte first: 0x3F at byte 8, 0x01 at byte 9; 239 fits in byte 10 alone.
  bytes[8] = 319 & 0xFF;
  bytes[9] = 319 >> 8;
  bytes[10] = 239;  // last column and row
  bytes[65] = 1;    // planes
  bytes[66] = 320 & 0xFF;
  bytes[67] = 320 >> 8;  // bytes per line
  bytes.insert(bytes.end(), data.begin(), data.end());
  return writeFileBytes(path, bytes);
}

std::vector<uint8_t> encodePcxRuns(const std::vector<uint8_t>& mask) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < mask.size()) {
    size_t run = 1;
    while (i + run < mask.size() && run < 63 && mask[i + run] == mask[i]) ++run;
    // A lone byte below 0xC0 is written bare, since bytes at or above 0xC0 read as counts: {5,5,5}
    // gives 0xC3 5, and a lone 0xC5 gives 0xC1 0xC5.
    if (run == 1 && mask[i] < 0xC0) {
      out.push_back(mask[i]);
    } else {
      out.push_back(static_cast<uint8_t>(0xC0 + run));
      out.push_back(mask[i]);
    }
    i += run;
  }
  return out;
}
