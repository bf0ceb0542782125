// Float pictures the generators paint into (0..255 per channel) and coverage masks (0..1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb a, float s);
Rgb add(Rgb a, Rgb b);

// Colour at t on a gradient of stops given as (position, colour), positions rising.
struct GradientStop {
  float position;
  Rgb colour;
};
Rgb gradientAt(const GradientStop* stops, int32_t count, float t);

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Rgb> pixels;

  Image(int32_t w, int32_t h);
  Rgb& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Rgb& at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Mask {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<float> values;

  Mask(int32_t w, int32_t h);
  float& at(int32_t x, int32_t y) { return values[static_cast<size_t>(y) * width + x]; }
  float at(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
  // 0 outside the mask.
  float sample(int32_t x, int32_t y) const;
};

// Box blur of the given radius, repeated `passes` times (three passes look Gaussian).
void blurMask(Mask* mask, int32_t radius, int32_t passes);

// Paints colour over the image with the mask as opacity: p = p + (colour - p) * mask.
void paintOver(Image* image, const Mask& mask, Rgb colour);
// Adds colour times mask (light adds up; clamped only when stored).
void paintAdd(Image* image, const Mask& mask, Rgb colour);

// Averages factor x factor blocks into one pixel.
Image downsample(const Image& image, int32_t factor);
Mask downsampleMask(const Mask& mask, int32_t factor);

// Stamps an anti-aliased disc of radius r centred on (cx, cy) into the mask (max with what is there).
void stampDisc(Mask* mask, float cx, float cy, float r);
// Stamps an anti-aliased line segment of the given half-width (max with what is there).
void stampLine(Mask* mask, float x0, float y0, float x1, float y1, float halfWidth);

// 24-bit pixel bytes B, G, R rounded from the image, rows top to bottom.
std::vector<uint8_t> toBgrBytes(const Image& image);

// Soft growth of a shape by about `radius` pixels: a blur, then coverage ramps up from the
// faint edge of the blur, so the result is anti-aliased whatever the radius costs.
Mask growMask(const Mask& mask, int32_t radius);
// Stamps a four-pointed sparkle (a small disc and two fading spikes) into the mask.
void stampSparkle(Mask* mask, float cx, float cy, float size);
