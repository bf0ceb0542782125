// Homogeneous clipping of one triangle against the near and far planes, a guard band around
// the viewport, and a minimum w; the back end scissors what is left to the viewport.
#pragma once

#include <cstdint>

#include "platform/raster/front_end.h"

// Outcode bits of a clip-space position.
enum ClipBits : uint16_t {
  kClipNear = 1u << 0,     // z < 0
  kClipFar = 1u << 1,      // z > w
  kClipLeft = 1u << 2,     // x < -w
  kClipRight = 1u << 3,    // x > w
  kClipBottom = 1u << 4,   // y < -w
  kClipTop = 1u << 5,      // y > w
  kGuardLeft = 1u << 6,    // x < -G w
  kGuardRight = 1u << 7,   // x > G w
  kGuardBottom = 1u << 8,  // y < -G w
  kGuardTop = 1u << 9,     // y > G w
  kClipMinW = 1u << 10,    // w below the smallest w the back end accepts
  kClipNotFinite = 1u << 11,
};

// A triangle whose three outcodes share one of these bits is wholly outside the view.
constexpr uint16_t kRejectBits = kClipNear | kClipFar | kClipLeft | kClipRight | kClipBottom | kClipTop | kClipMinW;
// A triangle touching one of these must be clipped before projection.
constexpr uint16_t kMustClipBits =
    kClipNear | kClipFar | kGuardLeft | kGuardRight | kGuardBottom | kGuardTop | kClipMinW;

// Guard band, in viewport half-sizes: screen coordinates stay well inside float precision.
constexpr float kGuardBand = 8.0f;
constexpr float kMinW = 1e-5f;

// Polygon capacity after clipping a triangle by the seven planes.
constexpr int32_t kMaxClippedVertices = 3 + 7;

inline uint16_t outcodeOf(float x, float y, float z, float w) {
  // Finite values times zero sum to zero; an infinity or a NaN anywhere makes a NaN.
  if (!(x * 0.0f + y * 0.0f + z * 0.0f + w * 0.0f == 0.0f)) return kClipNotFinite;
  const float guard = kGuardBand * w;
  return static_cast<uint16_t>((z < 0.0f ? kClipNear : 0) | (z > w ? kClipFar : 0) | (x < -w ? kClipLeft : 0) |
                               (x > w ? kClipRight : 0) | (y < -w ? kClipBottom : 0) | (y > w ? kClipTop : 0) |
                               (x < -guard ? kGuardLeft : 0) | (x > guard ? kGuardRight : 0) |
                               (y < -guard ? kGuardBottom : 0) | (y > guard ? kGuardTop : 0) |
                               (w < kMinW ? kClipMinW : 0));
}

// Clips triangle (a, b, c) into out (capacity kMaxClippedVertices); returns the vertex count
// of the convex polygon left, 0 when nothing is. New vertices are always interpolated from the
// inside vertex towards the outside one, so two triangles sharing an edge get the same points.
int32_t clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, uint16_t planes, ClipVertex* out);
