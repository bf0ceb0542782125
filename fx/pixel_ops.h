// What a pixel of the 2D stage is and the byte arithmetic the effects share.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/screen_size.h"

// A pixel is 4 bytes in memory: blue, green, red, top byte; each 0..255. Additions saturate.
constexpr int32_t kPixelBytes = 4;
// The additive effects stop at this byte of a row, so pixel column 319 is never touched.
constexpr int32_t kAddRowByteLimit = 1276;

// min(255, a + b) for bytes.
inline uint8_t addSaturate(uint8_t a, int32_t b) {
  int32_t sum = a + b;
  return static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

// A whole pixel read from or written to byte memory (any alignment).
inline uint32_t loadPixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void storePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// floor(v * 100 / 201) for v = 0..510, with one 16-bit multiply-high and a shift (checked
// against the division below for every v).
constexpr int32_t kBlendMultiplier = 65211;
constexpr uint32_t blendChannelFast(uint32_t v) { return ((v * kBlendMultiplier) >> 16) >> 1; }
// The wobble's channel mix: floor((f + g) * 100 / 201).
constexpr uint32_t blendChannel(uint32_t f, uint32_t g) { return (f + g) * 100 / 201; }

constexpr bool blendMultiplierExact() {
  for (uint32_t v = 0; v <= 510; ++v) {
    if (blendChannelFast(v) != v * 100 / 201) return false;
  }
  return true;
}
static_assert(blendMultiplierExact());

// float to int32 truncating towards zero, with out-of-range values (and NaN, as 0) held inside
// the int32 range instead of being undefined.
inline int32_t truncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
