// Triangle meshes as the exporter writes them: vertices with normals and mapping, faces with smoothing groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scene/vec3.h"

struct MeshFace {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t smoothing = 1;
};

struct BuiltMesh {
  std::string name;
  int32_t material = 0;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec3> mapping;  // u, v, w as the exporter's texture vertices
  std::vector<MeshFace> faces;
};

// A local frame: origin and three axes, each scaled to the half extent along it.
struct BoxFrame {
  Vec3 centre;
  Vec3 halfU;
  Vec3 halfV;
  Vec3 halfW;
};

// Appends a vertex and returns its number.
int32_t addVertex(BuiltMesh& mesh, const Vec3& position, const Vec3& normal, double u, double v);

// Appends one face; the front is the side from which a, b, c run counter-clockwise.
void addTriangle(BuiltMesh& mesh, int32_t a, int32_t b, int32_t c, int32_t smoothing);

// Appends the quad a, b, c, d (counter-clockwise from the front) as two faces.
void addQuad(BuiltMesh& mesh, int32_t a, int32_t b, int32_t c, int32_t d, int32_t smoothing);

// Appends a flat quad with vertices of its own, normal from its corners.
void addFlatQuad(BuiltMesh& mesh, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t smoothing);

// Appends a flat quad turned so that its front faces along outward.
void addFlatQuadFacing(BuiltMesh& mesh, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                       const Vec3& outward, int32_t smoothing);

// Sides of a box, by the axis they face: bottom -W, top +W, front -V, right +U, back +V, left -U.
enum BoxSide : uint32_t {
  kBoxBottom = 1u << 0,
  kBoxTop = 1u << 1,
  kBoxFront = 1u << 2,
  kBoxRight = 1u << 3,
  kBoxBack = 1u << 4,
  kBoxLeft = 1u << 5,
};

// Appends the sides of a box not named in hiddenSides (sides nobody can see, such as one standing on the
// floor), outward-facing, each side with its own vertices and smoothing group 2..7.
void addBox(BuiltMesh& mesh, const BoxFrame& box, uint32_t hiddenSides = 0);

// Appends a tube of the given radius and number of sides around a polyline; ends open.
void addTube(BuiltMesh& mesh, const std::vector<Vec3>& path, double radius, int32_t sides, int32_t smoothing);

// Centre of the axis-aligned bounds of the mesh's vertices.
Vec3 boundsCentre(const BuiltMesh& mesh);
