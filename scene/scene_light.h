// The room's one point light, sent to the device every frame.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"

class SceneLight {
 public:
  SceneLight();
  virtual ~SceneLight();
  int32_t update(float time);

  uint32_t index = 0;
  bool enabled = true;
  Light parameters;
  SceneLight* next = nullptr;
};
