// Sutherland-Hodgman clipping in homogeneous space.
#include "platform/raster/clipper.h"

#include <cmath>
#include <utility>

namespace {

// Signed distance to one plane: inside where it is >= 0.
float planeDistance(uint16_t plane, const ClipVertex& v) {
  // Guard planes keep x and y within kGuardBand times w, so a vertex with w 2 and band 1.5 is
  // inside for x up to 3; the default case measures w against kMinW.
  switch (plane) {
    case kClipNear: return v.z;
    case kClipFar: return v.w - v.z;
    case kGuardLeft: return v.x + kGuardBand * v.w;
    case kGuardRight: return kGuardBand * v.w - v.x;
    case kGuardBottom: return v.y + kGuardBand * v.w;
    case kGuardTop: return kGuardBand * v.w - v.y;
    default: return v.w - kMinW;
  }
}

ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
          a.w + t * (b.w - a.w), a.r + t * (b.r - a.r), a.g + t * (b.g - a.g),
          a.b + t * (b.b - a.b), a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
}

// The point where edge (inside, outside) crosses the plane.
ClipVertex crossing(const ClipVertex& inside, float insideDistance, const ClipVertex& outside, float outsideDistance) {
  // The two distances have opposite signs, so the denominator is nonzero and t lies in 0..1;
  // inside 3 and outside -1 give t 0.75.
  float t = insideDistance / (insideDistance - outsideDistance);
  return lerp(inside, outside, t);
}

// Each plane cut turns an n-vertex convex polygon into at most n+1 vertices.
int32_t clipByPlane(uint16_t plane, const ClipVertex* in, int32_t count, ClipVertex* out) {
  int32_t written = 0;
  for (int32_t i = 0; i < count; ++i) {
    const ClipVertex& current = in[i];
    const ClipVertex& next = in[(i + 1) % count];
    float dc = planeDistance(plane, current);
    float dn = planeDistance(plane, next);
    bool currentInside = dc >= 0.0f;
    bool nextInside = dn >= 0.0f;
    if (currentInside) out[written++] = current;
    if (currentInside && !nextInside) out[written++] = crossing(current, dc, next, dn);
    // Always interpolating from the inside end gives the same crossing point whichever way a
    // shared edge is walked.
    if (!currentInside && nextInside) out[written++] = crossing(next, dn, current, dc);
  }
  return written;
}

}  // namespace

// Only the planes whose bits are set in planes are applied, in the fixed order of kPlanes.
int32_t clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, uint16_t planes, ClipVertex* out) {
  ClipVertex bufferA[kMaxClippedVertices];
  ClipVertex bufferB[kMaxClippedVertices];
  ClipVertex* in = bufferA;
  ClipVertex* next = bufferB;
  in[0] = a;
  in[1] = b;
  in[2] = c;
  int32_t count = 3;
  static constexpr uint16_t kPlanes[] = {kClipMinW,   kClipNear,    kClipFar, kGuardLeft,
                                         kGuardRight, kGuardBottom, kGuardTop};
  for (uint16_t plane : kPlanes) {
    if ((planes & plane) == 0) continue;
    count = clipByPlane(plane, in, count, next);
    // Under three vertices the triangle lies wholly outside that plane and nothing is returned.
    if (count < 3) return 0;
    // The result becomes the next plane's input, so in always holds the latest polygon.
    std::swap(in, next);
  }
  for (int32_t i = 0; i < count; ++i) out[i] = in[i];
  return count;
}
