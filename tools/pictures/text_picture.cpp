// The invitation text, made for the show's saturating add: the closing adds this picture onto
// the logo, once a frame for a whole order, so any lit pixel grows until its channels hit 255.
// Every glyph pixel is therefore either black or a channel set fully on (hard edges, no glow),
// and the lines sit in the two bands the logo leaves dark and the ripple lens never reaches:
// rows 0-53 above and 186-239 below (the lens only ever bends rows 54-185).
#include <algorithm>

#include "picture_makers.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kCoverageOn = 0.5f;  // a glyph pixel is on where the outline covers half of it

// Colours with every channel either off or full, so they end where they are meant to.
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kMagenta{255, 0, 255};

// A line of the card: a heading in the left column, what it announces beside it.
struct CardLine {
  const char* heading;
  const char* text;
  float baseline;
};

constexpr float kHeadingRight = 74.0f;  // headings end here, right-aligned
constexpr float kTextLeft = 82.0f;      // the announcement starts here
constexpr float kTextRight = 314.0f;
constexpr int32_t kHeadingSize = 12;
constexpr int32_t kTextSize = 12;
constexpr int32_t kSmallestSize = 9;

constexpr CardLine kTopLines[] = {
    {.heading = "WHEN", .text = "FRI 14 - SUN 16 JULY 2000", .baseline = 21.0f},
    {.heading = "WHERE", .text = "KEZ HARBOUR HALL, WUBO", .baseline = 43.0f},
};
constexpr CardLine kBottomLines[] = {
    {.heading = "COMPOS", .text = "DEMO, INTRO, MUSIC, PIXELS", .baseline = 199.0f},
    {.heading = "BRING", .text = "COMPUTER, CABLES, SLEEPING BAG", .baseline = 216.0f},
};
constexpr float kSignOffBaseline = 235.0f;
constexpr const char* kSignOff = "ZOT!PARTY 00 - SEE YOU THERE!";

// Draws hard-edged text: coverage at or above the cut is fully on, the rest off.
void paintSolid(Image* image, const Mask& letters, Rgb colour) {
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      if (letters.at(x, y) >= kCoverageOn) image->at(x, y) = colour;
    }
  }
}

// The largest size up to `size` at which the text fits the width.
int32_t fittingSize(TextRenderer* text, FontStyle style, int32_t size, const char* words, float width) {
  while (size > kSmallestSize && text->measure(style, size, words) > width) --size;
  return size;
}

void paintCardLine(Image* image, TextRenderer* text, const CardLine& line) {
  Mask heading(kWidth, kHeight);
  const float headingWidth = text->measure(FontStyle::sansBold, kHeadingSize, line.heading);
  text->draw(&heading, FontStyle::sansBold, kHeadingSize, line.heading, kHeadingRight - headingWidth, line.baseline);
  paintSolid(image, heading, kYellow);
  Mask words(kWidth, kHeight);
  const int32_t size = fittingSize(text, FontStyle::sansBold, kTextSize, line.text, kTextRight - kTextLeft);
  text->draw(&words, FontStyle::sansBold, size, line.text, kTextLeft, line.baseline);
  paintSolid(image, words, kWhite);
}

}  // namespace

Image makeTextPicture(TextRenderer* text) {
  Image image(kWidth, kHeight);
  for (const CardLine& line : kTopLines) paintCardLine(&image, text, line);
  for (const CardLine& line : kBottomLines) paintCardLine(&image, text, line);
  Mask signOff(kWidth, kHeight);
  const int32_t size = fittingSize(text, FontStyle::sansBold, 13, kSignOff, kWidth - 12.0f);
  text->drawCentred(&signOff, FontStyle::sansBold, size, kSignOff, kWidth / 2.0f, kSignOffBaseline);
  paintSolid(&image, signOff, kMagenta);
  // Two thin rules that frame the logo: the only lines the lens reaches, so it bends them as it
  // passes over the card.
  Mask rules(kWidth, kHeight);
  stampLine(&rules, 24.0f, 57.5f, kWidth - 24.0f, 57.5f, 0.5f);
  stampLine(&rules, 24.0f, 182.5f, kWidth - 24.0f, 182.5f, 0.5f);
  paintSolid(&image, rules, kCyan);
  return image;
}
