// The front end of the rasterizer: transforms indexed triangles to clip space, lights the
// vertices they use, rejects and clips them, and hands screen triangles to the back end.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d_types.h"
#include "platform/raster/lighting.h"
#include "platform/raster/raster_target.h"
#include "platform/raster/raster_vertex.h"

// Everything the front end needs from the device's state for one draw.
struct FrontEndState {
  Matrix worldViewProjection;
  Matrix world;
  float normalMatrix[9];  // inverse transpose of world's 3x3, rows
  bool lightingOn = true;
  LightingSetup lighting;
  // Viewport: screen = offset + scale * ndc (y scale negative: y down), depth = minZ + zScale * ndc z.
  float offsetX, offsetY, scaleX, scaleY, minZ, zScale;
  uint32_t cullMode;
};

// The vertex layout of a draw: position, then an optional normal and texture pair.
struct VertexLayout {
  uint32_t stride;
  int32_t normalOffset;  // floats from the start, or -1
  int32_t uvOffset;      // floats from the start, or -1
};

// Position in clip space and (once the vertex is shaded) its lit colour and uv.
struct ClipVertex {
  float x, y, z, w;
  float r, g, b;
  float u, v;
};

class FrontEnd {
 public:
  // Draws indexCount / 3 triangles; triangles naming a vertex at or beyond vertexCount are skipped.
  void drawTriangles(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                     const float* vertices, const VertexLayout& layout, uint32_t vertexCount, const uint16_t* indices,
                     uint32_t indexCount);

 private:
  void prepareVertices(const FrontEndState& state, const float* vertices, const VertexLayout& layout,
                       uint32_t vertexCount);
  void shadeVertex(const FrontEndState& state, const float* vertices, const VertexLayout& layout, uint32_t index);
  void drawClipped(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                   const ClipVertex* corners[3]);
  void emitTriangle(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                    const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  void emitProjected(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                     const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);

  std::vector<ClipVertex> clipVertices;
  std::vector<uint16_t> outcodes;
  std::vector<uint8_t> shaded;
  // Screen vertices of the shaded vertices that need no clipping, projected once.
  std::vector<RasterVertex> projected;
};
