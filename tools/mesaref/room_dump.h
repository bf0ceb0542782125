// Frames of the room as plain arrays: everything a renderer needs to draw them exactly as the
// software device was asked to (vertices, indices, materials, textures, light, matrices).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d_types.h"

struct DumpTexture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

struct DumpMesh {
  Material material{};
  int32_t texture = -1;  // index into RoomDump::textures, or -1 for none
  Matrix world = kIdentityMatrix;
  int32_t vertexCount = 0;
  std::vector<float> vertices;    // 8 floats a vertex: position, normal, u, v
  std::vector<uint16_t> indices;  // three a triangle
};

struct DumpFrame {
  float time = 0;
  Matrix view = kIdentityMatrix;
  Matrix projection = kIdentityMatrix;
};

struct RoomDump {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t ambient = 0;  // render state, 0x00RRGGBB
  Light light{};
  std::vector<DumpTexture> textures;
  std::vector<DumpMesh> meshes;
  std::vector<DumpFrame> frames;
};

bool writeRoomDump(const std::string& path, const RoomDump& dump);
// False when the file is missing, truncated or not a room dump.
bool readRoomDump(const std::string& path, RoomDump* out);
