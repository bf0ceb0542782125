// Per-vertex fixed-function lighting.
#include "platform/raster/lighting.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Maps a 0..255 channel byte to 0..1, with 255 giving exactly 1.
constexpr float kByteScale = 1.0f / 255.0f;

LitColor product(const ColorValue& a, const ColorValue& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

// 0..1, with a NaN taken as 0.
float clampUnit(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

bool nonNegative(const LitColor& c) { return c.r >= 0.0f && c.g >= 0.0f && c.b >= 0.0f; }

// Whether a light only ever adds: non-negative colours and attenuation terms.
bool onlyAdds(const PreparedLight& light) {
  // With these all non-negative, each light's term attenuation x (ambient + lambert x diffuse)
  // cannot pull a channel down.
  return nonNegative(light.ambient) && nonNegative(light.diffuse) && light.attenuation0 >= 0.0f &&
         light.attenuation1 >= 0.0f && light.attenuation2 >= 0.0f;
}

// Recomputed by beginLighting and after each addLight, so lightVertex can trust it. A base of
// (1.2, 1, 1) with one light of diffuse (0.5, 0.5, 0.5) saturates; a light whose red diffuse is
// -0.1 clears it.
void updateSaturated(LightingSetup* setup) {
  bool saturated = setup->base.r >= 1.0f && setup->base.g >= 1.0f && setup->base.b >= 1.0f;
  for (int32_t i = 0; saturated && i < setup->lightCount; ++i) saturated = onlyAdds(setup->lights[i]);
  setup->saturated = saturated;
}

// Cone factor of a spot light for the direction from the light to the vertex.
float spotFactor(const PreparedLight& light, const Vector& toVertex) {
  // rho is the cosine between the spot axis and the light-to-vertex direction.
  float rho = toVertex.x * light.direction.x + toVertex.y * light.direction.y + toVertex.z * light.direction.z;
  // With inner cos 0.866 and outer cos 0.707, a rho of 0.8 gives t = 0.093 / 0.159, about 0.585,
  // before falloff.
  if (rho > light.spotInnerCos) return 1.0f;
  if (rho <= light.spotOuterCos) return 0.0f;
  float t = (rho - light.spotOuterCos) / (light.spotInnerCos - light.spotOuterCos);
  // A falloff of 1 skips the pow call.
  return light.spotFalloff == 1.0f ? t : std::pow(t, light.spotFalloff);
}

}  // namespace

LitColor ambientFromRenderState(uint32_t ambient) {
  // 0x00FF8000 gives (1, 0.502, 0).
  return {static_cast<float>((ambient >> 16) & 0xFF) * kByteScale,
          static_cast<float>((ambient >> 8) & 0xFF) * kByteScale, static_cast<float>(ambient & 0xFF) * kByteScale};
}

void beginLighting(LightingSetup* setup, const Material& material, LitColor globalAmbient) {
  // Emissive plus global ambient is the same for every vertex, so it is folded once per setup.
  setup->base = {material.emissive.r + globalAmbient.r * material.ambient.r,
                 material.emissive.g + globalAmbient.g * material.ambient.g,
                 material.emissive.b + globalAmbient.b * material.ambient.b};
  // Resetting the count drops the lights of any earlier setup.
  setup->lightCount = 0;
  updateSaturated(setup);
}

void addLight(LightingSetup* setup, const Light& light, const Material& material) {
  assert(setup->lightCount < kMaxLights);
  // Where the assert is compiled out, a light beyond kMaxLights is dropped.
  if (setup->lightCount >= kMaxLights) return;
  PreparedLight& p = setup->lights[setup->lightCount++];
  p.type = light.type;
  p.position = light.position;
  p.range = light.range;
  p.attenuation0 = light.attenuation0;
  p.attenuation1 = light.attenuation1;
  p.attenuation2 = light.attenuation2;
  p.ambient = product(light.ambient, material.ambient);
  p.diffuse = product(light.diffuse, material.diffuse);
  Vector d = light.direction;
  float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A zero-length direction stays zero rather than dividing by zero.
  float scale = length > 0.0f ? 1.0f / length : 0.0f;
  p.direction = {d.x * scale, d.y * scale, d.z * scale};
  if (light.type == D3DLIGHT_DIRECTIONAL) {
    // Stored pointing towards the light, as N.L wants it.
    p.direction = {-p.direction.x, -p.direction.y, -p.direction.z};
  }
  // theta and phi are full cone angles, so the cosines are of their halves.
  p.spotInnerCos = std::cos(light.theta * 0.5f);
  p.spotOuterCos = std::cos(light.phi * 0.5f);
  p.spotFalloff = light.falloff;
  updateSaturated(setup);
}

LitColor lightVertex(const LightingSetup& setup, const Vector& position, const Vector& normal) {
  // Saturated setups skip the per-light work; the clamp would give the same white.
  if (setup.saturated) return {1.0f, 1.0f, 1.0f};
  LitColor sum = setup.base;
  for (int32_t i = 0; i < setup.lightCount; ++i) {
    const PreparedLight& light = setup.lights[i];
    Vector toLight = light.direction;
    float attenuation = 1.0f;
    if (light.type != D3DLIGHT_DIRECTIONAL) {
      Vector d = {light.position.x - position.x, light.position.y - position.y, light.position.z - position.z};
      float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // Beyond range the light adds nothing, not even its ambient term.
      if (distance > light.range) continue;
      // attenuation = 1 / (a0 + a1 d + a2 d^2); a zero denominator gives full light.
      float denominator = light.attenuation0 + light.attenuation1 * distance + light.attenuation2 * distance * distance;
      attenuation = denominator > 0.0f ? 1.0f / denominator : 1.0f;
      // At distance 0, toLight is the zero vector, so N.L is 0.
      float inverse = distance > 0.0f ? 1.0f / distance : 0.0f;
      toLight = {d.x * inverse, d.y * inverse, d.z * inverse};
      if (light.type == D3DLIGHT_SPOT) {
        // spotFactor wants the light-to-vertex direction, the negation of toLight.
        attenuation *= spotFactor(light, {-toLight.x, -toLight.y, -toLight.z});
      }
    }
    // The normal is not renormalised, so the diffuse term scales with its length.
    float lambert = std::max(0.0f, normal.x * toLight.x + normal.y * toLight.y + normal.z * toLight.z);
    // attenuation x (light ambient x material ambient + max(0, N.L) x light diffuse x material diffuse)
    sum.r += attenuation * (light.ambient.r + lambert * light.diffuse.r);
    sum.g += attenuation * (light.ambient.g + lambert * light.diffuse.g);
    sum.b += attenuation * (light.ambient.b + lambert * light.diffuse.b);
  }
  // clampUnit maps a NaN sum to 0.
  return {clampUnit(sum.r), clampUnit(sum.g), clampUnit(sum.b)};
}
