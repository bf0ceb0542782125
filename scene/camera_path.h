// The keyframed camera: eye and target tracks, the view matrix and the fixed projection.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"
#include "platform/status.h"

class CameraPath {
 public:
  static constexpr int32_t kEyeKeyCapacity = 210;
  static constexpr int32_t kRotationKeyCapacity = 210;
  static constexpr int32_t kTargetKeyCapacity = 20;
  static constexpr float kTicksPerSecond = 4800.0f;

  CameraPath();
  virtual ~CameraPath();

  // Key setters return 0. The index is below the track's capacity (the scene loader
  // refuses the keys beyond it).
  int32_t setPositionKey(int32_t index, int32_t tick, float x, float y, float z);
  int32_t setRotationKey(int32_t index, int32_t tick, float x, float y, float z);
  int32_t setTargetKey(int32_t index, int32_t tick, float x, float y, float z, float inX, float inY, float inZ,
                       float outX, float outY, float outZ);
  int32_t evaluate(float time);
  static Status lookAt(Matrix* out, const Vector& eye, const Vector& target, const Vector& up);

  // The process-wide time origin is set by the first evaluate; tests restart it.
  static void resetTimeOrigin();

  Vector eyePositions[kEyeKeyCapacity];
  Vector targetPositions[kTargetKeyCapacity];
  Vector rotationAxes[kRotationKeyCapacity];
  int32_t eyeKeyTicks[kEyeKeyCapacity];
  float targetKeys[kTargetKeyCapacity][7];
  Matrix viewMatrix;
  Matrix projectionMatrix;

  // How many keys of each track have been set (one past the highest index set): the
  // evaluation holds the end keys and never reads past them.
  int32_t eyeKeyCount = 0;
  int32_t targetKeyCount = 0;
};
