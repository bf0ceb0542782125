// A small scene's whole log, line by line, against the log expected of it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/ase/load_run.h"

namespace {

// Folder of the fixture files, set by the build.
const std::string kFixtures = ZOT_ASE_FIXTURES;

// Binary mode keeps carriage returns, so the CR/LF test compares exact bytes; a missing file reads
// as empty text, which the empty check below catches.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops each newline and a final newline adds no empty entry, so the log's trailing
  // newline is checked separately below.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(GoldenLog, SmallSceneLogsEveryLineAsExpected) {
  const LoadRun run = loadPath(kFixtures + "/small_scene.ase");
  EXPECT_EQ(run.result, kLoadDone);
  const auto actual = lines(run.log);
  const auto expected = lines(readText(kFixtures + "/small_scene.log"));
  ASSERT_FALSE(expected.empty());
  // Running to the longer length reports each missing or extra line under its own number instead
  // of stopping at the first difference.
  for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    EXPECT_EQ(i < actual.size() ? actual[i] : "<missing>", i < expected.size() ? expected[i] : "<extra>")
        << "line " << i + 1;
  }
  EXPECT_EQ(run.log.back(), '\n');
  EXPECT_EQ(run.refusedLines, 0);
}

// The vertex UVs are the generator's first draws in order, the same pairs the vertex handler test
// derives.
TEST(GoldenLog, SmallSceneBuildsTheQuadMaterialsAndKeys) {
  const LoadRun run = loadPath(kFixtures + "/small_scene.ase");
  // clang-format off
  const std::vector<std::string> expected = {
      "setMaterialAmbient(0, 0.5882, 0.5882, 0.5882)", "setMaterialDiffuse(0, 0.5882, 0.5882, 0.5882)",
      "setMaterialSpecular(0, 0.9, 0.9, 0.9)", "setMaterialPower(0, 0.25)",
      "setMaterialAmbient(1, 0.1, 0.1, 0.1)", "setMaterialDiffuse(1, 0.8, 0.7, 0.6)",
      "setMaterialSpecular(1, 0, 0, 0)", "setMaterialPower(1, 0.1)",
      "beginMesh()", "allocVertices(4)", "allocFaces(2)",
      "setVertexPosition(0, -10, -10, -2.5)", "setVertexUV(0, 0.546875, 0.640625)",
      "setVertexPosition(1, 10, -10, -2.5)", "setVertexUV(1, 0.0625, 0.96875)",
      "setVertexPosition(2, -10, 10, -2.5)", "setVertexUV(2, 0.6875, 0.515625)",
      "setVertexPosition(3, 10, 10, -2.5)", "setVertexUV(3, 0.71875, 0.34375)",
      "setFace(0, 2, 0, 3)", "setFace(1, 1, 3, 0)",
      "setVertexNormal(2, 0, 0, 1)", "setVertexNormal(0, 0, 0, 1)", "setMaterial(1)",
      "setPositionKey(0, 0, 0, -50, 10)", "setPositionKey(1, 4800, 25.5, -40, 10)",
      "setRotationKey(0, 160, 0, 0, 1)", "setTargetKey(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"};
  // clang-format on
  EXPECT_EQ(run.calls, expected);
}

TEST(GoldenLog, CrLfCopyLogsTheSame) {
  std::string crlf;
  // Every newline becomes CR LF; the log must still equal the LF fixture's log byte for byte.
  for (char c : readText(kFixtures + "/small_scene.ase")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(loadText(crlf).log, readText(kFixtures + "/small_scene.log"));
}

}  // namespace
