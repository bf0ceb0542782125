// Camera flight on the music. The show joins the target keys with straight lines and has only twenty of
// them, so the target stands far beyond the walls: seen from the eye, a far point sliding along a chord
// turns the view at a steady rate, and where two chords meet the target's change of course points along
// the line of sight, which turns nothing. The turn rate is thus a staircase of small steps, with big steps
// only on the accents the song gives. The eye, sampled densely, follows the view's heading smoothly.
#include "tools/scene/camera_flight.h"

#include <algorithm>
#include <cmath>

#include "tools/scene/spiral_room.h"

namespace {

using namespace spiral;
using namespace flight;

// Until endTick, the view turns at a steady rate round the room's vertical.
struct TurnStretch {
  int32_t endTick;
  double degreesPerSecond;
};

constexpr TurnStretch kTurnPlan[] = {
    {.endTick = orderTick(4), .degreesPerSecond = 7.5},        // 3: the groove walks us in
    {.endTick = orderTick(5), .degreesPerSecond = 8.5},        // 4: the lead lifts the pace a little
    {.endTick = orderTick(5, 32), .degreesPerSecond = 16.0},   // 5: accent, the spiral opens ahead
    {.endTick = orderTick(6), .degreesPerSecond = 12.0},
    {.endTick = orderTick(6, 32), .degreesPerSecond = 12.0},   // 6: the build
    {.endTick = orderTick(6, 56), .degreesPerSecond = 14.0},
    {.endTick = orderTick(7), .degreesPerSecond = 16.0},       // the fill
    {.endTick = orderTick(7, 32), .degreesPerSecond = 4.0},    // 7: breakdown, almost still
    {.endTick = orderTick(8), .degreesPerSecond = 3.0},
    {.endTick = orderTick(8, 24), .degreesPerSecond = 14.0},   // 8: the drop
    {.endTick = orderTick(8, 48), .degreesPerSecond = 15.0},
    {.endTick = orderTick(9), .degreesPerSecond = 16.0},
    {.endTick = orderTick(9, 24), .degreesPerSecond = 17.0},   // 9: the peak
    {.endTick = orderTick(9, 48), .degreesPerSecond = 17.0},
    {.endTick = orderTick(10), .degreesPerSecond = 15.0},
    {.endTick = orderTick(10, 16), .degreesPerSecond = 12.0},  // 10: the outro slows us down
    {.endTick = orderTick(10, 32), .degreesPerSecond = 9.0},
    {.endTick = orderTick(10, 48), .degreesPerSecond = 6.0},
    // The riser: the wall of screens ahead. The last key lies past the flight's end, as the show wants
    // one beyond every moment it evaluates.
    {.endTick = orderTick(11, 8), .degreesPerSecond = 3.0},
};
static_assert(std::size(kTurnPlan) + 1 <= 20, "the show keeps twenty target keys");

constexpr double kStartAngle = 15.0 * kDegree;  // the start wall well behind the eye
constexpr double kTargetDistance = 300.0;
constexpr double kLookInward = 12.0 * kDegree;  // a little across the corridor, towards the spiral's axis
constexpr double kEyeSmoothing = 1.5;           // seconds over which the eye averages the view's heading
constexpr double kEyeHeight = 3.3;

double seconds(int32_t tick) { return static_cast<double>(tick) / kTicksPerSecond; }

// A bump from 0 to 1 and back: up over [rise0, rise1], down over [fall0, fall1].
double bump(double t, double rise0, double rise1, double fall0, double fall1) {
  const auto ease = [](double a, double b, double x) {
    const double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
  };
  return ease(rise0, rise1, t) * (1.0 - ease(fall0, fall1, t));
}

// The view's heading in the room's horizontal plane at time t (radians, 0 along x): straight lines
// between the target keys, held before the first and after the last.
double headingAt(double t) {
  double heading = kStartAngle + std::numbers::pi * 0.5 + kLookInward;
  double from = 0.0;
  for (const TurnStretch& stretch : kTurnPlan) {
    const double to = seconds(stretch.endTick);
    const double rate = stretch.degreesPerSecond * kDegree;
    if (t <= to) return heading + rate * std::max(0.0, t - from);
    heading += rate * (to - from);
    from = to;
  }
  return heading;
}

// How far the view looks across the corridor, inwards: further while the breakdown holds still.
double lookInwardAt(double t) {
  return kLookInward + 20.0 * kDegree * bump(t, seconds(orderTick(7)), seconds(orderTick(7, 40)),
                                              seconds(orderTick(8)), seconds(orderTick(8, 32)));
}

// The eye keeps to the middle, drifts to the outer wall for the breakdown's long view and in towards
// the inner wall for the peak's tighter turns.
double eyeRadiusAt(double t) {
  return 19.5 + 2.0 * bump(t, seconds(orderTick(7)), seconds(orderTick(7, 48)), seconds(orderTick(8)),
                           seconds(orderTick(8, 32))) -
         1.0 * bump(t, seconds(orderTick(9)), seconds(orderTick(9, 32)), seconds(orderTick(10)),
                    seconds(orderTick(10, 48)));
}

// The eye's angle round the axis: the heading averaged over a short window, less the look across.
double eyeAngleAt(double t) {
  constexpr int32_t kSteps = 60;
  double sum = 0.0;
  for (int32_t k = 0; k <= kSteps; ++k) {
    sum += headingAt(t + kEyeSmoothing * (static_cast<double>(k) / kSteps - 0.5));
  }
  return sum / (kSteps + 1) - std::numbers::pi * 0.5 - lookInwardAt(t);
}

// Eye position in the room's frame.
Vec3 eyeInRoom(double t) { return corridorPoint(eyeRadiusAt(t), eyeAngleAt(t), kEyeHeight); }

// The target, far along the heading and raised with the corridor's rise.
Vec3 targetInRoom(double t) {
  const double heading = headingAt(t);
  const double pitch = std::atan(kRisePerTurn / (2.0 * std::numbers::pi * eyeRadiusAt(t)));
  const Vec3 direction{std::cos(pitch) * std::cos(heading), std::cos(pitch) * std::sin(heading), std::sin(pitch)};
  return eyeInRoom(t) + direction * kTargetDistance;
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
  keys.push_back({0, placeInScene(targetInRoom(0.0)), {}, {}});
  for (const TurnStretch& stretch : kTurnPlan) {
    keys.push_back({stretch.endTick, placeInScene(targetInRoom(seconds(stretch.endTick))), {}, {}});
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
  NodeFrame previous;
  for (int32_t i = 0; i < kEyeSampleCount; ++i) {
    const int32_t tick = i * kSampleStep;
    const Vec3 eye = placeInScene(eyeInRoom(seconds(tick)));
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
