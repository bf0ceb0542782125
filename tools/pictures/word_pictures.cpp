// ENTER, THE and GAME: one huge word each, glowing on black, framed by two fading rules.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "picture_makers.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// Everything is painted at three times 320 x 240 and downsampled at the end. big() converts
// 320-wide units to that scale.
constexpr int32_t kScale = 3;
constexpr float kMaxWordWidth = 292.0f;
constexpr int32_t kMaxPixelSize = 130;
// Used to centre the capitals vertically. At size 100: cap height 72.9, baseline (240 + 72.9) / 2
// = 156.45, top 83.55.
constexpr float kCapHeight = 0.729f;  // DejaVu Sans Bold capitals, in ems

struct WordLook {
  GradientStop fill[4];
  Rgb glow;
  Rgb rim;
};

WordLook lookFor(WordStyle style) {
  switch (style) {
    case WordStyle::fire:
      return {{{0.0f, {255, 255, 220}}, {0.35f, {255, 220, 80}}, {0.7f, {255, 110, 20}}, {1.0f, {220, 30, 20}}},
              {230, 70, 10},
              {255, 250, 200}};
    case WordStyle::ice:
      return {{{0.0f, {255, 255, 255}}, {0.35f, {150, 240, 255}}, {0.7f, {40, 150, 255}}, {1.0f, {60, 60, 230}}},
              {20, 110, 255},
              {230, 255, 255}};
    // neon breaks out of the switch and gets the look returned after it.
    case WordStyle::neon: break;
  }
  return {{{0.0f, {255, 240, 255}}, {0.35f, {255, 120, 220}}, {0.7f, {200, 40, 230}}, {1.0f, {110, 40, 255}}},
          {190, 30, 220},
          {255, 230, 255}};
}

float big(float v) { return v * static_cast<float>(kScale); }

}  // namespace

Image makeWordPicture(TextRenderer* text, const char* word, WordStyle style) {
  const WordLook look = lookFor(style);
  Image image(kWidth * kScale, kHeight * kScale);
  // The largest size at which the word fits the width.
  const float tracking = big(2.0f);
  int32_t size = kMaxPixelSize;
  while (size > 20 && text->measure(FontStyle::sansBold, size * kScale, word, tracking) > big(kMaxWordWidth)) --size;
  const float capHeight = static_cast<float>(size) * kCapHeight;
  const float baseline = (kHeight + capHeight) / 2.0f;
  const float top = baseline - capHeight;
  // The width is brought back to 320-wide units; it sizes the rules and places the glints.
  const float wordWidth = text->measure(FontStyle::sansBold, size * kScale, word, tracking) / kScale;

  Mask letters(image.width, image.height);
  text->drawCentred(&letters, FontStyle::sansBold, size * kScale, word, big(kWidth / 2.0f), big(baseline), tracking);

  // Two rules above and below, as wide as the word, fading out at their ends.
  Mask rules(image.width, image.height);
  // The rules reach 10 units past each end of the word.
  const float halfRule = wordWidth / 2.0f + 10.0f;
  stampLine(&rules, big(kWidth / 2.0f - halfRule), big(top - 14.0f), big(kWidth / 2.0f + halfRule), big(top - 14.0f),
            big(0.8f));
  stampLine(&rules, big(kWidth / 2.0f - halfRule), big(baseline + 14.0f), big(kWidth / 2.0f + halfRule),
            big(baseline + 14.0f), big(0.8f));
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      // along is 0 at the centre and 1 at a rule's end. The factor 1 - along^2 is 0.75 halfway and
      // 0 at the ends.
      const float along = std::abs(static_cast<float>(x) / kScale - kWidth / 2.0f) / halfRule;
      rules.at(x, y) *= std::clamp(1.0f - along * along, 0.0f, 1.0f);
    }
  }
  Mask ruleGlow = rules;
  blurMask(&ruleGlow, kScale * 3, 3);
  paintAdd(&image, ruleGlow, look.glow);
  paintAdd(&image, rules, look.rim);

  // A wide blurred glow is added under the letters. The rim mask, grown by one unit and painted
  // over it, is later covered by the fill except for a thin outline.
  Mask glow = growMask(letters, kScale * 6);
  blurMask(&glow, kScale * 5, 3);
  paintAdd(&image, glow, scale(look.glow, 0.9f));
  paintOver(&image, growMask(letters, kScale * 1), look.rim);
  for (int32_t y = 0; y < image.height; ++y) {
    // t is 0 at the cap top and 1 at the baseline, so the gradient runs top to bottom through the
    // capitals.
    const float t = (static_cast<float>(y) / kScale - top) / capHeight;
    // Thin bright bands across the letters, like light on ribbed glass.
    const float band = 0.5f + 0.5f * static_cast<float>(polySin(static_cast<double>(y) / kScale * 1.4));
    const Rgb colour = add(gradientAt(look.fill, 4, t), scale({40, 40, 40}, band * band * band));
    for (int32_t x = 0; x < image.width; ++x) {
      const float a = letters.at(x, y);
      // Mixing by coverage keeps anti-aliased letter edges blending into the rim and glow.
      if (a > 0.0f) image.at(x, y) = mix(image.at(x, y), colour, a);
    }
  }
  Mask glints(image.width, image.height);
  // One sparkle near the word's top-left, a smaller one near its bottom-right.
  stampSparkle(&glints, big(kWidth / 2.0f - wordWidth / 2.0f + 4.0f), big(top + 2.0f), big(16.0f));
  stampSparkle(&glints, big(kWidth / 2.0f + wordWidth / 2.0f - 8.0f), big(baseline - 4.0f), big(11.0f));
  paintAdd(&image, glints, {255, 255, 255});
  // Back to 320 x 240 from 960 x 720.
  return downsample(image, kScale);
}
