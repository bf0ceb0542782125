// The two sprites: the crosshair laid over the smeared words, and the particles' glow.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kCrosshairSize = 64;
constexpr int32_t kParticleSize = 32;
constexpr int32_t kSupersample = 4;

}  // namespace

Image makeCrosshairPicture() {
  const int32_t big = kCrosshairSize * kSupersample;
  const float s = static_cast<float>(kSupersample);
  const float c = big / 2.0f;
  Mask lines(big, big);
  // Ring with four gaps where the ticks cross it.
  constexpr int32_t kRingSegments = 240;
  for (int32_t i = 0; i < kRingSegments; ++i) {
    const double a0 = 2.0 * kPi * i / kRingSegments;
    const double a1 = 2.0 * kPi * (i + 1) / kRingSegments;
    const double quarter = std::fmod(a0 + kPi / 4.0, kPi / 2.0) - kPi / 4.0;
    if (std::abs(quarter) < 0.16) continue;
    const float r = 19.0f * s;
    stampLine(&lines, c + r * static_cast<float>(polyCos(a0)), c + r * static_cast<float>(polySin(a0)),
              c + r * static_cast<float>(polyCos(a1)), c + r * static_cast<float>(polySin(a1)), 0.7f * s);
  }
  // Ticks from the inner gap out past the ring.
  const float inner = 6.0f * s;
  const float outer = 27.0f * s;
  stampLine(&lines, c - outer, c, c - inner, c, 0.6f * s);
  stampLine(&lines, c + inner, c, c + outer, c, 0.6f * s);
  stampLine(&lines, c, c - outer, c, c - inner, 0.6f * s);
  stampLine(&lines, c, c + inner, c, c + outer, 0.6f * s);
  // Short cross marks on the ring at the diagonals, and a centre dot.
  for (int32_t k = 0; k < 4; ++k) {
    const double a = kPi / 4.0 + kPi / 2.0 * k;
    const float ca = static_cast<float>(polyCos(a));
    const float sa = static_cast<float>(polySin(a));
    stampLine(&lines, c + 16.0f * s * ca, c + 16.0f * s * sa, c + 22.0f * s * ca, c + 22.0f * s * sa, 0.9f * s);
  }
  stampDisc(&lines, c, c, 1.4f * s);

  Mask fine = downsampleMask(lines, kSupersample);
  Mask glow = fine;
  blurMask(&glow, 2, 3);
  Image image(kCrosshairSize, kCrosshairSize);
  paintAdd(&image, glow, {40.0f, 220.0f, 120.0f});
  for (int32_t y = 0; y < kCrosshairSize; ++y) {
    for (int32_t x = 0; x < kCrosshairSize; ++x) {
      // Lines shade from white-green in the middle to teal at the rim.
      const float dx = static_cast<float>(x) + 0.5f - kCrosshairSize / 2.0f;
      const float dy = static_cast<float>(y) + 0.5f - kCrosshairSize / 2.0f;
      const float t = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 28.0f);
      const Rgb line = mix({230.0f, 255.0f, 230.0f}, {60.0f, 230.0f, 200.0f}, t);
      Rgb& p = image.at(x, y);
      p = mix(p, add(p, line), fine.at(x, y));
    }
  }
  return image;
}

Image makeParticlePicture() {
  Image image(kParticleSize, kParticleSize);
  const float centre = kParticleSize / 2.0f;
  constexpr float kRadius = 15.0f;
  for (int32_t y = 0; y < kParticleSize; ++y) {
    for (int32_t x = 0; x < kParticleSize; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - centre;
      const float dy = static_cast<float>(y) + 0.5f - centre;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float t = std::max(0.0f, 1.0f - r / kRadius);
      // Wide gold halo, an orange-white middle and a small white-hot core: the drawing takes
      // up to 175 off every byte, so an old spark keeps only the core.
      const float halo = t * t;
      const float middle = halo * halo;
      const float core = std::max(0.0f, 1.0f - r * r / 16.0f);
      Rgb p = scale({255.0f, 150.0f, 40.0f}, halo);
      p = add(p, scale({120.0f, 110.0f, 90.0f}, middle));
      p = add(p, scale({255.0f, 255.0f, 255.0f}, core * core));
      image.at(x, y) = p;
    }
  }
  return image;
}
