// Triangle setup: sort by y, attribute planes, edges, and one span per covered row.
#include "platform/raster/triangle_setup.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/raster/spans.h"

namespace {

// Coordinates past this are wrapped back towards zero per triangle; the span clamps the rest.
constexpr float kLargeTextureCoordinate = 1024.0f;
constexpr int32_t kRowsPerBatch = 64;

// An edge from its top vertex down: x at a row's centre y. Both triangles sharing an edge
// evaluate the same expression from the same top vertex, so their spans meet exactly.
struct Edge {
  float x0, y0, slope;
  float xAt(float y) const { return x0 + (y - y0) * slope; }
};

// The smallest whole number at or above x, for x well inside int32 range.
int32_t ceilToInt(float x) {
  const int32_t t = static_cast<int32_t>(x);
  return static_cast<float>(t) < x ? t + 1 : t;
}

Edge edgeBetween(const RasterVertex& top, const RasterVertex& bottom) {
  float dy = bottom.y - top.y;
  return {top.x, top.y, dy > 0.0f ? (bottom.x - top.x) / dy : 0.0f};
}

// The interpolated values at a vertex: depth and 1/w as they are, the rest divided by w, with
// the texture coordinates in texels.
SpanValues valuesAt(const RasterVertex& v, float uShift, float vShift, float width, float height) {
  return {v.z,         v.rhw,      (v.u - uShift) * width * v.rhw, (v.v - vShift) * height * v.rhw, v.r * v.rhw,
          v.g * v.rhw, v.b * v.rhw};
}

// Plane gradient of one value over the triangle: d/dx and d/dy from the three vertex values.
void gradient(float a0, float a1, float a2, float dx1, float dy1, float dx2, float dy2, float inverseDet, float* ddx,
              float* ddy) {
  float da1 = a1 - a0, da2 = a2 - a0;
  *ddx = (da1 * dy2 - da2 * dy1) * inverseDet;
  *ddy = (da2 * dx1 - da1 * dx2) * inverseDet;
}

// A whole-number shift that brings the triangle's coordinates near zero when they are far off;
// wrap addressing makes it invisible.
float wrapShift(float a, float b, float c) {
  float low = std::min(a, std::min(b, c));
  float high = std::max(a, std::max(b, c));
  if (low >= -kLargeTextureCoordinate && high <= kLargeTextureCoordinate) return 0.0f;
  return std::floor(low);
}

// The triangle's span mode: its texture, the depth test, and one colour when all three share it.
SpanMode spanModeOf(const RasterTarget& target, const RasterTexture& texture, const RasterVertex& a,
                    const RasterVertex& b, const RasterVertex& c) {
  const bool flat = a.r == b.r && a.r == c.r && a.g == b.g && a.g == c.g && a.b == b.b && a.b == c.b;
  return {texture.texels ? &texture : nullptr, target.depthTest, flat, a.r, a.g, a.b};
}

void rasterize(const RasterTarget& target, const SpanMode& mode, const RasterVertex& a, const RasterVertex& b,
               const RasterVertex& c, SpanFunction spanFunction) {
  const RasterVertex* v0 = &a;
  const RasterVertex* v1 = &b;
  const RasterVertex* v2 = &c;
  if (v1->y < v0->y) std::swap(v0, v1);
  if (v2->y < v1->y) std::swap(v1, v2);
  if (v1->y < v0->y) std::swap(v0, v1);

  const float dx1 = v1->x - v0->x, dy1 = v1->y - v0->y;
  const float dx2 = v2->x - v0->x, dy2 = v2->y - v0->y;
  const float det = dx1 * dy2 - dx2 * dy1;
  // Degenerate, or not finite (a NaN fails the comparison too).
  if (!(std::fabs(det) > 0.0f) || !std::isfinite(det)) return;

  const RasterRect& clip = target.clip;
  const int32_t yFirst = ceilToInt(std::max(v0->y, static_cast<float>(clip.top)));
  const int32_t yLast = ceilToInt(std::min(v2->y, static_cast<float>(clip.bottom)));
  if (yFirst >= yLast) return;

  const float uShift = wrapShift(a.u, b.u, c.u);
  const float vShift = wrapShift(a.v, b.v, c.v);
  const float width = mode.texture ? static_cast<float>(mode.texture->width) : 0.0f;
  const float height = mode.texture ? static_cast<float>(mode.texture->height) : 0.0f;
  const SpanValues s0 = valuesAt(*v0, uShift, vShift, width, height);
  const SpanValues s1 = valuesAt(*v1, uShift, vShift, width, height);
  const SpanValues s2 = valuesAt(*v2, uShift, vShift, width, height);
  const float inverseDet = 1.0f / det;
  SpanValues ddx, ddy;
  gradient(s0.z, s1.z, s2.z, dx1, dy1, dx2, dy2, inverseDet, &ddx.z, &ddy.z);
  gradient(s0.rhw, s1.rhw, s2.rhw, dx1, dy1, dx2, dy2, inverseDet, &ddx.rhw, &ddy.rhw);
  gradient(s0.uw, s1.uw, s2.uw, dx1, dy1, dx2, dy2, inverseDet, &ddx.uw, &ddy.uw);
  gradient(s0.vw, s1.vw, s2.vw, dx1, dy1, dx2, dy2, inverseDet, &ddx.vw, &ddy.vw);
  if (mode.flat) {
    // One colour for the whole triangle: nothing of it is interpolated.
    ddx.rw = ddy.rw = ddx.gw = ddy.gw = ddx.bw = ddy.bw = 0.0f;
  } else {
    gradient(s0.rw, s1.rw, s2.rw, dx1, dy1, dx2, dy2, inverseDet, &ddx.rw, &ddy.rw);
    gradient(s0.gw, s1.gw, s2.gw, dx1, dy1, dx2, dy2, inverseDet, &ddx.gw, &ddy.gw);
    gradient(s0.bw, s1.bw, s2.bw, dx1, dy1, dx2, dy2, inverseDet, &ddx.bw, &ddy.bw);
  }

  const Edge longEdge = edgeBetween(*v0, *v2);
  const Edge upperEdge = edgeBetween(*v0, *v1);
  const Edge lowerEdge = edgeBetween(*v1, *v2);
  // det > 0: the middle vertex lies right of the long edge, so the long edge is the left one.
  const bool longIsLeft = det > 0.0f;
  const float clipLeft = static_cast<float>(clip.left);
  const float clipRight = static_cast<float>(clip.right);

  // Rows go to the span loop in batches, so its per-triangle setup is paid once a batch.
  Span rows[kRowsPerBatch];
  SpanBatch batch{rows, 0, ddx};
  for (int32_t y = yFirst; y < yLast; ++y) {
    const float fy = static_cast<float>(y);
    const float xLong = longEdge.xAt(fy);
    const float xShort = fy < v1->y ? upperEdge.xAt(fy) : lowerEdge.xAt(fy);
    const float xLeft = longIsLeft ? xLong : xShort;
    const float xRight = longIsLeft ? xShort : xLong;
    // Top-left rule: a pixel centre on a left edge is in, on a right edge out. Clamping to the
    // whole-number clip first leaves the rounding up unchanged and the values small.
    const int32_t x = ceilToInt(std::max(xLeft, clipLeft));
    const int32_t xEnd = ceilToInt(std::min(xRight, clipRight));
    if (x >= xEnd) continue;
    const float ox = static_cast<float>(x) - v0->x, oy = fy - v0->y;
    Span& span = rows[batch.count++];
    SpanValues& start = span.start;
    start.z = s0.z + ddx.z * ox + ddy.z * oy;
    start.rhw = s0.rhw + ddx.rhw * ox + ddy.rhw * oy;
    start.uw = s0.uw + ddx.uw * ox + ddy.uw * oy;
    start.vw = s0.vw + ddx.vw * ox + ddy.vw * oy;
    if (mode.flat) {
      start.rw = start.gw = start.bw = 0.0f;
    } else {
      start.rw = s0.rw + ddx.rw * ox + ddy.rw * oy;
      start.gw = s0.gw + ddx.gw * ox + ddy.gw * oy;
      start.bw = s0.bw + ddx.bw * ox + ddy.bw * oy;
    }
    span.count = xEnd - x;
    span.color = reinterpret_cast<uint32_t*>(target.color + static_cast<std::ptrdiff_t>(y) * target.colorPitch) + x;
    span.depth = reinterpret_cast<float*>(target.depth + static_cast<std::ptrdiff_t>(y) * target.depthPitch) + x;
    if (batch.count == kRowsPerBatch) {
      spanFunction(batch, mode);
      batch.count = 0;
    }
  }
  if (batch.count > 0) spanFunction(batch, mode);
}

}  // namespace

void drawTriangle(const RasterTarget& target, const RasterTexture& texture, const RasterVertex& a,
                  const RasterVertex& b, const RasterVertex& c, SpanLoops loops) {
  const SpanMode mode = spanModeOf(target, texture, a, b, c);
  rasterize(target, mode, a, b, c, selectSpanFunction(mode, loops));
}

void drawTriangleReference(const RasterTarget& target, const RasterTexture& texture, const RasterVertex& a,
                           const RasterVertex& b, const RasterVertex& c) {
  rasterize(target, spanModeOf(target, texture, a, b, c), a, b, c, drawSpansReference);
}
