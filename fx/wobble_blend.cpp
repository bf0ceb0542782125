// The wobble cross-fade: per-call step, sample offsets, and the in-place blend.
#include "fx/wobble_blend.h"

#include <algorithm>
#include <cstring>

#include "platform/surface.h"

float WobbleBlend::previousTime = 0.0f;

namespace {

constexpr float kFirstStep = 0.02f;  // the step of a first call, when there is no previous time
constexpr float kStepPad = 0.01f;    // added to the time since the previous call
constexpr double kReach = 1.2;       // the sample lies c * 1.2 of the way to the point

// Each of blue, green and red: floor((f + g) * 100 / 201); the top byte is 0.
inline uint32_t blendPixel(uint32_t f, uint32_t g) {
  uint32_t blue = blendChannel(f & 0xFFu, g & 0xFFu);
  uint32_t green = blendChannel((f >> 8) & 0xFFu, (g >> 8) & 0xFFu);
  uint32_t red = blendChannel((f >> 16) & 0xFFu, (g >> 16) & 0xFFu);
  return blue | green << 8 | red << 16;
}

// Pixel own (a linear index with the pitch) mixed with pixel sample, in place.
inline void blendAt(uint8_t* bits, int32_t own, int32_t sample) {
  uint8_t* f = bits + static_cast<size_t>(own) * kPixelBytes;
  storePixel(f, blendPixel(loadPixel(f), loadPixel(bits + static_cast<size_t>(sample) * kPixelBytes)));
}

}  // namespace

int8_t wobbleOffset(int32_t distance, double c) {
  int32_t v = truncToInt(distance * c * kReach);
  return static_cast<int8_t>(static_cast<uint8_t>(v));  // the low 8 bits, two's complement
}

WobbleBlend::WobbleBlend() : offsetX(kScreenPixels, 0), offsetY(kScreenPixels, 0) {}

double WobbleBlend::nextStep(float t) {
  double c = previousTime == 0.0f ? static_cast<double>(kFirstStep)
                                  : static_cast<double>(t) - static_cast<double>(previousTime) + kStepPad;
  previousTime = t;
  return c;
}

void WobbleBlend::computeOffsets(double c, int32_t x, int32_t y) {
  for (int32_t q = 0; q < kScreenWidth; ++q) columnOffsets[q] = wobbleOffset(x - q, c);
  for (int32_t r = 0; r < kScreenHeight; ++r) rowOffsets[r] = wobbleOffset(y - r, c);
  spread = false;
}

void WobbleBlend::spreadOffsets() {
  if (spread) return;
  for (int32_t r = 0; r < kScreenHeight; ++r) {
    std::memcpy(offsetX.data() + r * kScreenWidth, columnOffsets, sizeof columnOffsets);
    std::memset(offsetY.data() + r * kScreenWidth, static_cast<uint8_t>(rowOffsets[r]), kScreenWidth);
  }
  spread = true;
}

const int8_t* WobbleBlend::sampleOffsetsX() {
  spreadOffsets();
  return offsetX.data();
}

const int8_t* WobbleBlend::sampleOffsetsY() {
  spreadOffsets();
  return offsetY.data();
}

Status WobbleBlend::apply(Surface* picture, float t, int32_t x, int32_t y) {
  computeOffsets(nextStep(t), x, y);
  if (!picture || picture->width() < kScreenWidth || picture->height() < kScreenHeight) return E_INVALIDARG;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status status = picture->lock(&bits, &pitch);
  if (failed(status)) return status;
  wobblePixels(bits, pitch, columnOffsets, rowOffsets);
  picture->unlock();
  return S_OK;
}

void wobblePixels(uint8_t* bits, int32_t pitch, const int8_t* columnOffsets, const int8_t* rowOffsets) {
  const int32_t p = pitch / kPixelBytes;
  // A sample is never read outside the picture: its index is held within the 240 rows.
  const int32_t last = p * kScreenHeight - 1;
  for (int32_t r = 0; r < kScreenHeight; ++r) {
    const int32_t rowStart = r * p;
    const int32_t sampleRow = rowStart + rowOffsets[r] * p;
    for (int32_t q = 0; q < kScreenWidth; ++q) {
      blendAt(bits, rowStart + q, std::clamp(sampleRow + q + columnOffsets[q], 0, last));
    }
  }
}
