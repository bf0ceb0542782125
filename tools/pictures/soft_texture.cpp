// Broad two-octave value noise: one layer drifts the colour, another the brightness.
#include "soft_texture.h"

#include <algorithm>

#include "noise.h"

namespace {

constexpr int32_t kSize = 256;
constexpr int32_t kOctaves = 2;  // the second octave is still sixteen texels or broader

}  // namespace

Image paintSoftTexture(const SoftTextureLook& look) {
  Image image(kSize, kSize);
  const float cellSize = static_cast<float>(kSize) / static_cast<float>(look.cells);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const float cx = static_cast<float>(x) / cellSize;
      const float cy = static_cast<float>(y) / cellSize;
      const float drift = fractalNoise(cx, cy, look.cells, kOctaves, look.seed);
      const float light = fractalNoise(cx, cy, look.cells, kOctaves, look.seed + 1);
      const float towardsTint = std::clamp((drift - 0.5f) * 2.0f, 0.0f, 1.0f) * look.tintAmount;
      const Rgb colour = mix(look.base, look.tint, towardsTint);
      image.at(x, y) = scale(colour, 1.0f + (light - 0.5f) * 2.0f * look.shade);
    }
  }
  return image;
}
