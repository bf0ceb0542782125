// Camera flight: the eye weaves along the corridor and eases to a stop before the far wall of sets; the target
// leads it by a fixed angle and is keyed sparsely, since the show joins target keys with straight lines.
#include "tools/scene/camera_flight.h"

#include <algorithm>
#include <cmath>

#include "tools/scene/spiral_room.h"

namespace {

using namespace spiral;
using namespace flight;

constexpr double kStartAngle = 8.0 * kDegree;
constexpr double kStopAngle = kEndAngle - 28.0 * kDegree;
constexpr double kCruiseShare = 0.86;  // share of the flight at full speed; the rest slows to a stop
constexpr double kTargetLead = 32.0 * kDegree;
constexpr double kTargetLastAngle = kEndAngle - 6.0 * kDegree;  // stays in front of the sets on the end wall
constexpr double kTargetRadius = 19.6;
constexpr double kTargetHeight = 2.9;

// Share of the eye's travel done at a share u of the flight: constant speed, then an even slow-down to rest.
double travelShare(double u) {
  const double speed = 2.0 / (1.0 + kCruiseShare);
  if (u <= kCruiseShare) return speed * u;
  const double late = std::min(u, 1.0) - kCruiseShare;
  return speed * kCruiseShare + speed * late - speed * late * late / (2.0 * (1.0 - kCruiseShare));
}

double eyeAngleAt(int32_t tick) {
  const double u = std::min(static_cast<double>(tick) / kFlightTicks, 1.0);
  return kStartAngle + (kStopAngle - kStartAngle) * travelShare(u);
}

// The eye weaves gently across the corridor and bobs; both follow the angle, so they stop with it.
Vec3 eyeAt(int32_t tick) {
  const double angle = eyeAngleAt(tick);
  const double r = kCentreRadius + 1.0 * std::sin(2.5 * angle);
  const double h = 3.3 + 0.35 * std::sin(1.7 * angle + 0.5);
  return corridorPoint(r, angle, h);
}

Vec3 targetKeyAt(int32_t tick) {
  const double angle = std::min(eyeAngleAt(tick) + kTargetLead, kTargetLastAngle);
  return corridorPoint(kTargetRadius, angle, kTargetHeight);
}

// The target as the show evaluates it: straight lines between keys, the last key held.
Vec3 targetBetweenKeys(const std::vector<TargetKey>& keys, int32_t tick) {
  for (size_t j = 1; j < keys.size(); ++j) {
    if (keys[j].tick > tick) {
      const double w = static_cast<double>(tick - keys[j - 1].tick) / (keys[j].tick - keys[j - 1].tick);
      return lerp(keys[j - 1].position, keys[j].position, w);
    }
  }
  return keys.back().position;
}

std::vector<TargetKey> buildTargetKeys() {
  std::vector<TargetKey> keys;
  for (int32_t k = 0; k < kTargetKeyCount; ++k) {
    const int32_t tick = k * kTargetKeyStep;
    keys.push_back({tick, targetKeyAt(tick), {}, {}});
  }
  // Tangents as a smooth curve through the keys would have them; the show draws straight lines regardless.
  for (size_t k = 1; k + 1 < keys.size(); ++k) {
    const Vec3 slope = (keys[k + 1].position - keys[k - 1].position) * (1.0 / 6.0);
    keys[k].inTangent = slope * -1.0;
    keys[k].outTangent = slope;
  }
  return keys;
}

// Axis and angle of a rotation matrix m[row][column], through its unit quaternion taken with w >= 0.
void matrixToAxisAngle(const double m[3][3], Vec3* axis, double* angle) {
  double w = 0.0;
  Vec3 v;
  const double trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    w = 0.25 * s;
    v = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
    w = (m[2][1] - m[1][2]) / s;
    v = {0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
  } else if (m[1][1] > m[2][2]) {
    const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
    w = (m[0][2] - m[2][0]) / s;
    v = {(m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s};
  } else {
    const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
    w = (m[1][0] - m[0][1]) / s;
    v = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s};
  }
  if (w < 0.0) {
    w = -w;
    v = v * -1.0;
  }
  const double sine = length(v);
  *angle = 2.0 * std::atan2(sine, w);
  // Below what four decimals show, the axis is noise: write a fixed one so every machine prints the same.
  if (*angle < 1e-4) {
    *axis = {0.0, 0.0, 1.0};
    *angle = 0.0;
    return;
  }
  *axis = v * (1.0 / sine);
}

}  // namespace

NodeFrame lookAtFrame(const Vec3& eye, const Vec3& target) {
  const Vec3 z = normalize(eye - target);
  const Vec3 x = normalize(cross(Vec3{0.0, 0.0, 1.0}, z));
  return {x, cross(z, x), z, eye};
}

void relativeRotation(const NodeFrame& from, const NodeFrame& to, Vec3* axis, double* angle) {
  // World-space rotation to * transpose(from); each frame's matrix has the frame's axes as columns.
  const Vec3 fromAxes[3] = {from.xAxis, from.yAxis, from.zAxis};
  const Vec3 toAxes[3] = {to.xAxis, to.yAxis, to.zAxis};
  const auto component = [](const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
  double m[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) m[i][j] += component(toAxes[k], i) * component(fromAxes[k], j);
    }
  }
  matrixToAxisAngle(m, axis, angle);
}

void frameRotation(const NodeFrame& frame, Vec3* axis, double* angle) {
  const NodeFrame world{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {}};
  relativeRotation(world, frame, axis, angle);
}

CameraFlight buildCameraFlight() {
  CameraFlight result;
  result.target = buildTargetKeys();
  NodeFrame previous;
  for (int32_t i = 0; i < kEyeSampleCount; ++i) {
    const int32_t tick = i * kSampleStep;
    const Vec3 eye = eyeAt(tick);
    result.eye.push_back({tick, eye});
    const NodeFrame frame = lookAtFrame(eye, targetBetweenKeys(result.target, tick));
    RotationSample sample{tick, {}, 0.0};
    if (i == 0) {
      frameRotation(frame, &sample.axis, &sample.angle);
      result.cameraAtStart = frame;
    } else {
      relativeRotation(previous, frame, &sample.axis, &sample.angle);
    }
    result.rotation.push_back(sample);
    previous = frame;
  }
  result.targetAtStart = result.target.front().position;
  return result;
}
