// The camera's flight through the spiral room: eye samples, rotation samples and target keys in file ticks,
// in scene coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/scene/flight_plan.h"
#include "tools/scene/vec3.h"

namespace flight {
constexpr int32_t kTicksPerFrame = 160;  // the scene's frames: 30 a second
}  // namespace flight

struct PositionSample {
  int32_t tick = 0;
  Vec3 position;
};

// A rotation as the exporter samples it: relative to the previous sample, as an axis and an angle in radians.
struct RotationSample {
  int32_t tick = 0;
  Vec3 axis;
  double angle = 0.0;
};

struct TargetKey {
  int32_t tick = 0;
  Vec3 position;
  Vec3 inTangent;
  Vec3 outTangent;
};

// A camera node's world frame: the three axes (the camera looks down minus zAxis) and the position.
struct NodeFrame {
  Vec3 xAxis;
  Vec3 yAxis;
  Vec3 zAxis;
  Vec3 position;
};

struct CameraFlight {
  std::vector<PositionSample> eye;
  std::vector<RotationSample> rotation;
  std::vector<TargetKey> target;
  NodeFrame cameraAtStart;
  Vec3 targetAtStart;
};

CameraFlight buildCameraFlight();

// The frame of a camera at eye looking at target with the room's vertical as up.
NodeFrame lookAtFrame(const Vec3& eye, const Vec3& target);

// Axis (unit) and angle (radians, 0 to pi) of the rotation taking frame from onto frame to.
void relativeRotation(const NodeFrame& from, const NodeFrame& to, Vec3* axis, double* angle);

// Axis and angle of a frame's own rotation from the world axes.
void frameRotation(const NodeFrame& frame, Vec3* axis, double* angle);
