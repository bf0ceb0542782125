// Reads a scene file word by word as the show's loader classifies words, but strictly: every known keyword
// must be followed by exactly the kinds of values its handler takes, so a file that would make the lenient
// loader skip ahead fails here with the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Float3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct ReadMaterial {
  int32_t ambientLines = 0;
  int32_t diffuseLines = 0;
  int32_t specularLines = 0;
  int32_t shineLines = 0;
  int32_t colourLinesAfterShine = 0;  // these would go to the next material's slot
  Float3 diffuse;
  std::string bitmap;
};

struct ReadMesh {
  std::string name;
  int32_t vertexCount = -1;
  int32_t faceCount = -1;
  std::vector<Float3> positions;
  std::vector<Float3> normals;
  std::vector<int32_t> positionWrites;  // per vertex: how many vertex lines set it
  std::vector<int32_t> normalWrites;
  std::vector<int32_t> faceWrites;
  std::vector<int32_t> indices;  // three per face
  std::vector<int32_t> materialRefs;
};

struct ReadEyeKey {
  int32_t tick = 0;
  Float3 position;
};

struct ReadTargetKey {
  int32_t tick = 0;
  Float3 position;
};

struct ReadScene {
  std::vector<std::string> errors;  // "line N: what"; empty for a sound file
  std::vector<ReadMaterial> materials;
  std::vector<ReadMesh> meshes;
  std::vector<ReadEyeKey> eye;
  std::vector<int32_t> rotationTicks;
  std::vector<ReadTargetKey> target;
  std::string cameraType;
  std::vector<std::string> cameraNodeNames;
};

ReadScene readSceneStrictly(const std::string& path);
