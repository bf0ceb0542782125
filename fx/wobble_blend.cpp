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

// Four pixels gathered one by one. Whole-pixel loads also keep the reads of pixels stored a
// moment ago cheap, where a 16-byte load overlapping an earlier store would stall.
inline __m128i gatherFour(const uint8_t* bits, int32_t base, const int32_t* columnShift) {
  auto at = [&](int32_t lane) {
    return static_cast<int>(loadPixel(bits + static_cast<size_t>(base + columnShift[lane]) * kPixelBytes));
  };
  return _mm_setr_epi32(at(0), at(1), at(2), at(3));
}

// Four pixels f whose samples are the pixels d = 1..3 to their left in the same row (before
// holds those samples as the picture has them now, the pixels left of the batch already
// rewritten). A lane must mix with its sample's new value, so the blend is redone with the
// new values moved d lanes along until every lane has seen them.
inline __m128i blendFourChained(__m128i f, __m128i before, int32_t d) {
  const __m128i keep = d == 1 ? _mm_setr_epi32(-1, 0, 0, 0)
                              : (d == 2 ? _mm_setr_epi32(-1, -1, 0, 0) : _mm_setr_epi32(-1, -1, -1, 0));
  __m128i mixed = blendFour(f, before);
  for (int32_t done = d; done < kLanes; done += d) {
    __m128i moved = d == 1 ? _mm_slli_si128(mixed, 4) : (d == 2 ? _mm_slli_si128(mixed, 8) : _mm_slli_si128(mixed, 12));
    mixed = blendFour(f, _mm_or_si128(_mm_and_si128(before, keep), moved));
  }
  return mixed;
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

Status WobbleBlend::apply(Surface* picture, float t, int32_t x, int32_t y) { return pass(picture, t, x, y, false); }

Status WobbleBlend::applyReference(Surface* picture, float t, int32_t x, int32_t y) {
  return pass(picture, t, x, y, true);
}

Status WobbleBlend::pass(Surface* picture, float t, int32_t x, int32_t y, bool reference) {
  computeOffsets(nextStep(t), x, y);
  if (!picture || picture->width() < kScreenWidth || picture->height() < kScreenHeight) return E_INVALIDARG;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status status = picture->lock(&bits, &pitch);
  if (failed(status)) return status;
  if (reference) {
    spreadOffsets();
    wobblePixelsReference(bits, pitch, offsetX.data(), offsetY.data());
  } else {
    wobblePixels(bits, pitch, columnOffsets, rowOffsets);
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

namespace {

// How a batch of four columns is done, chosen once per pass for rows with and without a
// vertical offset.
enum class BatchKind : uint8_t {
  load,     // the four samples are consecutive pixels: one load
  gather,   // four separate samples
  chained,  // same row, every sample 1..3 pixels left: redone with the new values
  serial,   // same row, a mix of offsets reaching into the batch: pixel by pixel
};

struct BatchPlan {
  int32_t columnShift[kScreenWidth];  // where a column's sample lies along the row
  BatchKind otherRow[kBatches];
  BatchKind sameRow[kBatches];
  int32_t chainDistance[kBatches];
  int32_t loadRunEnd[kBatches];  // for a load batch, where its run of one contiguous sample block ends
  int32_t minShift;
  int32_t maxShift;
};

void planBatches(const int8_t* columnOffsets, BatchPlan* plan) {
  for (int32_t q = 0; q < kScreenWidth; ++q) plan->columnShift[q] = q + columnOffsets[q];
  for (int32_t b = 0; b < kBatches; ++b) {
    const int32_t q = b * kLanes;
    const int32_t first = columnOffsets[q];
    bool consecutive = true;
    bool uniform = true;
    bool readsBack = false;
    bool dependent = false;  // a lane's sample is an earlier lane of the same batch
    for (int32_t lane = 0; lane < kLanes; ++lane) {
      const int32_t ox = columnOffsets[q + lane];
      consecutive = consecutive && plan->columnShift[q + lane] == plan->columnShift[q] + lane;
      uniform = uniform && ox == first;
      readsBack = readsBack || ox < 0;
      dependent = dependent || (ox < 0 && ox >= -lane);
    }
    plan->otherRow[b] = consecutive ? BatchKind::load : BatchKind::gather;
    plan->chainDistance[b] = -first;
    if (dependent) {
      plan->sameRow[b] = uniform ? BatchKind::chained : BatchKind::serial;
    } else {
      plan->sameRow[b] = readsBack ? BatchKind::gather : plan->otherRow[b];
    }
  }
  for (int32_t b = kBatches - 1; b >= 0; --b) {
    const int32_t q = b * kLanes;
    const bool joinsNext = b + 1 < kBatches && plan->otherRow[b + 1] == BatchKind::load &&
                           plan->columnShift[q + kLanes] == plan->columnShift[q] + kLanes;
    plan->loadRunEnd[b] = joinsNext ? plan->loadRunEnd[b + 1] : b + 1;
  }
  plan->minShift = *std::min_element(plan->columnShift, plan->columnShift + kScreenWidth);
  plan->maxShift = *std::max_element(plan->columnShift, plan->columnShift + kScreenWidth);
}

}  // namespace

namespace {

// Batch b of one row, rewritten in place as the kind says.
[[gnu::always_inline]] inline void blendBatch(uint8_t* bits, int32_t rowStart, int32_t base, int32_t b, BatchKind kind,
                       const BatchPlan& plan) {
  const int32_t q = b * kLanes;
  const int32_t* columnShift = plan.columnShift + q;
#if defined(__SSE2__)
  uint8_t* own = bits + static_cast<size_t>(rowStart + q) * kPixelBytes;
  const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(own));
  __m128i mixed;
  switch (kind) {
    case BatchKind::load:
      mixed = blendFour(f, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                               bits + static_cast<size_t>(base + columnShift[0]) * kPixelBytes)));
      break;
    case BatchKind::gather:
      mixed = blendFour(f, gatherFour(bits, base, columnShift));
      break;
    case BatchKind::chained:
      mixed = blendFourChained(f, gatherFour(bits, base, columnShift), plan.chainDistance[b]);
      break;
    default:
      for (int32_t lane = 0; lane < kLanes; ++lane) blendAt(bits, rowStart + q + lane, base + columnShift[lane]);
      return;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(own), mixed);
#else
  (void)kind;
  for (int32_t lane = 0; lane < kLanes; ++lane) blendAt(bits, rowStart + q + lane, base + columnShift[lane]);
#endif
}

// Batches b .. end - 1 of a row whose samples are one contiguous block, in a row with a
// vertical offset (so no sample is a pixel of the run itself).
void blendLoadRun(uint8_t* bits, int32_t rowStart, int32_t base, int32_t b, int32_t end, const BatchPlan& plan) {
#if defined(__SSE2__)
  uint8_t* own = bits + static_cast<size_t>(rowStart + b * kLanes) * kPixelBytes;
  const uint8_t* sample = bits + static_cast<size_t>(base + plan.columnShift[b * kLanes]) * kPixelBytes;
  const int32_t bytes = (end - b) * kLanes * kPixelBytes;
  for (int32_t n = 0; n < bytes; n += kLanes * kPixelBytes) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(own + n));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + n));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(own + n), blendFour(f, g));
  }
#else
  for (; b < end; ++b) blendBatch(bits, rowStart, base, b, BatchKind::load, plan);
#endif
}

}  // namespace

void wobblePixels(uint8_t* bits, int32_t pitch, const int8_t* columnOffsets, const int8_t* rowOffsets) {
  const int32_t p = pitch / kPixelBytes;
  const int32_t last = p * kScreenHeight - 1;
  BatchPlan plan;
  planBatches(columnOffsets, &plan);
  // When every sample lies within its own row's columns, rows without a vertical offset read
  // only themselves: a run of them can go batch by batch across the rows, which keeps each
  // row's order but lets the rows' chains of dependent pixels overlap.
  const bool staysInRow = plan.minShift >= 0 && plan.maxShift < kScreenWidth;

  for (int32_t r = 0; r < kScreenHeight;) {
    const int32_t rowStart = r * p;
    const int32_t shift = rowOffsets[r] * p;
    const int32_t base = rowStart + shift;
    if (base + plan.minShift < 0 || base + plan.maxShift > last) {
      blendRowClamped(bits, rowStart, shift, plan.columnShift, last);
      ++r;
      continue;
    }
    if (shift == 0 && staysInRow) {
      int32_t end = r + 1;
      while (end < kScreenHeight && rowOffsets[end] == 0) ++end;
      for (int32_t b = 0; b < kBatches; ++b) {
        for (int32_t rr = r; rr < end; ++rr) blendBatch(bits, rr * p, rr * p, b, plan.sameRow[b], plan);
      }
      r = end;
      continue;
    }
    if (shift == 0) {
      for (int32_t b = 0; b < kBatches; ++b) blendBatch(bits, rowStart, base, b, plan.sameRow[b], plan);
      ++r;
      continue;
    }
    // With a vertical offset the sample is at least 192 pixels away, in a row that is either
    // all rewritten already or not touched yet: never inside the batch.
    for (int32_t b = 0; b < kBatches;) {
      if (plan.otherRow[b] == BatchKind::load) {
        blendLoadRun(bits, rowStart, base, b, plan.loadRunEnd[b], plan);
        b = plan.loadRunEnd[b];
      } else {
        blendBatch(bits, rowStart, base, b, plan.otherRow[b], plan);
        ++b;
      }
    }
    ++r;
  }
}
