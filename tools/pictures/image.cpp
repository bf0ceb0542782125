// Float pictures and coverage masks: blending, blurring, growing and scaling.
#include "image.h"

#include <algorithm>
#include <cmath>

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// Needs at least one stop. Below the first stop or above the last, it returns that end's colour;
// otherwise it blends the two stops around t. With stops at 0, 0.5 and 1, t = 0.25 stops at i = 1,
// with span 0.5 and u = 0.5. Two stops at the same position give span 0 and u = 1, so the later
// colour takes over at once, which makes a hard edge.
Rgb gradientAt(const GradientStop* stops, int32_t count, float t) {
  if (t <= stops[0].position) return stops[0].colour;
  for (int32_t i = 1; i < count; ++i) {
    if (t <= stops[i].position) {
      const float span = stops[i].position - stops[i - 1].position;
      const float u = span > 0.0f ? (t - stops[i - 1].position) / span : 1.0f;
      return mix(stops[i - 1].colour, stops[i].colour, u);
    }
  }
  return stops[count - 1].colour;
}

// Pixels start as Rgb's defaults, black.
Image::Image(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}

Mask::Mask(int32_t w, int32_t h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0.0f) {}

float Mask::sample(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
  return at(x, y);
}

namespace {

// One box-blur pass along a line of `count` values spaced `stride` apart; outside counts as 0.
void blurLine(float* line, int32_t count, int32_t stride, int32_t radius, std::vector<float>* scratch) {
  // Results go to scratch first because the running sum still reads original values as the window
  // moves; writing into the line at once would subtract blurred values.
  scratch->assign(static_cast<size_t>(count), 0.0f);
  const float norm = 1.0f / static_cast<float>(2 * radius + 1);
  float sum = 0.0f;
  // The window starts as indices 0..radius; those left of 0 add nothing. With radius 1 and [3, 6,
  // 9]: the sum starts at 9, giving 3, then adds 9 and gives 6, then drops 3 and gives 5, so ends
  // darken.
  for (int32_t i = 0; i <= radius && i < count; ++i) sum += line[i * stride];
  for (int32_t i = 0; i < count; ++i) {
    (*scratch)[static_cast<size_t>(i)] = sum * norm;
    const int32_t enter = i + radius + 1;
    const int32_t leave = i - radius;
    if (enter < count) sum += line[enter * stride];
    if (leave >= 0) sum -= line[leave * stride];
  }
  for (int32_t i = 0; i < count; ++i) line[i * stride] = (*scratch)[static_cast<size_t>(i)];
}

}  // namespace

void blurMask(Mask* mask, int32_t radius, int32_t passes) {
  std::vector<float> scratch;
  for (int32_t p = 0; p < passes; ++p) {
    // Rows use stride 1 and columns stride width; a row sweep then a column sweep make one
    // two-dimensional box blur per pass.
    for (int32_t y = 0; y < mask->height; ++y) blurLine(&mask->at(0, y), mask->width, 1, radius, &scratch);
    for (int32_t x = 0; x < mask->width; ++x) blurLine(&mask->at(x, 0), mask->height, mask->width, radius, &scratch);
  }
}

void paintOver(Image* image, const Mask& mask, Rgb colour) {
  // The mask is indexed like the image's pixels, so both must share width and height; zero
  // coverage leaves the pixel untouched.
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const float a = mask.values[i];
    if (a > 0.0f) image->pixels[i] = mix(image->pixels[i], colour, a);
  }
}

void paintAdd(Image* image, const Mask& mask, Rgb colour) {
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const float a = mask.values[i];
    if (a > 0.0f) image->pixels[i] = add(image->pixels[i], scale(colour, a));
  }
}

Image downsample(const Image& image, int32_t factor) {
  // Integer division drops leftover edges: width 10 with factor 3 gives 3 columns, and source
  // column 9 is never read.
  Image out(image.width / factor, image.height / factor);
  const float norm = 1.0f / static_cast<float>(factor * factor);
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      Rgb sum;
      for (int32_t sy = 0; sy < factor; ++sy) {
        for (int32_t sx = 0; sx < factor; ++sx) sum = add(sum, image.at(x * factor + sx, y * factor + sy));
      }
      out.at(x, y) = scale(sum, norm);
    }
  }
  return out;
}

Mask downsampleMask(const Mask& mask, int32_t factor) {
  Mask out(mask.width / factor, mask.height / factor);
  const float norm = 1.0f / static_cast<float>(factor * factor);
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      float sum = 0.0f;
      for (int32_t sy = 0; sy < factor; ++sy) {
        for (int32_t sx = 0; sx < factor; ++sx) sum += mask.at(x * factor + sx, y * factor + sy);
      }
      out.at(x, y) = sum * norm;
    }
  }
  return out;
}

void stampDisc(Mask* mask, float cx, float cy, float r) {
  // The box reaches one pixel past the radius so the anti-aliased rim fits, clamped to the mask.
  const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(cx - r - 1.0f)));
  const int32_t x1 = std::min(mask->width - 1, static_cast<int32_t>(std::ceil(cx + r + 1.0f)));
  const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(cy - r - 1.0f)));
  const int32_t y1 = std::min(mask->height - 1, static_cast<int32_t>(std::ceil(cy + r + 1.0f)));
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float dy = static_cast<float>(y) + 0.5f - cy;
      // Coverage falls from 1 to 0 across one pixel at the rim.
      const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      // Taking the max lets overlapping stamps merge without adding up past 1. A pixel centre
      // exactly r away gets 0.5.
      mask->at(x, y) = std::max(mask->at(x, y), cover);
    }
  }
}

void stampLine(Mask* mask, float x0, float y0, float x1, float y1, float halfWidth) {
  const int32_t left = std::max(0, static_cast<int32_t>(std::floor(std::min(x0, x1) - halfWidth - 1.0f)));
  const int32_t right = std::min(mask->width - 1, static_cast<int32_t>(std::ceil(std::max(x0, x1) + halfWidth + 1.0f)));
  const int32_t top = std::max(0, static_cast<int32_t>(std::floor(std::min(y0, y1) - halfWidth - 1.0f)));
  const int32_t bottom =
      std::min(mask->height - 1, static_cast<int32_t>(std::ceil(std::max(y0, y1) + halfWidth + 1.0f)));
  const float vx = x1 - x0;
  const float vy = y1 - y0;
  const float lengthSquared = vx * vx + vy * vy;
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) {
      const float px = static_cast<float>(x) + 0.5f - x0;
      const float py = static_cast<float>(y) + 0.5f - y0;
      // t is the pixel's projection onto the segment, clamped to its ends, so the ends come out
      // round; a zero-length segment becomes a disc at (x0, y0).
      const float t = lengthSquared > 0.0f ? std::clamp((px * vx + py * vy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
      const float dx = px - vx * t;
      const float dy = py - vy * t;
      const float cover = std::clamp(halfWidth - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      mask->at(x, y) = std::max(mask->at(x, y), cover);
    }
  }
}

std::vector<uint8_t> toBgrBytes(const Image& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(image.pixels.size() * 3);
  auto toByte = [](float v) {
    // Below half a level is black exactly, so faint glows never tint the transparent background.
    return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f));
  };
  for (const Rgb& p : image.pixels) {
    // Bytes go blue, green, red, in the pixel order of BMP data; 127.5 rounds up to 128.
    bytes.push_back(toByte(p.b));
    bytes.push_back(toByte(p.g));
    bytes.push_back(toByte(p.r));
  }
  return bytes;
}

Mask growMask(const Mask& mask, int32_t radius) {
  Mask grown = mask;
  // The blur radius is half the growth radius, at least 1: radius 15 blurs with 7 over three
  // passes.
  blurMask(&grown, std::max(1, radius / 2), 3);
  // The remap sends 0.02 or less to 0 and 0.27 or more to 1, so the faint outer edge of the blur
  // becomes the new solid border.
  for (float& v : grown.values) v = std::clamp((v - 0.02f) * 4.0f, 0.0f, 1.0f);
  return grown;
}

void stampSparkle(Mask* mask, float cx, float cy, float size) {
  // The disc, 0.18 of the size in radius, fills the centre where the two spikes cross.
  stampDisc(mask, cx, cy, size * 0.18f);
  const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(cx - size - 1.0f)));
  const int32_t x1 = std::min(mask->width - 1, static_cast<int32_t>(std::ceil(cx + size + 1.0f)));
  const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(cy - size - 1.0f)));
  const int32_t y1 = std::min(mask->height - 1, static_cast<int32_t>(std::ceil(cy + size + 1.0f)));
  // A spike along one axis: thinner and fainter the further it reaches.
  auto spike = [size](float along, float across) {
    // reach runs from 1 at the centre to 0 at distance size. With size 10, along = 5 gives reach
    // 0.5 and half-width max(0.35, 0.35) = 0.35; at the centre it is 0.7.
    const float reach = std::max(0.0f, 1.0f - std::abs(along) / size);
    const float halfWidth = std::max(0.35f, size * 0.07f * reach);
    return reach * std::clamp(halfWidth - std::abs(across) + 0.5f, 0.0f, 1.0f);
  };
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float dy = static_cast<float>(y) + 0.5f - cy;
      // Swapping the arguments turns the horizontal spike into the vertical one; the max joins the
      // two into a cross.
      const float v = std::max(spike(dx, dy), spike(dy, dx));
      mask->at(x, y) = std::max(mask->at(x, y), v);
    }
  }
}
