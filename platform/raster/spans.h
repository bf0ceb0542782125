// The back end's inner loops: one horizontal run of pixels with depth test, perspective-correct
// colour and texture coordinates, point-sampled wrap-addressed texel, and the write.
#pragma once

#include <cstdint>

#include "platform/raster/raster_target.h"

// Values at the span's first pixel and their steps per pixel. Pixel i takes start + i x step
// (never accumulated), so the fast and the reference loop compute the same bits.
struct SpanValues {
  float z;       // depth
  float rhw;     // 1 / w
  float uw, vw;  // texture coordinates in texels (u x width, v x height), divided by w
  float rw, gw, bw;
};

// One row of a triangle: where it starts and its values at the first pixel.
struct Span {
  uint32_t* color;  // first pixel of the run
  float* depth;     // its depth
  int32_t count;
  SpanValues start;
};

// How a triangle's spans are drawn, chosen once per triangle.
struct SpanMode {
  const RasterTexture* texture;  // null: untextured
  bool depthTest;
  // All three vertices share one lit colour: it is used as is, not interpolated.
  bool flat;
  float flatR, flatG, flatB;
};

// Rows of one triangle: they share its steps per pixel and its mode.
struct SpanBatch {
  const Span* spans;
  int32_t count;
  SpanValues step;
};

using SpanFunction = void (*)(const SpanBatch& batch, const SpanMode& mode);

// Which fast loops may serve: the best the processor has (AVX2 or SSE2), or SSE2 only (tests).
enum class SpanLoops { Best, Sse2 };

// The fast loop for a mode; the plain reference loop gives the same bytes.
SpanFunction selectSpanFunction(const SpanMode& mode, SpanLoops loops = SpanLoops::Best);
void drawSpansReference(const SpanBatch& batch, const SpanMode& mode);
