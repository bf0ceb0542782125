// Triangle mesh primitives: flat quads, boxes and tubes with exporter-style normals and mapping.
#include "tools/scene/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Returns the new vertex's index, which is its position in positions; normals and mapping grow in
// step, so the three arrays stay the same length.
int32_t addVertex(BuiltMesh& mesh, const Vec3& position, const Vec3& normal, double u, double v) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal);
  mesh.mapping.push_back({u, v, 0.0});
  return static_cast<int32_t>(mesh.positions.size() - 1);
}

void addTriangle(BuiltMesh& mesh, int32_t a, int32_t b, int32_t c, int32_t smoothing) {
  mesh.faces.push_back({a, b, c, smoothing});
}

void addQuad(BuiltMesh& mesh, int32_t a, int32_t b, int32_t c, int32_t d, int32_t smoothing) {
  // Both triangles keep the winding of a, b, c, d and share the diagonal a to c, so the quad's
  // front is the front of each half.
  addTriangle(mesh, a, b, c, smoothing);
  addTriangle(mesh, c, d, a, smoothing);
}

void addFlatQuad(BuiltMesh& mesh, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t smoothing) {
  // With the corners running counter-clockwise seen from the front, the cross product of the first
  // two edges points towards that front.
  const Vec3 normal = normalize(cross(p1 - p0, p2 - p0));
  const int32_t a = addVertex(mesh, p0, normal, 0.0, 0.0);
  const int32_t b = addVertex(mesh, p1, normal, 1.0, 0.0);
  const int32_t c = addVertex(mesh, p2, normal, 1.0, 1.0);
  const int32_t d = addVertex(mesh, p3, normal, 0.0, 1.0);
  addQuad(mesh, a, b, c, d, smoothing);
}

void addFlatQuadFacing(BuiltMesh& mesh, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                       const Vec3& outward, int32_t smoothing) {
  // When the corners' normal points against outward, listing them as p0, p3, p2, p1 reverses the
  // winding; a zero dot product keeps the given order.
  if (dot(cross(p1 - p0, p2 - p0), outward) >= 0.0) {
    addFlatQuad(mesh, p0, p1, p2, p3, smoothing);
  } else {
    addFlatQuad(mesh, p0, p3, p2, p1, smoothing);
  }
}

void addBox(BuiltMesh& mesh, const BoxFrame& box, uint32_t hiddenSides) {
  // Each side: its outward axis and two in-plane axes ordered so that the corners run counter-clockwise.
  struct Side {
    Vec3 out;
    Vec3 s;
    Vec3 t;
  };
  const Side sides[6] = {
      {box.halfW * -1.0, box.halfV, box.halfU},         // bottom
      {box.halfW, box.halfU, box.halfV},                // top
      {box.halfV * -1.0, box.halfU, box.halfW},         // front
      {box.halfU, box.halfV, box.halfW},                // right
      {box.halfV, box.halfU * -1.0, box.halfW},         // back
      {box.halfU * -1.0, box.halfV * -1.0, box.halfW},  // left
  };
  // Bit k of hiddenSides matches the k-th entry of sides, which follows the order of the BoxSide
  // flags.
  for (uint32_t k = 0; k < 6; ++k) {
    if ((hiddenSides & (1u << k)) != 0) continue;
    const Side& side = sides[k];
    // The side's centre; its corners lie at plus or minus s and t from it, and its smoothing group
    // is k + 2, so 2 to 7.
    const Vec3 c = box.centre + side.out;
    addFlatQuad(mesh, c - side.s - side.t, c + side.s - side.t, c + side.s + side.t, c - side.s + side.t,
                static_cast<int32_t>(k) + 2);
  }
}

void addTube(BuiltMesh& mesh, const std::vector<Vec3>& path, double radius, int32_t sides, int32_t smoothing) {
  // Indices of this tube's vertices start after any already in the mesh, so faces are offset by
  // first.
  const int32_t first = static_cast<int32_t>(mesh.positions.size());
  const auto count = static_cast<int32_t>(path.size());
  for (int32_t i = 0; i < count; ++i) {
    // Central difference between the neighbouring path points; at the ends it falls back to one
    // side, e.g. with three points ring 0 uses path[1] minus path[0].
    const Vec3 along = normalize(path[static_cast<size_t>(std::min(i + 1, count - 1))] -
                                 path[static_cast<size_t>(std::max(i - 1, 0))]);
    // The rings stay upright: one axis is horizontal, the other as near to vertical as the path allows.
    const Vec3 side = normalize(cross(along, Vec3{0.0, 0.0, 1.0}));
    const Vec3 up = cross(side, along);
    for (int32_t k = 0; k < sides; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / sides;
      const Vec3 normal = side * std::cos(angle) + up * std::sin(angle);
      addVertex(mesh, path[static_cast<size_t>(i)] + normal * radius, normal, static_cast<double>(k) / sides,
                static_cast<double>(i) / (count - 1));
    }
  }
  for (int32_t i = 0; i + 1 < count; ++i) {
    for (int32_t k = 0; k < sides; ++k) {
      // Wraps the last segment back to k = 0, closing the ring without a duplicate seam vertex.
      const int32_t k1 = (k + 1) % sides;
      const int32_t a = first + i * sides + k;
      const int32_t b = first + i * sides + k1;
      const int32_t c = first + (i + 1) * sides + k1;
      const int32_t d = first + (i + 1) * sides + k;
      // The order a, d, c, b makes the front face outward: at k = 0 the edges run along and up,
      // and along cross up gives side, the normal.
      addQuad(mesh, a, d, c, b, smoothing);
    }
  }
}

Vec3 boundsCentre(const BuiltMesh& mesh) {
  // An empty mesh yields the origin.
  if (mesh.positions.empty()) return {};
  // Seeding low and high with the first point avoids needing infinities as starting bounds.
  Vec3 low = mesh.positions.front();
  Vec3 high = low;
  for (const Vec3& p : mesh.positions) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  return (low + high) * 0.5;
}
