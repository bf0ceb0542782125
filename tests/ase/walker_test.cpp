// The token walk: blocks, unknown keywords, lenient reads and how the end of the list
// is reported.
#include <gtest/gtest.h>

#include "tests/ase/load_run.h"

namespace {

// One loaded text with the exact log it must produce; `name` becomes the gtest test name, so it
// must stay a valid identifier with no spaces.
struct WalkCase {
  const char* name;
  std::string input;
  std::string log;
  int32_t openBlocks = 0;  // known blocks still open when the text ends inside them
};

class Walk : public testing::TestWithParam<WalkCase> {};

// Every case expects kLoadDone, even those whose log ends in "Err=N!": the walk reports these
// problems in the log, not in the result. The log is compared byte for byte, including the
// indentation that shows nesting.
TEST_P(Walk, LogsExactly) {
  const LoadRun run = loadText(GetParam().input);
  EXPECT_EQ(run.result, kLoadDone);
  EXPECT_EQ(run.log, GetParam().log);
  EXPECT_EQ(run.openBlocksAtEnd, GetParam().openBlocks);
}

// Taken together, these cases pin down how the walk ends and how it skips tokens. An int read
// skips a string, a word and a float to reach the 3 ("WrongKindSkippedToNextInt"), and reports
// Err=3 when no int is left. Err=4 appears when the text ends while a value or unknown keyword is
// still current, but not when the last block closed or a handler read everything.
// "MeshClosedObjectNot" leaves one block open without Err=4, while "EndsInsideTwoBlocks" adds
// Err=4 to its two open blocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, Walk,
    testing::Values(
        WalkCase{"EmptyFile", "", ""}, WalkCase{"OnlyBlanks", "  \n\t\n", ""},
        WalkCase{"WrongKindSkippedToNextInt", "*MATERIAL_COUNT \"x\" Blinn 2.5 *SCENE 3 }", "  [Material Count: 3]\n"},
        WalkCase{"NoIntLeft", "*MATERIAL_COUNT \"x\" 2.5", "Err=3!\n"},
        WalkCase{"UnknownKeywordWithNestedBlocks",
                 "*SCENE {\n *FOO 1 \"v\" { *BAR { 3 } *SCENE_FIRSTFRAME 9 { } }\n *SCENE_LASTFRAME 5\n}\n",
                 "  [Last frame: 5]\n"},
        WalkCase{"UnknownKeywordLineWithLookalikes",
                 "*SCENE {\n *FOO a*b c{d \"x *SCENE_FIRSTFRAME 7\" *SCENE_FIRSTFRAMES 8 1 2\n"
                 "\t\t*SCENE_LASTFRAME 5\n}\n",
                 "  [Last frame: 5]\n"},
        WalkCase{"StrayClosingBraceAtTopLevel", "}\n*SCENE { *SCENE_FIRSTFRAME 1 }\n} }", "  [first frame: 1]\n"},
        WalkCase{"EndsAfterLastBlock", "*SCENE { *SCENE_FIRSTFRAME 1 }", "  [first frame: 1]\n"},
        WalkCase{"EndsOnHandlerThatReadsAll", "*SCENE_AMBIENT_STATIC 0.5 0.25 1.0",
                 "  [Ambient static: 0.500000 0.250000 1.000000]\n"},
        WalkCase{"EndsOnValueLeftCurrent", "*SCENE_FIRSTFRAME 1", "  [first frame: 1]\nErr=4!\n"},
        WalkCase{"EndsOnUnknownKeywordWithValues", "*SCENE { } *FOO 1 2", "Err=4!\n"},
        WalkCase{"EndsOnUnknownKeywordWithBlock", "*SCENE { } *FOO { 1 }", "Err=4!\n"},
        WalkCase{"TrailingValues", "*SCENE { } 1 2 3", "Err=4!\n"},
        WalkCase{"MeshClosedObjectNot", "*GEOMOBJECT {\n *MESH {\n *MESH_NUMVERTEX 0\n }\n",
                 "[New Object]\n   [Mesh:]\n      [Num vertex: 0]\n", 1},
        WalkCase{"EndsInsideTwoBlocks", "*GEOMOBJECT {\n *MESH {\n *MESH_NUMVERTEX 0\n",
                 "[New Object]\n   [Mesh:]\n      [Num vertex: 0]\nErr=4!\n", 2},
        WalkCase{"EndsInsideABlockSearchingAKeyword", "*SCENE { *SCENE_FIRSTFRAME 1 7", "  [first frame: 1]\nErr=4!\n",
                 1},
        WalkCase{"MaterialRefLastInOpenObject", "*GEOMOBJECT {\n *MATERIAL_REF 0\n",
                 "[New Object]\n   [Material ref: 0]\nErr=4!\n", 1},
        WalkCase{"BlockKeywordWithoutBrace", "*SCENE 1 2 \"x\"", ""},
        WalkCase{"BlockKeywordWithoutBraceAfterLog", "*MATERIAL_LIST 1 2", "[Material list:]\n"},
        WalkCase{"ValuesBeforeBraceDiscarded", "*MATERIAL_LIST 7 *SCENE_FIRSTFRAME 2 { *MATERIAL_COUNT 1 }",
                 "[Material list:]\n  [Material Count: 1]\n"}),
    [](const testing::TestParamInfo<WalkCase>& testInfo) { return testInfo.param.name; });

// A file that cannot be opened still gives kLoadDone; the only trace is Err=1 in the log, and no
// builder call is made.
TEST(Walk, MissingFileLogsErr1Only) {
  const LoadRun run = loadPath("/nonexistent/spiral.ase");
  EXPECT_EQ(run.result, kLoadDone);
  EXPECT_EQ(run.log, "Err=1!\n");
  EXPECT_TRUE(run.calls.empty());
}

TEST(Walk, MalformedWordStopsBeforeAnythingIsHandled) {
  const LoadRun run = loadText("*GEOMOBJECT { *MESH_NUMVERTEX 2 }\n*SCENE_FIRSTFRAME -\n");
  EXPECT_EQ(run.result, kLoadMalformed);
  EXPECT_EQ(run.log, " Line 2: can't parse int value '-'\n");
  EXPECT_TRUE(run.calls.empty());
}

// Wraps one first-frame value in `depth` SCENE blocks; depth 2 gives "*SCENE {\n*SCENE
// {\n*SCENE_FIRSTFRAME 4\n}\n}\n".
std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "*SCENE {\n";
  text += "*SCENE_FIRSTFRAME 4\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  return text;
}

// At exactly kMaxBlockDepth levels, the innermost value is still reached and logged.
TEST(Walk, DeepNestingIsFollowedUpToTheBound) {
  EXPECT_EQ(loadText(nested(kMaxBlockDepth)).log, "  [first frame: 4]\n");
}

// One level more stops the walk with Err=5 before the value is logged, and 100000 levels end the
// same way.
TEST(Walk, DeeperNestingStopsTheWalkWithoutHandlingMore) {
  EXPECT_EQ(loadText(nested(kMaxBlockDepth + 1)).log, "Err=5!\n");
  EXPECT_EQ(loadText(nested(100000)).log, "Err=5!\n");
}

// The second vertex runs out of floats (Err=3), yet every call made for the first vertex stays
// recorded. These include a setVertexUV call for vertex 0 that follows its position.
TEST(Walk, StopsMidFileKeepingEarlierCalls) {
  const LoadRun run = loadText("*GEOMOBJECT { *MESH_NUMVERTEX 2 *MESH_VERTEX 0 1.0 2.0 3.0 *MESH_VERTEX 1 1.0 2.0");
  EXPECT_EQ(run.log, "[New Object]\n      [Num vertex: 2]\n         [Vertex 0: 1.000000 2.000000 3.000000]\nErr=3!\n");
  EXPECT_EQ(run.calls, (std::vector<std::string>{"beginMesh()", "allocVertices(2)", "setVertexPosition(0, 1, 2, 3)",
                                                 "setVertexUV(0, 0.546875, 0.640625)"}));
}

// Values given before an appended keyword, with the index and three floats readIndexedVector must
// return for them.
struct IndexedCase {
  std::string input;
  int32_t index;
  float x, y, z;
};

class IndexedVector : public testing::TestWithParam<IndexedCase> {};

// The token after the line is left current.
TEST_P(IndexedVector, ReadsIndexThenThreeFloats) {
  // The appended keyword gives the read a token to stop on, which the check below expects to stay
  // current.
  const std::string text = GetParam().input + " *MESH_VERTEX";
  RecordingBuilder builder;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  ASSERT_EQ(loader.openBuffer(text.data(), text.size()), kLoadDone);
  int32_t index = -1;
  float vector[3] = {};
  // Zero means the index and all three floats were found.
  ASSERT_EQ(loader.readIndexedVector(&index, vector), 0);
  EXPECT_EQ(index, GetParam().index);
  EXPECT_EQ(vector[0], GetParam().x);
  EXPECT_EQ(vector[1], GetParam().y);
  EXPECT_EQ(vector[2], GetParam().z);
  ASSERT_NE(loader.currentToken(), nullptr);
  EXPECT_EQ(loader.currentToken()->kind, Keyword);
}

INSTANTIATE_TEST_SUITE_P(Reads, IndexedVector,
                         testing::Values(IndexedCase{"3 1.0 2.0 4.0", 3, 1.0f, 2.0f, 4.0f},
                                         IndexedCase{"3 1 2.0 4.0 5.0", 3, 2.0f, 4.0f, 5.0f},
                                         IndexedCase{"x } 3 { 1.0 \"s\" 2.0 4.0", 3, 1.0f, 2.0f, 4.0f},
                                         IndexedCase{"7\t25.0000\t-3.5000\t0.0000", 7, 25.0f, -3.5f, 0.0f},
                                         IndexedCase{"7 0.123456 -0.001 12.34567", 7, 0.123456f, -0.001f, 12.34567f},
                                         IndexedCase{"7 1.5e2 0.25 0.5", 7, 150.0f, 0.25f, 0.5f},
                                         IndexedCase{"7 0.25 x 0.5 1.0", 7, 0.25f, 0.5f, 1.0f},
                                         IndexedCase{"7 -0.0000 12345.6789 9.99999999", 7, -0.0f, 12345.6789f,
                                                     9.99999999f}));

// Only one float follows the index in "3 1.0". The read returns -1, sets loadError to
// KindNotFound, and leaves no current token.
TEST(Reads, RunningOutSetsKindNotFound) {
  RecordingBuilder builder;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  const std::string text = "3 1.0";
  ASSERT_EQ(loader.openBuffer(text.data(), text.size()), kLoadDone);
  int32_t index = 0;
  float vector[3];
  EXPECT_EQ(loader.readIndexedVector(&index, vector), -1);
  EXPECT_EQ(loader.loadError, KindNotFound);
  EXPECT_EQ(loader.currentToken(), nullptr);
}

}  // namespace
