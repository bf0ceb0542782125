// "plafon.bmp": a ceiling of perforated acoustic tiles in a metal grid, some of them lights.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kSize = 256;
constexpr int32_t kTile = 64;
constexpr int32_t kFrame = 3;
constexpr uint32_t kSeed = 0xC311u;

// Three of the sixteen tiles are lights, spread over rows and columns.
bool isLightTile(int32_t tx, int32_t ty) { return (tx + 2 * ty) % 5 == 0; }

}  // namespace

Image makeCeilingTexture() {
  Image image(kSize, kSize);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      const int32_t tx = x / kTile;
      const int32_t ty = y / kTile;
      const int32_t inX = x % kTile;
      const int32_t inY = y % kTile;
      const int32_t edge = std::min(std::min(inX, inY), std::min(kTile - 1 - inX, kTile - 1 - inY));
      Rgb colour;
      if (edge < kFrame) {
        // Grid rail: a brushed aluminium profile with a lit and a shaded face.
        const float brush = valueNoise(fx / 6.0f, fy / 6.0f, 42, kSeed + 1);
        const float face = edge == 0 ? 0.55f : (edge == 1 ? 1.0f : 0.75f);
        colour = scale({175, 180, 190}, face * (0.85f + brush * 0.3f));
      } else if (isLightTile(tx, ty)) {
        // Light panel: a warm glow with a prismatic diffuser grid.
        const float dx = (static_cast<float>(inX) - kTile / 2.0f) / (kTile / 2.0f);
        const float dy = (static_cast<float>(inY) - kTile / 2.0f) / (kTile / 2.0f);
        const float falloff = 1.0f - 0.35f * (dx * dx + dy * dy);
        const bool cell = ((inX / 4 + inY / 4) & 1) != 0;
        colour = scale({255, 238, 200}, falloff * (cell ? 1.0f : 0.9f));
      } else {
        // Acoustic tile: fibrous off-white with rows of holes and water stains.
        const float fibre = fractalNoise(fx / 4.0f, fy / 4.0f, 64, 4, kSeed + 2);
        const float tone = latticeValue(tx, ty, kSeed + 3);
        colour = scale(mix({215, 205, 185}, {190, 200, 210}, tone), 0.75f + fibre * 0.35f);
        const int32_t hx = (inX - kFrame) % 6;
        const int32_t hy = (inY - kFrame) % 6;
        const float jitter = latticeValue(x / 6, y / 6, kSeed + 4);
        if (hx >= 2 && hx <= 3 && hy >= 2 && hy <= 3 && jitter > 0.15f) colour = scale(colour, 0.45f);
        const float stain = fractalNoise(fx / 40.0f, fy / 40.0f, 6, 4, kSeed + 5);
        if (stain > 0.58f) colour = mix(colour, {150, 115, 60}, std::min(0.5f, (stain - 0.58f) * 3.0f));
        // Bevel where the tile meets the rail.
        if (edge == kFrame) colour = scale(colour, 0.7f);
      }
      image.at(x, y) = colour;
    }
  }
  return image;
}
