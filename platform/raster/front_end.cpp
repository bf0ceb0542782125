// The rasterizer's front end: transform, light, reject, clip, project.
#include "platform/raster/front_end.h"

#include <cstddef>

#include "platform/raster/clipper.h"
#include "platform/raster/triangle_setup.h"

namespace {

// Per-vertex state in shaded: a vertex is lit and given its uv only the first time a triangle that
// survives the reject tests uses it, so vertices used only by rejected faces are never lit.
constexpr uint8_t kUnshaded = 0;
constexpr uint8_t kShaded = 1;

// Row vector x matrix for a point (w = 1).
void transformPoint(const Matrix& m, float x, float y, float z, ClipVertex* out) {
  out->x = x * m._11 + y * m._21 + z * m._31 + m._41;
  out->y = x * m._12 + y * m._22 + z * m._32 + m._42;
  out->z = x * m._13 + y * m._23 + z * m._33 + m._43;
  out->w = x * m._14 + y * m._24 + z * m._34 + m._44;
}

// Perspective divide and viewport mapping of a vertex inside the guard band.
RasterVertex project(const FrontEndState& state, const ClipVertex& v) {
  const float rhw = 1.0f / v.w;
  return {state.offsetX + state.scaleX * (v.x * rhw),
          state.offsetY + state.scaleY * (v.y * rhw),
          state.minZ + state.zScale * (v.z * rhw),
          rhw,
          v.r,
          v.g,
          v.b,
          v.u,
          v.v};
}

// Whether the screen triangle is removed by the cull mode (y down: positive area is clockwise).
bool culled(uint32_t cullMode, const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  if (cullMode == D3DCULL_NONE) return false;
  const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  return cullMode == D3DCULL_CCW ? area < 0.0f : area > 0.0f;
}

}  // namespace

// Transforms every vertex to clip space and records its outcode; colour and uv are left for
// shadeVertex. All four arrays get vertexCount entries, so an index checked against vertexCount is
// inside each of them.
void FrontEnd::prepareVertices(const FrontEndState& state, const float* vertices, const VertexLayout& layout,
                               uint32_t vertexCount) {
  clipVertices.resize(vertexCount);
  outcodes.resize(vertexCount);
  // assign rather than resize: the vectors keep their contents between draws, so each flag must be
  // reset to unshaded for every draw.
  shaded.assign(vertexCount, kUnshaded);
  projected.resize(vertexCount);
  const Matrix& m = state.worldViewProjection;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    // stride counts floats, since p is a float pointer; the position is the first three floats of
    // each vertex.
    const float* p = vertices + static_cast<std::size_t>(i) * layout.stride;
    ClipVertex& v = clipVertices[i];
    transformPoint(m, p[0], p[1], p[2], &v);
    outcodes[i] = outcodeOf(v.x, v.y, v.z, v.w);
  }
}

// Needs prepareVertices to have run first: it reads the vertex's outcode and fills the colour and
// uv of a clip vertex that already holds its position.
void FrontEnd::shadeVertex(const FrontEndState& state, const float* vertices, const VertexLayout& layout,
                           uint32_t index) {
  const float* p = vertices + static_cast<std::size_t>(index) * layout.stride;
  ClipVertex& v = clipVertices[index];
  if (state.lightingOn) {
    const Matrix& w = state.world;
    // World-space position, with the same row-vector convention as transformPoint.
    const Vector position = {p[0] * w._11 + p[1] * w._21 + p[2] * w._31 + w._41,
                             p[0] * w._12 + p[1] * w._22 + p[2] * w._32 + w._42,
                             p[0] * w._13 + p[1] * w._23 + p[2] * w._33 + w._43};
    Vector normal = {0, 0, 0};
    // Without a normal, N.L is zero, so only the base and the lights' ambient terms reach the
    // colour.
    if (layout.normalOffset >= 0) {
      const float* n = p + layout.normalOffset;
      const float* nm = state.normalMatrix;
      // normalMatrix is read as three rows of three: component j of the result is n dotted with
      // column j.
      normal = {n[0] * nm[0] + n[1] * nm[3] + n[2] * nm[6], n[0] * nm[1] + n[1] * nm[4] + n[2] * nm[7],
                n[0] * nm[2] + n[1] * nm[5] + n[2] * nm[8]};
    }
    const LitColor lit = lightVertex(state.lighting, position, normal);
    v.r = lit.r;
    v.g = lit.g;
    v.b = lit.b;
  } else {
    // Unlit vertices without a colour of their own are white.
    v.r = v.g = v.b = 1.0f;
  }
  if (layout.uvOffset >= 0) {
    v.u = p[layout.uvOffset];
    v.v = p[layout.uvOffset + 1];
  } else {
    v.u = v.v = 0.0f;
  }
  shaded[index] = kShaded;
  // Only vertices needing no clipping get a cached screen position; the rest are projected after
  // clipping, as their w may be below kMinW.
  if ((outcodes[index] & kMustClipBits) == 0) projected[index] = project(state, v);
}

void FrontEnd::emitTriangle(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                            const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  // Clipped vertices are new points the cache does not hold, so they are projected here on every
  // use.
  emitProjected(state, target, texture, project(state, a), project(state, b), project(state, c));
}

void FrontEnd::emitProjected(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                             const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  // Culling uses the screen-space area after projection, so it sees the winding the viewer sees.
  if (culled(state.cullMode, a, b, c)) return;
  drawTriangle(target, texture, a, b, c);
}

void FrontEnd::drawClipped(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                           const ClipVertex* corners[3]) {
  // Only the must-clip bits go to clipTriangle; the viewport edges themselves are left to the back
  // end's scissor.
  const uint16_t planes =
      static_cast<uint16_t>((outcodeOf(corners[0]->x, corners[0]->y, corners[0]->z, corners[0]->w) |
                             outcodeOf(corners[1]->x, corners[1]->y, corners[1]->z, corners[1]->w) |
                             outcodeOf(corners[2]->x, corners[2]->y, corners[2]->z, corners[2]->w)) &
                            kMustClipBits);
  ClipVertex polygon[kMaxClippedVertices];
  // A count below 3 draws nothing; a count of 5 gives the fan (0,1,2), (0,2,3), (0,3,4).
  const int32_t count = clipTriangle(*corners[0], *corners[1], *corners[2], planes, polygon);
  // A fan keeps the clipped polygon's winding, so culling sees each part as the whole.
  for (int32_t i = 1; i + 1 < count; ++i) emitTriangle(state, target, texture, polygon[0], polygon[i], polygon[i + 1]);
}

void FrontEnd::drawTriangles(const FrontEndState& state, const RasterTarget& target, const RasterTexture& texture,
                             const float* vertices, const VertexLayout& layout, uint32_t vertexCount,
                             const uint16_t* indices, uint32_t indexCount) {
  prepareVertices(state, vertices, layout, vertexCount);
  // One or two indices left past a multiple of three are ignored.
  const uint32_t triangleCount = indexCount / 3;
  for (uint32_t t = 0; t < triangleCount; ++t) {
    const uint16_t* tri = indices + static_cast<std::size_t>(t) * 3;
    const uint32_t i0 = tri[0], i1 = tri[1], i2 = tri[2];
    // A face naming a vertex past the array is skipped: never read outside it.
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const uint16_t c0 = outcodes[i0], c1 = outcodes[i1], c2 = outcodes[i2];
    // Tested first: a non-finite outcode is kClipNotFinite alone, so the reject test below would
    // not catch it.
    if ((c0 | c1 | c2) & kClipNotFinite) continue;
    // Trivial reject: all three corners are outside the same plane, for example all with z < 0.
    if (c0 & c1 & c2 & kRejectBits) continue;
    // Shading must come before the projected cache is read below, since shadeVertex fills it.
    if (shaded[i0] == kUnshaded) shadeVertex(state, vertices, layout, i0);
    if (shaded[i1] == kUnshaded) shadeVertex(state, vertices, layout, i1);
    if (shaded[i2] == kUnshaded) shadeVertex(state, vertices, layout, i2);
    const ClipVertex& a = clipVertices[i0];
    const ClipVertex& b = clipVertices[i1];
    const ClipVertex& c = clipVertices[i2];
    // Otherwise every corner has no must-clip bit, so shadeVertex has cached its screen position.
    if ((c0 | c1 | c2) & kMustClipBits) {
      const ClipVertex* corners[3] = {&a, &b, &c};
      drawClipped(state, target, texture, corners);
    } else {
      emitProjected(state, target, texture, projected[i0], projected[i1], projected[i2]);
    }
  }
}
