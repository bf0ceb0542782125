// The spiral room: a corridor winding round a core and rising, with its walls, metalwork and television sets.
#pragma once

#include <numbers>
#include <optional>
#include <vector>

#include "tools/scene/mesh_builder.h"
#include "tools/scene/vec3.h"

// Shape of the corridor in the room's own frame: world units, z up along the spiral's axis. The floor rises
// with the angle round that axis.
namespace spiral {
constexpr double kInnerRadius = 15.0;
constexpr double kOuterRadius = 25.0;
constexpr double kCentreRadius = 20.0;
constexpr double kHeight = 7.0;        // floor to ceiling
constexpr double kRisePerTurn = 9.0;   // more than the height: the turns never meet
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kEndAngle = 700.0 * kDegree;  // one turn and 340 degrees
constexpr double kBayAngle = 15.0 * kDegree;   // beams and television sets repeat at this spacing

// The show looks at the room with a fixed up hint; the room stands on it, so no view ever rolls.
inline const Vec3 kRoomUp = normalize(Vec3{-3.0, -1.0, 5.0});
// The show's one light, a point light with no fall-off, and where it stands in the room's frame:
// high over the spiral on one side, so the turns of the corridor pass through light and shade.
constexpr Vec3 kSceneLight{0.0, 1000.0, -100.0};
constexpr double kLightElevation = 48.0 * kDegree;
constexpr double kLightAzimuth = 205.0 * kDegree;
constexpr double kLightDistance = 400.0;
}  // namespace spiral

// The room's frame in the scene: a room point or direction to the scene's, and a scene point back.
Vec3 placeInScene(const Vec3& roomPoint);
Vec3 turnIntoScene(const Vec3& roomDirection);
Vec3 pointInRoom(const Vec3& scenePoint);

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

// The room point at radius r, angle and height h above the floor there.
Vec3 corridorPoint(double r, double angle, double h);

// The corridor angle of a room point inside the corridor's radial band and between some floor and its ceiling, if any.
// slack lets points that far below the floor or above the ceiling count as in.
std::optional<double> corridorAngle(const Vec3& p, double slack = 0.0);

// True when the scene point p is in the corridor's free volume, at least margin from walls, floor, ceiling and end caps.
bool insideCorridor(const Vec3& p, double margin);

// Every mesh of the room in scene coordinates, in the order the scene file declares them, with normals
// shaped for the light (see placeAndLight in spiral_room.cpp).
std::vector<BuiltMesh> buildSpiralRoom();
