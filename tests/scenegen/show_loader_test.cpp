// The show's own loader over the committed scene: no error, nothing refused, and exactly what the file means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ase/scene_builder.h"
#include "ase/scene_loader.h"
#include "tests/scenegen/scene_reading.h"

namespace {

// Keeps what reaches the scene, to set beside a strict reading of the same file.
class KeepingBuilder : public SceneBuilder {
 public:
  // One mesh as the builder calls build it: positions and three indices per face, with material -1
  // until setMaterial is called.
  struct Mesh {
    std::vector<Float3> positions;
    std::vector<int32_t> indices;
    int32_t material = -1;
  };

  // Each mesh starts here, so every later vertex, face and material call goes to meshes.back().
  void beginMesh() override { meshes.emplace_back(); }
  void setMaterialAmbient(int32_t, float, float, float) override {}
  // .at throws for a slot past the 13 kept below, which the test reports as a failure.
  void setMaterialDiffuse(int32_t index, float r, float g, float b) override {
    diffuse.at(static_cast<size_t>(index)) = {r, g, b};
  }
  void setMaterialSpecular(int32_t, float, float, float) override {}
  void setMaterialPower(int32_t index, float) override { powered.at(static_cast<size_t>(index)) = true; }
  // Sizes the mesh's table to the count and returns that count; the grow calls do the same,
  // keeping existing entries that fit.
  int32_t allocVertices(int32_t count) override {
    meshes.back().positions.resize(static_cast<size_t>(count));
    return count;
  }
  int32_t allocFaces(int32_t count) override {
    meshes.back().indices.resize(static_cast<size_t>(count) * 3);
    return count;
  }
  int32_t growVertices(int32_t count) override { return allocVertices(count); }
  int32_t growFaces(int32_t count) override { return allocFaces(count); }
  // .at throws for an index beyond the allocated count, so a stray write fails the test instead of
  // growing the table.
  void setVertexPosition(int32_t index, float x, float y, float z) override {
    meshes.back().positions.at(static_cast<size_t>(index)) = {x, y, z};
  }
  void setVertexNormal(int32_t, float, float, float) override {}
  void setVertexUV(int32_t, float, float) override {}
  void setFace(int32_t face, int32_t a, int32_t b, int32_t c) override {
    const auto at = static_cast<size_t>(face) * 3;
    meshes.back().indices.at(at) = a;
    meshes.back().indices.at(at + 1) = b;
    meshes.back().indices.at(at + 2) = c;
  }
  void setMaterial(int32_t materialIndex) override { meshes.back().material = materialIndex; }
  // Every position key is kept in call order whatever its first argument, to compare with the
  // strict reading's eye keys.
  void setPositionKey(int32_t, int32_t tick, float x, float y, float z) override { eye.push_back({tick, {x, y, z}}); }
  void setRotationKey(int32_t, int32_t, float, float, float) override { ++rotations; }
  // Only the tick and the first three floats are kept; the other six are ignored.
  void setTargetKey(int32_t, int32_t tick, float x, float y, float z, float, float, float, float, float,
                    float) override {
    target.push_back({tick, {x, y, z}});
  }

  std::vector<Mesh> meshes;
  // Thirteen slots, the material count the scene file test expects.
  std::vector<Float3> diffuse = std::vector<Float3>(13);
  std::vector<bool> powered = std::vector<bool>(13, false);
  std::vector<ReadEyeKey> eye;
  std::vector<ReadTargetKey> target;
  int32_t rotations = 0;
};

// Exact equality: any difference at all in a parsed float counts as a mismatch.
bool same(const Float3& a, const Float3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(SpiralSceneInTheShowsLoader, LoadsWholeWithNothingRefused) {
  const std::string path = std::string(ZOT_DATA_DIR) + "/spiral.ase";
  KeepingBuilder built;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(built, log);
  // Besides finishing, the load must record no error, refuse no line and leave no "Err=" in its
  // in-memory log.
  ASSERT_EQ(loader.loadSceneFile(path.c_str()), kLoadDone);
  EXPECT_EQ(loader.loadError, NoLoadError);
  EXPECT_EQ(loader.refusedLines, 0);
  EXPECT_EQ(log.text().find("Err="), std::string::npos);

  const ReadScene meant = readSceneStrictly(path);
  // The strict reading must be clean before it serves as the reference for what the loader built.
  ASSERT_TRUE(meant.errors.empty());
  // Meshes are paired by their order of appearance in the file.
  ASSERT_EQ(built.meshes.size(), meant.meshes.size());
  for (size_t m = 0; m < meant.meshes.size(); ++m) {
    SCOPED_TRACE(meant.meshes[m].name);
    const KeepingBuilder::Mesh& mesh = built.meshes[m];
    EXPECT_EQ(mesh.material, meant.meshes[m].materialRefs.at(0));
    EXPECT_EQ(mesh.indices, meant.meshes[m].indices);
    ASSERT_EQ(mesh.positions.size(), meant.meshes[m].positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
      ASSERT_TRUE(same(mesh.positions[v], meant.meshes[m].positions[v])) << "vertex " << v;
    }
  }
  for (size_t s = 0; s < 13; ++s) {
    // Every slot must have received a power call and the diffuse colour of the same material in
    // the strict reading.
    EXPECT_TRUE(built.powered[s]) << "slot " << s;
    EXPECT_TRUE(same(built.diffuse[s], meant.materials[s].diffuse)) << "slot " << s;
  }
  ASSERT_EQ(built.eye.size(), meant.eye.size());
  for (size_t k = 0; k < meant.eye.size(); ++k) {
    EXPECT_EQ(built.eye[k].tick, meant.eye[k].tick);
    EXPECT_TRUE(same(built.eye[k].position, meant.eye[k].position)) << "eye key " << k;
  }
  // Rotation keys compare by count only, since the builder keeps just how many arrived.
  EXPECT_EQ(built.rotations, static_cast<int32_t>(meant.rotationTicks.size()));
  ASSERT_EQ(built.target.size(), meant.target.size());
  for (size_t k = 0; k < meant.target.size(); ++k) {
    EXPECT_EQ(built.target[k].tick, meant.target[k].tick);
    EXPECT_TRUE(same(built.target[k].position, meant.target[k].position)) << "target key " << k;
  }
}

}  // namespace
