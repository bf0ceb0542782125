// Meshes: vertex and index arrays in the draw's layout, filled by the building operations.
#include "scene/mesh.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <new>

Mesh::Mesh() = default;

Mesh::~Mesh() {
  delete[] vertices;
  vertices = nullptr;
  delete[] indices;
  indices = nullptr;
}

int32_t Mesh::allocVertices(int32_t count) {
  assert(count >= 0);
  delete[] vertices;
  // Cleared, so a vertex the file never sets is the origin rather than stale memory.
  vertices = count > 0 ? new (std::nothrow) Vertex[static_cast<std::size_t>(count)]() : nullptr;
  // No array, no vertices: the count always says what the array holds.
  vertexCount = vertices ? count : 0;
  return 0;
}

int32_t Mesh::allocFaces(int32_t faceCount) {
  assert(faceCount >= 0 && faceCount <= kMaxFaceCount);
  delete[] indices;
  // Cleared: a face never set is the degenerate triangle (0, 0, 0), which draws nothing.
  indices = faceCount > 0 ? new (std::nothrow) Index[static_cast<std::size_t>(faceCount) * 3]() : nullptr;
  indexCount = indices ? faceCount * 3 : 0;
  return 0;
}

int32_t Mesh::growVertices(int32_t count) {
  assert(count >= vertexCount);
  auto* grown = new (std::nothrow) Vertex[static_cast<std::size_t>(count)]();
  if (!grown) return 0;
  std::copy(vertices, vertices + vertexCount, grown);
  delete[] vertices;
  vertices = grown;
  vertexCount = count;
  return 0;
}

int32_t Mesh::growFaces(int32_t faceCount) {
  assert(faceCount >= indexCount / 3 && faceCount <= kMaxFaceCount);
  auto* grown = new (std::nothrow) Index[static_cast<std::size_t>(faceCount) * 3]();
  if (!grown) return 0;
  std::copy(indices, indices + indexCount, grown);
  delete[] indices;
  indices = grown;
  indexCount = faceCount * 3;
  return 0;
}

int32_t Mesh::setVertexPosition(int32_t index, float x, float y, float z) {
  assert(index >= 0 && index < vertexCount);
  Vertex& v = vertices[index];
  v.x = x;
  v.y = y;
  v.z = z;
  return 0;
}

int32_t Mesh::setVertexNormal(int32_t index, float x, float y, float z) {
  assert(index >= 0 && index < vertexCount);
  Vertex& v = vertices[index];
  v.nx = x;
  v.ny = y;
  v.nz = z;
  return 0;
}

int32_t Mesh::setVertexUV(int32_t index, float u, float v) {
  assert(index >= 0 && vertexCount > 0);
  // An index past the array lands on the last vertex.
  if (index >= vertexCount) index = vertexCount - 1;
  vertices[index].u = u;
  vertices[index].v = v;
  return 0;
}

int32_t Mesh::setFace(int32_t face, int32_t a, int32_t b, int32_t c) {
  assert(face >= 0 && face < indexCount / 3);
  Index* triangle = indices + static_cast<std::size_t>(face) * 3;
  // Each vertex number keeps its low 16 bits.
  triangle[0] = static_cast<Index>(a & 0xFFFF);
  triangle[1] = static_cast<Index>(b & 0xFFFF);
  triangle[2] = static_cast<Index>(c & 0xFFFF);
  return 0;
}

int32_t Mesh::setMaterial(int32_t index) {
  materialIndex = index;
  return 0;
}

int32_t Mesh::update(float) { return 0; }
