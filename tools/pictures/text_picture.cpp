// The invitation text: what the party is, what to bring and the competitions, on black.
#include <algorithm>
#include <cmath>

#include "picture_makers.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kCentre = kWidth / 2.0f;
constexpr char kDot[] = " \xB7 ";  // middle dot, Latin-1

constexpr GradientStop kTitle[] = {
    {0.0f, {255, 255, 235}}, {0.45f, {255, 215, 90}}, {1.0f, {255, 120, 40}},
};

struct Line {
  FontStyle style;
  int32_t size;
  float baseline;
  const char* text;
  Rgb colour;
};

std::string joined(std::initializer_list<const char*> words) {
  std::string out;
  for (const char* w : words) {
    if (!out.empty()) out += kDot;
    out += w;
  }
  return out;
}

// A heading between two short rules that fade away from it.
void paintHeading(Image* image, TextRenderer* text, const char* title, float baseline) {
  constexpr int32_t kSize = 12;
  constexpr float kTracking = 2.0f;
  Mask letters(kWidth, kHeight);
  text->drawCentred(&letters, FontStyle::sansBold, kSize, title, kCentre, baseline, kTracking);
  const float half = text->measure(FontStyle::sansBold, kSize, title, kTracking) / 2.0f;
  Mask rules(kWidth, kHeight);
  const float y = baseline - 4.5f;
  stampLine(&rules, kCentre - half - 70.0f, y, kCentre - half - 8.0f, y, 0.5f);
  stampLine(&rules, kCentre + half + 8.0f, y, kCentre + half + 70.0f, y, 0.5f);
  for (int32_t x = 0; x < kWidth; ++x) {
    const float away = std::max(0.0f, std::abs(static_cast<float>(x) + 0.5f - kCentre) - half - 8.0f) / 62.0f;
    const float fade = std::clamp(1.0f - away, 0.0f, 1.0f);
    for (int32_t row = 0; row < kHeight; ++row) rules.at(x, row) *= fade;
  }
  Mask glow = letters;
  blurMask(&glow, 2, 3);
  paintAdd(image, glow, {30, 110, 200});
  paintAdd(image, rules, {90, 200, 255});
  paintOver(image, letters, {140, 230, 255});
}

}  // namespace

Image makeTextPicture(TextRenderer* text) {
  Image image(kWidth, kHeight);

  // Title, painted larger and averaged down for smooth gradient edges.
  constexpr int32_t kScale = 3;
  Image titleLayer(kWidth * kScale, 44 * kScale);
  Mask title(titleLayer.width, titleLayer.height);
  text->drawCentred(&title, FontStyle::sansBoldOblique, 26 * kScale, "ZOT!Party 00", kCentre * kScale, 33.0f * kScale);
  Mask titleGlow = growMask(title, kScale * 2);
  blurMask(&titleGlow, kScale * 3, 3);
  paintAdd(&titleLayer, titleGlow, {200, 70, 20});
  for (int32_t y = 0; y < titleLayer.height; ++y) {
    const Rgb colour = gradientAt(kTitle, 3, (static_cast<float>(y) / kScale - 14.0f) / 19.0f);
    for (int32_t x = 0; x < titleLayer.width; ++x) {
      const float a = title.at(x, y);
      if (a > 0.0f) titleLayer.at(x, y) = mix(titleLayer.at(x, y), colour, a);
    }
  }
  const Image titleSmall = downsample(titleLayer, kScale);
  for (int32_t y = 0; y < titleSmall.height; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) image.at(x, y) = titleSmall.at(x, y);
  }

  const Rgb body = {215, 220, 235};
  const Rgb soft = {170, 175, 200};
  const std::string bring1 = joined({"your computer", "extension cord", "network cable"});
  const std::string bring2 = joined({"headphones", "sleeping bag", "a good mood"});
  const std::string compos1 = joined({"demo", "4k intro", "64k intro", "oldskool demo"});
  const std::string compos2 = joined({"tracked music", "pixel graphics", "wild"});
  const Line lines[] = {
      {FontStyle::sans, 10, 50.0f, "the demoscene party of Zot!Studios", body},
      {FontStyle::sans, 10, 63.0f, "three days of code, pixels and beats", soft},
      {FontStyle::sans, 10, 76.0f, "somewhere under the zot! sign", soft},
      {FontStyle::sans, 10, 112.0f, bring1.c_str(), body},
      {FontStyle::sans, 10, 125.0f, bring2.c_str(), body},
      {FontStyle::sans, 10, 161.0f, compos1.c_str(), body},
      {FontStyle::sans, 10, 174.0f, compos2.c_str(), body},
      {FontStyle::sans, 9, 197.0f, "big screen, loud sound, all night long", soft},
  };
  for (const Line& line : lines) {
    Mask letters(kWidth, kHeight);
    text->drawCentred(&letters, line.style, line.size, line.text, kCentre, line.baseline);
    paintOver(&image, letters, line.colour);
  }
  paintHeading(&image, text, "BRING", 96.0f);
  paintHeading(&image, text, "COMPETITIONS", 145.0f);

  Mask footer(kWidth, kHeight);
  text->drawCentred(&footer, FontStyle::sansBold, 14, "see you there!", kCentre, 222.0f, 1.0f);
  Mask footerGlow = footer;
  blurMask(&footerGlow, 2, 3);
  paintAdd(&image, footerGlow, {200, 40, 160});
  paintOver(&image, footer, {255, 170, 235});
  return image;
}
