// Span loops: a plain per-pixel reference and an SSE2 loop doing the same arithmetic four
// pixels at a time. Pixel: bytes B, G, R, X; lit colour 0..1; texel x lit rounded to 0..255.
#include "platform/raster/spans.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Texel coordinates are clamped here before the conversion to integers: far beyond any
// texture, so wrapping still picks the same texel pattern, and always inside int32 range.
constexpr float kMaxTexelCoordinate = 4194304.0f;  // 2^22: floats are exact integers beyond 2^23

// floor(x) for |x| <= 2^22, as the SSE2 loop computes it (truncate, then step down).
int32_t floorToInt(float x) {
  int32_t t = static_cast<int32_t>(x);
  return static_cast<float>(t) > x ? t - 1 : t;
}

// Wraps a texel coordinate into 0..size-1.
int32_t wrap(int32_t t, int32_t size) {
  int32_t m = t % size;
  return m < 0 ? m + size : m;
}

float clampUnit(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// One channel: texel byte x lit, rounded.
uint32_t modulate(uint32_t texel, int32_t shift, float lit) {
  float c = static_cast<float>((texel >> shift) & 0xFFu);
  return static_cast<uint32_t>(static_cast<int32_t>(c * lit + 0.5f)) << shift;
}

// One channel of an untextured pixel: lit x 255, rounded.
uint32_t channel(float lit, int32_t shift) {
  return static_cast<uint32_t>(static_cast<int32_t>(lit * 255.0f + 0.5f)) << shift;
}

// Shades pixel i of the span (the depth test already passed).
uint32_t shadePixel(const Span& span, const SpanMode& mode, float fi) {
  const SpanValues& s = span.start;
  const SpanValues& d = span.step;
  const float w = 1.0f / (s.rhw + fi * d.rhw);
  const float r = clampUnit((s.rw + fi * d.rw) * w);
  const float g = clampUnit((s.gw + fi * d.gw) * w);
  const float b = clampUnit((s.bw + fi * d.bw) * w);
  const RasterTexture* texture = mode.texture;
  if (!texture) return channel(b, 0) | channel(g, 8) | channel(r, 16);
  const float width = static_cast<float>(texture->width);
  const float height = static_cast<float>(texture->height);
  float tu = std::min(std::max((s.uw + fi * d.uw) * w * width, -kMaxTexelCoordinate), kMaxTexelCoordinate);
  float tv = std::min(std::max((s.vw + fi * d.vw) * w * height, -kMaxTexelCoordinate), kMaxTexelCoordinate);
  int32_t x = wrap(floorToInt(tu), texture->width);
  int32_t y = wrap(floorToInt(tv), texture->height);
  uint32_t texel = texture->texels[static_cast<std::ptrdiff_t>(y) * texture->pitch + x];
  return modulate(texel, 0, b) | modulate(texel, 8, g) | modulate(texel, 16, r);
}

// Pixels first .. count-1 one at a time.
void spanTail(const Span& span, const SpanMode& mode, int32_t first) {
  for (int32_t i = first; i < span.count; ++i) {
    const float fi = static_cast<float>(i);
    const float z = span.start.z + fi * span.step.z;
    if (mode.depthTest) {
      if (!(z <= span.depth[i])) continue;
      span.depth[i] = z;
    }
    span.color[i] = shadePixel(span, mode, fi);
  }
}

#if defined(__SSE2__)

bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

__m128 splat(float v) { return _mm_set1_ps(v); }

__m128 clamp(__m128 v, __m128 low, __m128 high) { return _mm_min_ps(_mm_max_ps(v, low), high); }

// floor for lanes within +-2^22: truncate, then subtract 1 where the truncation went up.
__m128i floorToInt(__m128 x) {
  __m128i t = _mm_cvttps_epi32(x);
  __m128 up = _mm_cmpgt_ps(_mm_cvtepi32_ps(t), x);
  return _mm_add_epi32(t, _mm_castps_si128(up));  // true lanes are -1
}

// Channel bytes at shift as floats.
__m128 channelOf(__m128i texels, int32_t shift) {
  return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(texels, shift), _mm_set1_epi32(0xFF)));
}

// Rounded product of a 0..255 float and a 0..1 lit value, as an integer lane.
__m128i roundProduct(__m128 a, __m128 b) { return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(a, b), splat(0.5f))); }

// Four texels at wrapped coordinates: power-of-two sizes by mask, others per lane.
__m128i fetchTexels(const RasterTexture& texture, bool powerOfTwo, __m128i tx, __m128i ty) {
  alignas(16) int32_t xs[4];
  alignas(16) int32_t ys[4];
  if (powerOfTwo) {
    tx = _mm_and_si128(tx, _mm_set1_epi32(texture.width - 1));
    ty = _mm_and_si128(ty, _mm_set1_epi32(texture.height - 1));
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(xs), tx);
  _mm_store_si128(reinterpret_cast<__m128i*>(ys), ty);
  if (!powerOfTwo) {
    for (int32_t k = 0; k < 4; ++k) {
      xs[k] = wrap(xs[k], texture.width);
      ys[k] = wrap(ys[k], texture.height);
    }
  }
  const uint32_t* t = texture.texels;
  const std::ptrdiff_t pitch = texture.pitch;
  return _mm_set_epi32(static_cast<int32_t>(t[ys[3] * pitch + xs[3]]), static_cast<int32_t>(t[ys[2] * pitch + xs[2]]),
                       static_cast<int32_t>(t[ys[1] * pitch + xs[1]]), static_cast<int32_t>(t[ys[0] * pitch + xs[0]]));
}

void drawSpanSse(const Span& span, const SpanMode& mode) {
  const SpanValues& s = span.start;
  const SpanValues& d = span.step;
  const RasterTexture* texture = mode.texture;
  const bool powerOfTwo = texture && isPowerOfTwo(texture->width) && isPowerOfTwo(texture->height);
  const __m128 zero = _mm_setzero_ps(), one = splat(1.0f);
  const __m128 low = splat(-kMaxTexelCoordinate), high = splat(kMaxTexelCoordinate);
  const __m128 width = splat(texture ? static_cast<float>(texture->width) : 0.0f);
  const __m128 height = splat(texture ? static_cast<float>(texture->height) : 0.0f);
  __m128 fi = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
  const __m128 four = splat(4.0f);
  int32_t i = 0;
  for (; i + 4 <= span.count; i += 4, fi = _mm_add_ps(fi, four)) {
    const __m128 z = _mm_add_ps(splat(s.z), _mm_mul_ps(fi, splat(d.z)));
    __m128 pass = _mm_castsi128_ps(_mm_set1_epi32(-1));
    float* depth = span.depth + i;
    if (mode.depthTest) {
      const __m128 stored = _mm_loadu_ps(depth);
      pass = _mm_cmple_ps(z, stored);
      if (_mm_movemask_ps(pass) == 0) continue;
      _mm_storeu_ps(depth, _mm_or_ps(_mm_and_ps(pass, z), _mm_andnot_ps(pass, stored)));
    }
    const __m128 w = _mm_div_ps(one, _mm_add_ps(splat(s.rhw), _mm_mul_ps(fi, splat(d.rhw))));
    const __m128 r = clamp(_mm_mul_ps(_mm_add_ps(splat(s.rw), _mm_mul_ps(fi, splat(d.rw))), w), zero, one);
    const __m128 g = clamp(_mm_mul_ps(_mm_add_ps(splat(s.gw), _mm_mul_ps(fi, splat(d.gw))), w), zero, one);
    const __m128 b = clamp(_mm_mul_ps(_mm_add_ps(splat(s.bw), _mm_mul_ps(fi, splat(d.bw))), w), zero, one);
    __m128i pixels;
    if (texture) {
      const __m128 tu = clamp(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(splat(s.uw), _mm_mul_ps(fi, splat(d.uw))), w), width), low, high);
      const __m128 tv = clamp(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(splat(s.vw), _mm_mul_ps(fi, splat(d.vw))), w), height), low, high);
      const __m128i texels = fetchTexels(*texture, powerOfTwo, floorToInt(tu), floorToInt(tv));
      pixels = _mm_or_si128(
          _mm_or_si128(roundProduct(channelOf(texels, 0), b), _mm_slli_epi32(roundProduct(channelOf(texels, 8), g), 8)),
          _mm_slli_epi32(roundProduct(channelOf(texels, 16), r), 16));
    } else {
      const __m128 full = splat(255.0f);
      pixels = _mm_or_si128(_mm_or_si128(roundProduct(b, full), _mm_slli_epi32(roundProduct(g, full), 8)),
                            _mm_slli_epi32(roundProduct(r, full), 16));
    }
    __m128i* color = reinterpret_cast<__m128i*>(span.color + i);
    const __m128i keep = _mm_castps_si128(pass);
    const __m128i old = _mm_loadu_si128(color);
    _mm_storeu_si128(color, _mm_or_si128(_mm_and_si128(keep, pixels), _mm_andnot_si128(keep, old)));
  }
  spanTail(span, mode, i);
}

#endif

}  // namespace

void drawSpanReference(const Span& span, const SpanMode& mode) { spanTail(span, mode, 0); }

void drawSpan(const Span& span, const SpanMode& mode) {
#if defined(__SSE2__)
  drawSpanSse(span, mode);
#else
  spanTail(span, mode, 0);
#endif
}
