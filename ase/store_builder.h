// The scene builder the show uses: forwards every building operation to a SceneStore,
// its current mesh and its camera path.
#pragma once

#include <cstdint>

#include "ase/scene_builder.h"

class Mesh;
class SceneStore;

class StoreBuilder : public SceneBuilder {
 public:
  explicit StoreBuilder(SceneStore& store);

  void beginMesh() override;
  void setMaterialAmbient(int32_t index, float r, float g, float b) override;
  void setMaterialDiffuse(int32_t index, float r, float g, float b) override;
  void setMaterialSpecular(int32_t index, float r, float g, float b) override;
  void setMaterialPower(int32_t index, float power) override;
  int32_t allocVertices(int32_t count) override;
  int32_t allocFaces(int32_t faceCount) override;
  int32_t growVertices(int32_t count) override;
  int32_t growFaces(int32_t faceCount) override;
  void setVertexPosition(int32_t index, float x, float y, float z) override;
  void setVertexNormal(int32_t index, float x, float y, float z) override;
  void setVertexUV(int32_t index, float u, float v) override;
  void setFace(int32_t face, int32_t a, int32_t b, int32_t c) override;
  void setMaterial(int32_t materialIndex) override;
  void setPositionKey(int32_t index, int32_t tick, float x, float y, float z) override;
  void setRotationKey(int32_t index, int32_t tick, float x, float y, float z) override;
  void setTargetKey(int32_t index, int32_t tick, float x, float y, float z, float inX, float inY, float inZ, float outX,
                    float outY, float outZ) override;

 private:
  Mesh& currentMesh();

  SceneStore& store;
};

// The show's entry: loads the scene file into activeSceneStore with the log on standard
// output. Returns kLoadDone, or kLoadMalformed when the program must end with exit
// status 1 (the line saying why is already written).
int32_t loadSceneFile(const char* path);
