// The software device through its Device3D interface: state, clears, scenes, draws, golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/raster/raster_canvas.h"

namespace {

constexpr int32_t kSize = 64;
// Position, normal and one texture coordinate pair, in the same order as the eight floats of
// SceneVertex.
constexpr uint32_t kFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// The show's projection: near plane at z = 1, no far plane, scale 2.
constexpr Matrix kProjection = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};

// The layout must match kFormat field for field, since the device reads the vertex array through
// that format.
struct SceneVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Only the diffuse colour is set. Value-initialisation leaves ambient and the other terms at zero,
// so a lit draw shows no global ambient unless the caller also sets m.ambient.
Material plainMaterial(float r, float g, float b) {
  Material m{};
  m.diffuse = {r, g, b, 0};
  return m;
}

// Lighting off: every vertex white, so the texture or plain white shows.
void setUnlit(Device3D* device) {
  // World and view transforms are left as the device has them, so the vertices below are placed
  // directly in view space.
  device->setRenderState(D3DRENDERSTATE_LIGHTING, 0);
  // With culling off, the winding order of the test triangles does not matter.
  device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->setTransform(D3DTRANSFORMSTATE_PROJECTION, kProjection);
}

// Returns the device's status so tests can check refusals. The flags argument is always 0 here.
Status drawTriangles(Device3D* device, const SceneVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                     uint32_t indexCount) {
  return device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, kFormat, vertices, vertexCount, indices, indexCount, 0);
}

// Alternates the two colours in 2×2 texel blocks: (0, 0) and (1, 1) give the even colour, (2, 0)
// gives the odd one.
uint32_t checker8(int32_t x, int32_t y) { return ((x / 2 + y / 2) & 1) ? 0x00E0C020u : 0x002040E0u; }

TEST(SoftwareDevice, ReportsCapsAndOffersAPlain32BitFormat) {
  RasterCanvas canvas(kSize, kSize);
  DeviceDesc desc{};
  // getCaps has to succeed before desc can be trusted.
  ASSERT_EQ(canvas.device->getCaps(&desc), S_OK);
  EXPECT_EQ(desc.deviceType, DeviceType::Software);
  EXPECT_EQ(desc.textureCaps, 0u);
  // textureCaps is a public field. Changing it alters what the next getCaps call reports.
  canvas.device->textureCaps = D3DPTEXTURECAPS_POW2;
  canvas.device->getCaps(&desc);
  EXPECT_EQ(desc.textureCaps, D3DPTEXTURECAPS_POW2);

  // The callback is a captureless lambda passed as a plain function pointer, so its state travels
  // through the context pointer.
  struct Seen {
    int32_t offered = 0;
    bool plain32 = false;
  } seen;
  auto callback = [](const PixelFormat& format, void* context) {
    Seen* s = static_cast<Seen*>(context);
    ++s->offered;
    if (format.rgbBitCount == 32 && (format.flags & DDPF_ALPHAPIXELS) == 0) {
      s->plain32 = true;
      // Enumeration is cancelled at the first 32-bit format without alpha, so offered counts the
      // calls up to and including that match.
      return D3DENUMRET_CANCEL;
    }
    return D3DENUMRET_OK;
  };
  ASSERT_EQ(canvas.device->enumTextureFormats(callback, &seen), S_OK);
  EXPECT_TRUE(seen.plain32);
  // Ties the number of callbacks to the size of the device's public textureFormats list.
  EXPECT_EQ(seen.offered, static_cast<int32_t>(canvas.device->textureFormats.size()));
}

TEST(SoftwareDevice, ScenesMustBeBegunAndEndedInTurn) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  // All-zero vertices are enough here, because only the returned statuses are checked.
  const SceneVertex v[3] = {};
  const uint16_t i[3] = {0, 1, 2};
  // Drawing before beginScene is refused with the same error as ending a scene that was never
  // begun.
  EXPECT_EQ(drawTriangles(device, v, 3, i, 3), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(device->endScene(), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(device->beginScene(), S_OK);
  // A nested begin is refused. The scene opened on the line above stays open, as the successful
  // draw below shows.
  EXPECT_EQ(device->beginScene(), D3DERR_SCENE_IN_SCENE);
  // A vertex format other than kFormat is refused, even inside a scene.
  EXPECT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0x40, v, 3, i, 3, 0), E_INVALIDARG);
  EXPECT_EQ(drawTriangles(device, nullptr, 3, i, 3), E_INVALIDARG);
  // The all-zero vertices make a degenerate triangle, yet the draw still reports success.
  EXPECT_EQ(drawTriangles(device, v, 3, i, 3), S_OK);
  EXPECT_EQ(device->endScene(), S_OK);
}

TEST(SoftwareDevice, ClearFillsTheViewportWithColourAndDepth) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  // The fill goes on before the viewport is set, so any pixel the clear misses keeps this colour.
  canvas.target->colorFill(0x00123456);
  // A viewport at (8, 4), 16 wide and 20 high, so the clear should cover x 8..23 and y 4..23.
  ASSERT_EQ(device->setViewport({8, 4, 16, 20, 0, 1}), S_OK);
  // With no rectangles given, the clear covers the viewport and not the whole surface.
  ASSERT_EQ(device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00ABCDEF, 0.75f, 0), S_OK);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      bool inside = x >= 8 && x < 24 && y >= 4 && y < 24;
      ASSERT_EQ(canvas.pixel(x, y), inside ? 0x00ABCDEFu : 0x00123456u) << x << ", " << y;
      if (inside) {
        ASSERT_EQ(canvas.depth(x, y), 0.75f);
      }
    }
  }
  // 60 + 16 runs past the 64-pixel width, so this viewport is refused.
  EXPECT_EQ(device->setViewport({60, 0, 16, 16, 0, 1}), E_INVALIDARG);
  // The clear must not leave the target locked, or later 2D use of the surface would be blocked.
  EXPECT_FALSE(canvas.target->isLocked());
}

TEST(SoftwareDevice, HoldsAReferenceOnItsTexture) {
  RasterCanvas canvas(kSize, kSize);
  // makeTexture hands back one reference, which the release at the end of the test gives up.
  Surface* texture = makeTexture(4, 4, checker8);
  ASSERT_EQ(canvas.device->setTexture(0, texture), S_OK);
  // Binding the texture adds a reference held by the device.
  EXPECT_EQ(texture->referenceCount(), 2u);
  // Unbinding with null drops the device's reference again.
  canvas.device->setTexture(0, nullptr);
  EXPECT_EQ(texture->referenceCount(), 1u);
  // kMaxTextureStages is one past the last valid stage, so it is refused.
  EXPECT_EQ(canvas.device->setTexture(SoftwareDevice::kMaxTextureStages, texture), E_INVALIDARG);
  texture->release();
}

TEST(SoftwareDevice, SkipsFacesNamingVerticesPastTheArray) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  setUnlit(device);
  // A black clear, so any pixel the draw leaves alone reads 0.
  device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // Left half: a valid face; right half: a face naming vertex 3 of 3.
  const SceneVertex v[3] = {{-2, -2, 3, 0, 0, 0, 0, 0}, {0, -2, 3, 0, 0, 0, 0, 0}, {-2, 2, 3, 0, 0, 0, 0, 0}};
  // The second face names index 3, but only indices 0..2 exist.
  const uint16_t faces[6] = {0, 1, 2, 1, 3, 2};
  device->beginScene();
  // The call as a whole still succeeds: the bad face is skipped and the valid one is drawn.
  EXPECT_EQ(drawTriangles(device, v, 3, faces, 6), S_OK);
  device->endScene();
  // At z = 3, x from -2 to 0 projects to -4/3..0, covering the left half where (4, 40) lies.
  EXPECT_EQ(canvas.pixel(4, 40), 0x00FFFFFFu);
  // The right half stays black because the out-of-range face draws nothing.
  EXPECT_EQ(canvas.pixel(40, 40), 0u);
}

TEST(SoftwareDevice, DrawsWithoutAnAttachedZBuffer) {
  // A bare offscreen surface with no z-buffer attached.
  Surface* target = Surface::createOffscreen(kSize, kSize);
  Device3D* device = nullptr;
  // A software device is created on it even though DeviceType::Hardware is asked for.
  ASSERT_EQ(createSoftwareDevice(DeviceType::Hardware, target, &device), S_OK);
  setUnlit(device);
  // The z-buffer flag is passed with no z-buffer present. The status is not checked; the draw
  // below must still work.
  device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  const SceneVertex v[3] = {{-1, -1, 3, 0, 0, 0, 0, 0}, {1, -1, 3, 0, 0, 0, 0, 0}, {0, 1, 3, 0, 0, 0, 0, 0}};
  const uint16_t i[3] = {0, 1, 2};
  device->beginScene();
  EXPECT_EQ(drawTriangles(device, v, 3, i, 3), S_OK);
  device->endScene();
  uint32_t centre;
  // row() gives the start of a row in bytes, at 4 bytes per pixel. memcpy reads the pixel without
  // an aligned or typed access.
  std::memcpy(&centre, target->row(kSize / 2) + kSize / 2 * 4, 4);
  EXPECT_EQ(centre, 0x00FFFFFFu);
  // The device is released before the target it draws on.
  device->release();
  target->release();
}

TEST(SoftwareDevice, ViewportScissorsGeometryAndTheTargetStaysUsableFor2D) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  setUnlit(device);
  canvas.target->colorFill(0x00010203);
  // The viewport covers x 8..39 and y 16..39.
  device->setViewport({8, 16, 32, 24, 0, 1});
  // Only depth is cleared, so the fill colour outside the viewport is what the loop expects.
  device->clear(0, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // Far larger than the view on every side, crossing the near plane too.
  const SceneVertex v[3] = {
      {-400, -300, 0.5f, 0, 0, 0, 0, 0}, {500, -300, 40, 0, 0, 0, 0, 0}, {0, 600, 3, 0, 0, 0, 0, 0}};
  const uint16_t i[3] = {0, 1, 2};
  device->beginScene();
  // The status is not checked. The test only asks that nothing lands outside the viewport.
  drawTriangles(device, v, 3, i, 3);
  device->endScene();
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      bool inViewport = x >= 8 && x < 40 && y >= 16 && y < 40;
      if (!inViewport) {
        ASSERT_EQ(canvas.pixel(x, y), 0x00010203u) << x << ", " << y;
      }
    }
  }
  // After 3D drawing, the same target must still accept a 2D blit.
  Surface* picture = Surface::createOffscreen(4, 4);
  picture->colorFill(0x00777777);
  EXPECT_EQ(canvas.target->bltFast(0, 0, picture), S_OK);
  // (1, 1) lies outside the viewport and held the fill colour before the blit.
  EXPECT_EQ(canvas.pixel(1, 1), 0x00777777u);
  picture->release();
}

TEST(SoftwareDevice, GoldenLitQuad) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  // The global ambient is added through the material ambient set below.
  device->setRenderState(D3DRENDERSTATE_AMBIENT, 0x00202020);
  device->setRenderState(D3DRENDERSTATE_LIGHTING, 1);
  device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->setTransform(D3DTRANSFORMSTATE_PROJECTION, kProjection);
  Light light{};
  light.type = D3DLIGHT_POINT;
  light.diffuse = {1, 1, 1, 0};
  // The light sits up and to the left, between the eye and the quad at z = 3, and so lights the
  // top-left corner most.
  light.position = {-1.5f, 1.0f, 1.0f};
  light.range = 100;
  // Constant and linear attenuation only, so the light fades with distance across the quad.
  light.attenuation0 = 0.2f;
  light.attenuation1 = 0.3f;
  device->setLight(0, light);
  device->lightEnable(0, true);
  Material m = plainMaterial(1.0f, 0.6f, 0.3f);
  m.ambient = {1, 1, 1, 0};
  device->setMaterial(m);
  // A quad facing the viewer at z = 3, normals fanned outwards.
  const SceneVertex v[4] = {{-1.2f, -1.2f, 3, -0.4f, -0.4f, -1, 0, 0},
                            {1.2f, -1.2f, 3, 0.4f, -0.4f, -1, 0, 0},
                            {1.2f, 1.2f, 3, 0.4f, 0.4f, -1, 0, 0},
                            {-1.2f, 1.2f, 3, -0.4f, 0.4f, -1, 0, 0}};
  const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
  // Low byte 0x40 is the blue channel in 0x00RRGGBB.
  device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000040, 1.0f, 0);
  device->beginScene();
  drawTriangles(device, v, 4, i, 6);
  device->endScene();
  // compareWithGolden returns an empty string when the image matches.
  EXPECT_EQ(compareWithGolden(*canvas.target, "lit_quad"), "");
  // Lit brighter towards the light at the top left.
  EXPECT_GT(canvas.pixel(14, 14) & 0xFF0000u, canvas.pixel(50, 50) & 0xFF0000u);
}

// The device takes exactly the lights its lighting holds: every one of them lights the
// vertex, and one index past them is refused rather than dropped unseen.
TEST(SoftwareDevice, EveryLightItTakesLightsTheVertex) {
  // A red value comes out near 255 × 0.1 × the number of lights on: one light gives 25.5, which
  // rounds to 26.
  struct Case {
    int32_t enabled;  // lights 0 .. enabled-1 on, each adding a tenth of white
    int32_t red;
  };
  const Case cases[] = {{1, 26}, {kMaxLights - 1, 179}, {kMaxLights, 204}};
  for (const Case& c : cases) {
    RasterCanvas canvas(kSize, kSize);
    Device3D* device = canvas.device;
    // No ambient, so only the lights set red. Lighting is not switched on here, so the test relies
    // on the device's default.
    device->setRenderState(D3DRENDERSTATE_AMBIENT, 0);
    device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->setTransform(D3DTRANSFORMSTATE_PROJECTION, kProjection);
    device->setMaterial(plainMaterial(1, 1, 1));
    Light light{};
    light.type = D3DLIGHT_DIRECTIONAL;
    light.diffuse = {0.1f, 0.1f, 0.1f, 0};
    // The light shines along +z while every normal is (0, 0, -1), so each light meets the surface
    // head-on and adds its full 0.1.
    light.direction = {0, 0, 1};
    for (int32_t index = 0; index < c.enabled; ++index) {
      ASSERT_EQ(device->setLight(static_cast<uint32_t>(index), light), S_OK);
      ASSERT_EQ(device->lightEnable(static_cast<uint32_t>(index), true), S_OK);
    }
    // One index past the last light is refused for both setLight and lightEnable, not ignored.
    EXPECT_EQ(device->setLight(kMaxLights, light), E_INVALIDARG);
    EXPECT_EQ(device->lightEnable(kMaxLights, true), E_INVALIDARG);
    const SceneVertex v[3] = {{-2, -2, 3, 0, 0, -1, 0, 0}, {2, -2, 3, 0, 0, -1, 0, 0}, {0, 2, 3, 0, 0, -1, 0, 0}};
    const uint16_t i[3] = {0, 1, 2};
    device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->beginScene();
    drawTriangles(device, v, 3, i, 3);
    device->endScene();
    // Red channel of the centre pixel, which the triangle covers.
    int32_t red = static_cast<int32_t>((canvas.pixel(kSize / 2, kSize / 2) >> 16) & 0xFF);
    EXPECT_NEAR(red, c.red, 1) << c.enabled << " lights";
  }
}

TEST(SoftwareDevice, GoldenTexturedTriangleAcrossTheNearPlane) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  setUnlit(device);
  Surface* texture = makeTexture(16, 16, checker8);
  // The device keeps its own reference, so the test's release at the end does not leave it
  // dangling.
  device->setTexture(0, texture);
  // A floor running from behind the eye (z = 0.2) far into the distance.
  const SceneVertex v[3] = {{-3, -1, 0.2f, 0, 0, 0, 0, 0}, {3, -1, 0.2f, 0, 0, 0, 2, 0}, {0, -1, 12, 0, 0, 0, 1, 4}};
  const uint16_t i[3] = {0, 1, 2};
  // A black clear, so uncovered pixels read 0.
  device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->beginScene();
  drawTriangles(device, v, 3, i, 3);
  device->endScene();
  EXPECT_EQ(compareWithGolden(*canvas.target, "textured_near_plane"), "");
  // The near vertices at z = 0.2 lie in front of the near plane at z = 1, and the clipped floor
  // still runs down to row 63.
  EXPECT_NE(canvas.pixel(32, 63), 0u);  // clipped at the near plane, still reaching the bottom row
  // A floor at y = -1 projects to y = -2 / z, which stays below the centre for any z. At z = 12 it
  // is near row 37, so row 10 is never covered.
  EXPECT_EQ(canvas.pixel(32, 10), 0u);  // above the horizon
  texture->release();
}

TEST(SoftwareDevice, GoldenIntersectingTrianglesInDepthOrder) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  // White global ambient times the material ambient gives each triangle its flat colour. The
  // diffuse term is zero.
  device->setRenderState(D3DRENDERSTATE_AMBIENT, 0x00FFFFFF);
  device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->setTransform(D3DTRANSFORMSTATE_PROJECTION, kProjection);
  // Red leans away to the right, green leans away to the left: they cross at x = 0.
  const SceneVertex red[3] = {{-1.5f, -1, 2, 0, 0, 0, 0, 0}, {1.5f, -1, 6, 0, 0, 0, 0, 0}, {0, 1.4f, 4, 0, 0, 0, 0, 0}};
  const SceneVertex green[3] = {
      {-1.5f, -1.2f, 6, 0, 0, 0, 0, 0}, {1.5f, -1.2f, 2, 0, 0, 0, 0, 0}, {0, 1.2f, 4, 0, 0, 0, 0, 0}};
  const uint16_t i[3] = {0, 1, 2};
  Material m{};
  device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->beginScene();
  m.ambient = {1, 0, 0, 0};
  // Each draw uses the material current at its call, so the material can change between draws
  // inside one scene.
  device->setMaterial(m);
  drawTriangles(device, red, 3, i, 3);
  m.ambient = {0, 1, 0, 0};
  device->setMaterial(m);
  drawTriangles(device, green, 3, i, 3);
  device->endScene();
  EXPECT_EQ(compareWithGolden(*canvas.target, "depth_order"), "");
  // Left of centre red is nearer, and its ambient of 1 × 1 gives exactly 255.
  EXPECT_EQ(canvas.pixel(20, 36), 0x00FF0000u);
  // Right of centre green is nearer and wins the depth test.
  EXPECT_EQ(canvas.pixel(44, 36), 0x0000FF00u);
}

}  // namespace

namespace {

// Lit colour by the fixed-function formula, written out independently of the device.
float litChannel(float globalAmbient, float materialAmbient, float materialDiffuse, float lightAmbient,
                 float lightDiffuse, const float position[3], const float normal[3], const float light[3],
                 const float attenuation[3]) {
  // d runs from the vertex to the light and is left unnormalised. Its length feeds both the
  // attenuation and the normalised N·L.
  const float d[3] = {light[0] - position[0], light[1] - position[1], light[2] - position[2]};
  const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The light's range is not used here; the test sets a range far beyond the distance.
  const float atten = 1.0f / (attenuation[0] + attenuation[1] * distance + attenuation[2] * distance * distance);
  const float nDotL = (normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2]) / distance;
  // The global ambient is not attenuated. The light's ambient and diffuse terms are.
  const float value = globalAmbient * materialAmbient +
                      atten * (lightAmbient * materialAmbient + std::max(0.0f, nDotL) * lightDiffuse * materialDiffuse);
  // Clamped to 0..1 before being compared with the 8-bit channel.
  return std::min(std::max(value, 0.0f), 1.0f);
}

TEST(SoftwareDevice, PixelsOnVerticesCarryTheirLitColour) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  device->setRenderState(D3DRENDERSTATE_AMBIENT, 0x00303030);
  device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->setTransform(D3DTRANSFORMSTATE_PROJECTION, kProjection);
  const float lightAt[3] = {2.0f, 3.0f, -1.0f};
  const float attenuation[3] = {0.5f, 0.1f, 0.02f};
  Light light{};
  light.type = D3DLIGHT_POINT;
  light.diffuse = {0.9f, 0.7f, 0.5f, 0};
  light.ambient = {0.1f, 0.2f, 0.3f, 0};
  light.position = {lightAt[0], lightAt[1], lightAt[2]};
  // A range of 1000 keeps the vertex, about 4.64 away, well inside it.
  light.range = 1000;
  light.attenuation0 = attenuation[0];
  light.attenuation1 = attenuation[1];
  light.attenuation2 = attenuation[2];
  device->setLight(0, light);
  device->lightEnable(0, true);
  Material m{};
  m.diffuse = {0.8f, 0.6f, 1.0f, 0};
  m.ambient = {0.5f, 0.4f, 0.3f, 0};
  device->setMaterial(m);
  // At z = 2 the projection maps x and y straight to -1..1: these land on pixel centres
  // (16, 16), (48, 16) and (16, 48), the first a top-left corner and so drawn.
  const SceneVertex v[3] = {{-0.5f, 0.5f, 2, 0.0f, 0.6f, -0.8f, 0, 0},
                            {0.5f, 0.5f, 2, 0.6f, 0.0f, -0.8f, 0, 0},
                            {-0.5f, -0.5f, 2, -0.3f, -0.3f, -0.9f, 0, 0}};
  const uint16_t i[3] = {0, 1, 2};
  device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->beginScene();
  drawTriangles(device, v, 3, i, 3);
  device->endScene();

  // The expected colour is worked out for vertex 0 alone, since pixel (16, 16) falls on it. For
  // red: d = (2.5, 2.5, -3), distance ≈ 4.637, atten ≈ 1 / 1.394 ≈ 0.717, N·L ≈ 3.9 / 4.637 ≈
  // 0.841, so 0.094 + 0.717 × (0.05 + 0.606) ≈ 0.564, about 144.
  const float position[3] = {v[0].x, v[0].y, v[0].z};
  const float normal[3] = {v[0].nx, v[0].ny, v[0].nz};
  // Each channel of the 0x00303030 ambient render state, as a fraction.
  const float global = 0x30 / 255.0f;
  const float r = litChannel(global, m.ambient.r, m.diffuse.r, light.ambient.r, light.diffuse.r, position, normal,
                             lightAt, attenuation);
  const float g = litChannel(global, m.ambient.g, m.diffuse.g, light.ambient.g, light.diffuse.g, position, normal,
                             lightAt, attenuation);
  const float b = litChannel(global, m.ambient.b, m.diffuse.b, light.ambient.b, light.diffuse.b, position, normal,
                             lightAt, attenuation);
  const uint32_t pixel = canvas.pixel(16, 16);
  // A tolerance of 0.51 allows half a step of rounding plus a little float error.
  EXPECT_NEAR(static_cast<float>((pixel >> 16) & 0xFF), r * 255.0f, 0.51f);
  EXPECT_NEAR(static_cast<float>((pixel >> 8) & 0xFF), g * 255.0f, 0.51f);
  EXPECT_NEAR(static_cast<float>(pixel & 0xFF), b * 255.0f, 0.51f);
  EXPECT_FLOAT_EQ(canvas.depth(16, 16), 0.5f);  // (z - 1) / z at z = 2
}

}  // namespace
