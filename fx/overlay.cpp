// The additive overlay with its row and byte limits.
#include "fx/overlay.h"

#include <algorithm>

#include "fx/pixel_ops.h"
#include "platform/surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

Status addOverlay(Surface* target, Surface* picture, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Both are locked in turn, so they must be different surfaces.
  if (!target || !picture || target == picture) return E_INVALIDARG;
  // The pixel add writes rows to 239 and bytes to 1275 without checking the target's size.
  if (target->width() < kScreenWidth || target->height() < kScreenHeight) return E_INVALIDARG;
  // Cut to the picture so reads stay inside it: width 500 on a 100-pixel-wide picture becomes 100.
  width = std::min(width, picture->width());
  height = std::min(height, picture->height());
  SurfaceLock targetLock(target);
  if (!targetLock.ok()) return targetLock.status;
  SurfaceLock pictureLock(picture);
  if (!pictureLock.ok()) return pictureLock.status;
  addOverlayPixels(targetLock.bits, targetLock.pitch, pictureLock.bits, pictureLock.pitch, x, y, width, height);
  return S_OK;
}

void addOverlayPixelsReference(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch,
                               int32_t x, int32_t y, int32_t width, int32_t height) {
  for (int32_t pr = 0; pr < height; ++pr) {
    int64_t r = static_cast<int64_t>(y) + pr;
    if (r < 0 || r >= kScreenHeight) continue;
    uint8_t* dst = target + r * targetPitch;
    const uint8_t* src = picture + static_cast<int64_t>(pr) * picturePitch;
    for (int64_t b = 0; b < static_cast<int64_t>(width) * kPixelBytes; ++b) {
      int64_t count = static_cast<int64_t>(x) * kPixelBytes + b;
      // x = 318, width 2: bytes 1272..1279, of which 1276 on are skipped, so only pixel 318
      // changes.
      if (count < 0 || count >= kAddRowByteLimit) continue;
      dst[count] = addSaturate(dst[count], src[b]);
    }
  }
}

void addOverlayPixels(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch, int32_t x,
                      int32_t y, int32_t width, int32_t height) {
  // The byte window is worked out once for all rows: x = -3, width 10 gives start -12, first 12,
  // end 40, so picture pixels 3..9 land on screen pixels 0..6.
  const int64_t start = static_cast<int64_t>(x) * kPixelBytes;
  const int64_t first = std::max<int64_t>(0, -start);
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(width) * kPixelBytes, kAddRowByteLimit - start);
  // Empty when the block lies wholly left of the screen, starts at byte 1276 or later, or has no
  // width.
  if (first >= end) return;
  const int64_t bytes = end - first;
  // Only picture rows landing on screen rows 0..239: y = 230 with height 32 gives rows 0..9.
  const int64_t r0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
  const int64_t r1 = std::min<int64_t>(height, kScreenHeight - static_cast<int64_t>(y));
  for (int64_t pr = r0; pr < r1; ++pr) {
    uint8_t* dst = target + (y + pr) * targetPitch + start + first;
    const uint8_t* src = picture + pr * picturePitch + first;
    int64_t b = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time; the unsigned saturating byte add matches addSaturate.
    for (; b + 16 <= bytes; b += 16) {
      __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + b));
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + b), _mm_adds_epu8(t, p));
    }
#endif
    // The bytes left after the 16-byte steps, or every byte without SSE2.
    for (; b < bytes; ++b) dst[b] = addSaturate(dst[b], src[b]);
  }
}
