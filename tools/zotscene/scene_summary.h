// A scene builder that keeps what the summary of zotscene prints: meshes with their
// counts and material, the materials set, the camera keys.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "ase/scene_builder.h"
#include "ase/scene_loader.h"
#include "scene/scene_store.h"

class SceneSummary : public SceneBuilder {
 public:
  struct MeshInfo {
    int32_t vertexCount = -1;
    int32_t faceCount = -1;
    int32_t material = 0;
    int32_t verticesSet = 0;
    int32_t normalsSet = 0;
    int32_t facesSet = 0;
  };

  struct MaterialInfo {
    bool used = false;
    float ambient[3] = {};
    float diffuse[3] = {};
    float specular[3] = {};
    float power = 0.0f;
  };

  void beginMesh() override { meshes.emplace_back(); }
  void setMaterialAmbient(int32_t index, float r, float g, float b) override {
    setColour(index, &MaterialInfo::ambient, r, g, b);
  }
  void setMaterialDiffuse(int32_t index, float r, float g, float b) override {
    setColour(index, &MaterialInfo::diffuse, r, g, b);
  }
  void setMaterialSpecular(int32_t index, float r, float g, float b) override {
    setColour(index, &MaterialInfo::specular, r, g, b);
  }
  void setMaterialPower(int32_t index, float power) override;
  int32_t allocVertices(int32_t count) override { return meshes.back().vertexCount = count; }
  int32_t allocFaces(int32_t faceCount) override { return meshes.back().faceCount = faceCount; }
  int32_t growVertices(int32_t count) override { return meshes.back().vertexCount = count; }
  int32_t growFaces(int32_t faceCount) override { return meshes.back().faceCount = faceCount; }
  void setVertexPosition(int32_t, float, float, float) override { ++meshes.back().verticesSet; }
  void setVertexNormal(int32_t, float, float, float) override { ++meshes.back().normalsSet; }
  void setVertexUV(int32_t, float, float) override {}
  void setFace(int32_t, int32_t, int32_t, int32_t) override { ++meshes.back().facesSet; }
  void setMaterial(int32_t materialIndex) override { meshes.back().material = materialIndex; }
  void setPositionKey(int32_t, int32_t, float, float, float) override { ++positionKeys; }
  void setRotationKey(int32_t, int32_t, float, float, float) override { ++rotationKeys; }
  void setTargetKey(int32_t, int32_t, float, float, float, float, float, float, float, float, float) override {
    ++targetKeys;
  }

  // The summary after the log, from what was built and what the loader counted.
  void print(FILE* out, const SceneLoader& loader) const;

 private:
  void setColour(int32_t index, float (MaterialInfo::*colour)[3], float r, float g, float b);

  std::vector<MeshInfo> meshes;
  MaterialInfo materials[SceneStore::kMaterialCount];
  int32_t positionKeys = 0;
  int32_t rotationKeys = 0;
  int32_t targetKeys = 0;
};

// zotscene's exit statuses, beside kLoadMalformed (1) for a malformed number or quoted
// word, as the show ends.
constexpr int kSceneLoaded = 0;
constexpr int kSceneNotRead = 2;       // a wrong command line, or the file cannot be opened
constexpr int kSceneLoadedInPart = 3;  // a load error, or the file ends inside blocks

// The status for a load that was not malformed.
int exitStatus(const SceneLoader& loader);
