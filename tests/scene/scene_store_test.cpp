// The scene store and its meshes: building operations, materials and texture slots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/display_system.h"
#include "platform/software_device.h"
#include "platform/surface.h"
#include "scene/scene_store.h"
#include "tests/support/bmp_file.h"

namespace {

// An index at or past the vertex count is clamped to the last vertex, so indices 8 and 20 both
// write vertex 7, and vertex 6 staying at 0 shows no other vertex is touched.
TEST(Mesh, UvIndexPastTheArrayLandsOnTheLastVertex) {
  for (int32_t index : {8, 20}) {
    Mesh mesh;
    mesh.allocVertices(8);
    mesh.setVertexUV(index, 0.25f, 0.75f);
    EXPECT_EQ(mesh.vertices[7].u, 0.25f) << index;
    EXPECT_EQ(mesh.vertices[7].v, 0.75f) << index;
    EXPECT_EQ(mesh.vertices[6].u, 0.0f) << index;
  }
}

// Each face takes three indices, so face 1 fills indices 3 to 5, and 65536 + 5 is cut to its low
// 16 bits, giving 5.
TEST(Mesh, FacesKeepTheLow16BitsOfEachVertexNumber) {
  Mesh mesh;
  mesh.allocFaces(2);
  EXPECT_EQ(mesh.indexCount, 6);
  mesh.setFace(1, 65536 + 5, 2, 65535);
  EXPECT_EQ(mesh.indices[3], 5);
  EXPECT_EQ(mesh.indices[4], 2);
  EXPECT_EQ(mesh.indices[5], 65535);
  EXPECT_EQ(mesh.indices[0], 0) << "a face never set is the empty triangle (0, 0, 0)";
}

// A vertex is eight floats: position, normal, then u and v, so vertex 1 starts at float 8.
TEST(Mesh, VertexOperationsFillTheDrawLayout) {
  Mesh mesh;
  mesh.allocVertices(3);
  mesh.setVertexPosition(1, 1.5f, -2.0f, 0.25f);
  mesh.setVertexNormal(1, 0, 1, 0);
  mesh.setVertexUV(1, 0.5f, 0.125f);
  const float* raw = reinterpret_cast<const float*>(mesh.vertices) + 8;
  const float expected[8] = {1.5f, -2.0f, 0.25f, 0, 1, 0, 0.5f, 0.125f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(raw[i], expected[i]);
  EXPECT_EQ(mesh.vertices[2].x, 0.0f) << "a vertex never set is the origin";
}

// The check reads 17 floats from diffuse.r onward, taking Material to be four colours of four
// floats plus power, all starting at zero.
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
  // setMaterialAmbient ignores the colour it is given and writes white, with alpha left at 0.
  EXPECT_EQ(m.ambient.r, 1.0f);
  EXPECT_EQ(m.ambient.g, 1.0f);
  EXPECT_EQ(m.ambient.b, 1.0f);
  EXPECT_EQ(m.ambient.a, 0.0f);
  EXPECT_EQ(m.diffuse.g, 0.5f);
  EXPECT_EQ(m.specular.b, 0.9f);
  EXPECT_EQ(m.power, 12.0f);
  EXPECT_EQ(m.diffuse.a, 0.0f);
  EXPECT_EQ(m.emissive.r, 0.0f);
}

// Writes a small 24-bit BMP of one colour.
void writeBmp(const std::string& path, int32_t width, int32_t height, uint32_t rgb) {
  // ASSERT_TRUE inside a void helper only returns from the helper, so the test that called it runs
  // on after a failed write.
  ASSERT_TRUE(writeFileBytes(path, bmpFile24(width, height, [rgb](int32_t, int32_t) { return rgb; })));
}

// Runs in a fresh folder holding every texture picture but "mur.bmp".
class TextureSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    // The folder name carries the process id, so runs in separate processes each get their own
    // folder.
    folder = std::filesystem::temp_directory_path() / ("zot_scene_textures_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The store loads its pictures by bare file name, so the working directory is switched to the
    // folder before any store is built.
    std::filesystem::current_path(folder);
    writeBmp("tele.bmp", 8, 8, 0x00FF0000);
    writeBmp("metal.bmp", 8, 4, 0x0000FF00);
    writeBmp("plafon.bmp", 4, 4, 0x000000FF);
    writeBmp("tvset.bmp", 16, 8, 0x00808080);
  }
  void TearDown() override {
    // The old directory is restored before the folder is removed, so the process is never left
    // inside a deleted folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path previous;
  std::filesystem::path folder;
};

// The store is built with a real software device on a 32 by 32 target, so its constructor loads
// the textures, and the inner block ends the store's life before the device, the target and the
// display system are released.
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
    // The top byte is masked off because the test fixes only the colour bytes, which must equal
    // tele.bmp's colour.
    EXPECT_EQ(texel & 0x00FFFFFFu, 0x00FF0000u);
  }
  device->release();
  target->release();
  ddraw->release();
}

}  // namespace
