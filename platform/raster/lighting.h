// Per-vertex fixed-function lighting: emissive + global ambient x material ambient + the
// attenuated ambient and diffuse terms of every enabled light, clamped to 0..1. No specular.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"

struct LitColor {
  float r, g, b;
};

// One enabled light, with its colours already multiplied by the material's.
struct PreparedLight {
  uint32_t type;     // LightType
  Vector position;   // world space (point and spot)
  Vector direction;  // unit vector towards the light (directional), or spot axis
  float range;
  float attenuation0, attenuation1, attenuation2;
  float spotInnerCos, spotOuterCos, spotFalloff;
  LitColor ambient;  // light ambient x material ambient
  LitColor diffuse;  // light diffuse x material diffuse
};

// Lights a device takes (indices 0 to 7) and lights at once, as the era's devices had.
constexpr int32_t kMaxLights = 8;

struct LightingSetup {
  LitColor base;  // emissive + global ambient x material ambient
  int32_t lightCount = 0;
  // The base alone reaches 1 on every channel and no light can take anything away: every
  // vertex is lit (1, 1, 1), whatever its position and normal.
  bool saturated = false;
  PreparedLight lights[kMaxLights];
};

// The render state's ambient colour 0x00RRGGBB as 0..1 floats.
LitColor ambientFromRenderState(uint32_t ambient);

// Starts a setup for material under the global ambient; add lights with addLight.
void beginLighting(LightingSetup* setup, const Material& material, LitColor globalAmbient);
// Adds an enabled light; the device holds no more than kMaxLights, so none is left out.
void addLight(LightingSetup* setup, const Light& light, const Material& material);

// The lit colour at a world-space position with a world-space normal (not renormalised).
LitColor lightVertex(const LightingSetup& setup, const Vector& position, const Vector& normal);
