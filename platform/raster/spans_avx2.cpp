// AVX2 span loops: eight pixels at a time with masked loads, stores and texel gathers, doing
// the same arithmetic as the reference loop. Chosen at run time on processors with AVX2.
// They serve the budget's 3D line (>= 2x Mesa's software GL): a room frame 0.67-0.71 ms, 2.7-3.1x
// Mesa; with SSE2 alone 0.91-0.95 ms, 1.95-2.14x, at the line; plain 2.1-2.2 ms (raster_bench).
#include "platform/raster/span_variants.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZOT_SPANS_AVX2 1
#include <immintrin.h>
#endif

namespace span_detail {

#if defined(ZOT_SPANS_AVX2)

namespace {

#define ZOT_AVX2 __attribute__((target("avx2")))

// The steps and texture of a triangle, splatted once for all its rows.
struct OctSteps {
  __m256 dz, drhw, duw, dvw, drw, dgw, dbw;
  __m256 flatR, flatG, flatB;
  __m256i widthMask, heightMask, pitch;
  __m128i pitchShift;
  const int* texels;
  int32_t textureWidth, textureHeight;
};

// The values at a row's first pixel, splatted.
struct OctStart {
  __m256 z, rhw, uw, vw, rw, gw, bw;
};

ZOT_AVX2 inline __m256 splat8(float v) { return _mm256_set1_ps(v); }

// max, then min: a NaN comes out as low, as in the other loops.
ZOT_AVX2 inline __m256 clamp8(__m256 v, __m256 low, __m256 high) { return _mm256_min_ps(_mm256_max_ps(v, low), high); }

ZOT_AVX2 inline __m256 channelOf8(__m256i texels, int32_t shift) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(texels, shift), _mm256_set1_epi32(0xFF)));
}

ZOT_AVX2 inline __m256i roundProduct8(__m256 a, __m256 b) {
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(a, b), splat8(0.5f)));
}

// Per-lane wrap for sizes that are not powers of two.
ZOT_AVX2 inline __m256i wrapLanes8(__m256i t, int32_t size) {
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), t);
  for (int32_t& lane : lanes) lane = wrap(lane, size);
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

ZOT_AVX2 OctSteps octSteps(const SpanValues& d, const SpanMode& mode) {
  OctSteps k;
  k.dz = splat8(d.z), k.drhw = splat8(d.rhw), k.duw = splat8(d.uw), k.dvw = splat8(d.vw);
  k.drw = splat8(d.rw), k.dgw = splat8(d.gw), k.dbw = splat8(d.bw);
  k.flatR = splat8(mode.flatR), k.flatG = splat8(mode.flatG), k.flatB = splat8(mode.flatB);
  const RasterTexture* t = mode.texture;
  k.texels = t ? reinterpret_cast<const int*>(t->texels) : nullptr;
  k.textureWidth = t ? t->width : 1;
  k.textureHeight = t ? t->height : 1;
  const int32_t pitch = t ? t->pitch : 0;
  k.widthMask = _mm256_set1_epi32(k.textureWidth - 1);
  k.heightMask = _mm256_set1_epi32(k.textureHeight - 1);
  k.pitch = _mm256_set1_epi32(pitch);
  k.pitchShift = _mm_cvtsi32_si128(log2Of(pitch));
  return k;
}

template <Shade kShade>
ZOT_AVX2 inline OctStart octStart(const SpanValues& s) {
  OctStart q;
  q.z = splat8(s.z), q.rhw = splat8(s.rhw), q.uw = splat8(s.uw), q.vw = splat8(s.vw);
  if (kShade == Shade::Gouraud) q.rw = splat8(s.rw), q.gw = splat8(s.gw), q.bw = splat8(s.bw);
  return q;
}

// Eight pixels at fi (their indices in the span), kept where pass is set.
template <bool kDepthTest, bool kTextured, bool kPowerOfTwo, Shade kShade>
ZOT_AVX2 inline void shadeOct(const OctSteps& k, const OctStart& q, __m256 fi, __m256 pass, __m256& depth,
                              __m256i& color) {
  const __m256 z = _mm256_add_ps(q.z, _mm256_mul_ps(fi, k.dz));
  if (kDepthTest) {
    pass = _mm256_and_ps(pass, _mm256_cmp_ps(z, depth, _CMP_LE_OQ));
    if (_mm256_movemask_ps(pass) == 0) return;
    depth = _mm256_blendv_ps(depth, z, pass);
  }
  const __m256 zero = _mm256_setzero_ps(), one = splat8(1.0f);
  const __m256 w = _mm256_div_ps(one, _mm256_add_ps(q.rhw, _mm256_mul_ps(fi, k.drhw)));
  __m256 r = k.flatR, g = k.flatG, b = k.flatB;
  if (kShade == Shade::Gouraud) {
    r = clamp8(_mm256_mul_ps(_mm256_add_ps(q.rw, _mm256_mul_ps(fi, k.drw)), w), zero, one);
    g = clamp8(_mm256_mul_ps(_mm256_add_ps(q.gw, _mm256_mul_ps(fi, k.dgw)), w), zero, one);
    b = clamp8(_mm256_mul_ps(_mm256_add_ps(q.bw, _mm256_mul_ps(fi, k.dbw)), w), zero, one);
  }
  __m256i pixels;
  if (kTextured) {
    const __m256 low = splat8(-kMaxTexelCoordinate), high = splat8(kMaxTexelCoordinate);
    const __m256 tu = clamp8(_mm256_mul_ps(_mm256_add_ps(q.uw, _mm256_mul_ps(fi, k.duw)), w), low, high);
    const __m256 tv = clamp8(_mm256_mul_ps(_mm256_add_ps(q.vw, _mm256_mul_ps(fi, k.dvw)), w), low, high);
    const __m256i tx = _mm256_cvttps_epi32(_mm256_floor_ps(tu));
    const __m256i ty = _mm256_cvttps_epi32(_mm256_floor_ps(tv));
    __m256i index;
    if (kPowerOfTwo) {
      index = _mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(ty, k.heightMask), k.pitchShift),
                              _mm256_and_si256(tx, k.widthMask));
    } else {
      index = _mm256_add_epi32(_mm256_mullo_epi32(wrapLanes8(ty, k.textureHeight), k.pitch),
                               wrapLanes8(tx, k.textureWidth));
    }
    // Only the lanes written fetch their texel.
    const __m256i texels =
        _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), k.texels, index, _mm256_castps_si256(pass), 4);
    if (kShade == Shade::White) {
      pixels = _mm256_and_si256(texels, _mm256_set1_epi32(0x00FFFFFF));
    } else {
      pixels = _mm256_or_si256(_mm256_or_si256(roundProduct8(channelOf8(texels, 0), b),
                                               _mm256_slli_epi32(roundProduct8(channelOf8(texels, 8), g), 8)),
                               _mm256_slli_epi32(roundProduct8(channelOf8(texels, 16), r), 16));
    }
  } else {
    const __m256 full = splat8(255.0f);
    pixels = _mm256_or_si256(_mm256_or_si256(roundProduct8(b, full), _mm256_slli_epi32(roundProduct8(g, full), 8)),
                             _mm256_slli_epi32(roundProduct8(r, full), 16));
  }
  color = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(color), _mm256_castsi256_ps(pixels), pass));
}

// Every row of a triangle, eight pixels at a time; a row's last pixels through masked loads
// and stores, so nothing beyond its run is read or written.
template <bool kDepthTest, bool kTextured, bool kPowerOfTwo, Shade kShade>
ZOT_AVX2 void spansAvx2(const SpanBatch& batch, const SpanMode& mode) {
  const OctSteps k = octSteps(batch.step, mode);
  const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  const __m256 eight = splat8(8.0f);
  const __m256 firstLanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneNumbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int32_t row = 0; row < batch.count; ++row) {
    const Span& span = batch.spans[row];
    const OctStart q = octStart<kShade>(span.start);
    __m256 fi = firstLanes;
    for (int32_t i = 0; i < span.count; i += 8, fi = _mm256_add_ps(fi, eight)) {
      float* depthAt = span.depth + i;
      int* colorAt = reinterpret_cast<int*>(span.color + i);
      if (span.count - i >= 8) {
        __m256 depth = kDepthTest ? _mm256_loadu_ps(depthAt) : _mm256_setzero_ps();
        __m256i color = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colorAt));
        shadeOct<kDepthTest, kTextured, kPowerOfTwo, kShade>(k, q, fi, all, depth, color);
        if (kDepthTest) _mm256_storeu_ps(depthAt, depth);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colorAt), color);
      } else {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(span.count - i), laneNumbers);
        __m256 depth = kDepthTest ? _mm256_maskload_ps(depthAt, lanes) : _mm256_setzero_ps();
        __m256i color = _mm256_maskload_epi32(colorAt, lanes);
        shadeOct<kDepthTest, kTextured, kPowerOfTwo, kShade>(k, q, fi, _mm256_castsi256_ps(lanes), depth, color);
        if (kDepthTest) _mm256_maskstore_ps(depthAt, lanes, depth);
        _mm256_maskstore_epi32(colorAt, lanes, color);
      }
    }
  }
}

struct Avx2Spans {
  template <bool kDepthTest, bool kTextured, bool kPowerOfTwo, Shade kShade>
  static void draw(const SpanBatch& batch, const SpanMode& mode) {
    spansAvx2<kDepthTest, kTextured, kPowerOfTwo, kShade>(batch, mode);
  }
};

#undef ZOT_AVX2

}  // namespace

SpanFunction selectAvx2SpanFunction(const SpanMode& mode) {
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  return hasAvx2 ? chooseSpanVariant<Avx2Spans>(mode) : nullptr;
}

#else

SpanFunction selectAvx2SpanFunction(const SpanMode&) { return nullptr; }

#endif

}  // namespace span_detail
