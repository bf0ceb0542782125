// Geometry of the spiral room: corridor surfaces by section, beams, pipes, railing and television sets.
#include "tools/scene/spiral_room.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace spiral;

constexpr int32_t kSectionCount = 5;
constexpr int32_t kSegmentsPerSection = 28;  // 5 degrees each: three to a bay
constexpr int32_t kSegmentCount = kSectionCount * kSegmentsPerSection;
constexpr double kSegmentAngle = kEndAngle / kSegmentCount;
constexpr int32_t kBayCount = 46;  // 690 degrees of corridor
constexpr double kTubeStep = 10.0 * kDegree;
constexpr double kMappingScale = 0.25;  // texture repeats every 4 units on the corridor surfaces

// Television set proportions.
constexpr double kSetWidth = 2.2;
constexpr double kSetHeight = 1.7;
constexpr double kSetDepth = 1.2;
constexpr double kScreenWidthShare = 0.78;
constexpr double kScreenHeightShare = 0.76;
constexpr double kRecessDepth = 0.12;
constexpr double kScreenBulge = 0.1;
constexpr int32_t kScreenColumns = 4;
constexpr int32_t kScreenRows = 3;

constexpr double kRiseRate = kRisePerTurn / (2.0 * std::numbers::pi);  // floor height per radian

Vec3 radialAxis(double angle) { return {std::cos(angle), std::sin(angle), 0.0}; }
Vec3 tangentAxis(double angle) { return {-std::sin(angle), std::cos(angle), 0.0}; }
constexpr Vec3 kUp{0.0, 0.0, 1.0};

std::string numbered(const char* stem, int32_t number) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%02d", stem, number);
  return text;
}

// Normal of the rising floor surface, pointing up.
Vec3 floorNormal(double r, double angle) {
  return normalize(Vec3{kRiseRate * std::sin(angle), -kRiseRate * std::cos(angle), r});
}

// One grid over the corridor's section: columns along the angle, rows across (radius or height). The front
// faces along (along x across) when alongCrossAcross is set, else the other way.
template <typename PointAt, typename NormalAt>
void addSweptGrid(BuiltMesh& mesh, int32_t firstSegment, const double* across, int32_t acrossCount,
                  bool alongCrossAcross, PointAt pointAt, NormalAt normalAt) {
  const int32_t first = static_cast<int32_t>(mesh.positions.size());
  for (int32_t i = 0; i <= kSegmentsPerSection; ++i) {
    const double angle = (firstSegment + i) * kSegmentAngle;
    for (int32_t j = 0; j < acrossCount; ++j) {
      const Vec3 p = pointAt(across[j], angle);
      addVertex(mesh, p, normalAt(across[j], angle), angle * kCentreRadius * kMappingScale, across[j] * kMappingScale);
    }
  }
  for (int32_t i = 0; i < kSegmentsPerSection; ++i) {
    for (int32_t j = 0; j + 1 < acrossCount; ++j) {
      const int32_t a = first + i * acrossCount + j;
      const int32_t b = a + acrossCount;
      if (alongCrossAcross) {
        addQuad(mesh, a, b, b + 1, a + 1, 1);
      } else {
        addQuad(mesh, a, a + 1, b + 1, b, 1);
      }
    }
  }
}

// A flat radial wall closing the corridor at an angle; front along facing.
void addEndCap(BuiltMesh& mesh, double angle, const Vec3& facing) {
  const double radii[3] = {kInnerRadius, kCentreRadius, kOuterRadius};
  const double heights[3] = {0.0, kHeight * 0.5, kHeight};
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t k = 0; k < 2; ++k) {
      addFlatQuadFacing(mesh, corridorPoint(radii[j], angle, heights[k]), corridorPoint(radii[j + 1], angle, heights[k]),
                        corridorPoint(radii[j + 1], angle, heights[k + 1]),
                        corridorPoint(radii[j], angle, heights[k + 1]), facing, 1);
    }
  }
}

// Rows across the walls and across the floor and ceiling: a narrow strip along each edge carries the
// corner's shade, so the light falls off into the corners rather than across the whole surface.
constexpr double kWallRows[5] = {0.0, 0.8, kHeight * 0.5, kHeight - 0.8, kHeight};
constexpr double kFloorRows[5] = {kInnerRadius, kInnerRadius + 1.0, kCentreRadius, kOuterRadius - 1.0, kOuterRadius};

BuiltMesh buildWalls(int32_t section) {
  BuiltMesh mesh{numbered("Mur", section + 1), kWall, {}, {}, {}, {}};
  const double* heights = kWallRows;
  const int32_t firstSegment = section * kSegmentsPerSection;
  addSweptGrid(
      mesh, firstSegment, heights, 5, false,
      [](double h, double angle) { return corridorPoint(kOuterRadius, angle, h); },
      [](double, double angle) { return radialAxis(angle) * -1.0; });
  addSweptGrid(
      mesh, firstSegment, heights, 5, true,
      [](double h, double angle) { return corridorPoint(kInnerRadius, angle, h); },
      [](double, double angle) { return radialAxis(angle); });
  if (section == 0) addEndCap(mesh, 0.0, tangentAxis(0.0));
  if (section == kSectionCount - 1) addEndCap(mesh, kEndAngle, tangentAxis(kEndAngle) * -1.0);
  return mesh;
}

BuiltMesh buildFloorOrCeiling(int32_t section, bool ceiling) {
  BuiltMesh mesh{numbered(ceiling ? "Plafond" : "Sol", section + 1), ceiling ? kCeiling : kFloor, {}, {}, {}, {}};
  const double h = ceiling ? kHeight : 0.0;
  const double side = ceiling ? -1.0 : 1.0;
  addSweptGrid(
      mesh, section * kSegmentsPerSection, kFloorRows, 5, ceiling,
      [h](double r, double angle) { return corridorPoint(r, angle, h); },
      [side](double r, double angle) { return floorNormal(r, angle) * side; });
  return mesh;
}

// A box standing at an angle round the axis: extents along the radius, the corridor and the vertical.
BoxFrame radialBox(double r, double angle, double h, double halfRadial, double halfAlong, double halfHeight) {
  return {corridorPoint(r, angle, h), radialAxis(angle) * halfRadial, tangentAxis(angle) * halfAlong,
          kUp * halfHeight};
}

BuiltMesh buildBeams() {
  BuiltMesh mesh{"Poutres", kMetalBeam, {}, {}, {}, {}};
  constexpr double kBeamBottom = kHeight - 0.6;
  constexpr double kBeamTop = kHeight + 0.1;  // into the sloping ceiling on both sides
  for (int32_t k = 1; k < kBayCount; ++k) {
    const double angle = k * kBayAngle;
    // The beam's top is in the ceiling, its ends in the walls; the posts stand on the floor under the beam.
    addBox(mesh,
           radialBox(kCentreRadius, angle, (kBeamBottom + kBeamTop) * 0.5, (kOuterRadius - kInnerRadius) * 0.5, 0.25,
                     (kBeamTop - kBeamBottom) * 0.5),
           kBoxTop | kBoxLeft | kBoxRight);
    const double postHalfHeight = (kBeamBottom + 0.1) * 0.5;
    addBox(mesh, radialBox(kInnerRadius + 0.2, angle, postHalfHeight - 0.05, 0.2, 0.2, postHalfHeight),
           kBoxBottom | kBoxTop | kBoxLeft);
    addBox(mesh, radialBox(kOuterRadius - 0.2, angle, postHalfHeight - 0.05, 0.2, 0.2, postHalfHeight),
           kBoxBottom | kBoxTop | kBoxRight);
  }
  return mesh;
}

std::vector<Vec3> helixPath(double r, double h) {
  std::vector<Vec3> path;
  const auto steps = static_cast<int32_t>(std::lround(kEndAngle / kTubeStep));
  for (int32_t i = 0; i <= steps; ++i) path.push_back(corridorPoint(r, kEndAngle * i / steps, h));
  return path;
}

BuiltMesh buildPipes() {
  BuiltMesh mesh{"Tuyaux", kMetalPipe, {}, {}, {}, {}};
  addTube(mesh, helixPath(kOuterRadius - 0.65, 6.0), 0.18, 6, 1);
  return mesh;
}

BuiltMesh buildRailing() {
  BuiltMesh mesh{"Rampe", kMetalPipe, {}, {}, {}, {}};
  constexpr double kRailRadius = kInnerRadius + 0.85;
  constexpr double kRailHeight = 1.1;
  addTube(mesh, helixPath(kRailRadius, kRailHeight), 0.06, 6, 1);
  for (int32_t k = 0; k < kBayCount; ++k) {
    const double angle = (k + 0.5) * kBayAngle;
    addBox(mesh, radialBox(kRailRadius, angle, kRailHeight * 0.5, 0.05, 0.05, kRailHeight * 0.5), kBoxBottom | kBoxTop);
  }
  return mesh;
}

// Where a television set hangs: the middle of its back on the wall and its facing.
struct SetPlacement {
  Vec3 back;
  Vec3 facing;
};

// The casing: four sides, the front bezel round the screen and the recess behind it; its back is against
// the wall.
BuiltMesh buildCasing(const std::string& name, int32_t material, const SetPlacement& at) {
  BuiltMesh mesh{name, material, {}, {}, {}, {}};
  const Vec3 f = at.facing;
  const Vec3 u = kUp;
  const Vec3 r = cross(u, f);
  auto p = [&](double x, double y, double z) { return at.back + r * x + u * y + f * z; };
  const double w = kSetWidth * 0.5;
  const double h = kSetHeight * 0.5;
  const double d = kSetDepth;
  const double sw = w * kScreenWidthShare;
  const double sh = h * kScreenHeightShare;
  const double sd = d - kRecessDepth;
  addFlatQuadFacing(mesh, p(-w, -h, 0), p(-w, h, 0), p(-w, h, d), p(-w, -h, d), r * -1.0, 3);
  addFlatQuadFacing(mesh, p(w, -h, 0), p(w, h, 0), p(w, h, d), p(w, -h, d), r, 4);
  addFlatQuadFacing(mesh, p(-w, h, 0), p(w, h, 0), p(w, h, d), p(-w, h, d), u, 5);
  addFlatQuadFacing(mesh, p(-w, -h, 0), p(w, -h, 0), p(w, -h, d), p(-w, -h, d), u * -1.0, 6);
  // Bezel: four trapezoids between the outline and the screen opening.
  addFlatQuadFacing(mesh, p(-w, h, d), p(w, h, d), p(sw, sh, d), p(-sw, sh, d), f, 7);
  addFlatQuadFacing(mesh, p(-w, -h, d), p(w, -h, d), p(sw, -sh, d), p(-sw, -sh, d), f, 7);
  addFlatQuadFacing(mesh, p(-w, -h, d), p(-w, h, d), p(-sw, sh, d), p(-sw, -sh, d), f, 7);
  addFlatQuadFacing(mesh, p(w, -h, d), p(w, h, d), p(sw, sh, d), p(sw, -sh, d), f, 7);
  // Recess walls face the opening's axis.
  addFlatQuadFacing(mesh, p(-sw, sh, sd), p(sw, sh, sd), p(sw, sh, d), p(-sw, sh, d), u * -1.0, 8);
  addFlatQuadFacing(mesh, p(-sw, -sh, sd), p(sw, -sh, sd), p(sw, -sh, d), p(-sw, -sh, d), u, 8);
  addFlatQuadFacing(mesh, p(-sw, -sh, sd), p(-sw, sh, sd), p(-sw, sh, d), p(-sw, -sh, d), r, 8);
  addFlatQuadFacing(mesh, p(sw, -sh, sd), p(sw, sh, sd), p(sw, sh, d), p(sw, -sh, d), r * -1.0, 8);
  return mesh;
}

// The screen: a gently bulging grid in the casing's opening.
BuiltMesh buildScreen(const std::string& name, int32_t material, const SetPlacement& at) {
  BuiltMesh mesh{name, material, {}, {}, {}, {}};
  const Vec3 f = at.facing;
  const Vec3 u = kUp;
  const Vec3 r = cross(u, f);
  const double sw = kSetWidth * 0.5 * kScreenWidthShare;
  const double sh = kSetHeight * 0.5 * kScreenHeightShare;
  const double sd = kSetDepth - kRecessDepth;
  for (int32_t j = 0; j <= kScreenRows; ++j) {
    const double y = (2.0 * j / kScreenRows - 1.0);
    for (int32_t i = 0; i <= kScreenColumns; ++i) {
      const double x = (2.0 * i / kScreenColumns - 1.0);
      const double bulge = kScreenBulge * (1.0 - x * x) * (1.0 - y * y);
      // Slopes of the bulge along x and y, in world units.
      const double slopeX = kScreenBulge * -2.0 * x * (1.0 - y * y) / sw;
      const double slopeY = kScreenBulge * -2.0 * y * (1.0 - x * x) / sh;
      const Vec3 normal = normalize(f - r * slopeX - u * slopeY);
      addVertex(mesh, at.back + r * (x * sw) + u * (y * sh) + f * (sd + bulge), normal,
                static_cast<double>(i) / kScreenColumns, static_cast<double>(j) / kScreenRows);
    }
  }
  for (int32_t j = 0; j < kScreenRows; ++j) {
    for (int32_t i = 0; i < kScreenColumns; ++i) {
      const int32_t a = j * (kScreenColumns + 1) + i;
      // r, u, f is right-handed, so a, a+1, up-right, up runs counter-clockwise seen from the front.
      addQuad(mesh, a, a + 1, a + kScreenColumns + 2, a + kScreenColumns + 1, 1);
    }
  }
  return mesh;
}

std::vector<SetPlacement> televisionPlacements() {
  std::vector<SetPlacement> sets;
  for (int32_t k = 0; k < kBayCount; ++k) {
    const double angle = (k + 0.5) * kBayAngle;
    const double h = (k % 2 == 0) ? 3.6 : 3.0;
    sets.push_back({corridorPoint(kOuterRadius - 0.02, angle, h), radialAxis(angle) * -1.0});
    if (k % 4 == 2) sets.push_back({corridorPoint(kInnerRadius + 0.02, angle, 3.4), radialAxis(angle)});
  }
  // A wall of sets on the far end cap, facing back down the corridor where the flight stops.
  const Vec3 endFacing = tangentAxis(kEndAngle) * -1.0;
  for (const double h : {2.4, 4.6}) {
    for (const double r : {17.2, 20.0, 22.8}) {
      sets.push_back({corridorPoint(r, kEndAngle, h) + endFacing * 0.02, endFacing});
    }
  }
  return sets;
}

// The room's axes in the scene: up along the up hint, the other two square to it.
struct RoomAxes {
  Vec3 x;
  Vec3 y;
  Vec3 z;
};

RoomAxes roomAxes() {
  const Vec3 z = kRoomUp;
  const Vec3 x = normalize(cross(Vec3{0.0, 1.0, 0.0}, z));
  return {x, cross(z, x), z};
}

Vec3 lightInRoom() {
  return Vec3{std::cos(kLightElevation) * std::cos(kLightAzimuth), std::cos(kLightElevation) * std::sin(kLightAzimuth),
              std::sin(kLightElevation)} *
         kLightDistance;
}

// Where the room's origin stands in the scene, so that the show's light falls where lightInRoom says.
Vec3 roomOrigin() { return kSceneLight - turnIntoScene(lightInRoom()); }

double smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// How bright the light should leave a room point with the surface normal n, 0..1: the light's own
// angle, softened so that nothing facing away is lost in black, darker into the corridor's corners,
// in pools between the beams, and falling towards both ends of the spiral.
double designedBrightness(const Vec3& p, const Vec3& n) {
  const Vec3 toLight = normalize(lightInRoom() - p);
  const double key = 0.4 + 0.6 * std::max(0.0, dot(n, toLight));
  double corner = 1.0;
  double pool = 1.0;
  double ends = 1.0;
  if (const std::optional<double> angle = corridorAngle(p, 0.5)) {
    const double r = std::hypot(p.x, p.y);
    const double fromWall =
        std::max(0.0, std::min(r - kInnerRadius, kOuterRadius - r)) / ((kOuterRadius - kInnerRadius) * 0.5);
    const double h = p.z - floorHeight(*angle);
    const double fromFloor = std::max(0.0, std::min(h, kHeight - h)) / (kHeight * 0.5);
    corner = 0.5 + 0.5 * smoothstep(0.0, 0.3, std::max(fromWall, fromFloor));
    const double bay = std::sin(std::numbers::pi * *angle / kBayAngle);
    pool = 0.42 + 0.58 * bay * bay;
    ends = 0.35 + 0.65 * smoothstep(0.0, 40.0 * kDegree, *angle) *
                      (1.0 - 0.6 * smoothstep(kEndAngle - 120.0 * kDegree, kEndAngle, *angle));
  }
  return std::clamp(key * corner * pool * ends, 0.0, 1.0);
}

// A normal turned within the plane of the surface's normal n and the direction to the light l until
// the light meets it at the brightness wanted: n.l = brightness, as close to n as that allows.
Vec3 bendTowardsLight(const Vec3& n, const Vec3& l, double brightness) {
  Vec3 across = n - l * dot(n, l);
  if (length(across) < 1e-9) across = cross(l, kRoomUp);
  return l * brightness + normalize(across) * std::sqrt(1.0 - brightness * brightness);
}

// Moves a mesh built in the room's frame into the scene and shapes its normals for the light: the
// screens glow by their own (their material's ambient), everything else takes only the point light.
void placeAndLight(BuiltMesh& mesh) {
  const bool glows = mesh.material <= kScreenC;
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    const Vec3 p = mesh.positions[v];
    const Vec3 n = mesh.normals[v];
    mesh.positions[v] = placeInScene(p);
    mesh.normals[v] = turnIntoScene(n);
    if (glows) continue;
    const Vec3 toLight = normalize(kSceneLight - mesh.positions[v]);
    mesh.normals[v] = bendTowardsLight(mesh.normals[v], toLight, designedBrightness(p, n));
  }
}

}  // namespace

Vec3 turnIntoScene(const Vec3& d) {
  const RoomAxes axes = roomAxes();
  return axes.x * d.x + axes.y * d.y + axes.z * d.z;
}

Vec3 placeInScene(const Vec3& roomPoint) { return roomOrigin() + turnIntoScene(roomPoint); }

Vec3 pointInRoom(const Vec3& scenePoint) {
  const RoomAxes axes = roomAxes();
  const Vec3 d = scenePoint - roomOrigin();
  return {dot(d, axes.x), dot(d, axes.y), dot(d, axes.z)};
}

double floorHeight(double angle) { return kRiseRate * angle; }

Vec3 corridorPoint(double r, double angle, double h) {
  return {r * std::cos(angle), r * std::sin(angle), floorHeight(angle) + h};
}

std::optional<double> corridorAngle(const Vec3& p, double slack) {
  double base = std::atan2(p.y, p.x);
  if (base < 0.0) base += 2.0 * std::numbers::pi;
  for (double angle = base; angle <= kEndAngle; angle += 2.0 * std::numbers::pi) {
    const double h = p.z - floorHeight(angle);
    if (h >= -slack && h <= kHeight + slack) return angle;
  }
  return std::nullopt;
}

bool insideCorridor(const Vec3& scenePoint, double margin) {
  const Vec3 p = pointInRoom(scenePoint);
  const double r = std::hypot(p.x, p.y);
  if (r < kInnerRadius + margin || r > kOuterRadius - margin) return false;
  const std::optional<double> angle = corridorAngle(p);
  if (!angle) return false;
  const double h = p.z - floorHeight(*angle);
  if (h < margin || h > kHeight - margin) return false;
  // Distance to a radial end cap is r times the sine of the angle to it.
  const auto capDistance = [r](double delta) { return delta >= std::numbers::pi * 0.5 ? r : r * std::sin(delta); };
  return capDistance(*angle) >= margin && capDistance(kEndAngle - *angle) >= margin;
}

std::vector<BuiltMesh> buildSpiralRoom() {
  std::vector<BuiltMesh> meshes;
  for (int32_t s = 0; s < kSectionCount; ++s) meshes.push_back(buildWalls(s));
  for (int32_t s = 0; s < kSectionCount; ++s) meshes.push_back(buildFloorOrCeiling(s, false));
  for (int32_t s = 0; s < kSectionCount; ++s) meshes.push_back(buildFloorOrCeiling(s, true));
  meshes.push_back(buildBeams());
  meshes.push_back(buildPipes());
  meshes.push_back(buildRailing());
  const std::vector<SetPlacement> sets = televisionPlacements();
  for (size_t i = 0; i < sets.size(); ++i) {
    const auto n = static_cast<int32_t>(i);
    meshes.push_back(buildCasing(numbered("TV", n + 1), kCasingA + n % 4, sets[i]));
    meshes.push_back(buildScreen(numbered("Ecran", n + 1), kScreenA + n % 3, sets[i]));
  }
  for (BuiltMesh& mesh : meshes) placeAndLight(mesh);
  return meshes;
}
