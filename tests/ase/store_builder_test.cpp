// The show's entry: a scene file loaded into the real scene store through the adapter.
#include <gtest/gtest.h>

#include "ase/scene_loader.h"
#include "ase/store_builder.h"
#include "platform/random.h"
#include "scene/scene_store.h"

namespace {

// The fixture folder comes from the ZOT_ASE_FIXTURES macro supplied by the build.
const std::string kScene = std::string(ZOT_ASE_FIXTURES) + "/small_scene.ase";

TEST(StoreBuilder, FillsTheStoreFromTheSmallScene) {
  randomSeed(1);
  SceneStore store(nullptr);
  // The free loadSceneFile writes into the global activeSceneStore, so the global must point at
  // this store during the load and be cleared afterwards so that no later test sees a store that
  // no longer exists.
  activeSceneStore = &store;
  testing::internal::CaptureStdout();
  EXPECT_EQ(loadSceneFile(kScene.c_str()), kLoadDone);
  const std::string log = testing::internal::GetCapturedStdout();
  activeSceneStore = nullptr;
  // rfind with position 0 matches only at the start, so this checks that the captured log begins
  // with the first-frame line.
  EXPECT_EQ(log.rfind("  [first frame: 0]\n", 0), 0u);

  const Mesh* mesh = store.meshHead;
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->next, nullptr);
  // Six indices are two faces of three over the four vertices; the loop below checks each one in
  // stored order.
  ASSERT_EQ(mesh->vertexCount, 4);
  ASSERT_EQ(mesh->indexCount, 6);
  EXPECT_EQ(mesh->materialIndex, 1);
  EXPECT_EQ(mesh->vertices[3].x, 10.0f);
  EXPECT_EQ(mesh->vertices[3].z, -2.5f);
  EXPECT_EQ(mesh->vertices[2].nz, 1.0f);
  EXPECT_EQ(mesh->vertices[0].u, 0.546875f);
  EXPECT_EQ(mesh->vertices[0].v, 0.640625f);
  const Index faces[] = {2, 0, 3, 1, 3, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->indices[i], faces[i]) << i;

  EXPECT_EQ(store.materials[1].diffuse.r, 0.8f);
  EXPECT_EQ(store.materials[1].power, 0.1f);
  EXPECT_EQ(store.cameraPath->eyeKeyTicks[1], 4800);
  EXPECT_EQ(store.cameraPath->eyePositions[1].x, 25.5f);
}

// Writes that the builder would refuse are counted by the loader and never reach the store. The
// vertex before any mesh and vertex 1 past the declared single vertex are among the three refused
// lines, while vertex 0 lands with the later values 5, 6, 7.
TEST(StoreBuilder, RefusedLinesLeaveTheStoreAlone) {
  SceneStore store(nullptr);
  activeSceneStore = &store;
  SceneLog log(SceneLog::Sink::Null);
  StoreBuilder builder(store);
  SceneLoader loader(builder, log);
  const std::string text =
      "*MESH_VERTEX 0 1.0 1.0 1.0\n*GEOMOBJECT { *MESH_NUMVERTEX 1 *MESH_VERTEX 1 1.0 1.0 1.0 "
      "*MESH_VERTEX 0 5.0 6.0 7.0 *MESH_FACE 0: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING *MESH_MTLID 0 }";
  EXPECT_EQ(loader.loadSceneBuffer(text.data(), text.size()), kLoadDone);
  activeSceneStore = nullptr;
  ASSERT_NE(store.meshHead, nullptr);
  EXPECT_EQ(store.meshHead->vertexCount, 1);
  EXPECT_EQ(store.meshHead->vertices[0].x, 5.0f);
  EXPECT_EQ(loader.refusedLines, 3);
}

// Counts far beyond what the file holds once took gigabytes and slowed every frame: the
// store gets arrays no larger than the lines the file can hold, and those lines land.
TEST(StoreBuilder, CountsBeyondTheFileGetOnlyWhatItCanHold) {
  SceneStore store(nullptr);
  SceneLog log(SceneLog::Sink::Null);
  StoreBuilder builder(store);
  SceneLoader loader(builder, log);
  const std::string text =
      "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 100000000 *MESH_NUMFACES 16777216\n"
      "*MESH_VERTEX 0 1.0 2.0 3.0\n*MESH_VERTEX 1 4.0 5.0 6.0\n"
      "*MESH_FACE 0: A: 0 B: 1 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n} }";
  // Standard error must stay empty: shrinking the oversized counts is silent and is not reported
  // as a problem.
  testing::internal::CaptureStderr();
  EXPECT_EQ(loader.loadSceneBuffer(text.data(), text.size()), kLoadDone);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(store.meshHead, nullptr);
  const Mesh& mesh = *store.meshHead;
  // The vertex and index counts must each be at least what the lines used and no larger than the
  // text's length in bytes.
  EXPECT_GE(mesh.vertexCount, 2);
  EXPECT_LE(mesh.vertexCount, static_cast<int32_t>(text.size()));
  EXPECT_EQ(mesh.vertices[1].z, 6.0f);
  EXPECT_GE(mesh.indexCount, 3);
  EXPECT_LE(mesh.indexCount, static_cast<int32_t>(text.size()));
  EXPECT_EQ(mesh.indices[1], 1);
  EXPECT_EQ(loader.refusedLines, 0);
}

// Sums the vertex and index array bytes over the whole mesh list, using size_t so that large
// counts do not overflow int arithmetic.
size_t storeBytes(const SceneStore& store) {
  size_t bytes = 0;
  for (const Mesh* mesh = store.meshHead; mesh; mesh = mesh->next) {
    bytes +=
        sizeof(Vertex) * static_cast<size_t>(mesh->vertexCount) + sizeof(Index) * static_cast<size_t>(mesh->indexCount);
  }
  return bytes;
}

// A hostile file: many meshes, each declaring the largest counts and numbering its few
// lines far apart. What the store holds stays a small multiple of the file, whatever the
// counts say, while honest lines beside them all land.
TEST(StoreBuilder, LyingCountsAndNumbersWithGapsStayBoundedByTheFile) {
  SceneStore store(nullptr);
  SceneLog log(SceneLog::Sink::Null);
  StoreBuilder builder(store);
  SceneLoader loader(builder, log);
  std::string text;
  for (int m = 0; m < 2000; ++m) {
    // 715827882 faces of three indices make 2147483646 indices, just under the int32 maximum.
    text += "*GEOMOBJECT { *MESH_NUMVERTEX 2147483647 *MESH_NUMFACES 715827882\n";
    for (int k = 1; k <= 3; ++k) {
      const std::string number = std::to_string(k * 20000 + m);
      text += "*MESH_VERTEX " + number + " 1. 2. 3.\n*MESH_VERTEXNORMAL " + number + " 0. 1. 0.\n";
      text += "*MESH_FACE " + number + ": A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
    }
    text += "}\n";
  }
  // One honest mesh comes last, and the test expects it at the end of the mesh list.
  text += "*GEOMOBJECT { *MESH_NUMVERTEX 3 *MESH_VERTEX 0 1. 2. 3. *MESH_VERTEX 1 4. 5. 6. *MESH_VERTEX 2 7. 8. 9. }";
  testing::internal::CaptureStderr();
  EXPECT_EQ(loader.loadSceneBuffer(text.data(), text.size()), kLoadDone);
  // The warnings are captured only to keep them out of the test output; their text is not checked.
  testing::internal::GetCapturedStderr();
  // Eight store bytes per byte of file is the bound, however large the declared counts are.
  EXPECT_LE(storeBytes(store), 8 * text.size());
  const Mesh* last = store.meshHead;
  while (last->next) last = last->next;
  ASSERT_EQ(last->vertexCount, 3);
  EXPECT_EQ(last->vertices[2].z, 9.0f);
}

}  // namespace
