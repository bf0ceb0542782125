// The back end's triangle setup: edges and attribute gradients of one screen triangle, then
// its spans row by row, filled by the top-left rule with pixel centres at integer coordinates.
#pragma once

#include "platform/raster/raster_target.h"
#include "platform/raster/raster_vertex.h"
#include "platform/raster/spans.h"

// Draws triangle (a, b, c) into target, inside target.clip; either winding.
void drawTriangle(const RasterTarget& target, const RasterTexture& texture, const RasterVertex& a,
                  const RasterVertex& b, const RasterVertex& c, SpanLoops loops = SpanLoops::Best);

// The same with every span drawn by the reference loop, for tests.
void drawTriangleReference(const RasterTarget& target, const RasterTexture& texture, const RasterVertex& a,
                           const RasterVertex& b, const RasterVertex& c);
