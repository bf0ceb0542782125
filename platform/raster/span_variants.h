// What the span loops share: texel addressing helpers and the choice of a loop variant per
// triangle (depth test, texture kind, how the colour is had). Internal to the back end.
#pragma once

#include <cstdint>

#include "platform/raster/spans.h"

namespace span_detail {

// Texel coordinates are clamped here before the conversion to integers: far beyond any
// texture, so wrapping still picks the same texel pattern, and always inside int32 range.
constexpr float kMaxTexelCoordinate = 4194304.0f;  // 2^22: floats are exact integers beyond 2^23

// Wraps a texel coordinate into 0..size-1.
inline int32_t wrap(int32_t t, int32_t size) {
  int32_t m = t % size;
  return m < 0 ? m + size : m;
}

inline bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// log2 of a power of two.
inline int32_t log2Of(int32_t n) {
  int32_t shift = 0;
  while (shift < 30 && (int32_t{1} << shift) < n) ++shift;
  return shift;
}

// How the lit colour of a span is had: interpolated, one colour, or white over a texture
// (texel x 1 is the texel itself).
enum class Shade { Gouraud, Flat, White };

// The variant of Family (a type with a static template draw<depthTest, textured,
// powerOfTwo, shade>) for a triangle's mode.
template <typename Family, bool kDepthTest, bool kTextured, bool kPowerOfTwo>
SpanFunction byShade(const SpanMode& mode) {
  if (!mode.flat) return Family::template draw<kDepthTest, kTextured, kPowerOfTwo, Shade::Gouraud>;
  const bool white = kTextured && mode.flatR == 1.0f && mode.flatG == 1.0f && mode.flatB == 1.0f;
  return white ? Family::template draw<kDepthTest, kTextured, kPowerOfTwo, Shade::White>
               : Family::template draw<kDepthTest, kTextured, kPowerOfTwo, Shade::Flat>;
}

template <typename Family, bool kDepthTest>
SpanFunction byTexture(const SpanMode& mode) {
  const RasterTexture* t = mode.texture;
  if (!t) return byShade<Family, kDepthTest, false, false>(mode);
  if (isPowerOfTwo(t->width) && isPowerOfTwo(t->height) && isPowerOfTwo(t->pitch)) {
    return byShade<Family, kDepthTest, true, true>(mode);
  }
  return byShade<Family, kDepthTest, true, false>(mode);
}

template <typename Family>
SpanFunction chooseSpanVariant(const SpanMode& mode) {
  return mode.depthTest ? byTexture<Family, true>(mode) : byTexture<Family, false>(mode);
}

// The AVX2 loops, or null when the processor has no AVX2 (spans_avx2.cpp).
SpanFunction selectAvx2SpanFunction(const SpanMode& mode);

}  // namespace span_detail
