// The generated scene file: same bytes as committed, read by the loader's rules as meant, imported by assimp.
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <assimp/Importer.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/scenegen/scene_reading.h"

namespace {

namespace fs = std::filesystem;

// Every test that reads the committed scene opens this path; the regeneration test compares the
// generator's fresh output to these bytes.
const std::string kCommittedScene = std::string(ZOT_DATA_DIR) + "/spiral.ase";

// Binary mode keeps line ends byte for byte; a file that cannot be opened reads as an empty
// string.
std::string fileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh folder under the system's temporary folder, removed with the fixture.
class ScratchFolder {
 public:
  // The process id in the name keeps test processes running at once out of each other's folders,
  // and removing first clears anything left by an earlier run with the same id.
  explicit ScratchFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("scenegen-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string quoted(const fs::path& path) {
  std::string text(1, '\'');
  text.append(path.string());
  text.push_back('\'');
  return text;
}

// Runs the generator with the given arguments; its exit status.
int runGenerator(const std::string& arguments) {
  std::string command = quoted(ZOTGEN_SCENE);
  // The error stream is discarded so the refusals provoked by the argument test stay out of the
  // output.
  command.append(" ").append(arguments).append(" 2>/dev/null");
  const int status = std::system(command.c_str());
  // A generator ended by a signal gives -1, which matches no expected status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int32_t totalFaces(const ReadScene& scene) {
  int32_t faces = 0;
  for (const ReadMesh& mesh : scene.meshes) faces += mesh.faceCount;
  return faces;
}

void expectEveryLineRead(const ReadScene& scene) {
  // At most the first ten errors become failures, one each; an empty list adds none.
  for (size_t i = 0; i < scene.errors.size() && i < 10; ++i) ADD_FAILURE() << scene.errors[i];
}

// These ASSERTs return from the helper only: after the first failure the remaining meshes go
// unchecked, but the calling test carries on.
void expectMeshesComplete(const ReadScene& scene) {
  for (const ReadMesh& mesh : scene.meshes) {
    SCOPED_TRACE(mesh.name);
    ASSERT_GT(mesh.vertexCount, 0);
    ASSERT_GT(mesh.faceCount, 0);
    EXPECT_LT(mesh.vertexCount, 65536);
    // One material reference per mesh, within slots 0 to 12.
    ASSERT_EQ(mesh.materialRefs.size(), 1u);
    EXPECT_GE(mesh.materialRefs[0], 0);
    EXPECT_LT(mesh.materialRefs[0], 13);
    for (int32_t v = 0; v < mesh.vertexCount; ++v) {
      // Exactly one position line per vertex but at least one normal line, since each face corner
      // using a vertex writes its normal again.
      ASSERT_EQ(mesh.positionWrites[static_cast<size_t>(v)], 1) << "vertex " << v;
      ASSERT_GE(mesh.normalWrites[static_cast<size_t>(v)], 1) << "vertex " << v;
      const Float3& n = mesh.normals[static_cast<size_t>(v)];
      // Unit length within 1e-3: (0.6, 0.8, 0) passes, while (1, 1, 0) at about 1.414 fails.
      ASSERT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-3) << "vertex " << v;
    }
    // A skipped face number stays at 0 writes and a repeated one reaches 2; both fail.
    for (int32_t f = 0; f < mesh.faceCount; ++f) ASSERT_EQ(mesh.faceWrites[static_cast<size_t>(f)], 1) << "face " << f;
  }
}

TEST(SpiralSceneFile, RegeneratingGivesTheCommittedBytes) {
  ScratchFolder folder("regenerate");
  // With the folder as its only argument the generator writes spiral.ase there; if nothing is
  // written, the fresh bytes are empty and the comparison fails.
  ASSERT_EQ(runGenerator(quoted(folder.path())), 0);
  const std::string fresh = fileBytes(folder.path() / "spiral.ase");
  const std::string committed = fileBytes(kCommittedScene);
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(fresh == committed) << "data/spiral.ase is stale: run tools/make-data.sh";
}

TEST(SpiralSceneFile, EveryElementReachesTheSceneAsMeant) {
  const ReadScene scene = readSceneStrictly(kCommittedScene);
  expectEveryLineRead(scene);
  expectMeshesComplete(scene);

  // Material slots fill by shine lines; the show pairs slot numbers with these pictures, and slot 12 with none.
  const char* pictures[13] = {"tele.bmp",   "tele.bmp",  "tele.bmp",  "metal.bmp", "metal.bmp", "mur.bmp", "plafon.bmp",
                              "plafon.bmp", "tvset.bmp", "tvset.bmp", "tvset.bmp", "tvset.bmp", ""};
  ASSERT_EQ(scene.materials.size(), 13u);
  for (size_t m = 0; m < 13; ++m) {
    SCOPED_TRACE(m);
    const ReadMaterial& material = scene.materials[m];
    // Only the glowing screens have an ambient line (the show's white ambient level lights them fully); the
    // point light shades the rest.
    EXPECT_EQ(material.ambientLines, m == 0 ? 1 : 0);
    EXPECT_EQ(material.diffuseLines, 1);
    EXPECT_EQ(material.specularLines, 1);
    EXPECT_EQ(material.shineLines, 1);
    // Must stay 0: it counts colour lines that come after the slot's shine line.
    EXPECT_EQ(material.colourLinesAfterShine, 0);
    EXPECT_EQ(material.bitmap, pictures[m]);
  }

  // Enough to read as a room, little enough for the software rasterizer; every material in use.
  EXPECT_GE(totalFaces(scene), 8000);
  EXPECT_LE(totalFaces(scene), 12000);
  // Faces are summed per referenced slot; .at(0) throws, and so fails the test, for a mesh without
  // a reference.
  std::vector<int32_t> facesByMaterial(13, 0);
  for (const ReadMesh& mesh : scene.meshes)
    facesByMaterial[static_cast<size_t>(mesh.materialRefs.at(0))] += mesh.faceCount;
  for (size_t m = 0; m < 13; ++m) EXPECT_GT(facesByMaterial[m], 0) << "material " << m;

  EXPECT_EQ(scene.cameraType, "Target");
}

TEST(SpiralSceneFile, AssimpImportsTheFacesAndTheTargetCamera) {
  const ReadScene expected = readSceneStrictly(kCommittedScene);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(kCommittedScene, 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();

  // assimp splits meshes by material and duplicates vertices, so only faces compare.
  uint32_t faces = 0;
  for (uint32_t i = 0; i < scene->mNumMeshes; ++i) faces += scene->mMeshes[i]->mNumFaces;
  EXPECT_EQ(faces, static_cast<uint32_t>(totalFaces(expected)));
  EXPECT_EQ(scene->mNumMaterials, 13u);

  ASSERT_EQ(scene->mNumCameras, 1u);
  EXPECT_STREQ(scene->mCameras[0]->mName.C_Str(), "Camera01");
  // 2·atan(0.5) is the angle whose half has tangent 0.5, about 0.9273 radians.
  EXPECT_NEAR(scene->mCameras[0]->mHorizontalFOV, 2.0 * std::atan(0.5), 1e-3);
  ASSERT_EQ(scene->mNumAnimations, 1u);
  uint32_t eyeKeys = 0;
  uint32_t targetKeys = 0;
  // Channels are found by node name; a missing one leaves its count at 0, which fails unless the
  // strict reading found no such keys.
  for (uint32_t c = 0; c < scene->mAnimations[0]->mNumChannels; ++c) {
    const aiNodeAnim* channel = scene->mAnimations[0]->mChannels[c];
    if (std::string(channel->mNodeName.C_Str()) == "Camera01") eyeKeys = channel->mNumPositionKeys;
    if (std::string(channel->mNodeName.C_Str()) == "Camera01.Target") targetKeys = channel->mNumPositionKeys;
  }
  // Eye keys are the *CONTROL_POS_SAMPLE lines and target keys the *CONTROL_BEZIER_POS_KEY lines
  // of the strict reading.
  EXPECT_EQ(eyeKeys, expected.eye.size());
  EXPECT_EQ(targetKeys, expected.target.size());
}

TEST(SceneGenerator, LargeSceneIsValidAndAboutTheAskedSize) {
  ScratchFolder folder("large");
  const fs::path path = folder.path() / "large.ase";
  // The bounds below take the --large number as millions of bytes: 8 must give between 8e6 and
  // 9e6.
  ASSERT_EQ(runGenerator("--large 8 " + quoted(path)), 0);
  const auto size = static_cast<double>(fs::file_size(path));
  EXPECT_GE(size, 8e6);
  EXPECT_LE(size, 9e6);  // the last mesh may overshoot by its own size

  const ReadScene scene = readSceneStrictly(path.string());
  expectEveryLineRead(scene);
  expectMeshesComplete(scene);
  const ReadScene room = readSceneStrictly(kCommittedScene);
  EXPECT_EQ(scene.materials.size(), 13u);
  EXPECT_GT(scene.meshes.size(), room.meshes.size());  // the room and some of its copies
  EXPECT_EQ(scene.eye.size(), room.eye.size());

  Assimp::Importer importer;
  const aiScene* imported = importer.ReadFile(path.string(), 0);
  ASSERT_NE(imported, nullptr) << importer.GetErrorString();
  EXPECT_EQ(imported->mNumCameras, 1u);
}

TEST(SceneGenerator, RefusesBadArgumentsAndUnwritablePlaces) {
  ScratchFolder folder("arguments");
  const std::string file = quoted(folder.path() / "x.ase");
  // Status 2 for unusable arguments (none, no path, a size of 0, negative or with letters after
  // it, two plain words) and 1 when the output cannot be written because its folder does not
  // exist.
  const struct {
    std::string arguments;
    int status;
  } cases[] = {
      {"", 2},
      {"--large 12", 2},
      {"--large 0 " + file, 2},
      {"--large 12x " + file, 2},
      {"--large -3 " + file, 2},
      {"a b", 2},
      {quoted(folder.path() / "missing" / "deeper"), 1},
      {"--large 1 " + quoted(folder.path() / "missing" / "x.ase"), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(runGenerator(c.arguments), c.status) << c.arguments;
  // None of the refused cases may leave the file it named behind, even those refused for the size
  // alone.
  EXPECT_FALSE(fs::exists(folder.path() / "x.ase"));
}

}  // namespace
