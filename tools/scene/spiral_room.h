// The spiral room: a corridor winding round a core and rising, with its walls, metalwork and television sets.
#pragma once

#include <numbers>
#include <optional>
#include <vector>

#include "tools/scene/mesh_builder.h"
#include "tools/scene/vec3.h"

// Shape of the corridor; world units, z up. The floor rises with the angle round the z axis.
namespace spiral {
constexpr double kInnerRadius = 15.0;
constexpr double kOuterRadius = 25.0;
constexpr double kCentreRadius = 20.0;
constexpr double kHeight = 7.0;        // floor to ceiling
constexpr double kRisePerTurn = 9.0;   // more than the height: the turns never meet
constexpr double kEndAngle = 2.0 * std::numbers::pi * (2.0 + 60.0 / 360.0);  // two turns and 60 degrees
constexpr double kDegree = std::numbers::pi / 180.0;
}  // namespace spiral

// Material numbers in file order; the show pairs each with its texture by number.
enum RoomMaterial : int32_t {
  kScreenA = 0,
  kScreenB = 1,
  kScreenC = 2,
  kMetalBeam = 3,
  kMetalPipe = 4,
  kWall = 5,
  kCeiling = 6,
  kFloor = 7,
  kCasingA = 8,
  kCasingB = 9,
  kCasingC = 10,
  kCasingD = 11,
};
constexpr int32_t kRoomMaterialCount = 12;

// Height of the floor at an angle round the axis (radians from the corridor's start).
double floorHeight(double angle);

// The point at radius r, angle and height h above the floor there.
Vec3 corridorPoint(double r, double angle, double h);

// The corridor angle of a point inside the corridor's radial band and between some floor and its ceiling, if any.
std::optional<double> corridorAngle(const Vec3& p);

// True when p is in the corridor's free volume, at least margin from walls, floor, ceiling and end caps.
bool insideCorridor(const Vec3& p, double margin);

// Every mesh of the room, in the order the scene file declares them.
std::vector<BuiltMesh> buildSpiralRoom();
