// Camera flight on the music: one shot per space, cut on the order starts where the song changes section,
// and one doorway passed on a downbeat. In the passage the target stands far ahead along the way, so a far
// point sliding between two keys turns the view at an almost steady rate; in the hall it rests on a point of
// interest (the stage's screens, the tables) while the eye moves. The eye is sampled densely; a cut is two
// eye samples and two target keys one tick apart.
#include "tools/scene/camera_flight.h"

#include <algorithm>
#include <cmath>

#include "tools/scene/spiral_room.h"

namespace {

using namespace spiral;
using namespace flight;

constexpr double kTargetDistance = 300.0;

double ease(double u) {
  const double t = std::clamp(u, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Slows to a stop at the end only.
double easeOut(double u) {
  const double t = std::clamp(u, 0.0, 1.0);
  return 1.0 - (1.0 - t) * (1.0 - t);
}

// The view along the passage at angle, turned inwards by lookIn (radians) so it follows the bend.
Vec3 alongThePassage(double angle, double lookIn) {
  const Vec3 d = passageDirection(angle);
  const Vec3 inward{-std::cos(angle), -std::sin(angle), 0.0};
  return normalize(d * std::cos(lookIn) + inward * std::sin(lookIn));
}

// A shot: the eye and the target in the room's frame at u, 0 to 1 over the shot.
struct Shot {
  int32_t fromOrder;
  int32_t toOrder;  // the shot ends where this order starts
  Vec3 (*eye)(double u);
  Vec3 (*target)(double u);
};

// Order 3, the groove: walking into the low entrance towards the doorway.
Vec3 entranceEye(double u) { return passagePoint((6.0 + 34.0 * u) * kDegree, 0.0, 2.1); }
Vec3 entranceTarget(double u) {
  const double angle = (6.0 + 34.0 * u) * kDegree;
  return entranceEye(u) + alongThePassage(angle, 8.0 * kDegree) * kTargetDistance;
}

// Orders 4 and 5, the lead and its variation: up the ramp, through the doorway into the hall of screens on
// order 5's downbeat, rising to the middle of the tall hall.
double rampAngle(double u) { return (95.0 + 120.0 * u) * kDegree; }
Vec3 rampEye(double u) { return passagePoint(rampAngle(u), 0.0, 2.1 + 1.7 * ease((u - 0.5) / 0.3)); }
Vec3 rampTarget(double u) { return rampEye(u) + alongThePassage(rampAngle(u), 7.0 * kDegree) * kTargetDistance; }

// Order 6, the build: down the machine gallery.
double machineAngle(double u) { return (266.0 + 52.0 * u) * kDegree; }
Vec3 machineEye(double u) { return passagePoint(machineAngle(u), 0.0, 2.1); }
Vec3 machineTarget(double u) {
  return machineEye(u) + alongThePassage(machineAngle(u), 9.0 * kDegree) * kTargetDistance;
}

// The middle of the wall of screens.
const Vec3 kScreenWallCentre{kScreenRadius, 0.0, (kScreenBottom + kScreenTop) * 0.5};

// Order 7, the breakdown: on the balcony, almost still, the view panning from the tables below across the hall
// to the stage.
Vec3 balconyEye(double u) {
  return lerp(Vec3{-21.7, 1.5, kBalconyFloor + 2.4}, Vec3{-21.3, 0.3, kBalconyFloor + 2.3}, ease(u));
}
Vec3 balconyTarget(double u) { return lerp(Vec3{2.0, -14.0, 1.0}, Vec3{23.0, 0.0, 6.0}, u); }

// Order 8, the drop: down in the hall, low along the aisle between the tables towards the stage.
Vec3 aisleEye(double u) { return {-18.5 + 15.0 * u, 0.5 * std::sin(u * std::numbers::pi), 2.1 + 0.2 * u}; }
Vec3 aisleTarget(double) { return kScreenWallCentre; }

// Order 9, the peak: a crane sweep along the side of the hall over the rows.
Vec3 craneEye(double u) {
  const double a = (235.0 + 70.0 * u) * kDegree;
  return {16.0 * std::cos(a), 16.0 * std::sin(a), 6.5 - 1.5 * u};
}
Vec3 craneTarget(double) { return {2.0, 0.0, 0.8}; }

// Order 10, the outro: from the floor up to the stage, slowing in front of the wall of screens.
Vec3 stageEye(double u) { return lerp(Vec3{4.0, -6.0, 3.2}, Vec3{11.5, -0.5, 4.6}, easeOut(u)); }
Vec3 stageTarget(double) { return kScreenWallCentre; }

constexpr Shot kShots[] = {
    {.fromOrder = 3, .toOrder = 4, .eye = entranceEye, .target = entranceTarget},
    {.fromOrder = 4, .toOrder = 6, .eye = rampEye, .target = rampTarget},
    {.fromOrder = 6, .toOrder = 7, .eye = machineEye, .target = machineTarget},
    {.fromOrder = 7, .toOrder = 8, .eye = balconyEye, .target = balconyTarget},
    {.fromOrder = 8, .toOrder = 9, .eye = aisleEye, .target = aisleTarget},
    {.fromOrder = 9, .toOrder = 10, .eye = craneEye, .target = craneTarget},
    {.fromOrder = 10, .toOrder = 11, .eye = stageEye, .target = stageTarget},
};

constexpr int32_t kEyeStep = 2048;  // eye samples every 0.43 s within a shot

double shotFraction(const Shot& shot, int32_t tick) {
  const int32_t from = orderTick(shot.fromOrder);
  return static_cast<double>(tick - from) / (orderTick(shot.toOrder) - from);
}

// The ticks of a shot's samples: from its start every step, and its last tick; the last shot runs a
// step past the flight, as the show wants a key beyond every moment it evaluates.
std::vector<int32_t> shotTicks(const Shot& shot, int32_t step, bool last) {
  std::vector<int32_t> ticks;
  const int32_t end = orderTick(shot.toOrder);
  for (int32_t t = orderTick(shot.fromOrder); t < end; t += step) ticks.push_back(t);
  ticks.push_back(last ? end + step : end - 1);
  return ticks;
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
  for (const Shot& shot : kShots) {
    const bool last = &shot == &kShots[std::size(kShots) - 1];
    const int32_t orderStep = kOrderTicks;
    for (const int32_t tick : shotTicks(shot, orderStep, last)) {
      keys.push_back({tick, placeInScene(shot.target(shotFraction(shot, tick))), {}, {}});
    }
  }
  // Tangents as a smooth curve through the keys would have them; the show draws straight lines regardless.
  for (size_t k = 1; k + 1 < keys.size(); ++k) {
    const Vec3 slope = (keys[k + 1].position - keys[k - 1].position) * (1.0 / 6.0);
    keys[k].inTangent = slope * -1.0;
    keys[k].outTangent = slope;
  }
  return keys;
}

std::vector<PositionSample> buildEyeSamples() {
  std::vector<PositionSample> samples;
  for (const Shot& shot : kShots) {
    const bool last = &shot == &kShots[std::size(kShots) - 1];
    for (const int32_t tick : shotTicks(shot, kEyeStep, last)) {
      samples.push_back({tick, placeInScene(shot.eye(shotFraction(shot, tick)))});
    }
  }
  return samples;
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
  const Vec3 x = normalize(cross(kRoomUp, z));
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
  result.eye = buildEyeSamples();
  NodeFrame previous;
  for (size_t i = 0; i < result.eye.size(); ++i) {
    const PositionSample& s = result.eye[i];
    const NodeFrame frame = lookAtFrame(s.position, targetBetweenKeys(result.target, s.tick));
    RotationSample sample{s.tick, {}, 0.0};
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
