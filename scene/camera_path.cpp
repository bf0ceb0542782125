// The keyframed camera: linear eye and target tracks, a look-at view and a fixed projection.
#include "scene/camera_path.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The process-wide time origin, taken by the first evaluate of any path.
bool originTaken = false;
float timeOrigin = 0.0f;

constexpr float kLookAtEpsilon = 1e-6f;
// The fixed up hint, deliberately not a unit vector.
constexpr Vector kUpHint = {-3.0f, -1.0f, 5.0f};

constexpr Matrix kInitialView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10.0f, 1};
// Near plane at z = 1, no far plane, scale 2 on both axes.
constexpr Matrix kProjection = {2.0f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, -1.0f, 0.0f};

float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector minusScaled(const Vector& a, float s, const Vector& b) { return {a.x - s * b.x, a.y - s * b.y, a.z - s * b.z}; }

float length(const Vector& v) { return std::sqrt(dot(v, v)); }

// Seconds since the origin as whole ticks, truncated toward zero and kept inside int32.
int32_t ticksAt(float time) {
  double ticks = static_cast<double>(time - timeOrigin) * CameraPath::kTicksPerSecond;
  if (!(ticks == ticks)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  if (ticks <= kLow) return std::numeric_limits<int32_t>::min();
  if (ticks >= kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(ticks);
}

// wA x a + wB x b, each component rounded to a float.
Vector blend(float wA, const Vector& a, float wB, const Vector& b) {
  return {wA * a.x + wB * b.x, wA * a.y + wB * b.y, wA * a.z + wB * b.z};
}

}  // namespace

CameraPath::CameraPath() : viewMatrix(kInitialView), projectionMatrix(kProjection) {
  // Cleared so that a key slot never set reads as zero rather than stale memory.
  std::memset(eyePositions, 0, sizeof(eyePositions));
  std::memset(targetPositions, 0, sizeof(targetPositions));
  std::memset(rotationAxes, 0, sizeof(rotationAxes));
  std::memset(eyeKeyTicks, 0, sizeof(eyeKeyTicks));
  std::memset(targetKeys, 0, sizeof(targetKeys));
}

CameraPath::~CameraPath() = default;

void CameraPath::resetTimeOrigin() {
  originTaken = false;
  timeOrigin = 0.0f;
}

int32_t CameraPath::setPositionKey(int32_t index, int32_t tick, float x, float y, float z) {
  assert(index >= 0 && index < kEyeKeyCapacity);
  eyeKeyTicks[index] = tick;
  eyePositions[index] = {x, y, z};
  if (index >= eyeKeyCount) eyeKeyCount = index + 1;
  return 0;
}

int32_t CameraPath::setRotationKey(int32_t index, int32_t, float x, float y, float z) {
  assert(index >= 0 && index < kRotationKeyCapacity);
  rotationAxes[index] = {-x, -y, -z};
  return 0;
}

int32_t CameraPath::setTargetKey(int32_t index, int32_t tick, float x, float y, float z, float inX, float inY,
                                 float inZ, float outX, float outY, float outZ) {
  assert(index >= 0 && index < kTargetKeyCapacity);
  targetPositions[index] = {x, y, z};
  float* key = targetKeys[index];
  key[0] = static_cast<float>(tick);
  key[1] = inX;
  key[2] = inY;
  key[3] = inZ;
  key[4] = outX;
  key[5] = outY;
  key[6] = outZ;
  if (index >= targetKeyCount) targetKeyCount = index + 1;
  return 0;
}

namespace {

// The eye at ticks: linear between the keys around it, the end key held outside the track.
Vector eyeAt(const CameraPath& path, int32_t ticks) {
  const int32_t count = path.eyeKeyCount;
  if (count == 0) return {0, 0, 0};
  if (path.eyeKeyTicks[0] > ticks) return path.eyePositions[0];
  int32_t i = 1;
  while (i < count && path.eyeKeyTicks[i] <= ticks) ++i;
  if (i == count) return path.eyePositions[count - 1];
  // t0 <= ticks < t1 here, so the span is positive; 64-bit differences cannot overflow.
  const int64_t t0 = path.eyeKeyTicks[i - 1], t1 = path.eyeKeyTicks[i];
  const float wA = static_cast<float>(static_cast<double>(t1 - ticks) / static_cast<double>(t1 - t0));
  const float wB = static_cast<float>(static_cast<double>(ticks - t0) / static_cast<double>(t1 - t0));
  return blend(wA, path.eyePositions[i - 1], wB, path.eyePositions[i]);
}

// The target at ticks, by the same rule on the float ticks of the target keys.
Vector targetAt(const CameraPath& path, int32_t ticks) {
  const int32_t count = path.targetKeyCount;
  if (count == 0) return {0, 0, 0};
  const float fticks = static_cast<float>(ticks);
  if (path.targetKeys[0][0] > fticks) return path.targetPositions[0];
  int32_t j = 1;
  while (j < count && !(path.targetKeys[j][0] > fticks)) ++j;
  if (j == count) return path.targetPositions[count - 1];
  const double s0 = std::trunc(static_cast<double>(path.targetKeys[j - 1][0]));
  const double s1 = std::trunc(static_cast<double>(path.targetKeys[j][0]));
  // Two keys within one tick truncate to the same whole tick: take the later one.
  if (!(s1 > s0)) return path.targetPositions[j];
  const float wA = static_cast<float>((s1 - ticks) / (s1 - s0));
  const float wB = static_cast<float>((ticks - s0) / (s1 - s0));
  return blend(wA, path.targetPositions[j - 1], wB, path.targetPositions[j]);
}

}  // namespace

int32_t CameraPath::evaluate(float time) {
  if (!originTaken) {
    originTaken = true;
    timeOrigin = time;
  }
  const int32_t ticks = ticksAt(time);
  const Vector eye = eyeAt(*this, ticks);
  const Vector target = targetAt(*this, ticks);
  // A failed look-at keeps the previous view.
  lookAt(&viewMatrix, eye, target, kUpHint);
  return 0;
}

Status CameraPath::lookAt(Matrix* out, const Vector& eye, const Vector& target, const Vector& up) {
  Vector view = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
  float viewLength = length(view);
  if (!(viewLength >= kLookAtEpsilon)) return E_INVALIDARG;  // also a NaN length
  view = {view.x / viewLength, view.y / viewLength, view.z / viewLength};

  Vector u = minusScaled(up, dot(view, up), view);
  float upLength = length(u);
  if (!(upLength >= kLookAtEpsilon)) {
    u = minusScaled({0.0f, 1.0f, 0.0f}, view.y, view);
    upLength = length(u);
    if (!(upLength >= kLookAtEpsilon)) {
      u = minusScaled({0.0f, 0.0f, 1.0f}, view.z, view);
      upLength = length(u);
      if (!(upLength >= kLookAtEpsilon)) return E_INVALIDARG;
    }
  }
  u = {u.x / upLength, u.y / upLength, u.z / upLength};
  const Vector right = {u.y * view.z - u.z * view.y, u.z * view.x - u.x * view.z, u.x * view.y - u.y * view.x};

  *out = {right.x,          u.x,          view.x,          0.0f,  //
          right.y,          u.y,          view.y,          0.0f,  //
          right.z,          u.z,          view.z,          0.0f,  //
          -dot(eye, right), -dot(eye, u), -dot(eye, view), 1.0f};
  return S_OK;
}
