// The back end's inner loops: one horizontal run of pixels with depth test, perspective-correct
// colour and texture coordinates, point-sampled wrap-addressed texel, and the write.
#pragma once

#include <cstdint>

#include "platform/raster/raster_target.h"

// Values at the span's first pixel and their steps per pixel. Pixel i takes start + i x step
// (never accumulated), so the fast and the reference loop compute the same bits.
struct SpanValues {
  float z;    // depth
  float rhw;  // 1 / w
  float uw, vw;
  float rw, gw, bw;
};

struct Span {
  uint32_t* color;  // first pixel of the run
  float* depth;     // its depth
  int32_t count;
  SpanValues start;
  SpanValues step;
};

// How a triangle's spans are drawn, chosen once per triangle.
struct SpanMode {
  const RasterTexture* texture;  // null: untextured
  bool depthTest;
};

// The fast loop (SSE2 where available) and the plain reference loop; both give the same bytes.
void drawSpan(const Span& span, const SpanMode& mode);
void drawSpanReference(const Span& span, const SpanMode& mode);
