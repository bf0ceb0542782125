// Small fixtures for the effect tests: owned surfaces, random pictures, BMP and PCX files.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/surface.h"

struct SurfaceReleaser {
  void operator()(Surface* s) const {
    if (s) s->release();
  }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceReleaser>;

SurfacePtr makeSurface(int32_t width, int32_t height);
// Every byte random, top bytes too.
void fillRandom(Surface* surface, std::mt19937& rng);
void fillPixels(Surface* surface, uint32_t pixel);
std::vector<uint8_t> surfaceBytes(const Surface* surface);
uint32_t pixelAt(const Surface* surface, int32_t x, int32_t y);
void setPixel(Surface* surface, int32_t x, int32_t y, uint32_t pixel);

// A fresh empty folder for this test's files.
std::string makeTestFolder(const std::string& name);
// A 24-bit BMP of one colour (0x00RRGGBB).
bool writeUniformBmp(const std::string& path, int32_t width, int32_t height, uint32_t color);
// A 24-bit BMP whose pixel (x, y) is colorAt(x, y).
bool writeBmp(const std::string& path, int32_t width, int32_t height, uint32_t (*colorAt)(int32_t, int32_t));
// A file of a 128-byte header followed by data.
bool writePcx(const std::string& path, const std::vector<uint8_t>& data);
// Run-length data for a 320x240 mask, runs of up to 63 equal bytes.
std::vector<uint8_t> encodePcxRuns(const std::vector<uint8_t>& mask);
