// "mur.bmp": a brick wall, each brick its own shade, bevelled, with mortar and grime.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kSize = 256;
constexpr int32_t kBrickWidth = 32;
constexpr int32_t kBrickHeight = 16;
constexpr int32_t kMortar = 2;
constexpr uint32_t kSeed = 0x3A11u;

constexpr Rgb kBrickColours[] = {{150, 60, 40}, {175, 85, 50}, {120, 50, 40}, {190, 110, 70},
                                 {140, 75, 60}, {100, 45, 45}, {165, 95, 80}};

}  // namespace

Image makeWallTexture() {
  Image image(kSize, kSize);
  for (int32_t y = 0; y < kSize; ++y) {
    const int32_t row = y / kBrickHeight;
    const int32_t inY = y % kBrickHeight;
    // Every other course is offset by half a brick.
    const int32_t offset = (row & 1) != 0 ? kBrickWidth / 2 : 0;
    for (int32_t x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      const int32_t shifted = (x + offset) % kSize;
      const int32_t column = shifted / kBrickWidth;
      const int32_t inX = shifted % kBrickWidth;
      const float grime = fractalNoise(fx / 64.0f, fy / 64.0f, 4, 4, kSeed + 1);
      Rgb colour;
      if (inX < kMortar || inY < kMortar) {
        const float grit = valueNoise(fx / 2.0f, fy / 2.0f, 128, kSeed + 2);
        colour = scale({150, 145, 135}, 0.6f + grit * 0.35f);
      } else {
        const float pick = latticeValue(column, row, kSeed + 3);
        const int32_t index = static_cast<int32_t>(pick * 7.0f);
        const Rgb tone = mix(kBrickColours[index], kBrickColours[(index + 3) % 7],
                             latticeValue(column, row, kSeed + 4) * 0.5f);
        const float surface = fractalNoise(fx / 8.0f, fy / 8.0f, 32, 4, kSeed + 5);
        const float pits = valueNoise(fx / 1.5f, fy / 1.5f, 170, kSeed + 6);
        colour = scale(tone, 0.7f + surface * 0.55f - (pits > 0.85f ? 0.25f : 0.0f));
        // Bevel: lit top and left edges, shadowed bottom and right ones.
        const int32_t fromTop = inY - kMortar;
        const int32_t fromLeft = inX - kMortar;
        const int32_t fromBottom = kBrickHeight - 1 - inY;
        const int32_t fromRight = kBrickWidth - 1 - inX;
        if (fromTop < 2 || fromLeft < 2) colour = add(colour, {35, 30, 25});
        if (fromBottom < 2 || fromRight < 2) colour = scale(colour, 0.7f);
      }
      // Soot and damp patches across bricks and mortar alike.
      colour = mix(colour, {40, 38, 45}, std::clamp((grime - 0.55f) * 2.0f, 0.0f, 0.55f));
      colour = mix(colour, {90, 120, 80}, std::clamp((0.3f - grime) * 2.5f, 0.0f, 0.4f));
      image.at(x, y) = colour;
    }
  }
  return image;
}
