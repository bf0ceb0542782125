// The organisers' logo: chrome "ZOT!" and "PARTY 00" over a striped sun, stars and a horizon grid.
// It keeps to the middle rows (58-182), so the bands above and below stay dark for the
// invitation text that the closing adds on top.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kScale = 3;  // painted at three times the size, then averaged down
constexpr float kHorizon = 176.0f;
constexpr float kSunRadius = 50.0f;
constexpr float kBandTop = 54.0f;      // the text's upper band ends here
constexpr float kBandBottom = 186.0f;  // and its lower band starts here
constexpr float kDimBelow = 0.2f;      // what is left of the grid under the lower band
constexpr uint32_t kSeed = 0x2000u;

constexpr GradientStop kChrome[] = {
    {0.00f, {255, 255, 255}}, {0.12f, {205, 232, 255}}, {0.46f, {60, 110, 215}},  {0.50f, {12, 16, 60}},
    {0.53f, {110, 52, 36}},   {0.60f, {210, 120, 60}},  {0.84f, {255, 214, 140}}, {1.00f, {255, 250, 232}},
};
constexpr GradientStop kNeon[] = {
    {0.00f, {255, 245, 255}},
    {0.35f, {255, 120, 230}},
    {0.70f, {170, 60, 255}},
    {1.00f, {90, 200, 255}},
};
constexpr GradientStop kSun[] = {
    {0.00f, {255, 236, 110}},
    {0.45f, {255, 140, 70}},
    {1.00f, {235, 30, 150}},
};

float big(float v) { return v * static_cast<float>(kScale); }

// Fades a value to nothing towards the left and right borders.
float sideFade(float x) { return std::clamp(1.0f - std::abs(x - kWidth / 2.0f) / 148.0f, 0.0f, 1.0f); }

void paintStars(Image* image) {
  Rng rng(kSeed + 1);
  Mask dots(image->width, image->height);
  Mask tinted(image->width, image->height);
  constexpr int32_t kStars = 150;
  for (int32_t i = 0; i < kStars; ++i) {
    const float x = rng.range(12.0f, kWidth - 12.0f);
    const float y = rng.range(10.0f, kHorizon - 6.0f);
    // Stars in the text bands stay small and faint.
    const bool inBand = y < kBandTop || y > kBandBottom;
    const float size = rng.unit();
    Mask& target = rng.below(4) == 0 ? tinted : dots;
    stampDisc(&target, big(x), big(y), big(inBand ? 0.3f : 0.35f + size * size * 0.6f));
  }
  paintAdd(image, dots, {200, 215, 255});
  paintAdd(image, tinted, {255, 190, 240});
  Mask sparkles(image->width, image->height);
  constexpr float kSparkles[][3] = {{30, 84, 8}, {290, 98, 7}, {262, 70, 5}, {64, 150, 6}, {22, 120, 5}};
  for (const auto& s : kSparkles) stampSparkle(&sparkles, big(s[0]), big(s[1]), big(s[2]));
  paintAdd(image, sparkles, {230, 240, 255});
}

void paintSun(Image* image) {
  const float cx = big(kWidth / 2.0f);
  const float cy = big(kHorizon);
  const float r = big(kSunRadius);
  Mask halo(image->width, image->height);
  for (int32_t y = 0; y < image->height; ++y) {
    const float fy = static_cast<float>(y) + 0.5f;
    if (fy > cy) break;
    // Stripes cut out of the lower half, each thicker than the one above.
    const float below = (fy - (cy - r * 0.62f)) / (r * 0.62f);
    if (below > 0.0f) {
      const float phase = below * 6.0f;
      const float cut = 0.12f + below * 0.5f;
      if (phase - std::floor(phase) < cut) continue;
    }
    for (int32_t x = 0; x < image->width; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float dy = fy - cy;
      const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      const Rgb colour = gradientAt(kSun, 3, 1.0f - (cy - fy) / r);
      image->at(x, y) = mix(image->at(x, y), colour, cover);
      halo.at(x, y) = cover;
    }
  }
  blurMask(&halo, kScale * 6, 3);
  for (int32_t y = 0; y < image->height; ++y) {
    for (int32_t x = 0; x < image->width; ++x) {
      if (static_cast<float>(y) > cy) halo.at(x, y) = 0.0f;
    }
  }
  paintAdd(image, halo, {120, 20, 70});
}

void paintGrid(Image* image) {
  Mask lines(image->width, image->height);
  const float cx = big(kWidth / 2.0f);
  const float top = big(kHorizon);
  const float bottom = big(static_cast<float>(kHeight));
  // Lines running away from the viewer meet at the centre of the horizon.
  for (int32_t k = -14; k <= 14; ++k) {
    const float spread = big(36.0f) * static_cast<float>(k);
    stampLine(&lines, cx, top, cx + spread, bottom, big(0.45f));
  }
  // Cross lines closer together towards the horizon.
  for (int32_t i = 0; i < 14; ++i) {
    const float depth = 1.0f + static_cast<float>(i) * 0.55f;
    const float y = top + (bottom - top) / depth;
    stampLine(&lines, 0.0f, y, big(static_cast<float>(kWidth)), y, big(0.45f));
  }
  Mask glow = lines;
  blurMask(&glow, kScale * 2, 3);
  for (int32_t y = 0; y < image->height; ++y) {
    const float depth = (static_cast<float>(y) - top) / (bottom - top);
    for (int32_t x = 0; x < image->width; ++x) {
      // Lines fade towards the horizon haze and towards the sides, so the corners stay black.
      const float band = static_cast<float>(y) / kScale > kBandBottom ? kDimBelow : 1.0f;
      const float fade =
          depth <= 0.0f ? 0.0f : std::min(1.0f, 0.25f + depth) * sideFade(static_cast<float>(x) / kScale) * band;
      lines.at(x, y) *= fade;
      glow.at(x, y) *= fade;
    }
  }
  paintAdd(image, glow, {200, 30, 160});
  paintAdd(image, lines, {255, 110, 230});
  // The horizon itself: a hot line with a wide glow.
  Mask horizon(image->width, image->height);
  stampLine(&horizon, big(6.0f), top, big(kWidth - 6.0f), top, big(0.6f));
  for (int32_t x = 0; x < image->width; ++x) {
    const float fade = sideFade(static_cast<float>(x) / kScale);
    for (int32_t y = 0; y < image->height; ++y) horizon.at(x, y) *= fade;
  }
  Mask horizonGlow = horizon;
  blurMask(&horizonGlow, kScale * 3, 3);
  paintAdd(image, horizonGlow, {255, 60, 180});
  paintAdd(image, horizon, {255, 220, 250});
}

// Lettering with a glow, a dark rim, a light rim and a gradient fill from top to baseline.
void paintLettering(Image* image, const Mask& letters, float top, float baseline, const GradientStop* stops,
                    int32_t stopCount, Rgb glowColour, Rgb rimColour) {
  Mask glow = growMask(letters, kScale * 5);
  blurMask(&glow, kScale * 4, 3);
  paintAdd(image, glow, glowColour);
  paintOver(image, growMask(letters, kScale * 3), {10, 6, 34});
  paintOver(image, growMask(letters, kScale * 1), rimColour);
  for (int32_t y = 0; y < image->height; ++y) {
    const Rgb colour = gradientAt(stops, stopCount, (static_cast<float>(y) - top) / (baseline - top));
    for (int32_t x = 0; x < image->width; ++x) {
      const float a = letters.at(x, y);
      if (a > 0.0f) image->at(x, y) = mix(image->at(x, y), colour, a);
    }
  }
}

}  // namespace

Image makeLogoPicture(TextRenderer* text) {
  Image image(kWidth * kScale, kHeight * kScale);
  paintStars(&image);
  paintSun(&image);
  paintGrid(&image);

  Mask studios(image.width, image.height);
  text->drawCentred(&studios, FontStyle::sansBold, 9 * kScale, "ZOT!STUDIOS  PRESENTS", big(kWidth / 2.0f), big(72),
                    big(2.0f));
  Mask studiosGlow = studios;
  blurMask(&studiosGlow, kScale * 2, 3);
  paintAdd(&image, studiosGlow, {60, 160, 255});
  paintOver(&image, studios, {190, 235, 255});

  constexpr float kZotTop = 80.0f;
  constexpr float kZotBaseline = 138.0f;
  Mask zot(image.width, image.height);
  text->drawCentred(&zot, FontStyle::sansBoldOblique, 80 * kScale, "ZOT!", big(kWidth / 2.0f - 4.0f), big(kZotBaseline),
                    big(1.0f));
  paintLettering(&image, zot, big(kZotTop), big(kZotBaseline), kChrome, 8, {150, 40, 200}, {235, 245, 255});

  constexpr float kPartyTop = 150.0f;
  constexpr float kPartyBaseline = 171.0f;
  Mask party(image.width, image.height);
  text->drawCentred(&party, FontStyle::sansBold, 29 * kScale, "PARTY 00", big(kWidth / 2.0f), big(kPartyBaseline),
                    big(3.0f));
  paintLettering(&image, party, big(kPartyTop), big(kPartyBaseline), kNeon, 4, {40, 120, 220}, {255, 255, 255});

  Mask glints(image.width, image.height);
  stampSparkle(&glints, big(76), big(86), big(12));
  stampSparkle(&glints, big(206), big(128), big(9));
  stampSparkle(&glints, big(240), big(152), big(7));
  paintAdd(&image, glints, {255, 255, 255});
  return downsample(image, kScale);
}
