// The building operations the keyword handlers call: on the scene store, on its current
// mesh and on its camera path. The loader checks every count and index before a call
// (mesh operations only after beginMesh, indices below the counts granted, material and
// key numbers below the store's capacities), so an implementation takes them as valid.
#pragma once

#include <cstdint>

class SceneBuilder {
 public:
  virtual ~SceneBuilder() = default;

  virtual void beginMesh() = 0;
  virtual void setMaterialAmbient(int32_t index, float r, float g, float b) = 0;
  virtual void setMaterialDiffuse(int32_t index, float r, float g, float b) = 0;
  virtual void setMaterialSpecular(int32_t index, float r, float g, float b) = 0;
  virtual void setMaterialPower(int32_t index, float power) = 0;

  // Current mesh. The array operations return how many elements the mesh now holds: the
  // count asked for, or (alloc) 0 and (grow) what it held before when the memory could not
  // be had. Grow keeps the elements set so far; the loader asks it for more only.
  virtual int32_t allocVertices(int32_t count) = 0;
  virtual int32_t allocFaces(int32_t faceCount) = 0;
  virtual int32_t growVertices(int32_t count) = 0;
  virtual int32_t growFaces(int32_t faceCount) = 0;
  virtual void setVertexPosition(int32_t index, float x, float y, float z) = 0;
  virtual void setVertexNormal(int32_t index, float x, float y, float z) = 0;
  virtual void setVertexUV(int32_t index, float u, float v) = 0;
  virtual void setFace(int32_t face, int32_t a, int32_t b, int32_t c) = 0;
  virtual void setMaterial(int32_t materialIndex) = 0;

  // Camera path.
  virtual void setPositionKey(int32_t index, int32_t tick, float x, float y, float z) = 0;
  virtual void setRotationKey(int32_t index, int32_t tick, float x, float y, float z) = 0;
  virtual void setTargetKey(int32_t index, int32_t tick, float x, float y, float z, float inX, float inY, float inZ,
                            float outX, float outY, float outZ) = 0;
};
