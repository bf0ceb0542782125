// "tvset.bmp": the television's casing, a varnished wood veneer with a dark plastic trim.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kSize = 256;
constexpr uint32_t kSeed = 0x7F5Eu;

constexpr GradientStop kWood[] = {
    {0.0f, {70, 34, 16}}, {0.35f, {130, 70, 32}}, {0.7f, {185, 112, 58}}, {1.0f, {215, 150, 85}},
};

}  // namespace

Image makeTvSetTexture() {
  Image image(kSize, kSize);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      // Growth rings: long stripes along x, bent by slow noise; a wide light early-wood part
      // and a narrow dark late-wood line.
      const float bend = fractalNoise(fx / 128.0f, fy / 64.0f, 2, 4, kSeed) * 70.0f;
      const float ring = (fy + bend) / (7.0f + 4.0f * valueNoise(0.0f, fy / 32.0f, 8, kSeed + 6));
      const float phase = ring - std::floor(ring);
      const float late = std::clamp((phase - 0.72f) * 6.0f, 0.0f, 1.0f) * std::clamp((1.0f - phase) * 12.0f, 0.0f, 1.0f);
      // Fine fibres stretched along the grain.
      const float fibre = valueNoise(fx / 40.0f, fy * 0.9f, 6, kSeed + 1) * 0.6f +
                          valueNoise(fx / 10.0f, fy * 2.3f, 26, kSeed + 2) * 0.4f;
      const float figure = fractalNoise(fx / 64.0f, fy / 32.0f, 4, 3, kSeed + 3);
      const float t = std::clamp(0.72f - late * 0.5f + (fibre - 0.5f) * 0.3f + (figure - 0.5f) * 0.5f, 0.0f, 1.0f);
      Rgb colour = gradientAt(kWood, 4, t);
      // Pores: dark flecks along the grain.
      const float pore = valueNoise(fx / 3.0f, fy * 1.7f, 85, kSeed + 4);
      if (pore > 0.88f) colour = scale(colour, 0.6f);
      // Varnish sheen in broad diagonal waves.
      const float sheen = 0.5f + 0.5f * static_cast<float>(polySin((fx + fy) * 2.0 * kPi / 128.0));
      colour = add(colour, scale({40, 32, 22}, sheen * sheen * sheen));
      // A band of dark ribbed plastic trim every 128 rows.
      const int32_t band = y % 128;
      if (band >= 112) {
        const float rib = (band & 1) != 0 ? 1.0f : 0.7f;
        const float speck = valueNoise(fx / 2.0f, fy / 2.0f, 128, kSeed + 5);
        colour = scale({58, 56, 62}, rib * (0.8f + speck * 0.4f));
        if (band == 112) colour = {140, 135, 120};
        if (band == 127) colour = {20, 18, 18};
      }
      image.at(x, y) = colour;
    }
  }
  return image;
}
