// The scene store and its meshes: building operations, materials, light and texture slots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display_system.h"
#include "platform/software_device.h"
#include "platform/surface.h"
#include "scene/scene_store.h"

namespace {

TEST(Mesh, TwoBeginMeshInARowLinkTheSecondAsNextAndCurrent) {
  SceneStore store(nullptr);
  EXPECT_EQ(store.meshHead, nullptr);
  EXPECT_EQ(store.beginMesh(), 0);
  Mesh* first = store.meshHead;
  EXPECT_EQ(store.beginMesh(), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->next, nullptr);
  EXPECT_EQ(first->next, store.currentMesh);
  EXPECT_EQ(store.currentMesh->next, nullptr);
}

TEST(Mesh, UvIndexPastTheArrayLandsOnTheLastVertex) {
  for (int32_t index : {8, 20}) {
    Mesh mesh;
    mesh.allocVertices(8);
    EXPECT_EQ(mesh.setVertexUV(index, 0.25f, 0.75f), 0);
    EXPECT_EQ(mesh.vertices[7].u, 0.25f) << index;
    EXPECT_EQ(mesh.vertices[7].v, 0.75f) << index;
    EXPECT_EQ(mesh.vertices[6].u, 0.0f) << index;
  }
  Mesh empty;
  empty.allocVertices(0);
  EXPECT_EQ(empty.setVertexUV(3, 1, 1), 0);  // nothing to land on, nothing written
  EXPECT_EQ(empty.vertices, nullptr);
}

TEST(Mesh, FacesKeepTheLow16BitsOfEachVertexNumber) {
  Mesh mesh;
  mesh.allocFaces(2);
  EXPECT_EQ(mesh.indexCount, 6);
  EXPECT_EQ(mesh.setFace(1, 65536 + 5, 2, 65535), 0);
  EXPECT_EQ(mesh.indices[3], 5);
  EXPECT_EQ(mesh.indices[4], 2);
  EXPECT_EQ(mesh.indices[5], 65535);
  // A face number past the array is refused, not written beyond it.
  EXPECT_EQ(mesh.setFace(2, 1, 1, 1), 0);
  EXPECT_EQ(mesh.setFace(-1, 1, 1, 1), 0);
}

TEST(Mesh, VertexOperationsFillTheDrawLayout) {
  Mesh mesh;
  mesh.allocVertices(3);
  mesh.setVertexPosition(1, 1.5f, -2.0f, 0.25f);
  mesh.setVertexNormal(1, 0, 1, 0);
  mesh.setVertexUV(1, 0.5f, 0.125f);
  mesh.setVertexPosition(3, 9, 9, 9);  // past the array: refused
  const float* raw = reinterpret_cast<const float*>(mesh.vertices) + 8;
  const float expected[8] = {1.5f, -2.0f, 0.25f, 0, 1, 0, 0.5f, 0.125f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(raw[i], expected[i]);
  mesh.setMaterial(-4);
  EXPECT_EQ(mesh.materialIndex, -4);
  EXPECT_EQ(mesh.update(1.0f), 0);
}

TEST(SceneStore, MaterialsStartAtZeroAndAmbientIsAlwaysWhite) {
  SceneStore store(nullptr);
  for (const Material& m : store.materials) {
    const float* f = &m.diffuse.r;
    for (int i = 0; i < 17; ++i) ASSERT_EQ(f[i], 0.0f);
  }
  store.setMaterialAmbient(2, 0.1f, 0.2f, 0.3f);
  store.setMaterialDiffuse(2, 0.4f, 0.5f, 0.6f);
  store.setMaterialSpecular(2, 0.7f, 0.8f, 0.9f);
  store.setMaterialPower(2, 12.0f);
  const Material& m = store.materials[2];
  EXPECT_EQ(m.ambient.r, 1.0f);
  EXPECT_EQ(m.ambient.g, 1.0f);
  EXPECT_EQ(m.ambient.b, 1.0f);
  EXPECT_EQ(m.ambient.a, 0.0f);
  EXPECT_EQ(m.diffuse.g, 0.5f);
  EXPECT_EQ(m.specular.b, 0.9f);
  EXPECT_EQ(m.power, 12.0f);
  EXPECT_EQ(m.diffuse.a, 0.0f);
  EXPECT_EQ(m.emissive.r, 0.0f);
  // Numbers outside 0..12 are ignored.
  EXPECT_EQ(store.setMaterialDiffuse(13, 1, 1, 1), 0);
  EXPECT_EQ(store.setMaterialAmbient(-1, 1, 1, 1), 0);
}

TEST(SceneStore, TheOneLightHasItsFixedValues) {
  SceneStore store(nullptr);
  ASSERT_NE(store.lightHead, nullptr);
  EXPECT_EQ(store.lightCursor, store.lightHead);
  EXPECT_EQ(store.lightHead->next, nullptr);
  const SceneLight& light = *store.lightHead;
  EXPECT_EQ(light.index, 0u);
  EXPECT_TRUE(light.enabled);
  const Light& p = light.parameters;
  EXPECT_EQ(p.type, D3DLIGHT_POINT);
  EXPECT_EQ(p.diffuse.r, 1.0f);
  EXPECT_EQ(p.diffuse.a, 0.0f);
  EXPECT_EQ(p.specular.g, 1.0f);
  EXPECT_EQ(p.ambient.b, 1.0f);
  EXPECT_EQ(p.position.y, 1000.0f);
  EXPECT_EQ(p.position.z, -100.0f);
  uint32_t rangeBits;
  std::memcpy(&rangeBits, &p.range, 4);
  EXPECT_EQ(rangeBits, 0x5F7FFFFFu);
  EXPECT_EQ(p.attenuation0, 1.0f);
  EXPECT_EQ(p.attenuation1, 0.0f);
  EXPECT_EQ(p.attenuation2, 0.0f);
}

TEST(SceneStore, NullDeviceLeavesEveryTextureSlotEmpty) {
  SceneStore store(nullptr);
  for (Surface* texture : store.textures) EXPECT_EQ(texture, nullptr);
  ASSERT_NE(store.cameraPath, nullptr);
}

// Writes a small 24-bit BMP of one colour.
void writeBmp(const std::string& path, int32_t width, int32_t height, uint32_t rgb) {
  const int32_t rowBytes = (width * 3 + 3) & ~3;
  const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
  std::vector<uint8_t> file(54 + imageBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageBytes);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &file[54 + static_cast<size_t>(y * rowBytes + x * 3)];
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

// Runs in a fresh folder holding every texture picture but "mur.bmp".
class TextureSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    folder = std::filesystem::temp_directory_path() / ("zot_scene_textures_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    writeBmp("tele.bmp", 8, 8, 0x00FF0000);
    writeBmp("metal.bmp", 8, 4, 0x0000FF00);
    writeBmp("plafon.bmp", 4, 4, 0x000000FF);
    writeBmp("tvset.bmp", 16, 8, 0x00808080);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path previous;
  std::filesystem::path folder;
};

TEST_F(TextureSlots, EachSlotLoadsItsOwnTextureAndAMissingPictureLeavesItsSlotEmpty) {
  // Textures are made by the display object that owns the device's render target.
  DisplaySystem* ddraw = nullptr;
  ASSERT_EQ(DisplaySystem::create(&ddraw), S_OK);
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.width = 32;
  desc.height = 32;
  desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  Surface* target = nullptr;
  ASSERT_EQ(ddraw->createSurface(desc, &target), S_OK);
  Device3D* device = nullptr;
  ASSERT_EQ(createSoftwareDevice(DeviceType::Software, target, &device), S_OK);
  {
    SceneStore store(device);
    for (int32_t slot = 0; slot < 12; ++slot) {
      if (slot == 5) {
        EXPECT_EQ(store.textures[slot], nullptr);
      } else {
        EXPECT_NE(store.textures[slot], nullptr) << slot;
      }
    }
    EXPECT_EQ(store.textures[12], nullptr);
    // Slots 0, 1 and 2 all come from "tele.bmp" and are three distinct textures.
    EXPECT_NE(store.textures[0], store.textures[1]);
    EXPECT_NE(store.textures[1], store.textures[2]);
    EXPECT_NE(store.textures[0], store.textures[2]);
    ASSERT_NE(store.textures[0], nullptr);
    EXPECT_EQ(store.textures[0]->width(), 8);
    uint32_t texel;
    std::memcpy(&texel, store.textures[0]->row(0), 4);
    EXPECT_EQ(texel & 0x00FFFFFFu, 0x00FF0000u);
  }
  device->release();
  target->release();
  ddraw->release();
}

}  // namespace
