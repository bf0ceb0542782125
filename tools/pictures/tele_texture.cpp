// "tele.bmp": a television screen, colour bars torn by bad reception, snow and scanlines.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kSize = 256;
constexpr uint32_t kSeed = 0x7E1Eu;
constexpr int32_t kBarWidth = 32;

// The classic eight bars, white to black.
constexpr Rgb kBars[8] = {{235, 235, 235}, {235, 235, 30}, {30, 235, 235}, {30, 235, 30},
                          {235, 30, 235},  {235, 30, 30},  {30, 30, 235},  {40, 40, 60}};

}  // namespace

Image makeTeleTexture() {
  Image image(kSize, kSize);
  Rng snow(kSeed);
  for (int32_t y = 0; y < kSize; ++y) {
    const float fy = static_cast<float>(y);
    // Each line is torn sideways by a slowly varying amount, and now and then by a lot.
    const float tear = (valueNoise(0.5f, fy / 8.0f, 32, kSeed + 1) - 0.5f) * 18.0f +
                       (valueNoise(3.5f, fy / 2.0f, 128, kSeed + 2) - 0.5f) * 8.0f;
    // Rolling bright bands of interference.
    const float band = 0.9f + 0.3f * static_cast<float>(polySin(fy * 2.0 * kPi / 64.0 +
                                                                  2.0 * valueNoise(0.0f, fy / 16.0f, 16, kSeed + 3)));
    const bool scanline = (y & 1) != 0;
    for (int32_t x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x);
      const float torn = fx + tear;
      const int32_t column = static_cast<int32_t>(std::floor(torn / kBarWidth));
      const int32_t bar = ((column % 8) + 8) % 8;
      // Colour bleeds sideways into the next bar, like a soft analogue signal.
      const float within = (torn - static_cast<float>(column) * kBarWidth) / kBarWidth;
      const Rgb next = kBars[(bar + 1) % 8];
      Rgb colour = mix(kBars[bar], next, std::clamp((within - 0.8f) * 5.0f, 0.0f, 1.0f) * 0.6f);
      // Patches where the picture dissolves into a glow of static.
      const float patch = fractalNoise(fx / 32.0f, fy / 32.0f, 8, 4, kSeed + 4);
      const float dissolve = std::clamp((patch - 0.42f) * 4.0f, 0.0f, 1.0f);
      const float hue = fractalNoise(fx / 64.0f, fy / 64.0f, 4, 3, kSeed + 5);
      const Rgb glow = mix({40, 200, 255}, {200, 60, 255}, hue);
      colour = mix(colour, glow, dissolve * 0.8f);
      const float grain = snow.unit();
      colour = mix(colour, scale({255, 255, 255}, 0.35f + 0.65f * grain), 0.16f + 0.24f * dissolve);
      colour = scale(colour, band);
      // Phosphor stripes and dark gaps between scanlines.
      const int32_t phosphor = x % 3;
      colour.r *= phosphor == 0 ? 1.0f : 0.85f;
      colour.g *= phosphor == 1 ? 1.0f : 0.85f;
      colour.b *= phosphor == 2 ? 1.0f : 0.85f;
      if (scanline) colour = scale(colour, 0.6f);
      image.at(x, y) = colour;
    }
  }
  return image;
}
