// The room's one point light.
#include "scene/scene_light.h"

#include <cfloat>
#include <cmath>

namespace {

// The largest range a light can have: the square root of the largest float (bits 0x5F7FFFFF).
const float kLightRangeMax = static_cast<float>(std::sqrt(static_cast<double>(FLT_MAX)));

Light initialLight() {
  Light light{};
  light.type = D3DLIGHT_POINT;
  light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
  light.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
  light.position = {0.0f, 1000.0f, -100.0f};
  light.direction = {0.0f, 0.0f, 0.0f};
  light.range = kLightRangeMax;
  light.falloff = 0.0f;
  light.attenuation0 = 1.0f;
  light.attenuation1 = 0.0f;
  light.attenuation2 = 0.0f;
  light.theta = 0.0f;
  light.phi = 0.0f;
  return light;
}

}  // namespace

SceneLight::SceneLight() : parameters(initialLight()) {}

SceneLight::~SceneLight() = default;

int32_t SceneLight::update(float) { return 0; }
