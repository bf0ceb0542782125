// The tracer mask: the word ZOT! with an underline swoosh, as one-pixel paths coded by level.
//
// The walker follows the pixels of its current level, erasing each one it leaves; when stuck it
// jumps to the first pixel of the next level in column order and follows the level after that.
// So stroke k carries level 2k + 1 and a single marker pixel of level 2k sits just before its
// first pixel. After the last stroke the walker stays stuck, its level climbing by one a step;
// at level 254 it jumps to the only pixel of value 255, in the top-right corner, and follows
// value 0 from there: between (319,0), (319,1) and (318,0) it circles forever out of sight.
#include "mask_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "noise.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// Particles are drawn with their 32 x 32 picture's corner at the walker, so the glow shows 16
// pixels right of and below the mask pixel; shapes are laid out where they should glow.
constexpr float kGlowOffset = 16.0f;
constexpr uint8_t kParkValue = 255;
constexpr PixelPoint kPark = {319, 0};
constexpr float kSampleStep = 0.2f;

bool touching(PixelPoint a, PixelPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

bool samePixel(PixelPoint a, PixelPoint b) { return a.x == b.x && a.y == b.y; }

// Samples along straight segments through the corners, in glow coordinates.
std::vector<FloatPoint> polyline(std::initializer_list<FloatPoint> corners) {
  std::vector<FloatPoint> out;
  const FloatPoint* previous = nullptr;
  for (const FloatPoint& c : corners) {
    if (previous != nullptr) {
      const float dx = c.x - previous->x;
      const float dy = c.y - previous->y;
      const int32_t count = std::max(1, static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) / kSampleStep));
      for (int32_t i = 1; i <= count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        out.push_back({previous->x + dx * t, previous->y + dy * t});
      }
    } else {
      out.push_back(c);
    }
    previous = &c;
  }
  return out;
}

// Samples along an elliptic arc from angle `from` to `to` (radians, y down).
std::vector<FloatPoint> arc(float cx, float cy, float rx, float ry, double from, double to) {
  std::vector<FloatPoint> out;
  const double length = std::abs(to - from) * std::max(rx, ry);
  const int32_t count = std::max(2, static_cast<int32_t>(length / kSampleStep));
  for (int32_t i = 0; i <= count; ++i) {
    const double a = from + (to - from) * static_cast<double>(i) / count;
    out.push_back({cx + rx * static_cast<float>(polyCos(a)), cy + ry * static_cast<float>(polySin(a))});
  }
  return out;
}

// Samples along a cubic Bezier curve.
std::vector<FloatPoint> bezier(FloatPoint p0, FloatPoint p1, FloatPoint p2, FloatPoint p3) {
  std::vector<FloatPoint> out;
  constexpr int32_t kCount = 3000;
  for (int32_t i = 0; i <= kCount; ++i) {
    const float t = static_cast<float>(i) / kCount;
    const float u = 1.0f - t;
    const float a = u * u * u;
    const float b = 3.0f * u * u * t;
    const float c = 3.0f * u * t * t;
    const float d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  return out;
}

std::vector<FloatPoint> toMaskSpace(std::vector<FloatPoint> samples) {
  for (FloatPoint& p : samples) {
    p.x -= kGlowOffset;
    p.y -= kGlowOffset;
  }
  return samples;
}

// The letters' top and bottom rows and the swoosh's ends, in glow coordinates. The word is
// sized so that the walk, at three steps a frame (60 frames a second), ends about a third of a
// second before the opening's 7.68 s are over: the last sparks still glow when the music drops.
constexpr float kTop = 18.0f;
constexpr float kBottom = 167.0f;
constexpr float kSwooshLeft = 18.0f;
constexpr float kSwooshRight = 308.0f;

// The strokes in drawing order, in glow coordinates. The first begins where the walker starts,
// mask pixel (90, 151).
std::vector<std::vector<FloatPoint>> strokeShapes() {
  const double quarter = kPi / 2.0;
  return {
      // Z, from the end of its bottom bar: left, up the diagonal, left along the top.
      polyline({{106, kBottom}, {24, kBottom}, {101, kTop}, {26, kTop}}),
      // O, from the top, anticlockwise, stopping short so its ends do not touch.
      arc(150, (kTop + kBottom) / 2.0f, 40, (kBottom - kTop) / 2.0f, -quarter, -quarter - 2.0 * kPi + 0.16),
      // T: bar, then stem.
      polyline({{193, kTop}, {279, kTop}}),
      polyline({{236, kTop + 5.0f}, {236, kBottom}}),
      // Swoosh under the word, left to right.
      bezier({kSwooshLeft, 194}, {100, 240}, {200, 160}, {kSwooshRight, 202}),
      // !: bar, then the dot where the walker comes to rest.
      polyline({{294, kTop}, {294, kBottom - 28.0f}}),
      arc(294, kBottom - 7.0f, 5, 5, -quarter, -quarter + 2.0 * kPi - 0.9),
  };
}

std::array<uint8_t, 768> viewingPalette() {
  // Only for looking at the file: black ground, strokes from gold to pink, markers and rest white.
  std::array<uint8_t, 768> palette{};
  for (int32_t i = 1; i < 256; ++i) {
    const bool marker = i % 2 == 0 || i == kParkValue;
    const int32_t t = std::min(255, i * 12);
    const size_t at = static_cast<size_t>(i) * 3;
    palette[at + 0] = 255;
    palette[at + 1] = marker ? 255 : static_cast<uint8_t>(200 - t * 150 / 255);
    palette[at + 2] = marker ? 255 : static_cast<uint8_t>(40 + t * 180 / 255);
  }
  return palette;
}

bool inside(PixelPoint p) { return p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight; }

// Sets a free pixel; false when it is outside the picture or already taken.
bool place(IndexedPicture* picture, PixelPoint p, uint8_t value) {
  if (!inside(p)) return false;
  uint8_t& cell = picture->indices[static_cast<size_t>(p.y) * kWidth + p.x];
  if (cell != 0) return false;
  cell = value;
  return true;
}

uint8_t valueAt(const IndexedPicture& picture, PixelPoint p) {
  return inside(p) ? picture.indices[static_cast<size_t>(p.y) * kWidth + p.x] : 0;
}

// Pixels of the given value among the 8 neighbours of p.
int32_t neighboursOfValue(const IndexedPicture& picture, PixelPoint p, uint8_t value) {
  int32_t count = 0;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if ((dx != 0 || dy != 0) && valueAt(picture, {p.x + dx, p.y + dy}) == value) ++count;
    }
  }
  return count;
}

}  // namespace

std::vector<PixelPoint> chainPixels(const std::vector<FloatPoint>& samples) {
  std::vector<PixelPoint> chain;
  for (const FloatPoint& s : samples) {
    const PixelPoint p = {static_cast<int32_t>(std::floor(s.x + 0.5f)), static_cast<int32_t>(std::floor(s.y + 0.5f))};
    if (chain.empty()) {
      chain.push_back(p);
      continue;
    }
    // Fill any gap a coarse sample left, one king's move at a time.
    while (!samePixel(chain.back(), p)) {
      const PixelPoint last = chain.back();
      chain.push_back({last.x + (p.x > last.x) - (p.x < last.x), last.y + (p.y > last.y) - (p.y < last.y)});
    }
  }
  return chain;
}

std::vector<PixelPoint> thinPath(const std::vector<PixelPoint>& chain) {
  std::vector<PixelPoint> out;
  size_t i = 0;
  while (i < chain.size()) {
    size_t furthest = i;
    for (size_t j = chain.size(); j-- > i + 1;) {
      if (touching(chain[i], chain[j])) {
        furthest = j;
        break;
      }
    }
    if (furthest > i && samePixel(chain[i], chain[furthest])) {
      i = furthest;  // the path came back onto this pixel: keep the later visit only
      continue;
    }
    out.push_back(chain[i]);
    i = furthest > i ? furthest : i + 1;
  }
  return out;
}

bool buildTracerMask(MaskLayout* layout, std::string* error) {
  IndexedPicture& picture = layout->picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.indices.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  picture.palette = viewingPalette();
  layout->strokes.clear();
  for (const std::vector<FloatPoint>& shape : strokeShapes()) {
    layout->strokes.push_back(thinPath(chainPixels(toMaskSpace(shape))));
  }
  for (size_t k = 0; k < layout->strokes.size(); ++k) {
    const std::vector<PixelPoint>& stroke = layout->strokes[k];
    const uint8_t level = static_cast<uint8_t>(2 * k + 1);
    if (stroke.size() < 2) {
      *error = "stroke " + std::to_string(k) + " is shorter than two pixels";
      return false;
    }
    for (const PixelPoint& p : stroke) {
      if (!place(&picture, p, level)) {
        *error = "stroke " + std::to_string(k) + " leaves the picture or crosses another at (" + std::to_string(p.x) +
                 ", " + std::to_string(p.y) + ")";
        return false;
      }
    }
    if (k > 0) {
      // The marker continues the stroke backwards by one pixel, so it touches only its first end.
      const PixelPoint marker = {2 * stroke[0].x - stroke[1].x, 2 * stroke[0].y - stroke[1].y};
      if (!place(&picture, marker, static_cast<uint8_t>(level - 1))) {
        *error = "marker of stroke " + std::to_string(k) + " has no free pixel";
        return false;
      }
      if (neighboursOfValue(picture, marker, level) != 1) {
        *error = "marker of stroke " + std::to_string(k) + " touches more than the stroke's first pixel";
        return false;
      }
    }
  }
  // Each stroke pixel must see exactly its path neighbours at its own level.
  for (size_t k = 0; k < layout->strokes.size(); ++k) {
    const std::vector<PixelPoint>& stroke = layout->strokes[k];
    const uint8_t level = static_cast<uint8_t>(2 * k + 1);
    for (size_t i = 0; i < stroke.size(); ++i) {
      const int32_t expected = (i == 0 || i + 1 == stroke.size()) ? 1 : 2;
      if (neighboursOfValue(picture, stroke[i], level) != expected) {
        *error = "stroke " + std::to_string(k) + " touches itself at (" + std::to_string(stroke[i].x) + ", " +
                 std::to_string(stroke[i].y) + ")";
        return false;
      }
    }
  }
  layout->park = kPark;
  if (valueAt(picture, {kPark.x - 1, kPark.y}) != 0 || valueAt(picture, {kPark.x, kPark.y + 1}) != 0 ||
      !place(&picture, kPark, kParkValue)) {
    *error = "the resting corner is taken";
    return false;
  }
  return true;
}
