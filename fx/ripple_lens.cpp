// The ripple lens: table, stamp into the displacement maps, displaced copy.
#include "fx/ripple_lens.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int8_t displacementX[kScreenPixels];
int8_t displacementY[kScreenPixels];

void clearDisplacementMaps() {
  std::memset(displacementX, 0, sizeof displacementX);
  std::memset(displacementY, 0, sizeof displacementY);
}

namespace {

constexpr int32_t kHalf = RippleLens::kSize / 2;  // the centre cell is (50, 50)
constexpr int32_t kRadius = 50;                   // the ripple ends at this distance
constexpr double kWaveStep = 0.0628;              // radians per pixel of distance
constexpr double kStrengthScale = 100.0;
constexpr int32_t kStrengthDivisor = 3;
constexpr int32_t kChunk = 16;  // pixels per map chunk tested at once in the fast apply

// a + b wrapping at 8 bits, as the map entries do.
inline int8_t addWrap(int8_t a, int8_t b) {
  return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint8_t>(a) + static_cast<uint8_t>(b)));
}

// Adds count table entries into a map row, wrapping.
void addRow(int8_t* map, const int8_t* table, int32_t count) {
  int32_t c = 0;
#if defined(__SSE2__)
  for (; c + 16 <= count; c += 16) {
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + c));
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(map + c), _mm_add_epi8(m, t));
  }
#endif
  for (; c < count; ++c) map[c] = addWrap(map[c], table[c]);
}

// True when both maps hold zero in the 16 entries from i.
inline bool chunkIsZero(int32_t i) {
#if defined(__SSE2__)
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(displacementX + i));
  __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(displacementY + i));
  __m128i any = _mm_or_si128(x, y);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
  for (int32_t k = 0; k < kChunk; ++k) {
    if (displacementX[i + k] != 0 || displacementY[i + k] != 0) return false;
  }
  return true;
#endif
}

}  // namespace

int32_t rippleStrength(int32_t d) { return static_cast<int32_t>(std::sin(d * kWaveStep) * kStrengthScale); }

RippleLens::RippleLens() {
  int32_t cell = 0;
  for (int32_t dy = -kHalf; dy < kHalf; ++dy) {
    for (int32_t dx = -kHalf; dx < kHalf; ++dx, ++cell) {
      int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
      int32_t s = rippleStrength(d);
      bool inside = d != 0 && d <= kRadius;
      // Integer divisions, truncating towards zero: the offsets point away from the centre.
      offsetX[cell] = static_cast<int8_t>(inside ? dx * s / (kStrengthDivisor * d) : 0);
      offsetY[cell] = static_cast<int8_t>(inside ? dy * s / (kStrengthDivisor * d) : 0);
    }
  }
}

void RippleLens::stamp(int32_t x, int32_t y) {
  // Cells right of column 319 or below row 239 are dropped; so are cells left of or above the
  // screen, which no caller makes.
  int32_t c0 = std::clamp(-x, 0, kSize);
  int32_t c1 = std::clamp(kScreenWidth - x, c0, kSize);
  int32_t r0 = std::clamp(-y, 0, kSize);
  int32_t r1 = std::clamp(kScreenHeight - y, r0, kSize);
  for (int32_t r = r0; r < r1; ++r) {
    int32_t at = (y + r) * kScreenWidth + x + c0;
    addRow(displacementX + at, offsetX.data() + r * kSize + c0, c1 - c0);
    addRow(displacementY + at, offsetY.data() + r * kSize + c0, c1 - c0);
  }
}

void RippleLens::stampReference(int32_t x, int32_t y) {
  for (int32_t r = 0; r < kSize; ++r) {
    for (int32_t c = 0; c < kSize; ++c) {
      int64_t sx = static_cast<int64_t>(x) + c;
      int64_t sy = static_cast<int64_t>(y) + r;
      if (sx < 0 || sy < 0 || sx >= kScreenWidth || sy >= kScreenHeight) continue;
      int64_t at = sy * kScreenWidth + sx;
      displacementX[at] = addWrap(displacementX[at], offsetX[r * kSize + c]);
      displacementY[at] = addWrap(displacementY[at], offsetY[r * kSize + c]);
    }
  }
}

Status RippleLens::apply(Surface* target, Surface* source) {
  if (!target || !source || target == source) {
    clearDisplacementMaps();
    return E_INVALIDARG;
  }
  bool fits = target->width() >= kScreenWidth && target->height() >= kScreenHeight && source->width() >= kScreenWidth &&
              source->height() >= kScreenHeight;
  if (!fits) {
    clearDisplacementMaps();
    return E_INVALIDARG;
  }
  SurfaceLock sourceLock(source);
  SurfaceLock targetLock(target);
  if (!sourceLock.ok() || !targetLock.ok()) {
    clearDisplacementMaps();  // a skipped frame must not leave its lens for the next one
    return sourceLock.ok() ? targetLock.status : sourceLock.status;
  }
  applyDisplacement(targetLock.bits, targetLock.pitch, sourceLock.bits, sourceLock.pitch);
  return S_OK;
}

void applyDisplacementReference(uint8_t* target, int32_t targetPitch, const uint8_t* source, int32_t sourcePitch) {
  const int64_t sp = sourcePitch / kPixelBytes;
  const int64_t tp = targetPitch / kPixelBytes;
  const int64_t n = sp * kScreenHeight;
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    for (int32_t x = 0; x < kScreenWidth; ++x) {
      int32_t i = y * kScreenWidth + x;
      int64_t k = (y * sp + x) + displacementY[i] * sp + displacementX[i];
      k = ((k % n) + n) % n;  // the index wraps through the whole picture
      storePixel(target + (y * tp + x) * kPixelBytes, loadPixel(source + k * kPixelBytes));
    }
  }
  clearDisplacementMaps();
}

void applyDisplacement(uint8_t* target, int32_t targetPitch, const uint8_t* source, int32_t sourcePitch) {
  const int32_t sp = sourcePitch / kPixelBytes;
  const int32_t tp = targetPitch / kPixelBytes;
  const int32_t n = sp * kScreenHeight;
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    uint8_t* dstRow = target + static_cast<size_t>(y) * tp * kPixelBytes;
    const int32_t sourceRow = y * sp;
    for (int32_t x = 0; x < kScreenWidth; x += kChunk) {
      const int32_t i = y * kScreenWidth + x;
      if (chunkIsZero(i)) {
        // No displacement: the source's own pixels, which never wrap.
        std::memcpy(dstRow + x * kPixelBytes, source + static_cast<size_t>(sourceRow + x) * kPixelBytes,
                    kChunk * kPixelBytes);
        continue;
      }
      for (int32_t k = 0; k < kChunk; ++k) {
        // |offset| < n, so one correction brings the index back into 0..n-1.
        int32_t at = sourceRow + x + k + displacementY[i + k] * sp + displacementX[i + k];
        at += at < 0 ? n : 0;
        at -= at >= n ? n : 0;
        storePixel(dstRow + (x + k) * kPixelBytes, loadPixel(source + static_cast<size_t>(at) * kPixelBytes));
      }
      // Leave the maps zero as they are read: the chunks skipped above are zero already.
      std::memset(displacementX + i, 0, kChunk);
      std::memset(displacementY + i, 0, kChunk);
    }
  }
}
