// Hostile geometry through the whole device: huge, infinite and NaN coordinates, degenerate
// matrices, faces past the arrays. Nothing may be written outside the target (the sanitizer
// build checks the memory) and every drawn pixel must stay inside the viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/raster/raster_canvas.h"

namespace {

constexpr int32_t kSize = 40;

struct Lcg {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  // Mostly ordinary values, sometimes huge, infinite, NaN or zero.
  float value() {
    const uint32_t kind = next() % 16;
    const float ordinary = static_cast<float>(next() % 20001) / 1000.0f - 10.0f;
    switch (kind) {
      case 0: return std::numeric_limits<float>::infinity();
      case 1: return -std::numeric_limits<float>::infinity();
      case 2: return std::numeric_limits<float>::quiet_NaN();
      case 3: return ordinary * 1e30f;
      case 4: return ordinary * 1e-30f;
      case 5: return 0.0f;
      default: return ordinary;
    }
  }
};

uint32_t stripes(int32_t x, int32_t) { return x & 1 ? 0x00FFFFFFu : 0x00000080u; }

TEST(HostileInput, NothingIsWrittenOutsideTheViewport) {
  RasterCanvas canvas(kSize, kSize);
  Device3D* device = canvas.device;
  Surface* texture = makeTexture(8, 8, stripes);
  device->setTexture(0, texture);
  device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->setRenderState(D3DRENDERSTATE_AMBIENT, 0x00808080);
  Light light{};
  light.type = D3DLIGHT_POINT;
  light.diffuse = {1, 1, 1, 0};
  light.position = {0, 0, -5};
  light.range = 100;
  light.attenuation0 = 1;
  device->setLight(0, light);
  device->lightEnable(0, true);
  constexpr uint32_t kOutside = 0x00ABCDEF;
  canvas.target->colorFill(kOutside);
  device->setViewport({5, 7, 24, 20, 0, 1});

  Lcg random{2024};
  constexpr uint32_t kVertices = 24;
  std::vector<float> vertices(kVertices * 8);
  std::vector<uint16_t> indices(60);
  for (int32_t round = 0; round < 300; ++round) {
    Matrix m;
    float* f = &m._11;
    // Half the rounds a sane projection, the rest anything at all.
    const Matrix sane = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    for (int i = 0; i < 16; ++i) f[i] = round % 2 ? random.value() : (&sane._11)[i];
    device->setTransform(D3DTRANSFORMSTATE_PROJECTION, m);
    for (float& v : vertices) v = random.value();
    for (uint16_t& index : indices) index = static_cast<uint16_t>(random.next() % (kVertices + 4));
    device->setRenderState(D3DRENDERSTATE_LIGHTING, round % 3 ? 1 : 0);
    device->beginScene();
    EXPECT_EQ(
        device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, vertices.data(),
                                     kVertices, indices.data(), static_cast<uint32_t>(indices.size()), 0),
        S_OK);
    device->endScene();
  }
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const bool inViewport = x >= 5 && x < 29 && y >= 7 && y < 27;
      if (!inViewport) {
        ASSERT_EQ(canvas.pixel(x, y), kOutside) << x << ", " << y;
      }
    }
  }
  texture->release();
}

}  // namespace
