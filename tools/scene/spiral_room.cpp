// Geometry of the spiral room: the passage's spaces with their doorways and furniture, and the party hall.
#include "tools/scene/spiral_room.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace spiral;

constexpr double kSweepStep = 4.0 * kDegree;  // columns of the passage's surfaces
constexpr double kMappingScale = 0.25;        // mapping repeats every 4 units (the loader draws its own)
constexpr Vec3 kUp{0.0, 0.0, 1.0};

// How bright the light should leave a room point with the surface normal n, 0..1.
using Shade = double (*)(const Vec3& p, const Vec3& n);

struct ShadedMesh {
  BuiltMesh mesh;
  Shade shade;  // none: the mesh glows by its material's ambient line
};

double smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double lambert(const Vec3& n, const Vec3& towardsLight) { return std::max(0.0, dot(n, normalize(towardsLight))); }

Vec3 radialAxis(double angle) { return {std::cos(angle), std::sin(angle), 0.0}; }
Vec3 tangentAxis(double angle) { return {-std::sin(angle), std::cos(angle), 0.0}; }

double planAngle(const Vec3& p) {
  const double a = std::atan2(p.y, p.x);
  return a < 0.0 ? a + 2.0 * std::numbers::pi : a;
}

std::string numbered(const char* stem, int32_t number) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%02d", stem, number);
  return text;
}

double radians(double degrees) { return degrees * kDegree; }

// The space at a passage angle: the last one starting at or before it.
int32_t spaceAt(double angle) {
  int32_t k = 0;
  while (k + 1 < kSpaceCount && angle >= radians(kSpaces[k + 1].fromDegrees)) ++k;
  return k;
}

// ---- Each space's light: its colour comes from the materials, its angle and pools from these. ----

// Entrance: cold and low, lit from the doorway ahead and the guide strips below, darker behind; the ribs
// stand dark against the lit ceiling.
double shadeEntrance(const Vec3& p, const Vec3& n) {
  const double a = planAngle(p);
  const Vec3 towardsDoor = tangentAxis(a) - kUp * 0.6;
  const double ahead = smoothstep(0.0, radians(60.0), a);
  return std::clamp((0.55 + 0.45 * lambert(n, towardsDoor)) * (0.75 + 0.25 * ahead), 0.0, 1.0);
}

// Ramp: warm light from high on the outer side, in pools under lamps every 12 degrees.
double shadeRamp(const Vec3& p, const Vec3& n) {
  const double a = planAngle(p);
  const double pool = std::cos(std::numbers::pi * a / radians(12.0));
  return std::clamp((0.38 + 0.62 * lambert(n, radialAxis(a) * 0.5 + kUp)) * (0.72 + 0.28 * pool * pool), 0.0, 1.0);
}

// Screen hall: dark, the walls only catching the screens' glow from across and below; the floor shines
// where the screens' light spills along the walls.
double shadeScreenHall(const Vec3& p, const Vec3& n) {
  const double a = planAngle(p);
  const double h = p.z - floorHeight(a);
  if (n.z > 0.5) {
    const double across = std::fabs(std::hypot(p.x, p.y) - centreRadius(a)) / kSpaces[2].halfWidth;
    return std::clamp(0.1 + 0.45 * across * across, 0.0, 1.0);
  }
  return std::clamp(0.08 + 0.3 * lambert(n, kUp * -0.3 + radialAxis(a) * -0.5) * (1.0 - h / 14.0), 0.0, 1.0);
}

// Machine gallery: a grazing light from the inner side, striping the racks.
double shadeMachines(const Vec3& p, const Vec3& n) {
  const double a = planAngle(p);
  const double stripe = std::cos(std::numbers::pi * a / radians(6.0));
  return std::clamp((0.38 + 0.62 * lambert(n, radialAxis(a) * -1.0 + kUp * 0.3)) * (0.7 + 0.3 * stripe * stripe), 0.0,
                    1.0);
}

// Hall: dim at the back, rising towards the stage, lit from high over the stage.
double shadeHall(const Vec3& p, const Vec3& n) {
  const double towardsStage = smoothstep(-kHallRadius, kHallRadius * 0.8, p.x);
  return std::clamp((0.2 + 0.6 * lambert(n, Vec3{1.0, 0.0, 0.9})) * (0.45 + 0.55 * towardsStage), 0.0, 1.0);
}

// Stage: bright, lit from the front and above.
// clang-format off
double shadeStage(const Vec3&, const Vec3& n) { return std::clamp(0.35 + 0.65 * lambert(n, Vec3{-1.0, 0.0, 1.2}), 0.0, 1.0); }
// clang-format on

// Screens that are not glowing still read as lit through: full brightness.
double shadeFull(const Vec3&, const Vec3&) { return 1.0; }

// ---- The passage. ----

double rampOf(double angle) {
  const Space& s = kSpaces[spaceAt(angle)];
  return (s.floorTo - s.floorFrom) / radians(s.toDegrees - s.fromDegrees);
}

// Normal of the floor surface at angle, pointing up (ignoring the slow inward wind).
Vec3 floorNormal(double angle) { return normalize(kUp * centreRadius(angle) - tangentAxis(angle) * rampOf(angle)); }

int32_t columnsOf(const Space& s) {
  return std::max(1, static_cast<int32_t>(std::lround(radians(s.toDegrees - s.fromDegrees) / kSweepStep)));
}

// A grid swept along a space: for each column angle, points across; the front faces along x across when
// alongCrossAcross is set, else the other way.
template <typename PointAt, typename NormalAt>
void addSweptGrid(BuiltMesh& mesh, const Space& s, const double* across, int32_t acrossCount, bool alongCrossAcross,
                  PointAt pointAt, NormalAt normalAt) {
  const int32_t first = static_cast<int32_t>(mesh.positions.size());
  const int32_t columns = columnsOf(s);
  for (int32_t i = 0; i <= columns; ++i) {
    const double angle = radians(s.fromDegrees + (s.toDegrees - s.fromDegrees) * i / columns);
    for (int32_t j = 0; j < acrossCount; ++j) {
      addVertex(mesh, pointAt(across[j], angle), normalAt(across[j], angle), angle * kStartRadius * kMappingScale,
                across[j] * kMappingScale);
    }
  }
  for (int32_t i = 0; i < columns; ++i) {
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

// The wall across the passage at angle, facing along facing: the space's section less the doorway (none when
// door is empty), with the doorway's jambs and lintel through the wall's depth when jambs is set.
void addCrossWall(BuiltMesh& mesh, double angle, const Space& s, const Doorway& door, double facing, bool jambs) {
  const Vec3 out = tangentAxis(angle) * facing;
  const auto at = [angle](double across, double h) { return passagePoint(angle, across, h); };
  const double w = s.halfWidth;
  const double top = s.height;
  if (door.halfWidth <= 0.0) {
    addFlatQuadFacing(mesh, at(-w, 0.0), at(w, 0.0), at(w, top), at(-w, top), out, 1);
    return;
  }
  const double dw = door.halfWidth;
  const double dh = door.height;
  addFlatQuadFacing(mesh, at(-w, 0.0), at(-dw, 0.0), at(-dw, top), at(-w, top), out, 1);
  addFlatQuadFacing(mesh, at(dw, 0.0), at(w, 0.0), at(w, top), at(dw, top), out, 1);
  addFlatQuadFacing(mesh, at(-dw, dh), at(dw, dh), at(dw, top), at(-dw, top), out, 1);
  if (!jambs) return;
  const double half = kDoorDepth * 0.5 / centreRadius(angle);
  const auto in = [&](double across, double h, double side) { return passagePoint(angle + half * side, across, h); };
  const Vec3 radial = radialAxis(angle);
  addFlatQuadFacing(mesh, in(-dw, 0.0, -1), in(-dw, 0.0, 1), in(-dw, dh, 1), in(-dw, dh, -1), radial, 1);
  addFlatQuadFacing(mesh, in(dw, 0.0, -1), in(dw, 0.0, 1), in(dw, dh, 1), in(dw, dh, -1), radial * -1.0, 1);
  addFlatQuadFacing(mesh, in(-dw, dh, -1), in(dw, dh, -1), in(dw, dh, 1), in(-dw, dh, 1), kUp * -1.0, 1);
}

ShadedMesh buildWalls(int32_t k, int32_t material, Shade shade) {
  const Space& s = kSpaces[k];
  BuiltMesh mesh{numbered("Mur", k + 1), material, {}, {}, {}, {}};
  const double rows[5] = {0.0, 0.12 * s.height, 0.5 * s.height, 0.88 * s.height, s.height};
  const double w = s.halfWidth;
  addSweptGrid(
      mesh, s, rows, 5, false, [w](double h, double angle) { return passagePoint(angle, w, h); },
      [](double, double angle) { return radialAxis(angle) * -1.0; });
  addSweptGrid(
      mesh, s, rows, 5, true, [w](double h, double angle) { return passagePoint(angle, -w, h); },
      [](double, double angle) { return radialAxis(angle); });
  const double half = kDoorDepth * 0.5;
  const double from = radians(s.fromDegrees) + half / centreRadius(radians(s.fromDegrees));
  const double to = radians(s.toDegrees) - half / centreRadius(radians(s.toDegrees));
  const Doorway none{0.0, 0.0};
  addCrossWall(mesh, from, s, k == 0 ? none : kDoorways[k], 1.0, k > 0);
  addCrossWall(mesh, to, s, k + 1 < kSpaceCount ? kDoorways[k + 1] : none, -1.0, false);
  return {std::move(mesh), shade};
}

ShadedMesh buildFloorOrCeiling(int32_t k, bool ceiling, int32_t material, Shade shade) {
  const Space& s = kSpaces[k];
  BuiltMesh mesh{numbered(ceiling ? "Plafond" : "Sol", k + 1), material, {}, {}, {}, {}};
  const double w = s.halfWidth;
  const double across[5] = {-w, -w + 0.8, 0.0, w - 0.8, w};
  const double h = ceiling ? s.height : 0.0;
  const double side = ceiling ? -1.0 : 1.0;
  addSweptGrid(
      mesh, s, across, 5, !ceiling, [h](double a, double angle) { return passagePoint(angle, a, h); },
      [side](double, double angle) { return floorNormal(angle) * side; });
  return {std::move(mesh), shade};
}

// A box standing in the passage: centre at angle, across and height; extents across, along and up.
BoxFrame passageBox(double angle, double across, double h, double halfAcross, double halfAlong, double halfUp) {
  return {passagePoint(angle, across, h), radialAxis(angle) * halfAcross, tangentAxis(angle) * halfAlong, kUp * halfUp};
}

// Entrance: ribs of steel across the low ceiling and glowing guide strips along the floor.
ShadedMesh buildEntranceRibs() {
  const Space& s = kSpaces[0];
  BuiltMesh mesh{"Nervures", kSteel, {}, {}, {}, {}};
  for (double d = s.fromDegrees + 6.0; d < s.toDegrees - 2.0; d += 6.0) {
    const double a = radians(d);
    addBox(mesh, passageBox(a, 0.0, s.height - 0.12, s.halfWidth, 0.2, 0.12), kBoxTop);
    for (const double side : {-1.0, 1.0}) {
      addBox(mesh, passageBox(a, side * (s.halfWidth - 0.15), s.height * 0.5, 0.15, 0.2, s.height * 0.5),
             kBoxBottom | kBoxTop);
    }
  }
  return {std::move(mesh), shadeEntrance};
}

ShadedMesh buildGuideStrips() {
  const Space& s = kSpaces[0];
  BuiltMesh mesh{"Balisage", kScreenGlow, {}, {}, {}, {}};
  const int32_t columns = columnsOf(s);
  for (const double side : {-1.0, 1.0}) {
    for (int32_t i = 0; i < columns; ++i) {
      const double a0 = radians(s.fromDegrees + (s.toDegrees - s.fromDegrees) * i / columns);
      const double a1 = radians(s.fromDegrees + (s.toDegrees - s.fromDegrees) * (i + 0.6) / columns);
      const double inner = side * (s.halfWidth - 0.5);
      const double outer = side * (s.halfWidth - 0.3);
      addFlatQuadFacing(mesh, passagePoint(a0, inner, 0.02), passagePoint(a1, inner, 0.02),
                        passagePoint(a1, outer, 0.02), passagePoint(a0, outer, 0.02), kUp, 1);
    }
  }
  return {std::move(mesh), nullptr};
}

std::vector<Vec3> passageLine(int32_t k, double across, double h) {
  const Space& s = kSpaces[k];
  std::vector<Vec3> line;
  const int32_t columns = columnsOf(s);
  for (int32_t i = 0; i <= columns; ++i) {
    line.push_back(passagePoint(radians(s.fromDegrees + (s.toDegrees - s.fromDegrees) * i / columns), across, h));
  }
  return line;
}

// Ramp: a handrail on each side and lamps hanging from the ceiling.
ShadedMesh buildRampRails() {
  const Space& s = kSpaces[1];
  BuiltMesh mesh{"Mains courantes", kRack, {}, {}, {}, {}};
  for (const double side : {-1.0, 1.0}) {
    addTube(mesh, passageLine(1, side * (s.halfWidth - 0.3), 1.0), 0.07, 6, 1);
    for (double d = s.fromDegrees + 4.0; d < s.toDegrees - 1.0; d += 8.0) {
      addBox(mesh, passageBox(radians(d), side * (s.halfWidth - 0.3), 0.5, 0.05, 0.05, 0.5), kBoxBottom | kBoxTop);
    }
  }
  return {std::move(mesh), shadeRamp};
}

ShadedMesh buildRampLamps() {
  const Space& s = kSpaces[1];
  BuiltMesh mesh{"Lampes", kScreenGlow, {}, {}, {}, {}};
  for (double d = s.fromDegrees + 6.0; d < s.toDegrees - 2.0; d += 12.0) {
    addBox(mesh, passageBox(radians(d), 0.0, s.height - 0.15, 1.4, 0.25, 0.08), kBoxTop);
  }
  return {std::move(mesh), nullptr};
}

// A screen in a frame on a passage wall: the casing (its back on the wall) and the screen's face.
void addWallScreen(BuiltMesh& casing, BuiltMesh& screen, double angle, double side, double h, double halfAlong,
                   double halfUp, double depth) {
  const Space& s = kSpaces[spaceAt(angle)];
  const double wallAcross = side * s.halfWidth;
  const Vec3 facing = radialAxis(angle) * -side;
  const Vec3 along = tangentAxis(angle);
  const Vec3 back = passagePoint(angle, wallAcross, h);
  addBox(casing, {back + facing * (depth * 0.5), facing * (depth * 0.5), along * halfAlong, kUp * halfUp}, kBoxLeft);
  const Vec3 face = back + facing * (depth + 0.02);
  const double sa = halfAlong * 0.84;
  const double su = halfUp * 0.8;
  addFlatQuadFacing(screen, face - along * sa - kUp * su, face + along * sa - kUp * su, face + along * sa + kUp * su,
                    face - along * sa + kUp * su, facing, 1);
}

// Screen hall: three rows of screens on both walls, glowing and pink by turns.
std::vector<ShadedMesh> buildScreenWalls() {
  const Space& s = kSpaces[2];
  BuiltMesh casings{"Cadres ecrans", kBlack, {}, {}, {}, {}};
  BuiltMesh glow{"Ecrans bleus", kScreenGlow, {}, {}, {}, {}};
  BuiltMesh pink{"Ecrans roses", kScreenPink, {}, {}, {}, {}};
  int32_t n = 0;
  for (double d = s.fromDegrees + 6.0; d < s.toDegrees - 4.0; d += 7.0) {
    for (const double side : {-1.0, 1.0}) {
      for (const double h : {2.4, 5.0, 7.6}) {
        BuiltMesh& face = (n++ % 3 == 1) ? pink : glow;
        addWallScreen(casings, face, radians(d), side, h, 1.25, 0.95, 0.3);
      }
    }
  }
  return {{std::move(casings), shadeScreenHall}, {std::move(glow), nullptr}, {std::move(pink), shadeFull}};
}

// Machine gallery: racks along both walls, each with a column of green lights.
std::vector<ShadedMesh> buildRacks() {
  const Space& s = kSpaces[3];
  BuiltMesh racks{"Baies", kRack, {}, {}, {}, {}};
  BuiltMesh lights{"Voyants", kScreenGreen, {}, {}, {}, {}};
  for (double d = s.fromDegrees + 4.0; d < s.toDegrees - 3.0; d += 6.0) {
    const double a = radians(d);
    for (const double side : {-1.0, 1.0}) {
      const double depth = 0.7;
      const Vec3 facing = radialAxis(a) * -side;
      const Vec3 along = tangentAxis(a);
      const Vec3 back = passagePoint(a, side * s.halfWidth, 1.6);
      addBox(racks, {back + facing * (depth * 0.5), facing * (depth * 0.5), along * 0.9, kUp * 1.6},
             kBoxBottom | kBoxLeft);
      const Vec3 face = back + facing * (depth + 0.02);
      for (const double h : {-1.0, 0.0, 1.0}) {
        const Vec3 c = face + kUp * h;
        addFlatQuadFacing(lights, c - along * 0.6 - kUp * 0.12, c + along * 0.6 - kUp * 0.12,
                          c + along * 0.6 + kUp * 0.12, c - along * 0.6 + kUp * 0.12, facing, 1);
      }
    }
  }
  return {{std::move(racks), shadeMachines}, {std::move(lights), shadeFull}};
}

// ---- The hall. ----

constexpr int32_t kHallSides = 36;

Vec3 hallPoint(double angle, double r, double z) { return {r * std::cos(angle), r * std::sin(angle), z}; }

ShadedMesh buildHallWall() {
  BuiltMesh mesh{"Mur salle", kHallWall, {}, {}, {}, {}};
  const double rows[6] = {0.0, 1.0, 4.0, 9.0, 14.0, kHallHeight};
  const int32_t first = static_cast<int32_t>(mesh.positions.size());
  for (int32_t i = 0; i <= kHallSides; ++i) {
    const double a = 2.0 * std::numbers::pi * i / kHallSides;
    for (const double z : rows)
      addVertex(mesh, hallPoint(a, kHallRadius, z), radialAxis(a) * -1.0, a * 6.0, z * kMappingScale);
  }
  for (int32_t i = 0; i < kHallSides; ++i) {
    for (int32_t j = 0; j < 5; ++j) {
      const int32_t a = first + i * 6 + j;
      addQuad(mesh, a, a + 6, a + 7, a + 1, 1);
    }
  }
  return {std::move(mesh), shadeHall};
}

// A disc of rings at height z, its front up or down.
BuiltMesh buildDisc(const char* name, int32_t material, double z, bool facingUp) {
  BuiltMesh mesh{name, material, {}, {}, {}, {}};
  const double rings[5] = {0.0, 8.0, 14.0, 19.0, kHallRadius};
  const Vec3 normal = kUp * (facingUp ? 1.0 : -1.0);
  for (int32_t i = 0; i <= kHallSides; ++i) {
    const double a = 2.0 * std::numbers::pi * i / kHallSides;
    for (const double r : rings)
      addVertex(mesh, hallPoint(a, std::max(r, 0.01), z), normal, r * std::cos(a) * 0.1, r * std::sin(a) * 0.1);
  }
  for (int32_t i = 0; i < kHallSides; ++i) {
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t a = i * 5 + j;
      if (facingUp) {
        addQuad(mesh, a, a + 1, a + 6, a + 5, 1);
      } else {
        addQuad(mesh, a, a + 5, a + 6, a + 1, 1);
      }
    }
  }
  return mesh;
}

// The stage: a platform between the screen wall and its curved front, with two stacks of speakers.
ShadedMesh buildStage() {
  BuiltMesh mesh{"Scene", kStage, {}, {}, {}, {}};
  constexpr int32_t kSteps = 12;
  const double half = kScreenHalfAngle + 6.0 * kDegree;
  const int32_t first = static_cast<int32_t>(mesh.positions.size());
  for (int32_t i = 0; i <= kSteps; ++i) {
    const double a = -half + 2.0 * half * i / kSteps;
    addVertex(mesh, hallPoint(a, kStageFront, 0.0), radialAxis(a) * -1.0, 0.0, 0.0);
    addVertex(mesh, hallPoint(a, kStageFront, kStageHeight), radialAxis(a) * -1.0, 0.0, 1.0);
    addVertex(mesh, hallPoint(a, kStageFront, kStageHeight), kUp, 0.0, 0.0);
    addVertex(mesh, hallPoint(a, kHallRadius - 0.05, kStageHeight), kUp, 1.0, 0.0);
  }
  for (int32_t i = 0; i < kSteps; ++i) {
    const int32_t a = first + i * 4;
    addQuad(mesh, a, a + 4, a + 5, a + 1, 1);
    addQuad(mesh, a + 2, a + 3, a + 7, a + 6, 2);
  }
  return {std::move(mesh), shadeStage};
}

ShadedMesh buildSpeakers() {
  BuiltMesh mesh{"Enceintes", kBlack, {}, {}, {}, {}};
  for (const double side : {-1.0, 1.0}) {
    const double a = side * (kScreenHalfAngle + 3.5 * kDegree);
    addBox(mesh,
           {hallPoint(a, kHallRadius - 2.2, kStageHeight + 2.6), radialAxis(a) * 1.0, tangentAxis(a) * 1.1, kUp * 2.6},
           kBoxBottom);
  }
  return {std::move(mesh), shadeStage};
}

// The wall of screens: five by three panels on the curved wall over the stage.
std::vector<ShadedMesh> buildScreenWall() {
  BuiltMesh frame{"Cadre grand ecran", kBlack, {}, {}, {}, {}};
  BuiltMesh panels{"Grand ecran", kScreenGlow, {}, {}, {}, {}};
  constexpr int32_t kColumns = 5;
  constexpr int32_t kRows = 3;
  const double bottom = kScreenBottom;
  const double top = kScreenTop;
  const double a0 = -kScreenHalfAngle;
  const double a1 = kScreenHalfAngle;
  // A black backing behind the panels, so the gaps read as the screen's frame.
  for (int32_t c = 0; c < kColumns; ++c) {
    const double l = a0 + (a1 - a0) * c / kColumns;
    const double r = a0 + (a1 - a0) * (c + 1) / kColumns;
    addFlatQuadFacing(frame, hallPoint(l, kScreenRadius + 0.3, bottom - 0.4),
                      hallPoint(r, kScreenRadius + 0.3, bottom - 0.4), hallPoint(r, kScreenRadius + 0.3, top + 0.4),
                      hallPoint(l, kScreenRadius + 0.3, top + 0.4), radialAxis((l + r) * 0.5) * -1.0, 1);
    for (int32_t row = 0; row < kRows; ++row) {
      const double gap = 0.12;
      const double z0 = bottom + (top - bottom) * row / kRows + gap;
      const double z1 = bottom + (top - bottom) * (row + 1) / kRows - gap;
      const double la = l + gap / kScreenRadius;
      const double ra = r - gap / kScreenRadius;
      // Two columns of quads per panel, so the random mapping varies across it.
      const double m = (la + ra) * 0.5;
      for (const auto& [p, q] : {std::pair{la, m}, std::pair{m, ra}}) {
        addFlatQuadFacing(panels, hallPoint(p, kScreenRadius, z0), hallPoint(q, kScreenRadius, z0),
                          hallPoint(q, kScreenRadius, z1), hallPoint(p, kScreenRadius, z1), radialAxis(m) * -1.0, 1);
      }
    }
  }
  return {{std::move(frame), shadeStage}, {std::move(panels), nullptr}};
}

// Rows of tables across the hall, a wide aisle down the middle to the stage, computers back to back on them.
std::vector<ShadedMesh> buildTables() {
  BuiltMesh tables{"Tables", kCeilingAndTables, {}, {}, {}, {}};
  BuiltMesh monitors{"Moniteurs", kBlack, {}, {}, {}, {}};
  BuiltMesh screens{"Ecrans PC", kScreenPink, {}, {}, {}, {}};
  constexpr double kTableHalfDepth = 0.6;
  constexpr double kSeatSpacing = 1.6;
  for (const double x : kTableRowsX) {
    const double reach = std::sqrt(19.5 * 19.5 - (std::fabs(x) + kTableHalfDepth) * (std::fabs(x) + kTableHalfDepth));
    for (const double side : {-1.0, 1.0}) {
      const double y0 = kAisleHalfWidth;
      const double y1 = std::max(y0 + kSeatSpacing, reach);
      const double yc = side * (y0 + y1) * 0.5;
      const double half = (y1 - y0) * 0.5;
      addBox(tables, {{x, yc, kTableHeight - 0.03}, {kTableHalfDepth, 0.0, 0.0}, {0.0, half, 0.0}, {0.0, 0.0, 0.03}});
      // clang-format off
      addBox(tables, {{x, yc, kTableHeight * 0.5}, {0.04, 0.0, 0.0}, {0.0, half - 0.1, 0.0}, {0.0, 0.0, kTableHeight * 0.5 - 0.06}},
             // clang-format on
             kBoxBottom | kBoxTop);
      for (double y = y0 + kSeatSpacing * 0.5; y + 0.4 < y1; y += kSeatSpacing) {
        for (const double facing : {-1.0, 1.0}) {
          const Vec3 f{facing, 0.0, 0.0};
          const Vec3 centre{x + facing * 0.12, side * y, kTableHeight + 0.24};
          addBox(monitors, {centre, f * 0.08, {0.0, 0.3, 0.0}, {0.0, 0.0, 0.22}}, kBoxBottom);
          const Vec3 face = centre + f * 0.1;
          addFlatQuadFacing(screens, face + Vec3{0.0, -0.25, -0.17}, face + Vec3{0.0, 0.25, -0.17},
                            face + Vec3{0.0, 0.25, 0.17}, face + Vec3{0.0, -0.25, 0.17}, f, 1);
        }
      }
    }
  }
  return {{std::move(tables), shadeHall}, {std::move(monitors), shadeHall}, {std::move(screens), shadeFull}};
}

// The balcony at the back, high over the tables, with its railing.
std::vector<ShadedMesh> buildBalcony() {
  BuiltMesh slab{"Balcon", kBlack, {}, {}, {}, {}};
  BuiltMesh rail{"Garde-corps", kRack, {}, {}, {}, {}};
  const double x0 = -kHallRadius + 0.5;
  const double x1 = kBalconyEdge;
  // clang-format off
  addBox(slab, {{(x0 + x1) * 0.5, 0.0, kBalconyFloor - 0.25}, {(x1 - x0) * 0.5, 0.0, 0.0}, {0.0, 7.0, 0.0}, {0.0, 0.0, 0.25}});
  // clang-format on
  addTube(rail, {{x1 - 0.1, -7.0, kBalconyFloor + 1.0}, {x1 - 0.1, 7.0, kBalconyFloor + 1.0}}, 0.06, 6, 1);
  for (double y = -6.5; y <= 6.6; y += 1.0) {
    addBox(rail, {{x1 - 0.1, y, kBalconyFloor + 0.5}, {0.03, 0.0, 0.0}, {0.0, 0.03, 0.0}, {0.0, 0.0, 0.5}},
           kBoxBottom | kBoxTop);
  }
  return {{std::move(slab), shadeHall}, {std::move(rail), shadeHall}};
}

// ---- Into the scene. ----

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

// The light stands high over the room, so every space's surfaces can be turned to meet it as designed.
Vec3 roomOrigin() { return kSceneLight - turnIntoScene(Vec3{-250.0, -120.0, 300.0}); }

// A normal turned within the plane of the surface's normal n and the direction to the light l until
// the light meets it at the brightness wanted: n.l = brightness, as close to n as that allows.
Vec3 bendTowardsLight(const Vec3& n, const Vec3& l, double brightness) {
  Vec3 across = n - l * dot(n, l);
  if (length(across) < 1e-9) across = cross(l, kRoomUp);
  return l * brightness + normalize(across) * std::sqrt(1.0 - brightness * brightness);
}

// Moves a mesh built in the room's frame into the scene and shapes its normals for its space's light; a
// mesh without a shade glows by its material's ambient line.
BuiltMesh placeAndLight(ShadedMesh shaded) {
  BuiltMesh& mesh = shaded.mesh;
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    const Vec3 p = mesh.positions[v];
    const Vec3 n = mesh.normals[v];
    mesh.positions[v] = placeInScene(p);
    mesh.normals[v] = turnIntoScene(n);
    if (shaded.shade == nullptr) continue;
    const Vec3 toLight = normalize(kSceneLight - mesh.positions[v]);
    mesh.normals[v] = bendTowardsLight(mesh.normals[v], toLight, shaded.shade(p, n));
  }
  return std::move(mesh);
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

double floorHeight(double angle) {
  const int32_t k = spaceAt(std::clamp(angle, 0.0, kEndAngle));
  const Space& s = kSpaces[k];
  const double from = radians(s.fromDegrees);
  const double to = radians(s.toDegrees);
  const double t = std::clamp((angle - from) / (to - from), 0.0, 1.0);
  return s.floorFrom + (s.floorTo - s.floorFrom) * t;
}

Vec3 passagePoint(double angle, double across, double h) {
  const double r = centreRadius(angle) + across;
  return {r * std::cos(angle), r * std::sin(angle), floorHeight(angle) + h};
}

Vec3 passageDirection(double angle) {
  constexpr double kStep = 1e-4;
  return normalize(passagePoint(angle + kStep, 0.0, 0.0) - passagePoint(angle - kStep, 0.0, 0.0));
}

bool insideRoom(const Vec3& scenePoint, double margin) {
  const Vec3 p = pointInRoom(scenePoint);
  const double r = std::hypot(p.x, p.y);
  if (r < kHallRadius) return r <= kHallRadius - margin && p.z >= margin && p.z <= kHallHeight - margin;
  for (double angle = planAngle(p); angle <= kEndAngle; angle += 2.0 * std::numbers::pi) {
    const int32_t k = spaceAt(angle);
    const Space& s = kSpaces[k];
    const double across = r - centreRadius(angle);
    const double h = p.z - floorHeight(angle);
    if (std::fabs(across) > s.halfWidth || h < 0.0 || h > s.height) continue;
    if (std::fabs(across) > s.halfWidth - margin || h < margin || h > s.height - margin) return false;
    // Near a cross wall, only its doorway leaves room; the passage's two ends are closed.
    const double fromStart = (angle - radians(s.fromDegrees)) * r;
    const double toEnd = (radians(s.toDegrees) - angle) * r;
    const auto throughDoor = [&](const Doorway& d) {
      return d.halfWidth > 0.0 && std::fabs(across) <= d.halfWidth - margin && h <= d.height - margin;
    };
    if (fromStart < margin + kDoorDepth * 0.5 && !throughDoor(kDoorways[k])) return false;
    if (toEnd < margin + kDoorDepth * 0.5 && !(k + 1 < kSpaceCount && throughDoor(kDoorways[k + 1]))) return false;
    return true;
  }
  return false;
}

std::vector<BuiltMesh> buildSpiralRoom() {
  std::vector<ShadedMesh> shaded;
  const Shade spaceShades[kSpaceCount] = {shadeEntrance, shadeRamp, shadeScreenHall, shadeMachines};
  const int32_t wallMaterials[kSpaceCount] = {kSteel, kRampWall, kBlack, kMachineWall};
  const int32_t ceilingMaterials[kSpaceCount] = {kSteel, kCeilingAndTables, kBlack, kCeilingAndTables};
  for (int32_t k = 0; k < kSpaceCount; ++k) shaded.push_back(buildWalls(k, wallMaterials[k], spaceShades[k]));
  const int32_t floorMaterials[kSpaceCount] = {kSteel, kFloor, kSteel, kMachineWall};
  for (int32_t k = 0; k < kSpaceCount; ++k) {
    shaded.push_back(buildFloorOrCeiling(k, false, floorMaterials[k], spaceShades[k]));
  }
  for (int32_t k = 0; k < kSpaceCount; ++k) {
    shaded.push_back(buildFloorOrCeiling(k, true, ceilingMaterials[k], spaceShades[k]));
  }
  shaded.push_back(buildEntranceRibs());
  shaded.push_back(buildGuideStrips());
  shaded.push_back(buildRampRails());
  shaded.push_back(buildRampLamps());
  for (ShadedMesh& m : buildScreenWalls()) shaded.push_back(std::move(m));
  for (ShadedMesh& m : buildRacks()) shaded.push_back(std::move(m));
  shaded.push_back(buildHallWall());
  shaded.push_back({buildDisc("Sol salle", kHallFloor, 0.0, true), shadeHall});
  shaded.push_back({buildDisc("Plafond salle", kBlack, kHallHeight, false), shadeHall});
  shaded.push_back(buildStage());
  shaded.push_back(buildSpeakers());
  for (ShadedMesh& m : buildScreenWall()) shaded.push_back(std::move(m));
  for (ShadedMesh& m : buildTables()) shaded.push_back(std::move(m));
  for (ShadedMesh& m : buildBalcony()) shaded.push_back(std::move(m));
  std::vector<BuiltMesh> meshes;
  for (ShadedMesh& m : shaded) meshes.push_back(placeAndLight(std::move(m)));
  return meshes;
}
