// One glowing particle: motion by state, and the additive draw with its brightness offset.
#include "fx/particle.h"

#include <algorithm>
#include <cmath>

#include "fx/pixel_ops.h"
#include "platform/random.h"
#include "platform/surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kGravity = 0.3;
constexpr double kDegreesToRadians = 0.0174533;
constexpr double kTurnDegrees = 3.0;
constexpr double kCircleSpeed = 2.0;
constexpr double kJitterStep = 0.0625;  // a jitter of rand() % 64 sixteenths, less 2 pixels
constexpr double kJitterShift = 2.0;
constexpr double kEnergyLossGravity = 0.64;
constexpr double kEnergyLossCircle = 0.12;
constexpr double kEnergyLossJitter = 0.5;
constexpr double kEnergyLossStill = 1.0;
constexpr int32_t kPictureRowBytes = kParticleSize * kPixelBytes;

float jitter(float v) { return static_cast<float>(v + (randomNext() % 64) * kJitterStep - kJitterShift); }

// The part of picture row bytes 0..127 that lands inside target bytes 0..1275 of a row.
bool clippedByteRange(int32_t pixelX, int32_t* first, int32_t* end) {
  int64_t start = static_cast<int64_t>(pixelX) * kPixelBytes;
  int64_t b0 = std::max<int64_t>(0, -start);
  int64_t b1 = std::min<int64_t>(kPictureRowBytes, kAddRowByteLimit - start);
  if (b0 >= b1) return false;
  *first = static_cast<int32_t>(b0);
  *end = static_cast<int32_t>(b1);
  return true;
}

// One byte of the draw: v = picture + offset; a positive v is added, saturating.
inline uint8_t addOffsetByte(uint8_t target, uint8_t picture, int32_t offset) {
  int32_t v = picture + offset;
  return v > 0 ? addSaturate(target, v) : target;
}

}  // namespace

void Particle::move() {
  switch (state) {
    case 0:
      energy = static_cast<float>(energy - kEnergyLossGravity);
      vy = static_cast<float>(vy + kGravity);
      x += vx;
      y += vy;
      break;
    case 1: {
      energy = static_cast<float>(energy - kEnergyLossCircle);
      vx = static_cast<float>(vx + kTurnDegrees);
      double a = vx * kDegreesToRadians;
      x = static_cast<float>(x + kCircleSpeed * std::cos(a));
      y = static_cast<float>(y + kCircleSpeed * std::sin(a));
      break;
    }
    case 3:
      energy = static_cast<float>(energy - kEnergyLossJitter);
      x = jitter(x);  // the x draw comes before the y draw
      y = jitter(y);
      break;
    default: energy = static_cast<float>(energy - kEnergyLossStill); break;
  }
  pixelX = truncToInt(x);
  pixelY = truncToInt(y);
}

int32_t particleBrightnessOffset(float energy) {
  // Below 0 nothing shows and from 64 up every byte saturates: the offset says no more there.
  int32_t whole = std::clamp(truncToInt(energy), -1, 64);
  return 8 * whole - 255;
}

Status Particle::draw(Surface* target, Surface* picture) const {
  // The draw assumes a full screen target and a whole particle picture; anything smaller is
  // not drawn on rather than written past.
  if (!target || !picture) return E_INVALIDARG;
  if (target->width() < kScreenWidth || target->height() < kScreenHeight) return E_INVALIDARG;
  if (picture->width() < kParticleSize || picture->height() < kParticleSize) return E_INVALIDARG;
  SurfaceLock targetLock(target);
  if (!targetLock.ok()) return targetLock.status;
  SurfaceLock pictureLock(picture);
  if (!pictureLock.ok()) return pictureLock.status;
  drawParticlePixels(targetLock.bits, targetLock.pitch, pictureLock.bits, pictureLock.pitch, pixelX, pixelY,
                     particleBrightnessOffset(energy));
  return S_OK;
}

void drawParticlePixelsReference(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch,
                                 int32_t pixelX, int32_t pixelY, int32_t offset) {
  for (int32_t r = 0; r < kParticleSize; ++r) {
    int64_t ty = static_cast<int64_t>(pixelY) + r;
    if (ty < 0 || ty >= kScreenHeight) continue;
    uint8_t* dst = target + ty * targetPitch;
    const uint8_t* src = picture + static_cast<int64_t>(r) * picturePitch;
    for (int32_t b = 0; b < kPictureRowBytes; ++b) {
      int64_t count = static_cast<int64_t>(pixelX) * kPixelBytes + b;
      if (count < 0 || count >= kAddRowByteLimit) continue;
      dst[count] = addOffsetByte(dst[count], src[b], offset);
    }
  }
}

void drawParticlePixels(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch,
                        int32_t pixelX, int32_t pixelY, int32_t offset) {
  int32_t first = 0;
  int32_t end = 0;
  if (!clippedByteRange(pixelX, &first, &end)) return;
  const int32_t bytes = end - first;
  const int64_t targetStart = static_cast<int64_t>(pixelX) * kPixelBytes + first;
  const int64_t r0 = std::max<int64_t>(0, -static_cast<int64_t>(pixelY));
  const int64_t r1 = std::min<int64_t>(kParticleSize, kScreenHeight - static_cast<int64_t>(pixelY));
#if defined(__SSE2__)
  // min(255, t + max(0, p + offset)) as t + ((p - darken) + brighten), each step saturating:
  // one of darken and brighten is 0, and both saturations agree with the one at the end.
  const int32_t darken = std::min(std::max(-offset, 0), 255);
  const int32_t brighten = std::min(std::max(offset, 0), 255);
  const __m128i darkenBytes = _mm_set1_epi8(static_cast<char>(darken));
  const __m128i brightenBytes = _mm_set1_epi8(static_cast<char>(brighten));
#endif
  for (int64_t r = r0; r < r1; ++r) {
    uint8_t* dst = target + (pixelY + r) * targetPitch + targetStart;
    const uint8_t* src = picture + r * picturePitch + first;
    int32_t b = 0;
#if defined(__SSE2__)
    for (; b + 16 <= bytes; b += 16) {
      __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + b));
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + b));
      __m128i add = _mm_adds_epu8(_mm_subs_epu8(p, darkenBytes), brightenBytes);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + b), _mm_adds_epu8(t, add));
    }
#endif
    for (; b < bytes; ++b) dst[b] = addOffsetByte(dst[b], src[b], offset);
  }
}
