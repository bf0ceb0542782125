// What the back end draws into and samples from: locked pixel rows, the depth buffer
// and the point-sampled texture of stage 0.
#pragma once

#include <cstdint>

// Half-open pixel rectangle [left, right) x [top, bottom).
struct RasterRect {
  int32_t left, top, right, bottom;
};

struct RasterTarget {
  uint8_t* color = nullptr;  // first pixel of the surface, 32-bit B, G, R, X
  int32_t colorPitch = 0;    // bytes
  uint8_t* depth = nullptr;  // float depth per pixel
  int32_t depthPitch = 0;    // bytes
  RasterRect clip{};         // nothing is written outside it
  bool depthTest = true;     // test less-or-equal and write; off: neither
};

// A wrap-addressed texture; texels null means untextured.
struct RasterTexture {
  const uint32_t* texels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;  // in texels
};
