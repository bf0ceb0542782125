// The spiral room: a passage winding up round a round party hall, space after space, and the hall itself.
#pragma once

#include <cstdint>
#include <numbers>
#include <vector>

#include "tools/scene/mesh_builder.h"
#include "tools/scene/vec3.h"

// Shapes in the room's own frame: world units, z up along the spiral's axis, which is the hall's axis.
namespace spiral {
constexpr double kDegree = std::numbers::pi / 180.0;

// The passage's middle line winds inwards as it climbs: its radius at angle a (radians from its start).
constexpr double kStartRadius = 36.0;
constexpr double kInwardPerTurn = 6.0;
constexpr double centreRadius(double angle) { return kStartRadius - kInwardPerTurn * angle / (2.0 * std::numbers::pi); }

// The passage's spaces in the order the flight meets them; each starts where the one before ends, through a
// doorway. Angles in degrees round the axis; the floor rises linearly from floorFrom to floorTo.
struct Space {
  const char* name;
  double fromDegrees;
  double toDegrees;
  double halfWidth;
  double height;
  double floorFrom;
  double floorTo;
};
constexpr Space kSpaces[] = {
    // clang-format off
    {.name = "Entree", .fromDegrees = 0.0, .toDegrees = 60.0, .halfWidth = 2.5, .height = 4.5, .floorFrom = 0.0, .floorTo = 0.0},
    {.name = "Rampe", .fromDegrees = 60.0, .toDegrees = 155.0, .halfWidth = 3.5, .height = 6.5, .floorFrom = 0.0, .floorTo = 6.0},
    {.name = "Ecrans", .fromDegrees = 155.0, .toDegrees = 260.0, .halfWidth = 5.5, .height = 11.0, .floorFrom = 6.0, .floorTo = 7.0},
    {.name = "Machines", .fromDegrees = 260.0, .toDegrees = 345.0, .halfWidth = 3.2, .height = 5.0, .floorFrom = 7.0, .floorTo = 11.0},
    // clang-format on
};
constexpr int32_t kSpaceCount = static_cast<int32_t>(sizeof kSpaces / sizeof kSpaces[0]);
constexpr double kEndAngle = 345.0 * kDegree;
constexpr double kDoorDepth = 0.4;  // the wall a doorway passes through

// The opening between space k - 1 and space k: half its width and its height above the floor.
struct Doorway {
  double halfWidth;
  double height;
};
constexpr Doorway kDoorways[kSpaceCount] = {{0.0, 0.0}, {1.8, 3.0}, {2.5, 5.0}, {2.2, 4.0}};

// The hall in the spiral's core: a round room with rows of tables, a stage and a wall of screens towards +x,
// a balcony at -x where a door from the passage's top would come in.
constexpr double kHallRadius = 24.0;
constexpr double kHallHeight = 16.0;
constexpr double kBalconyFloor = 10.0;
constexpr double kBalconyEdge = -19.5;  // x of its railing
constexpr double kScreenRadius = 23.4;
constexpr double kScreenHalfAngle = 26.0 * kDegree;
constexpr double kScreenBottom = 2.6;
constexpr double kScreenTop = 12.4;
constexpr double kStageHeight = 1.2;
constexpr double kStageFront = 15.5;  // radius of the stage's curved front
constexpr double kTableHeight = 0.76;
constexpr double kAisleHalfWidth = 2.2;
constexpr double kTableRowsX[] = {-14.0, -9.0, -4.0, 1.0, 6.0};  // in front of the stage the floor stays free

// The show looks at the room with a fixed up hint; the room stands on it, so no view ever rolls.
inline const Vec3 kRoomUp = normalize(Vec3{-3.0, -1.0, 5.0});
// The show's one light, a point light with no fall-off.
constexpr Vec3 kSceneLight{0.0, 1000.0, -100.0};
}  // namespace spiral

// The room's frame in the scene: a room point or direction to the scene's, and a scene point back.
Vec3 placeInScene(const Vec3& roomPoint);
Vec3 turnIntoScene(const Vec3& roomDirection);
Vec3 pointInRoom(const Vec3& scenePoint);

// Material numbers in file order; the show pairs each with its texture by number (12 has none).
enum RoomMaterial : int32_t {
  kScreenGlow = 0,
  kScreenGreen = 1,
  kScreenPink = 2,
  kSteel = 3,
  kRack = 4,
  kRampWall = 5,
  kCeilingAndTables = 6,
  kFloor = 7,
  kBlack = 8,
  kMachineWall = 9,
  kHallWall = 10,
  kStage = 11,
  kHallFloor = 12,
};
constexpr int32_t kRoomMaterialCount = 13;

// Height of the passage's floor at an angle round the axis (radians from its start), held past its ends.
double floorHeight(double angle);

// The room point across (outwards from the middle line), at angle and height h above the floor there.
Vec3 passagePoint(double angle, double across, double h);

// The unit direction along the passage at angle, climbing with its floor.
Vec3 passageDirection(double angle);

// True when the scene point p is in the free volume of the passage or of the hall, at least margin from
// their walls, floors, ceilings and ends (what stands in them is not counted).
bool insideRoom(const Vec3& p, double margin);

// Every mesh of the room in scene coordinates, in the order the scene file declares them, with normals
// shaped for each space's light (see placeAndLight in spiral_room.cpp).
std::vector<BuiltMesh> buildSpiralRoom();
