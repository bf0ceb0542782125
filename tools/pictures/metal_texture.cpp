// "metal.bmp": brushed steel panels with seams, rivets, scratches and a faint oily tint.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kSize = 256;
constexpr int32_t kPanel = 64;
constexpr uint32_t kSeed = 0x3E7Au;

// Lighting of a rivet head at (dx, dy) from its centre: a dome lit from the top left.
float rivetShade(float dx, float dy, float radius) {
  const float r2 = (dx * dx + dy * dy) / (radius * radius);
  if (r2 >= 1.0f) return 0.0f;
  const float nz = std::sqrt(1.0f - r2);
  const float light = (-dx * 0.5f - dy * 0.6f) / radius + nz * 0.6f;
  return light;
}

}  // namespace

Image makeMetalTexture() {
  Image image(kSize, kSize);
  Rng rng(kSeed);
  // Scratches: short bright strokes in random directions.
  Mask scratches(kSize, kSize);
  for (int32_t i = 0; i < 40; ++i) {
    const float x = rng.range(0.0f, kSize);
    const float y = rng.range(0.0f, kSize);
    const float length = rng.range(6.0f, 30.0f);
    const double angle = rng.range(-0.5f, 0.5f) + (rng.below(3) == 0 ? kPi / 2.0 : 0.0);
    stampLine(&scratches, x, y, x + length * static_cast<float>(polyCos(angle)),
              y + length * static_cast<float>(polySin(angle)), 0.35f);
  }
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      const int32_t panelX = x / kPanel;
      const int32_t panelY = y / kPanel;
      // Brushing runs across alternate panels in alternate directions.
      const bool across = ((panelX + panelY) & 1) != 0;
      const float along = across ? fy : fx;
      const float side = across ? fx : fy;
      const float brush = fractalNoise(along / 64.0f, side * 1.3f, 4, 3, kSeed + 1) * 0.7f +
                          valueNoise(along / 8.0f, side * 2.1f, 32, kSeed + 2) * 0.3f;
      const float panelTone = latticeValue(panelX, panelY, kSeed + 3);
      const float base = 110.0f + panelTone * 50.0f + (brush - 0.5f) * 70.0f;
      const float tint = fractalNoise(fx / 128.0f, fy / 128.0f, 2, 3, kSeed + 4);
      Rgb colour = {base * (0.92f + tint * 0.12f), base * 0.98f, base * (1.12f - tint * 0.14f)};
      // Rust-brown and blue-heat stains from low-frequency noise.
      const float stain = fractalNoise(fx / 48.0f, fy / 48.0f, 5, 4, kSeed + 5);
      if (stain > 0.6f) colour = mix(colour, {150, 80, 40}, std::min(0.6f, (stain - 0.6f) * 4.0f));
      if (stain < 0.3f) colour = mix(colour, {90, 110, 190}, std::min(0.5f, (0.3f - stain) * 3.0f));
      colour = add(colour, scale({45, 45, 50}, scratches.at(x, y)));
      // Seams: a dark groove with a bright lip below and right of it.
      const int32_t inX = x % kPanel;
      const int32_t inY = y % kPanel;
      if (inX == 0 || inY == 0) colour = scale(colour, 0.35f);
      if (inX == 1 || inY == 1) colour = add(scale(colour, 0.8f), {60, 60, 64});
      // Rivets near each panel corner.
      for (int32_t cy = 0; cy < 2; ++cy) {
        for (int32_t cx = 0; cx < 2; ++cx) {
          const float dx = static_cast<float>(inX) - (cx == 0 ? 7.5f : kPanel - 6.5f);
          const float dy = static_cast<float>(inY) - (cy == 0 ? 7.5f : kPanel - 6.5f);
          const float light = rivetShade(dx, dy, 3.5f);
          if (light != 0.0f) colour = {90.0f + light * 140.0f, 92.0f + light * 140.0f, 100.0f + light * 140.0f};
          const float ring = std::sqrt(dx * dx + dy * dy);
          if (ring >= 3.5f && ring < 4.6f) colour = scale(colour, 0.6f);
        }
      }
      image.at(x, y) = colour;
    }
  }
  return image;
}
