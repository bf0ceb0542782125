// Per-vertex lighting values checked numerically against the fixed-function formula.
#include <gtest/gtest.h>

#include "platform/raster/lighting.h"

namespace {

// The range is set so large that distance cutoff never matters in the formula cases.
Light pointLight(Vector position, ColorValue diffuse, ColorValue ambient, float a0, float a1, float a2) {
  Light light{};
  light.type = D3DLIGHT_POINT;
  light.position = position;
  light.diffuse = diffuse;
  light.ambient = ambient;
  light.range = 1e19f;
  light.attenuation0 = a0;
  light.attenuation1 = a1;
  light.attenuation2 = a2;
  return light;
}

// Emissive defaults to black, so it adds nothing unless given.
Material material(ColorValue diffuse, ColorValue ambient, ColorValue emissive = {0, 0, 0, 0}) {
  Material m{};
  m.diffuse = diffuse;
  m.ambient = ambient;
  m.emissive = emissive;
  return m;
}

// One row of the formula table: a vertex at the origin with the given normal, lit by the material,
// a packed global ambient and an optional light, and the colour it must come out as.
struct LightingCase {
  const char* name;
  Material material;
  uint32_t globalAmbient;
  bool withLight;
  Light light;
  Vector normal;
  LitColor expected;
};

constexpr ColorValue kWhite = {1, 1, 1, 0};
constexpr ColorValue kBlack = {0, 0, 0, 0};
constexpr Vector kUp = {0, 1, 0};
// A vertex at the origin lit from (0, 10, 0): distance 10.
constexpr Vector kAbove = {0, 10, 0};

TEST(Lighting, MatchesTheFixedFunctionFormula) {
  const float sixty = 0.5f;  // cos 60 degrees
  // Worked rows at distance 10. Linear: 1/(1+0.1*10) = 0.5. Quadratic: 1/(1+0.03*100) = 0.25. Back
  // face: no diffuse, and light ambient 0.5 times material ambient (0.5, 1, 1), over a0 = 2, gives
  // 0.125, 0.25, 0.25. A normal of length 2 doubles 0.3 to 0.6.
  const LightingCase cases[] = {
      // clang-format off
      {"global ambient alone", material(kBlack, {0.2f, 0.3f, 0.4f, 0}), 0x00804020u, false, {}, kUp,
       {0.2f * 128 / 255.0f, 0.3f * 64 / 255.0f, 0.4f * 32 / 255.0f}},
      {"white ambient saturates the stored ambient", material({0.5f, 0.5f, 0.5f, 0}, kWhite), 0x00FFFFFFu, false, {},
       kUp, {1, 1, 1}},
      {"diffuse facing the light", material({0.5f, 0.25f, 1, 0}, kBlack), 0, true,
       pointLight(kAbove, kWhite, kBlack, 1, 0, 0), kUp, {0.5f, 0.25f, 1}},
      {"diffuse at sixty degrees", material({0.5f, 0.25f, 1, 0}, kBlack), 0, true,
       pointLight(kAbove, kWhite, kBlack, 1, 0, 0), {0.8660254f, 0.5f, 0}, {0.5f * sixty, 0.25f * sixty, sixty}},
      {"linear attenuation", material(kWhite, kBlack), 0, true, pointLight(kAbove, kWhite, kBlack, 1, 0.1f, 0), kUp,
       {0.5f, 0.5f, 0.5f}},
      {"quadratic attenuation", material(kWhite, kBlack), 0, true, pointLight(kAbove, kWhite, kBlack, 1, 0, 0.03f),
       kUp, {0.25f, 0.25f, 0.25f}},
      {"back face keeps the attenuated light ambient", material(kWhite, {0.5f, 1, 1, 0}), 0, true,
       pointLight(kAbove, kWhite, {0.5f, 0.5f, 0.5f, 0}, 2, 0, 0), {0, -1, 0}, {0.125f, 0.25f, 0.25f}},
      {"normal not renormalised", material({0.3f, 0.3f, 0.3f, 0}, kBlack), 0, true,
       pointLight(kAbove, kWhite, kBlack, 1, 0, 0), {0, 2, 0}, {0.6f, 0.6f, 0.6f}},
      {"sum clamped to one", material(kWhite, kWhite), 0x00FFFFFFu, true, pointLight(kAbove, kWhite, kWhite, 1, 0, 0),
       kUp, {1, 1, 1}},
      // clang-format on
      {"emissive adds", material(kBlack, kBlack, {0.1f, 0.2f, 0.3f, 0}), 0, false, {}, kUp, {0.1f, 0.2f, 0.3f}},
  };
  for (const LightingCase& c : cases) {
    LightingSetup setup;
    // The order is begin with material and global ambient, then add each light, then light the
    // vertex; ambientFromRenderState turns the packed colour, 0x80 red, into 128/255.
    beginLighting(&setup, c.material, ambientFromRenderState(c.globalAmbient));
    if (c.withLight) addLight(&setup, c.light, c.material);
    LitColor lit = lightVertex(setup, {0, 0, 0}, c.normal);
    EXPECT_NEAR(lit.r, c.expected.r, 1e-5f) << c.name;
    EXPECT_NEAR(lit.g, c.expected.g, 1e-5f) << c.name;
    EXPECT_NEAR(lit.b, c.expected.b, 1e-5f) << c.name;
  }
}

TEST(Lighting, PointLightBeyondItsRangeGivesNothing) {
  Light light = pointLight(kAbove, kWhite, kWhite, 1, 0, 0);
  // Range 5 is less than the distance of 10, so the light adds nothing, not even its ambient;
  // global ambient is black, so the sum is zero.
  light.range = 5.0f;
  Material m = material(kWhite, kWhite);
  LightingSetup setup;
  beginLighting(&setup, m, {0, 0, 0});
  addLight(&setup, light, m);
  LitColor lit = lightVertex(setup, {0, 0, 0}, kUp);
  EXPECT_EQ(lit.r, 0.0f);
  EXPECT_EQ(lit.g, 0.0f);
  EXPECT_EQ(lit.b, 0.0f);
}

TEST(Lighting, DirectionalLightShinesAlongItsDirection) {
  Light light{};
  light.type = D3DLIGHT_DIRECTIONAL;
  light.diffuse = kWhite;
  light.direction = {0, -4, 0};  // pointing down, any length
  Material m = material({0.5f, 0.5f, 0.5f, 0}, kBlack);
  LightingSetup setup;
  beginLighting(&setup, m, {0, 0, 0});
  addLight(&setup, light, m);
  // The direction's length is ignored: a light shining down on an upward normal gives the full
  // diffuse 0.5 wherever the vertex is, and none on a downward normal.
  EXPECT_NEAR(lightVertex(setup, {3, 4, 5}, kUp).r, 0.5f, 1e-6f);
  EXPECT_EQ(lightVertex(setup, {3, 4, 5}, {0, -1, 0}).r, 0.0f);
}

}  // namespace
