// Everything the 3D period draws: meshes, thirteen materials, twelve textures, the camera
// path and the light. The scene file loader fills it through the building operations.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"
#include "platform/status.h"
#include "scene/camera_path.h"
#include "scene/mesh.h"
#include "scene/scene_light.h"

class Device3D;
class Surface;

class SceneStore {
 public:
  static constexpr int32_t kMaterialCount = 13;
  static constexpr int32_t kTextureSlotCount = 13;

  // Loads the twelve textures through the device; a null device leaves every slot empty.
  explicit SceneStore(Device3D* device);
  virtual ~SceneStore();

  // Building operations; every one returns 0. Material numbers are below kMaterialCount
  // (the scene loader refuses the others).
  int32_t beginMesh();
  int32_t setMaterialDiffuse(int32_t index, float r, float g, float b);
  int32_t setMaterialAmbient(int32_t index, float r, float g, float b);
  int32_t setMaterialSpecular(int32_t index, float r, float g, float b);
  int32_t setMaterialPower(int32_t index, float power);

  // Per-frame: light and camera to the device, then the meshes.
  void update(Device3D* device, float time);
  Status draw(Device3D* device);

  CameraPath* cameraPath;
  Mesh* meshHead = nullptr;
  Mesh* currentMesh = nullptr;
  SceneLight* lightHead;
  SceneLight* lightCursor;
  Material materials[kMaterialCount];
  Surface* textures[kTextureSlotCount];

  // What a mesh of this material number is drawn with: the material modulo 13 (into 0..12
  // for negative numbers too) and the texture slot of that number, none outside 0..12.
  const Material& materialFor(int32_t materialIndex) const;
  Surface* textureFor(int32_t materialIndex) const;
};

// The store the scene file handlers build into.
extern SceneStore* activeSceneStore;
