// The 3D frame's calls, in order, on a recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "scene/scene_store.h"
#include "tests/scene/recording_device.h"

namespace {

using Names = std::vector<std::string>;

// Resetting the camera path's time origin is static state shared by every test, so it happens on
// both sides to keep each test from seeing an origin that another left behind.
class SceneFrame : public ::testing::Test {
 protected:
  void SetUp() override { CameraPath::resetTimeOrigin(); }
  void TearDown() override { CameraPath::resetTimeOrigin(); }

  // A mesh of one face with the given material number.
  Mesh* addMesh(SceneStore& store, int32_t material) {
    // beginMesh must come first, since currentMesh is only read after it; the one face uses
    // vertices 0, 1 and 2, which exist because three were allocated, and they stay at their
    // default values.
    store.beginMesh();
    Mesh* mesh = store.currentMesh;
    mesh->allocVertices(3);
    mesh->allocFaces(1);
    mesh->setFace(0, 0, 1, 2);
    mesh->setMaterial(material);
    return mesh;
  }

  // Each device call is appended to calls in order, and names() lists just their names for
  // comparing whole sequences.
  RecordingDevice device;
};

// update sets and enables light 0 before the view and projection transforms, and passes the camera
// path's own matrices.
TEST_F(SceneFrame, UpdateSendsTheLightBeforeViewAndProjection) {
  SceneStore store(nullptr);
  store.cameraPath->setPositionKey(0, 0, 0, 0, 0);
  store.cameraPath->setTargetKey(0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0);
  store.update(&device, 3.0f);
  EXPECT_EQ(device.names(), (Names{"setLight", "lightEnable", "setTransform", "setTransform"}));
  EXPECT_EQ(device.calls[0].index, 0u);
  EXPECT_EQ(device.calls[1].index, 0u);
  EXPECT_TRUE(device.calls[1].enable);
  EXPECT_EQ(device.calls[2].index, static_cast<uint32_t>(D3DTRANSFORMSTATE_VIEW));
  // memcmp needs the matrix sent to the device to match the camera path's stored matrix byte for
  // byte, not only within a tolerance.
  EXPECT_EQ(std::memcmp(&device.calls[2].matrix, &store.cameraPath->viewMatrix, sizeof(Matrix)), 0);
  EXPECT_EQ(device.calls[3].index, static_cast<uint32_t>(D3DTRANSFORMSTATE_PROJECTION));
  EXPECT_EQ(std::memcmp(&device.calls[3].matrix, &store.cameraPath->projectionMatrix, sizeof(Matrix)), 0);
  // Once the lights are sent, the test expects lightCursor to be left back at lightHead.
  EXPECT_EQ(store.lightCursor, store.lightHead);
}

// Each mesh gets world, material, texture and draw, in that order, between beginScene and
// endScene; mesh 14 takes material 1's diffuse of 0.9 but finds texture slot 14 empty, so it draws
// with a null texture.
TEST_F(SceneFrame, DrawClearsThenSetsWorldMaterialTextureAndDrawsEachMesh) {
  SceneStore store(nullptr);
  Surface* fakeTexture = Surface::createOffscreen(2, 2);
  store.textures[5] = fakeTexture;
  store.setMaterialDiffuse(5, 0.5f, 0.25f, 0.125f);
  store.setMaterialDiffuse(1, 0.9f, 0.0f, 0.0f);
  Mesh* five = addMesh(store, 5);
  Mesh* fourteen = addMesh(store, 14);  // material 14 mod 13 = 1, texture slot 14: none
  EXPECT_EQ(store.draw(&device), S_OK);
  EXPECT_EQ(device.names(),
            (Names{"clear", "beginScene", "setTransform", "setMaterial", "setTexture", "drawIndexedPrimitive",
                   "setTransform", "setMaterial", "setTexture", "drawIndexedPrimitive", "endScene"}));
  const DeviceCall& clear = device.calls[0];
  EXPECT_EQ(clear.index, 0u);
  // The colour and depth buffers are both cleared, to colour 0 and depth 1.0.
  EXPECT_EQ(clear.flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  EXPECT_EQ(clear.color, 0u);
  EXPECT_EQ(clear.z, 1.0f);
  EXPECT_EQ(device.calls[2].index, static_cast<uint32_t>(D3DTRANSFORMSTATE_WORLD));
  EXPECT_EQ(device.calls[3].material.diffuse.g, 0.25f);
  EXPECT_EQ(device.calls[4].texture, fakeTexture);
  EXPECT_EQ(device.calls[4].index, 0u);
  const DeviceCall& draw = device.calls[5];
  EXPECT_EQ(draw.index, static_cast<uint32_t>(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draw.flags, 0x112u);
  EXPECT_EQ(draw.vertices, five->vertices);  // straight from the mesh, no copy
  EXPECT_EQ(draw.indices, five->indices);
  EXPECT_EQ(draw.vertexCount, 3u);
  // One face gives 3 indices, over the mesh's 3 vertices.
  EXPECT_EQ(draw.indexCount, 3u);
  EXPECT_EQ(device.calls[7].material.diffuse.r, 0.9f);
  EXPECT_EQ(device.calls[8].texture, nullptr);
  EXPECT_EQ(device.calls[9].vertices, fourteen->vertices);
}

// Material numbers are folded into the thirteen materials, but texture slots are looked up
// unfolded; each slot takes its own addRef, and the final release drops the test's own reference.
TEST_F(SceneFrame, MaterialNumbersOutsideTheTablesDrawWithADefinedMaterialAndNoTexture) {
  SceneStore store(nullptr);
  Surface* fakeTexture = Surface::createOffscreen(2, 2);
  for (int32_t slot = 0; slot < 12; ++slot) {
    fakeTexture->addRef();
    store.textures[slot] = fakeTexture;
  }
  store.setMaterialDiffuse(8, 0.8f, 0, 0);
  store.setMaterialDiffuse(12, 0.12f, 0, 0);
  struct Case {
    int32_t material;
    float diffuseRed;
  };
  // -5 is taken into 0..12 as 8; 12 keeps material 12; 25 is 12 too.
  const Case cases[] = {{-5, 0.8f}, {12, 0.12f}, {25, 0.12f}, {-13, 0.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(store.materialFor(c.material).diffuse.r, c.diffuseRed) << c.material;
    EXPECT_EQ(store.textureFor(c.material), nullptr) << c.material;
  }
  EXPECT_EQ(store.textureFor(11), fakeTexture);
  fakeTexture->release();
}

// If beginScene fails, draw returns E_FAIL at once: the clear still happened, but no mesh is drawn
// and endScene is never called.
TEST_F(SceneFrame, AFailingBeginSceneDrawsNothing) {
  SceneStore store(nullptr);
  addMesh(store, 0);
  device.beginFails = true;
  EXPECT_EQ(store.draw(&device), E_FAIL);
  EXPECT_EQ(device.names(), (Names{"clear", "beginScene"}));
}

// With no meshes, draw still clears and brackets an empty scene, returning S_OK.
TEST_F(SceneFrame, AnEmptyStoreShowsOnlyTheClear) {
  SceneStore store(nullptr);
  EXPECT_EQ(store.draw(&device), S_OK);
  EXPECT_EQ(device.names(), (Names{"clear", "beginScene", "endScene"}));
}

// An object without a mesh block, or whose arrays could not be had, has counts of 0.
TEST_F(SceneFrame, AMeshWithoutArraysIsDrawnEmpty) {
  SceneStore store(nullptr);
  store.beginMesh();
  store.draw(&device);
  // That is 7 calls: clear, beginScene, four for the one mesh, and endScene, which puts the draw
  // at index 5.
  ASSERT_EQ(device.calls.size(), 7u);
  EXPECT_EQ(device.calls[5].name, "drawIndexedPrimitive");
  EXPECT_EQ(device.calls[5].vertexCount, 0u);
  EXPECT_EQ(device.calls[5].indexCount, 0u);
}

}  // namespace
