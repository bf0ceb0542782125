// Span loops: a plain per-pixel reference and SSE2 loops, one per mode, doing the same arithmetic
// four pixels at a time. Pixel: bytes B, G, R, X; lit colour 0..1; texel x lit rounded to 0..255.
// Without AVX2 the SSE2 loops hold the budget's 2 ms frame and its 3D line (>= 2x Mesa's software
// GL): a room frame 0.91-0.95 ms, 1.95-2.14x Mesa; the plain loop 2.1-2.2 ms, 0.85x (raster_bench).
#include "platform/raster/spans.h"

#include "platform/raster/span_variants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using span_detail::kMaxTexelCoordinate;
using span_detail::log2Of;
using span_detail::Shade;
using span_detail::wrap;

// floor(x) for |x| <= 2^22, as the SSE2 loop computes it (truncate, then step down).
int32_t floorToInt(float x) {
  int32_t t = static_cast<int32_t>(x);
  return static_cast<float>(t) > x ? t - 1 : t;
}

// max, then min, as the SSE instructions do them: a NaN comes out as low.
float clampLikeSse(float v, float low, float high) {
  const float above = v > low ? v : low;
  return above < high ? above : high;
}

float clampUnit(float v) { return clampLikeSse(v, 0.0f, 1.0f); }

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
uint32_t shadePixel(const Span& span, const SpanValues& d, const SpanMode& mode, float fi) {
  const SpanValues& s = span.start;
  const float w = 1.0f / (s.rhw + fi * d.rhw);
  float r = mode.flatR, g = mode.flatG, b = mode.flatB;
  if (!mode.flat) {
    r = clampUnit((s.rw + fi * d.rw) * w);
    g = clampUnit((s.gw + fi * d.gw) * w);
    b = clampUnit((s.bw + fi * d.bw) * w);
  }
  const RasterTexture* texture = mode.texture;
  if (!texture) return channel(b, 0) | channel(g, 8) | channel(r, 16);
  float tu = clampLikeSse((s.uw + fi * d.uw) * w, -kMaxTexelCoordinate, kMaxTexelCoordinate);
  float tv = clampLikeSse((s.vw + fi * d.vw) * w, -kMaxTexelCoordinate, kMaxTexelCoordinate);
  int32_t x = wrap(floorToInt(tu), texture->width);
  int32_t y = wrap(floorToInt(tv), texture->height);
  uint32_t texel = texture->texels[static_cast<std::ptrdiff_t>(y) * texture->pitch + x];
  return modulate(texel, 0, b) | modulate(texel, 8, g) | modulate(texel, 16, r);
}

#if defined(__SSE2__)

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

// Per-lane wrap for sizes that are not powers of two.
__m128i wrapLanes(__m128i t, int32_t size) {
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), t);
  for (int32_t& lane : lanes) lane = wrap(lane, size);
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

// The steps and texture of a triangle, splatted once for all its rows.
struct QuadSteps {
  __m128 dz, drhw, duw, dvw, drw, dgw, dbw;
  __m128 flatR, flatG, flatB;
  __m128i widthMask, heightMask;
  __m128i pitchShift;  // log2 of the pitch, for power-of-two textures
  const uint32_t* texels;
  std::ptrdiff_t pitch;
  int32_t textureWidth, textureHeight;
};

// The values at a row's first pixel, splatted.
struct QuadStart {
  __m128 z, rhw, uw, vw, rw, gw, bw;
};

QuadSteps quadSteps(const SpanValues& d, const SpanMode& mode) {
  QuadSteps k;
  k.dz = splat(d.z), k.drhw = splat(d.rhw), k.duw = splat(d.uw), k.dvw = splat(d.vw);
  k.drw = splat(d.rw), k.dgw = splat(d.gw), k.dbw = splat(d.bw);
  k.flatR = splat(mode.flatR), k.flatG = splat(mode.flatG), k.flatB = splat(mode.flatB);
  const RasterTexture* t = mode.texture;
  k.texels = t ? t->texels : nullptr;
  k.pitch = t ? t->pitch : 0;
  k.textureWidth = t ? t->width : 1;
  k.textureHeight = t ? t->height : 1;
  k.widthMask = _mm_set1_epi32(k.textureWidth - 1);
  k.heightMask = _mm_set1_epi32(k.textureHeight - 1);
  k.pitchShift = _mm_cvtsi32_si128(log2Of(static_cast<int32_t>(k.pitch)));
  return k;
}

template <Shade kShade>
QuadStart quadStart(const SpanValues& s) {
  QuadStart q;
  q.z = splat(s.z), q.rhw = splat(s.rhw), q.uw = splat(s.uw), q.vw = splat(s.vw);
  if (kShade == Shade::Gouraud) q.rw = splat(s.rw), q.gw = splat(s.gw), q.bw = splat(s.bw);
  return q;
}

// The first n (1 to 3) lanes from memory, the rest zero; no byte past them is read.
__m128 loadPartial(const float* p, int32_t n) {
  if (n == 1) return _mm_load_ss(p);
  // A 64-bit load that allows any alignment.
  const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  return n == 2 ? low : _mm_movelh_ps(low, _mm_load_ss(p + 2));
}

// Stores the first n (1 to 3) lanes.
void storePartial(float* p, __m128 v, int32_t n) {
  if (n == 1) {
    _mm_store_ss(p, v);
    return;
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
  if (n == 3) _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

// Four pixels at fi (their indices in the span), kept where pass is set; depth and colour
// come in and go out as registers.
template <bool kDepthTest, bool kTextured, bool kPowerOfTwo, Shade kShade>
inline void shadeQuad(const QuadSteps& k, const QuadStart& q, __m128 fi, __m128 pass, __m128& depth, __m128i& color) {
  const __m128 z = _mm_add_ps(q.z, _mm_mul_ps(fi, k.dz));
  if (kDepthTest) {
    pass = _mm_and_ps(pass, _mm_cmple_ps(z, depth));
    if (_mm_movemask_ps(pass) == 0) return;
    depth = _mm_or_ps(_mm_and_ps(pass, z), _mm_andnot_ps(pass, depth));
  }
  const __m128 zero = _mm_setzero_ps(), one = splat(1.0f);
  const __m128 w = _mm_div_ps(one, _mm_add_ps(q.rhw, _mm_mul_ps(fi, k.drhw)));
  __m128 r = k.flatR, g = k.flatG, b = k.flatB;
  if (kShade == Shade::Gouraud) {
    r = clamp(_mm_mul_ps(_mm_add_ps(q.rw, _mm_mul_ps(fi, k.drw)), w), zero, one);
    g = clamp(_mm_mul_ps(_mm_add_ps(q.gw, _mm_mul_ps(fi, k.dgw)), w), zero, one);
    b = clamp(_mm_mul_ps(_mm_add_ps(q.bw, _mm_mul_ps(fi, k.dbw)), w), zero, one);
  }
  __m128i pixels;
  if (kTextured) {
    const __m128 low = splat(-kMaxTexelCoordinate), high = splat(kMaxTexelCoordinate);
    const __m128 tu = clamp(_mm_mul_ps(_mm_add_ps(q.uw, _mm_mul_ps(fi, k.duw)), w), low, high);
    const __m128 tv = clamp(_mm_mul_ps(_mm_add_ps(q.vw, _mm_mul_ps(fi, k.dvw)), w), low, high);
    __m128i tx = floorToInt(tu), ty = floorToInt(tv);
    __m128i index;
    if (kPowerOfTwo) {
      // Rows of a power-of-two pitch: the index is (y << shift) | x.
      index =
          _mm_or_si128(_mm_sll_epi32(_mm_and_si128(ty, k.heightMask), k.pitchShift), _mm_and_si128(tx, k.widthMask));
    } else {
      alignas(16) int32_t xs[4];
      alignas(16) int32_t ys[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(xs), wrapLanes(tx, k.textureWidth));
      _mm_store_si128(reinterpret_cast<__m128i*>(ys), wrapLanes(ty, k.textureHeight));
      index =
          _mm_setr_epi32(static_cast<int32_t>(ys[0] * k.pitch + xs[0]), static_cast<int32_t>(ys[1] * k.pitch + xs[1]),
                         static_cast<int32_t>(ys[2] * k.pitch + xs[2]), static_cast<int32_t>(ys[3] * k.pitch + xs[3]));
    }
    // Lanes that are not written fetch texel 0, which stays in cache, instead of a far one.
    index = _mm_and_si128(index, _mm_castps_si128(pass));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    const uint32_t* t = k.texels;
    const __m128i texels = _mm_setr_epi32(static_cast<int32_t>(t[at[0]]), static_cast<int32_t>(t[at[1]]),
                                          static_cast<int32_t>(t[at[2]]), static_cast<int32_t>(t[at[3]]));
    if (kShade == Shade::White) {
      // texel x 1, rounded, is the texel itself.
      pixels = _mm_and_si128(texels, _mm_set1_epi32(0x00FFFFFF));
    } else {
      pixels = _mm_or_si128(
          _mm_or_si128(roundProduct(channelOf(texels, 0), b), _mm_slli_epi32(roundProduct(channelOf(texels, 8), g), 8)),
          _mm_slli_epi32(roundProduct(channelOf(texels, 16), r), 16));
    }
  } else {
    const __m128 full = splat(255.0f);
    pixels = _mm_or_si128(_mm_or_si128(roundProduct(b, full), _mm_slli_epi32(roundProduct(g, full), 8)),
                          _mm_slli_epi32(roundProduct(r, full), 16));
  }
  const __m128i keep = _mm_castps_si128(pass);
  color = _mm_or_si128(_mm_and_si128(keep, pixels), _mm_andnot_si128(keep, color));
}

// Every row of a triangle: whole quads in place, the last 1 to 3 pixels of a row through
// partial loads and stores, so nothing beyond the row's run is read or written.
template <bool kDepthTest, bool kTextured, bool kPowerOfTwo, Shade kShade>
void spansSse(const SpanBatch& batch, const SpanMode& mode) {
  const QuadSteps k = quadSteps(batch.step, mode);
  const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  const __m128 four = splat(4.0f);
  const __m128 firstLanes = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
  for (int32_t row = 0; row < batch.count; ++row) {
    const Span& span = batch.spans[row];
    const QuadStart q = quadStart<kShade>(span.start);
    __m128 fi = firstLanes;
    int32_t i = 0;
    for (; i + 4 <= span.count; i += 4, fi = _mm_add_ps(fi, four)) {
      float* depthAt = span.depth + i;
      __m128i* colorAt = reinterpret_cast<__m128i*>(span.color + i);
      __m128 depth = kDepthTest ? _mm_loadu_ps(depthAt) : _mm_setzero_ps();
      __m128i color = _mm_loadu_si128(colorAt);
      shadeQuad<kDepthTest, kTextured, kPowerOfTwo, kShade>(k, q, fi, all, depth, color);
      if (kDepthTest) _mm_storeu_ps(depthAt, depth);
      _mm_storeu_si128(colorAt, color);
    }
    const int32_t left = span.count - i;
    if (left == 0) continue;
    float* depthAt = span.depth + i;
    float* colorAt = reinterpret_cast<float*>(span.color + i);
    __m128 depth = kDepthTest ? loadPartial(depthAt, left) : _mm_setzero_ps();
    __m128i color = _mm_castps_si128(loadPartial(colorAt, left));
    const __m128 lanes = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(left)));
    shadeQuad<kDepthTest, kTextured, kPowerOfTwo, kShade>(k, q, fi, lanes, depth, color);
    if (kDepthTest) storePartial(depthAt, depth, left);
    storePartial(colorAt, _mm_castsi128_ps(color), left);
  }
}

struct SseSpans {
  template <bool kDepthTest, bool kTextured, bool kPowerOfTwo, Shade kShade>
  static void draw(const SpanBatch& batch, const SpanMode& mode) {
    spansSse<kDepthTest, kTextured, kPowerOfTwo, kShade>(batch, mode);
  }
};

#endif

}  // namespace

void drawSpansReference(const SpanBatch& batch, const SpanMode& mode) {
  for (int32_t row = 0; row < batch.count; ++row) {
    const Span& span = batch.spans[row];
    for (int32_t i = 0; i < span.count; ++i) {
      const float fi = static_cast<float>(i);
      const float z = span.start.z + fi * batch.step.z;
      if (mode.depthTest) {
        if (!(z <= span.depth[i])) continue;
        span.depth[i] = z;
      }
      span.color[i] = shadePixel(span, batch.step, mode, fi);
    }
  }
}

SpanFunction selectSpanFunction(const SpanMode& mode, SpanLoops loops) {
  if (loops == SpanLoops::Best) {
    if (SpanFunction avx2 = span_detail::selectAvx2SpanFunction(mode)) return avx2;
  }
#if defined(__SSE2__)
  return span_detail::chooseSpanVariant<SseSpans>(mode);
#else
  (void)mode;
  return drawSpansReference;
#endif
}
