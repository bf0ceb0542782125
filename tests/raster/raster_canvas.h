// A render target with an attached z-buffer and a software device on it, for the tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/software_device.h"
#include "platform/surface.h"

struct RasterCanvas {
  RasterCanvas(int32_t width, int32_t height);
  ~RasterCanvas();
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  uint32_t pixel(int32_t x, int32_t y) const;
  float depth(int32_t x, int32_t y) const;

  Surface* target = nullptr;
  Surface* zBuffer = nullptr;
  SoftwareDevice* device = nullptr;
};

// A plain texture of the given size filled by texel(x, y) = 0x00RRGGBB.
Surface* makeTexture(int32_t width, int32_t height, uint32_t (*texel)(int32_t x, int32_t y));

// Compares the target with golden/<name>.png; with ZOT_REGENERATE_GOLDEN=1 in the
// environment it writes the file instead. Returns an empty string or why it differs.
std::string compareWithGolden(const Surface& target, const std::string& name);
