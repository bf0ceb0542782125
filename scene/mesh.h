// One geometric object of the room: vertices and 16-bit indices in the layout the draw takes.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/d3d_types.h"

// 32 bytes: position, normal, texture coordinates (vertex format 0x112).
struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(Vertex) == 32);

using Index = uint16_t;

class Mesh {
 public:
  // 3 x faces must stay a 32-bit index count.
  static constexpr int32_t kMaxFaceCount = std::numeric_limits<int32_t>::max() / 3;

  Mesh();
  virtual ~Mesh();

  // Building operations; every one returns 0. The scene loader checks every count and
  // index before it calls them (an array that could not be had has a count of 0).
  int32_t allocVertices(int32_t count);
  int32_t allocFaces(int32_t faceCount);
  // The arrays made longer, keeping what is set; unchanged when the memory cannot be had.
  int32_t growVertices(int32_t count);
  int32_t growFaces(int32_t faceCount);
  int32_t setVertexPosition(int32_t index, float x, float y, float z);
  int32_t setVertexNormal(int32_t index, float x, float y, float z);
  int32_t setVertexUV(int32_t index, float u, float v);
  int32_t setFace(int32_t face, int32_t a, int32_t b, int32_t c);
  int32_t setMaterial(int32_t materialIndex);
  int32_t update(float time);

  Mesh* next = nullptr;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  int32_t materialIndex = 0;
  Vertex* vertices = nullptr;
  Index* indices = nullptr;
  Matrix world = kIdentityMatrix;
};
