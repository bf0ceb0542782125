// The wobble cross-fade: per-call step, sample offsets, and the in-place blend.
#include "fx/wobble_blend.h"

#include <algorithm>
#include <cstring>

#include "platform/surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

float WobbleBlend::previousTime = 0.0f;

namespace {

constexpr float kFirstStep = 0.02f;  // the step of a first call, when there is no previous time
constexpr float kStepPad = 0.01f;    // added to the time since the previous call
constexpr double kReach = 1.2;       // the sample lies c * 1.2 of the way to the point
constexpr int32_t kLanes = 4;        // pixels blended at once in the fast pass
constexpr int32_t kBatches = kScreenWidth / kLanes;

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

// One row by the serial loop, clamping every sample index into 0..last.
void blendRowClamped(uint8_t* bits, int32_t rowStart, int32_t shift, const int32_t* columnShift, int32_t last) {
  for (int32_t q = 0; q < kScreenWidth; ++q) {
    blendAt(bits, rowStart + q, std::clamp(rowStart + shift + columnShift[q], 0, last));
  }
}

#if defined(__SSE2__)
// Four pixels f mixed with four samples g, channel by channel; top bytes cleared.
inline __m128i blendFour(__m128i f, __m128i g) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i multiplier = _mm_set1_epi16(static_cast<short>(static_cast<uint16_t>(kBlendMultiplier)));
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(f, zero), _mm_unpacklo_epi8(g, zero));
  __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(f, zero), _mm_unpackhi_epi8(g, zero));
  low = _mm_srli_epi16(_mm_mulhi_epu16(low, multiplier), 1);
  high = _mm_srli_epi16(_mm_mulhi_epu16(high, multiplier), 1);
  return _mm_and_si128(_mm_packus_epi16(low, high), colour);
}
#endif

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

void WobbleBlend::fillOffsets(double c, int32_t x, int32_t y) {
  // A column's offset does not depend on its row: work out one row and copy it down.
  int8_t columns[kScreenWidth];
  for (int32_t q = 0; q < kScreenWidth; ++q) columns[q] = wobbleOffset(x - q, c);
  for (int32_t r = 0; r < kScreenHeight; ++r) {
    std::memcpy(offsetX.data() + r * kScreenWidth, columns, sizeof columns);
    std::memset(offsetY.data() + r * kScreenWidth, static_cast<uint8_t>(wobbleOffset(y - r, c)), kScreenWidth);
  }
}

Status WobbleBlend::apply(Surface* picture, float t, int32_t x, int32_t y) { return pass(picture, t, x, y, false); }

Status WobbleBlend::applyReference(Surface* picture, float t, int32_t x, int32_t y) {
  return pass(picture, t, x, y, true);
}

Status WobbleBlend::pass(Surface* picture, float t, int32_t x, int32_t y, bool reference) {
  fillOffsets(nextStep(t), x, y);
  if (!picture || picture->width() < kScreenWidth || picture->height() < kScreenHeight) return E_INVALIDARG;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status status = picture->lock(&bits, &pitch);
  if (failed(status)) return status;
  if (reference) {
    wobblePixelsReference(bits, pitch, offsetX.data(), offsetY.data());
  } else {
    int8_t rows[kScreenHeight];
    for (int32_t r = 0; r < kScreenHeight; ++r) rows[r] = offsetY[r * kScreenWidth];
    wobblePixels(bits, pitch, offsetX.data(), rows);
  }
  picture->unlock();
  return S_OK;
}

void wobblePixelsReference(uint8_t* bits, int32_t pitch, const int8_t* offsetX, const int8_t* offsetY) {
  const int32_t p = pitch / kPixelBytes;
  // A sample is never read outside the picture: its index is held within the 240 rows.
  const int32_t last = p * kScreenHeight - 1;
  for (int32_t r = 0; r < kScreenHeight; ++r) {
    for (int32_t q = 0; q < kScreenWidth; ++q) {
      int32_t i = r * kScreenWidth + q;
      int32_t own = r * p + q;
      int32_t sample = std::clamp(own + offsetY[i] * p + offsetX[i], 0, last);
      uint8_t* f = bits + static_cast<size_t>(own) * kPixelBytes;
      const uint8_t* g = bits + static_cast<size_t>(sample) * kPixelBytes;
      for (int32_t channel = 0; channel < 3; ++channel) {
        f[channel] = static_cast<uint8_t>(blendChannel(f[channel], g[channel]));
      }
      f[3] = 0;
    }
  }
}

void wobblePixels(uint8_t* bits, int32_t pitch, const int8_t* columnOffsets, const int8_t* rowOffsets) {
  const int32_t p = pitch / kPixelBytes;
  const int32_t last = p * kScreenHeight - 1;
  // Per column: where its sample lies within a row, and whether a batch holds a pixel whose
  // sample is an earlier pixel of the same batch (only possible in a row with no vertical
  // offset); such a batch goes pixel by pixel so it reads the values already rewritten.
  int32_t columnShift[kScreenWidth];
  bool batchDependent[kBatches] = {};
  for (int32_t q = 0; q < kScreenWidth; ++q) {
    int32_t ox = columnOffsets[q];
    columnShift[q] = q + ox;
    int32_t lane = q % kLanes;
    if (ox < 0 && ox >= -lane) batchDependent[q / kLanes] = true;
  }
  const int32_t minShift = *std::min_element(columnShift, columnShift + kScreenWidth);
  const int32_t maxShift = *std::max_element(columnShift, columnShift + kScreenWidth);

  for (int32_t r = 0; r < kScreenHeight; ++r) {
    const int32_t rowStart = r * p;
    const int32_t shift = rowOffsets[r] * p;
    const int32_t base = rowStart + shift;
    if (base + minShift < 0 || base + maxShift > last) {
      blendRowClamped(bits, rowStart, shift, columnShift, last);
      continue;
    }
    // With a vertical offset the sample is at least 192 pixels away: never in the same batch.
    const bool sameRow = shift == 0;
    uint8_t* row = bits + static_cast<size_t>(rowStart) * kPixelBytes;
    for (int32_t b = 0; b < kBatches; ++b) {
      const int32_t q = b * kLanes;
      if (sameRow && batchDependent[b]) {
        for (int32_t lane = 0; lane < kLanes; ++lane) blendAt(bits, rowStart + q + lane, base + columnShift[q + lane]);
        continue;
      }
#if defined(__SSE2__)
      auto sampleAt = [&](int32_t lane) {
        return static_cast<int>(loadPixel(bits + static_cast<size_t>(base + columnShift[q + lane]) * kPixelBytes));
      };
      __m128i g = _mm_set_epi32(sampleAt(3), sampleAt(2), sampleAt(1), sampleAt(0));
      __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + q * kPixelBytes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + q * kPixelBytes), blendFour(f, g));
#else
      for (int32_t lane = 0; lane < kLanes; ++lane) blendAt(bits, rowStart + q + lane, base + columnShift[q + lane]);
#endif
    }
  }
}
